#include <cstdint>
#include <numeric>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere {

// A disjoint-set forest over 0..n-1 with union by rank and full path
// compression. Union by rank bounds every path by log2 n links.
class UnionFind {
 public:
  explicit UnionFind(std::uint64_t n) {
    binding::check_capacity<std::uint64_t>(n);  // before anything is allocated
    parent_.resize(n);
    rank_.resize(n);
    std::iota(parent_.begin(), parent_.end(), std::uint64_t{0});
  }

  std::uint64_t find(std::uint64_t x) {
    std::uint64_t root = binding::at(parent_, x);
    while (parent_[root] != root) root = parent_[root];
    while (x != root) {
      const std::uint64_t next = parent_[x];
      parent_[x] = root;
      x = next;
    }
    return root;
  }

  // On equal ranks the root of x stays a root.
  void unite(std::uint64_t x, std::uint64_t y) {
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

  bool same_set(std::uint64_t x, std::uint64_t y) {
    const std::uint64_t root_x = find(x);
    return root_x == find(y);
  }

 private:
  std::vector<std::uint64_t> parent_;
  std::vector<std::uint64_t> rank_;  // read and changed only at roots
};

template <>
const binding::ClassDef binding::class_def<UnionFind> = binding::make_class<UnionFind>(
    "UnionFind",
    "The Union-Find structure is used to efficiently manage and merge disjoint sets.\n"
    "This module provides an implementation of the Union-Find (disjoint set) data structure.",
    binding::constructor<[](std::uint64_t n) { return UnionFind(n); }, "n">(),
    binding::method<"find", &UnionFind::find, "x">(
        "Finds the representative (root) of the set containing `x` using path compression.\n\n"
        "# Arguments\n\n* `x` - The element for which to find the set representative.\n\n"
        "# Returns\n\nThe representative of the set containing `x`.\n\n"
        "# Example\n\n```\nroot = uf.find(3)\n```"),
    binding::method<"union", &UnionFind::unite, "x", "y">(
        "Unites the sets containing `x` and `y`. Uses union by rank to keep the tree flat.\n\n"
        "# Arguments\n\n* `x` - An element in the first set.\n* `y` - An element in the second set.\n\n"
        "# Example\n\n```\nuf.union(3, 4)\n```"),
    binding::method<"same_set", &UnionFind::same_set, "x", "y">(
        "Checks if `x` and `y` are in the same set.\n\n"
        "# Arguments\n\n* `x` - An element in the first set.\n* `y` - An element in the second set.\n\n"
        "# Returns\n\n`true` if `x` and `y` are in the same set, `false` otherwise.\n\n"
        "# Example\n\n```\nsame = uf.same_set(3, 4)\n```"));

const binding::ClassEntry exports::UnionFind = binding::class_entry<quillmere::UnionFind>;

}  // namespace quillmere
