import math
import random
from functools import cache

import numpy as np
from scipy.optimize import linprog
from scipy.spatial import ConvexHull

import quillmere
from run import Case
from support import hull_reference

SIMPLEX_M = SIMPLEX_N = 100


@cache
def hull_points():
    rng = random.Random(20240611)
    return [(rng.random(), rng.random()) for _ in range(100_000)]


def scipy_hull():
    return ConvexHull(np.asarray(hull_points()))


def same_corners(ours, peer):
    """scipy gives the corners' indices in its own order: the two agree on the set of corners."""
    return set(ours) == set(map(tuple, peer.points[peer.vertices].tolist()))


@cache
def simplex_problem():
    """max c.x subject to Ax <= b, x >= 0, with positive A, b and c."""
    rng = random.Random(20240612)
    m, n = SIMPLEX_M, SIMPLEX_N
    a = [[rng.uniform(1.0, 10.0) for _ in range(n)] for _ in range(m)]
    b = [rng.uniform(100.0, 1000.0) for _ in range(m)]
    c = [rng.uniform(1.0, 10.0) for _ in range(n)]
    tableau = [a[i] + [1.0 if j == i else 0.0 for j in range(m)] + [b[i]] for i in range(m)]
    tableau.append([-v for v in c] + [0.0] * m + [0.0])
    return a, b, c, tableau


def simplex_ours():
    return quillmere.Simplex(simplex_problem()[3]).solve()


def simplex_peer():
    a, b, c, _ = simplex_problem()
    return linprog([-v for v in c], A_ub=a, b_ub=b, method="highs")


def same_optimum(ours, peer):
    """Both reach the optimum value; the optimal point need not be unique."""
    c = simplex_problem()[2]
    return math.isclose(sum(ci * xi for ci, xi in zip(c, ours)), -peer.fun, rel_tol=1e-9)


@cache
def segment_coords():
    rng = random.Random(20240613)
    return [tuple(rng.uniform(-1e3, 1e3) for _ in range(4)) for _ in range(100_000)]


def segments_ours():
    segment = quillmere.LineSegment
    for sx, sy, ex, ey in segment_coords():
        s = segment(sx, sy, ex, ey)
        length = s.length()
        middle = s.midpoint()
    return length, middle


def close_segment(ours, peer):
    """The length is sqrt(dx*dx + dy*dy) there and hypot or dist here: equal up to rounding."""
    return math.isclose(ours[0], peer[0], rel_tol=1e-15) and ours[1] == peer[1]


def segments_hypot():
    hypot = math.hypot
    for sx, sy, ex, ey in segment_coords():
        length = hypot(ex - sx, ey - sy)
        middle = ((sx + ex) / 2.0, (sy + ey) / 2.0)
    return length, middle


def segments_dist():
    dist = math.dist
    for sx, sy, ex, ey in segment_coords():
        length = dist((sx, sy), (ex, ey))
        middle = ((sx + ex) / 2.0, (sy + ey) / 2.0)
    return length, middle


def cases():
    hull_ours = lambda: quillmere.Convex_hull(hull_points())  # noqa: E731
    return [
        Case("Convex_hull 1e5 uniform points", hull_ours, lambda: hull_reference(hull_points()),
             "Python monotone chain", repeats=5),
        Case("Convex_hull 1e5 uniform points", hull_ours, scipy_hull, "scipy ConvexHull", compare=same_corners),
        Case(f"Simplex {SIMPLEX_M}x{SIMPLEX_N} solve", simplex_ours, simplex_peer, "scipy linprog highs",
             compare=same_optimum),
        Case("LineSegment 1e5 new+length+midpoint", segments_ours, segments_hypot, "math.hypot + tuple",
             compare=close_segment),
        Case("LineSegment 1e5 new+length+midpoint", segments_ours, segments_dist, "math.dist + tuple",
             compare=close_segment),
    ]
