import heapq
import math
import os
import struct
from collections import deque

import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import quillmere
from quillmere import Heap, Heapsort, PriorityQueue, QueueF64, QueueI32, UnionFind
from support import (
    I32_MAX, I32_MIN, U64_MAX, UNDER_ASAN, CallBack, FloatHook, HeapModel, IndexHook, Items, UnionFindModel,
    panic_message,
)

OUT_OF_RANGE = "out of range integral type conversion attempted"
i32s = st.integers(I32_MIN, I32_MAX)


def public(cls):
    return [name for name in vars(cls) if not name.startswith("__")]


# --- Python surface ------------------------------------------------------------


def test_registration_order():
    names = [n for n in quillmere.__all__ if n in
             {"UnionFind", "StackI32", "QueueI32", "QueueF64", "Heap", "PriorityQueue", "Heapsort"}]
    assert names == ["UnionFind", "StackI32", "QueueI32", "QueueF64", "Heap", "PriorityQueue", "Heapsort"]


@pytest.mark.parametrize("cls, methods", [
    (QueueI32, ["push", "pop", "peek", "is_empty", "size", "print", "len"]),
    (QueueF64, ["push", "pop", "peek", "is_empty", "size", "print", "len"]),
    (PriorityQueue, ["push", "pop", "peek", "len", "is_empty"]),
    (Heap, ["push", "pop", "heapify", "heapsort", "as_list", "sift_up", "sift_down", "sift_down_from"]),
    (UnionFind, ["find", "union", "same_set"]),
])
def test_method_tables(cls, methods):
    assert public(cls) == methods


@pytest.mark.parametrize("obj, signature, doc", [
    (QueueI32, "()", "A queue data structure specifically for `i32` items."),
    (QueueF64, "()", "A queue data structure specifically for `f64` items."),
    (QueueI32.push, "($self, item)",
     "Adds an item to the end of the queue.\n\n# Arguments\n\n* `item` - The item to be added to the queue."),
    (QueueF64.pop, "($self)",
     "Removes and returns the item at the front of the queue, or `None` if the queue is empty."),
    (QueueI32.peek, "($self)",
     "Returns a reference to the item at the front of the queue without removing it,\n"
     "or `None` if the queue is empty."),
    (QueueI32.is_empty, "($self)", "Returns `true` if the queue is empty, and `false` otherwise."),
    (QueueI32.size, "($self)", "Returns the number of items in the queue."),
    (QueueI32.len, "($self)", "Returns the number of items in the queue."),
    (QueueI32.print, "($self)", "Prints the contents of the queue."),
    (PriorityQueue, "()", "A priority queue implemented using a binary heap."),
    (PriorityQueue.push, "($self, value)",
     "Adds an element to the priority queue.\n\n# Arguments\n\n* `value` - The integer value to be added to the queue."),
    (PriorityQueue.is_empty, "($self)",
     "Checks if the priority queue is empty.\n\n# Returns\n\n`true` if the queue is empty, `false` otherwise."),
    (Heap.push, "($self, value)",
     "Pushes a value onto the heap.\n\n# Arguments\n\n* `value` - The value to be added to the heap."),
    (Heap.heapify, "($self, data)",
     "Converts a vector into a heap.\n\n# Arguments\n\n* `data` - A vector of integers to be heapified."),
    (Heap.heapsort, "($self)", "Sorts the heap and returns a sorted vector.\n\nThis consumes the heap."),
    (Heap.as_list, "($self)", "Returns the heap as a list."),
    (Heap.sift_up, "($self)", "Moves the last element up to maintain heap property."),
    (Heap.sift_down, "($self)", "Moves the root element down to maintain heap property."),
    (Heap.sift_down_from, "($self, idx)",
     "Sifts down the element at the given index to maintain heap property.\n\n# Arguments\n\n"
     "* `idx` - The index of the element to sift down."),
    (Heapsort, "(data)",
     "Heap sorts a vector of integers.\n\n# Arguments\n\n* `data` - A vector of integers to be sorted.\n\n"
     "Returns a new vector with the integers sorted in descending order."),
    (UnionFind, "(n)",
     "The Union-Find structure is used to efficiently manage and merge disjoint sets.\n"
     "This module provides an implementation of the Union-Find (disjoint set) data structure."),
])
def test_quoted_docstrings(obj, signature, doc):
    assert obj.__text_signature__ == signature
    assert obj.__doc__ == doc


@pytest.mark.parametrize("method, start", [
    (PriorityQueue.pop, "Removes and returns the smallest element from the priority queue.\n\n# Returns\n\n"),
    (PriorityQueue.peek, "Returns a reference to the smallest element in the priority queue without removing it."
                         "\n\n# Returns\n\n"),
    (PriorityQueue.len, "Returns the number of elements in the priority queue.\n\n# Returns\n\n"),
    (Heap.pop, "Pops the maximum value off the heap.\n\n"),
    (UnionFind.find, "Finds the representative (root) of the set containing `x` using path compression.\n\n"
                     "# Arguments\n\n* `x` - The element for which to find the set representative.\n\n"
                     "# Returns\n\nThe representative of the set containing `x`.\n\n# Example\n\n```\n"),
    (UnionFind.union, "Unites the sets containing `x` and `y`. Uses union by rank to keep the tree flat.\n\n"
                      "# Arguments\n\n* `x` - An element in the first set.\n* `y` - An element in the second set.\n\n"
                      "# Example\n\n```\n"),
    (UnionFind.same_set, "Checks if `x` and `y` are in the same set.\n\n"
                         "# Arguments\n\n* `x` - An element in the first set.\n* `y` - An element in the second set."
                         "\n\n# Returns\n\n`true` if `x` and `y` are in the same set, `false` otherwise.\n\n"
                         "# Example\n\n```\n"),
])
def test_described_docstrings(method, start):
    assert method.__doc__.startswith(start)
    assert "\n" not in method.__doc__[len(start):].strip("`\n")  # one more line: a sentence or the example


@pytest.mark.parametrize("make", [QueueI32, PriorityQueue, Heap, lambda: UnionFind(3)])
def test_no_special_slots(make):
    obj = make()
    with pytest.raises(TypeError):
        len(obj)
    with pytest.raises(TypeError):
        iter(obj)
    assert bool(obj)


# --- Queues ----------------------------------------------------------------


@pytest.mark.parametrize("cls", [QueueI32, QueueF64])
def test_queue_new_and_empty(cls, capfd):
    q = cls()
    assert (q.size(), q.len(), q.is_empty(), q.pop(), q.peek()) == (0, 0, True, None, None)
    assert q.print() is None
    assert capfd.readouterr().out == "Queue: []\n"


def test_queue_example(capfd):
    q = QueueI32()
    for v in (1, 2, 3):
        q.push(v)
    q.print()
    assert q.pop() == 1
    assert q.peek() == 2
    assert (q.size(), q.len()) == (2, 2)
    q.print()
    assert capfd.readouterr().out == "Queue: [1, 2, 3]\nQueue: [2, 3]\n"


def test_queue_f64_values(capfd):
    q = QueueF64()
    for v in (1, 2.5, 1e16):
        q.push(v)
    q.print()
    assert capfd.readouterr().out == "Queue: [1.0, 2.5, 1e16]\n"
    first = q.pop()
    assert type(first) is float and first == 1.0
    neg_nan = struct.unpack("<d", struct.pack("<Q", 0xFFF8_0000_0000_0001))[0]
    for v in (-0.0, neg_nan):
        q.push(v)
    q.pop(), q.pop()
    bits = [struct.pack("<d", q.pop()) for _ in range(2)]
    assert bits == [struct.pack("<d", -0.0), struct.pack("<d", neg_nan)]


def test_queue_interleaved():
    q = QueueI32()
    q.push(1)
    q.push(2)
    assert q.pop() == 1
    q.push(3)
    assert [q.pop(), q.pop(), q.pop()] == [2, 3, None]


@pytest.mark.parametrize("value, error, message", [
    (2**31, OverflowError, OUT_OF_RANGE),
    (I32_MIN - 1, OverflowError, OUT_OF_RANGE),
    (2**64, OverflowError, "Python int too large to convert to C long"),
    (1.5, TypeError, "argument 'item': 'float' object cannot be interpreted as an integer"),
])
def test_queue_i32_refused_items(value, error, message):
    q = QueueI32()
    q.push(7)
    with pytest.raises(error) as info:
        q.push(value)
    assert str(info.value) == message
    assert (q.size(), q.peek()) == (1, 7)


def test_queue_argument_errors():
    q = QueueI32()
    q.push(item=True)
    assert q.pop() == 1
    with pytest.raises(TypeError, match=r"^QueueI32.push\(\) missing 1 required positional argument: 'item'$"):
        q.push()
    with pytest.raises(TypeError):
        q.len(1)
    with pytest.raises(TypeError, match=r"^QueueF64.__new__\(\) takes 0 positional arguments but 1 was given$"):
        QueueF64(1)


@pytest.mark.parametrize("cls, hook, nine", [(QueueI32, IndexHook, 9), (QueueF64, FloatHook, 9.0)])
@pytest.mark.parametrize("inner, message", [("pop", "Already borrowed"), ("size", "Already mutably borrowed"),
                                            ("print", "Already mutably borrowed")])
def test_queue_reentrant_push(cls, hook, nine, inner, message):
    q = cls()
    q.push(5)
    call_back = CallBack(getattr(q, inner))
    q.push(hook(nine, call_back))
    assert call_back.error == message
    assert [q.pop(), q.pop(), q.pop()] == [5, 9, None]


@settings(max_examples=60)
@given(st.lists(st.one_of(i32s, st.just("pop"), st.just("peek")), max_size=200))
def test_queue_matches_deque(ops):
    q, ref = QueueI32(), deque()
    for op in ops:
        if op == "pop":
            assert q.pop() == (ref.popleft() if ref else None)
        elif op == "peek":
            assert q.peek() == (ref[0] if ref else None)
        else:
            q.push(op)
            ref.append(op)
        assert q.size() == q.len() == len(ref)
        assert q.is_empty() == (not ref)


def test_queue_print_after_pops(capfd):
    q, ref = QueueI32(), deque()
    lines = []
    for round_ in range(40):
        for v in range(round_ % 7):
            q.push(round_ * 10 + v)
            ref.append(round_ * 10 + v)
        for _ in range(round_ % 5):
            if ref:
                assert q.pop() == ref.popleft()
        q.print()
        lines.append("Queue: [" + ", ".join(map(str, ref)) + "]\n")
    assert capfd.readouterr().out == "".join(lines)


def test_queue_prints_a_million_in_order(capfd):
    q = QueueI32()
    push = q.push
    for i in range(-3, 10**6):
        push(i)
    for expected in (-3, -2, -1):
        assert q.pop() == expected
    q.print()
    out = capfd.readouterr().out
    assert out.startswith("Queue: [0, 1, 2, ") and out.endswith(", 999999]\n")
    assert out == "Queue: [" + ", ".join(map(str, range(10**6))) + "]\n"


class redirect_fd1:
    def __init__(self, target):
        self.target = target

    def __enter__(self):
        self.saved = os.dup(1)
        if self.target is None:
            os.close(1)
        else:
            os.dup2(self.target, 1)

    def __exit__(self, *exc):
        os.dup2(self.saved, 1)
        os.close(self.saved)


def test_queue_print_to_closed_stdout(capfd):
    q = QueueF64()
    q.push(0.5)
    with redirect_fd1(None):
        assert q.print() is None
    q.print()
    assert capfd.readouterr().out == "Queue: [0.5]\n"


def test_queue_print_into_broken_pipe(capfd):
    q = QueueI32()
    q.push(1)
    q.push(2)
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        with redirect_fd1(write_end):
            message = panic_message(q.print)
    finally:
        os.close(write_end)
    assert message == "failed printing to stdout: Broken pipe (os error 32)"
    assert (q.size(), q.peek()) == (2, 1)
    q.print()  # the line the pipe refused goes out first
    assert capfd.readouterr().out == "Queue: [1, 2]\nQueue: [1, 2]\n"


# --- PriorityQueue ---------------------------------------------------------


def test_priority_queue_examples():
    pq = PriorityQueue()
    assert (pq.is_empty(), pq.len(), pq.pop(), pq.peek()) == (True, 0, None, None)
    for v in (5, 1, 3):
        pq.push(v)
    assert pq.peek() == 1 and pq.len() == 3
    assert [(pq.pop(), pq.len()) for _ in range(4)] == [(1, 2), (3, 1), (5, 0), (None, 0)]
    for v in (2, 2, 0, -7, I32_MIN, I32_MAX):
        pq.push(v)
    assert [pq.pop() for _ in range(7)] == [I32_MIN, -7, 0, 2, 2, I32_MAX, None]


def test_priority_queue_refusals():
    pq = PriorityQueue()
    pq.push(4)
    with pytest.raises(OverflowError, match=f"^{OUT_OF_RANGE}$"):
        pq.push(2**31)
    with pytest.raises(TypeError, match="^argument 'value': "):
        pq.push("3")
    call_back = CallBack(pq.pop)
    pq.push(IndexHook(1, call_back))
    assert call_back.error == "Already borrowed"
    call_back = CallBack(pq.len)
    pq.push(value=IndexHook(2, call_back))
    assert call_back.error == "Already mutably borrowed"
    assert [pq.pop() for _ in range(4)] == [1, 2, 4, None]


@given(st.lists(st.one_of(st.integers(-5, 5), i32s, st.just("pop"), st.just("peek")), max_size=200))
def test_priority_queue_matches_heapq(ops):
    pq, ref = PriorityQueue(), []
    for op in ops:
        if op == "pop":
            assert pq.pop() == (heapq.heappop(ref) if ref else None)
        elif op == "peek":
            assert pq.peek() == (ref[0] if ref else None)
        else:
            pq.push(op)
            heapq.heappush(ref, op)
        assert pq.len() == len(ref) and pq.is_empty() == (not ref)


# --- Heap ------------------------------------------------------------------


def heap_of(values, heapify=True):
    h = Heap()
    if heapify:
        h.heapify(values)
    else:
        for v in values:
            h.push(v)
    return h


@pytest.mark.parametrize("values, heapify, layout", [
    ([1, 2, 3], False, [3, 1, 2]),
    ([5, 5], False, [5, 5]),
    ([4, 4, 1, 4], False, [4, 4, 1, 4]),
    ([1, 2, 3, 4, 5], True, [5, 4, 3, 1, 2]),
    ([2, 8, 1, 8, 3], True, [8, 8, 1, 2, 3]),
    ([1, 7, 7], True, [7, 1, 7]),
    ([2, 1, 1, 0], True, [2, 1, 1, 0]),
])
def test_heap_layouts(values, heapify, layout):
    assert heap_of(values, heapify).as_list() == layout


@pytest.mark.parametrize("values, heapify, popped, layout", [
    ([1, 2, 3], False, 3, [2, 1]),
    ([1, 7, 7], True, 7, [7, 1]),
    ([2, 1, 1, 0], True, 2, [1, 0, 1]),
    ([9], True, 9, []),
    ([], True, None, []),
])
def test_heap_pop(values, heapify, popped, layout):
    h = heap_of(values, heapify)
    assert h.pop() == popped
    assert h.as_list() == layout


def test_heap_heapify_replaces_and_copies():
    h = heap_of([4, 6], heapify=False)
    data = [3, 1, 2]
    h.heapify(data)
    assert data == [3, 1, 2]
    listed = h.as_list()
    listed.append(99)
    assert h.as_list() == [3, 1, 2]
    assert h.heapsort() == [3, 2, 1]
    assert (h.heapsort(), h.as_list(), h.pop()) == ([], [], None)
    h.push(1)
    h.heapify([])
    assert h.as_list() == []


@pytest.mark.parametrize("values, call, message", [
    ([], lambda h: h.sift_up(), "attempt to subtract with overflow"),
    *[(values, lambda h, idx=idx: h.sift_down_from(idx), message)
      for values in ([], [3, 1, 2])
      for idx, message in [(2**63 - 1, "attempt to add with overflow"),
                           (2**63, "attempt to multiply with overflow"),
                           (U64_MAX, "attempt to multiply with overflow")]],
])
def test_heap_faults(values, call, message):
    h = heap_of(values)
    assert panic_message(call, h) == message
    assert h.as_list() == values
    h.push(2)
    assert h.pop() == max(values + [2])


@pytest.mark.parametrize("idx", [0, 2, 3, 4, 1000, 2**62, 2**63 - 2])
def test_heap_sift_down_past_the_end_is_silent(idx):
    h = heap_of([5, 4, 3, 1, 2])
    h.sift_down_from(idx)
    h.sift_down()
    h.sift_up()
    assert h.as_list() == [5, 4, 3, 1, 2]


@pytest.mark.parametrize("idx", [-1, 2**64])
def test_heap_sift_down_from_refused_index(idx):
    h = heap_of([1, 2])
    with pytest.raises(OverflowError):
        h.sift_down_from(idx)
    assert h.as_list() == [2, 1]


@pytest.mark.parametrize("data, error, message", [
    ("123", TypeError, "argument 'data': Can't extract `str` to `Vec`"),
    ((x for x in [1]), TypeError, "argument 'data': 'generator' object cannot be converted to 'Sequence'"),
    ({1: 2}, TypeError, "argument 'data': 'dict' object cannot be converted to 'Sequence'"),
    ([1, 2**31], OverflowError, OUT_OF_RANGE),
    ([1, -(2**63) - 1], OverflowError, "Python int too large to convert to C long"),
    ([1, 2.0], TypeError, "argument 'data': 'float' object cannot be interpreted as an integer"),
    (Items(range(4), fail_at=2), ValueError, "item failed"),
])
def test_heapify_refusals_keep_contents(data, error, message):
    h = heap_of([3, 1, 2])
    with pytest.raises(error) as info:
        h.heapify(data)
    assert str(info.value) == message
    assert h.as_list() == [3, 1, 2]
    if not isinstance(data, Items) and not hasattr(data, "__next__"):
        with pytest.raises(error) as info:
            Heapsort(data)
        assert str(info.value) == message


@pytest.mark.parametrize("data, layout", [
    (Items([5, 9, 1], length=2**62), [9, 5, 1]),  # a lying __len__
    ((3, 1, 4), [4, 1, 3]),
    (range(-2, 3), [2, 1, 0, -2, -1]),
])
def test_heapify_sequences(data, layout):
    assert heap_of(data).as_list() == layout
    assert Heapsort(data) == sorted(layout, reverse=True)


def test_heapify_large_range():
    h = heap_of(range(10**6))
    listed = h.as_list()
    assert len(listed) == 10**6 and listed[0] == 10**6 - 1
    assert h.pop() == 10**6 - 1 and h.pop() == 10**6 - 2


@pytest.mark.parametrize("inner, message", [("as_list", "Already mutably borrowed"), ("pop", "Already borrowed")])
def test_heap_reentrant_hooks(inner, message):
    h = heap_of([3, 1, 2])
    call_back = CallBack(getattr(h, inner))
    h.push(IndexHook(7, call_back))
    assert call_back.error == message
    call_back = CallBack(getattr(h, inner))
    h.heapify([1, IndexHook(8, call_back)])
    assert call_back.error == message
    assert h.as_list() == [8, 1]


heap_ops = st.one_of(
    st.tuples(st.just("push"), st.integers(0, 3)),
    st.tuples(st.just("pop")),
    st.tuples(st.just("heapify"), st.lists(st.integers(0, 3), max_size=20)),
    st.tuples(st.just("sift_down_from"), st.integers(0, 25)),
    st.tuples(st.just("sift_down")),
    st.tuples(st.just("heapsort")),
)


@given(st.lists(heap_ops, max_size=60))
def test_heap_matches_written_rules(ops):
    h, ref = Heap(), HeapModel()
    for name, *args in ops:
        assert getattr(h, name)(*args) == getattr(ref, name)(*args)
        assert h.as_list() == ref.data


@given(st.lists(i32s, max_size=300) | st.lists(st.integers(-3, 3), max_size=300))
def test_heapsort_matches_sorted(data):
    before = list(data)
    assert Heapsort(data) == sorted(data, reverse=True)
    assert data == before
    h = heap_of(data)
    assert h.heapsort() == sorted(data, reverse=True)


def test_heapsort_examples():
    assert Heapsort([2, 9, 2]) == [9, 2, 2]
    assert Heapsort([]) == []
    assert Heapsort(data=[I32_MIN, I32_MAX, 0]) == [I32_MAX, 0, I32_MIN]


# --- UnionFind -------------------------------------------------------------


def roots(uf, n):
    return [uf.find(i) for i in range(n)]


@pytest.mark.parametrize("unions, expected", [
    ([], [0, 1, 2, 3, 4]),
    ([(0, 1)], [0, 0, 2, 3, 4]),
    ([(1, 0)], [1, 1, 2, 3, 4]),
    ([(0, 1), (2, 0)], [0, 0, 0, 3, 4]),
    ([(2, 3), (0, 1), (3, 1)], [2, 2, 2, 2, 4]),
    ([(0, 1), (1, 1), (1, 0), (0, 1), (2, 3), (1, 3)], [0, 0, 0, 0, 4]),  # no rank gain from repeats
    ([(4, 4), (3, 4)], [0, 1, 2, 3, 3]),
])
def test_union_find_examples(unions, expected):
    uf = UnionFind(5)
    for x, y in unions:
        assert uf.union(x, y) is None
    assert roots(uf, 5) == expected
    assert uf.same_set(0, 1) == (expected[0] == expected[1])


@pytest.mark.parametrize("n, call, index", [
    (0, lambda uf: uf.find(0), 0),
    (0, lambda uf: uf.same_set(0, 0), 0),
    (3, lambda uf: uf.find(3), 3),
    (5, lambda uf: uf.union(0, 7), 7),
    (5, lambda uf: uf.union(7, 0), 7),
    (5, lambda uf: uf.same_set(1, 5), 5),
    (5, lambda uf: uf.find(U64_MAX), U64_MAX),
])
def test_union_find_index_faults(n, call, index):
    uf = UnionFind(n)
    if n:
        uf.union(1, 2)
    assert panic_message(call, uf) == f"index out of bounds: the len is {n} but the index is {index}"
    if n:
        assert roots(uf, n) == [0, 1, 1, 3, 4][:n]


@pytest.mark.parametrize("n, error", [(2**64, OverflowError), (-1, OverflowError), (1.0, TypeError)])
def test_union_find_refused_sizes(n, error):
    with pytest.raises(error):
        UnionFind(n)


@pytest.mark.parametrize("n", [2**60, 2**63, U64_MAX])
def test_union_find_capacity_overflow(n):
    assert panic_message(UnionFind, n) == "capacity overflow"


@pytest.mark.skipif(UNDER_ASAN, reason="the sanitizer's allocator ends the process on a refused allocation")
def test_union_find_unallocatable_size():
    with pytest.raises(MemoryError):
        UnionFind(2**59)
    assert UnionFind(n=3).find(x=2) == 2


def test_union_find_reentrant_hook():
    uf = UnionFind(4)
    call_back = CallBack(lambda: uf.find(0))
    uf.union(0, IndexHook(1, call_back))
    assert call_back.error == "Already borrowed"
    assert roots(uf, 4) == [0, 0, 2, 3]


@given(st.integers(1, 40).flatmap(lambda n: st.tuples(
    st.just(n), st.lists(st.tuples(st.booleans(), st.integers(0, n - 1), st.integers(0, n - 1)), max_size=80))))
def test_union_find_matches_reference(case):
    n, ops = case
    uf, ref = UnionFind(n), UnionFindModel(n)
    for join, x, y in ops:
        if join:
            uf.union(x, y)
            ref.union(x, y)
        else:
            assert uf.same_set(x, y) == (ref.find(x) == ref.find(y))
        assert roots(uf, n) == roots(ref, n)


def test_union_find_many_elements():
    n = 200_000
    uf = UnionFind(n)
    for i in range(1, n):
        uf.union(i, i - 1)  # a root of rank 1 keeps taking in singletons
    assert uf.find(n - 1) == 1 and uf.same_set(0, n - 1)


# --- stacks, the printed form and the writer -------------------------------------

STACKS = [quillmere.StackI32, quillmere.StackF64]


@pytest.mark.parametrize("cls", STACKS)
def test_a_new_stack(cls, capfd):
    stack = cls()
    assert (stack.size(), stack.is_empty(), stack.pop(), stack.peek()) == (0, True, None, None)
    assert stack.print() is None
    assert capfd.readouterr().out == "Stack: []\n"


def test_lifo_order_and_print(capfd):
    stack = quillmere.StackI32()
    for value in (1, 2, 3):
        stack.push(value)
    stack.print()
    assert stack.pop() == 3 and stack.peek() == 2 and stack.size() == 2
    stack.print()
    assert capfd.readouterr().out == "Stack: [1, 2, 3]\nStack: [1, 2]\n"


@given(st.lists(st.one_of(st.tuples(st.just("push"), st.integers(-2**31, 2**31 - 1)),
                          st.tuples(st.just("pop"), st.none()), st.tuples(st.just("peek"), st.none()))))
def test_behaves_like_a_list(operations):
    stack, model = quillmere.StackI32(), []
    for name, value in operations:
        if name == "push":
            stack.push(value)
            model.append(value)
        elif name == "pop":
            assert stack.pop() == (model.pop() if model else None)
        else:
            assert stack.peek() == (model[-1] if model else None)
        assert stack.size() == len(model) and stack.is_empty() == (not model)


def test_float_stack_returns_floats():
    stack = quillmere.StackF64()
    stack.push(1)
    value = stack.pop()
    assert type(value) is float and value == 1.0


def printed(cls, values, capfd):
    stack = cls()
    for value in values:
        stack.push(value)
    stack.print()
    return capfd.readouterr().out


@pytest.mark.parametrize("value, text", [
    (1.0, "1.0"), (0.1, "0.1"), (123.456, "123.456"), (0.00012, "0.00012"), (0.0001, "0.0001"),
    (0.00001, "1e-5"), (0.000015, "1.5e-5"), (1e15, "1000000000000000.0"), (1e16, "1e16"),
    (2.5e20, "2.5e20"), (1.7976931348623157e308, "1.7976931348623157e308"), (5e-324, "5e-324"),
    (0.0, "0.0"), (-0.0, "-0.0"), (math.nan, "NaN"), (-math.nan, "NaN"), (-math.inf, "-inf"),
    (math.inf, "inf"), (-1.5, "-1.5"), (100.0, "100.0"), (9999999999999998.0, "9999999999999998.0"),
])
def test_printed_form_of_a_float(value, text, capfd):
    assert printed(quillmere.StackF64, [value], capfd) == f"Stack: [{text}]\n"


def reference_form(value):
    """The printed form built from Python's repr, which has the same digits and thresholds."""
    if math.isnan(value):
        return "NaN"
    text = repr(value)
    if "e" in text:
        mantissa, exponent = text.split("e")
        return f"{mantissa}e{int(exponent)}"
    return text


# capfd is read after every example, so sharing it across examples is safe
READS_CAPFD = [HealthCheck.function_scoped_fixture]


@given(values=st.lists(st.floats(allow_nan=False), max_size=20))
@settings(suppress_health_check=READS_CAPFD)
def test_printed_form_matches_the_shortest_round_trip(values, capfd):
    assert printed(quillmere.StackF64, values, capfd) == f"Stack: [{', '.join(map(reference_form, values))}]\n"


@given(values=st.lists(st.integers(-2**31, 2**31 - 1), max_size=50))
@settings(suppress_health_check=READS_CAPFD)
def test_printed_form_of_integers(values, capfd):
    assert printed(quillmere.StackI32, values, capfd) == f"Stack: [{', '.join(map(str, values))}]\n"


def test_the_example_line(capfd):
    values = [0.1, 100.0, 1e15, 1e16, 0.0001, 0.00001, -0.0, math.nan, -math.inf]
    assert printed(quillmere.StackF64, values, capfd) == (
        "Stack: [0.1, 100.0, 1000000000000000.0, 1e16, 0.0001, 1e-5, -0.0, NaN, -inf]\n")


def test_nan_payload_and_sign_never_show(capfd):
    for bits in (0x7FF8000000000001, 0xFFF8000000000000, 0x7FF0000000000001):
        value = struct.unpack("<d", struct.pack("<Q", bits))[0]
        assert printed(quillmere.StackF64, [value], capfd) == "Stack: [NaN]\n"


def test_a_long_line_arrives_whole_and_in_order(capfd):
    values = list(range(-1000, 1000))
    assert printed(quillmere.StackI32, values, capfd) == f"Stack: [{', '.join(map(str, values))}]\n"


def test_print_with_stdout_closed_writes_nothing(run_python):
    result = run_python("""
        import os, quillmere
        stack = quillmere.StackI32()
        stack.push(1)
        os.close(1)
        result = stack.print()
        os.write(2, repr(result).encode())
    """)
    assert result.returncode == 0 and result.stderr == "None" and result.stdout == ""


def test_print_into_a_broken_pipe_is_a_fault(run_python):
    result = run_python("""
        import os, quillmere
        read_end, write_end = os.pipe()
        os.close(read_end)
        os.dup2(write_end, 1)
        stack = quillmere.StackF64()
        stack.push(2.5)
        try:
            stack.print()
        except BaseException as error:
            os.write(2, f"{type(error).__name__}: {error}\\n".encode())
        stack.push(1.0)
        os.write(2, f"size {stack.size()}\\n".encode())
    """)
    message = "failed printing to stdout: Broken pipe (os error 32)"
    assert result.returncode == 0
    assert "panicked at src/containers/stack.cpp:" in result.stderr
    assert f"\n{message}\n" in result.stderr
    assert f"PanicException: {message}\n" in result.stderr
    assert result.stderr.endswith("size 2\n")
