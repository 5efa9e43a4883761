import heapq
import random
from collections import deque
from functools import cache

from scipy.cluster.hierarchy import DisjointSet

import quillmere
from run import Case
from support import UnionFindModel as RefUnionFind

QUEUE_N = PQ_N = UF_N = 100_000
SORT_N = 1_000_000
I32_MIN, I32_MAX = -(2**31), 2**31 - 1


@cache
def inputs():
    rng = random.Random(20261212)
    return {
        "queue": [rng.randint(-10**6, 10**6) for _ in range(QUEUE_N)],
        "pq": [rng.randint(I32_MIN, I32_MAX) for _ in range(PQ_N)],
        "sort": [rng.randint(I32_MIN, I32_MAX) for _ in range(SORT_N)],
        "unions": [(rng.randrange(UF_N), rng.randrange(UF_N)) for _ in range(UF_N)],
        "queries": [(rng.randrange(UF_N), rng.randrange(UF_N)) for _ in range(UF_N)],
    }


def int_queue_values():
    return inputs()["queue"]


@cache
def float_queue_values():
    return [v * 0.5 for v in inputs()["queue"]]


def queue_run(make, push_name, pop_name, values):
    """Pushes every value, then pops them all; the first and last values popped show the order."""

    def run():
        given = values()
        q = make()
        push, pop = getattr(q, push_name), getattr(q, pop_name)
        for v in given:
            push(v)
        first = pop()
        for _ in range(len(given) - 2):
            pop()
        return first, pop()

    return run


def pq_ours():
    pq = quillmere.PriorityQueue()
    push, pop = pq.push, pq.pop
    for v in inputs()["pq"]:
        push(v)
    return [pop() for _ in range(PQ_N)]


def pq_heapq():
    h = []
    push, pop = heapq.heappush, heapq.heappop
    for v in inputs()["pq"]:
        push(h, v)
    return [pop(h) for _ in range(PQ_N)]


def union_find_run(make, union_name, same_set):
    """Unions then queries; same_set(structure) gives the query callable."""

    def run():
        given = inputs()
        uf = make(UF_N)
        union, same = getattr(uf, union_name), same_set(uf)
        for x, y in given["unions"]:
            union(x, y)
        return [same(x, y) for x, y in given["queries"]]

    return run


def ref_union_find_run():
    def run():
        given = inputs()
        uf = RefUnionFind(UF_N)
        union, find = uf.union, uf.find
        for x, y in given["unions"]:
            union(x, y)
        return [find(x) == find(y) for x, y in given["queries"]]

    return run


def cases():
    ours_uf = union_find_run(quillmere.UnionFind, "union", lambda uf: uf.same_set)
    return [
        Case("QueueI32 push+pop 1e5", queue_run(quillmere.QueueI32, "push", "pop", int_queue_values),
             queue_run(deque, "append", "popleft", int_queue_values), "deque.append/popleft", target=1.2),
        Case("QueueF64 push+pop 1e5", queue_run(quillmere.QueueF64, "push", "pop", float_queue_values),
             queue_run(deque, "append", "popleft", float_queue_values), "deque.append/popleft", target=1.2),
        Case("PriorityQueue push+pop 1e5", pq_ours, pq_heapq, "heapq.heappush/heappop"),
        Case("Heapsort 1e6 random i32", lambda: quillmere.Heapsort(inputs()["sort"]),
             lambda: sorted(inputs()["sort"], reverse=True), "sorted(reverse=True)", target=0.25),
        Case("UnionFind union+same_set 1e5", ours_uf,
             union_find_run(lambda n: DisjointSet(range(n)), "merge", lambda uf: uf.connected),
             "scipy DisjointSet"),
        Case("UnionFind union+same_set 1e5", ours_uf, ref_union_find_run(), "Python union-find port"),
    ]
