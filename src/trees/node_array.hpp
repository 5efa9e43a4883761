#pragma once
#include <cstdint>
#include <new>
#include <vector>

namespace quillmere::trees {

// The nodes of an insert-only binary tree, in one array in insertion order
// and linked by 32-bit index: small contiguous nodes keep a descent in cache,
// one growing allocation replaces one per node, and the tree is released
// without walking it, however deep a chain it has become. Node 0 is the root.
template <class Node>
class NodeArray {
 public:
  using Index = std::uint32_t;
  static constexpr Index root = 0;
  static constexpr Index none = UINT32_MAX;  // an absent child

  bool empty() const { return nodes_.empty(); }
  Node& operator[](Index i) { return nodes_[i]; }
  const Node& operator[](Index i) const { return nodes_[i]; }

  // Stores an unlinked node; the caller links it where it belongs.
  Index add(const Node& node) {
    if (nodes_.size() == none) throw std::bad_alloc();  // no index left for it
    nodes_.push_back(node);
    return static_cast<Index>(nodes_.size() - 1);
  }

 private:
  std::vector<Node> nodes_;
};

}  // namespace quillmere::trees
