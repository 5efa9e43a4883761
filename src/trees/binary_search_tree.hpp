#pragma once
#include <cstdint>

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
