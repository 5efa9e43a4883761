"""Tries, substring searches and the suffix array: byte offsets, exact results and deep inputs."""

import random
import signal
import time

import pytest
from hypothesis import given, settings, strategies as st

import quillmere
from quillmere import (BoyerMooreSearch, BrutalForceSearch, KMPSearch, RabinKarpSearch, RWayTrie, SuffixArray,
                       TernarySearchTrie)
from support import NONE_UNWRAP, IndexHook, byte_offsets, panic_message

TRIES = [RWayTrie, TernarySearchTrie]
# A few characters of each UTF-8 length, NUL included, so that byte and character offsets differ.
SMALL_ALPHABET = "ab\0é€😀"
texts = st.text(alphabet=SMALL_ALPHABET, max_size=40)
patterns = st.text(alphabet=SMALL_ALPHABET, max_size=4)
any_text = st.text(st.characters(blacklist_categories=("Cs",)), max_size=20)


def suffix_order(text):
    data = text.encode()
    return sorted(range(len(data)), key=lambda i: data[i:])


# --- the Python surface -------------------------------------------------------------------------

def test_registration_order():
    names = quillmere.__all__
    wanted = ["SuffixArray", "RWayTrie", "TernarySearchTrie", "BrutalForceSearch", "KMPSearch",
              "BoyerMooreSearch", "RabinKarpSearch"]
    assert [name for name in names if name in wanted] == wanted
    assert names.index("RabinKarpSearch") > names.index("TernarySearchTrie")


TRIE_DOCS = {
    "insert": ("($self, key, value)", "Insert a key-value pair into the trie.\n\nArgs:\n    key (str): The key to "
               "insert.\n    value (str): The value associated with the key."),
    "search": ("($self, key)", "Search for a key in the trie.\n\nArgs:\n    key (str): The key to search for.\n\n"
               "Returns:\n    Optional[str]: The value associated with the key, or None if not found."),
    "keys_with_prefix": ("($self, prefix)", "Get all key-value pairs in the trie with a given prefix.\n\nArgs:\n"
                         "    prefix (str): The prefix to search for.\n\nReturns:\n    Dict[str, str]: A dictionary "
                         "of key-value pairs with the given prefix."),
}


@pytest.mark.parametrize("cls, doc", [(RWayTrie, "An R-way Trie data structure."),
                                      (TernarySearchTrie, "A Ternary Search Trie data structure.")])
def test_trie_docstrings(cls, doc):
    assert (cls.__doc__, cls.__text_signature__, cls.__module__) == (doc, "()", "builtins")
    for name, (signature, text) in TRIE_DOCS.items():
        method = getattr(cls, name)
        assert (method.__text_signature__, method.__doc__) == (signature, text)


def test_search_and_suffix_array_docstrings():
    assert (BrutalForceSearch.__text_signature__, BrutalForceSearch.__doc__) == (
        "(text, pattern)", "Perform brute force substring search.\n\n# Arguments\n\n* `text` - The text to search "
        "within.\n* `pattern` - The pattern to search for.\n\n# Returns\n\nReturns the index of the first occurrence "
        "of `pattern` in `text`, or `-1` if not found.")
    assert (KMPSearch.__text_signature__, KMPSearch.__doc__) == (
        "(text, pattern)", "Returns a vector of indices where the pattern matches in the text using KMP algorithm."
        "\n\n# Arguments\n\n* `text` - The text to search for the pattern.\n* `pattern` - The pattern to search for "
        "in the text.\n\n# Returns\n\nA Python list containing the indices where the pattern matches in the text.")
    assert (BoyerMooreSearch.__text_signature__, BoyerMooreSearch.__doc__) == (
        "(text, pattern)", "Implements the Boyer-Moore string search algorithm.")
    assert (RabinKarpSearch.__text_signature__, RabinKarpSearch.__doc__) == (
        "(text, pattern, prime)", "Rabin-Karp algorithm for substring search.\n\n# Arguments\n\n* `text` - The text "
        "in which to search for the pattern.\n* `pattern` - The pattern to search for.\n* `prime` - A prime number to "
        "use for hashing.\n\n# Returns\n\nA list of starting indices where the pattern is found in the text.")
    assert RabinKarpSearch.__module__ == "quillmere"
    assert (SuffixArray.__doc__, SuffixArray.__text_signature__) == ("A struct representing a Suffix Array.", "(text)")
    assert (SuffixArray.get_suffix_array.__text_signature__, SuffixArray.get_suffix_array.__doc__) == (
        "($self)", "Get the suffix array.\n\nReturns:\n    List[int]: The suffix array as a list of integer indices.")
    assert (SuffixArray.search.__text_signature__, SuffixArray.search.__doc__) == (
        "($self, pattern)", "Perform a binary search to find occurrences of a pattern in the text.\n\nArgs:\n    "
        "pattern (str): The pattern to search for.\n\nReturns:\n    List[int]: A list of starting positions where the "
        "pattern occurs in the text.")


@pytest.mark.parametrize("call, error, message", [
    (lambda: BrutalForceSearch(b"abc", "a"), TypeError,
     "argument 'text': 'bytes' object cannot be converted to 'PyString'"),
    (lambda: KMPSearch("abc", 1), TypeError, "argument 'pattern': 'int' object cannot be converted to 'PyString'"),
    (lambda: RabinKarpSearch(1, 2, 1.5), TypeError, "argument 'text': 'int' object cannot be converted to 'PyString'"),
    (lambda: RabinKarpSearch("a", "a", 1.5), TypeError,
     "argument 'prime': 'float' object cannot be interpreted as an integer"),
    (lambda: RabinKarpSearch("a", "a", -1), OverflowError, "can't convert negative int to unsigned"),
    (lambda: RabinKarpSearch("a", "a", 2**64), OverflowError, "int too big to convert"),
    (lambda: RabinKarpSearch("a", "a"), TypeError, "RabinKarpSearch() missing 1 required positional argument: 'prime'"),
    (lambda: BoyerMooreSearch("a", "a", "a"), TypeError,
     "BoyerMooreSearch() takes 2 positional arguments but 3 were given"),
    (lambda: SuffixArray(["a"]), TypeError, "argument 'text': 'list' object cannot be converted to 'PyString'"),
    (lambda: SuffixArray("a").search(None), TypeError,
     "argument 'pattern': 'NoneType' object cannot be converted to 'PyString'"),
    (lambda: RWayTrie().insert("a", 1), TypeError, "argument 'value': 'int' object cannot be converted to 'PyString'"),
    (lambda: TernarySearchTrie().keys_with_prefix(b"a"), TypeError,
     "argument 'prefix': 'bytes' object cannot be converted to 'PyString'"),
    (lambda: TernarySearchTrie().insert(key="a"), TypeError,
     "TernarySearchTrie.insert() missing 1 required positional argument: 'value'"),
])
def test_argument_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert type(info.value) is error and str(info.value) == message


@pytest.mark.parametrize("call", [
    lambda: KMPSearch("a\ud800", "a"), lambda: RabinKarpSearch("a", "\udfff", 7),
    lambda: SuffixArray("\ud800"), lambda: RWayTrie().insert("k", "\ud800"),
    lambda: TernarySearchTrie().search("\ud800"),
])
def test_lone_surrogates_are_refused(call):
    with pytest.raises(UnicodeEncodeError):
        call()


def test_prime_takes_index_objects_and_keywords():
    assert RabinKarpSearch(pattern="b", prime=IndexHook(7), text="abab") == [1, 3]
    assert RabinKarpSearch("abab", "b", True) == [1, 3]


# --- substring searches -------------------------------------------------------------------------

@pytest.mark.parametrize("search, text, pattern, expected", [
    (BrutalForceSearch, "hello", "ll", 2), (BrutalForceSearch, "abc", "d", -1),
    (BrutalForceSearch, "ab", "abc", -1), (BrutalForceSearch, "", "", 0), (BrutalForceSearch, "abc", "", 0),
    (BrutalForceSearch, "éa", "a", 2), (BrutalForceSearch, "x\0y", "\0", 1),
    (BoyerMooreSearch, "hello", "ll", 2), (BoyerMooreSearch, "abcabd", "abd", 3),
    (BoyerMooreSearch, "xbcabc", "abc", 3), (BoyerMooreSearch, "ab", "abc", None), (BoyerMooreSearch, "", "", 0),
    (BoyerMooreSearch, "abc", "", 0), (BoyerMooreSearch, "café", "é", 3), (BoyerMooreSearch, "a😀b😀", "😀", 1),
    (BoyerMooreSearch, "abc", "d", None),
    (KMPSearch, "aaaa", "aa", [0, 1, 2]), (KMPSearch, "abababa", "aba", [0, 2, 4]), (KMPSearch, "", "a", []),
    (KMPSearch, "ab", "abc", []), (KMPSearch, "éa", "a", [2]), (KMPSearch, "", "", [0]),
    (KMPSearch, "abc", "", [0, 1, 2, 3]), (KMPSearch, "é", "", [0, 1, 2]), (KMPSearch, "aabaaab", "aab", [0, 4]),
])
def test_search_examples(search, text, pattern, expected):
    assert search(text, pattern) == expected


@pytest.mark.parametrize("prime", [1, 2, 3, 101, 1_000_000_007, 2**55, 2**55 + 1, 2**56, 2**61 - 1, 2**64 - 1])
@pytest.mark.parametrize("text, pattern, expected", [
    ("abracadabra", "abra", [0, 7]), ("aaaa", "aa", [0, 1, 2]), ("ab", "abc", []), ("", "a", []),
    ("abc", "", [0, 1, 2, 3]), ("", "", [0]), ("€€€", "€", [0, 3, 6]), ("\xff\xfe\xff", "\xff", [0, 4]),
])
def test_rabin_karp_finds_every_match_for_any_modulus(text, pattern, expected, prime):
    assert RabinKarpSearch(text, pattern, prime) == expected


def test_rabin_karp_with_prime_zero():
    assert RabinKarpSearch("ab", "abc", 0) == []  # no arithmetic before the length check
    assert RabinKarpSearch("ab", "", 0) == [0, 1, 2]
    assert panic_message(RabinKarpSearch, "abc", "b", 0) == "attempt to calculate the remainder with a divisor of zero"
    assert RabinKarpSearch("abc", "b", 7) == [1]


@settings(max_examples=300)
@given(texts, patterns, st.sampled_from([1, 2, 101, 2**31 - 1, 2**56, 2**64 - 1]))
def test_searches_agree_with_bytes(text, pattern, prime):
    data, needle = text.encode(), pattern.encode()
    every = byte_offsets(text, pattern)
    first = data.find(needle)
    assert BrutalForceSearch(text, pattern) == first
    assert BoyerMooreSearch(text, pattern) == (first if first >= 0 else None)
    assert KMPSearch(text, pattern) == every
    assert RabinKarpSearch(text, pattern, prime) == every


@given(any_text, any_text)
def test_searches_on_any_text(text, pattern):
    every = byte_offsets(text, pattern)
    assert KMPSearch(text, pattern) == every == RabinKarpSearch(text, pattern, 1_000_000_007)
    assert BrutalForceSearch(text, pattern) == (every[0] if every else -1)
    assert BoyerMooreSearch(text, pattern) == (every[0] if every else None)


def test_searches_on_long_texts():
    rng = random.Random(5)
    body = "".join(rng.choice("acgté😀") for _ in range(2_500_000))  # about 7 MB of UTF-8
    text = body + "needle€" + body[:100]
    offset = len(body.encode())
    assert BrutalForceSearch(text, "needle€") == offset == BoyerMooreSearch(text, "needle€")
    assert KMPSearch(text, "needle€") == [offset] == RabinKarpSearch(text, "needle€", 2**64 - 1)
    data = text.encode()
    assert KMPSearch(text, "é😀") == byte_offsets(text, "é😀") == RabinKarpSearch(text, "é😀", 101)
    assert len(KMPSearch(text, "")) == len(data) + 1
    longer = text + "x"
    assert (BrutalForceSearch(text, longer), BoyerMooreSearch(text, longer), KMPSearch(text, longer),
            RabinKarpSearch(text, longer, 0)) == (-1, None, [], [])


def test_rabin_karp_long_pattern_with_the_largest_modulus():
    rng = random.Random(9)
    pattern = "".join(rng.choice("ab€") for _ in range(700))
    text = "".join(rng.choice("ab€") for _ in range(20_000))
    text = text[:5000] + pattern + text[5000:] + pattern
    assert len(pattern.encode()) >= 1000
    assert RabinKarpSearch(text, pattern, 2**64 - 1) == byte_offsets(text, pattern) == KMPSearch(text, pattern)


# Moduli from 2^40 to 2^55 reduce by an estimated quotient that may fall one
# modulus short, the more often the nearer 2^64 / modulus lies below an
# integer (as for 2^54 + 159 and for the first prime above 2^64 / 513).
# Patterns of seven bytes or more are the first whose hashes need reducing.
LARGE_PRIMES = [2**40 + 15, 2**47 + 5, 2**52 + 21, 2**54 + 159, 35_958_565_445_827_601]


@settings(max_examples=300)
@given(st.data(), st.sampled_from(LARGE_PRIMES) | st.integers(2**40, 2**55))
def test_rabin_karp_with_moduli_up_to_2_to_the_55(data, prime):
    pattern = data.draw(st.text(alphabet=SMALL_ALPHABET + "\xff~", min_size=7, max_size=30))
    pieces = st.just(pattern) | st.text(alphabet=SMALL_ALPHABET + "\xff~", max_size=12)
    text = "".join(data.draw(st.lists(pieces, max_size=20)))
    assert RabinKarpSearch(text, pattern, prime) == byte_offsets(text, pattern)


LONG_TEXT = "a" * 4_000_000
LONG_PATTERN = "a" * 400_000 + "b"  # every window compares its 400,000 leading bytes


@pytest.mark.parametrize("search", [
    lambda: BrutalForceSearch(LONG_TEXT, LONG_PATTERN),
    lambda: BoyerMooreSearch(LONG_TEXT, LONG_PATTERN[:-2] + "ba"),
    lambda: RabinKarpSearch(LONG_TEXT, LONG_PATTERN, 1),
], ids=["brute-force", "boyer-moore", "rabin-karp"])
def test_quadratic_searches_stop_on_ctrl_c(search):
    # A timer signal stands in for Ctrl-C: the kernel delivers it while the call holds the GIL.
    previous = signal.signal(signal.SIGALRM, signal.default_int_handler)
    start = time.monotonic()
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.2)
        with pytest.raises(KeyboardInterrupt):
            search()  # minutes of work without the interruption
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    assert time.monotonic() - start < 5


# --- tries --------------------------------------------------------------------------------------

def filled(cls, entries):
    trie = cls()
    for key, value in entries:
        trie.insert(key, value)
    return trie


@pytest.mark.parametrize("cls", TRIES)
def test_a_new_trie_is_empty(cls):
    trie = cls()
    assert (trie.search("x"), trie.search(""), trie.keys_with_prefix(""), trie.keys_with_prefix("x")) == (
        None, None, {}, {})


@pytest.mark.parametrize("cls", TRIES)
def test_prefix_queries(cls):
    trie = filled(cls, [("cat", "1"), ("car", "2"), ("ca", "x"), ("dog", "3")])
    assert trie.keys_with_prefix("ca") == {"cat": "1", "car": "2", "ca": "x"}
    assert trie.keys_with_prefix("cat") == {"cat": "1"}
    assert trie.keys_with_prefix("cab") == {} == trie.keys_with_prefix("cats") == trie.keys_with_prefix("e")
    assert trie.keys_with_prefix("") == {"cat": "1", "car": "2", "ca": "x", "dog": "3"}
    assert (trie.search("ca"), trie.search("c"), trie.search("cats")) == ("x", None, None)


@pytest.mark.parametrize("cls", TRIES)
def test_values_are_replaced_and_may_be_empty(cls):
    trie = filled(cls, [("a", "1"), ("a", "2"), ("b", "")])
    assert (trie.search("a"), trie.search("b")) == ("2", "")
    assert trie.keys_with_prefix("") == {"a": "2", "b": ""}
    assert trie.keys_with_prefix("b") == {"b": ""}


@pytest.mark.parametrize("cls", TRIES)
def test_keys_beyond_ascii_come_back_whole(cls):
    entries = {"é": "1", "éa": "2", "è": "3", "naïve": "4", "😀": "5", "😀😀": "6", "a\0b": "7", "a\0": "\0"}
    trie = filled(cls, entries.items())
    assert trie.keys_with_prefix("") == entries
    assert trie.keys_with_prefix("é") == {"é": "1", "éa": "2"}
    assert trie.keys_with_prefix("na") == {"naïve": "4"}
    assert trie.keys_with_prefix("😀") == {"😀": "5", "😀😀": "6"}
    assert trie.keys_with_prefix("a\0") == {"a\0b": "7", "a\0": "\0"}
    assert all(trie.search(key) == value for key, value in entries.items())
    assert trie.search("e") is None and trie.search("a") is None


def test_rway_trie_keeps_the_empty_key_at_the_root():
    trie = filled(RWayTrie, [("a", "1")])
    assert trie.search("") is None and trie.keys_with_prefix("") == {"a": "1"}
    trie.insert("", "v")
    assert trie.search("") == "v"
    assert trie.keys_with_prefix("") == {"": "v", "a": "1"}


def test_tst_refuses_the_empty_key_without_change():
    trie = TernarySearchTrie()
    assert panic_message(trie.insert, "", "v") == NONE_UNWRAP
    assert trie.keys_with_prefix("") == {} and trie.search("") is None
    trie.insert("cat", "1")  # the exclusive borrow was released by the fault
    assert panic_message(trie.insert, "", "v") == NONE_UNWRAP
    assert trie.keys_with_prefix("") == {"cat": "1"}
    assert trie.search("") is None and trie.search("cat") == "1"


def test_results_are_new_objects():
    trie = filled(RWayTrie, [("k", "v")])
    trie.keys_with_prefix("")["k"] = "changed"
    assert trie.search("k") == "v"
    sa = SuffixArray("banana")
    sa.get_suffix_array().append(99)
    assert sa.get_suffix_array() == [5, 3, 1, 0, 4, 2]
    assert sa.get_suffix_array() is not sa.get_suffix_array()


trie_operations = st.lists(st.one_of(
    st.tuples(st.just("insert"), st.text(SMALL_ALPHABET, max_size=5), st.text(SMALL_ALPHABET, max_size=3)),
    st.tuples(st.just("search"), st.text(SMALL_ALPHABET, max_size=5), st.none()),
    st.tuples(st.just("prefix"), st.text(SMALL_ALPHABET, max_size=3), st.none()),
), max_size=60)


@pytest.mark.parametrize("cls", TRIES)
@given(operations=trie_operations)
def test_tries_behave_like_a_dict(cls, operations):
    trie, model = cls(), {}
    for name, key, value in operations:
        if name == "insert":
            if cls is TernarySearchTrie and key == "":
                continue
            trie.insert(key, value)
            model[key] = value
        elif name == "search":
            assert trie.search(key) == model.get(key)
        else:
            assert trie.keys_with_prefix(key) == {k: v for k, v in model.items() if k.startswith(key)}


@pytest.mark.parametrize("cls", TRIES)
def test_many_keys_over_a_wide_alphabet(cls):
    # Wide fan-out (every ASCII byte, lead and continuation bytes) and thousands of nodes.
    rng = random.Random(11)
    alphabet = [chr(c) for c in range(1, 128)] + ["é", "ÿ", "ā", "€", "\uffff", "😀", "\U0010ffff"]
    keys = ["".join(rng.choices(alphabet, k=rng.randint(1, 8))) for _ in range(4000)]
    entries = [(key, str(i)) for i, key in enumerate(keys + rng.sample(keys, 400))]  # some replaced later
    model = dict(entries)
    trie = filled(cls, entries)
    assert trie.keys_with_prefix("") == model
    for prefix in ["a", "é", "😀", "\U0010ffff", "\x7f"] + [key[:2] for key in list(model)[:200]]:
        assert trie.keys_with_prefix(prefix) == {k: v for k, v in model.items() if k.startswith(prefix)}
    assert all(trie.search(key) == value for key, value in model.items())
    assert all(trie.search(key + "\0") == model.get(key + "\0") for key in list(model)[:500])


@pytest.mark.parametrize("cls", TRIES)
def test_megabyte_keys(cls):
    key = "ab€" * 333_334
    trie = filled(cls, [(key, "long"), (key[:-1], "shorter"), ("a", "1")])
    assert trie.search(key) == "long" and trie.search(key + "x") is None
    assert trie.keys_with_prefix("") == {key: "long", key[:-1]: "shorter", "a": "1"}
    assert trie.keys_with_prefix(key[:500_000]) == {key: "long", key[:-1]: "shorter"}
    del trie


@pytest.mark.parametrize("order", [1, -1], ids=["right-chain", "left-chain"])
def test_tst_long_sibling_chains(order):
    keys = [chr(0x100 + i) for i in range(20_000)][::order]
    trie = filled(TernarySearchTrie, ((key, key) for key in keys))
    assert trie.search(keys[-1]) == keys[-1] and trie.search("a") is None
    assert len(trie.keys_with_prefix("")) == 20_000
    del trie


def in_order(keys, order):
    ordered = sorted(keys)
    if order == "descending":
        return ordered[::-1]
    if order == "zig-zag":  # smallest, largest, second smallest, ...
        return [ordered[i // 2] if i % 2 == 0 else ordered[-1 - i // 2] for i in range(len(ordered))]
    return ordered


ORDERS = ["ascending", "descending", "zig-zag"]
# Wide enough that one key position holds long sibling groups, across UTF-8 lengths.
WIDE_ALPHABET = "".join(chr(c) for c in range(0x21, 0x41)) + "éèñ€₤😀😁" + "".join(chr(0x4E00 + i) for i in range(25))


@pytest.mark.parametrize("order", ORDERS)
@given(keys=st.sets(st.text(WIDE_ALPHABET, min_size=1, max_size=3), max_size=400),
       probes=st.lists(st.text(WIDE_ALPHABET, max_size=3), max_size=20))
def test_tst_filled_in_order_behaves_like_a_dict(order, keys, probes):
    entries = [(key, str(i)) for i, key in enumerate(in_order(keys, order))]
    model = dict(entries)
    trie = filled(TernarySearchTrie, entries)
    assert trie.keys_with_prefix("") == model
    for probe in probes + [key[:2] for key in list(model)[:20]]:
        assert trie.search(probe or "x") == model.get(probe or "x")
        assert trie.keys_with_prefix(probe) == {k: v for k, v in model.items() if k.startswith(probe)}


@pytest.mark.parametrize("order", ORDERS)
def test_tst_large_groups_filled_in_order(order):
    # Thousands of siblings at the first two positions: many rebalancings and relayouts.
    first = [chr(0x4E00 + i) for i in range(3000)]
    keys = first + [a + b for a in first[:40] for b in first[:600]] + ["x" * 50, "x" * 49 + "y"]
    entries = [(key, str(i)) for i, key in enumerate(in_order(keys, order))]
    model = dict(entries)
    trie = filled(TernarySearchTrie, entries)
    assert trie.keys_with_prefix("") == model
    assert all(trie.search(key) == value for key, value in entries)
    assert trie.search(first[-1] + first[0]) is None and trie.search("x" * 48) is None
    for prefix in (first[0], first[39], first[40], "x" * 49, "x" * 49 + "y"):
        assert trie.keys_with_prefix(prefix) == {k: v for k, v in model.items() if k.startswith(prefix)}
    trie.insert(first[7], "replaced")
    assert trie.search(first[7]) == "replaced" and len(trie.keys_with_prefix("")) == len(model)


@pytest.mark.parametrize("direction", ["outwards", "inwards"])
def test_tst_dense_groups_widen_and_thin_out(direction):
    # Enough consecutive characters for a relayout make a dense group; the ones added
    # after it widen it on both sides, then far ones make it too sparse. A second relayout
    # finds a dense group below one of its nodes. Each stage is checked before the next.
    block = [chr(0x4E00 + i) for i in range(4200)]
    below = [chr(0x4DFF - i) for i in range(600)]
    beyond = [chr(0x4E00 + 4200 + i) for i in range(600)]
    sides = [c for pair in zip(below, beyond) for c in pair]
    stages = [block, sides if direction == "outwards" else sides[::-1], ["a", "\U0010ffff", chr(0x20000)],
              [block[0] + c for c in block[:3000]]]
    trie, model = TernarySearchTrie(), {}
    for stage in stages:
        for key in stage:
            model[key] = str(len(model))
            trie.insert(key, model[key])
        assert all(trie.search(key) == value for key, value in model.items())
        for missing in (chr(0x4DFF - 600), chr(0x4E00 + 4800), "b", "\U0010fffe", block[0] + "a"):
            assert trie.search(missing) is None
        assert trie.keys_with_prefix("") == model
        assert trie.keys_with_prefix(block[0]) == {k: v for k, v in model.items() if k.startswith(block[0])}


# --- suffix array -------------------------------------------------------------------------------

@pytest.mark.parametrize("text, expected", [
    ("", []), ("a", [0]), ("banana", [5, 3, 1, 0, 4, 2]), ("mississippi", [10, 7, 4, 1, 0, 9, 8, 6, 3, 5, 2]),
    ("bbb", [2, 1, 0]), ("aaa", [2, 1, 0]), ("ba", [1, 0]), ("éa", [2, 1, 0]), ("a\0", [1, 0]), ("\0\0a", [0, 1, 2]),
    ("a\x7f\x80", [0, 1, 3, 2]),
])
def test_suffix_array_examples(text, expected):
    assert SuffixArray(text).get_suffix_array() == expected


@pytest.mark.parametrize("text, pattern, expected", [
    ("banana", "ana", [3, 1]), ("banana", "a", [5, 3, 1]), ("banana", "na", [4, 2]),
    ("banana", "", [5, 3, 1, 0, 4, 2]), ("banana", "x", []), ("banana", "bananas", []),
    ("mississippi", "issi", [4, 1]), ("mississippi", "ss", [5, 2]), ("ab", "abc", []), ("", "", []), ("", "a", []),
    ("a", "a", [0]), ("a", "", [0]), ("a", "b", []), ("éa", "a", [2]), ("é", "x", []), ("é", "", [1, 0]),
    ("éé", "é", [2, 0]),
])
def test_suffix_array_search_examples(text, pattern, expected):
    assert SuffixArray(text).search(pattern) == expected


@given(st.text(alphabet=SMALL_ALPHABET, max_size=60) | any_text, st.lists(patterns, max_size=5))
def test_suffix_array_matches_a_sort_of_the_suffixes(text, queries):
    order = suffix_order(text)
    sa = SuffixArray(text)
    assert sa.get_suffix_array() == order
    data = text.encode()
    for pattern in queries + [text[:2], text[-1:]]:
        needle = pattern.encode()
        assert sa.search(pattern) == [i for i in order if data.startswith(needle, i)]


def fibonacci_word(length):
    a, b = "a", "ab"
    while len(b) < length:
        a, b = b, b + a
    return b[:length]


@pytest.mark.parametrize("text", [
    "a" * 200, "ab" * 150, "abc" * 100 + "ab", "a" * 99 + "b" + "a" * 99, "mississippi" * 20, "é" * 100 + "e" * 100,
    fibonacci_word(3000), "".join(random.Random(7).choices("ab", k=3000)),
])
def test_suffix_array_on_repetitive_texts(text):
    assert SuffixArray(text).get_suffix_array() == suffix_order(text)


# Periodic texts and long runs, of characters of every UTF-8 length: the inputs
# whose sorting reduces the text again and again.
periodic_texts = st.builds(lambda block, repeats, tail: block * repeats + tail,
                           st.text(SMALL_ALPHABET, min_size=1, max_size=6), st.integers(1, 60),
                           st.text(SMALL_ALPHABET, max_size=3))
runs = st.lists(st.tuples(st.sampled_from(SMALL_ALPHABET), st.integers(1, 40)), max_size=8).map(
    lambda pairs: "".join(c * k for c, k in pairs))


@given(periodic_texts | runs, st.lists(patterns, max_size=3))
def test_suffix_array_on_periodic_texts_and_runs(text, queries):
    order = suffix_order(text)
    sa = SuffixArray(text)
    assert sa.get_suffix_array() == order
    data = text.encode()
    for pattern in queries + [text[:3], text[len(text) // 2:]]:
        needle = pattern.encode()
        assert sa.search(pattern) == [i for i in order if data.startswith(needle, i)]


@settings(max_examples=25)
@given(st.randoms(use_true_random=False), st.sampled_from(["ab", "acgt", "a€", "ab😀\0", WIDE_ALPHABET]),
       st.integers(1000, 6000))
def test_suffix_array_on_random_texts_of_thousands_of_bytes(rng, alphabet, length):
    text = "".join(rng.choices(alphabet, k=length))
    assert SuffixArray(text).get_suffix_array() == suffix_order(text)


def test_suffix_array_search_stops_on_ctrl_c():
    sa = SuffixArray("a" * 1_200_000)
    # A timer signal stands in for Ctrl-C: the kernel delivers it while the call holds the GIL.
    previous = signal.signal(signal.SIGALRM, signal.default_int_handler)
    start = time.monotonic()
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.2)
        with pytest.raises(KeyboardInterrupt):
            sa.search("a" * 600_000)  # 600,000 matches of 600,000 bytes each without the interruption
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    assert time.monotonic() - start < 5


def test_suffix_array_on_large_texts():
    n = 1_000_000
    repetitive = SuffixArray("a" * n)
    assert repetitive.get_suffix_array() == list(range(n - 1, -1, -1))
    assert repetitive.search("a" * (n - 2)) == [2, 1, 0]
    rng = random.Random(3)
    text = "".join(rng.choice("acgt€") for _ in range(n))
    sa = SuffixArray(text).get_suffix_array()
    data = text.encode()
    assert sorted(sa) == list(range(len(data)))
    assert all(data[a:a + 64] <= data[b:b + 64] for a, b in zip(sa[::997], sa[1::997]))
