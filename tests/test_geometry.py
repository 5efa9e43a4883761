"""LineSegment, Convex_hull and Simplex: exact floats, orders and faults.

Every float result is compared bit for bit (through repr, which keeps signed
zeros) with plain Python evaluating the same operations in the same order:
Python rounds each operation on its own, so any fused multiply-add, hypot or
reassociation in the native code shows up as a mismatch.
"""

import math
import random
import signal
import struct

import pytest
import scipy.optimize
from hypothesis import given, settings, strategies as st

import quillmere
from quillmere import Convex_hull, LineSegment, Simplex
from support import NONE_UNWRAP, Items, hull_reference, panic_message

INF = math.inf
NAN = math.nan
OUT_OF_BOUNDS = "called `Result::unwrap()` on an `Err` value: ShapeError/OutOfBounds: out of bounds indexing"
INCOMPATIBLE = "called `Result::unwrap()` on an `Err` value: ShapeError/IncompatibleShape: incompatible shapes"


def test_registered_in_order():
    names = quillmere.__all__
    assert names.index("LineSegment") < names.index("Simplex") < names.index("Convex_hull")


@pytest.mark.parametrize(
    "obj, signature, first_line",
    [
        (LineSegment, "(startx, starty, endx, endy)", "Represents a line segment between two points."),
        (LineSegment.length, "($self)", "Calculates the length of the line segment."),
        (LineSegment.midpoint, "($self)", "Calculates the midpoint of the line segment."),
        (Convex_hull, "(points)",
         "Computes the convex hull of a set of 2D points and returns it as a list of points."),
        (Simplex, "(tableau)",
         "A struct representing a linear programming problem to be solved using the Simplex method."),
        (Simplex.solve, "($self)", "Perform the Simplex method on the given tableau."),
    ],
)
def test_signatures_and_docs(obj, signature, first_line):
    assert obj.__text_signature__ == signature
    assert obj.__doc__.split("\n")[0] == first_line


# ---------------------------------------------------------------- LineSegment


def segment_reference(startx, starty, endx, endy):
    dx = endx - startx
    dy = endy - starty
    return math.sqrt(dx * dx + dy * dy), ((startx + endx) / 2.0, (starty + endy) / 2.0)


@pytest.mark.parametrize(
    "args, length, midpoint",
    [
        ((0, 0, 3, 4), 5.0, (1.5, 2.0)),
        ((1, 2, 3, 4), 2.8284271247461903, (2.0, 3.0)),
        ((2.5, -1, 2.5, -1), 0.0, (2.5, -1.0)),
        ((0, 0, 1e200, 0), INF, (5e199, 0.0)),
        ((1e308, 0, 1e308, 0), 0.0, (INF, 0.0)),
        ((-0.0, -0.0, -0.0, -0.0), 0.0, (-0.0, -0.0)),
        ((NAN, 0, 1, 1), NAN, (NAN, 0.5)),
        ((0, 0, INF, 1), INF, (INF, 0.5)),
        ((INF, 0, INF, 0), NAN, (INF, 0.0)),
    ],
)
def test_segment_cases(args, length, midpoint):
    segment = LineSegment(*args)
    assert repr(segment.length()) == repr(length)
    assert repr(segment.midpoint()) == repr(midpoint)


def test_segment_keywords_in_any_order():
    segment = LineSegment(endy=4, endx=3, starty=0, startx=0)
    assert segment.length() == 5.0
    assert segment.midpoint() == (1.5, 2.0)


def test_segment_refuses_non_numbers():
    with pytest.raises(TypeError, match=r"^argument 'starty': must be real number, not str$"):
        LineSegment(0, "1", 2, 3)
    with pytest.raises(TypeError, match=r"missing 1 required positional argument: 'endy'"):
        LineSegment(0, 1, 2)


coordinates = st.floats(allow_nan=True, allow_infinity=True)


@given(coordinates, coordinates, coordinates, coordinates)
def test_segment_matches_python_floats(startx, starty, endx, endy):
    segment = LineSegment(startx, starty, endx, endy)
    length, midpoint = segment_reference(startx, starty, endx, endy)
    assert repr(segment.length()) == repr(length)
    assert repr(segment.midpoint()) == repr(midpoint)


# ---------------------------------------------------------------- Convex_hull


@pytest.mark.parametrize(
    "points, hull",
    [
        ([], []),
        ([(3, 4)], []),
        ([(1, 1), (0, 0)], [(0.0, 0.0), (1.0, 1.0)]),
        ([(2, 2), (2, 2), (2, 2)], [(2.0, 2.0), (2.0, 2.0)]),
        ([(0, 0), (2, 2), (1, 1)], [(0.0, 0.0), (2.0, 2.0)]),
        ([(0, 0), (1, 0), (1, 1), (0, 1), (0.5, 0.5)], [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]),
        ([(0, 0), (0, 0), (1, 0), (0, 1)], [(0.0, 0.0), (1.0, 0.0), (0.0, 1.0)]),
        # Equal keys keep their input order, which shows in the signed zeros.
        ([(0.0, 0.0), (-0.0, 0.0)], [(0.0, 0.0), (-0.0, 0.0)]),
        ([(-0.0, 0.0), (0.0, 0.0)], [(-0.0, 0.0), (0.0, 0.0)]),
        # 0.0 and -0.0 are equal x values, so their y values decide.
        ([(0.0, 1.0), (-0.0, 0.0), (1.0, 0.0)], [(-0.0, 0.0), (1.0, 0.0), (0.0, 1.0)]),
        # A NaN y beside distinct x values sorts, and its NaN turns pop nothing.
        ([(0, NAN), (1, 1), (2, 0)], [(0.0, NAN), (1.0, 1.0), (2.0, 0.0), (1.0, 1.0)]),
        ([(NAN, NAN)], []),
    ],
)
def test_hull_cases(points, hull):
    assert repr(Convex_hull(points)) == repr(hull)


# Large enough for the radix sort that long inputs take.
WAVE = [(float(i), float(i % 7)) for i in range(2000)]


@pytest.mark.parametrize(
    "points",
    [
        [(NAN, 0), (1, 1)],
        [(0, 0), (1, 1), (2, 2), (NAN, 5)],
        [(1, NAN), (1, 2)],
        [(1, 2), (0, 0), (1, NAN)],
        WAVE + [(NAN, 0.0)],
        WAVE[:1000] + [(5.0, NAN)] + WAVE[1000:],
    ],
)
def test_hull_nan_met_by_the_sort_faults(points):
    assert panic_message(Convex_hull, points) == NONE_UNWRAP


def test_hull_nan_y_beside_distinct_x_in_a_long_input():
    points = WAVE[:1000] + [(999.5, NAN)] + WAVE[1000:]
    assert repr(Convex_hull(points)) == repr(hull_reference(points))


@pytest.mark.parametrize(
    "points, error, message",
    [
        ("ab", TypeError, "argument 'points': Can't extract `str` to `Vec`"),
        (5, TypeError, "argument 'points': 'int' object cannot be converted to 'Sequence'"),
        ([(0, 0), [1, 1]], TypeError, "argument 'points': 'list' object cannot be converted to 'PyTuple'"),
        ([(0, 0), (1, 2, 3)], ValueError, "expected tuple of length 2, but got tuple of length 3"),
        ([(1, 2, 3), [1, 1]], ValueError, "expected tuple of length 2, but got tuple of length 3"),
        ([[1, 1], (1, 2, 3)], TypeError, "argument 'points': 'list' object cannot be converted to 'PyTuple'"),
        ([(0, "y")], TypeError, "argument 'points': must be real number, not str"),
    ],
)
def test_hull_argument_errors(points, error, message):
    with pytest.raises(error) as info:
        Convex_hull(points)
    assert type(info.value) is error
    assert str(info.value) == message


def test_hull_leaves_the_callers_list_alone():
    points = [(1, 1), (0, 0), (1, 0)]
    Convex_hull(points)
    assert points == [(1, 1), (0, 0), (1, 0)]


def test_hull_takes_any_sequence_without_trusting_its_length():
    assert Convex_hull(Items([(0, 0), (1, 1)], length=1 << 60)) == [(0.0, 0.0), (1.0, 1.0)]


def test_hull_of_a_million_collinear_points():
    points = [(float(i), 2.0 * i) for i in range(1_000_000)]
    assert Convex_hull(points[::-1]) == [(0.0, 0.0), (999_999.0, 1_999_998.0)]


hull_coordinate = st.one_of(
    st.integers(-3, 3).map(float),
    st.sampled_from([0.0, -0.0, INF, -INF]),
    st.floats(-1e6, 1e6),
)


@given(st.lists(st.tuples(hull_coordinate, hull_coordinate), max_size=40))
def test_hull_matches_reference(points):
    assert repr(Convex_hull(points)) == repr(hull_reference(points))


@settings(max_examples=30)
@given(st.integers(0, 2**64), st.integers(1500, 3000))
def test_long_hull_matches_reference(seed, n):
    rng = random.Random(seed)
    pool = [0.0, -0.0, 1.0, -1.0, 0.5, INF, -INF, 5e-324, -1e300]

    def coordinate():
        pick = rng.random()
        if pick < 0.4:
            return rng.choice(pool)
        return float(rng.randint(-50, 50)) if pick < 0.7 else rng.uniform(-1e3, 1e3)

    points = [(coordinate(), coordinate()) for _ in range(n)]
    assert repr(Convex_hull(points)) == repr(hull_reference(points))


# ---------------------------------------------------------------- Simplex


class ReferenceFault(Exception):
    pass


class ReferenceSimplex:
    """The same pivoting, written out in Python: the largest coefficient rule,
    Brent's repeat detection, then Bland's rule once the tableau repeats."""

    def __init__(self, rows):
        self.t = [[float(x) for x in row] for row in rows]
        m, n = len(self.t), len(self.t[0])
        self.basis = [None] * (m - 1)
        for j in range(n - 1):
            nonzero = [i for i in range(m - 1) if self.t[i][j] != 0.0]
            if len(nonzero) == 1 and self.t[nonzero[0]][j] == 1.0 and self.t[-1][j] == 0.0:
                self.basis[nonzero[0]] = j

    def state(self):
        cells = [x for row in self.t for x in row]
        return struct.pack(f"{len(cells)}d", *cells)

    def pivot_col(self, bland):
        if len(self.t[0]) == 0:
            raise ReferenceFault("attempt to subtract with overflow")
        objective = self.t[-1][:-1]
        candidates = [j for j, v in enumerate(objective) if v < 0.0]
        if not candidates:
            return None
        return candidates[0] if bland else min(candidates, key=lambda j: objective[j])

    def pivot_row(self, c, bland):
        best = None
        for i in range(len(self.t) - 1):
            if self.t[i][c] > 0.0:
                ratio = self.t[i][-1] / self.t[i][c]
                if best is not None:
                    if math.isnan(ratio) or math.isnan(best[1]):
                        raise ReferenceFault(NONE_UNWRAP)
                    key = lambda row: math.inf if self.basis[row] is None else self.basis[row]
                    if not (ratio < best[1] or (bland and ratio == best[1] and key(i) < key(best[0]))):
                        continue
                best = (i, ratio)
        if best is None:
            raise ReferenceFault(NONE_UNWRAP)
        return best[0]

    def pivot(self, r, c):
        t = self.t
        pivot_value = t[r][c]
        t[r] = [x / pivot_value for x in t[r]]
        for i in range(len(t)):
            if i != r:
                multiplier = t[i][c]
                t[i] = [a - b * multiplier for a, b in zip(t[i], t[r])]
        self.basis[r] = c

    def solve(self):
        bland, steps, snapshot = False, 0, None
        while (c := self.pivot_col(bland)) is not None:
            self.pivot(self.pivot_row(c, bland), c)
            steps += 1
            if steps > 1 and self.state() == snapshot:
                bland, steps, snapshot = True, 0, None
            elif steps & (steps - 1) == 0:
                snapshot = self.state()
        solution = [0.0] * (len(self.t[0]) - 1)
        for i, row in enumerate(self.t[:-1]):
            col = self.basis[i]
            if col is None:
                col = next((j for j, v in enumerate(row[:-1]) if v == 1.0), None)
            if col is not None:
                solution[col] = row[-1]
        return solution


def outcome(solve):
    try:
        return repr(solve())
    except ReferenceFault as error:
        return f"fault: {error}"
    except BaseException as error:
        if type(error).__name__ != "PanicException":
            raise
        return f"fault: {error.args[0]}"


# Beale's tableau, on which the largest coefficient rule cycles forever.
BEALE = [
    [0.25, -60, -0.04, 9, 1, 0, 0, 0],
    [0.5, -90, -0.02, 3, 0, 1, 0, 0],
    [0, 0, 1, 0, 0, 0, 1, 1],
    [-0.75, 150, -0.02, 6, 0, 0, 0, 0],
]


@pytest.mark.parametrize(
    "tableau, solution",
    [
        ([[1, 0, 1, 0, 0, 4], [0, 2, 0, 1, 0, 12], [3, 2, 0, 0, 1, 18], [-3, -5, 0, 0, 0, 0]],
         [2.0, 6.0, 2.0, 0.0, 0.0]),
        ([[2, 1, 1, 0, 10], [1, 3, 0, 1, 15], [-3, -4, 0, 0, 0]], [3.0, 4.0, 0.0, 0.0]),
        ([[1, 0, 5], [0, 0, 0]], [5.0, 0.0]),
        # Not canonical: no basic column, so the later row's first 1.0 wins.
        ([[0, 1, 2], [0, 1, 7], [0, 0, 0]], [0.0, 7.0]),
        ([[5], [3]], []),
        # The tracked basis, not the first 1.0 of the row, names the answer.
        ([[1, 1, 1, 4], [0, -1, 0, 0]], [0.0, 4.0, 0.0]),
        # A unit column of the constraint rows with a cost in the objective
        # row is not basic: the first 1.0, or the column pivoted in, decides.
        ([[1, 1, 4], [0, 5, 0]], [4.0, 0.0]),
        ([[1, 1, 0, 4], [0, 0, 1, 2], [0, 5, -1, 0]], [4.0, 0.0, 2.0]),
        ([[1, 0, 1, 3], [0, 1, 0, 5], [0, 0, 2, 0]], [3.0, 5.0, 0.0]),
        # Ties: the least column index, then the least row index.
        ([[2, 1, 2, 2], [2, 0, 0, 2], [-2, -2, -2, 0]], [0.0, 2.0, 0.0]),
        ([[0, 2, 2, 1], [1, 2, 1, 4], [-2, 0, -2, 0]], [4.0, 0.0, 0.0]),
        # The row with a zero multiplier is updated too: inf * 0 leaves a NaN.
        ([[1, INF, 1], [0, 1, 5], [-1, 0, 0]], [1.0, 0.0]),
        # A negative right-hand side gives the least ratio.
        ([[1, 1, 0, 4], [1, 0, 1, -2], [-1, 0, 0, 0]], [-2.0, 6.0, 0.0]),
    ],
)
def test_simplex_cases(tableau, solution):
    simplex = Simplex(tableau)
    assert repr(simplex.solve()) == repr(solution)
    assert repr(simplex.solve()) == repr(solution)
    assert outcome(ReferenceSimplex(tableau).solve) == repr(solution)


def test_simplex_large_tableau():
    rows = [[1.0] + [0.0] * 1998 + [float(i + 1)] for i in range(999)]
    solution = Simplex(rows + [[-1.0] + [0.0] * 1999]).solve()
    assert solution == [1.0] + [0.0] * 1998


@pytest.mark.parametrize(
    "tableau, message",
    [
        ([], "index out of bounds: the len is 0 but the index is 0"),
        ([[1, 2], [3]], OUT_OF_BOUNDS),
        ([[1, 2, 3], [], []], OUT_OF_BOUNDS),
        ([[1], [2, 3]], INCOMPATIBLE),
        ([[], [1]], INCOMPATIBLE),
        # Equal totals with rows of unequal length are refused, not re-cut.
        ([[1, 2], [3], [4, 5, 6]], INCOMPATIBLE),
    ],
)
def test_simplex_constructor_faults(tableau, message):
    assert panic_message(Simplex, tableau) == message


@pytest.mark.parametrize(
    "tableau, message",
    [
        ("ab", "argument 'tableau': Can't extract `str` to `Vec`"),
        (["ab"], "argument 'tableau': Can't extract `str` to `Vec`"),
        ([1], "argument 'tableau': 'int' object cannot be converted to 'Sequence'"),
        ([[1.0, "x"]], "argument 'tableau': must be real number, not str"),
    ],
)
def test_simplex_argument_errors(tableau, message):
    with pytest.raises(TypeError) as info:
        Simplex(tableau)
    assert str(info.value) == message


@pytest.mark.parametrize(
    "tableau, message",
    [
        ([[]], "attempt to subtract with overflow"),
        ([[], []], "attempt to subtract with overflow"),
        ([[-1, 1, 1], [-1, 0, 0]], NONE_UNWRAP),
        ([[-1, 0]], NONE_UNWRAP),
        ([[1, NAN], [1, 2], [-1, 0]], NONE_UNWRAP),
        ([[1, 2], [1, NAN], [-1, 0]], NONE_UNWRAP),
    ],
)
def test_simplex_solve_faults_and_stays_usable(tableau, message):
    simplex = Simplex(tableau)
    assert panic_message(simplex.solve) == message
    assert panic_message(simplex.solve) == message


def test_simplex_lone_nan_ratio_is_never_compared():
    assert repr(Simplex([[1, 0, 1, NAN], [0, 0, 0, 0], [-1, 0, 0, 0]]).solve()) == "[nan, 0.0, 0.0]"


def test_simplex_takes_any_sequence_without_trusting_its_length():
    tableau = Items([Items([1.0, 0, 5], length=1 << 60), [0.0, 0, 0]], length=1 << 60)
    assert Simplex(tableau).solve() == [5.0, 0.0]


def test_simplex_beale_cycle_ends_at_the_optimum():
    solution = Simplex(BEALE).solve()
    assert repr(solution) == repr(ReferenceSimplex(BEALE).solve())
    assert solution == pytest.approx([0.04, 0.0, 1.0, 0.0, 0.03, 0.0, 0.0], abs=1e-12)


# Chvátal's cycling example, its columns in the order x2, x4, x3, s2, x1, s1,
# s3. Once the largest coefficient rule has been seen to cycle, Bland's rule
# meets equal ratios in rows of different basic columns; letting the higher
# basic column leave would cycle again.
CHVATAL = [
    [-5.5, 9, -2.5, 0, 0.5, 1, 0, 0],
    [-1.5, 1, -0.5, 1, 0.5, 0, 0, 0],
    [0, 0, 0, 0, 1, 0, 1, 1],
    [57, 24, 9, 0, -10, 0, 0, 0],
]


def test_simplex_bland_ties_let_the_lowest_basic_column_leave():
    solution = [0.0, 0.0, 1.0, 0.0, 1.0, 2.0, 0.0]
    assert repr(Simplex(CHVATAL).solve()) == repr(solution)
    assert outcome(ReferenceSimplex(CHVATAL).solve) == repr(solution)


def test_simplex_interrupt_keeps_the_pivots_and_the_object():
    # Beale widened with zero columns, so that the pivots before the cycle is
    # found take long enough for a timer to interrupt them.
    wide = [row[:-1] + [0.0] * 5_000 + row[-1:] for row in BEALE]
    simplex = Simplex(wide)

    def interrupt(signum, frame):
        raise KeyboardInterrupt

    previous = signal.signal(signal.SIGALRM, interrupt)
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.001)
        with pytest.raises(KeyboardInterrupt):
            simplex.solve()
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    solution = simplex.solve()
    assert solution[:7] == pytest.approx([0.04, 0.0, 1.0, 0.0, 0.03, 0.0, 0.0], abs=1e-12)
    assert not any(solution[7:])


entries = st.one_of(
    st.integers(-3, 4).map(float),
    st.sampled_from([0.5, -0.0, 1.0, 1.0, INF, -INF, NAN]),
    st.floats(-100, 100),
)


@settings(max_examples=300)
@given(st.integers(1, 5).flatmap(lambda n: st.lists(st.lists(entries, min_size=n, max_size=n),
                                                    min_size=1, max_size=5)))
def test_simplex_matches_reference(tableau):
    ours, reference = Simplex(tableau), ReferenceSimplex(tableau)
    for _ in range(2):
        assert outcome(ours.solve) == outcome(reference.solve)


# Linear programmes max c.x subject to a x <= b, x >= 0, with b >= 0 and one
# constraint row of positive coefficients, so that every one is feasible and
# bounded: the optimum that scipy finds is the one the simplex must reach.
@st.composite
def bounded_programmes(draw):
    variables, constraints = draw(st.integers(1, 4)), draw(st.integers(1, 4))
    row = st.lists(st.integers(-4, 6).map(float), min_size=variables, max_size=variables)
    bounding_row = st.lists(st.integers(1, 6).map(float), min_size=variables, max_size=variables)
    a = [draw(row) for _ in range(constraints - 1)]
    a.insert(draw(st.integers(0, constraints - 1)), draw(bounding_row))
    b = draw(st.lists(st.integers(0, 12).map(float), min_size=constraints, max_size=constraints))
    c = draw(st.lists(st.integers(-5, 8).map(float), min_size=variables, max_size=variables))
    return a, b, c


def programme_columns(a, c):
    """(constraint column, objective entry) of each variable, then of each slack."""
    m = len(a)
    columns = [([row[j] for row in a], -cost) for j, cost in enumerate(c)]
    return columns + [(unit(m, k), 0.0) for k in range(m)]


def unit(size, k):
    return [float(i == k) for i in range(size)]


def programme_tableau(columns, b):
    rows = [[column[i] for column, _ in columns] + [rhs] for i, rhs in enumerate(b)]
    return rows + [[objective for _, objective in columns] + [0.0]]


def assert_optimal(a, b, c, x):
    optimum = scipy.optimize.linprog([-v for v in c], A_ub=a, b_ub=b, bounds=(0, None), method="highs")
    assert optimum.status == 0
    assert all(v >= -1e-9 for v in x)  # rounding may leave a basic zero a hair below
    assert all(sum(p * v for p, v in zip(row, x)) <= rhs + 1e-9 for row, rhs in zip(a, b))
    assert sum(p * v for p, v in zip(c, x)) == pytest.approx(-optimum.fun, abs=1e-9)


@settings(max_examples=200)
@given(bounded_programmes())
def test_simplex_canonical_tableau_starts_from_its_slack_columns(programme):
    a, b, c = programme
    tableau = programme_tableau(programme_columns(a, c), b)
    reference = ReferenceSimplex(tableau)
    reference.basis = [len(c) + k for k in range(len(a))]  # the slack columns, whatever else is a unit column
    solution = Simplex(tableau).solve()
    assert repr(solution) == outcome(reference.solve)
    assert_optimal(a, b, c, solution[:len(c)])


@settings(max_examples=200)
@given(bounded_programmes(), st.data())
def test_simplex_decoy_unit_column_is_not_basic(programme, data):
    # One more variable, whose constraint column is a unit column but whose
    # cost is not zero, anywhere among the others (after the slacks too).
    a, b, c = programme
    m, n = len(a), len(c)
    row = data.draw(st.integers(0, m - 1))
    cost = data.draw(st.integers(-5, 8).filter(bool).map(float))
    at = data.draw(st.integers(0, n + m))
    columns = programme_columns(a, c)
    columns.insert(at, (unit(m, row), -cost))
    solution = Simplex(programme_tableau(columns, b)).solve()
    decoy = solution.pop(at)
    a_with_decoy = [coefficients + [entry] for coefficients, entry in zip(a, unit(m, row))]
    assert_optimal(a_with_decoy, b, c + [cost], solution[:n] + [decoy])
