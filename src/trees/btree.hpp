#pragma once
#include <cstdint>

#include "trees/sorted_keys.hpp"

namespace quillmere::trees {

// Every key in ascending order, duplicates kept. The degree is recorded but
// shapes nothing: the node sizes are fixed.
class BTree {
 public:
  explicit BTree(std::uint64_t degree) : degree_(degree) {}

  bool is_empty() const { return keys_.empty(); }
  void insert(std::int32_t key) { keys_.insert(key); }
  bool search(std::int32_t key) const { return keys_.contains(key); }

 private:
  std::uint64_t degree_;
  SortedKeys keys_;
};

}  // namespace quillmere::trees
