#pragma once
#include <cstdint>
#include <vector>

#include "trees/node_array.hpp"

namespace quillmere::trees {

// A closed interval; nothing requires start <= end.
struct Interval {
  std::int32_t start;
  std::int32_t end;
};

// An unbalanced binary search tree of intervals on their start (equal starts
// go right), each node also holding the greatest end in its subtree.
class IntervalTree {
 public:
  void insert(std::int32_t start, std::int32_t end);

  // The stored intervals meeting [start, end], in pre-order.
  std::vector<Interval> search(std::int32_t start, std::int32_t end) const;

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
