#include "graphs/graph.hpp"

namespace quillmere::graphs {

void Graph::add_edge(std::string_view src, std::string_view dst) {
  adjacency_.change([&] {
    const Vertex a = adjacency_.intern(src);
    const Vertex b = adjacency_.intern(dst);
    std::vector<Vertex>& first = adjacency_.out(a);
    first.push_back(b);
    try {
      adjacency_.out(b).push_back(a);
    } catch (...) {
      first.pop_back();
      throw;
    }
  });
}

// The order of a stack that marks on pop and pushes each list from first to
// last: a vertex pushed twice is visited from its latest push.
std::vector<std::string_view> Graph::dfs(std::string_view start) const {
  const auto origin = adjacency_.find(start);
  if (!origin) return {start};
  return adjacency_.names<std::string_view>(adjacency_.depth_first(*origin, Neighbours::last_first));
}

std::vector<std::string_view> Graph::bfs(std::string_view start) const {
  const auto origin = adjacency_.find(start);
  if (!origin) return {start};
  return adjacency_.names<std::string_view>(adjacency_.breadth_first(*origin));
}

}  // namespace quillmere::graphs
