#include "graphs/weighted_graph.hpp"

#include <algorithm>
#include <cstddef>

#include "support/checked.hpp"
#include "support/fault.hpp"
#include "support/signals.hpp"

namespace quillmere::graphs {
namespace {

[[noreturn]] void no_path() { support::fail(support::ErrorKind::value, "No path found"); }

[[noreturn]] void negative_cycle() {
  support::fail(support::ErrorKind::value, "Graph contains a negative weight cycle");
}

// Dijkstra's heap entry: a tentative cost of `node` and the number of edges of
// the walk that gave it. The count is carried along, never compared.
struct State {
  std::int32_t cost;
  Vertex node;
  std::uint32_t edges;
};

}  // namespace

void WeightedGraph::add_edge(std::int32_t from_node, std::int32_t to_node, std::int32_t weight) {
  adjacency_.change([&] {
    const Vertex from = adjacency_.intern(from_node);
    const Vertex to = adjacency_.intern(to_node);
    adjacency_.out(from).push_back({to, weight});
  });
}

std::vector<std::int32_t> WeightedGraph::path_to(Vertex end, const std::vector<Vertex>& previous) const {
  std::vector<std::int32_t> path{adjacency_.name(end)};
  for (Vertex v = previous[end]; v != no_vertex; v = previous[v]) {
    // A chain longer than the graph has vertices runs round a loop, and only
    // a negative cycle closes the predecessors into one.
    if (path.size() == adjacency_.size()) negative_cycle();
    path.push_back(adjacency_.name(v));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// Lazy deletion, no visited set: with negative weights a vertex may have to be
// expanded again. The end is returned the first time it leaves the heap, even
// from a stale entry.
//
// A reachable negative cycle would lower costs until they overflow. Every
// entry's cost is that of a real walk of `edges` edges from the start, and each
// relaxation lowers its target strictly, so a walk of as many edges as there
// are vertices repeats a vertex at a lower cost: that proves a negative cycle.
std::pair<std::int32_t, std::vector<std::int32_t>> WeightedGraph::dijkstra(std::int32_t start,
                                                                           std::int32_t end) const {
  if (start == end) return {0, {start}};
  const auto origin = adjacency_.find(start);
  if (!origin) no_path();
  const auto target = adjacency_.find(end);
  const Lists<Arc> lists = adjacency_.lists();
  const std::size_t count = adjacency_.size();
  std::vector<std::int32_t> distance(count, unreached);
  std::vector<Vertex> previous(count, no_vertex);
  CheapestHeap<State> heap;
  distance[*origin] = 0;
  heap.push({0, *origin, 0});
  support::SignalCheck signals;  // negative weights can make the re-expansions exponential
  while (const auto entry = heap.pop()) {
    signals.tick();
    const auto [cost, node, edges] = *entry;
    if (node == target) return {cost, path_to(node, previous)};
    if (cost > distance[node]) continue;
    for (const Arc& arc : lists.out(node)) {
      signals.tick();
      const std::int32_t next_cost = support::checked_add(cost, arc.weight);
      if (next_cost >= distance[arc.to]) continue;
      if (edges + std::size_t{1} >= count) negative_cycle();
      distance[arc.to] = next_cost;
      previous[arc.to] = node;
      heap.push({next_cost, arc.to, edges + 1});
    }
  }
  no_path();
}

// Only vertices reachable from the start ever get a finite distance, and the
// edges of the others are skipped in every pass, so the passes walk just the
// reachable vertices. Breadth-first order lets most distances settle in the
// first passes; the passes stop early once one changes nothing, after which
// every further pass, the check included, would repeat the same sums.
std::pair<std::int32_t, std::vector<std::int32_t>> WeightedGraph::bellman_ford(std::int32_t start,
                                                                               std::int32_t end) const {
  const auto origin = adjacency_.find(start);
  if (!origin) {
    if (start == end) return {0, {start}};
    no_path();
  }
  const Lists<Arc> lists = adjacency_.lists();
  const std::size_t count = adjacency_.size();
  std::vector<char> seen(count, false);
  std::vector<Vertex> order{*origin};
  seen[*origin] = true;
  support::SignalCheck signals;
  for (std::size_t head = 0; head < order.size(); ++head) {
    for (const Arc& arc : lists.out(order[head])) {
      signals.tick();
      if (seen[arc.to]) continue;
      seen[arc.to] = true;
      order.push_back(arc.to);
    }
  }

  std::vector<std::int32_t> distance(count, unreached);
  std::vector<Vertex> previous(count, no_vertex);
  distance[*origin] = 0;
  // Calls `improve(from, arc, new_distance)` for each edge that would lower the distance of its target.
  auto pass = [&](auto improve) {
    for (Vertex from : order) {
      signals.tick();
      for (const Arc& arc : lists.out(from)) {
        signals.tick();
        if (distance[from] == unreached) continue;
        const std::int32_t new_distance = support::checked_add(distance[from], arc.weight);
        if (new_distance < distance[arc.to]) improve(from, arc, new_distance);
      }
    }
  };
  bool changed = true;
  for (std::size_t round = 1; round < count && changed; ++round) {
    changed = false;
    pass([&](Vertex from, const Arc& arc, std::int32_t new_distance) {
      distance[arc.to] = new_distance;
      previous[arc.to] = from;
      changed = true;
    });
  }
  if (changed) pass([](Vertex, const Arc&, std::int32_t) { negative_cycle(); });

  const auto target = adjacency_.find(end);
  if (!target) no_path();
  std::vector<std::int32_t> path = path_to(*target, previous);
  if (path.front() != start) no_path();
  return {distance[*target], std::move(path)};
}

}  // namespace quillmere::graphs
