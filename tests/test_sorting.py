"""Comparison sorts, radix sorts, the Knuth shuffle and binary search."""

import itertools
import random
import signal
import threading
import time
from collections import Counter

import pytest
from hypothesis import given, settings, strategies as st
from scipy import stats

import quillmere
from support import I32_MAX, I32_MIN, IndexHook, Items, on_small_stack

COMPARISON_SORTS = [quillmere.Selection, quillmere.Insertion, quillmere.Shell, quillmere.Quick, quillmere.Merge]
INTEGER_SORTS = COMPARISON_SORTS + [quillmere.LsdRadix]
STRING_SORTS = [quillmere.MsdRadix, quillmere.RadixQuicksort]

i32s = st.integers(I32_MIN, I32_MAX)
extremes = st.sampled_from([I32_MIN, I32_MIN + 1, -1, 0, 1, I32_MAX - 1, I32_MAX])


# --- the Python surface ---------------------------------------------------------

SORT_TAIL = "\n\n# Arguments\n\n* `arr` - The array to be sorted.\n\n# Returns\n\nThe sorted array."


@pytest.mark.parametrize("fn, signature, doc_start, whole", [
    *[(fn, "(arr)", f"Sorts the array using the {fn.__name__} Sort algorithm." + SORT_TAIL, True)
      for fn in COMPARISON_SORTS],
    (quillmere.LsdRadix, "(arr)",
     "Sorts a list of integers using LSD (Least Significant Digit) Radix Sort.\n\n# Arguments\n\n"
     "* `arr` - The vector of integers to be sorted.\n\n# Returns\n\nA sorted vector of integers.\n", True),
    (quillmere.MsdRadix, "(strings)",
     "Perform MSD Radix Sort on a list of strings.\n\nThis function implements the Most Significant Digit (MSD) "
     "Radix Sort algorithm\nto sort a list of strings in lexicographic order.\n\n", False),
    (quillmere.RadixQuicksort, "(arr_py)", "Sorts a list of strings using 3-way Radix Quicksort.\n\n", False),
    (quillmere.Knuth, "(data)", "Perform the Knuth Shuffle (Fisher-Yates Shuffle) on a list of integers.\n\n", False),
    (quillmere.Binary_search, "(array, target)",
     "Perform a binary search on a sorted array of integers.\n\n# Arguments\n\n* `array`: A sorted vector of "
     "integers.\n* `target`: The integer value to search for in the array.\n\n# Returns\n\n", False),
])
def test_signatures_and_docstrings(fn, signature, doc_start, whole):
    assert fn.__text_signature__ == signature
    assert fn.__module__ == "quillmere"
    assert fn.__doc__ == doc_start if whole else fn.__doc__.startswith(doc_start)


def test_docstring_sections():
    assert "# Returns\n\nA sorted vector of strings." in quillmere.RadixQuicksort.__doc__
    knuth = quillmere.Knuth.__doc__
    assert all(f"# {section}\n" in knuth for section in ("Arguments", "Returns", "Example", "Note"))
    assert "bias" not in knuth.lower()


@pytest.mark.parametrize("call, error, message", [
    (lambda: quillmere.Merge(), TypeError, "Merge() missing 1 required positional argument: 'arr'"),
    (lambda: quillmere.Merge([1], [2]), TypeError, "Merge() takes 1 positional arguments but 2 were given"),
    (lambda: quillmere.Quick(data=[1]), TypeError, "Quick() got an unexpected keyword argument 'data'"),
    (lambda: quillmere.Shell("321"), TypeError, "argument 'arr': Can't extract `str` to `Vec`"),
    (lambda: quillmere.Selection(x for x in [1]), TypeError,
     "argument 'arr': 'generator' object cannot be converted to 'Sequence'"),
    (lambda: quillmere.Insertion({1, 2}), TypeError, "argument 'arr': 'set' object cannot be converted to 'Sequence'"),
    (lambda: quillmere.Quick([1, 2.0]), TypeError, "argument 'arr': 'float' object cannot be interpreted as an integer"),
    (lambda: quillmere.Merge([I32_MAX + 1]), OverflowError, "out of range integral type conversion attempted"),
    (lambda: quillmere.Merge([2**64]), OverflowError, "Python int too large to convert to C long"),
    (lambda: quillmere.LsdRadix([1, -1]), OverflowError, "out of range integral type conversion attempted"),
    (lambda: quillmere.LsdRadix([2**32]), OverflowError, "out of range integral type conversion attempted"),
    (lambda: quillmere.Knuth("abc"), TypeError, "argument 'data': Can't extract `str` to `Vec`"),
    (lambda: quillmere.Binary_search(["x"], 2**40), TypeError,
     "argument 'array': 'str' object cannot be interpreted as an integer"),
    (lambda: quillmere.Binary_search([1], 2**40), OverflowError, "out of range integral type conversion attempted"),
    (lambda: quillmere.Binary_search([1], "1"), TypeError,
     "argument 'target': 'str' object cannot be interpreted as an integer"),
    (lambda: quillmere.MsdRadix(("a",)), TypeError,
     "argument 'strings': 'tuple' object cannot be converted to 'PyList'"),
    (lambda: quillmere.RadixQuicksort("ab"), TypeError,
     "argument 'arr_py': 'str' object cannot be converted to 'PyList'"),
    (lambda: quillmere.MsdRadix(["a", b"b"]), TypeError, "'bytes' object cannot be converted to 'PyString'"),
    (lambda: quillmere.RadixQuicksort(["a", 1]), TypeError, "'int' object cannot be converted to 'PyString'"),
])
def test_argument_and_conversion_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert type(info.value) is error and str(info.value) == message


@pytest.mark.parametrize("fn", STRING_SORTS)
def test_lone_surrogate_is_refused_unchanged(fn):
    with pytest.raises(UnicodeEncodeError, match="surrogates not allowed"):
        fn(["a", "b\ud800"])


@pytest.mark.parametrize("fn", INTEGER_SORTS)
@pytest.mark.parametrize("data, expected", [
    ((3, 1, 2), [1, 2, 3]),
    (range(5, 0, -1), [1, 2, 3, 4, 5]),
    (b"\x03\x01\x02", [1, 2, 3]),
    ([True, 0, False, 2], [0, 0, 1, 2]),
    (Items([4, 3], length=10**15), [3, 4]),  # a lying __len__ does not size anything
])
def test_any_sequence_is_iterated(fn, data, expected):
    assert fn(data) == expected


@pytest.mark.parametrize("error, prefix", [(ValueError, ""), (TypeError, "argument 'arr': ")])
def test_an_error_mid_iteration_ends_the_call(error, prefix):
    with pytest.raises(error) as info:
        quillmere.Quick(Items([3, 2, 1], fail_at=1, error=error))
    assert str(info.value) == prefix + "item failed"


def test_an_item_that_empties_the_list_while_converting():
    items = []
    items.extend([IndexHook(7, items.clear), 2, 3])
    assert quillmere.Merge(items) == [7]


# --- the integer sorts ----------------------------------------------------------


@pytest.mark.parametrize("fn", COMPARISON_SORTS)
@pytest.mark.parametrize("data, expected", [
    ([], []),
    ([5], [5]),
    ([3, -1, 2, -1, 0], [-1, -1, 0, 2, 3]),
    ([I32_MAX, 1, I32_MAX, I32_MIN, I32_MAX], [I32_MIN, 1, I32_MAX, I32_MAX, I32_MAX]),
    ([I32_MAX] * 4 + [I32_MIN] * 3 + [I32_MAX, I32_MIN], [I32_MIN] * 4 + [I32_MAX] * 5),
])
def test_comparison_sort_examples(fn, data, expected):
    copy = list(data)
    result = fn(data)
    assert result == expected and result is not data and data == copy


@pytest.mark.parametrize("fn", COMPARISON_SORTS)
@given(data=st.lists(st.one_of(i32s, extremes), max_size=60))
def test_comparison_sorts_match_sorted(fn, data):
    assert fn(data) == sorted(data)


@pytest.mark.parametrize("fn", [quillmere.Shell, quillmere.Quick, quillmere.Merge])
@pytest.mark.parametrize("seed", range(3))
def test_larger_random_inputs(fn, seed):
    rng = random.Random(seed)
    data = [rng.choice([rng.randint(I32_MIN, I32_MAX), rng.randint(-5, 5)]) for _ in range(rng.randint(1000, 5000))]
    assert fn(data) == sorted(data)


# Quick keeps its quadratic time on these inputs: sizes stay modest.
@pytest.mark.parametrize("data", [
    range(20_000), range(20_000, 0, -1), [7] * 20_000, [1, 2] * 10_000,
], ids=["ascending", "descending", "all-equal", "two-values"])
def test_quick_on_degenerate_inputs(data):
    assert quillmere.Quick(data) == sorted(data)


def test_quick_sorts_ascending_input_in_a_small_stack():
    assert on_small_stack(lambda: quillmere.Quick(range(20_000))) == list(range(20_000))


@pytest.mark.parametrize("data, expected", [
    ([], []),
    ([0, 0], [0, 0]),
    ([170, 45, 75, 90, 802, 24, 2, 66], [2, 24, 45, 66, 75, 90, 170, 802]),
    ([4294967295, 0, 1000000000, 17], [0, 17, 1000000000, 4294967295]),
    ((3, 10, 1), [1, 3, 10]),
])
def test_lsd_radix_examples(data, expected):
    assert quillmere.LsdRadix(data) == expected


@given(st.lists(st.one_of(st.integers(0, 2**32 - 1), st.integers(0, 1000),
                          st.sampled_from([0, 9, 10, 10**9 - 1, 10**9, 2**32 - 1])), max_size=300))
def test_lsd_radix_matches_sorted(data):
    assert quillmere.LsdRadix(data) == sorted(data)


# --- MsdRadix -------------------------------------------------------------------


def msd_reference(strings):
    """Stable by UTF-8 bytes, where trailing NULs never separate two strings."""
    return sorted(strings, key=lambda s: s.encode().rstrip(b"\0"))


def radix_quicksort_reference(strings):
    """The three-way partition, step for step, recursing as written."""
    arr = list(strings)

    def char(s, d):
        return ord(s[d]) if d < len(s) else 0

    def helper(left, right, d):
        if left >= right:
            return
        pivot, lo, hi, i = char(arr[left], d), left, right, left + 1
        while i <= hi:
            current = char(arr[i], d)
            if current < pivot:
                arr[lo], arr[i] = arr[i], arr[lo]
                lo, i = lo + 1, i + 1
            elif current > pivot:
                arr[i], arr[hi] = arr[hi], arr[i]
                hi -= 1
            else:
                i += 1
        if lo > left:
            helper(left, lo - 1, d)
        if pivot != 0:
            helper(lo, hi, d + 1)
        helper(hi + 1, right, d)

    helper(0, len(arr) - 1, 0)
    return arr


# Few letters, NULs and multi-byte characters: many ties and shared prefixes.
texts = st.text(alphabet="ab\0é€😀", max_size=6)
# Past 16 strings the MSD sort splits into buckets rather than finishing by insertion.
string_lists = st.one_of(st.lists(texts, max_size=16), st.lists(texts, min_size=17, max_size=80))


@pytest.mark.parametrize("data, expected", [
    ([], []),
    (["x"], ["x"]),
    (["cat", "dog", "bird", "ant"], ["ant", "bird", "cat", "dog"]),
    (["se", "sells", "sea", ""], ["", "se", "sea", "sells"]),
    (["é", "e", "z", "ü"], ["e", "z", "é", "ü"]),
    (["b", "a", "b"], ["a", "b", "b"]),
    (["a\0", "a"], ["a\0", "a"]),
    (["a", "a\0"], ["a", "a\0"]),
    (["a\0b", "a", "a\0\0"], ["a", "a\0\0", "a\0b"]),
    (["\uffff", "😀", "\x7f", "\x80"], ["\x7f", "\x80", "\uffff", "😀"]),  # unsigned bytes
])
def test_msd_radix_examples(data, expected):
    assert quillmere.MsdRadix(data) == expected


@given(string_lists)
def test_msd_radix_is_a_stable_byte_sort(strings):
    assert quillmere.MsdRadix(strings) == msd_reference(strings)


@pytest.mark.parametrize("seed", range(4))
def test_msd_radix_on_larger_inputs(seed):
    rng = random.Random(seed)
    alphabet = rng.choice(["ab", "ab\0", "abcdefghijklmnopqrstuvwxyz", "a\0é😀\x7f\x80"])
    shared = "p" * rng.choice([0, 1, 70, 200])  # long common prefixes are skipped in one step
    strings = [shared + "".join(rng.choices(alphabet, k=rng.randint(0, 8))) for _ in range(rng.randint(20, 3000))]
    assert quillmere.MsdRadix(strings) == msd_reference(strings)


# --- RadixQuicksort -------------------------------------------------------------


@pytest.mark.parametrize("data, expected", [
    ([], []),
    (["x"], ["x"]),
    (["bc", "ab", "aa", "cb", "ac", "ca", "bb", "ba"], ["aa", "ab", "ac", "ba", "bb", "bc", "ca", "cb"]),
    (["a", "b"], ["a", "b"]),
    (["b", "a"], ["a", "b"]),
    (["a", "a"], ["a", "a"]),
    (["she", "sells", "seashells", "by", "the", "sea", "shore"],
     ["by", "sea", "seashells", "sells", "she", "shore", "the"]),
    (["é", "e", "z", "ü"], ["e", "z", "é", "ü"]),
    # equal up to the first NUL: left in the order the partition leaves them
    (["a\0x", "b", "a\0y", "a"], ["a\0x", "a", "a\0y", "b"]),
    (["b\0", "a\0y", "b", "a\0x"], ["a\0y", "a\0x", "b", "b\0"]),
])
def test_radix_quicksort_examples(data, expected):
    assert quillmere.RadixQuicksort(data) == expected


@given(string_lists)
def test_radix_quicksort_follows_the_partition(strings):
    assert quillmere.RadixQuicksort(strings) == radix_quicksort_reference(strings)


# --- both string sorts ------------------------------------------------------------


@pytest.mark.parametrize("fn", STRING_SORTS)
def test_string_results_are_new_plain_strs(fn):
    class Name(str):
        pass

    data = [Name("pear"), "apple", Name("fig")]
    result = fn(data)
    assert result == ["apple", "fig", "pear"] and all(type(s) is str for s in result)
    assert data == ["pear", "apple", "fig"] and result is not data


@pytest.mark.parametrize("fn", STRING_SORTS)
def test_a_list_subclass_is_accepted(fn):
    class Words(list):
        def __iter__(self):
            raise AssertionError("the items are read by index")

    assert fn(Words(["b", "a"])) == ["a", "b"]


@pytest.mark.parametrize("fn", STRING_SORTS)
def test_megabyte_strings_differing_at_the_end(fn):
    prefix = "ab" * 500_000
    low, high = prefix + "a", prefix + "b"
    assert on_small_stack(lambda: fn([high, low])) == [low, high]
    assert fn([high, low, prefix] * 20) == [prefix] * 20 + [low] * 20 + [high] * 20


def test_radix_quicksort_with_descending_first_characters():
    # each partition splits off one string: naive recursion would be n deep
    strings = [chr(0x10000 + i) + "x" for i in range(20_000, 0, -1)]
    assert on_small_stack(lambda: quillmere.RadixQuicksort(strings)) == strings[::-1]


# --- stopping long runs -----------------------------------------------------------


class Interrupted(Exception):
    pass


@pytest.mark.parametrize("fn, data", [
    (quillmere.Selection, range(200_000)),
    (quillmere.Insertion, range(200_000, 0, -1)),
    (quillmere.RadixQuicksort, [chr(0x10000 + i) for i in range(400_000, 0, -1)]),
])
def test_a_signal_stops_a_quadratic_run(fn, data):
    def interrupt(signum, frame):
        raise Interrupted

    previous = signal.signal(signal.SIGALRM, interrupt)
    start = time.monotonic()
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.05)
        with pytest.raises(Interrupted):
            fn(data)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    assert time.monotonic() - start < 5


# --- Knuth ------------------------------------------------------------------------


@pytest.mark.parametrize("data", [[], [7], [1, 1, 2], list(range(100)), [I32_MIN, I32_MAX, 0] * 5])
def test_knuth_returns_a_permutation(data):
    copy = list(data)
    result = quillmere.Knuth(data)
    assert sorted(result) == sorted(data) and result is not data and data == copy


def test_knuth_calls_are_independent():
    data = list(range(50))
    assert quillmere.Knuth(data) != quillmere.Knuth(data)


def test_knuth_orders_are_equally_likely():
    trials = 60_000
    counts = Counter(tuple(quillmere.Knuth([1, 2, 3])) for _ in range(trials))
    assert set(counts) == set(itertools.permutations([1, 2, 3]))
    # a whole-array draw at every step would give 4:5 proportions, far outside this bound
    assert stats.chisquare(list(counts.values())).pvalue > 1e-6


def test_knuth_in_several_threads():
    results = [None] * 8

    def work(k):
        results[k] = quillmere.Knuth(range(1000))

    threads = [threading.Thread(target=work, args=(k,)) for k in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert all(sorted(r) == list(range(1000)) for r in results)
    assert len({tuple(r) for r in results}) == 8


def test_forked_children_draw_differently(run_python):
    result = run_python("""
        import os, quillmere
        quillmere.Knuth(range(10))  # the parent's generator exists before the forks
        outputs = []
        for _ in range(2):
            read, write = os.pipe()
            if os.fork() == 0:
                os.write(write, repr(quillmere.Knuth(range(100))).encode())
                os._exit(0)
            os.close(write)
            with os.fdopen(read) as pipe:
                outputs.append(pipe.read())
            os.wait()
        outputs.append(repr(quillmere.Knuth(range(100))))
        print(len(set(outputs)))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "3"


# --- Binary_search ----------------------------------------------------------------


def bisection_reference(array, target):
    low, high = 0, len(array) - 1
    while low <= high:
        mid = low + (high - low) // 2
        if array[mid] == target:
            return mid
        if array[mid] < target:
            low = mid + 1
        elif mid == 0:
            return None
        else:
            high = mid - 1
    return None


@pytest.mark.parametrize("array, target, expected", [
    ([], 1, None),
    ([5], 5, 0), ([5], 3, None), ([5], 7, None),
    ([1, 3, 5, 7], 5, 2), ([1, 3, 5, 7], 7, 3), ([1, 3, 5, 7], 0, None), ([1, 3, 5, 7], 4, None),
    ([1, 3, 5, 7], 8, None),
    ([2, 2, 2, 2], 2, 1), ([1, 2, 2, 2, 3], 2, 2),
    ([I32_MIN, 0, I32_MAX], I32_MIN, 0), ([I32_MIN, 0, I32_MAX], 0, 1), ([I32_MIN, 0, I32_MAX], I32_MAX, 2),
    ([3, 1, 2], 3, None),  # unsorted: the probes miss it
    ((1, 2, 3), 3, 2),
])
def test_binary_search_examples(array, target, expected):
    copy = list(array)
    assert quillmere.Binary_search(array, target) == expected
    assert list(array) == copy


@given(st.lists(st.integers(-5, 5), max_size=40), st.booleans(), st.integers(-6, 6))
def test_binary_search_probes_like_the_bisection(array, keep_sorted, target):
    if keep_sorted:
        array.sort()
    assert quillmere.Binary_search(array, target) == bisection_reference(array, target)


@settings(max_examples=50)
@given(st.lists(i32s, min_size=1, max_size=100, unique=True), st.data())
def test_binary_search_finds_every_element(array, data):
    array.sort()
    index = data.draw(st.integers(0, len(array) - 1))
    assert quillmere.Binary_search(array, array[index]) == index
