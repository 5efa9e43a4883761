"""A short tour of quillmere: one stop per subsystem. Run it after installing."""

import quillmere as q

print("quillmere exports", len(q.__all__), "names", flush=True)

# Containers: stacks and queues print straight to file descriptor 1, past
# Python's own buffer (hence the flush above).
stack = q.StackF64()
for value in (1, 2.5, 1e16):
    stack.push(value)
stack.print()                                   # Stack: [1.0, 2.5, 1e16]
queue = q.QueueI32()
for value in (3, 1, 2):
    queue.push(value)
print("queue pop ->", queue.pop(), "len ->", queue.len())
pq = q.PriorityQueue()
for value in (5, 1, 3):
    pq.push(value)
print("priority queue pops", [pq.pop() for _ in range(3)])
heap = q.Heap()
heap.heapify([1, 2, 3, 4, 5])
print("heap layout", heap.as_list(), "Heapsort", q.Heapsort([2, 9, 2]))
sets = q.UnionFind(5)
sets.union(0, 1)
print("0 and 1 joined:", sets.same_set(0, 1), "root of 1:", sets.find(1))

# Sorting and searching.
data = [3, -1, 2, -1, 0]
print("Quick", q.Quick(data), "Merge", q.Merge(data), "LsdRadix", q.LsdRadix([170, 45, 75, 802]))
print("MsdRadix", q.MsdRadix(["se", "sells", "sea", ""]), "Binary_search", q.Binary_search([1, 3, 5, 7], 5))
print("Knuth keeps the values:", sorted(q.Knuth([1, 2, 3])) == [1, 2, 3])

# Graphs.
graph = q.Graph()
for a, b in (("A", "B"), ("A", "C"), ("B", "D")):
    graph.add_edge(a, b)
print("dfs", graph.dfs("A"), "bfs", graph.bfs("A"))
dag = q.Digraph()
for u, v in ((0, 1), (0, 2), (1, 3)):
    dag.add_edge(u, v)
print("topological order", dag.topological_sort())
roads = q.WeightedGraph()
for u, v, w in ((1, 2, 7), (2, 1, 7), (1, 3, 2), (3, 1, 2), (3, 2, 3), (2, 3, 3)):
    roads.add_edge(u, v, w)
print("dijkstra 1 -> 2", roads.dijkstra(1, 2), "kruskal", roads.kruskal())

# String search and tries (offsets count UTF-8 bytes).
trie = q.TernarySearchTrie()
for key, value in (("cat", "1"), ("car", "2"), ("dog", "3")):
    trie.insert(key, value)
print("keys under 'ca':", sorted(trie.keys_with_prefix("ca").items()), "search 'dog':", trie.search("dog"))
print("suffix array of 'banana'", q.SuffixArray("banana").get_suffix_array())
print("KMPSearch", q.KMPSearch("abracadabra", "abra"), "BoyerMooreSearch", q.BoyerMooreSearch("abracadabra", "cad"))

# Automata and regular expressions.
s0, s1 = q.State(0), q.State(1)
nfa = q.NFA(s0, [s1])
nfa.add_transition(s0, q.Symbol.char("a"), s1)
nfa.add_transition(s1, q.Symbol.char("a"), s1)
print("NFA accepts 'aaa':", nfa.is_accepted("aaa"), "Regex a*b on 'aaab':", q.Regex("a*b").is_match("aaab"))

# Search trees.
tree = q.BinarySearchTree()
for value in (5, 3, 8):
    tree.insert(value)
intervals = q.IntervalTree()
intervals.insert(1, 5)
intervals.insert(10, 15)
print("BST has 8:", tree.search(8), "overlaps of [4, 11]:", intervals.search(4, 11))

# Compression.
text = "abracadabra"
print("Huffman", q.HuffmanCodes("aab"), "RLE", q.RunLengthEncode("aaabcc"))
print("LZW round trip:", q.LZWDecompress(q.LZWCompress(text)) == text)

# Geometry and linear programming.
segment = q.LineSegment(0.0, 0.0, 3.0, 4.0)
print("length", segment.length(), "midpoint", segment.midpoint())
print("hull", q.Convex_hull([(0.0, 0.0), (1.0, 1.0), (2.0, 0.0), (1.0, 0.5), (1.0, -1.0)]))
# maximise 3x + 2y with x + y <= 4 and x + 3y <= 6
print("simplex", q.Simplex([[1.0, 1.0, 1.0, 0.0, 4.0], [1.0, 3.0, 0.0, 1.0, 6.0], [-3.0, -2.0, 0.0, 0.0, 0.0]]).solve())
