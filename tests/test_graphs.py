"""Graph, Digraph (and the module `digraph`) and WeightedGraph."""

import collections

import networkx as nx
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import quillmere
from quillmere import Digraph, Graph, WeightedGraph
from support import (
    I32_MAX, I32_MIN, U64_MAX, UNDER_ASAN, BinaryHeap, IndexHook, breadth_first, cheapest_first, depth_first,
    panic_message,
)

NEGATIVE_CYCLE = "Graph contains a negative weight cycle"

# Property runs are cheap but can be slow under the sanitizers.
relaxed = settings(deadline=None)


def build(cls, edges):
    graph = cls()
    for edge in edges:
        graph.add_edge(*edge)
    return graph


def output(run_python, code):
    """The standard output of `code` run in a fresh interpreter, which must succeed."""
    done = run_python(code)
    assert done.returncode == 0, done.stderr
    return done.stdout


# ---------------------------------------------------------------- Python references

def adjacency(edges):
    adj = {}
    for u, v, *rest in edges:
        adj.setdefault(u, []).append((v, *rest))
    return adj


def vertex_count(adj):
    return len(set(adj) | {v for pairs in adj.values() for v, *_ in pairs})


def ref_dijkstra(adj, start, end):
    n = vertex_count(adj)
    dist, previous = {start: 0}, {}
    heap = BinaryHeap(cheapest_first)
    heap.push((0, start, 0))
    while (entry := heap.pop()) is not None:
        cost, node, edges = entry
        if node == end:
            path = [end]
            while path[-1] in previous:
                if len(path) == n:
                    raise ValueError(NEGATIVE_CYCLE)
                path.append(previous[path[-1]])
            return cost, path[::-1]
        if cost > dist.get(node, I32_MAX):
            continue
        for nxt, weight in adj.get(node, []):
            next_cost = cost + weight
            assert I32_MIN <= next_cost <= I32_MAX
            if next_cost < dist.get(nxt, I32_MAX):
                if edges + 1 >= n:
                    raise ValueError(NEGATIVE_CYCLE)
                dist[nxt], previous[nxt] = next_cost, node
                heap.push((next_cost, nxt, edges + 1))
    raise ValueError("No path found")


def ref_shortest_cost(adj, start, end):
    """Plain Bellman-Ford: the least cost, or the error it should give."""
    vertices = set(adj) | {v for pairs in adj.values() for v, _ in pairs} | {start}
    dist = {v: None for v in vertices}
    dist[start] = 0
    edges = [(u, v, w) for u, pairs in adj.items() for v, w in pairs]
    for _ in range(len(vertices)):
        for u, v, w in edges:
            if dist[u] is not None and (dist[v] is None or dist[u] + w < dist[v]):
                dist[v] = dist[u] + w
    for u, v, w in edges:
        if dist[u] is not None and dist[u] + w < dist[v]:
            return NEGATIVE_CYCLE
    if end not in dist or dist[end] is None:
        return "No path found"
    return dist[end]


def ref_prim(adj, start):
    visited, tree = {start}, []
    heap = BinaryHeap(cheapest_first)
    for nxt, weight in adj[start]:
        heap.push((weight, nxt, start))
    while (entry := heap.pop()) is not None:
        cost, node, frm = entry
        if node in visited:
            continue
        visited.add(node)
        tree.append((frm, node, cost))
        for nxt, weight in adj.get(node, []):
            if nxt not in visited:
                heap.push((weight, nxt, node))
    return tree


class FlowModel:
    """Arrays of pairs as the graph keeps them, with bfs_find_path and ford_fulkerson."""

    def __init__(self, edges):
        self.adj = {}
        for u, v, c in edges:
            self.adj.setdefault(u, []).append([v, c])

    def search(self, source, sink):
        queue, visited = collections.deque([source]), {source}
        parent, flow = {}, {source: I32_MAX}
        while queue:
            current = queue.popleft()
            if current == sink:
                break
            for index, (nxt, capacity) in enumerate(self.adj.get(current, [])):
                if nxt not in visited and capacity > 0:
                    visited.add(nxt)
                    parent[nxt] = (current, index)
                    flow[nxt] = min(flow[current], capacity)
                    queue.append(nxt)
        if sink not in visited:
            return [], 0, []
        path, used = [sink], []
        while path[-1] != source:
            u, index = parent[path[-1]]
            used.append((u, index, path[-1]))
            path.append(u)
        return path[::-1], flow[sink], used

    def ford_fulkerson(self, source, sink):
        total = 0
        while True:
            _, flow, used = self.search(source, sink)
            if flow == 0:
                return total
            total += flow
            for u, index, v in used:
                self.adj[u][index][1] -= flow
                for pair in self.adj.get(v, []):
                    if pair[0] == u:
                        pair[1] += flow
                        break


# ---------------------------------------------------------------- the three classes

CLASS_DOCS = [
    (Graph, "Represents a graph using an adjacency list."),
    (Digraph, ""),
    (WeightedGraph, ""),
]


@pytest.mark.parametrize("cls, doc", CLASS_DOCS)
def test_class_surface(cls, doc):
    assert cls.__doc__ == doc
    assert cls.__text_signature__ == "()"
    assert cls.__module__ == "builtins"
    with pytest.raises(TypeError, match=rf"^{cls.__name__}\.__new__\(\) takes 0 positional arguments but 1 was given$"):
        cls(1)


METHOD_DOCS = [
    (Graph.add_edge, "($self, src, dst)", "Add an edge to the graph.", None),
    (Digraph.dfs, "($self, start)", "Perform", None),
    (Digraph.topological_sort, "($self)", "Perform", None),
    (Graph.dfs, "($self, start)", "Perform a Depth-First Search (DFS) starting from a given vertex.",
     "A list of vertices in the order they were visited."),
    (Graph.bfs, "($self, start)", "Perform a Breadth-First Search (BFS) starting from a given vertex.",
     "A list of vertices in the order they were visited."),
    (WeightedGraph.add_edge, "($self, from_node, to_node, weight)", "Add an edge to the graph\n", None),
    (WeightedGraph.dijkstra, "($self, start, end)", "Find the shortest path using Dijkstra's algorithm\n",
     "tuple: A tuple containing the total cost and the path (as a list of nodes)"),
    (WeightedGraph.bellman_ford, "($self, start, end)", "Find the shortest path using Bellman-Ford algorithm\n",
     "tuple: A tuple containing the total cost and the path (as a list of nodes)"),
    (WeightedGraph.prim, "($self)", "Find the Minimum Spanning Tree using Prim's algorithm\n",
     "list: A list of tuples representing the edges in the MST (from_node, to_node, weight)"),
    (WeightedGraph.kruskal, "($self)", "Find the Minimum Spanning Tree using Kruskal's algorithm\n",
     "list: A list of tuples representing the edges in the MST (from_node, to_node, weight)"),
    (WeightedGraph.ford_fulkerson, "($self, source, sink)", "Find the maximum flow using Ford-Fulkerson algorithm\n",
     "int: The maximum flow from source to sink"),
]


@pytest.mark.parametrize("method, signature, first, last", METHOD_DOCS)
def test_method_docs(method, signature, first, last):
    assert method.__text_signature__ == signature
    assert method.__doc__.startswith(first)
    if last is not None:
        assert method.__doc__.endswith(last)


@pytest.mark.parametrize("method", [WeightedGraph.add_edge, WeightedGraph.dijkstra, WeightedGraph.bellman_ford,
                                    WeightedGraph.ford_fulkerson])
def test_weighted_graph_args_sections(method):
    params = method.__text_signature__[len("($self, "):-1].split(", ")
    assert "\nArgs:\n" in method.__doc__
    for name in params:
        assert f"{name} (int): The " in method.__doc__


DIGRAPH_DOCS = [
    (Digraph.add_edge,
     "Add an edge from node u to node v.\n\nParameters:\nu (int): The start node.\nv (int): The end node."),
    (Digraph.dfs, "Perform Depth-First Search (DFS) starting from a node.\n\nParameters:\n"
                  "start (int): The start node.\n\nReturns:\nList[int]: The nodes visited in DFS order."),
    (Digraph.bfs, "Perform Breadth-First Search (BFS) starting from a node.\n\nParameters:\n"
                  "start (int): The start node.\n\nReturns:\nList[int]: The nodes visited in BFS order."),
    (Digraph.topological_sort,
     "Perform topological sort on the graph.\n\nReturns:\nList[int]: The nodes in topological order."),
    (Digraph.kosaraju_sharir, "Perform Kosaraju-Sharir algorithm to find strongly connected components.\n\n"
                              "Returns:\nList[List[int]]: A list of strongly connected components."),
]


@pytest.mark.parametrize("method, doc", DIGRAPH_DOCS)
def test_digraph_docs_in_full(method, doc):
    assert method.__doc__ == doc


def test_bfs_find_path_has_only_a_signature():
    assert WeightedGraph.bfs_find_path.__doc__ is None
    assert WeightedGraph.bfs_find_path.__text_signature__ == "($self, source, sink)"


ARGUMENT_ERRORS = [
    (lambda: Graph().add_edge(1, "a"), TypeError, "argument 'src': 'int' object cannot be converted to 'PyString'"),
    (lambda: Graph().add_edge("a", 1), TypeError, "argument 'dst': 'int' object cannot be converted to 'PyString'"),
    (lambda: Graph().dfs(b"a"), TypeError, "argument 'start': 'bytes' object cannot be converted to 'PyString'"),
    (lambda: Graph().bfs(None), TypeError, "argument 'start': 'NoneType' object cannot be converted to 'PyString'"),
    (lambda: Digraph().add_edge(-1, 0), OverflowError, "can't convert negative int to unsigned"),
    (lambda: Digraph().add_edge(0, 2**64), OverflowError, "int too big to convert"),
    (lambda: Digraph().add_edge(1.0, 0), TypeError, "argument 'u': 'float' object cannot be interpreted as an integer"),
    (lambda: Digraph().dfs("0"), TypeError, "argument 'start': 'str' object cannot be interpreted as an integer"),
    (lambda: WeightedGraph().add_edge(2**31, 0, 0), OverflowError, "out of range integral type conversion attempted"),
    (lambda: WeightedGraph().add_edge(0, I32_MIN - 1, 0), OverflowError,
     "out of range integral type conversion attempted"),
    (lambda: WeightedGraph().add_edge(0, 0, 2**63), OverflowError, "Python int too large to convert to C long"),
    (lambda: WeightedGraph().add_edge(0, 0, 1.5), TypeError,
     "argument 'weight': 'float' object cannot be interpreted as an integer"),
    (lambda: WeightedGraph().add_edge(1.5, 2**40, "x"), TypeError,
     "argument 'from_node': 'float' object cannot be interpreted as an integer"),
    (lambda: WeightedGraph().dijkstra(0, end=None), TypeError,
     "argument 'end': 'NoneType' object cannot be interpreted as an integer"),
    (lambda: WeightedGraph().ford_fulkerson(0), TypeError,
     "WeightedGraph.ford_fulkerson() missing 1 required positional argument: 'sink'"),
    (lambda: WeightedGraph().prim(1), TypeError, "WeightedGraph.prim() takes no arguments (1 given)"),
    (lambda: Digraph().kosaraju_sharir(1), TypeError, "Digraph.kosaraju_sharir() takes no arguments (1 given)"),
]


@pytest.mark.parametrize("call, error, message", ARGUMENT_ERRORS)
def test_argument_errors(call, error, message):
    with pytest.raises(error) as excinfo:
        call()
    assert type(excinfo.value) is error
    assert str(excinfo.value) == message


def test_failed_add_edge_changes_nothing():
    graph = Graph()
    with pytest.raises(UnicodeEncodeError, match="^'utf-8' codec can't encode"):
        graph.add_edge("a", "\ud800")
    assert graph.dfs("a") == ["a"]
    digraph = Digraph()
    with pytest.raises(OverflowError):
        digraph.add_edge(0, -1)
    assert digraph.topological_sort() == []
    weighted = WeightedGraph()
    with pytest.raises(TypeError):
        weighted.add_edge(5, 6, 1.5)
    assert weighted.kruskal() == [] and weighted.prim() == []


def test_borrow_conflicts_through_index():
    graph = build(WeightedGraph, [(0, 1, 1)])
    reads = IndexHook(1, lambda: graph.dijkstra(0, 1))
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        graph.add_edge(reads, 2, 3)
    with pytest.raises(RuntimeError, match="^Already mutably borrowed$"):
        graph.ford_fulkerson(0, reads)
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        graph.dijkstra(IndexHook(1, lambda: graph.add_edge(7, 8, 1)), 1)
    digraph = Digraph()
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        digraph.bfs(IndexHook(0, lambda: digraph.add_edge(1, 2)))
    # Every borrow was released and nothing changed.
    assert graph.kruskal() == [(0, 1, 1)]
    with pytest.raises(ValueError, match="^No path found$"):
        graph.dijkstra(7, 8)
    assert digraph.topological_sort() == []


# ---------------------------------------------------------------- the module `digraph`

# The side module is loaded from the main module's file; test_binding covers loading it after quillmere.
LOAD_DIGRAPH = f"""
import importlib.machinery, importlib.util
def load_digraph():
    path = {quillmere.__file__!r}
    loader = importlib.machinery.ExtensionFileLoader("digraph", path)
    return importlib.util.module_from_spec(importlib.util.spec_from_file_location("digraph", path, loader=loader))
"""


def test_digraph_module_imported_first(run_python):
    out = output(run_python, LOAD_DIGRAPH + """
digraph = load_digraph()
import quillmere
print(digraph.__all__, digraph.Digraph is quillmere.Digraph, load_digraph() is digraph,
      quillmere.__all__.count("Digraph"))
""")
    assert out == "['Digraph'] True True 1\n"


def test_digraph_module_refuses_a_second_interpreter(run_python):
    in_subinterpreter = LOAD_DIGRAPH + """
try:
    load_digraph()
except ImportError as error:
    print("ImportError", "sub-interpreters" in str(error))
"""
    out = output(run_python, LOAD_DIGRAPH + f"""
import _xxsubinterpreters as interpreters
load_digraph()
interpreters.run_string(interpreters.create(isolated=False), {in_subinterpreter!r})
""")
    assert out == "ImportError True\n"


# ---------------------------------------------------------------- Graph

def ref_graph_searches(edges, start):
    adj = {}
    for a, b in edges:
        adj.setdefault(a, []).append(b)
        adj.setdefault(b, []).append(a)
    neighbours = lambda v: adj.get(v, [])  # noqa: E731
    return depth_first(neighbours, start), breadth_first(neighbours, start)


GRAPH_CASES = [
    ([("A", "B"), ("A", "C"), ("B", "D")], "A", ["A", "C", "B", "D"], ["A", "B", "C", "D"]),
    ([], "x", ["x"], ["x"]),
    ([("a", "a")], "a", ["a"], ["a"]),
    ([("a", "b"), ("a", "b")], "b", ["b", "a"], ["b", "a"]),
    ([("a", "b"), ("c", "d")], "c", ["c", "d"], ["c", "d"]),
    ([("", "\0"), ("\0", "a\0b"), ("A", "a")], "", ["", "\0", "a\0b"], ["", "\0", "a\0b"]),
    ([("é", "e"), ("e", "E")], "E", ["E", "e", "é"], ["E", "e", "é"]),
]


@pytest.mark.parametrize("edges, start, dfs, bfs", GRAPH_CASES)
def test_graph_searches(edges, start, dfs, bfs):
    graph = build(Graph, edges)
    assert graph.dfs(start) == dfs
    assert graph.bfs(start) == bfs


def test_graph_dfs_visits_from_the_latest_push():
    # 1 is pushed by 0, then again by 2: it is visited from 2, after 2's other neighbour.
    graph = build(Graph, [("0", "1"), ("0", "2"), ("2", "3"), ("2", "1")])
    assert graph.dfs("0") == ["0", "2", "1", "3"]


def test_graph_long_names():
    name = "x" * 1_000_000
    graph = build(Graph, [(name, name + "y"), (name + "y", "")])
    assert graph.bfs(name) == [name, name + "y", ""]


names = st.sampled_from(["a", "b", "c", "d", "e", "f", "", "\0"])


@relaxed
@given(st.lists(st.tuples(names, names), max_size=25), names)
def test_graph_matches_reference(edges, start):
    graph = build(Graph, edges)
    assert (graph.dfs(start), graph.bfs(start)) == ref_graph_searches(edges, start)


# ---------------------------------------------------------------- Digraph

def ref_digraph_searches(edges, start):
    adj = adjacency(edges)
    successors = lambda v: [w for (w,) in adj.get(v, [])]  # noqa: E731
    return depth_first(lambda v: reversed(successors(v)), start), breadth_first(successors, start)


def ref_walk(neighbours, root, visited, entered, finished):
    """Depth-first from `root`, each vertex's neighbours tried in order: the pre-order
    goes to `entered`, the post-order to `finished`."""
    visited.add(root)
    entered.append(root)
    stack = [(root, iter(neighbours[root]))]
    while stack:
        vertex, rest = stack[-1]
        for n in rest:
            if n not in visited:
                visited.add(n)
                entered.append(n)
                stack.append((n, iter(neighbours[n])))
                break
        else:
            stack.pop()
            finished.append(vertex)


def ref_digraph_orders(edges):
    """The topological order and the Kosaraju-Sharir components, over the vertices in
    order of first appearance and each vertex's edges in the order added."""
    vertices = list(dict.fromkeys(v for edge in edges for v in edge))
    forward, backward = {v: [] for v in vertices}, {v: [] for v in vertices}
    for u, v in edges:
        forward[u].append(v)
    for u in vertices:
        for v in forward[u]:
            backward[v].append(u)
    visited, finished = set(), []
    for v in vertices:
        if forward[v] and v not in visited:
            ref_walk(forward, v, visited, [], finished)
    visited, components = set(), []
    for v in reversed(finished):
        if v not in visited:
            components.append([])
            ref_walk(backward, v, visited, components[-1], [])
    return finished[::-1], components


DIGRAPH_CASES = [
    ([], 5, [5], [5], [], []),
    ([(0, 1), (0, 2), (1, 3)], 0, [0, 1, 3, 2], [0, 1, 2, 3], [0, 2, 1, 3], [[0], [2], [1], [3]]),
    ([(0, 1), (0, 2), (1, 3)], 9, [9], [9], [0, 2, 1, 3], [[0], [2], [1], [3]]),
    ([(1, 2), (2, 3)], 1, [1, 2, 3], [1, 2, 3], [1, 2, 3], [[1], [2], [3]]),
    ([(4, 4)], 4, [4], [4], [4], [[4]]),
    ([(0, U64_MAX), (U64_MAX, 0)], U64_MAX, [U64_MAX, 0], [U64_MAX, 0], None, None),
]


@pytest.mark.parametrize("edges, start, dfs, bfs, order, components", DIGRAPH_CASES)
def test_digraph_cases(edges, start, dfs, bfs, order, components):
    graph = build(Digraph, edges)
    assert graph.dfs(start) == dfs
    assert graph.bfs(start) == bfs
    if order is not None:
        assert graph.topological_sort() == order
        assert graph.kosaraju_sharir() == components


def test_digraph_cycle_orders():
    graph = build(Digraph, [(0, 1), (1, 0), (1, 2)])
    assert graph.topological_sort() in ([0, 1, 2], [1, 2, 0])
    assert graph.kosaraju_sharir() in ([[0, 1], [2]], [[1, 0], [2]])


def check_orders(edges, order, components):
    vertices = {v for edge in edges for v in edge}
    assert sorted(order) == sorted(vertices)
    assert sorted(v for c in components for v in c) == sorted(vertices)
    reference = nx.DiGraph()
    reference.add_nodes_from(vertices)
    reference.add_edges_from(edges)
    assert sorted(map(sorted, components)) == sorted(map(sorted, nx.strongly_connected_components(reference)))
    where = {v: i for i, c in enumerate(components) for v in c}
    position = {v: i for i, v in enumerate(order)}
    for u, v in edges:
        assert where[u] <= where[v]  # a component precedes every component its edges enter
        if nx.is_directed_acyclic_graph(reference):
            assert position[u] < position[v]


small = st.integers(0, 9)


@relaxed
@given(st.lists(st.tuples(small, small), max_size=30), small)
def test_digraph_matches_reference(edges, start):
    graph = build(Digraph, edges)
    assert (graph.dfs(start), graph.bfs(start)) == ref_digraph_searches(edges, start)
    check_orders(edges, graph.topological_sort(), graph.kosaraju_sharir())


@relaxed
@given(st.lists(st.tuples(small, small).filter(lambda e: e[0] < e[1]), max_size=30))
def test_digraph_dag_order(edges):
    graph = build(Digraph, edges)
    check_orders(edges, graph.topological_sort(), graph.kosaraju_sharir())


@relaxed
@given(st.lists(st.tuples(st.integers(0, 15), st.integers(0, 15)), max_size=80), st.data())
def test_digraph_orders_match_reference_exactly(edges, data):
    # Orders read before more edges arrive must not outlive them.
    split = data.draw(st.integers(0, len(edges)))
    graph = build(Digraph, edges[:split])
    assert (graph.topological_sort(), graph.kosaraju_sharir()) == ref_digraph_orders(edges[:split])
    for edge in edges[split:]:
        graph.add_edge(*edge)
    assert (graph.topological_sort(), graph.kosaraju_sharir()) == ref_digraph_orders(edges)


# ---------------------------------------------------------------- WeightedGraph: shortest paths

TIE_EDGES = [(0, 1, 1), (0, 2, 1), (0, 3, 1), (0, 4, 1), (2, 9, 1), (3, 9, 1)]

SHORTEST_PATH_CASES = [
    # edges, start, end, dijkstra, bellman_ford (None: same as dijkstra)
    (TIE_EDGES, 0, 9, (2, [0, 3, 9]), "cost 2"),
    ([], 4, 4, (0, [4]), None),
    ([], 4, 5, "No path found", None),
    ([(1, 2, 5)], 1, 2, (5, [1, 2]), None),
    ([(1, 2, 5)], 2, 1, "No path found", None),
    ([(1, 2, 5)], 3, 3, (0, [3]), None),
    ([(1, 2, 4), (1, 3, 1), (3, 2, 2)], 1, 2, (3, [1, 3, 2]), None),
    ([(1, 2, 9), (1, 2, 4), (1, 2, 6)], 1, 2, (4, [1, 2]), None),
    ([(1, 2, 2), (2, 3, -1), (1, 3, 3)], 1, 3, (1, [1, 2, 3]), None),
    ([(1, 2, 1), (2, 3, 1), (3, 2, -3)], 1, 1, (0, [1]), NEGATIVE_CYCLE),
    ([(1, 2, 1), (2, 3, 1), (3, 2, -3)], 1, 3, (2, [1, 2, 3]), NEGATIVE_CYCLE),
    ([(1, 2, 1), (2, 3, 1), (3, 2, -3)], 1, 5, NEGATIVE_CYCLE, None),
    ([(2, 3, 1), (3, 2, -3), (1, 4, 1)], 1, 2, "No path found", None),
    ([(0, 0, -18), (0, 1, -19)], 0, 1, NEGATIVE_CYCLE, None),
    ([(0, 1, I32_MAX)], 0, 1, "No path found", None),
    ([(0, 1, I32_MAX - 1), (1, 2, 1)], 0, 2, "No path found", None),
    ([(0, 1, I32_MIN), (1, 2, I32_MAX)], 0, 2, (-1, [0, 1, 2]), None),
    ([(0, 1, 30), (0, 1, 20), (0, 1, 10)], 0, 1, (10, [0, 1]), None),
    ([(0, 1, 5), (1, 2, -2), (0, 2, 4)], 0, 2, (4, [0, 2]), (3, [0, 1, 2])),
]


@pytest.mark.parametrize("edges, start, end, dijkstra, bellman_ford", SHORTEST_PATH_CASES)
def test_shortest_paths(edges, start, end, dijkstra, bellman_ford):
    graph = build(WeightedGraph, edges)
    for method, expected in [(graph.dijkstra, dijkstra), (graph.bellman_ford, bellman_ford or dijkstra)]:
        if isinstance(expected, str) and not expected.startswith("cost"):
            with pytest.raises(ValueError) as excinfo:
                method(start, end)
            assert str(excinfo.value) == expected
        elif isinstance(expected, str):
            cost, path = method(start, end)
            assert cost == int(expected.split()[1]) and path[0] == start and path[-1] == end
        else:
            assert method(start, end) == expected


OVERFLOWS = [
    [(0, 1, I32_MAX - 1), (1, 2, 2)],
    [(0, 1, I32_MIN), (1, 2, -1)],
    [(0, 1, -5), (1, 1, I32_MIN)],
]


@pytest.mark.parametrize("edges", OVERFLOWS)
@pytest.mark.parametrize("method", ["dijkstra", "bellman_ford"])
def test_path_sum_overflow(edges, method):
    graph = build(WeightedGraph, edges)
    assert panic_message(getattr(graph, method), 0, 7) == "attempt to add with overflow"
    # The instance stays usable, and unchanged.
    assert graph.dijkstra(0, 1)[1] == [0, 1]
    graph.add_edge(7, 8, 1)
    assert graph.bfs_find_path(7, 8) == ([7, 8], 1)


weights = st.integers(-3, 20)
weighted_edges = st.lists(st.tuples(small, small, weights), max_size=30)


@relaxed
@given(weighted_edges, small, small)
def test_dijkstra_matches_reference(edges, start, end):
    graph = build(WeightedGraph, edges)
    try:
        expected = ref_dijkstra(adjacency(edges), start, end)
    except ValueError as error:
        with pytest.raises(ValueError, match=f"^{error}$"):
            graph.dijkstra(start, end)
    else:
        assert graph.dijkstra(start, end) == expected


@relaxed
@given(weighted_edges, small, small)
def test_bellman_ford_matches_reference(edges, start, end):
    graph = build(WeightedGraph, edges)
    adj = adjacency(edges)
    expected = ref_shortest_cost(adj, start, end)
    if isinstance(expected, str):
        with pytest.raises(ValueError, match=f"^{expected}$"):
            graph.bellman_ford(start, end)
        return
    cost, path = graph.bellman_ford(start, end)
    assert cost == expected and path[0] == start and path[-1] == end
    assert sum(min(w for v, w in adj[a] if v == b) for a, b in zip(path, path[1:])) == cost


@relaxed
@given(st.lists(st.tuples(small, small, st.integers(0, 20)), max_size=30), small, small)
def test_dijkstra_finds_least_costs(edges, start, end):
    graph = build(WeightedGraph, edges)
    expected = ref_shortest_cost(adjacency(edges), start, end)
    if isinstance(expected, str):
        with pytest.raises(ValueError, match=f"^{expected}$"):
            graph.dijkstra(start, end)
    else:
        assert graph.dijkstra(start, end)[0] == expected


# ---------------------------------------------------------------- WeightedGraph: spanning trees

TRIANGLE = [(1, 2, 1), (2, 1, 1), (2, 3, 2), (3, 2, 2), (1, 3, 3), (3, 1, 3)]

SPANNING_CASES = [
    # edges, kruskal, prim for each possible start
    ([], [], {None: []}),
    (TRIANGLE, [(1, 2, 1), (2, 3, 2)],
     {1: [(1, 2, 1), (2, 3, 2)], 2: [(2, 1, 1), (2, 3, 2)], 3: [(3, 2, 2), (2, 1, 1)]}),
    ([(1, 2, 7), (2, 1, 7)], [(1, 2, 7)], {1: [(1, 2, 7)], 2: [(2, 1, 7)]}),
    ([(1, 2, 7)], [(1, 2, 7)], {1: [(1, 2, 7)]}),
    ([(3, 1, 7)], [], {3: [(3, 1, 7)]}),
    ([(1, 2, 5), (2, 1, 5), (3, 4, I32_MIN), (4, 3, I32_MIN)], [(3, 4, I32_MIN), (1, 2, 5)],
     {1: [(1, 2, 5)], 2: [(2, 1, 5)], 3: [(3, 4, I32_MIN)], 4: [(4, 3, I32_MIN)]}),
    ([(5, 5, -1), (5, 6, 2)], [(5, 6, 2)], {5: [(5, 6, 2)]}),
]


@pytest.mark.parametrize("edges, kruskal, prim", SPANNING_CASES)
def test_spanning_trees(edges, kruskal, prim):
    graph = build(WeightedGraph, edges)
    assert graph.kruskal() == kruskal
    result = graph.prim()
    assert result in prim.values()


def test_prim_names_the_chosen_edge():
    # 3 joins over 2-3 (weight 1), although 3's first tree neighbour is 1.
    edges = [(1, 2, 1), (2, 1, 1), (3, 1, 10), (1, 3, 10), (2, 3, 1), (3, 2, 1)]
    graph = build(WeightedGraph, edges)
    assert graph.prim() == ref_prim(adjacency(edges), graph.prim()[0][0])
    assert {(frm, to) for frm, to, _ in graph.prim()} <= {(u, v) for u, v, _ in edges}


def undirected(edges):
    return [e for u, v, w in edges for e in [(u, v, w), (v, u, w)]]


def forest_weight(edges):
    reference = nx.Graph()
    for u, v, w in edges:
        if not reference.has_edge(u, v) or reference[u][v]["weight"] > w:
            reference.add_edge(u, v, weight=w)
    return nx.minimum_spanning_tree(reference).size(weight="weight")


@relaxed
@given(st.lists(st.tuples(small, small, weights), max_size=25), st.booleans())
def test_spanning_trees_match_references(edges, both_ways):
    edges = undirected(edges) if both_ways else edges
    graph = build(WeightedGraph, edges)
    adj = adjacency(edges)

    tree = graph.prim()
    if tree:
        assert tree[0][0] in adj
        assert tree == ref_prim(adj, tree[0][0])
    else:
        assert any(ref_prim(adj, key) == [] for key in adj) or not adj

    forest = graph.kruskal()
    taken = [(u, v, w) for u, v, w in edges if u < v]
    assert [w for *_, w in forest] == sorted(w for *_, w in forest)
    assert sum(w for *_, w in forest) == forest_weight(taken)
    assert collections.Counter(forest) <= collections.Counter(taken)
    vertices = {v for u, w, _ in taken for v in (u, w)}
    assert len(forest) == len(vertices) - nx.number_connected_components(nx.Graph([(u, v) for u, v, _ in taken]))


# ---------------------------------------------------------------- WeightedGraph: maximum flow

CLASSIC = [(1, 2, 3), (2, 1, 0), (1, 3, 2), (3, 1, 0), (2, 3, 1), (3, 2, 0), (2, 4, 2), (4, 2, 0), (3, 4, 3), (4, 3, 0)]
CLASSIC_RESIDUAL = {1: [[2, 0], [3, 0]], 2: [[1, 3], [3, 0], [4, 0]], 3: [[1, 2], [2, 1], [4, 0]],
                    4: [[2, 2], [3, 3]]}


def observe(graph, vertices):
    """What the methods show of the pairs: every search result between the vertices."""
    seen = []
    for s in vertices:
        for t in vertices:
            seen.append(graph.bfs_find_path(s, t))
            try:
                seen.append(graph.dijkstra(s, t))
            except ValueError as error:
                seen.append(str(error))
    return seen


def model_graph(model):
    return build(WeightedGraph, [(u, v, c) for u, pairs in model.adj.items() for v, c in pairs])


def test_classic_network():
    graph = build(WeightedGraph, CLASSIC)
    assert graph.bfs_find_path(1, 4) == ([1, 2, 4], 2)
    assert graph.ford_fulkerson(1, 4) == 5
    model = FlowModel(CLASSIC)
    assert model.ford_fulkerson(1, 4) == 5 and model.adj == CLASSIC_RESIDUAL
    assert observe(graph, range(1, 5)) == observe(model_graph(model), range(1, 5))
    assert graph.bfs_find_path(1, 4) == ([], 0)
    assert graph.ford_fulkerson(1, 4) == 0
    assert graph.bfs_find_path(2, 1) == ([2, 1], 3)


FLOW_CASES = [
    # edges, source, sink, bfs_find_path before, ford_fulkerson, then kruskal and bfs_find_path(sink, source)
    ([(1, 2, 5)], 1, 2, ([1, 2], 5), 5, [(1, 2, 0)], ([], 0)),
    ([(1, 2, 5), (2, 1, 0)], 1, 2, ([1, 2], 5), 5, [(1, 2, 0)], ([2, 1], 5)),
    ([], 3, 3, ([3], I32_MAX), "source and sink must differ", [], ([3], I32_MAX)),
    ([(1, 2, 0), (1, 3, -4), (3, 2, 9)], 1, 2, ([], 0), 0, [(1, 3, -4), (1, 2, 0)], ([], 0)),
    ([(1, 2, 5)], 2, 1, ([], 0), 0, [(1, 2, 5)], ([1, 2], 5)),
    ([(1, 2, 5)], 1, 9, ([], 0), 0, [(1, 2, 5)], ([], 0)),
    ([(1, 2, 3), (1, 2, 4), (2, 1, 0)], 1, 2, ([1, 2], 3), 7, [(1, 2, 0)], ([2, 1], 7)),
]


@pytest.mark.parametrize("edges, source, sink, path, flow, kruskal, back", FLOW_CASES)
def test_flow_cases(edges, source, sink, path, flow, kruskal, back):
    graph = build(WeightedGraph, edges)
    assert graph.bfs_find_path(source, sink) == path
    if isinstance(flow, str):
        with pytest.raises(ValueError, match=f"^{flow}$"):
            graph.ford_fulkerson(source, sink)
    else:
        assert graph.ford_fulkerson(source, sink) == flow
    assert graph.kruskal() == kruskal
    assert graph.bfs_find_path(sink, source) == back


def test_flow_overflow_keeps_earlier_augmentations():
    graph = build(WeightedGraph, [(0, 1, I32_MAX), (0, 2, 1), (2, 1, 1)])
    assert panic_message(graph.ford_fulkerson, 0, 1) == "attempt to add with overflow"
    assert graph.bfs_find_path(0, 1) == ([0, 2, 1], 1)  # the first augmentation stayed
    graph = build(WeightedGraph, [(0, 1, 5), (1, 0, I32_MAX)])
    assert panic_message(graph.ford_fulkerson, 0, 1) == "attempt to add with overflow"
    assert graph.bfs_find_path(0, 1) == ([], 0)  # the edge was lowered before the reverse pair overflowed


flow_network = st.lists(st.tuples(st.integers(0, 6), st.integers(0, 6), st.integers(0, 12)), max_size=25)


@relaxed
@given(flow_network, st.integers(0, 6), st.integers(0, 6))
def test_flow_matches_models(edges, source, sink):
    """Any network, parallel pairs and missing reverse pairs included."""
    graph = build(WeightedGraph, edges)
    model = FlowModel(edges)
    assert graph.bfs_find_path(source, sink) == model.search(source, sink)[:2]
    if source == sink:
        return
    assert graph.ford_fulkerson(source, sink) == model.ford_fulkerson(source, sink)
    assert observe(graph, range(7)) == observe(model_graph(model), range(7))


@relaxed
@given(flow_network, st.integers(0, 6), st.integers(0, 6))
def test_flow_value_matches_edmonds_karp(edges, source, sink):
    """With one pair per direction and every reverse pair present, the total is the max flow."""
    capacity = {}
    for u, v, c in edges:
        if u != v:
            capacity[u, v] = c
            capacity.setdefault((v, u), 0)
    graph = build(WeightedGraph, [(u, v, c) for (u, v), c in capacity.items()])
    reference = nx.DiGraph()
    reference.add_nodes_from([source, sink])
    reference.add_edges_from((u, v, {"capacity": c}) for (u, v), c in capacity.items())
    if source != sink:
        expected = nx.maximum_flow_value(reference, source, sink, flow_func=nx.algorithms.flow.edmonds_karp)
        assert graph.ford_fulkerson(source, sink) == expected


# ---------------------------------------------------------------- deep, wide and looping inputs

def test_looping_inputs_end_promptly(run_python):
    out = output(run_python, """
        from quillmere import WeightedGraph
        g = WeightedGraph()
        for edge in [(0, 1, 1), (1, 2, -3), (2, 1, 1)]:
            g.add_edge(*edge)
        g.add_edge(7, 7, -18)
        g.add_edge(7, 8, -19)
        for start, end in [(0, 5), (7, 8)]:
            try:
                g.dijkstra(start, end)
            except ValueError as e:
                print(e)
        g = WeightedGraph()
        for edge in [(0, 1, 5), (0, 1, 5), (1, 0, 0)]:
            g.add_edge(*edge)
        print(g.ford_fulkerson(0, 1), g.ford_fulkerson(0, 1))
        try:
            g.ford_fulkerson(1, 1)
        except ValueError as e:
            print(e, g.bfs_find_path(1, 0))
    """)
    assert out.splitlines() == [NEGATIVE_CYCLE, NEGATIVE_CYCLE, "10 0", "source and sink must differ ([1, 0], 10)"]


DEEP = 1_000_000


def test_deep_chains(run_python):
    # test_deep_inputs runs the digraph's chain and cycle on a small native stack.
    out = output(run_python, f"""
        from quillmere import Graph, WeightedGraph
        n = {DEEP}
        chain = list(range(n))
        g = Graph()
        names = [str(i) for i in range(n)]
        for a, b in zip(names, names[1:]):
            g.add_edge(a, b)
        print(g.dfs("0") == names, g.bfs(names[-1]) == names[::-1])

        w = WeightedGraph()
        for i in range(n - 1):
            w.add_edge(i, i + 1, 1)
        print(w.dijkstra(0, n - 1) == (n - 1, chain), w.bellman_ford(0, n - 1) == (n - 1, chain),
              w.bfs_find_path(0, n - 1) == (chain, 1))
    """)
    assert out.split() == ["True"] * 5


def test_wide_vertices(run_python):
    out = output(run_python, f"""
        from quillmere import Digraph, Graph, WeightedGraph
        n = {DEEP}
        w = WeightedGraph()
        for i in range(n):
            w.add_edge(0, 1, n - i)
            w.add_edge(0, 0, i)
        w.add_edge(1, 0, 0)
        print(w.dijkstra(0, 1) == (1, [0, 1]), w.bellman_ford(0, 1) == (1, [0, 1]),
              w.prim() == [(0, 1, 1)], w.kruskal() == [(0, 1, 1)], w.bfs_find_path(0, 1) == ([0, 1], n))
        d = Digraph()
        g = Graph()
        for i in range(n):
            d.add_edge(7, 7)
            d.add_edge(7, 8)
            g.add_edge("a", "a")
        print(d.dfs(7) == [7, 8], d.bfs(7) == [7, 8], d.topological_sort() == [7, 8],
              d.kosaraju_sharir() == [[7], [8]], g.dfs("a") == ["a"], g.bfs("a") == ["a"])
    """)
    assert out.split() == ["True"] * 11


@pytest.mark.skipif(UNDER_ASAN, reason="the sanitizer's allocator has its own limits")
def test_add_edge_that_runs_out_of_memory_changes_nothing(run_python):
    out = output(run_python, """
        import resource
        from quillmere import Graph
        g = Graph()
        for _ in range(2**20):
            g.add_edge("a", "a")  # the next append to "a" needs a new 16 MiB array
        g.add_edge("b", "c")
        in_use = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
        resource.setrlimit(resource.RLIMIT_AS, (in_use + 4 * 2**20, resource.RLIM_INFINITY))
        for src, dst in [("new", "a"), ("b", "a")]:
            try:
                g.add_edge(src, dst)
            except MemoryError:
                print("MemoryError", g.bfs(src), g.bfs("c"))
    """)
    assert out.splitlines() == ["MemoryError ['new'] ['c', 'b']", "MemoryError ['b', 'c'] ['c', 'b']"]
