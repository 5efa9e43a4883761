import bisect
import random
import sys

import quillmere
from run import Case

I32_MIN, I32_MAX = -(2**31), 2**31 - 1


def membership_workload(n, seed):
    """n random values to insert, then n probes of which half were inserted."""
    rng = random.Random(seed)
    values = [rng.randint(I32_MIN, I32_MAX) for _ in range(n)]
    probes = [rng.choice(values) if i % 2 else rng.randint(I32_MIN, I32_MAX) for i in range(n)]
    return values, probes


def insert_then_search(make, insert_name, search_name, values, probes):
    def run():
        tree = make()
        insert, search = getattr(tree, insert_name), getattr(tree, search_name)
        for value in values:
            insert(value)
        return [search(p) for p in probes]

    return run


def sorted_list_run(values, probes):
    from sortedcontainers import SortedList

    def run():
        items = SortedList()
        add = items.add
        for value in values:
            add(value)
        return [p in items for p in probes]

    return run


def set_run(values, probes):
    def run():
        items = set()
        add = items.add
        for value in values:
            add(value)
        return [p in items for p in probes]

    return run


def insort_run(values, probes):
    def run():
        items = []
        insort, bisect_left = bisect.insort, bisect.bisect_left
        for value in values:
            insort(items, value)
        found = []
        for p in probes:
            i = bisect_left(items, p)
            found.append(i < len(items) and items[i] == p)
        return found

    return run


def interval_workload(n, m, seed):
    rng = random.Random(seed)
    stored = []
    for _ in range(n):
        start = rng.randint(0, 10**7)
        stored.append((start, start + rng.randint(0, 1000)))
    queries = []
    for _ in range(m):
        start = rng.randint(0, 10**7)
        queries.append((start, start + rng.randint(0, 1000)))
    return stored, queries


def interval_tree_run(stored, queries):
    def run():
        tree = quillmere.IntervalTree()
        insert, search = tree.insert, tree.search
        for start, end in stored:
            insert(start, end)
        return [search(start, end) for start, end in queries]

    return run


def intervaltree_package_run(stored, queries):
    from intervaltree import IntervalTree

    def run():
        tree = IntervalTree()
        for start, end in stored:
            tree.addi(start, end + 1)  # half-open there, closed here
        return [tree.overlap(start, end + 1) for start, end in queries]

    return run


def linear_scan_run(stored, queries):
    def run():
        intervals = []
        append = intervals.append
        for start, end in stored:
            append((start, end))
        return [[(s, e) for s, e in intervals if s <= q_end and q_start <= e] for q_start, q_end in queries]

    return run


def kd_points(n, seed):
    rng = random.Random(seed)
    return [[rng.random(), rng.random(), rng.random()] for _ in range(n)]


def kd_tree_run(points):
    def run():
        tree = quillmere.KdTree(3)
        insert = tree.insert
        for point in points:
            insert(point)

    return run


def scipy_kd_run(points):
    from scipy.spatial import KDTree

    return lambda: KDTree(points)


def tuple_append_run(points):
    def run():
        stored = []
        append = stored.append
        for point in points:
            append(tuple(point))

    return run


def available(module):
    try:
        __import__(module)
    except ImportError:
        print(f"skipped: rows against {module} (not installed)", file=sys.stderr)
        return False
    return True


def cases():
    bst_values, bst_probes = membership_workload(200_000, seed=1)
    btree_values, btree_probes = membership_workload(100_000, seed=2)
    stored, queries = interval_workload(100_000, 10_000, seed=3)
    points = kd_points(100_000, seed=4)
    bst = insert_then_search(quillmere.BinarySearchTree, "insert", "search", bst_values, bst_probes)
    rows = [
        Case("BinarySearchTree insert+search 2e5", bst, set_run(bst_values, bst_probes), "set add/in"),
        Case("BTree insert+search 1e5",
             insert_then_search(lambda: quillmere.BTree(3), "insert", "search", btree_values, btree_probes),
             insort_run(btree_values, btree_probes), "bisect.insort/bisect_left"),
        Case("IntervalTree insert 1e5 + search 100", interval_tree_run(stored, queries[:100]),
             linear_scan_run(stored, queries[:100]), "list + linear scan", repeats=3),
        Case("KdTree(3) insert 1e5", kd_tree_run(points), tuple_append_run(points), "list.append(tuple)"),
    ]
    if available("sortedcontainers"):
        rows.append(Case("BinarySearchTree insert+search 2e5", bst, sorted_list_run(bst_values, bst_probes),
                         "SortedList add/in"))
    if available("intervaltree"):
        rows.append(Case("IntervalTree insert 1e5 + search 1e4", interval_tree_run(stored, queries),
                         intervaltree_package_run(stored, queries), "intervaltree addi/overlap", repeats=3))
    if available("scipy"):
        rows.append(Case("KdTree(3) insert 1e5", kd_tree_run(points), scipy_kd_run(points), "scipy.spatial.KDTree"))
    return rows
