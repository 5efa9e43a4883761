#pragma once
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "graphs/adjacency.hpp"
#include "support/binary_heap.hpp"

// The weighted directed graph. Its methods live in three files: edges and
// shortest paths in weighted_graph.cpp, spanning trees in spanning_trees.cpp
// and maximum flow in max_flow.cpp.
namespace quillmere::graphs {

// A distance that has not been reached; a path of exactly this cost counts as none.
inline constexpr std::int32_t unreached = std::numeric_limits<std::int32_t>::max();

// One outgoing edge. `weight` is also read as a capacity by the flow methods.
struct Arc {
  Vertex to;
  std::int32_t weight;
};

// The order of the heap entries of dijkstra and prim: by cost alone, reversed,
// so the cheapest entry leaves the maximum heap first and entries of equal cost
// are told apart only by the heap's own moves, whatever else they carry.
struct CheapestFirst {
  template <class Entry>
  bool operator()(const Entry& a, const Entry& b) const {
    return a.cost > b.cost;
  }
};

template <class Entry>
using CheapestHeap = support::BinaryHeap<Entry, CheapestFirst>;

class WeightedGraph {
 public:
  using Edge = std::tuple<std::int32_t, std::int32_t, std::int32_t>;  // (from, to, weight)

  void add_edge(std::int32_t from_node, std::int32_t to_node, std::int32_t weight);

  std::pair<std::int32_t, std::vector<std::int32_t>> dijkstra(std::int32_t start, std::int32_t end) const;
  std::pair<std::int32_t, std::vector<std::int32_t>> bellman_ford(std::int32_t start, std::int32_t end) const;

  std::vector<Edge> prim() const;
  std::vector<Edge> kruskal() const;

  std::pair<std::vector<std::int32_t>, std::int32_t> bfs_find_path(std::int32_t source, std::int32_t sink) const;
  std::int32_t ford_fulkerson(std::int32_t source, std::int32_t sink);

 private:
  class FlowSearch;

  // The path that `previous` leads back from `end`, from its first vertex on.
  std::vector<std::int32_t> path_to(Vertex end, const std::vector<Vertex>& previous) const;

  AdjacencyList<std::int32_t, Arc> adjacency_;
};

}  // namespace quillmere::graphs
