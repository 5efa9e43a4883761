"""Inputs whose depth the caller controls, run on a thread with a small native stack.

Each case runs in a fresh interpreter, so a crash shows as a failed exit code rather
than killing the test run; the small stack makes any recursion per element show up at
modest sizes.
"""

import pytest

SMALL_STACK = """
import sys, threading
import quillmere as q

def main():
{body}

threading.stack_size(512 * 1024)
failure = []
def run():
    try:
        main()
    except BaseException as error:
        failure.append(error)
thread = threading.Thread(target=run)
thread.start()
thread.join()
if failure:
    raise failure[0]
print("ok")
"""

N = 40_000
CASES = {
    "quick on ascending and all-equal input": f"""
        data = list(range({N}))
        assert q.Quick(data) == data
        assert q.Quick([7] * {N}) == [7] * {N}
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
        assert chain.dfs(0)[-1] == n - 1 and len(chain.bfs(0)) == n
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
        assert len(w.kruskal()) == {N} - 1 and len(w.prim()) == {N} - 1
        assert w.bfs_find_path(0, {N} - 1) == (list(range({N})), 1)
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
        del kd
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
    indented = "\n".join("    " + line for line in __import__("textwrap").dedent(body).splitlines())
    result = run_python(SMALL_STACK.format(body=indented))
    assert result.returncode == 0, result.stderr[-3000:]
    assert result.stdout == "ok\n"
