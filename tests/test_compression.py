import heapq
import random
import subprocess
import sys
import textwrap
from collections import Counter
from itertools import groupby

import pytest
from hypothesis import given
from hypothesis import strategies as st

import quillmere
from quillmere import HuffmanCodes, LZWCompress, LZWDecompress, RunLengthDecode, RunLengthEncode
from support import (
    NONE_UNWRAP, UNDER_ASAN, BinaryHeap, Items, cheapest_first, lzw_compress, lzw_decompress, panic_message, rle_decode,
    rle_encode,
)

# Characters from every storage width: ASCII, Latin-1, the BMP and beyond it.
wide_text = st.text(alphabet=st.sampled_from("ab9\x00é\xff€한😀"))
latin1_text = st.text(alphabet=st.characters(max_codepoint=0xFF))


# ---------------------------------------------------------------- references


def model_huffman(text):
    """Leaves enter in ascending code-point order, as the module pushes them; ties are left to the heap's moves."""
    heap = BinaryHeap(cheapest_first)
    for c, n in sorted(Counter(text).items()):
        heap.push((n, c))
    while len(heap.items) > 1:
        left, right = heap.pop(), heap.pop()
        heap.push((left[0] + right[0], (left[1], right[1])))
    codes, stack = {}, [(heap.pop()[1], "")] if text else []
    while stack:
        node, prefix = stack.pop()
        if isinstance(node, str):
            codes[node] = prefix
        else:
            stack += [(node[0], prefix + "0"), (node[1], prefix + "1")]
    return codes


def optimal_cost(text):
    weights = list(Counter(text).values())
    heapq.heapify(weights)
    cost = 0
    while len(weights) > 1:
        merged = heapq.heappop(weights) + heapq.heappop(weights)
        cost += merged
        heapq.heappush(weights, merged)
    return cost


# ---------------------------------------------------------------- the surface

FUNCTIONS = [
    (HuffmanCodes, "(input)", "Generate Huffman codes for the input string\n"),
    (RunLengthEncode, "(s)", "Run-length encodes a string.\n"),
    (RunLengthDecode, "(s)", "Run-length decodes a string.\n"),
    (LZWCompress, "(input)", "Compresses the input string using the LZW compression algorithm.\n"),
    (LZWDecompress, "(compressed)", "Decompresses the compressed data using the LZW decompression algorithm.\n"),
]


def test_registered_last_in_all_in_order():
    assert quillmere.__all__[-5:] == ["HuffmanCodes", "RunLengthEncode", "RunLengthDecode", "LZWCompress",
                                      "LZWDecompress"]


@pytest.mark.parametrize("function, signature, first_line", FUNCTIONS)
def test_function_surface(function, signature, first_line):
    assert function.__module__ == "quillmere"
    assert function.__self__ is quillmere
    assert function.__text_signature__ == signature
    assert function.__doc__.startswith(first_line)


def test_run_length_docstring_examples():
    assert "from your_module import run_length_encode" in RunLengthEncode.__doc__
    assert "from your_module import run_length_decode" in RunLengthDecode.__doc__
    assert "a3b3c3" in RunLengthEncode.__doc__ and "aaabbbccc" in RunLengthDecode.__doc__


@pytest.mark.parametrize("function, keyword, argument, result", [
    (HuffmanCodes, "input", "aab", {"a": "1", "b": "0"}),
    (RunLengthEncode, "s", "aab", "a2b1"),
    (RunLengthDecode, "s", "a2", "aa"),
    (LZWCompress, "input", "aaa", [97, 256]),
    (LZWDecompress, "compressed", (97, 256), "aaa"),
])
def test_keyword_calls(function, keyword, argument, result):
    assert function(**{keyword: argument}) == result


@pytest.mark.parametrize("function, keyword", [
    (HuffmanCodes, "input"), (RunLengthEncode, "s"), (RunLengthDecode, "s"), (LZWCompress, "input"),
])
def test_text_parameters_take_str_only(function, keyword):
    with pytest.raises(TypeError) as info:
        function(b"abc")
    assert str(info.value) == f"argument '{keyword}': 'bytes' object cannot be converted to 'PyString'"
    with pytest.raises(TypeError, match=r"missing 1 required positional argument: '" + keyword):
        function()


@pytest.mark.parametrize("function", [HuffmanCodes, RunLengthEncode, RunLengthDecode, LZWCompress])
@pytest.mark.parametrize("text", ["\ud800", "ab\udfffc", "é\udc00", "😀\ud83d"])
def test_lone_surrogate_gets_the_interpreters_error(function, text):
    with pytest.raises(UnicodeEncodeError) as info:
        function(text)
    assert type(info.value) is UnicodeEncodeError
    assert "surrogates not allowed" in str(info.value)


# ---------------------------------------------------------------- Huffman


@pytest.mark.parametrize("text, codes", [
    ("", {}),
    ("aaaa", {"a": ""}),
    ("abbcccc", {"a": "00", "b": "01", "c": "1"}),
    ("aab", {"b": "0", "a": "1"}),
    ("ééa", {"a": "0", "é": "1"}),
    ("😀😀한", {"한": "0", "😀": "1"}),
])
def test_huffman_fixed_tables(text, codes):
    for _ in range(3):
        assert HuffmanCodes(text) == codes


@pytest.mark.parametrize("text, lengths", [("abcd", [2, 2, 2, 2]), ("ab", [1, 1])])
def test_huffman_ties_still_give_a_full_code(text, lengths):
    codes = HuffmanCodes(text)
    assert sorted(codes) == sorted(text)
    assert sorted(map(len, codes.values())) == lengths
    assert len(set(codes.values())) == len(codes)


def assert_huffman_code(text, codes):
    assert set(codes) == set(text)
    assert all(set(code) <= {"0", "1"} for code in codes.values())
    words = sorted(codes.values())
    assert not any(b.startswith(a) for a, b in zip(words, words[1:])), "prefix-free"
    if len(codes) > 1:
        longest = max(map(len, words))
        assert sum(2 ** (longest - len(w)) for w in words) == 2 ** longest, "Kraft sum 1"
    counts = Counter(text)
    assert sum(counts[c] * len(code) for c, code in codes.items()) == optimal_cost(text)


@given(st.text(alphabet=st.sampled_from("abcdefgé€😀"), max_size=300) | wide_text)
def test_huffman_follows_the_heap_moves(text):
    codes = HuffmanCodes(text)
    assert codes == model_huffman(text)
    assert_huffman_code(text, codes)


def test_huffman_deep_tree_from_fibonacci_counts():
    fib = [1, 1]
    while len(fib) < 26:
        fib.append(fib[-1] + fib[-2])
    text = "".join(chr(0x4E00 + i) * n for i, n in enumerate(fib))
    codes = HuffmanCodes(text)
    assert codes == model_huffman(text)
    assert max(map(len, codes.values())) == 25


def test_huffman_every_code_point():
    text = "".join(map(chr, [*range(0xD800), *range(0xE000, 0x110000)]))
    codes = HuffmanCodes(text)
    assert len(codes) == 1_112_064
    lengths = Counter(map(len, codes.values()))
    assert set(lengths) == {20, 21}
    assert sum(n * 2 ** (21 - k) for k, n in lengths.items()) == 2 ** 21


# ---------------------------------------------------------------- run-length coding


@pytest.mark.parametrize("text, encoded", [
    ("", ""),
    ("aaabccc", "a3b1c3"),
    ("ab", "a1b1"),
    ("a" * 12, "a12"),
    ("a" * 10, "a10"),
    ("ééé", "é3"),
    ("a1", "a111"),
    ("\x00", "\x001"),
    ("😀😀한", "😀2한1"),
    ("x" * 1_000_000 + "y", "x1000000y1"),
])
def test_run_length_encode(text, encoded):
    assert RunLengthEncode(text) == encoded


@pytest.mark.parametrize("encoded, text", [
    ("", ""),
    ("a3b3c3", "aaabbbccc"),
    ("x9", "x" * 9),
    ("a0", ""),
    ("ab", ""),
    ("a3b", "aaa"),
    ("a12", "a"),
    ("a10", "a"),
    ("a\u0663", ""),  # ARABIC-INDIC DIGIT THREE is no count
    ("a\uff13b2", "bb"),  # nor is FULLWIDTH DIGIT THREE
    ("é3", "ééé"),
    ("😀2", "😀😀"),
    ("한0a3", "aaa"),  # a narrower result than its input
    ("ÿ1a1", "ÿa"),
])
def test_run_length_decode(encoded, text):
    assert RunLengthDecode(encoded) == text


@given(wide_text)
def test_run_length_encode_matches_groupby(text):
    assert RunLengthEncode(text) == rle_encode(text)


@given(st.text(alphabet=st.sampled_from("a9é0\u0663😀한\x00")))
def test_run_length_decode_matches_a_pair_reader(text):
    assert RunLengthDecode(text) == rle_decode(text)


@given(st.lists(st.tuples(st.sampled_from("ab1é😀"), st.integers(1, 9))))
def test_run_length_round_trip_with_runs_below_ten(runs):
    text = "".join(c * n for c, n in runs)
    if all(len(list(run)) < 10 for _, run in groupby(text)):
        assert RunLengthDecode(RunLengthEncode(text)) == text


# ---------------------------------------------------------------- LZW

TOBE = "TOBEORNOTTOBEORTOBEORNOT"
TOBE_CODES = [84, 79, 66, 69, 79, 82, 78, 79, 84, 256, 258, 260, 265, 259, 261, 263]


@pytest.mark.parametrize("text, codes", [
    ("", []),
    (TOBE, TOBE_CODES),
    ("aaa", [97, 256]),
    ("abababab", [97, 98, 256, 258, 98]),
    ("ÿ", [255]),
    ("\x00\x00\x00\x00", [0, 256, 0]),
])
def test_lzw_fixed_codes_both_ways(text, codes):
    assert LZWCompress(text) == codes
    assert LZWDecompress(codes) == text


@pytest.mark.parametrize("codes, text", [
    ([], ""),
    ([True, False], "\x01\x00"),
    ((97, 98, 256), "abab"),
    (range(65, 68), "ABC"),
])
def test_lzw_decompress_takes_any_sequence(codes, text):
    assert LZWDecompress(codes) == text


@pytest.mark.parametrize("text", ["€", "a€", "€a", "ab€ab", "😀", "x" * 1000 + "한"])
def test_lzw_compress_refuses_characters_above_latin1(text):
    assert panic_message(LZWCompress, text) == NONE_UNWRAP


@pytest.mark.parametrize("codes", [[97, 300], [321], [256], [65535], [97, 257], [97, 98, 256, 259]])
def test_lzw_decompress_refuses_unknown_codes(codes):
    assert panic_message(LZWDecompress, codes) == "Invalid compressed k"


@pytest.mark.parametrize("codes, error, message", [
    ("ab", TypeError, "argument 'compressed': Can't extract `str` to `Vec`"),
    ([1.0], TypeError, "argument 'compressed': 'float' object cannot be interpreted as an integer"),
    ([65536], OverflowError, "out of range integral type conversion attempted"),
    ([-1], OverflowError, "out of range integral type conversion attempted"),
    ([97, 2**70], OverflowError, "Python int too large to convert to C long"),
    ([1.0, -1], TypeError, "argument 'compressed': 'float' object cannot be interpreted as an integer"),
    ([-1, 1.0], OverflowError, "out of range integral type conversion attempted"),
    (5, TypeError, "argument 'compressed': 'int' object cannot be converted to 'Sequence'"),
])
def test_lzw_decompress_argument_errors(codes, error, message):
    with pytest.raises(error) as info:
        LZWDecompress(codes)
    assert type(info.value) is error
    assert str(info.value) == message


def test_lzw_decompress_is_not_sized_from_len():
    assert LZWDecompress(Items([97] * 3, length=10**15)) == "aaa"


@given(latin1_text | st.text(alphabet="ab\xff"))
def test_lzw_matches_a_dict_based_reference(text):
    codes = LZWCompress(text)
    assert codes == lzw_compress(text)
    assert LZWDecompress(codes) == text


@given(st.lists(st.integers(0, 300), max_size=40))
def test_lzw_decompress_matches_the_reference(codes):
    try:
        expected = lzw_decompress(codes)
    except (ValueError, KeyError):
        assert panic_message(LZWDecompress, codes) == "Invalid compressed k"
    else:
        assert LZWDecompress(codes) == expected


def test_lzw_past_the_code_space():
    text = random.Random(8103).randbytes(300_000).decode("latin-1")
    codes = LZWCompress(text)
    assert len(codes) > 65_280
    assert codes == lzw_compress(text)
    assert LZWDecompress(codes) == text


def test_lzw_decompress_gives_out_the_last_code_and_stops():
    # 65,280 codes fill 256..65534; 65535 is then the code being made.
    codes = [0] * 65_280 + [65535, 65535, 7]
    assert LZWDecompress(codes) == "\x00" * 65_280 + "\x00\x00" * 2 + "\x07"
    assert LZWDecompress(codes) == lzw_decompress(codes)


def lzw_phrases(text):
    """The phrase of every code that compressing `text` gives out, read off the reference's codes."""
    phrases, start = [chr(i) for i in range(256)], 0
    for code in lzw_compress(text):
        end = start + len(phrases[code])
        if end < len(text) and len(phrases) < 65536:
            phrases.append(text[start:end + 1])
        start = end
    return phrases


def test_lzw_compress_uses_the_last_codes():
    # A text without "\xff" fills the dictionary; then each of the last eight
    # phrases comes back between two "\xff", which no phrase holds, so each is
    # read whole and sent as its own code.
    prefix = random.Random(8103).randbytes(300_000).replace(b"\xff", b"").decode("latin-1")
    phrases = lzw_phrases(prefix)
    assert len(phrases) == 65536
    last = range(65528, 65536)
    text = prefix + "".join("\xff" + phrases[code] for code in last) + "\xff"
    codes = LZWCompress(text)
    assert codes == lzw_compress(text)
    assert codes[-17:] == [code for k in last for code in (255, k)] + [255]
    assert LZWDecompress(codes) == text


def test_lzw_long_text_round_trips():
    text = random.Random(44).randbytes(2_000_000).decode("latin-1")
    assert LZWDecompress(LZWCompress(text)) == text


@pytest.mark.skipif(UNDER_ASAN, reason="the sanitizer's allocator aborts where malloc would fail")
def test_outputs_beyond_memory_raise_memory_error():
    script = textwrap.dedent("""
        import resource
        resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
        from quillmere import LZWDecompress, RunLengthDecode
        chain = [97, *range(256, 65536)]  # each phrase one longer than the last
        for call in (lambda: LZWDecompress(chain + [65535] * 10**6), lambda: RunLengthDecode("x9" * 10**8)):
            try:
                call()
            except MemoryError:
                print("MemoryError")
    """)
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
    assert run.stdout.split() == ["MemoryError", "MemoryError"], run.stderr
