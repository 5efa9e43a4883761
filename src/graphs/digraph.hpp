#pragma once
#include <cstdint>
#include <vector>

#include "graphs/adjacency.hpp"

namespace quillmere::graphs {

// A directed graph over unsigned 64-bit vertices. The vertices with outgoing
// edges are the keys, taken in numbering order wherever the keys are walked.
// A start vertex the graph does not hold is visited alone.
class Digraph {
 public:
  void add_edge(std::uint64_t u, std::uint64_t v);

  // Depth-first from `start`, the first neighbour of a vertex explored first.
  std::vector<std::uint64_t> dfs(std::uint64_t start) const;
  std::vector<std::uint64_t> bfs(std::uint64_t start) const;

  // Reverse post-order of the walks from every key. No cycle check.
  std::vector<std::uint64_t> topological_sort() const;

  // Kosaraju-Sharir: walks the reversed graph from each vertex in reverse
  // finishing order; each walk that finds unvisited vertices is a component.
  std::vector<std::vector<std::uint64_t>> kosaraju_sharir() const;

 private:
  AdjacencyList<std::uint64_t, Vertex> adjacency_;
};

}  // namespace quillmere::graphs
