// The Python surface of the graph classes: their method tables and docstrings.
#include "binding/binding.hpp"
#include "exports.hpp"
#include "graphs/digraph.hpp"
#include "graphs/graph.hpp"
#include "graphs/weighted_graph.hpp"

namespace quillmere {

using graphs::Digraph;
using graphs::Graph;
using graphs::WeightedGraph;

// Builds the Python class from a name, a docstring, a constructor that returns an empty Graph and
// one entry per method. Each entry pairs the Python name with the member pointer and gives the
// keyword names in parameter order.
template <>
const binding::ClassDef binding::class_def<Graph> = binding::make_class<Graph>(
    "Graph", "Represents a graph using an adjacency list.", binding::constructor<[] { return Graph{}; }>(),
    binding::method<"add_edge", &Graph::add_edge, "src", "dst">(
        "Add an edge to the graph.\n\n# Arguments\n\n* `src` - The source vertex.\n* `dst` - The destination vertex."),
    binding::method<"dfs", &Graph::dfs, "start">(
        "Perform a Depth-First Search (DFS) starting from a given vertex.\n\n# Arguments\n\n* `start` - The starting "
        "vertex.\n\n# Returns\n\nA list of vertices in the order they were visited."),
    binding::method<"bfs", &Graph::bfs, "start">(
        "Perform a Breadth-First Search (BFS) starting from a given vertex.\n\n# Arguments\n\n* `start` - The "
        "starting vertex.\n\n# Returns\n\nA list of vertices in the order they were visited."));

// Ties the exported name to the class entry for graphs::Graph, the type whose definition is
// specialized just above.
const binding::ClassEntry exports::Graph = binding::class_entry<graphs::Graph>;

// The class docstring is empty. topological_sort and kosaraju_sharir list no argument names
// because they take no parameters, and the nested vectors of kosaraju_sharir become a list of
// lists.
template <>
const binding::ClassDef binding::class_def<Digraph> = binding::make_class<Digraph>(
    "Digraph", "", binding::constructor<[] { return Digraph{}; }>(),
    binding::method<"add_edge", &Digraph::add_edge, "u", "v">(
        "Add an edge from node u to node v.\n\nParameters:\nu (int): The start node.\nv (int): The end node."),
    binding::method<"dfs", &Digraph::dfs, "start">(
        "Perform Depth-First Search (DFS) starting from a node.\n\nParameters:\nstart (int): The start "
        "node.\n\nReturns:\nList[int]: The nodes visited in DFS order."),
    binding::method<"bfs", &Digraph::bfs, "start">(
        "Perform Breadth-First Search (BFS) starting from a node.\n\nParameters:\nstart (int): The start "
        "node.\n\nReturns:\nList[int]: The nodes visited in BFS order."),
    binding::method<"topological_sort", &Digraph::topological_sort>(
        "Perform topological sort on the graph.\n\nReturns:\nList[int]: The nodes in topological order."),
    binding::method<"kosaraju_sharir", &Digraph::kosaraju_sharir>(
        "Perform Kosaraju-Sharir algorithm to find strongly connected components.\n\nReturns:\nList[List[int]]: A "
        "list of strongly connected components."));

// module.cpp also places this entry in its own digraph table, so the class is added to both the
// digraph module and the main one through its exports entry.
const binding::ClassEntry exports::Digraph = binding::class_entry<graphs::Digraph>;

// ford_fulkerson is the only non-const method bound here besides add_edge. It leaves residual
// capacities in the stored weights, so a call from Python changes what later calls on the same
// object return. bfs_find_path has no docstring.
template <>
const binding::ClassDef binding::class_def<WeightedGraph> = binding::make_class<WeightedGraph>(
    "WeightedGraph", "", binding::constructor<[] { return WeightedGraph{}; }>(),
    binding::method<"add_edge", &WeightedGraph::add_edge, "from_node", "to_node", "weight">(
        "Add an edge to the graph\n\nArgs:\n    from_node (int): The source node\n    to_node (int): The "
        "destination node\n    weight (int): The weight of the edge"),
    binding::method<"dijkstra", &WeightedGraph::dijkstra, "start", "end">(
        "Find the shortest path using Dijkstra's algorithm\n\nArgs:\n    start (int): The starting node\n    end "
        "(int): The ending node\n\nReturns:\n    tuple: A tuple containing the total cost and the path (as a list of "
        "nodes)"),
    binding::method<"bellman_ford", &WeightedGraph::bellman_ford, "start", "end">(
        "Find the shortest path using Bellman-Ford algorithm\n\nArgs:\n    start (int): The starting node\n    end "
        "(int): The ending node\n\nReturns:\n    tuple: A tuple containing the total cost and the path (as a list of "
        "nodes)"),
    binding::method<"prim", &WeightedGraph::prim>(
        "Find the Minimum Spanning Tree using Prim's algorithm\n\nReturns:\n    list: A list of tuples representing "
        "the edges in the MST (from_node, to_node, weight)"),
    binding::method<"kruskal", &WeightedGraph::kruskal>(
        "Find the Minimum Spanning Tree using Kruskal's algorithm\n\nReturns:\n    list: A list of tuples "
        "representing the edges in the MST (from_node, to_node, weight)"),
    binding::method<"ford_fulkerson", &WeightedGraph::ford_fulkerson, "source", "sink">(
        "Find the maximum flow using Ford-Fulkerson algorithm\n\nArgs:\n    source (int): The source node\n    sink "
        "(int): The sink node\n\nReturns:\n    int: The maximum flow from source to sink"),
    binding::method<"bfs_find_path", &WeightedGraph::bfs_find_path, "source", "sink">());

// The exported name WeightedGraph refers to the class entry built from the definition above.
const binding::ClassEntry exports::WeightedGraph = binding::class_entry<graphs::WeightedGraph>;

}  // namespace quillmere
