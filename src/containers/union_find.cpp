/*
 * Implements a disjoint-set forest: find walks parent links up to the root, then points every node
 * on that path straight at it, and unite joins two roots found by find, hanging the lower-ranked
 * one under the other.
 */
#include "containers/union_find.hpp"

#include <cstdint>
#include <numeric>

#include "support/checked.hpp"

namespace quillmere::containers {

UnionFind::UnionFind(std::uint64_t n) {
  support::check_capacity<std::uint64_t>(n);  // before anything is allocated
  parent_.resize(n);
  rank_.resize(n);
  std::iota(parent_.begin(), parent_.end(), std::uint64_t{0});
}

std::uint64_t UnionFind::find(std::uint64_t x) {
  std::uint64_t root = support::at(parent_, x);
  while (parent_[root] != root) root = parent_[root];
  // The next link is saved before it is overwritten, since after the overwrite the way up from x
  // is gone.
  while (x != root) {
    const std::uint64_t next = parent_[x];
    parent_[x] = root;
    x = next;
  }
  return root;
}

void UnionFind::unite(std::uint64_t x, std::uint64_t y) {
  const std::uint64_t root_x = find(x);
  const std::uint64_t root_y = find(y);
  if (root_x == root_y) return;
  if (rank_[root_x] < rank_[root_y]) {
    parent_[root_x] = root_y;
  } else if (rank_[root_x] > rank_[root_y]) {
    parent_[root_y] = root_x;
  } else {
    parent_[root_y] = root_x;
    ++rank_[root_x];
  }
}

}  // namespace quillmere::containers
