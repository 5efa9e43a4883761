#include "graphs/digraph.hpp"

#include <algorithm>
#include <cstddef>
#include <span>

#include "support/signals.hpp"

namespace quillmere::graphs {
namespace {

// A walk in progress at `node`, whose neighbours before `next` are done.
struct Frame {
  Vertex node;
  std::size_t next;
};

// The edges reversed, as one array of tails grouped by head. Within a head
// the tails keep the order of a walk over the keys and their lists.
class Reversed {
 public:
  explicit Reversed(const Lists<Vertex>& lists) : start_(lists.size() + 1, 0) {
    const std::size_t count = lists.size();
    for (Vertex tail = 0; tail < count; ++tail) {
      for (Vertex head : lists.out(tail)) ++start_[head + 1];
    }
    for (std::size_t v = 0; v < count; ++v) start_[v + 1] += start_[v];
    tails_.resize(start_[count]);
    std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
    for (Vertex tail = 0; tail < count; ++tail) {
      for (Vertex head : lists.out(tail)) tails_[fill[head]++] = tail;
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
std::vector<Vertex> finishing_order(const Lists<Vertex>& lists) {
  const std::size_t count = lists.size();
  std::vector<char> visited(count, false);
  std::vector<Vertex> finished;
  finished.reserve(count);
  std::vector<Frame> frames;
  support::SignalCheck signals;
  for (Vertex key = 0; key < count; ++key) {
    if (visited[key] || lists.out(key).empty()) continue;
    visited[key] = true;
    frames.push_back({key, 0});
    while (!frames.empty()) {
      signals.tick();
      Frame& frame = frames.back();
      const std::span<const Vertex> out = lists.out(frame.node);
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

}  // namespace

void Digraph::add_edge(std::uint64_t u, std::uint64_t v) {
  adjacency_.change([&] {
    const Vertex tail = adjacency_.intern(u);
    const Vertex head = adjacency_.intern(v);
    adjacency_.out(tail).push_back(head);
  });
}

std::vector<std::uint64_t> Digraph::dfs(std::uint64_t start) const {
  const auto origin = adjacency_.find(start);
  if (!origin) return {start};
  return adjacency_.names(adjacency_.depth_first(*origin, Neighbours::first_first));
}

std::vector<std::uint64_t> Digraph::bfs(std::uint64_t start) const {
  const auto origin = adjacency_.find(start);
  if (!origin) return {start};
  return adjacency_.names(adjacency_.breadth_first(*origin));
}

std::vector<std::uint64_t> Digraph::topological_sort() const {
  std::vector<Vertex> finished = finishing_order(adjacency_.lists());
  std::reverse(finished.begin(), finished.end());
  return adjacency_.names(finished);
}

std::vector<std::vector<std::uint64_t>> Digraph::kosaraju_sharir() const {
  const Lists<Vertex> lists = adjacency_.lists();
  const std::vector<Vertex> finished = finishing_order(lists);
  const Reversed reversed(lists);
  std::vector<char> visited(adjacency_.size(), false);
  std::vector<std::vector<std::uint64_t>> components;
  std::vector<Frame> frames;
  support::SignalCheck signals;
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

}  // namespace quillmere::graphs
