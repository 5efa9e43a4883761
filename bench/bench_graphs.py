import random
from collections import defaultdict
from functools import cache

import networkx as nx
import numpy as np
import scipy.sparse
import scipy.sparse.csgraph as csgraph

import quillmere
from run import Case

FLOW_REPEATS = 7


def distinct_pairs(rng, vertices, count, keep=lambda u, v: u != v):
    pairs = set()
    while len(pairs) < count:
        u, v = rng.randrange(vertices), rng.randrange(vertices)
        if keep(u, v):
            pairs.add((u, v))
    return sorted(pairs, key=lambda _: rng.random())


def distinct_edges(rng, vertices, count):
    """Undirected edges without repeats in either direction, each in a random direction."""
    return [(u, v) if rng.random() < 0.5 else (v, u)
            for u, v in distinct_pairs(rng, vertices, count, keep=lambda u, v: u < v)]


def components(groups):
    return {frozenset(group) for group in groups}


def labelled_components(labels):
    groups = defaultdict(list)
    for vertex, label in enumerate(labels):
        groups[label].append(vertex)
    return components(groups.values())


# ---------------------------------------------------------------- against networkx


@cache
def named_edges():
    rng = random.Random(2024)
    names = [f"v{i}" for i in range(50_000)]
    return [(names[u], names[v]) for u, v in distinct_edges(rng, len(names), 200_000)]


def traverse_ours():
    edges = named_edges()
    graph = quillmere.Graph()
    add = graph.add_edge
    for u, v in edges:
        add(u, v)
    start = edges[0][0]
    return graph.dfs(start), graph.bfs(start)


def traverse_networkx():
    edges = named_edges()
    graph = nx.Graph()
    add = graph.add_edge
    for u, v in edges:
        add(u, v)
    start = edges[0][0]
    # Graph.dfs takes a vertex's last neighbour first; networkx takes the first unless told.
    last_first = lambda neighbours: reversed(list(neighbours))  # noqa: E731
    return (list(nx.dfs_preorder_nodes(graph, start, sort_neighbors=last_first)),
            [start] + [v for _, v in nx.bfs_edges(graph, start)])


@cache
def order_graphs():
    rng = random.Random(2025)
    n = 100_000
    random_edges = distinct_pairs(rng, n, 400_000)
    dag_edges = distinct_pairs(rng, n, 400_000, keep=lambda u, v: u < v)
    ours_random, ours_dag = quillmere.Digraph(), quillmere.Digraph()
    for u, v in random_edges:
        ours_random.add_edge(u, v)
    for u, v in dag_edges:
        ours_dag.add_edge(u, v)
    return ours_random, ours_dag, nx.DiGraph(random_edges), nx.DiGraph(dag_edges), dag_edges


def same_orders(ours, peer):
    """Both orders follow the hash map's iteration order: the components must be the same sets, and
    the topological order must hold every vertex once with every edge's tail before its head."""
    (ours_scc, ours_topo), (peer_scc, peer_topo) = ours, peer
    position = {vertex: i for i, vertex in enumerate(ours_topo)}
    return (components(ours_scc) == components(peer_scc)
            and sorted(ours_topo) == sorted(peer_topo)
            and all(position[u] < position[v] for u, v in order_graphs()[4]))


@cache
def weighted_edges():
    rng = random.Random(2026)
    n = 100_000
    # Weights from 1: a zero would vanish from scipy's sparse matrix.
    edges = [(u, v, rng.randint(1, 1000)) for u, v in distinct_pairs(rng, n, 500_000)]
    ours = quillmere.WeightedGraph()
    for edge in edges:
        ours.add_edge(*edge)
    peer = nx.DiGraph()
    peer.add_weighted_edges_from(edges)
    u, v, w = (np.array(column) for column in zip(*edges))
    matrix = scipy.sparse.csr_matrix((w.astype(float), (u, v)), shape=(n, n))
    distances = csgraph.dijkstra(matrix, indices=0)
    target = int(np.argmax(np.where(np.isfinite(distances), distances, -1)))
    weights = {(u, v): w for u, v, w in edges}
    return ours, peer, matrix, 0, target, weights


def dijkstra_ours():
    ours, _, _, source, target, _ = weighted_edges()
    return ours.dijkstra(source, target)


def dijkstra_networkx():
    _, peer, _, source, target, _ = weighted_edges()
    return nx.single_source_dijkstra(peer, source, target=target)


def dijkstra_scipy():
    _, _, matrix, source, _, _ = weighted_edges()
    return csgraph.dijkstra(matrix, indices=source)


def same_shortest_path(ours, peer):
    """Paths of equal cost may differ: ours must be a path of the peer's cost."""
    _, _, _, source, target, weights = weighted_edges()
    cost, path = ours
    return (cost == peer[0] and path[0] == source and path[-1] == target
            and sum(weights[edge] for edge in zip(path, path[1:])) == cost)


def same_distance(ours, peer):
    """scipy has no target: its distance to ours is the one to agree on."""
    target = weighted_edges()[4]
    return same_shortest_path(ours, (float(peer[target]), None))


@cache
def flow_network():
    rng = random.Random(2027)
    layers, width = 10, 50
    source, sink = 0, layers * width + 1
    vertex = lambda layer, j: 1 + layer * width + j  # noqa: E731
    edges = [(source, vertex(0, j), rng.randint(1, 100)) for j in range(width)]
    for layer in range(layers - 1):
        for j in range(width):
            targets = rng.sample(range(width), 5)
            edges += [(vertex(layer, j), vertex(layer + 1, k), rng.randint(1, 100)) for k in targets]
    edges += [(vertex(layers - 1, j), sink, rng.randint(1, 100)) for j in range(width)]

    def fresh():
        graph = quillmere.WeightedGraph()
        for u, v, c in edges:
            graph.add_edge(u, v, c)
            graph.add_edge(v, u, 0)
        return graph

    # ford_fulkerson consumes its graph: one fresh graph for each call, built beforehand.
    graphs = [fresh() for _ in range(FLOW_REPEATS + 1)]
    peer = nx.DiGraph()
    peer.add_edges_from((u, v, {"capacity": c}) for u, v, c in edges)
    return graphs, peer, source, sink


def flow_ours():
    graphs, _, source, sink = flow_network()
    return graphs.pop().ford_fulkerson(source, sink)


def flow_networkx():
    _, peer, source, sink = flow_network()
    return nx.maximum_flow_value(peer, source, sink, flow_func=nx.algorithms.flow.edmonds_karp)


# ---------------------------------------------------------------- against scipy's csgraph

# scipy's results are converted by .tolist(), so both sides hand Python the same kind of lists.
CS_VERTICES, CS_EDGES = 100_000, 1_000_000


@cache
def csgraph_digraph():
    """Edges added in (tail, head) order, so each vertex lists its heads in the CSR matrix's order."""
    rng = random.Random(2028)
    edges = sorted(distinct_pairs(rng, CS_VERTICES, CS_EDGES))
    ours = quillmere.Digraph()
    add = ours.add_edge
    for u, v in edges:
        add(u, v)
    tails, heads = zip(*edges)
    matrix = scipy.sparse.csr_matrix((np.ones(len(edges)), (tails, heads)), shape=(CS_VERTICES, CS_VERTICES))
    return ours, matrix, edges[0][0]


def csgraph_dfs():
    _, matrix, start = csgraph_digraph()
    return csgraph.depth_first_order(matrix, start, directed=True, return_predecessors=False).tolist()


def csgraph_bfs():
    _, matrix, start = csgraph_digraph()
    return csgraph.breadth_first_order(matrix, start, directed=True, return_predecessors=False).tolist()


def csgraph_scc():
    _, matrix, _ = csgraph_digraph()
    return csgraph.connected_components(matrix, directed=True, connection="strong")[1].tolist()


def same_scc(ours, peer):
    """The component numbering and the order inside a component are the map's: the sets agree."""
    return components(ours) == labelled_components(peer)


@cache
def csgraph_weighted():
    """A connected undirected graph: a random spanning path, then random edges, each stored both ways."""
    rng = random.Random(2029)
    order = list(range(CS_VERTICES))
    rng.shuffle(order)
    pairs = {(min(u, v), max(u, v)) for u, v in zip(order, order[1:])}
    while len(pairs) < CS_EDGES // 2:
        u, v = rng.randrange(CS_VERTICES), rng.randrange(CS_VERTICES)
        if u != v:
            pairs.add((min(u, v), max(u, v)))
    edges = [(u, v, rng.randint(1, 1000)) for u, v in sorted(pairs, key=lambda _: rng.random())]
    ours = quillmere.WeightedGraph()
    add = ours.add_edge
    for u, v, w in edges:
        add(u, v, w)
        add(v, u, w)
    u, v, w = (np.array(column) for column in zip(*edges))
    matrix = scipy.sparse.csr_matrix((np.concatenate([w, w]).astype(float), (np.concatenate([u, v]),
                                                                              np.concatenate([v, u]))),
                                     shape=(CS_VERTICES, CS_VERTICES))
    return ours, matrix


def csgraph_mst():
    tree = csgraph.minimum_spanning_tree(csgraph_weighted()[1]).tocoo()
    return list(zip(tree.row.tolist(), tree.col.tolist(), tree.data.tolist()))


def same_tree_weight(ours, peer):
    """Equal weights can swap tree edges: both trees span the graph at the least total weight."""
    return len(ours) == len(peer) == CS_VERTICES - 1 and sum(w for _, _, w in ours) == sum(w for _, _, w in peer)


def cases():
    return [
        Case("graph-traverse: build + dfs + bfs, 50k names, 200k edges", traverse_ours, traverse_networkx,
             "networkx"),
        Case("digraph-orders: kosaraju + topological sort, 100k/400k",
             lambda: (order_graphs()[0].kosaraju_sharir(), order_graphs()[1].topological_sort()),
             lambda: (list(nx.kosaraju_strongly_connected_components(order_graphs()[2])),
                      list(nx.topological_sort(order_graphs()[3]))),
             "networkx", compare=same_orders),
        Case("dijkstra: farthest target, 100k/500k", dijkstra_ours, dijkstra_networkx, "networkx",
             compare=same_shortest_path),
        Case("dijkstra: farthest target, 100k/500k", dijkstra_ours, dijkstra_scipy, "scipy csgraph (no target)",
             compare=same_distance),
        Case("max-flow: layered 10x50, out-degree 5", flow_ours, flow_networkx, "networkx edmonds_karp",
             repeats=FLOW_REPEATS),
        Case("Digraph.kosaraju_sharir 1e5 vertices, 1e6 edges", lambda: csgraph_digraph()[0].kosaraju_sharir(),
             csgraph_scc, "scipy csgraph .tolist()", target=1.2, compare=same_scc),
        Case("Digraph.dfs 1e5 vertices, 1e6 edges", lambda: csgraph_digraph()[0].dfs(csgraph_digraph()[2]),
             csgraph_dfs, "scipy csgraph .tolist()", target=1.2),
        Case("Digraph.bfs 1e5 vertices, 1e6 edges", lambda: csgraph_digraph()[0].bfs(csgraph_digraph()[2]),
             csgraph_bfs, "scipy csgraph .tolist()", target=1.2),
        Case("WeightedGraph.prim 1e5 vertices, 1e6 edges (5e5 both ways)", lambda: csgraph_weighted()[0].prim(),
             csgraph_mst, "scipy csgraph .tolist()", target=1.2, compare=same_tree_weight),
    ]
