#pragma once
#include <cstdint>
#include <vector>

namespace quillmere::containers {

// A disjoint-set forest over 0..n-1 with union by rank and full path
// compression. Union by rank bounds every path by log2 n links. An element
// outside 0..n-1 is an index fault.
class UnionFind {
 public:
  // A fault when n elements could never be allocated.
  explicit UnionFind(std::uint64_t n);

  std::uint64_t find(std::uint64_t x);

  // On equal ranks the root of x stays a root.
  void unite(std::uint64_t x, std::uint64_t y);

  bool same_set(std::uint64_t x, std::uint64_t y) {
    const std::uint64_t root_x = find(x);
    return root_x == find(y);
  }

 private:
  std::vector<std::uint64_t> parent_;
  std::vector<std::uint64_t> rank_;  // read and changed only at roots
};

}  // namespace quillmere::containers
