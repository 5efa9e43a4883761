import bisect
import functools
import random
import sys

import quillmere
from run import Case

I32_MIN, I32_MAX = -(2**31), 2**31 - 1


ORDERS = ("random", "ascending", "descending", "zig-zag")
MEMBERSHIP_SIZE = 10**6
INSERT_PROBES = 1000  # enough for the two sides to agree on what they hold, too few to time


@functools.cache
def membership_keys(order):
    """The same 10^6 random keys in the given order: zig-zag alternates the least and greatest left."""
    rng = random.Random(1)
    keys = [rng.randint(I32_MIN, I32_MAX) for _ in range(MEMBERSHIP_SIZE)]
    if order == "random":
        return keys
    keys.sort()
    if order == "descending":
        keys.reverse()
    elif order == "zig-zag":
        keys = [keys[i // 2] if i % 2 == 0 else keys[-1 - i // 2] for i in range(len(keys))]
    return keys


@functools.cache
def membership_probes():
    """Half of them stored keys, half random values."""
    rng = random.Random(2)
    keys = membership_keys("random")
    return [rng.choice(keys) if i % 2 else rng.randint(I32_MIN, I32_MAX) for i in range(MEMBERSHIP_SIZE)]


def tree_insert_run(make, order):
    def run():
        tree = make()
        insert = tree.insert
        for key in membership_keys(order):
            insert(key)
        return list(map(tree.search, membership_probes()[:INSERT_PROBES]))

    return run


def sorted_list_insert_run(order):
    def run():
        from sortedcontainers import SortedList

        items = SortedList()
        add = items.add
        for key in membership_keys(order):
            add(key)
        return [p in items for p in membership_probes()[:INSERT_PROBES]]

    return run


@functools.cache
def built_tree(make):
    tree = make()
    for key in membership_keys("random"):
        tree.insert(key)
    return tree


def tree_search_run(make):
    return lambda: list(map(built_tree(make).search, membership_probes()))


@functools.cache
def sorted_keys():
    return sorted(membership_keys("random"))


def bisect_search_run():
    def run():
        items, bisect_left = sorted_keys(), bisect.bisect_left
        found = []
        for p in membership_probes():
            i = bisect_left(items, p)
            found.append(i < len(items) and items[i] == p)
        return found

    return run


def btree():
    return quillmere.BTree(3)


@functools.cache
def interval_workload():
    """10^5 stored intervals and 10^4 queries, each up to 1000 wide."""
    rng = random.Random(3)
    stored = []
    for _ in range(100_000):
        start = rng.randint(0, 10**7)
        stored.append((start, start + rng.randint(0, 1000)))
    queries = []
    for _ in range(10_000):
        start = rng.randint(0, 10**7)
        queries.append((start, start + rng.randint(0, 1000)))
    return stored, queries


def interval_tree_run(query_count):
    def run():
        stored, queries = interval_workload()
        tree = quillmere.IntervalTree()
        insert, search = tree.insert, tree.search
        for start, end in stored:
            insert(start, end)
        return [search(start, end) for start, end in queries[:query_count]]

    return run


def intervaltree_package_run(query_count):
    def run():
        from intervaltree import IntervalTree

        stored, queries = interval_workload()
        tree = IntervalTree()
        for start, end in stored:
            tree.addi(start, end + 1)  # half-open there, closed here
        return [tree.overlap(start, end + 1) for start, end in queries[:query_count]]

    return run


def linear_scan_run(query_count):
    def run():
        stored, queries = interval_workload()
        intervals = []
        append = intervals.append
        for start, end in stored:
            append((start, end))
        return [[(s, e) for s, e in intervals if s <= q_end and q_start <= e]
                for q_start, q_end in queries[:query_count]]

    return run


def same_hits(ours, peer):
    """Each query's hits as sorted (start, end) pairs: the tree lists them in pre-order."""
    return [sorted((i.start, i.end) for i in hits) for hits in ours] == [sorted(hits) for hits in peer]


def same_package_hits(ours, peer):
    return same_hits(ours, [[(i.begin, i.end - 1) for i in hits] for hits in peer])


@functools.cache
def kd_points():
    rng = random.Random(4)
    return [[rng.random(), rng.random(), rng.random()] for _ in range(100_000)]


def kd_tree_run():
    tree = quillmere.KdTree(3)
    insert = tree.insert
    for point in kd_points():
        insert(point)


def scipy_kd_run():
    from scipy.spatial import KDTree

    return KDTree(kd_points())


def tuple_append_run():
    stored = []
    append = stored.append
    for point in kd_points():
        append(tuple(point))


def available(module):
    try:
        __import__(module)
    except ImportError:
        print(f"skipped: rows against {module} (not installed)", file=sys.stderr)
        return False
    return True


def cases():
    rows = [
        Case("BTree search 1e6", tree_search_run(btree), bisect_search_run(), "bisect_left on a list", repeats=3,
             target=1.0),
        Case("BinarySearchTree search 1e6", tree_search_run(quillmere.BinarySearchTree), bisect_search_run(),
             "bisect_left on a list", repeats=3),
        Case("IntervalTree insert 1e5 + search 100", interval_tree_run(100), linear_scan_run(100),
             "list + linear scan", repeats=3, compare=same_hits),
        Case("KdTree(3) insert 1e5", kd_tree_run, tuple_append_run, "list.append(tuple)"),
    ]
    if available("sortedcontainers"):
        for order in ORDERS:
            rows.append(Case(f"BTree insert 1e6 {order}", tree_insert_run(btree, order),
                             sorted_list_insert_run(order), "SortedList.add", repeats=3, target=0.5))
            rows.append(Case(f"BinarySearchTree insert 1e6 {order}",
                             tree_insert_run(quillmere.BinarySearchTree, order),
                             sorted_list_insert_run(order), "SortedList.add", repeats=3, target=0.3))
    if available("intervaltree"):
        rows.append(Case("IntervalTree insert 1e5 + search 1e4", interval_tree_run(10_000),
                         intervaltree_package_run(10_000), "intervaltree addi/overlap", repeats=3,
                         compare=same_package_hits))
    if available("scipy"):
        rows.append(Case("KdTree(3) insert 1e5", kd_tree_run, scipy_kd_run, "scipy.spatial.KDTree",
                         differs="the k-d tree is not read back; the peer returns its own tree"))
    return rows
