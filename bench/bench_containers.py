import heapq
import random
from collections import deque

import quillmere
from run import Case

rng = random.Random(20261212)
QUEUE_N = PQ_N = UF_N = 100_000
SORT_N = 1_000_000
I32_MIN, I32_MAX = -(2**31), 2**31 - 1

queue_values = [rng.randint(-10**6, 10**6) for _ in range(QUEUE_N)]
pq_values = [rng.randint(I32_MIN, I32_MAX) for _ in range(PQ_N)]
sort_values = [rng.randint(I32_MIN, I32_MAX) for _ in range(SORT_N)]
union_pairs = [(rng.randrange(UF_N), rng.randrange(UF_N)) for _ in range(UF_N)]
query_pairs = [(rng.randrange(UF_N), rng.randrange(UF_N)) for _ in range(UF_N)]


def queue_ours():
    q = quillmere.QueueI32()
    push, pop = q.push, q.pop
    for v in queue_values:
        push(v)
    for _ in range(QUEUE_N):
        pop()


def queue_deque():
    q = deque()
    push, pop = q.append, q.popleft
    for v in queue_values:
        push(v)
    for _ in range(QUEUE_N):
        pop()


def pq_ours():
    pq = quillmere.PriorityQueue()
    push, pop = pq.push, pq.pop
    for v in pq_values:
        push(v)
    for _ in range(PQ_N):
        pop()


def pq_heapq():
    h = []
    push, pop = heapq.heappush, heapq.heappop
    for v in pq_values:
        push(h, v)
    for _ in range(PQ_N):
        pop(h)


class PortUnionFind:
    """Union by rank with full path compression, in plain Python."""

    def __init__(self, n):
        self.parent = list(range(n))
        self.rank = [0] * n

    def find(self, x):
        parent = self.parent
        root = x
        while parent[root] != root:
            root = parent[root]
        while parent[x] != root:
            parent[x], x = root, parent[x]
        return root

    def union(self, x, y):
        rx, ry = self.find(x), self.find(y)
        if rx == ry:
            return
        rank = self.rank
        if rank[rx] < rank[ry]:
            self.parent[rx] = ry
        elif rank[rx] > rank[ry]:
            self.parent[ry] = rx
        else:
            self.parent[ry] = rx
            rank[rx] += 1

    def same_set(self, x, y):
        return self.find(x) == self.find(y)


def union_find_run(make, union_name, same_name):
    def run():
        uf = make(UF_N)
        union, same = getattr(uf, union_name), getattr(uf, same_name)
        for x, y in union_pairs:
            union(x, y)
        for x, y in query_pairs:
            same(x, y)

    return run


def cases():
    ours_uf = union_find_run(quillmere.UnionFind, "union", "same_set")
    rows = [
        Case("QueueI32 push+pop 1e5", queue_ours, queue_deque, "deque.append/popleft"),
        Case("PriorityQueue push+pop 1e5", pq_ours, pq_heapq, "heapq.heappush/heappop"),
        Case("Heapsort 1e6 random i32", lambda: quillmere.Heapsort(sort_values),
             lambda: sorted(sort_values, reverse=True), "sorted(reverse=True)"),
    ]
    try:
        from scipy.cluster.hierarchy import DisjointSet
    except ImportError:
        pass
    else:
        rows.append(Case("UnionFind union+same_set 1e5", ours_uf,
                         union_find_run(lambda n: DisjointSet(range(n)), "merge", "connected"),
                         "scipy DisjointSet"))
    rows.append(Case("UnionFind union+same_set 1e5", ours_uf, union_find_run(PortUnionFind, "union", "same_set"),
                     "Python union-find port"))
    return rows
