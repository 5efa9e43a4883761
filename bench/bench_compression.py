import heapq
import random
from collections import Counter
from functools import cache

import quillmere
from run import Case
from support import lzw_compress, lzw_decompress, rle_decode, rle_encode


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


@cache
def inputs():
    rng = random.Random(8101)
    return {
        "skewed": skewed_ascii(rng, 1_000_000),
        "wide": wide_cjk(rng, 200_000),
        "runs": runs_of_one_to_nine(rng, 1_000_000),
        "prose": latin1_prose(rng, 1_000_000),
    }


def huffman_row(name, text):
    def code_cost(codes):
        return sum(len(codes[symbol]) * count for symbol, count in Counter(inputs()[text]).items())

    def same_cost(ours, peer):
        """Ties among equal weights pick different codes: both must be optimal, so of equal cost."""
        return ours.keys() == peer.keys() and code_cost(ours) == code_cost(peer)

    return Case(name, lambda: quillmere.HuffmanCodes(inputs()[text]), lambda: huffman_recipe(inputs()[text]),
                "Counter + heapq", compare=same_cost)


def round_trip(encode, decode, text):
    """The encoding and the text decoded back from it."""

    def run():
        encoded = encode(inputs()[text])
        return encoded, decode(encoded)

    return run


def cases():
    return [
        huffman_row("huffman 1e6 chars, ~90 skewed ASCII", "skewed"),
        huffman_row("huffman-wide 2e5 chars, 5e4 CJK", "wide"),
        Case("rle encode+decode 1e6 chars, runs 1-9",
             round_trip(quillmere.RunLengthEncode, quillmere.RunLengthDecode, "runs"),
             round_trip(rle_encode, rle_decode, "runs"), "groupby/zip + join"),
        Case("lzw compress+decompress 1e6 Latin-1 prose",
             round_trip(quillmere.LZWCompress, quillmere.LZWDecompress, "prose"),
             round_trip(lzw_compress, lzw_decompress, "prose"), "dict-based Python LZW", repeats=5),
    ]
