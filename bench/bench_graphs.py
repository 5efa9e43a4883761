import random

import networkx as nx
import numpy as np
import scipy.sparse
import scipy.sparse.csgraph

import quillmere
from run import Case


def distinct_pairs(rng, vertices, count, keep=lambda u, v: u != v):
    pairs = set()
    while len(pairs) < count:
        u, v = rng.randrange(vertices), rng.randrange(vertices)
        if keep(u, v):
            pairs.add((u, v))
    return sorted(pairs, key=lambda _: rng.random())


def graph_traverse(rng):
    names = [f"v{i}" for i in range(50_000)]
    edges = [(names[u], names[v]) for u, v in distinct_pairs(rng, len(names), 200_000)]
    start = edges[0][0]

    def ours():
        graph = quillmere.Graph()
        add = graph.add_edge
        for u, v in edges:
            add(u, v)
        return graph.dfs(start), graph.bfs(start)

    def peer():
        graph = nx.Graph()
        add = graph.add_edge
        for u, v in edges:
            add(u, v)
        return list(nx.dfs_preorder_nodes(graph, start)), list(nx.bfs_edges(graph, start))

    return Case("graph-traverse: build + dfs + bfs, 50k names, 200k edges", ours, peer, "networkx")


def digraph_orders(rng):
    n = 100_000
    random_edges = distinct_pairs(rng, n, 400_000)
    dag_edges = distinct_pairs(rng, n, 400_000, keep=lambda u, v: u < v)
    ours_random, ours_dag = quillmere.Digraph(), quillmere.Digraph()
    for u, v in random_edges:
        ours_random.add_edge(u, v)
    for u, v in dag_edges:
        ours_dag.add_edge(u, v)
    peer_random, peer_dag = nx.DiGraph(random_edges), nx.DiGraph(dag_edges)
    return Case(
        "digraph-orders: kosaraju + topological sort, 100k/400k",
        lambda: (ours_random.kosaraju_sharir(), ours_dag.topological_sort()),
        lambda: (list(nx.kosaraju_strongly_connected_components(peer_random)), list(nx.topological_sort(peer_dag))),
        "networkx")


def dijkstra(rng):
    n = 100_000
    edges = [(u, v, rng.randint(0, 1000)) for u, v in distinct_pairs(rng, n, 500_000)]
    ours = quillmere.WeightedGraph()
    for edge in edges:
        ours.add_edge(*edge)
    peer = nx.DiGraph()
    peer.add_weighted_edges_from(edges)
    u, v, w = (np.array(column) for column in zip(*edges))
    csr = scipy.sparse.csr_matrix((w.astype(float), (u, v)), shape=(n, n))
    # Zero weights vanish from a sparse matrix; scipy's row only prints alongside.
    distances = scipy.sparse.csgraph.dijkstra(csr, indices=0)
    source = 0
    target = int(np.argmax(np.where(np.isfinite(distances), distances, -1)))
    return [
        Case("dijkstra: farthest target, 100k/500k", lambda: ours.dijkstra(source, target),
             lambda: nx.single_source_dijkstra(peer, source, target=target), "networkx"),
        Case("dijkstra: farthest target, 100k/500k", lambda: ours.dijkstra(source, target),
             lambda: scipy.sparse.csgraph.dijkstra(csr, indices=source), "scipy csgraph (no target)"),
    ]


def max_flow(rng, repeats=7):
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

    # ford_fulkerson consumes its graph: one fresh graph per timed call, built beforehand.
    graphs = [fresh() for _ in range(repeats + 1)]
    peer = nx.DiGraph()
    peer.add_edges_from((u, v, {"capacity": c}) for u, v, c in edges)
    assert fresh().ford_fulkerson(source, sink) == nx.maximum_flow_value(peer, source, sink)
    return Case("max-flow: layered 10x50, out-degree 5", lambda: graphs.pop().ford_fulkerson(source, sink),
                lambda: nx.maximum_flow_value(peer, source, sink, flow_func=nx.algorithms.flow.edmonds_karp),
                "networkx edmonds_karp", repeats=repeats)


def cases():
    rng = random.Random(2024)
    return [graph_traverse(rng), digraph_orders(rng), *dijkstra(rng), max_flow(rng)]
