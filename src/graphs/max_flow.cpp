#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphs/weighted_graph.hpp"
#include "support/checked.hpp"
#include "support/fault.hpp"
#include "support/signals.hpp"

namespace quillmere::graphs {

// Breadth-first search for a path of positive capacities with the fewest
// edges, marking on enqueue. It keeps its arrays between the augmentations of
// one ford_fulkerson and clears only what the last search touched.
class WeightedGraph::FlowSearch {
 public:
  explicit FlowSearch(std::size_t count) : visited_(count, false), parent_(count), via_(count), bottleneck_(count) {}

  // True if `sink` is reached from `source` (which differ). The search stops
  // once the sink is queued: its parent and bottleneck are final from then on.
  // The queue ends up holding every vertex marked, for the next search to clear.
  bool run(const AdjacencyList<std::int32_t, Arc>& adjacency, Vertex source, Vertex sink) {
    for (Vertex v : queue_) visited_[v] = false;
    queue_.assign(1, source);
    visited_[source] = true;
    bottleneck_[source] = unreached;
    for (std::size_t head = 0; head < queue_.size(); ++head) {
      const Vertex current = queue_[head];
      const std::vector<Arc>& out = adjacency.out(current);
      for (std::size_t i = 0; i < out.size(); ++i) {
        signals_.tick();
        const Arc& arc = out[i];
        if (visited_[arc.to] || arc.weight <= 0) continue;
        visited_[arc.to] = true;
        parent_[arc.to] = current;
        via_[arc.to] = i;
        bottleneck_[arc.to] = std::min(bottleneck_[current], arc.weight);
        queue_.push_back(arc.to);
        if (arc.to == sink) return true;
      }
    }
    return false;
  }

  Vertex parent(Vertex v) const { return parent_[v]; }
  // The index, in the parent's array, of the pair that reached v.
  std::size_t via(Vertex v) const { return via_[v]; }
  std::int32_t bottleneck(Vertex v) const { return bottleneck_[v]; }

 private:
  std::vector<char> visited_;
  std::vector<Vertex> parent_;
  std::vector<std::size_t> via_;
  std::vector<std::int32_t> bottleneck_;
  std::vector<Vertex> queue_;
  support::SignalCheck signals_;
};

std::pair<std::vector<std::int32_t>, std::int32_t> WeightedGraph::bfs_find_path(std::int32_t source,
                                                                                std::int32_t sink) const {
  if (source == sink) return {{source}, unreached};
  const auto from = adjacency_.find(source);
  const auto to = adjacency_.find(sink);
  if (!from || !to) return {{}, 0};
  FlowSearch search(adjacency_.size());
  if (!search.run(adjacency_, *from, *to)) return {{}, 0};
  std::vector<std::int32_t> path;
  for (Vertex v = *to; v != *from; v = search.parent(v)) path.push_back(adjacency_.name(v));
  path.push_back(source);
  std::reverse(path.begin(), path.end());
  return {std::move(path), search.bottleneck(*to)};
}

// Edmonds-Karp over the stored pairs: each augmentation lowers the pairs the
// search used and raises the first reverse pair of each, where one exists;
// no pair is ever created, so the residual capacities stay in the graph.
std::int32_t WeightedGraph::ford_fulkerson(std::int32_t source, std::int32_t sink) {
  if (source == sink) support::fail(support::ErrorKind::value, "source and sink must differ");
  const auto from = adjacency_.find(source);
  const auto to = adjacency_.find(sink);
  if (!from || !to) return 0;
  FlowSearch search(adjacency_.size());
  std::int32_t total = 0;
  support::SignalCheck signals(1);  // each augmentation searches the whole graph
  while (search.run(adjacency_, *from, *to)) {
    signals.tick();
    const std::int32_t flow = search.bottleneck(*to);
    total = support::checked_add(total, flow);
    for (Vertex v = *to; v != *from;) {
      const Vertex u = search.parent(v);
      Arc& used = adjacency_.out(u)[search.via(v)];
      used.weight = support::checked_sub(used.weight, flow);
      std::vector<Arc>& back = adjacency_.out(v);
      const auto reverse = std::find_if(back.begin(), back.end(), [u](const Arc& arc) { return arc.to == u; });
      if (reverse != back.end()) reverse->weight = support::checked_add(reverse->weight, flow);
      v = u;
    }
  }
  return total;
}

}  // namespace quillmere::graphs
