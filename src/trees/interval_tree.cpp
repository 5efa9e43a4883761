#include "trees/interval_tree.hpp"

#include <algorithm>

#include "support/signals.hpp"

namespace quillmere::trees {

void IntervalTree::insert(std::int32_t start, std::int32_t end) {
  // Stored before the descent raises any max, so a failed allocation
  // leaves the tree as it was.
  Index added = nodes_.add({{start, end}, end, Nodes::none, Nodes::none});
  if (added == Nodes::root) return;
  Index* link = nullptr;
  for (Index at = Nodes::root; at != Nodes::none; at = *link) {
    Node& node = nodes_[at];
    node.max = std::max(node.max, end);
    link = start < node.interval.start ? &node.left : &node.right;
  }
  *link = added;
}

// A subtree is skipped only when it cannot hold a hit: its max is below the
// query's start, or (right side) its starts, all at least the node's, lie past
// the query's end.
std::vector<Interval> IntervalTree::search(std::int32_t start, std::int32_t end) const {
  std::vector<Interval> hits;
  std::vector<Index> pending;
  if (!nodes_.empty()) pending.push_back(Nodes::root);
  support::SignalCheck signals;
  while (!pending.empty()) {
    signals.tick();
    const Node& node = nodes_[pending.back()];
    pending.pop_back();
    if (node.interval.start <= end && start <= node.interval.end) hits.push_back(node.interval);
    // Right first, so that the left subtree is visited first.
    if (node.right != Nodes::none && node.interval.start <= end && nodes_[node.right].max >= start) {
      pending.push_back(node.right);
    }
    if (node.left != Nodes::none && nodes_[node.left].max >= start) pending.push_back(node.left);
  }
  return hits;
}

}  // namespace quillmere::trees
