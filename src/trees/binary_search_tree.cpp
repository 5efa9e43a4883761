#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "binding/binding.hpp"
#include "exports.hpp"
#include "trees/node_array.hpp"

namespace quillmere::trees {

// A binary search tree kept balanced (AVL): values strictly less go left,
// greater or equal go right, every duplicate a node of its own. Rotations keep
// the in-order sequence sorted, which is all a search relies on: it goes left
// only for values below the node's, right only for values above it.
class BinarySearchTree {
 public:
  void insert(std::int32_t value) {
    Index added = nodes_.add({value, Nodes::none, Nodes::none, 1});
    if (root_ == Nodes::none) {
      root_ = added;
      return;
    }
    std::array<Index, kMaxHeight> path;
    std::size_t depth = 0;
    for (Index at = root_; at != Nodes::none; ++depth) {
      path[depth] = at;
      const Node& node = nodes_[at];
      at = value < node.value ? node.left : node.right;
    }
    Node& parent = nodes_[path[depth - 1]];
    (value < parent.value ? parent.left : parent.right) = added;
    // Heights up the path, until a subtree's height is unchanged; one
    // rotation restores the height the subtree had before this insert.
    while (depth-- > 0) {
      Index at = path[depth];
      std::uint8_t before = nodes_[at].height;
      Index top = rebalance(at);
      if (top != at) {
        Index& link = depth == 0 ? root_ : child_link(path[depth - 1], at);
        link = top;
        return;
      }
      if (nodes_[at].height == before) return;
    }
  }

  bool search(std::int32_t value) const {
    for (Index at = root_; at != Nodes::none;) {
      const Node& node = nodes_[at];
      if (value == node.value) return true;
      at = value < node.value ? node.left : node.right;
    }
    return false;
  }

 private:
  struct Node;
  using Nodes = NodeArray<Node>;
  using Index = Nodes::Index;
  struct Node {
    std::int32_t value;
    Index left;
    Index right;
    std::uint8_t height;  // of its subtree, a leaf being 1
  };
  // An AVL tree of h levels holds at least Fibonacci(h + 2) - 1 nodes, which
  // is 2^32 or more from h = 46 on.
  static constexpr std::size_t kMaxHeight = 46;

  int height(Index at) const { return at == Nodes::none ? 0 : nodes_[at].height; }

  void update_height(Index at) {
    Node& node = nodes_[at];
    node.height = static_cast<std::uint8_t>(1 + std::max(height(node.left), height(node.right)));
  }

  Index& child_link(Index parent, Index child) {
    Node& node = nodes_[parent];
    return node.left == child ? node.left : node.right;
  }

  Index rotate_left(Index at) {
    Index top = nodes_[at].right;
    nodes_[at].right = nodes_[top].left;
    nodes_[top].left = at;
    update_height(at);
    update_height(top);
    return top;
  }

  Index rotate_right(Index at) {
    Index top = nodes_[at].left;
    nodes_[at].left = nodes_[top].right;
    nodes_[top].right = at;
    update_height(at);
    update_height(top);
    return top;
  }

  // Restores the balance at `at` after one insert below it; returns the
  // subtree's new top.
  Index rebalance(Index at) {
    Node& node = nodes_[at];
    int balance = height(node.right) - height(node.left);
    if (balance > 1) {
      if (height(nodes_[node.right].left) > height(nodes_[node.right].right)) node.right = rotate_right(node.right);
      return rotate_left(at);
    }
    if (balance < -1) {
      if (height(nodes_[node.left].right) > height(nodes_[node.left].left)) node.left = rotate_left(node.left);
      return rotate_right(at);
    }
    update_height(at);
    return at;
  }

  Nodes nodes_;
  Index root_ = Nodes::none;
};

}  // namespace quillmere::trees

namespace quillmere {

template <>
const binding::ClassDef binding::class_def<trees::BinarySearchTree> = binding::make_class<trees::BinarySearchTree>(
    "BinarySearchTree", "Represents a Binary Search Tree (BST).",
    binding::constructor<[] { return trees::BinarySearchTree{}; }>(),
    binding::method<"insert", &trees::BinarySearchTree::insert, "value">(
        "Inserts a value into the Binary Search Tree (BST).\n\n"
        "If the tree is empty, creates a new root node with the given value.\n"
        "Otherwise, recursively inserts the value into the appropriate position."),
    binding::method<"search", &trees::BinarySearchTree::search, "value">(
        "Searches for a value in the Binary Search Tree (BST).\n\n"
        "Returns true if the value is found in the tree; otherwise, false.\n\n"
        "If the tree is empty, returns false."));

const binding::ClassEntry exports::BinarySearchTree = binding::class_entry<trees::BinarySearchTree>;

}  // namespace quillmere
