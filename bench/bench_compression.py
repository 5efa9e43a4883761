import heapq
import random
from collections import Counter
from itertools import groupby

import quillmere
from run import Case


def huffman_recipe(text):
    """The usual Counter + heapq recipe."""
    heap = [[weight, [symbol, ""]] for symbol, weight in Counter(text).items()]
    heapq.heapify(heap)
    while len(heap) > 1:
        lo = heapq.heappop(heap)
        hi = heapq.heappop(heap)
        for pair in lo[1:]:
            pair[1] = "0" + pair[1]
        for pair in hi[1:]:
            pair[1] = "1" + pair[1]
        heapq.heappush(heap, [lo[0] + hi[0]] + lo[1:] + hi[1:])
    return dict(heap[0][1:]) if heap else {}


def rle_encode(s):
    return "".join(f"{c}{sum(1 for _ in run)}" for c, run in groupby(s))


def rle_decode(s):
    return "".join(c * int(d) for c, d in zip(s[::2], s[1::2]) if "0" <= d <= "9")


def lzw_compress(text):
    codes = {chr(i): i for i in range(256)}
    w, out = "", []
    for c in text:
        wc = w + c
        if wc in codes:
            w = wc
        else:
            out.append(codes[w])
            if len(codes) < 65536:
                codes[wc] = len(codes)
            w = c
    if w:
        out.append(codes[w])
    return out


def lzw_decompress(compressed):
    phrases = {i: chr(i) for i in range(256)}
    w = phrases[compressed[0]]
    out = [w]
    for k in compressed[1:]:
        entry = phrases[k] if k in phrases else w + w[0]
        out.append(entry)
        if len(phrases) < 65536:
            phrases[len(phrases)] = w + entry[0]
        w = entry
    return "".join(out)


def skewed_ascii(rng, n):
    alphabet = [chr(c) for c in range(33, 123)]
    return "".join(rng.choices(alphabet, weights=[1 / (i + 1) for i in range(len(alphabet))], k=n))


def wide_cjk(rng, n):
    # The BMP's unified ideographs, then Extension B for the rest of 50,000.
    points = list(range(0x4E00, 0xA000)) + list(range(0x20000, 0x20000 + 50_000 - 0x5200))
    return "".join(chr(rng.choice(points)) for _ in range(n))


def runs_of_one_to_nine(rng, n):
    parts, last, size = [], "", 0
    while size < n:
        c = rng.choice([x for x in "abcdefghij" if x != last])
        k = rng.randint(1, 9)
        parts.append(c * k)
        last, size = c, size + k
    return "".join(parts)[:n]


def latin1_prose(rng, n):
    words = ("le la les un une de du et à été où très forêt château garçon naïve élève façade "
             "the of and to in is was for on that with as his by at from this had not are but "
             "Straße über Mädchen schön größer für Ölung café déjà vu señor año niño").split()
    out, size = [], 0
    while size < n:
        sentence = " ".join(rng.choice(words) for _ in range(rng.randint(5, 14)))
        sentence = sentence[0].upper() + sentence[1:] + ". "
        out.append(sentence)
        size += len(sentence)
    return "".join(out)[:n]


def cases():
    rng = random.Random(8101)
    text = skewed_ascii(rng, 1_000_000)
    wide = wide_cjk(rng, 200_000)
    runs = runs_of_one_to_nine(rng, 1_000_000)
    prose = latin1_prose(rng, 1_000_000)
    assert quillmere.LZWCompress(prose) == lzw_compress(prose)
    assert quillmere.LZWDecompress(lzw_compress(prose)) == prose == lzw_decompress(lzw_compress(prose))
    assert quillmere.RunLengthEncode(runs) == rle_encode(runs)
    assert quillmere.RunLengthDecode(rle_encode(runs)) == runs == rle_decode(rle_encode(runs))
    return [
        Case("huffman 1e6 chars, ~90 skewed ASCII", lambda: quillmere.HuffmanCodes(text),
             lambda: huffman_recipe(text), "Counter + heapq"),
        Case("huffman-wide 2e5 chars, 5e4 CJK", lambda: quillmere.HuffmanCodes(wide),
             lambda: huffman_recipe(wide), "Counter + heapq"),
        Case("rle encode+decode 1e6 chars, runs 1-9",
             lambda: quillmere.RunLengthDecode(quillmere.RunLengthEncode(runs)),
             lambda: rle_decode(rle_encode(runs)), "groupby/zip + join"),
        Case("lzw compress+decompress 1e6 Latin-1 prose",
             lambda: quillmere.LZWDecompress(quillmere.LZWCompress(prose)),
             lambda: lzw_decompress(lzw_compress(prose)), "dict-based Python LZW", repeats=5),
    ]
