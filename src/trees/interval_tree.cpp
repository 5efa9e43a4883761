#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"
#include "trees/release.hpp"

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
  IntervalTree() = default;
  IntervalTree(IntervalTree&&) noexcept = default;
  ~IntervalTree() { release_tree(root_); }

  void insert(std::int32_t start, std::int32_t end) {
    // Allocated before the descent raises any max, so a failed allocation
    // leaves the tree as it was.
    auto fresh = std::make_unique<Node>(Interval{start, end});
    std::unique_ptr<Node>* link = &root_;
    while (*link) {
      Node& node = **link;
      node.max = std::max(node.max, end);
      link = start < node.interval.start ? &node.left : &node.right;
    }
    *link = std::move(fresh);
  }

  // The stored intervals meeting [start, end], in pre-order. A subtree is
  // skipped only when it cannot hold a hit: its max is below the query's
  // start, or (right side) its starts, all at least the node's, lie past the
  // query's end.
  std::vector<Interval> search(std::int32_t start, std::int32_t end) const {
    std::vector<Interval> hits;
    std::vector<const Node*> pending;
    if (root_) pending.push_back(root_.get());
    while (!pending.empty()) {
      const Node& node = *pending.back();
      pending.pop_back();
      if (node.interval.start <= end && start <= node.interval.end) hits.push_back(node.interval);
      // Right first, so that the left subtree is visited first.
      if (node.right && node.interval.start <= end && node.right->max >= start) pending.push_back(node.right.get());
      if (node.left && node.left->max >= start) pending.push_back(node.left.get());
    }
    return hits;
  }

 private:
  struct Node {
    explicit Node(Interval i) : interval(i), max(i.end) {}
    Interval interval;
    std::int32_t max;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
  };

  std::unique_ptr<Node> root_;
};

// Registered in no module: the type object is made with the first instance.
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
