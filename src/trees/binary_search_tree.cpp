#include <cstdint>

#include "binding/binding.hpp"
#include "exports.hpp"
#include "trees/node_array.hpp"

namespace quillmere::trees {

// An unbalanced binary search tree: values strictly less go left, greater or
// equal go right, so every duplicate is a node of its own.
class BinarySearchTree {
 public:
  void insert(std::int32_t value) {
    Index added = nodes_.add({value, Nodes::none, Nodes::none});
    // A value at or beyond an extreme ends the outer spine on its side, where
    // the full descent would put it too: sorted runs then append in O(1)
    // instead of walking the whole chain they build.
    if (added == Nodes::root) {
      leftmost_ = rightmost_ = added;
    } else if (value >= nodes_[rightmost_].value) {
      nodes_[rightmost_].right = added;
      rightmost_ = added;
    } else if (value < nodes_[leftmost_].value) {
      nodes_[leftmost_].left = added;
      leftmost_ = added;
    } else {
      Index* link = nullptr;
      for (Index at = Nodes::root; at != Nodes::none; at = *link) {
        Node& node = nodes_[at];
        link = value < node.value ? &node.left : &node.right;
      }
      *link = added;
    }
  }

  bool search(std::int32_t value) const {
    if (nodes_.empty() || value < nodes_[leftmost_].value || value > nodes_[rightmost_].value) return false;
    for (Index at = Nodes::root; at != Nodes::none;) {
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
  };

  Nodes nodes_;
  // The ends of the left and right spines: the smallest and the greatest value.
  Index leftmost_ = Nodes::none;
  Index rightmost_ = Nodes::none;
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
