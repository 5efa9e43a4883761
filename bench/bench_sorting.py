import bisect
import random
import string
from collections import Counter
from functools import cache

import quillmere
from run import Case


@cache
def inputs():
    rng = random.Random(20240601)
    i32 = [rng.randint(-2**31, 2**31 - 1) for _ in range(10**6)]
    u32 = [rng.randint(0, 2**32 - 1) for _ in range(10**6)]
    letters = string.ascii_lowercase
    words = ["".join(rng.choices(letters, k=rng.randint(1, 12))) for _ in range(2 * 10**5)]
    sorted_small = sorted(i32[:1000])
    return {
        "i32": i32,
        "u32": u32,
        "i32_small": i32[:10**5],
        "i32_tiny": i32[:5000],
        "words": words,
        "sorted_small": sorted_small,
        "targets": rng.sample(sorted_small, 100),
    }


def sort_rows(name, sort, data, **options):
    return Case(name, lambda: sort(inputs()[data]), lambda: sorted(inputs()[data]), "sorted()", **options)


def shuffled_copy():
    b = list(inputs()["i32"])
    random.shuffle(b)
    return b


def searches(search):
    def run():
        given = inputs()
        array = given["sorted_small"]
        return [search(array, t) for t in given["targets"]]

    return run


def same_values(ours, peer):
    return Counter(ours) == Counter(peer)


def cases():
    return [
        sort_rows("Merge 1e6 random i32", quillmere.Merge, "i32", target=0.2),
        sort_rows("Quick 1e6 random i32", quillmere.Quick, "i32"),
        sort_rows("Shell 1e5 random i32", quillmere.Shell, "i32_small"),
        sort_rows("Selection 5e3 random i32", quillmere.Selection, "i32_tiny", repeats=3),
        sort_rows("Insertion 5e3 random i32", quillmere.Insertion, "i32_tiny", repeats=3),
        sort_rows("LsdRadix 1e6 random u32", quillmere.LsdRadix, "u32", target=0.12),
        sort_rows("RadixQuicksort 2e5 words", quillmere.RadixQuicksort, "words"),
        sort_rows("MsdRadix 2e5 words", quillmere.MsdRadix, "words"),
        # Both draw from their own random source: only the values can agree, not their order.
        Case("Knuth 1e6 ints", lambda: quillmere.Knuth(inputs()["i32"]), shuffled_copy, "list() + random.shuffle",
             compare=same_values),
        Case("Binary_search 1e3 array, 100 searches", searches(quillmere.Binary_search),
             searches(bisect.bisect_left), "bisect.bisect_left"),
    ]
