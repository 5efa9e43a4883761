/*
 * Digraph keeps its edges in an adjacency list that maps 64-bit names to dense Vertex numbers.
 * add_edge interns both ends and appends the head to the tail's list. dfs and bfs translate the
 * start, walk the lists and map the numbers back to names. topological_sort and kosaraju_sharir
 * both begin with finishing_order, the post-order over all keys. topological_sort reverses it;
 * kosaraju_sharir walks the reversed lists from the latest-finished roots and cuts the pre-order
 * into components at recorded offsets.
 */
#include "graphs/digraph.hpp"

#include <algorithm>
#include <cstddef>
#include <span>

#include "support/signals.hpp"

namespace quillmere::graphs {
namespace {

// The post-order of the walks from each unvisited key.
std::vector<Vertex> finishing_order(const Lists<Vertex>& lists) {
  const std::size_t count = lists.size();
  std::vector<bool> visited(count, false);
  std::vector<Vertex> finished;
  finished.reserve(count);
  // One set of frames serves every walk in the loop, sized for the whole graph.
  std::vector<WalkFrame> frames = walk_frames(count);
  support::SignalCheck signals;
  for (Vertex key = 0; key < count; ++key) {
    // A vertex with no outgoing edges is never a root here; add_edge interned it as a head, so it
    // is finished inside the walk from its tail.
    if (visited[key] || lists.out(key).empty()) continue;
    // Only the post-visit callback records anything, so a vertex lands in finished after all it
    // reaches.
    walk<Neighbours::first_first>(lists, key, visited, frames, signals, [](Vertex) {},
                                  [&](Vertex node) { finished.push_back(node); });
  }
  return finished;
}

}  // namespace

void Digraph::add_edge(std::uint64_t u, std::uint64_t v) {
  adjacency_.change([&] {
    const Vertex tail = adjacency_.intern(u);
    const Vertex head = adjacency_.intern(v);
    // Repeated edges are not merged: add_edge(1, 2) twice lists 2 twice under 1.
    adjacency_.out(tail).push_back(head);
  });
}

std::vector<std::uint64_t> Digraph::dfs(std::uint64_t start) const {
  const auto origin = adjacency_.find(start);
  // A start the graph does not hold yields a one-element list holding just that start.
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
  // For edges 1->2 and 2->3 the walk from 1 finishes 3, 2, 1; reversed, that is 1, 2, 3.
  std::reverse(finished.begin(), finished.end());
  return adjacency_.names(finished);
}

std::vector<std::vector<std::uint64_t>> Digraph::kosaraju_sharir() const {
  const std::vector<Vertex> finished = finishing_order(adjacency_.lists());
  const Lists<Vertex> reversed = adjacency_.reversed();
  // The components lie one after another in the pre-order of the walks.
  std::vector<bool> visited(adjacency_.size(), false);
  std::vector<Vertex> order;
  order.reserve(adjacency_.size());
  std::vector<std::size_t> ends;
  std::vector<WalkFrame> frames = walk_frames(adjacency_.size());
  support::SignalCheck signals;
  // Roots come latest-finished first, so each walk on the reversed lists stays inside one
  // component, apart from vertices already taken.
  for (auto root = finished.rbegin(); root != finished.rend(); ++root) {
    // Skipping visited roots keeps empty components out of ends.
    if (visited[*root]) continue;
    walk<Neighbours::first_first>(reversed, *root, visited, frames, signals, [&](Vertex node) { order.push_back(node); }, [](Vertex) {});
    // Each entry is the exclusive end offset of one walk's vertices in order.
    ends.push_back(order.size());
  }
  std::vector<std::vector<std::uint64_t>> components;
  components.reserve(ends.size());
  const std::span<const Vertex> walked(order);
  std::size_t begin = 0;
  for (std::size_t end : ends) {
    // With order [4, 5, 6, 7] and ends [2, 4], the slices are [4, 5] and [6, 7].
    components.push_back(adjacency_.names(walked.subspan(begin, end - begin)));
    begin = end;
  }
  return components;
}

}  // namespace quillmere::graphs
