#include <cstdint>
#include <memory>

#include "binding/binding.hpp"
#include "exports.hpp"
#include "trees/release.hpp"

namespace quillmere::trees {

// An unbalanced binary search tree: values strictly less go left, greater or
// equal go right, so every duplicate is a node of its own.
class BinarySearchTree {
 public:
  BinarySearchTree() = default;
  BinarySearchTree(BinarySearchTree&&) noexcept = default;
  ~BinarySearchTree() { release_tree(root_); }

  void insert(std::int32_t value) {
    auto fresh = std::make_unique<Node>(value);
    Node* added = fresh.get();
    // A value at or beyond an extreme ends the outer spine on its side, where
    // the full descent would put it too: sorted runs then append in O(1)
    // instead of walking the whole chain they build.
    if (!root_) {
      root_ = std::move(fresh);
      leftmost_ = rightmost_ = added;
    } else if (value >= rightmost_->value) {
      rightmost_->right = std::move(fresh);
      rightmost_ = added;
    } else if (value < leftmost_->value) {
      leftmost_->left = std::move(fresh);
      leftmost_ = added;
    } else {
      std::unique_ptr<Node>* link = &root_;
      while (*link) link = value < (*link)->value ? &(*link)->left : &(*link)->right;
      *link = std::move(fresh);
    }
  }

  bool search(std::int32_t value) const {
    if (!root_ || value < leftmost_->value || value > rightmost_->value) return false;
    for (const Node* node = root_.get(); node != nullptr;) {
      if (value == node->value) return true;
      node = value < node->value ? node->left.get() : node->right.get();
    }
    return false;
  }

 private:
  struct Node {
    explicit Node(std::int32_t v) : value(v) {}
    std::int32_t value;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
  };

  std::unique_ptr<Node> root_;
  // The ends of the left and right spines: the smallest and the greatest value.
  Node* leftmost_ = nullptr;
  Node* rightmost_ = nullptr;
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
