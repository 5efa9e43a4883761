#include <string>
#include <string_view>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"
#include "graphs/adjacency.hpp"

namespace quillmere::graphs {
namespace {

// An undirected graph over names (exact UTF-8 byte strings). Each edge is
// stored in both directions; neighbours keep the order in which edges came.
class Graph {
 public:
  void add_edge(std::string_view src, std::string_view dst) {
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

  // Marks on pop, not on push: a vertex pushed twice is visited from its
  // latest push, so the last neighbour of a vertex is explored first.
  std::vector<std::string_view> dfs(std::string_view start) const {
    const auto origin = adjacency_.find(start);
    if (!origin) return {start};
    std::vector<char> visited(adjacency_.size(), false);
    std::vector<Vertex> stack{*origin};
    std::vector<std::string_view> result;
    binding::SignalCheck signals;
    while (!stack.empty()) {
      const Vertex node = stack.back();
      stack.pop_back();
      if (visited[node]) continue;
      visited[node] = true;
      result.push_back(adjacency_.name(node));
      for (Vertex next : adjacency_.out(node)) {
        signals.tick();
        if (!visited[next]) stack.push_back(next);
      }
    }
    return result;
  }

  std::vector<std::string_view> bfs(std::string_view start) const {
    const auto origin = adjacency_.find(start);
    if (!origin) return {start};
    return adjacency_.names<std::string_view>(adjacency_.breadth_first(*origin));
  }

 private:
  AdjacencyList<std::string, Vertex> adjacency_;
};

}  // namespace
}  // namespace quillmere::graphs

namespace quillmere {

using graphs::Graph;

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

const binding::ClassEntry exports::Graph = binding::class_entry<graphs::Graph>;

}  // namespace quillmere
