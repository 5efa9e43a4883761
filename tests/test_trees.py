import math
import random
import weakref

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import quillmere
from quillmere import BinarySearchTree, BTree, IntervalTree, KdTree
from support import I32_MAX, I32_MIN, FloatHook, IndexHook, Items, interval_class, on_small_stack

OUT_OF_RANGE = "out of range integral type conversion attempted"

def pairs(intervals):
    return [(i.start, i.end) for i in intervals]


# --- Python surface -----------------------------------------------------------------------------

INSERT_DOC = (
    "Inserts a value into the Binary Search Tree (BST).\n\n"
    "If the tree is empty, creates a new root node with the given value.\n"
    "Otherwise, recursively inserts the value into the appropriate position."
)
SEARCH_DOC = (
    "Searches for a value in the Binary Search Tree (BST).\n\n"
    "Returns true if the value is found in the tree; otherwise, false.\n\n"
    "If the tree is empty, returns false."
)
INTERVAL_INSERT_DOC = "Inserts an interval into the interval tree.\n\n# Arguments\n\n* `interval` - An Interval object to insert."
INTERVAL_SEARCH_DOC = (
    "Searches for intervals that overlap with the given interval.\n\n# Arguments\n\n"
    "* `interval` - An Interval object to search for overlaps.\n\n# Returns\n\n"
    "A list of intervals that overlap with the given interval."
)
KD_INSERT_DOC = "Insert a point into the KDTree\n\n# Arguments\n\n* `point` - The point to insert into the KDTree"

SURFACES = [
    (BinarySearchTree, (), "Represents a Binary Search Tree (BST).", "()",
     {"insert": ("($self, value)", INSERT_DOC), "search": ("($self, value)", SEARCH_DOC)}),
    (BTree, (3,), "Struct representing a B-tree.", "(degree)",
     {"is_empty": ("($self)", "Checks if the B-tree is empty."),
      "insert": ("($self, key)", "Inserts a key into the B-tree."),
      "search": ("($self, key)", "Searches for a key in the B-tree.")}),
    (IntervalTree, (), "Represents an interval search tree.", "()",
     {"insert": ("($self, start, end)", INTERVAL_INSERT_DOC), "search": ("($self, start, end)", INTERVAL_SEARCH_DOC)}),
    (KdTree, (2,), "KDTree implementation for organizing points in an N-dimensional space", "(dimensions)",
     {"insert": ("($self, point)", KD_INSERT_DOC)}),
    (interval_class(), (1, 2), "Represents an interval with a start and end point.", "(start, end)", {}),
]


@pytest.mark.parametrize("cls, args, doc, signature, methods", SURFACES, ids=lambda v: getattr(v, "__name__", None))
def test_class_surface(cls, args, doc, signature, methods):
    assert cls.__module__ == "builtins"
    assert cls.__doc__ == doc
    assert cls.__text_signature__ == signature
    own = {name for name, value in vars(cls).items() if callable(value) and not name.startswith("__")}
    assert own == set(methods)
    for name, (method_signature, method_doc) in methods.items():
        assert getattr(cls, name).__text_signature__ == method_signature
        assert getattr(cls, name).__doc__ == method_doc
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    instance = cls(*args)
    assert not hasattr(instance, "__dict__")
    with pytest.raises(TypeError):
        weakref.ref(instance)


def test_interval_is_registered_nowhere():
    assert "Interval" not in quillmere.__all__
    assert not hasattr(quillmere, "Interval")
    names = quillmere.__all__
    assert [n for n in names if n in {"BinarySearchTree", "BTree", "KdTree", "IntervalTree"}] == [
        "BinarySearchTree", "BTree", "KdTree", "IntervalTree"]


# --- argument conversion ------------------------------------------------------------------------

I32_CALLS = [
    ("value", lambda v: BinarySearchTree().insert(v)),
    ("value", lambda v: BinarySearchTree().search(v)),
    ("key", lambda v: BTree(3).insert(v)),
    ("key", lambda v: BTree(3).search(v)),
    ("start", lambda v: IntervalTree().insert(v, 0)),
    ("end", lambda v: IntervalTree().search(0, v)),
    ("end", lambda v: interval_class()(0, v)),
]


@pytest.mark.parametrize("name, call", I32_CALLS)
@pytest.mark.parametrize("value, error, message", [
    (2**31, OverflowError, OUT_OF_RANGE),
    (I32_MIN - 1, OverflowError, OUT_OF_RANGE),
    (2**63, OverflowError, "Python int too large to convert to C long"),
    (1.0, TypeError, "argument '{}': 'float' object cannot be interpreted as an integer"),
    ("1", TypeError, "argument '{}': 'str' object cannot be interpreted as an integer"),
])
def test_i32_parameters_refuse(name, call, value, error, message):
    with pytest.raises(error) as caught:
        call(value)
    assert type(caught.value) is error
    assert str(caught.value) == message.format(name)


@pytest.mark.parametrize("cls, name", [(BTree, "degree"), (KdTree, "dimensions")])
def test_unsigned_word_parameters(cls, name):
    cls(0), cls(2**64 - 1), cls(IndexHook(7)), cls(True)
    for bad in (-1, 2**64):
        with pytest.raises(OverflowError) as caught:
            cls(bad)
        assert not str(caught.value).startswith("argument")
    with pytest.raises(TypeError, match=rf"^argument '{name}': 'float' object cannot be interpreted as an integer$"):
        cls(1.0)
    with pytest.raises(TypeError, match=rf"^{cls.__name__}\.__new__\(\) missing 1 required positional argument: '{name}'$"):
        cls()


def test_i32_bounds_bools_and_index_objects_are_values():
    bst, btree, tree = BinarySearchTree(), BTree(0), IntervalTree()
    for value in (I32_MIN, I32_MAX, True, IndexHook(-5)):
        bst.insert(value=value)
        btree.insert(key=value)
        tree.insert(end=value, start=value)
    for value in (I32_MIN, I32_MAX, 1, -5):
        assert bst.search(value) and btree.search(value)
        assert pairs(tree.search(value, value)) == [(int(value), int(value))]
    assert not bst.search(0) and not btree.search(0)


def test_refused_argument_changes_nothing():
    btree = BTree(3)
    with pytest.raises(OverflowError):
        btree.insert(2**31)
    assert btree.is_empty()
    tree = IntervalTree()
    with pytest.raises(TypeError, match="^argument 'end'"):
        tree.insert(1, "2")
    assert tree.search(I32_MIN, I32_MAX) == []


# --- BinarySearchTree and BTree -----------------------------------------------------------------

def test_membership_examples():
    for tree in (BinarySearchTree(), BTree(0)):
        assert not tree.search(0)
        for value in (5, 3, 8, 3):
            tree.insert(value)
        assert [tree.search(v) for v in (3, 4, 5, 8, 9, 2)] == [True, False, True, True, False, False]


@given(st.lists(st.integers(-40, 40)), st.lists(st.integers(-45, 45)))
def test_bst_matches_a_set(inserted, probes):
    # Sorted runs and repeats drive the descent and the appends at either end alike.
    for order in (inserted, sorted(inserted), sorted(inserted, reverse=True)):
        tree = BinarySearchTree()
        for value in order:
            tree.insert(value)
        assert [tree.search(v) for v in probes + inserted] == [v in set(order) for v in probes + inserted]


@given(st.lists(st.integers(I32_MIN, I32_MAX) | st.integers(-5, 5)), st.lists(st.integers(-6, 6)))
def test_btree_matches_a_set(inserted, probes):
    trees = [BTree(degree) for degree in (0, 3, 1000)]
    for value in inserted:
        for tree in trees:
            tree.insert(value)
    for tree in trees:
        assert tree.is_empty() == (not inserted)
        assert [tree.search(v) for v in probes + inserted] == [v in set(inserted) for v in probes + inserted]


def test_long_bst_chains():
    for values in (range(10**6), range(10**6, 0, -1)):
        tree = BinarySearchTree()
        for value in values:
            tree.insert(value)
        assert tree.search(500_000) and tree.search(values[-1]) and tree.search(values[0])
        assert not tree.search(-1) and not tree.search(10**6 + 1)
        del tree


def zig_zag(keys):
    """Alternately the least and the greatest of the keys not yet taken."""
    ordered = sorted(keys)
    return [ordered[i // 2] if i % 2 == 0 else ordered[-1 - i // 2] for i in range(len(ordered))]


def rise_and_fall(keys):
    """The lower half ascending, then the upper half descending into the gap above it."""
    ordered = sorted(keys)
    half = len(ordered) // 2
    return ordered[:half] + ordered[half:][::-1]


ORDERS = {
    "random": lambda keys: random.Random(0).sample(list(keys), len(keys)),
    "ascending": sorted,
    "descending": lambda keys: sorted(keys, reverse=True),
    "zig-zag": zig_zag,
    "zig-zag outward": lambda keys: zig_zag(keys)[::-1],
    "rise and fall": rise_and_fall,
}
MEMBERSHIP_TREES = [BinarySearchTree, lambda: BTree(0), lambda: BTree(3), lambda: BTree(1000)]
TREE_IDS = ["BinarySearchTree", "BTree(0)", "BTree(3)", "BTree(1000)"]

# Enough keys for nodes to split several levels up; narrow spans give long runs of duplicates.
many_keys = st.builds(
    lambda rng, size, span: [rng.randint(*span) for _ in range(size)],
    st.randoms(use_true_random=False), st.integers(0, 5000),
    st.sampled_from([(-3, 3), (-500, 500), (I32_MIN, I32_MAX)]),
)


@pytest.mark.parametrize("make", MEMBERSHIP_TREES, ids=TREE_IDS)
@pytest.mark.parametrize("order", ORDERS.values(), ids=ORDERS.keys())
@settings(max_examples=40, deadline=None)
@given(keys=many_keys, probes=st.lists(st.integers(I32_MIN, I32_MAX), max_size=50))
def test_membership_matches_a_set_in_any_order(make, order, keys, probes):
    tree, stored = make(), set()
    for key in order(keys):
        tree.insert(key)
        stored.add(key)
    near = [k + d for k in stored for d in (-1, 1) if I32_MIN <= k + d <= I32_MAX]
    queries = sorted(stored) + near + probes + [I32_MIN, I32_MAX]
    assert [tree.search(q) for q in queries] == [q in stored for q in queries]
    if hasattr(tree, "is_empty"):
        assert tree.is_empty() == (not keys)


@pytest.mark.parametrize("make", MEMBERSHIP_TREES[:2], ids=TREE_IDS[:2])
@pytest.mark.parametrize("order", ["random", "ascending", "descending", "zig-zag"])
def test_a_million_inserts_in_any_order(make, order):
    keys = ORDERS[order](range(0, 2 * 10**6, 2))
    tree = make()
    for key in keys:
        tree.insert(key)
    assert all(map(tree.search, range(0, 2 * 10**6, 1999 * 2)))
    assert not any(map(tree.search, (-2, -1, 1, 999_999, 2 * 10**6 - 1, 2 * 10**6)))
    del tree


# --- Interval -----------------------------------------------------------------------------------

def test_interval_value_object():
    Interval = interval_class()
    interval = Interval(2, 4)
    assert repr(interval) == str(interval) == "Interval(2, 4)"
    assert str(Interval(-3, 0)) == "Interval(-3, 0)"
    assert str(Interval(I32_MIN, I32_MAX)) == "Interval(-2147483648, 2147483647)"
    assert (Interval(5, 1).start, Interval(5, 1).end) == (5, 1)
    assert Interval(1, 5) != Interval(1, 5) and interval == interval
    assert "__eq__" not in vars(Interval) and "__hash__" not in vars(Interval) and "__str__" not in vars(Interval)
    assert Interval.start.__doc__ == "" and Interval.end.__doc__ == ""
    interval.start, interval.end = -7, IndexHook(9)
    assert (interval.start, interval.end) == (-7, 9)
    with pytest.raises(TypeError, match=r"^Interval\.__new__\(\) missing 1 required positional argument: 'end'$"):
        Interval(1)


@pytest.mark.parametrize("attribute", ["start", "end"])
@pytest.mark.parametrize("value, error, message", [
    ("x", TypeError, "argument '{}': 'str' object cannot be interpreted as an integer"),
    (2**31, OverflowError, OUT_OF_RANGE),
    (None, TypeError, "argument '{}': 'NoneType' object cannot be interpreted as an integer"),
])
def test_refused_interval_assignment_changes_nothing(attribute, value, error, message):
    interval = interval_class()(1, 5)
    with pytest.raises(error) as caught:
        setattr(interval, attribute, value)
    assert str(caught.value) == message.format(attribute)
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        delattr(interval, attribute)
    assert (interval.start, interval.end) == (1, 5)


def test_interval_assignment_converts_before_borrowing():
    interval = interval_class()(1, 5)
    interval.end = IndexHook(0, lambda: interval.start)  # reading during conversion meets no borrow
    assert interval.end == 0


# --- IntervalTree -------------------------------------------------------------------------------

def tree_of(*intervals):
    tree = IntervalTree()
    for start, end in intervals:
        tree.insert(start, end)
    return tree


@pytest.mark.parametrize("stored, query, expected", [
    ([], (0, 100), []),
    ([(1, 5)], (5, 9), [(1, 5)]),
    ([(1, 5)], (0, 1), [(1, 5)]),
    ([(1, 5)], (6, 9), []),
    ([(1, 5)], (-10, 0), []),
    ([(5, 10), (1, 3), (7, 8), (6, 20)], (0, 100), [(5, 10), (1, 3), (7, 8), (6, 20)]),
    ([(5, 10), (1, 3), (7, 8), (6, 20)], (15, 16), [(6, 20)]),
    ([(1, 5), (1, 5)], (2, 3), [(1, 5), (1, 5)]),
    ([(5, 1)], (1, 5), [(5, 1)]),
    ([(5, 1)], (2, 4), []),
    ([(1, 10)], (5, 1), [(1, 10)]),
    # equal starts go right: pre-order shows it
    ([(5, 6), (5, 9), (4, 9)], (0, 100), [(5, 6), (4, 9), (5, 9)]),
])
def test_interval_search_examples(stored, query, expected):
    assert pairs(tree_of(*stored).search(*query)) == expected


def test_search_results_are_fresh_copies():
    tree = tree_of((1, 5), (1, 5))
    first, second = tree.search(2, 3)
    assert first is not second and type(first) is type(second)
    first.start = 100
    assert pairs(tree.search(2, 3)) == [(1, 5), (1, 5)]
    assert tree.search(2, 3)[0] is not first


def reference_search(stored, query):
    """Builds the same unbalanced tree in Python and filters its full pre-order."""
    root = None
    for start, end in stored:
        node = [start, end, None, None]
        if root is None:
            root = node
            continue
        parent = root
        while True:
            side = 2 if start < parent[0] else 3
            if parent[side] is None:
                parent[side] = node
                break
            parent = parent[side]
    hits, pending = [], [root] if root else []
    while pending:
        start, end, left, right = pending.pop()
        if start <= query[1] and query[0] <= end:
            hits.append((start, end))
        pending += [child for child in (right, left) if child]
    return hits


bounded = st.integers(-30, 30) | st.sampled_from([I32_MIN, I32_MAX])


@given(st.lists(st.tuples(bounded, bounded)), st.lists(st.tuples(bounded, bounded), max_size=8))
def test_interval_search_matches_a_full_walk(stored, queries):
    tree = tree_of(*stored)
    for query in queries + [(I32_MIN, I32_MAX)]:
        assert pairs(tree.search(*query)) == reference_search(stored, query)


def test_search_returning_every_stored_interval():
    tree = tree_of(*((i * 7919 % 100_000, i) for i in range(100_000)))
    hits = tree.search(I32_MIN, I32_MAX)
    assert len(hits) == 100_000 and sorted(pairs(hits)) == sorted((i * 7919 % 100_000, i) for i in range(100_000))


# --- KdTree -------------------------------------------------------------------------------------

NAN = math.nan
DIVISOR = "attempt to calculate the remainder with a divisor of zero"
UNORDERED = "NaNs or unordered comparison encountered!"


def bounds(length, index):
    return f"index out of bounds: the len is {length} but the index is {index}"


def reference_kd_insert(tree, point):
    """Inserts into a dict-based k-d tree; returns the fault message, or None once stored."""
    if tree["root"] is None:
        tree["root"] = {"point": point}
        return None
    node, depth, dimensions = tree["root"], 0, tree["dimensions"]
    while True:
        if dimensions == 0:
            return DIVISOR
        axis = depth % dimensions
        for candidate in (point, node["point"]):
            if axis >= len(candidate):
                return bounds(len(candidate), axis)
        if math.isnan(point[axis]) or math.isnan(node["point"][axis]):
            return UNORDERED
        side = "left" if point[axis] <= node["point"][axis] else "right"
        if side not in node:
            node[side] = {"point": point}
            return None
        node, depth = node[side], depth + 1


def outcome(tree, point):
    try:
        tree.insert(point)
    except BaseException as error:
        assert type(error).__name__ == "PanicException"
        return error.args[0]
    return None


@pytest.mark.parametrize("dimensions, points, outcomes", [
    (0, [[1.0], [2.0], []], [None, DIVISOR, DIVISOR]),
    (2, [[5.0, 1.0], [6.0], [7.0, 2.0]], [None, None, bounds(1, 1)]),
    (2, [[5.0], [6.0, 1.0], [7.0]], [None, None, bounds(1, 1)]),
    (1, [[], [1.0]], [None, bounds(0, 0)]),
    (1, [[NAN], [1.0]], [None, UNORDERED]),
    (1, [[1.0], [NAN]], [None, UNORDERED]),
    (1, [[1.0, NAN], [2.0, 3.0]], [None, None]),
    # index faults come before the NaN test, the new point's before the stored one's
    (2, [[1.0], [NAN]], [None, UNORDERED]),
    (2, [[1.0, NAN], [2.0], [3.0]], [None, None, bounds(1, 1)]),
    (3, [[NAN], [NAN, NAN], [NAN, NAN]], [None, UNORDERED, UNORDERED]),
    # equal coordinates and -0.0 go left: the short point there makes later left inserts fail
    (2, [[0.0, 0.0], [-0.0], [-1.0, 5.0], [1.0, 5.0]], [None, None, bounds(1, 1), None]),
    (2, [[-0.0, 0.0], [0.0], [0.0, 1.0], [math.inf, 1.0]], [None, None, bounds(1, 1), None]),
    (2, [[math.inf, 0.0], [math.inf], [-math.inf, 0.0]], [None, None, bounds(1, 1)]),
    # integers are coordinates, and the first point is stored unexamined
    (1, [[1, 2], [0], (True,)], [None, None, None]),
])
def test_kd_insert_outcomes(dimensions, points, outcomes):
    tree = KdTree(dimensions)
    assert [outcome(tree, point) for point in points] == outcomes


coordinates = st.sampled_from([0.0, -0.0, 1.0, -1.0, 2.5, math.inf, -math.inf, NAN])


@settings(max_examples=300)
@given(st.integers(0, 3), st.lists(st.lists(coordinates, max_size=4), max_size=12))
def test_kd_faults_match_a_reference_and_keep_the_tree(dimensions, points):
    # Sorted runs build the long outer edges that inserts may skip down.
    for order in (points, sorted(points), sorted(points, reverse=True)):
        tree, reference = KdTree(dimensions), {"root": None, "dimensions": dimensions}
        assert [outcome(tree, p) for p in order] == [reference_kd_insert(reference, p) for p in order]


@pytest.mark.parametrize("point, message", [
    ("12", "argument 'point': Can't extract `str` to `Vec`"),
    (5, "argument 'point': 'int' object cannot be converted to 'Sequence'"),
    ([1.0, "2"], "argument 'point': must be real number, not str"),
    ({1.0: 2.0}, "argument 'point': 'dict' object cannot be converted to 'Sequence'"),
])
def test_kd_refused_points(point, message):
    tree = KdTree(1)
    tree.insert([0.0])
    with pytest.raises(TypeError) as caught:
        tree.insert(point)
    assert str(caught.value) == message
    assert outcome(tree, []) == bounds(0, 0)  # the root is still there


@pytest.mark.parametrize("dimensions", [1, 3])
def test_long_kd_chains(dimensions):
    for sign in (1.0, -1.0):
        tree = KdTree(dimensions)
        for i in range(200_000):
            tree.insert([sign * i] * dimensions)
        assert outcome(tree, [sign * 100_000.5] * dimensions) is None
        assert outcome(tree, [sign * 10**6] * dimensions + [NAN]) is None
        assert outcome(tree, [NAN] * dimensions) == UNORDERED
        del tree


def test_kd_huge_and_lying_points():
    tree = KdTree(2)
    tree.insert(Items([0.0, 1.0, 2.0], length=2**62))  # a __len__ that promises far more
    tree.insert([0.0] * 10**6)
    assert outcome(tree, Items([0.0, 1.0, 2.0], length=2**62)) is None
    assert outcome(tree, [0.0]) == bounds(1, 1)


# --- deep chains, call-backs --------------------------------------------------------------------

CHAIN = 20_000


def bst_chain():
    for values in (range(CHAIN), range(CHAIN, 0, -1)):
        tree = BinarySearchTree()
        for value in values:
            tree.insert(value)
        for value in (0, CHAIN // 2, CHAIN - 1):
            tree.search(value)
        del tree


def interval_chain():
    for starts in (range(CHAIN), range(CHAIN, 0, -1)):
        tree = IntervalTree()
        for start in starts:
            tree.insert(start, start + 1)
        assert len(tree.search(0, CHAIN)) == CHAIN
        assert pairs(tree.search(CHAIN // 2, CHAIN // 2)) != []
        del tree


def kd_chain():
    for sign in (1.0, -1.0):
        tree = KdTree(1)
        for i in range(CHAIN):
            tree.insert([sign * i])
        assert outcome(tree, [NAN]) == UNORDERED
        del tree


@pytest.mark.parametrize("body", [bst_chain, interval_chain, kd_chain])
def test_chains_on_a_small_native_stack(body):
    on_small_stack(body)


def bst_intact(tree):
    tree.insert(0)
    assert tree.search(0) and not tree.search(1)


def interval_tree_intact(tree):
    tree.insert(0, 0)
    assert pairs(tree.search(0, 9)) == [(0, 0)]


def kd_tree_intact(tree):
    assert outcome(tree, [NAN]) is None  # still empty: the first point is stored unexamined
    assert outcome(tree, [1.0]) == UNORDERED


@pytest.mark.parametrize("make, call, message, intact", [
    (BinarySearchTree, lambda t: t.insert(IndexHook(1, lambda: t.search(1))), "Already mutably borrowed", bst_intact),
    (BinarySearchTree, lambda t: t.search(IndexHook(1, lambda: t.insert(1))), "Already borrowed", bst_intact),
    (lambda: BTree(2), lambda t: t.insert(IndexHook(1, t.is_empty)), "Already mutably borrowed", bst_intact),
    (IntervalTree, lambda t: t.search(0, IndexHook(9, lambda: t.insert(1, 2))), "Already borrowed",
     interval_tree_intact),
    (IntervalTree, lambda t: t.insert(IndexHook(1, lambda: t.search(0, 9)), 2), "Already mutably borrowed",
     interval_tree_intact),
    (lambda: KdTree(1), lambda t: t.insert([FloatHook(1.0, lambda: t.insert([0.0]))]), "Already borrowed",
     kd_tree_intact),
])
def test_call_backs_meet_the_borrow_flag(make, call, message, intact):
    tree = make()
    with pytest.raises(RuntimeError, match=f"^{message}$"):
        call(tree)
    intact(tree)
