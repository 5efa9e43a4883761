#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"
#include "trees/node_array.hpp"

namespace quillmere::trees {

// A closed interval; nothing requires start <= end.
struct Interval {
  std::int32_t start;
  std::int32_t end;
};

namespace {

std::string interval_repr(const Interval& interval) {
  return "Interval(" + std::to_string(interval.start) + ", " + std::to_string(interval.end) + ")";
}

}  // namespace

// An unbalanced binary search tree of intervals on their start (equal starts
// go right), each node also holding the greatest end in its subtree.
class IntervalTree {
 public:
  void insert(std::int32_t start, std::int32_t end) {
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

  // The stored intervals meeting [start, end], in pre-order. A subtree is
  // skipped only when it cannot hold a hit: its max is below the query's
  // start, or (right side) its starts, all at least the node's, lie past the
  // query's end.
  std::vector<Interval> search(std::int32_t start, std::int32_t end) const {
    std::vector<Interval> hits;
    std::vector<Index> pending;
    if (!nodes_.empty()) pending.push_back(Nodes::root);
    binding::SignalCheck signals;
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

 private:
  struct Node;
  using Nodes = NodeArray<Node>;
  using Index = Nodes::Index;
  struct Node {
    Interval interval;
    std::int32_t max;
    Index left;
    Index right;
  };

  Nodes nodes_;
};

}  // namespace quillmere::trees

namespace quillmere {

template <>
const binding::ClassDef binding::class_def<trees::Interval> = binding::make_class<trees::Interval>(
    "Interval", "Represents an interval with a start and end point.",
    binding::constructor<[](std::int32_t start, std::int32_t end) { return trees::Interval{start, end}; }, "start", "end">(),
    binding::property<"start", &trees::Interval::start>(""), binding::property<"end", &trees::Interval::end>(""),
    binding::repr<&trees::interval_repr>());

template <>
const binding::ClassDef binding::class_def<trees::IntervalTree> = binding::make_class<trees::IntervalTree>(
    "IntervalTree", "Represents an interval search tree.", binding::constructor<[] { return trees::IntervalTree{}; }>(),
    binding::method<"insert", &trees::IntervalTree::insert, "start", "end">(
        "Inserts an interval into the interval tree.\n\n# Arguments\n\n* `interval` - An Interval object to insert."),
    binding::method<"search", &trees::IntervalTree::search, "start", "end">(
        "Searches for intervals that overlap with the given interval.\n\n# Arguments\n\n"
        "* `interval` - An Interval object to search for overlaps.\n\n# Returns\n\n"
        "A list of intervals that overlap with the given interval."));

const binding::ClassEntry exports::IntervalTree = binding::class_entry<trees::IntervalTree>;

}  // namespace quillmere
