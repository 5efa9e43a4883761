"""Leak checks: for each export, a loop of representative calls (successes, conversion
errors, borrow errors, faults) after a warm-up leaves the interpreter's allocated blocks
and the C allocator's bytes in use where they were. With --long, one script per
subsystem also runs under valgrind, which must find nothing definitely lost in the
module and no invalid access.
"""

import contextlib
import ctypes
import gc
import os
import re
import shutil
import subprocess
import sys

import pytest

import quillmere
from support import UNDER_ASAN, CallBack, FloatHook, IndexHook

# Neither the sanitizer nor valgrind lets operator new throw std::bad_alloc: both abort.
ALLOCATIONS_MAY_FAIL = not UNDER_ASAN


def attempt(fn, *args, **kwargs):
    """Calls fn; every outcome is fine here (the fuzzer judges them), only memory counts."""
    try:
        fn(*args, **kwargs)
    except BaseException as error:  # noqa: BLE001 - panics included
        if isinstance(error, KeyboardInterrupt):
            raise


def stack_calls(cls, item):
    hook = FloatHook if isinstance(item, float) else IndexHook  # the conversion the item type goes through
    s = cls()
    for _ in range(20):
        s.push(item)
    s.pop(), s.peek(), s.size(), s.is_empty(), s.print()
    attempt(s.push, "x")
    attempt(s.push, 2**80)
    s.push(hook(type(item)(1), CallBack(s.pop)))  # the call back is refused: the stack is borrowed
    attempt(s.push, hook(type(item)(1), s.size))
    attempt(s.push, item, bogus=1)


def queue_calls(cls, item):
    stack_calls(cls, item)
    q = cls()
    q.push(item), q.push(item), q.pop(), q.len()


def union_find_calls():
    u = quillmere.UnionFind(50)
    u.union(1, 2), u.find(3), u.same_set(1, 2)
    attempt(u.find, 100)  # fault: index out of bounds
    attempt(u.find, -1)
    attempt(quillmere.UnionFind, 2**61)  # fault: capacity overflow
    if ALLOCATIONS_MAY_FAIL:
        attempt(quillmere.UnionFind, 2**58)  # MemoryError
    u.union(IndexHook(1, CallBack(lambda: u.find(0))), 2)


def heap_calls():
    h = quillmere.Heap()
    h.heapify(list(range(100)))
    h.push(5), h.pop(), h.as_list(), h.sift_up(), h.sift_down(), h.sift_down_from(3), h.heapsort()
    attempt(quillmere.Heap().sift_up)  # fault: subtract with overflow
    attempt(h.sift_down_from, 2**63)  # fault: multiply with overflow
    attempt(h.heapify, [1, 2, "x"])
    attempt(h.heapify, [1, 2, IndexHook(1, CallBack(h.as_list))])
    quillmere.Heapsort([3, 1, 2] * 30)
    attempt(quillmere.Heapsort, "abc")


def priority_queue_calls():
    p = quillmere.PriorityQueue()
    for v in range(30):
        p.push(v)
    p.pop(), p.peek(), p.len(), p.is_empty()
    attempt(p.push, 2**31)
    p.push(IndexHook(1, CallBack(p.peek)))


SORTS = ["Selection", "Insertion", "Shell", "Quick", "Merge", "Knuth", "LsdRadix"]


def sort_calls(name):
    fn = getattr(quillmere, name)
    fn(list(range(60, 0, -1)))
    fn((3, 1, 2))
    attempt(fn, [1, 2, "x"])
    attempt(fn, "abc")
    attempt(fn, [1, IndexHook(1, CallBack(lambda: fn(1)))])
    attempt(fn, [1, -5])
    attempt(fn)


def string_sort_calls(name):
    fn = getattr(quillmere, name)
    fn(["pear", "apple", "fig", "é", ""] * 5)
    attempt(fn, ["a", 3])
    attempt(fn, ["a", "\ud800"])
    attempt(fn, ("a", "b"))


def binary_search_calls():
    data = list(range(0, 200, 2))
    quillmere.Binary_search(data, 40), quillmere.Binary_search(data, 41)
    attempt(quillmere.Binary_search, data, "x")
    attempt(quillmere.Binary_search, data, IndexHook(1, lambda: 1 / 0))


def graph_calls():
    g = quillmere.Graph()
    for v in range(30):
        g.add_edge(str(v), str(v + 1))
    g.dfs("0"), g.bfs("5"), g.dfs("missing")
    attempt(g.add_edge, "a", 3)
    attempt(g.add_edge, "a", "\udfff")


def digraph_calls():
    d = quillmere.Digraph()
    for v in range(30):
        d.add_edge(v, (v + 1) % 30)
    d.dfs(0), d.bfs(3), d.topological_sort(), d.kosaraju_sharir()
    attempt(d.add_edge, -1, 2)
    d.add_edge(IndexHook(1, CallBack(d.topological_sort)), 1)


def weighted_graph_calls():
    w = quillmere.WeightedGraph()
    for v in range(20):
        w.add_edge(v, v + 1, 2)
        w.add_edge(v + 1, v, 3)
    w.dijkstra(0, 20), w.bellman_ford(0, 20), w.prim(), w.kruskal(), w.bfs_find_path(0, 20), w.ford_fulkerson(0, 20)
    attempt(w.dijkstra, 0, 99)  # ValueError: no path
    attempt(w.ford_fulkerson, 1, 1)
    n = quillmere.WeightedGraph()
    n.add_edge(0, 1, -1), n.add_edge(1, 0, -1)
    attempt(n.bellman_ford, 0, 1)  # negative cycle
    o = quillmere.WeightedGraph()
    o.add_edge(0, 1, 2**31 - 1), o.add_edge(1, 2, 1)
    attempt(o.dijkstra, 0, 2)  # fault: add with overflow
    w.add_edge(IndexHook(1, CallBack(w.prim)), 1, 1)


def trie_calls(name):
    t = getattr(quillmere, name)()
    for i in range(30):
        t.insert("key%d" % i, "value")
    t.insert("é", "x"), t.search("key3"), t.search("nope"), t.keys_with_prefix("key1"), t.keys_with_prefix("")
    attempt(t.insert, "", "empty")  # a fault for the ternary trie
    attempt(t.search, "")
    attempt(t.insert, "a", 3)
    attempt(t.search, "\ud800")


def suffix_array_calls():
    s = quillmere.SuffixArray("mississippi" * 5 + "é")
    s.get_suffix_array(), s.search("ssi"), s.search("")
    attempt(s.search, "é")  # may cut a character: a fault
    attempt(quillmere.SuffixArray, 3)


def substring_calls(name):
    fn = getattr(quillmere, name)
    args = (101,) if name == "RabinKarpSearch" else ()
    fn("abracadabra" * 10, "abra", *args)
    attempt(fn, "abc", "", *args)  # a fault for two of them
    attempt(fn, "abc", 3, *args)
    if args:
        attempt(fn, "abc", "b", 0)  # fault: remainder by zero
        attempt(fn, "abc", "b", -1)


def nfa_calls():
    State, Symbol, NFA = quillmere.State, quillmere.Symbol, quillmere.NFA
    n = NFA(State(0), [State(2)])
    n.add_state(State(5))
    n.add_transition(State(0), Symbol.char("a"), State(1))
    n.add_transition(State(1), Symbol.epsilon(), State(2))
    n.epsilon_closure([State(1)]), n.move_states([State(0)], Symbol.char("a")), n.is_accepted("a"), n.is_accepted("b")
    repr(Symbol.char("é")), repr(Symbol.epsilon())
    attempt(n.is_accepted, "\ud800")  # fault
    attempt(n.add_state, 3)
    attempt(NFA, State(0), "ab")
    attempt(Symbol.char, "ab")
    attempt(Symbol)
    attempt(State, -1)
    n.add_state(State(IndexHook(1, CallBack(lambda: n.is_accepted("a")))))


def regex_calls():
    r = quillmere.Regex("a*b.c")
    r.is_match("aaabxc"), r.is_match("zzz")
    attempt(r.is_match, 3)
    attempt(quillmere.Regex, "\ud800")


def search_tree_calls(name, *args):
    t = getattr(quillmere, name)(*args)
    for v in range(50):
        t.insert((v * 37) % 50)
    t.search(7), t.search(-1)
    attempt(t.insert, 2**31)
    t.insert(IndexHook(1, CallBack(lambda: t.search(1))))


def interval_tree_calls():
    t = quillmere.IntervalTree()
    for v in range(40):
        t.insert(v, v + 3)
    found = t.search(5, 8)
    found[0].start = 1
    attempt(setattr, found[0], "end", "x")
    attempt(delattr, found[0], "start")
    repr(found[0]), type(found[0])(1, 2)
    attempt(t.insert, 1, 2**40)


def kd_tree_calls():
    k = quillmere.KdTree(2)
    for v in range(40):
        k.insert([float(v), float(-v)])
    k.insert([1.0, 2.0, 3.0])
    attempt(k.insert, [float("nan"), 1.0])  # fault: unordered
    attempt(k.insert, [1.0])  # fault: index out of bounds
    attempt(quillmere.KdTree(0).insert, [1.0])
    attempt(quillmere.KdTree(0).insert, "x")
    k2 = quillmere.KdTree(0)
    k2.insert([1.0])
    attempt(k2.insert, [2.0])  # fault: remainder by zero


def compression_calls():
    text = "abracadabra é " * 10
    quillmere.HuffmanCodes(text), quillmere.HuffmanCodes("")
    quillmere.RunLengthDecode(quillmere.RunLengthEncode("aaabccddddd" * 5))
    codes = quillmere.LZWCompress("TOBEORNOTTOBEORTOBEORNOT" * 5)
    quillmere.LZWDecompress(codes)
    attempt(quillmere.LZWDecompress, [300])  # fault: invalid code
    attempt(quillmere.LZWDecompress, [70000])
    attempt(quillmere.LZWCompress, "é€")  # fault: beyond Latin-1
    attempt(quillmere.HuffmanCodes, "\ud800")
    attempt(quillmere.RunLengthEncode, b"ab")
    attempt(quillmere.RunLengthDecode, "a\udfff")


def geometry_calls():
    s = quillmere.LineSegment(0.0, 0.0, 3.0, 4.0)
    s.length(), s.midpoint()
    attempt(quillmere.LineSegment, 1, 2, 3, "x")
    quillmere.Convex_hull([(float(i % 7), float(i % 5)) for i in range(100)])
    attempt(quillmere.Convex_hull, [(1.0, 2.0), [1.0, 2.0]])
    attempt(quillmere.Convex_hull, [(1.0, 2.0), (1.0,)])
    attempt(quillmere.Convex_hull, [(float("nan"), 1.0), (0.0, 0.0)])  # fault
    quillmere.Simplex([[1.0, 1.0, 1.0, 0.0, 4.0], [1.0, 3.0, 0.0, 1.0, 6.0], [-3.0, -2.0, 0.0, 0.0, 0.0]]).solve()
    attempt(quillmere.Simplex, [])  # fault: index out of bounds
    attempt(quillmere.Simplex, [[1.0, 2.0], [1.0]])  # fault: shapes
    attempt(quillmere.Simplex([[1.0, float("nan")], [-1.0, 0.0]]).solve)
    attempt(quillmere.Simplex, [[1.0, "x"]])


# export name -> (subsystem, one round of calls)
SCENARIOS = {
    "UnionFind": ("containers", union_find_calls),
    "StackI32": ("containers", lambda: stack_calls(quillmere.StackI32, 7)),
    "StackF64": ("containers", lambda: stack_calls(quillmere.StackF64, 0.5)),
    "QueueI32": ("containers", lambda: queue_calls(quillmere.QueueI32, 7)),
    "QueueF64": ("containers", lambda: queue_calls(quillmere.QueueF64, 0.5)),
    "Heap": ("containers", heap_calls),
    "PriorityQueue": ("containers", priority_queue_calls),
    **{name: ("sorting", lambda name=name: sort_calls(name)) for name in SORTS},
    "MsdRadix": ("sorting", lambda: string_sort_calls("MsdRadix")),
    "RadixQuicksort": ("sorting", lambda: string_sort_calls("RadixQuicksort")),
    "Binary_search": ("sorting", binary_search_calls),
    "Graph": ("graphs", graph_calls),
    "Digraph": ("graphs", digraph_calls),
    "WeightedGraph": ("graphs", weighted_graph_calls),
    "RWayTrie": ("strings", lambda: trie_calls("RWayTrie")),
    "TernarySearchTrie": ("strings", lambda: trie_calls("TernarySearchTrie")),
    "SuffixArray": ("strings", suffix_array_calls),
    **{name: ("strings", lambda name=name: substring_calls(name))
       for name in ["BrutalForceSearch", "KMPSearch", "BoyerMooreSearch", "RabinKarpSearch"]},
    "NFA": ("automata", nfa_calls),
    "Regex": ("automata", regex_calls),
    "BinarySearchTree": ("trees", lambda: search_tree_calls("BinarySearchTree")),
    "BTree": ("trees", lambda: search_tree_calls("BTree", 3)),
    "IntervalTree": ("trees", interval_tree_calls),
    "KdTree": ("trees", kd_tree_calls),
    "HuffmanCodes": ("compression", compression_calls),
    "LineSegment": ("geometry", geometry_calls),
}
# Exports whose calls another scenario makes.
COVERED_BY = {"Heapsort": "Heap", "Symbol": "NFA", "State": "NFA", "Simplex": "LineSegment",
              "Convex_hull": "LineSegment", "RunLengthEncode": "HuffmanCodes", "RunLengthDecode": "HuffmanCodes",
              "LZWCompress": "HuffmanCodes", "LZWDecompress": "HuffmanCodes"}


def test_every_export_has_a_scenario():
    assert set(quillmere.__all__) == set(SCENARIOS) | set(COVERED_BY)


@contextlib.contextmanager
def quiet():
    """Standard output and error (the prints, the fault reports) go nowhere meanwhile."""
    saved = [os.dup(1), os.dup(2)]
    null = os.open(os.devnull, os.O_WRONLY)
    try:
        os.dup2(null, 1)
        os.dup2(null, 2)
        yield
    finally:
        os.dup2(saved[0], 1)
        os.dup2(saved[1], 2)
        for fd in saved + [null]:
            os.close(fd)


class MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in
                ["arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks", "keepcost"]]


def native_bytes():
    """Bytes the C allocator has handed out and not had back (glibc's mallinfo2)."""
    mallinfo2 = ctypes.CDLL(None).mallinfo2
    mallinfo2.restype = MallInfo2
    info = mallinfo2()
    return info.uordblks + info.hblkhd


ROUNDS = 300


def usage():
    gc.collect()
    return sys.getallocatedblocks(), 0 if UNDER_ASAN else native_bytes()


@pytest.mark.parametrize("name", SCENARIOS)
def test_repeated_calls_keep_memory_flat(name):
    _, calls = SCENARIOS[name]
    with quiet():
        for _ in range(ROUNDS // 3):  # warm-up: caches, free lists, arenas
            calls()
        blocks, native = usage()
        for _ in range(ROUNDS):
            calls()
        grown_blocks, grown_native = (after - before for after, before in zip(usage(), (blocks, native)))
    # One object, or 16 bytes, lost per round would grow them by ROUNDS, or by some 9 kB.
    assert grown_blocks < 20, grown_blocks
    assert grown_native < 4096, grown_native


# --- valgrind, with --long ---------------------------------------------------------------

VALGRIND_SCRIPT = """
import sys
sys.path.insert(0, {tests!r})
import test_leaks
test_leaks.ALLOCATIONS_MAY_FAIL = False
for name, (subsystem, calls) in test_leaks.SCENARIOS.items():
    if subsystem == {subsystem!r}:
        for _ in range(3):
            calls()
"""

# A loss record or an error report, and whether its stack passes through the module.
RECORD = re.compile(r"^==\d+== (?:\S.*)\n(?:==\d+==    .*\n)+", re.MULTILINE)


@pytest.mark.long
@pytest.mark.skipif(UNDER_ASAN, reason="valgrind cannot run a sanitized build")
@pytest.mark.skipif(shutil.which("valgrind") is None, reason="valgrind is not installed")
@pytest.mark.parametrize("subsystem", sorted({subsystem for subsystem, _ in SCENARIOS.values()}))
def test_valgrind_finds_nothing_in_the_module(subsystem, tmp_path):
    log = tmp_path / "valgrind.log"
    script = VALGRIND_SCRIPT.format(tests=os.path.dirname(__file__), subsystem=subsystem)
    env = dict(os.environ, PYTHONMALLOC="malloc")
    subprocess.run(["valgrind", "--leak-check=full", "--show-leak-kinds=definite", "--num-callers=40",
                    f"--log-file={log}", sys.executable, "-c", script],
                   env=env, check=True, timeout=1800, capture_output=True)
    records = RECORD.findall(log.read_text())
    ours = [record for record in records if "quillmere" in record and
            ("definitely lost" in record or "Invalid" in record or "uninitialised" in record)]
    assert not ours, "\n".join(ours)
