// The trees as Python sees them: the tables of their classes, with their docstrings.
#include <cstdint>
#include <string>

#include "binding/binding.hpp"
#include "exports.hpp"
#include "trees/binary_search_tree.hpp"
#include "trees/btree.hpp"
#include "trees/interval_tree.hpp"
#include "trees/kd_tree.hpp"

namespace quillmere {
namespace {

// Formats an interval as its Python repr by joining the two integer fields with std::to_string, so
// Interval{3, 7} gives "Interval(3, 7)".
std::string interval_repr(const trees::Interval& interval) {
  return "Interval(" + std::to_string(interval.start) + ", " + std::to_string(interval.end) + ")";
}

}  // namespace

// Specializes class_def for BinarySearchTree: the constructor lambda takes no arguments and
// returns an empty tree, and each method template pairs a Python name with a member pointer and
// the Python names of its parameters.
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

// The exported entry names the class by type only; the class_def specialization it refers to is
// defined just above.
const binding::ClassEntry exports::BinarySearchTree = binding::class_entry<trees::BinarySearchTree>;

// The constructor takes the degree as a 64-bit unsigned integer, passed from Python under the
// keyword "degree", and forwards it to the BTree constructor.
template <>
const binding::ClassDef binding::class_def<trees::BTree> = binding::make_class<trees::BTree>(
    "BTree", "Struct representing a B-tree.",
    binding::constructor<[](std::uint64_t degree) { return trees::BTree{degree}; }, "degree">(),
    binding::method<"is_empty", &trees::BTree::is_empty>("Checks if the B-tree is empty."),
    binding::method<"insert", &trees::BTree::insert, "key">("Inserts a key into the B-tree."),
    binding::method<"search", &trees::BTree::search, "key">("Searches for a key in the B-tree."));

const binding::ClassEntry exports::BTree = binding::class_entry<trees::BTree>;

// Exposes both int32 fields as properties with empty docstrings; repr is supplied by interval_repr
// above.
template <>
const binding::ClassDef binding::class_def<trees::Interval> = binding::make_class<trees::Interval>(
    "Interval", "Represents an interval with a start and end point.",
    binding::constructor<[](std::int32_t start, std::int32_t end) { return trees::Interval{start, end}; }, "start", "end">(),
    binding::property<"start", &trees::Interval::start>(""), binding::property<"end", &trees::Interval::end>(""),
    binding::repr<&interval_repr>());

// Both methods take two arguments named "start" and "end" on the Python side, bound to the
// IntervalTree member functions.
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

// The dimension count is given once at construction as a 64-bit unsigned integer; only insert is
// exposed as a method.
template <>
const binding::ClassDef binding::class_def<trees::KdTree> = binding::make_class<trees::KdTree>(
    "KdTree", "KDTree implementation for organizing points in an N-dimensional space",
    binding::constructor<[](std::uint64_t dimensions) { return trees::KdTree{dimensions}; }, "dimensions">(),
    binding::method<"insert", &trees::KdTree::insert, "point">(
        "Insert a point into the KDTree\n\n# Arguments\n\n* `point` - The point to insert into the KDTree"));

// Exports the KdTree class entry, which follows its class_def specialization in the same way as
// the other trees.
const binding::ClassEntry exports::KdTree = binding::class_entry<trees::KdTree>;

}  // namespace quillmere
