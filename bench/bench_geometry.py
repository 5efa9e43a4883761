import math
import random
import sys

import quillmere
from run import Case

try:
    import numpy as np
    from scipy.optimize import linprog
    from scipy.spatial import ConvexHull
except ImportError:
    np = None
    print("bench_geometry: numpy/scipy missing, their rows are skipped", file=sys.stderr)


def monotone_chain(points):
    """Andrew's monotone chain in plain Python: the same output as Convex_hull."""
    points = sorted(points)

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    def chain(ordered):
        out = []
        for p in ordered:
            while len(out) >= 2 and cross(out[-2], out[-1], p) <= 0.0:
                out.pop()
            out.append(p)
        return out[:-1]

    return chain(points) + chain(reversed(points))


def hull_cases(rng):
    points = [(rng.random(), rng.random()) for _ in range(100_000)]
    assert quillmere.Convex_hull(points) == monotone_chain(points)
    cases = [Case("Convex_hull 1e5 uniform points", lambda: quillmere.Convex_hull(points),
                  lambda: monotone_chain(points), "Python monotone chain", repeats=5)]
    if np is not None:
        assert len(ConvexHull(np.asarray(points)).vertices) == len(quillmere.Convex_hull(points))
        cases.append(Case("Convex_hull 1e5 uniform points", lambda: quillmere.Convex_hull(points),
                          lambda: ConvexHull(np.asarray(points)), "scipy ConvexHull"))
    return cases


def simplex_cases(rng, m=100, n=100):
    """max c.x subject to Ax <= b, x >= 0, with positive A, b and c."""
    if np is None:
        return []
    a = [[rng.uniform(1.0, 10.0) for _ in range(n)] for _ in range(m)]
    b = [rng.uniform(100.0, 1000.0) for _ in range(m)]
    c = [rng.uniform(1.0, 10.0) for _ in range(n)]
    tableau = [a[i] + [1.0 if j == i else 0.0 for j in range(m)] + [b[i]] for i in range(m)]
    tableau.append([-v for v in c] + [0.0] * m + [0.0])

    def ours():
        return quillmere.Simplex(tableau).solve()

    def peer():
        return linprog([-v for v in c], A_ub=a, b_ub=b, method="highs")

    ours_value = sum(ci * xi for ci, xi in zip(c, ours()[:n]))
    assert math.isclose(ours_value, -peer().fun, rel_tol=1e-9), (ours_value, -peer().fun)
    return [Case(f"Simplex {m}x{n} solve", ours, peer, "scipy linprog highs")]


def segment_cases(rng, count=100_000):
    coords = [tuple(rng.uniform(-1e3, 1e3) for _ in range(4)) for _ in range(count)]
    segment = quillmere.LineSegment

    def ours():
        for sx, sy, ex, ey in coords:
            s = segment(sx, sy, ex, ey)
            s.length()
            s.midpoint()

    def peer():
        hypot = math.hypot
        for sx, sy, ex, ey in coords:
            hypot(ex - sx, ey - sy)
            ((sx + ex) / 2.0, (sy + ey) / 2.0)

    def peer_dist():
        dist = math.dist
        for sx, sy, ex, ey in coords:
            dist((sx, sy), (ex, ey))
            ((sx + ex) / 2.0, (sy + ey) / 2.0)

    return [
        Case("LineSegment 1e5 new+length+midpoint", ours, peer, "math.hypot + tuple"),
        Case("LineSegment 1e5 new+length+midpoint", ours, peer_dist, "math.dist + tuple"),
    ]


def cases():
    rng = random.Random(20240611)
    return hull_cases(rng) + simplex_cases(rng) + segment_cases(rng)
