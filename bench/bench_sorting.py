import bisect
import random
import string

import quillmere
from run import Case


def random_words(count, rng):
    letters = string.ascii_lowercase
    return ["".join(rng.choices(letters, k=rng.randint(1, 12))) for _ in range(count)]


def shuffled_copy(data):
    def run():
        b = list(data)
        random.shuffle(b)
        return b

    return run


def searches(search, array, targets):
    return lambda: [search(array, t) for t in targets]


def cases():
    rng = random.Random(20240601)
    i32 = [rng.randint(-2**31, 2**31 - 1) for _ in range(10**6)]
    u32 = [rng.randint(0, 2**32 - 1) for _ in range(10**6)]
    i32_small = i32[:10**5]
    i32_tiny = i32[:5000]
    words = random_words(2 * 10**5, rng)
    sorted_small = sorted(i32[:1000])
    targets = rng.sample(sorted_small, 100)

    return [
        Case("Merge 1e6 random i32", lambda: quillmere.Merge(i32), lambda: sorted(i32), "sorted()"),
        Case("Quick 1e6 random i32", lambda: quillmere.Quick(i32), lambda: sorted(i32), "sorted()"),
        Case("Shell 1e5 random i32", lambda: quillmere.Shell(i32_small), lambda: sorted(i32_small), "sorted()"),
        Case("Selection 5e3 random i32", lambda: quillmere.Selection(i32_tiny), lambda: sorted(i32_tiny), "sorted()",
             repeats=3),
        Case("Insertion 5e3 random i32", lambda: quillmere.Insertion(i32_tiny), lambda: sorted(i32_tiny), "sorted()",
             repeats=3),
        Case("LsdRadix 1e6 random u32 (ten passes)", lambda: quillmere.LsdRadix(u32), lambda: sorted(u32), "sorted()"),
        Case("RadixQuicksort 2e5 words", lambda: quillmere.RadixQuicksort(words), lambda: sorted(words), "sorted()"),
        Case("MsdRadix 2e5 words", lambda: quillmere.MsdRadix(words), lambda: sorted(words), "sorted()"),
        Case("Knuth 1e6 ints", lambda: quillmere.Knuth(i32), shuffled_copy(i32), "list() + random.shuffle"),
        Case("Binary_search 1e3 array, 100 searches", searches(quillmere.Binary_search, sorted_small, targets),
             searches(bisect.bisect_left, sorted_small, targets), "bisect.bisect_left"),
    ]
