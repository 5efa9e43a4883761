#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "graphs/weighted_graph.hpp"
#include "support/signals.hpp"

namespace quillmere::graphs {
namespace {

// Prim's heap entry: an edge from the tree vertex `from` to `node`. Only the
// cost is compared; `from` names the edge that was actually chosen.
struct Candidate {
  std::int32_t cost;
  Vertex node;
  Vertex from;
};

// Disjoint sets over the vertex numbers: union by rank, path halving.
class DisjointSets {
 public:
  explicit DisjointSets(std::size_t count) : parent_(count), rank_(count, 0) {
    std::iota(parent_.begin(), parent_.end(), Vertex{0});
  }

  Vertex find(Vertex v) {
    while (parent_[v] != v) {
      parent_[v] = parent_[parent_[v]];
      v = parent_[v];
    }
    return v;
  }

  // Joins the sets of a and b; false if they were one already.
  bool unite(Vertex a, Vertex b) {
    a = find(a);
    b = find(b);
    if (a == b) return false;
    if (rank_[a] < rank_[b]) std::swap(a, b);
    parent_[b] = a;
    if (rank_[a] == rank_[b]) ++rank_[a];
    return true;
  }

 private:
  std::vector<Vertex> parent_;
  std::vector<std::uint8_t> rank_;
};

}  // namespace

// Grows one tree from the first key. Every edge of the start is a candidate,
// its self-loops included; later vertices offer only edges that leave the tree.
std::vector<WeightedGraph::Edge> WeightedGraph::prim() const {
  const Lists<Arc> lists = adjacency_.lists();
  const std::size_t count = adjacency_.size();
  Vertex start = 0;
  while (start < count && lists.out(start).empty()) ++start;
  if (start == count) return {};

  std::vector<Edge> tree;
  std::vector<char> in_tree(count, false);
  CheapestHeap<Candidate> heap;
  in_tree[start] = true;
  support::SignalCheck signals;
  for (const Arc& arc : lists.out(start)) {
    signals.tick();
    heap.push({arc.weight, arc.to, start});
  }
  while (const auto candidate = heap.pop()) {
    signals.tick();
    const auto [cost, node, from] = *candidate;
    if (in_tree[node]) continue;
    in_tree[node] = true;
    tree.emplace_back(adjacency_.name(from), adjacency_.name(node), cost);
    for (const Arc& arc : lists.out(node)) {
      signals.tick();
      if (!in_tree[arc.to]) heap.push({arc.weight, arc.to, node});
    }
  }
  return tree;
}

// Takes each edge from its smaller end only (so an undirected edge stored both
// ways counts once), in key order, then lightest first, keeping that order
// among equal weights.
std::vector<WeightedGraph::Edge> WeightedGraph::kruskal() const {
  struct Taken {
    Vertex u, v;
    std::int32_t weight;
  };
  const Lists<Arc> lists = adjacency_.lists();
  const std::size_t count = adjacency_.size();
  std::vector<Taken> edges;
  support::SignalCheck signals;
  for (Vertex u = 0; u < count; ++u) {
    for (const Arc& arc : lists.out(u)) {
      signals.tick();
      if (adjacency_.name(u) < adjacency_.name(arc.to)) edges.push_back({u, arc.to, arc.weight});
    }
  }
  std::stable_sort(edges.begin(), edges.end(), [&signals](const Taken& a, const Taken& b) {
    signals.tick();
    return a.weight < b.weight;
  });

  std::vector<Edge> forest;
  DisjointSets sets(count);
  for (const Taken& edge : edges) {
    signals.tick();
    if (sets.unite(edge.u, edge.v)) forest.emplace_back(adjacency_.name(edge.u), adjacency_.name(edge.v), edge.weight);
  }
  return forest;
}

}  // namespace quillmere::graphs
