"""Tries, substring searches and the suffix array against their usual Python peers.

pygtrie and pydivsufsort are optional: their rows appear only where they can be imported.
"""

import functools
import random
import string
import sys

import quillmere
from run import Case

try:
    import pygtrie
except ImportError:
    pygtrie = None
    print("skipped: rows against pygtrie (not installed)", file=sys.stderr)
try:
    import pydivsufsort
except ImportError:
    pydivsufsort = None
    print("skipped: rows against pydivsufsort (not installed)", file=sys.stderr)

WORDS = ("the of and to in is was that for on with as by at from his her which but not be are this have had "
         "one they you were all their there been has when who will more would into its some time these than "
         "only other after first also new could made most over such where through people years between").split()


def english_like(size, rng):
    words, length = [], 0
    while length < size:
        word = rng.choice(WORDS)
        words.append(word)
        length += len(word) + 1
    return " ".join(words)[:size]


def random_keys(count, rng):
    alphabet = string.ascii_letters + string.digits
    keys = set()
    while len(keys) < count:
        keys.add("".join(rng.choices(alphabet, k=rng.randint(8, 16))))
    return list(keys)


def trie_cases(rng):
    keys = random_keys(200_000, rng)
    stored, misses = keys[:100_000], keys[100_000:]
    items = [(key, key[::-1]) for key in stored]
    lookups = stored + misses
    rng.shuffle(lookups)
    prefixes = [key[:3] for key in rng.sample(stored, 1000)]
    scan_prefixes = prefixes[:20]
    # One sibling group of 16,000 characters: the worst case for a ternary trie filled in order.
    cjk_sorted = [(chr(0x4E00 + i), str(i)) for i in range(16_000)]
    cjk_shuffled = rng.sample(cjk_sorted, len(cjk_sorted))
    cjk_lookups = [key for key, _ in cjk_shuffled] + [chr(0x4E00 + 16_000 + i) for i in range(4000)]
    items_sorted = sorted(items)

    def fill(cls, entries=items):
        def run():
            trie = cls()
            insert = trie.insert
            for key, value in entries:
                insert(key, value)
            return trie
        return run

    # Tries and peers are built on first use, only for the rows that run.
    entry_sets = {"random": items, "CJK sorted": cjk_sorted}

    @functools.cache
    def built(cls, entries_name):
        return fill(cls, entry_sets[entries_name])()

    def lookup_all(get, chosen):
        return [get(key) for key in chosen]

    def search(trie, chosen=lookups):
        return lambda: lookup_all(trie().search, chosen)

    def prefix_queries(trie, chosen):
        return lambda: lookup_all(trie().keys_with_prefix, chosen)

    table = dict(items)

    def fill_dict():
        d = {}
        for key, value in items:
            d[key] = value
        return d

    def dict_scan(prefix):
        return {key: value for key, value in table.items() if key.startswith(prefix)}

    def same_entries(ours, peer):
        return ours.keys_with_prefix("") == peer.keys_with_prefix("")

    if pygtrie is not None:
        def fill_pygtrie(entries=items):
            def run():
                t = pygtrie.CharTrie()
                for key, value in entries:
                    t[key] = value
                return t
            return run

        @functools.cache
        def peer(entries_name="random"):
            return fill_pygtrie(entry_sets[entries_name])()

        def peer_prefix(prefix):
            try:
                return dict(peer().items(prefix=prefix))
            except KeyError:  # pygtrie's answer to a prefix with no key below it
                return {}

    cases = []
    for cls in (quillmere.RWayTrie, quillmere.TernarySearchTrie):
        name = cls.__name__
        trie = functools.partial(built, cls, "random")
        tst = cls is quillmere.TernarySearchTrie
        cases += [
            Case(f"{name} insert 1e5 keys", fill(cls), fill_dict, "dict[k] = v",
                 compare=lambda ours, peer: ours.keys_with_prefix("") == peer),
            Case(f"{name} search 1e5 hits + 1e5 misses", search(trie), lambda: lookup_all(table.get, lookups),
                 "dict.get"),
            Case(f"{name} keys_with_prefix 20 prefixes", prefix_queries(trie, scan_prefixes),
                 lambda: lookup_all(dict_scan, scan_prefixes), "dict scan by startswith", repeats=3),
        ]
        if tst:
            cases += [
                Case(f"{name} insert 1e5 keys, sorted", fill(cls, items_sorted), fill(cls), "the same, shuffled",
                     repeats=5, target=1.0, compare=same_entries),
                Case(f"{name} insert 16e3 CJK chars, sorted", fill(cls, cjk_sorted), fill(cls, cjk_shuffled),
                     "the same, shuffled", target=1.0, compare=same_entries),
            ]
        if pygtrie is not None:
            cases += [
                Case(f"{name} insert 1e5 keys", fill(cls), fill_pygtrie(), "pygtrie.CharTrie[k] = v", repeats=3,
                     compare=lambda ours, peer: ours.keys_with_prefix("") == dict(peer.items())),
                Case(f"{name} search 1e5 hits + 1e5 misses", search(trie), lambda: lookup_all(peer().get, lookups),
                     "pygtrie.CharTrie.get", repeats=3, target=0.2 if tst else None),
                Case(f"{name} keys_with_prefix 1e3 prefixes", prefix_queries(trie, prefixes),
                     lambda: lookup_all(peer_prefix, prefixes), "pygtrie items(prefix=)"),
            ]
            if tst:
                cases.append(Case(f"{name} search 16e3 CJK, sorted fill",
                                  search(functools.partial(built, cls, "CJK sorted"), cjk_lookups),
                                  lambda: lookup_all(peer("CJK sorted").get, cjk_lookups),
                                  "pygtrie.CharTrie.get", target=0.2))
    return cases


def find_all(text, pattern):
    found, i = [], text.find(pattern)
    while i >= 0:
        found.append(i)
        i = text.find(pattern, i + 1)
    return found


def search_cases(rng):
    prose = english_like(1_000_000 - 12, rng)
    # Twelve letters without a space: no word run in the prose spells them, and
    # their first letters are frequent, so no search skips ahead on a rare byte.
    at_end, absent = "thinkerstool", "whichthatone"
    text = prose + at_end
    assert text.find(at_end) == len(prose) and absent not in text
    dna = "".join(rng.choices("acgt", k=1_000_000))
    cases = []
    for label, pattern in (("12-char pattern at the end", at_end), ("absent 12-char pattern", absent)):
        cases += [
            # Boyer-Moore answers None where str.find answers -1.
            Case(f"BoyerMooreSearch 1 MB, {label}", lambda p=pattern: quillmere.BoyerMooreSearch(text, p),
                 lambda p=pattern: text.find(p), "str.find",
                 compare=lambda ours, peer: (-1 if ours is None else ours) == peer),
            Case(f"BrutalForceSearch 1 MB, {label}", lambda p=pattern: quillmere.BrutalForceSearch(text, p),
                 lambda p=pattern: text.find(p), "str.find"),
        ]
    assert quillmere.KMPSearch(dna, "acgt") == find_all(dna, "acgt")
    cases += [
        Case("KMPSearch 1 MB acgt, 4-char pattern", lambda: quillmere.KMPSearch(dna, "acgt"),
             lambda: find_all(dna, "acgt"), "str.find loop"),
        Case("RabinKarpSearch 1 MB acgt, 4-char pattern", lambda: quillmere.RabinKarpSearch(dna, "acgt", 1_000_000_007),
             lambda: find_all(dna, "acgt"), "str.find loop"),
    ]
    return cases


def suffix_array_cases(rng):
    prose = english_like(1_000_000, rng)
    same = "a" * 1_000_000
    small = english_like(10_000, rng)
    small_bytes = small.encode()
    seed = rng.random()  # the large inputs below are built only for the rows that run

    @functools.cache
    def large(kind):
        size, local = 10**7, random.Random(seed)
        if kind == "English-like":
            return english_like(size, local)
        if kind == "DNA":
            return "".join(local.choices("acgt", k=size))
        return "a" * size

    def same_order(ours, peer):
        return ours.get_suffix_array() == peer.tolist()

    cases = [Case("SuffixArray 10 kB English-like", lambda: quillmere.SuffixArray(small),
                  lambda: sorted(range(len(small_bytes)), key=lambda i: small_bytes[i:]), "sorted() of suffixes",
                  repeats=3, compare=lambda ours, peer: ours.get_suffix_array() == peer)]
    if pydivsufsort is not None:
        cases += [
            Case("SuffixArray 1 MB English-like", lambda: quillmere.SuffixArray(prose),
                 lambda: pydivsufsort.divsufsort(prose.encode()), "pydivsufsort.divsufsort", compare=same_order),
            Case("SuffixArray 'a' * 10**6", lambda: quillmere.SuffixArray(same),
                 lambda: pydivsufsort.divsufsort(same.encode()), "pydivsufsort.divsufsort", compare=same_order),
        ]
        for kind, label, target in (("English-like", "10 MB English-like", 1.3), ("DNA", "10 MB DNA", 1.3),
                                    ("a", "'a' * 10**7", 2.0)):
            cases.append(Case(f"SuffixArray {label}", lambda k=kind: quillmere.SuffixArray(large(k)),
                              lambda k=kind: pydivsufsort.divsufsort(large(k).encode()), "pydivsufsort.divsufsort",
                              repeats=3, target=target, compare=same_order))
    return cases


def cases():
    rng = random.Random(2024)
    return trie_cases(rng) + search_cases(rng) + suffix_array_cases(rng)
