"""Deep and huge inputs, and long loops that Ctrl-C must stop.

Each deep case runs in a fresh interpreter on a thread with a small native stack: a
crash shows as a failed exit code rather than killing the test run, and any recursion
per element shows up at modest sizes.
"""

import operator
import os
import signal
import subprocess
import sys
import textwrap
import time
from functools import partial

import pytest

import quillmere
from support import UNDER_ASAN

SMALL_STACK = """
import sys
sys.path.insert(0, {tests!r})
import quillmere as q
from support import on_small_stack

def main():
{body}

on_small_stack(main, 512 * 1024)
print("ok")
"""

N = 40_000
QUADRATIC_N = 20_000  # Quick stays quadratic on these inputs: deep enough to prove a bounded stack
CASES = {
    "quick on ascending and all-equal input": f"""
        data = list(range({QUADRATIC_N}))
        assert q.Quick(data) == data
        assert q.Quick([7] * {QUADRATIC_N}) == [7] * {QUADRATIC_N}
        assert q.Quick(data[::-1]) == data
    """,
    "merge on a million values": """
        data = list(range(10**6, 0, -1))
        assert q.Merge(data) == sorted(data)
    """,
    "string radix sorts on long shared prefixes": """
        prefix = "p" * 20_000
        words = [prefix + c for c in "zyxwvu"] + [prefix, prefix[:-1]]
        assert q.MsdRadix(words) == sorted(words)
        assert q.RadixQuicksort(words) == sorted(words)
        many = ["a" * i for i in range(3000, 0, -1)]
        assert q.RadixQuicksort(many) == sorted(many)
    """,
    "digraph chain and cycle of a million vertices": """
        n = 10**6
        chain = q.Digraph()
        for v in range(n - 1):
            chain.add_edge(v, v + 1)
        assert chain.topological_sort() == list(range(n))
        assert chain.kosaraju_sharir() == [[v] for v in range(n)]
        assert chain.dfs(0) == list(range(n)) and chain.bfs(0) == list(range(n))
        cycle = q.Digraph()
        for v in range(n):
            cycle.add_edge(v, (v + 1) % n)
        components = cycle.kosaraju_sharir()
        assert len(components) == 1 and sorted(components[0]) == list(range(n))
        assert sorted(cycle.topological_sort()) == list(range(n))
    """,
    "graph and weighted graph traversals on long paths": f"""
        g = q.Graph()
        for v in range({N} - 1):
            g.add_edge(str(v), str(v + 1))
        assert g.dfs("0") == [str(v) for v in range({N})]
        assert g.bfs("0") == [str(v) for v in range({N})]
        w = q.WeightedGraph()
        for v in range({N} - 1):
            w.add_edge(v, v + 1, 1)
            w.add_edge(v + 1, v, 1)
        assert w.dijkstra(0, {N} - 1) == ({N} - 1, list(range({N})))
        assert w.bellman_ford(0, {N} - 1) == ({N} - 1, list(range({N})))
        assert len(w.kruskal()) == {N} - 1 and len(w.prim()) == {N} - 1
        assert w.bfs_find_path(0, {N} - 1) == (list(range({N})), 1)
        assert w.ford_fulkerson(0, {N} - 1) == 1
    """,
    "tries with a long key": """
        key = "k" * 100_000
        for trie in (q.RWayTrie(), q.TernarySearchTrie()):
            trie.insert(key, "v")
            trie.insert(key[:50_000], "half")
            assert trie.search(key) == "v"
            assert trie.keys_with_prefix("k" * 60_000) == {key: "v"}
            assert len(trie.keys_with_prefix("k")) == 2
            del trie
    """,
    "suffix array and substring searches on long repetitive text": """
        text = "ab" * 5_000
        sa = q.SuffixArray(text)
        assert sa.get_suffix_array()[:3] == [9998, 9996, 9994]
        assert len(sa.search("ab" * 100)) == 4901
        text = "a" * 200_000 + "b"
        assert q.BrutalForceSearch(text, "ab") == 199_999
        assert q.KMPSearch(text, "a" * 1000 + "b") == [199_000]
        assert q.BoyerMooreSearch(text, "b") == 200_000
        assert q.RabinKarpSearch(text, "aab", 101) == [199_998]
    """,
    "unbalanced trees with ascending inserts": f"""
        bst = q.BinarySearchTree()
        for v in range({N}):
            bst.insert(v)
        assert bst.search({N} - 1) and not bst.search(-1)
        del bst
        intervals = q.IntervalTree()
        for v in range({N}):
            intervals.insert(v, v + 1)
        found = intervals.search({N} - 2, {N} - 2)
        assert [(i.start, i.end) for i in found] == [({N} - 3, {N} - 2), ({N} - 2, {N} - 1)]
        del intervals
        kd = q.KdTree(2)
        for v in range({N}):
            kd.insert([float(v), float(v)])
        for v in range(0, {N}, 200):  # each descends the whole chain
            kd.insert([float(v) + 0.5, float(-v)])
        del kd
    """,
    "long chains of sets, automaton moves and heaps": """
        n = 10**6
        sets = q.UnionFind(n)
        for v in range(1, n):
            sets.union(v - 1, v)
        assert sets.same_set(0, n - 1) and sets.find(n - 1) == sets.find(0)
        states = [q.State(i) for i in range(100_001)]
        nfa = q.NFA(states[0], [states[-1]])
        epsilon = q.Symbol.epsilon()
        for a, b in zip(states, states[1:]):
            nfa.add_transition(a, epsilon, b)
        assert len(nfa.epsilon_closure([states[0]])) == 100_001
        assert nfa.is_accepted("")
        heap = q.Heap()
        heap.heapify(list(range(n)))
        assert heap.heapsort()[:3] == [n - 1, n - 2, n - 3]
        assert q.Heapsort(list(range(n))) == list(range(n - 1, -1, -1))
    """,
    "regex with long starred patterns and texts": """
        assert q.Regex("a*" * 2000 + "b").is_match("a" * 2000 + "b")
        assert not q.Regex("a*" * 2000 + "c").is_match("a" * 2000 + "b")
        assert q.Regex(".*" * 50 + "x").is_match("y" * 5000 + "x")
        assert q.Regex("a" * 100_000).is_match("a" * 100_000)
    """,
    "huffman codes with a chain-shaped tree": """
        fib = [1, 1]
        while len(fib) < 26:
            fib.append(fib[-1] + fib[-2])
        text = "".join(chr(0x4e00 + i) * f for i, f in enumerate(fib))
        codes = q.HuffmanCodes(text)
        assert len(codes) == 26
        assert max(len(code) for code in codes.values()) == 25
    """,
}


@pytest.mark.parametrize("body", CASES.values(), ids=CASES.keys())
def test_deep_input(body, run_python):
    indented = "\n".join("    " + line for line in textwrap.dedent(body).splitlines())
    result = run_python(SMALL_STACK.format(tests=os.path.dirname(__file__), body=indented))
    assert result.returncode == 0, result.stderr[-3000:]
    assert result.stdout == "ok\n"


# --- Ctrl-C ----------------------------------------------------------------------------
#
# A loop whose length the caller controls looks for signals now and then, so Ctrl-C stops
# it within a fraction of a second, however long it would run. The signal comes from the
# kernel (an interval timer whose handler is the one Ctrl-C runs, or a real SIGINT from
# another process), never from a Python thread: a Python thread cannot run at all while
# native code holds the interpreter lock.

PROMPT = 1.5 if UNDER_ASAN else 0.5  # seconds from the signal to KeyboardInterrupt


def klee_minty(n, padding):
    """A tableau on which the largest coefficient rule takes 2^n - 1 pivots, widened with
    zero columns so that each pivot takes a while."""
    rows = []
    for i in range(1, n + 1):
        row = [2.0 ** (i - j + 1) for j in range(1, i)] + [1.0] + [0.0] * (n - i)
        rows.append(row + [float(k == i) for k in range(1, n + 1)] + [0.0] * padding + [5.0 ** i])
    rows.append([-(2.0 ** (n - j)) for j in range(1, n + 1)] + [0.0] * (n + padding) + [0.0])
    return rows


def star_network(k):
    """k paths of capacity 1 from 0 to -1: k augmentations, each a search of all k branches."""
    graph = quillmere.WeightedGraph()
    for i in range(1, k + 1):
        graph.add_edge(0, i, 1)
        graph.add_edge(i, -1, 1)
    return graph


def slow_chain(n):
    """Distances settle one edge per Bellman-Ford pass: about n passes over n vertices."""
    graph = quillmere.WeightedGraph()
    for i in range(n, 0, -1):
        graph.add_edge(0, i, 0 if i == 1 else 10**6)
    for i in range(1, n):
        graph.add_edge(i, i + 1, -1)
    return graph


def busy_state(transitions):
    """An automaton whose start state has `transitions` copies of one loop on "a": a run
    reads all of them for every character, with a single state in its set."""
    nfa = quillmere.NFA(quillmere.State(0), [quillmere.State(1)])
    loop = quillmere.Symbol.char("a")
    for _ in range(transitions):
        nfa.add_transition(quillmere.State(0), loop, quillmere.State(0))
    return nfa


def hub_reexpanded(feeders, spokes):
    """Negative weights reach the hub -1 at a lower cost from each feeder in turn, so
    dijkstra expands it once per feeder; its spokes lead to vertices already cheaper,
    so those expansions only read edges and push nothing."""
    graph = quillmere.WeightedGraph()
    for j in range(spokes):
        graph.add_edge(0, 10**6 + j, -10**6)
        graph.add_edge(-1, 10**6 + j, 0)
    for i in range(1, feeders + 1):
        graph.add_edge(0, i, i)
        graph.add_edge(i, -1, -2 * i)
    return graph


def shell_worst_case(n):
    """The larger half on even positions: every gap but the last sorts nothing."""
    data = [0] * n
    data[0::2], data[1::2] = range(n // 2, n), range(n // 2)
    return data


# name: builds the input, then gives the long call
LONG_RUNS = {
    "quick sort of sorted input": lambda: partial(quillmere.Quick, list(range(400_000))),
    "shell sort of its worst case": lambda: partial(quillmere.Shell, shell_worst_case(2**19)),
    "simplex on a wide Klee-Minty tableau": lambda: quillmere.Simplex(klee_minty(16, 400_000)).solve,
    "ford-fulkerson on a wide star": lambda: partial(star_network(300_000).ford_fulkerson, 0, -1),
    "bellman-ford settling one edge per pass": lambda: partial(slow_chain(60_000).bellman_ford, 0, 60_000),
    "brute force search of a near miss": lambda: partial(
        quillmere.BrutalForceSearch, "a" * 2_000_000, "a" * 500_000 + "b"),
    "boyer-moore search of a near miss": lambda: partial(
        quillmere.BoyerMooreSearch, "a" * 2_000_000, "a" * 500_000 + "ba"),
    "rabin-karp search where every window is compared": lambda: partial(
        quillmere.RabinKarpSearch, "a" * 2_000_000, "a" * 500_000 + "b", 1),
    "automaton run through a state with many transitions": lambda: partial(
        busy_state(400_000).is_accepted, "a" * 1_000_000),
    "dijkstra expanding a wide hub again and again": lambda: partial(
        hub_reexpanded(50_000, 500_000).dijkstra, 0, -2),
}


def interrupt(run, after=0.2):
    """Runs `run` with what Ctrl-C runs arriving `after` seconds in; gives the seconds
    from then to the KeyboardInterrupt."""
    previous = signal.signal(signal.SIGALRM, signal.default_int_handler)
    start = time.monotonic()
    try:
        signal.setitimer(signal.ITIMER_REAL, after)
        with pytest.raises(KeyboardInterrupt):
            run()
        return time.monotonic() - start - after
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)


@pytest.mark.parametrize("make", LONG_RUNS.values(), ids=LONG_RUNS.keys())
def test_ctrl_c_stops_a_long_run(make):
    assert interrupt(make()) < PROMPT


def test_an_interrupted_heapsort_leaves_the_heap_that_its_pops_left():
    n = 2**22
    heap = quillmere.Heap()
    heap.heapify([i * 2654435761 % n for i in range(n)])  # a permutation of range(n)
    assert interrupt(heap.heapsort) < PROMPT
    rest = heap.as_list()
    assert 0 < len(rest) < n
    assert max(rest) == len(rest) - 1 and len(set(rest)) == len(rest)  # the largest were popped
    assert all(map(operator.ge, rest, rest[1::2])) and all(map(operator.ge, rest, rest[2::2]))  # parent >= child
    assert heap.pop() == len(rest) - 1


def test_a_real_sigint_stops_a_flow_and_keeps_its_augmentations():
    k = 300_000
    graph = star_network(k)
    # A background job inherits SIGINT ignored; the test wants what Ctrl-C runs.
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    sender = subprocess.Popen([sys.executable, "-c", "import os, signal, time; time.sleep(0.5); "
                                                     f"os.kill({os.getpid()}, signal.SIGINT)"])
    try:
        with pytest.raises(KeyboardInterrupt):
            graph.ford_fulkerson(0, -1)
    finally:
        sender.wait()
        signal.signal(signal.SIGINT, previous)
    assert graph.bfs_find_path(0, 1) == ([], 0)  # the first branch stays saturated
    assert graph.bfs_find_path(0, k) == ([0, k], 1)  # the last one was never reached
