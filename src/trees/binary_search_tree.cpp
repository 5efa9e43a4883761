#include <cstdint>

#include "binding/binding.hpp"
#include "exports.hpp"
#include "trees/sorted_keys.hpp"

namespace quillmere::trees {

// Only membership can be asked of it, so the values live in a balanced
// B+ tree rather than in binary nodes: a few wide levels instead of a
// pointer chase of log2 n, whatever the insertion order. Duplicates stay
// separate entries, as they would be separate nodes.
class BinarySearchTree {
 public:
  void insert(std::int32_t value) { values_.insert(value); }
  bool search(std::int32_t value) const { return values_.contains(value); }

 private:
  SortedKeys values_;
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
