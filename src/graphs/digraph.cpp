#include <algorithm>
#include <cstdint>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"
#include "graphs/adjacency.hpp"

namespace quillmere::graphs {
namespace {

// A directed graph over unsigned 64-bit vertices. The vertices with outgoing
// edges are the keys, taken in numbering order wherever the keys are walked.
class Digraph {
 public:
  void add_edge(std::uint64_t u, std::uint64_t v) {
    adjacency_.change([&] {
      const Vertex tail = adjacency_.intern(u);
      const Vertex head = adjacency_.intern(v);
      adjacency_.out(tail).push_back(head);
    });
  }

  // Each list is pushed in reverse, so the first neighbour comes next. A
  // neighbour visited already would only be skipped when popped: it is not
  // pushed at all.
  std::vector<std::uint64_t> dfs(std::uint64_t start) const {
    const auto origin = adjacency_.find(start);
    if (!origin) return {start};
    std::vector<char> visited(adjacency_.size(), false);
    std::vector<Vertex> stack{*origin};
    std::vector<std::uint64_t> result;
    binding::SignalCheck signals;
    while (!stack.empty()) {
      const Vertex node = stack.back();
      stack.pop_back();
      if (visited[node]) continue;
      visited[node] = true;
      result.push_back(adjacency_.name(node));
      const std::vector<Vertex>& out = adjacency_.out(node);
      for (auto next = out.rbegin(); next != out.rend(); ++next) {
        signals.tick();
        if (!visited[*next]) stack.push_back(*next);
      }
    }
    return result;
  }

  std::vector<std::uint64_t> bfs(std::uint64_t start) const {
    const auto origin = adjacency_.find(start);
    if (!origin) return {start};
    return adjacency_.names(adjacency_.breadth_first(*origin));
  }

  // Reverse post-order of the walks from every key. No cycle check.
  std::vector<std::uint64_t> topological_sort() const {
    std::vector<Vertex> finished = finishing_order();
    std::reverse(finished.begin(), finished.end());
    return adjacency_.names(finished);
  }

  // Kosaraju-Sharir: walks the reversed graph from each vertex in reverse
  // finishing order; each walk that finds unvisited vertices is a component.
  std::vector<std::vector<std::uint64_t>> kosaraju_sharir() const {
    const std::vector<Vertex> finished = finishing_order();
    const Reversed reversed(adjacency_);
    std::vector<char> visited(adjacency_.size(), false);
    std::vector<std::vector<std::uint64_t>> components;
    std::vector<Frame> frames;
    binding::SignalCheck signals;
    for (auto root = finished.rbegin(); root != finished.rend(); ++root) {
      if (visited[*root]) continue;
      std::vector<std::uint64_t>& component = components.emplace_back();
      // Pre-order: a vertex joins the component when its walk is entered.
      auto enter = [&](Vertex node) {
        visited[node] = true;
        component.push_back(adjacency_.name(node));
        frames.push_back({node, reversed.begin(node)});
      };
      enter(*root);
      while (!frames.empty()) {
        signals.tick();
        Frame& frame = frames.back();
        if (frame.next == reversed.end(frame.node)) {
          frames.pop_back();
        } else if (const Vertex next = reversed.at(frame.next++); !visited[next]) {
          enter(next);
        }
      }
    }
    return components;
  }

 private:
  // A walk in progress at `node`, whose neighbours before `next` are done.
  struct Frame {
    Vertex node;
    std::size_t next;
  };

  // The edges reversed, as one array of tails grouped by head. Within a head
  // the tails keep the order of a walk over the keys and their lists.
  class Reversed {
   public:
    explicit Reversed(const AdjacencyList<std::uint64_t, Vertex>& adjacency)
        : start_(adjacency.size() + 1, 0) {
      const std::size_t count = adjacency.size();
      for (Vertex tail = 0; tail < count; ++tail) {
        for (Vertex head : adjacency.out(tail)) ++start_[head + 1];
      }
      for (std::size_t v = 0; v < count; ++v) start_[v + 1] += start_[v];
      tails_.resize(start_[count]);
      std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
      for (Vertex tail = 0; tail < count; ++tail) {
        for (Vertex head : adjacency.out(tail)) tails_[fill[head]++] = tail;
      }
    }
    std::size_t begin(Vertex v) const { return start_[v]; }
    std::size_t end(Vertex v) const { return start_[v + 1]; }
    Vertex at(std::size_t i) const { return tails_[i]; }

   private:
    std::vector<std::size_t> start_;
    std::vector<Vertex> tails_;
  };

  // The post-order of depth-first walks from each unvisited key: a vertex is
  // marked on entry and finishes after every neighbour that was unvisited
  // when its turn came. Explicit frames keep deep graphs off the native stack.
  std::vector<Vertex> finishing_order() const {
    const std::size_t count = adjacency_.size();
    std::vector<char> visited(count, false);
    std::vector<Vertex> finished;
    finished.reserve(count);
    std::vector<Frame> frames;
    binding::SignalCheck signals;
    for (Vertex key = 0; key < count; ++key) {
      if (visited[key] || adjacency_.out(key).empty()) continue;
      visited[key] = true;
      frames.push_back({key, 0});
      while (!frames.empty()) {
        signals.tick();
        Frame& frame = frames.back();
        const std::vector<Vertex>& out = adjacency_.out(frame.node);
        if (frame.next == out.size()) {
          finished.push_back(frame.node);
          frames.pop_back();
        } else if (const Vertex next = out[frame.next++]; !visited[next]) {
          visited[next] = true;
          frames.push_back({next, 0});
        }
      }
    }
    return finished;
  }

  AdjacencyList<std::uint64_t, Vertex> adjacency_;
};

}  // namespace
}  // namespace quillmere::graphs

namespace quillmere {

using graphs::Digraph;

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

const binding::ClassEntry exports::Digraph = binding::class_entry<graphs::Digraph>;

}  // namespace quillmere
