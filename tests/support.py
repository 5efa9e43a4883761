"""What the tests share: the panic exception, hostile arguments, plain Python models of
the module's heaps and disjoint sets, reference algorithms (the benchmarks time them too),
and a runner on a small native stack.

Light to import: a subprocess may load it (with this folder on its path) as well.
"""

import os
import re
import threading
from collections import deque
from itertools import groupby

import quillmere

I32_MIN, I32_MAX = -(2**31), 2**31 - 1
U64_MAX = 2**64 - 1

# The module's exports in registration order, the order of __all__.
CLASS_NAMES = [
    "UnionFind", "StackI32", "StackF64", "QueueI32", "QueueF64", "Heap", "BinarySearchTree",
    "PriorityQueue", "BTree", "LineSegment", "KdTree", "IntervalTree", "Graph", "Digraph",
    "WeightedGraph", "SuffixArray", "RWayTrie", "TernarySearchTrie", "NFA", "Symbol", "State",
    "Regex", "Simplex",
]
FUNCTION_NAMES = [
    "Binary_search", "Selection", "Insertion", "Shell", "Quick", "Merge", "Knuth", "Convex_hull",
    "Heapsort", "MsdRadix", "LsdRadix", "RadixQuicksort", "BrutalForceSearch", "KMPSearch",
    "BoyerMooreSearch", "RabinKarpSearch", "HuffmanCodes", "RunLengthEncode", "RunLengthDecode",
    "LZWCompress", "LZWDecompress",
]

UNDER_ASAN = "libasan" in os.environ.get("LD_PRELOAD", "")
NONE_UNWRAP = "called `Option::unwrap()` on a `None` value"


# --- what no module publishes -------------------------------------------------------------

def panic_type():
    """The panic exception's class, which no module publishes: caught from a fault."""
    try:
        quillmere.Heap().sift_up()
    except BaseException as error:  # noqa: BLE001 - the panic derives from BaseException
        return type(error)
    raise AssertionError("no fault raised")


def interval_class():
    """The class of an interval tree's results, which no module publishes."""
    tree = quillmere.IntervalTree()
    tree.insert(1, 2)
    return type(tree.search(1, 1)[0])


def panic_message(call, *args):
    """The message of the fault that call(*args) must end in."""
    try:
        call(*args)
    except BaseException as error:  # noqa: BLE001 - the panic derives from BaseException
        assert type(error).__name__ == "PanicException", repr(error)
        return error.args[0]
    raise AssertionError(f"{call} ended without a fault")


class Panic(Exception):
    """A model's way to say that the call must end with the panic exception and this message."""


# --- hostile arguments --------------------------------------------------------------------

class Hook:
    """An argument known only by its conversion methods (chosen by the subclasses). Each
    conversion runs `effect` first, if any (a call back into the object under test, say),
    then answers `answer`: a value to return, an exception to raise, (exception type,
    message) raised afresh, or a list of such answers taken in turn (a hook that lies)."""

    def __init__(self, answer, effect=None):
        self.answer, self.effect, self.calls = answer, effect, 0

    def respond(self):
        self.calls += 1
        if self.effect is not None:
            self.effect()
        answer = self.answer
        if isinstance(answer, list):
            answer = answer[(self.calls - 1) % len(answer)]
        if isinstance(answer, BaseException):
            raise answer
        if isinstance(answer, tuple):
            raise answer[0](answer[1])
        return answer

    def __repr__(self):
        return f"{type(self).__name__}({self.answer!r})"


class IndexHook(Hook):
    __index__ = Hook.respond


class FloatHook(Hook):
    __float__ = Hook.respond


class NumberHook(Hook):
    __index__ = Hook.respond
    __float__ = Hook.respond
    __int__ = Hook.respond


class CallBack:
    """An effect that calls back into the object under test and keeps the message of the
    RuntimeError (a refused borrow) it meets instead of letting it through."""

    def __init__(self, call):
        self.call, self.error = call, None

    def __call__(self):
        try:
            self.call()
        except RuntimeError as error:
            self.error = str(error)


class Items:
    """A sequence by __getitem__ alone, whose __len__ may lie (any number) or raise
    ((exception type, message)), and whose item `fail_at` raises `error`; `effect`, if
    any, runs before each item is read."""

    def __init__(self, items, length=None, fail_at=None, error=ValueError, effect=None):
        self.items, self.length, self.fail_at, self.error, self.effect = list(items), length, fail_at, error, effect

    def __len__(self):
        if isinstance(self.length, tuple):
            raise self.length[0](self.length[1])
        return len(self.items) if self.length is None else self.length

    def __getitem__(self, i):
        if self.effect is not None:
            self.effect()
        if i == self.fail_at:
            raise self.error("item failed")
        return self.items[i]

    def __repr__(self):
        return f"{type(self).__name__}({self.items!r}, length={self.length!r}, fail_at={self.fail_at!r})"


def on_small_stack(run, stack_size=256 * 1024):
    """Gives run(), run on a thread whose native stack a recursion per element of a long
    input would overflow; its error is raised here."""
    outcome = []

    def target():
        try:
            outcome.append((True, run()))
        except BaseException as error:  # noqa: BLE001 - raised again below
            outcome.append((False, error))

    previous = threading.stack_size(stack_size)
    try:
        thread = threading.Thread(target=target)
        thread.start()
        thread.join()
    finally:
        threading.stack_size(previous)
    ok, result = outcome[0]
    if not ok:
        raise result
    return result


# --- models of the module's classes -------------------------------------------------------

class HeapModel:
    """The Heap class: an array-backed maximum heap, up past a strictly smaller parent,
    down below a strictly greater child, the left one on a tie."""

    def __init__(self):
        self.data = []

    def push(self, value):
        self.data.append(value)
        self.sift_up()

    def pop(self):
        if not self.data:
            return None
        top, last = self.data[0], self.data.pop()
        if self.data:
            self.data[0] = last
        self._sink(0, len(self.data))
        return top

    def heapify(self, data):
        self.data = list(data)
        for i in reversed(range(len(self.data) // 2)):
            self._sink(i, len(self.data))

    def heapsort(self):
        result, self.data = sorted(self.data, reverse=True), []
        return result

    def as_list(self):
        return list(self.data)

    def sift_up(self):
        if not self.data:
            raise Panic("attempt to subtract with overflow")
        idx, data = len(self.data) - 1, self.data
        while idx > 0 and data[idx] > data[(idx - 1) // 2]:
            parent = (idx - 1) // 2
            data[idx], data[parent] = data[parent], data[idx]
            idx = parent

    def sift_down(self):
        self._sink(0, len(self.data))

    def sift_down_from(self, idx):
        self._sink(idx, len(self.data))

    def _sink(self, idx, n):
        data = self.data
        while True:
            if 2 * idx > U64_MAX:
                raise Panic("attempt to multiply with overflow")
            if 2 * idx + 2 > U64_MAX:
                raise Panic("attempt to add with overflow")
            largest = idx
            for child in (2 * idx + 1, 2 * idx + 2):
                if child < n and data[child] > data[largest]:
                    largest = child
            if largest == idx:
                return
            data[idx], data[largest] = data[largest], data[idx]
            idx = largest


class BinaryHeap:
    """The binary heap behind Huffman codes, the priority queue and the weighted graphs: a
    maximum heap under `less`. Push moves up past a strictly lesser parent; pop walks the
    hole at the root down to a leaf (to the greater child, the right one on a tie), puts
    the last element there and moves it up."""

    def __init__(self, less):
        self.items, self.less = [], less

    def push(self, item):
        self.items.append(item)
        self._up(0, len(self.items) - 1)

    def pop(self):
        items = self.items
        if not items:
            return None
        item = items.pop()
        if not items:
            return item
        item, items[0] = items[0], item
        end, pos, moving = len(items), 0, items[0]
        child = 1
        while child <= end - 2:
            if not self.less(items[child + 1], items[child]):
                child += 1
            items[pos] = items[child]
            pos, child = child, 2 * child + 1
        if child == end - 1:
            items[pos] = items[child]
            pos = child
        items[pos] = moving
        self._up(0, pos)
        return item

    def _up(self, start, pos):
        items, moving = self.items, self.items[pos]
        while pos > start:
            parent = (pos - 1) // 2
            if not self.less(items[parent], moving):
                break
            items[pos] = items[parent]
            pos = parent
        items[pos] = moving


def cheapest_first(a, b):
    """`less` for a BinaryHeap of tuples that pops the least first item first."""
    return a[0] > b[0]


class UnionFindModel:
    """Union by rank (the first root stays a root on equal ranks), full path compression."""

    def __init__(self, n):
        self.parent, self.rank = list(range(n)), [0] * n

    def find(self, x):
        if x >= len(self.parent):
            raise Panic(f"index out of bounds: the len is {len(self.parent)} but the index is {x}")
        root = x
        while self.parent[root] != root:
            root = self.parent[root]
        while x != root:
            self.parent[x], x = root, self.parent[x]
        return root

    def union(self, x, y):
        rx, ry = self.find(x), self.find(y)
        if rx == ry:
            return
        if self.rank[rx] < self.rank[ry]:
            rx, ry = ry, rx
        elif self.rank[rx] == self.rank[ry]:
            self.rank[rx] += 1
        self.parent[ry] = rx

    def same_set(self, x, y):
        rx = self.find(x)
        return rx == self.find(y)


# --- reference algorithms -----------------------------------------------------------------

def depth_first(neighbours, start):
    """The visiting order of a search from `start` that goes on from the vertex pushed
    last, pushing each visited vertex's `neighbours(vertex)` in the order given."""
    visited, stack, order = set(), [start], []
    while stack:
        vertex = stack.pop()
        if vertex in visited:
            continue
        visited.add(vertex)
        order.append(vertex)
        stack.extend(neighbours(vertex))
    return order


def breadth_first(neighbours, start):
    """The visiting order of a search from `start` that goes on from the vertex queued
    first, queueing each visited vertex's `neighbours(vertex)` in the order given."""
    visited, queue, order = {start}, deque([start]), []
    while queue:
        vertex = queue.popleft()
        order.append(vertex)
        for n in neighbours(vertex):
            if n not in visited:
                visited.add(n)
                queue.append(n)
    return order


def hull_reference(points):
    """Andrew's monotone chain over a stable sort by (x, y) (no NaN inputs)."""
    points = sorted(((float(x), float(y)) for x, y in points), key=lambda p: (p[0], p[1]))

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


def byte_offsets(text, pattern):
    """Every offset, in UTF-8 bytes, at which `pattern` occurs in `text`."""
    data, needle = text.encode(), pattern.encode()
    return [i for i in range(len(data) - len(needle) + 1) if data.startswith(needle, i)]


def rle_encode(s):
    return "".join(f"{c}{len(list(run))}" for c, run in groupby(s))


def rle_decode(s):
    return "".join(c * "0123456789".index(d) for c, d in zip(s[::2], s[1::2]) if d in "0123456789")


def lzw_compress(text):
    phrases = {chr(i): i for i in range(256)}
    w, out = "", []
    for c in text:
        if w + c in phrases:
            w += c
            continue
        out.append(phrases[w])
        if len(phrases) < 65536:
            phrases[w + c] = len(phrases)
        w = c
    return out + [phrases[w]] if w else out


def lzw_decompress(codes):
    if not codes:
        return ""
    phrases = {i: chr(i) for i in range(256)}
    w = phrases[codes[0]]
    out = [w]
    for k in codes[1:]:
        entry = phrases.get(k) or (w + w[0] if k == len(phrases) else None)
        if entry is None:
            raise ValueError("Invalid compressed k")
        out.append(entry)
        if len(phrases) < 65536:
            phrases[len(phrases)] = w + entry[0]
        w = entry
    return "".join(out)


def elements(pattern):
    """A Regex pattern's elements as (character, starred): "*" stars only the second character of a remainder."""
    out, i = [], 0
    while i < len(pattern):
        starred = i + 1 < len(pattern) and pattern[i + 1] == "*"
        out.append((pattern[i], starred))
        i += 2 if starred else 1
    return out


def as_re(pattern):
    """A Regex pattern compiled by re, where it means the same under re.match."""
    return re.compile("".join(("." if c == "." else re.escape(c)) + ("*" if starred else "")
                              for c, starred in elements(pattern)), re.DOTALL)
