#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "graphs/adjacency.hpp"

namespace quillmere::graphs {

// An undirected graph over names (exact UTF-8 byte strings). Each edge is
// stored in both directions; neighbours keep the order in which edges came.
// A start vertex the graph does not hold is visited alone.
class Graph {
 public:
  void add_edge(std::string_view src, std::string_view dst);

  // Depth-first from `start`, the last neighbour of a vertex explored first.
  std::vector<std::string_view> dfs(std::string_view start) const;
  std::vector<std::string_view> bfs(std::string_view start) const;

 private:
  AdjacencyList<std::string, Vertex> adjacency_;
};

}  // namespace quillmere::graphs
