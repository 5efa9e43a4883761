#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"
#include "trees/release.hpp"

namespace quillmere::trees {

// An insert-only k-d tree: the node at depth d splits on axis d % dimensions,
// coordinates less than or equal go left. Points of any length are stored;
// an insert fails only when a comparison on its path lacks a coordinate or
// meets a NaN, and then the tree is left exactly as it was.
class KdTree {
 public:
  explicit KdTree(std::uint64_t dimensions) : dimensions_(dimensions) {}
  KdTree(KdTree&&) noexcept = default;
  ~KdTree() { release_tree(root_); }

  void insert(const std::vector<double>& point) {
    Link* link = &root_;
    if (*link) {
      // The axis follows the depth; checked once, at the root, since the
      // divisor never changes.
      std::size_t axis = binding::checked_rem<std::size_t>(0, dimensions_);
      do {
        Node& node = **link;
        double coordinate = binding::at(point, axis);
        std::span<const double> stored_point = node.point();
        double stored = binding::at(stored_point, axis);
        if (std::isunordered(coordinate, stored)) binding::fault("NaNs or unordered comparison encountered!");
        link = coordinate <= stored ? &node.left : &node.right;
        axis = axis + 1 == dimensions_ ? 0 : axis + 1;
      } while (*link);
    }
    // Linked only now that every comparison on the path has passed.
    *link = Node::make(point);
  }

 private:
  struct Node;
  struct Free {
    void operator()(Node* node) const noexcept {
      node->~Node();
      ::operator delete(node);
    }
  };
  using Link = std::unique_ptr<Node, Free>;

  // One allocation per node: the coordinates follow the node in memory.
  struct Node {
    Link left;
    Link right;
    std::size_t size;

    static Link make(std::span<const double> coordinates) {
      void* memory = ::operator new(sizeof(Node) + coordinates.size() * sizeof(double));
      Link node(new (memory) Node{{}, {}, coordinates.size()});
      std::ranges::copy(coordinates, node->data());
      return node;
    }
    double* data() { return reinterpret_cast<double*>(this + 1); }
    std::span<const double> point() { return {data(), size}; }
  };
  static_assert(sizeof(Node) % alignof(double) == 0, "the coordinates start aligned");

  Link root_;
  std::uint64_t dimensions_;
};

}  // namespace quillmere::trees

namespace quillmere {

template <>
const binding::ClassDef binding::class_def<trees::KdTree> = binding::make_class<trees::KdTree>(
    "KdTree", "KDTree implementation for organizing points in an N-dimensional space",
    binding::constructor<[](std::uint64_t dimensions) { return trees::KdTree{dimensions}; }, "dimensions">(),
    binding::method<"insert", &trees::KdTree::insert, "point">(
        "Insert a point into the KDTree\n\n# Arguments\n\n* `point` - The point to insert into the KDTree"));

const binding::ClassEntry exports::KdTree = binding::class_entry<trees::KdTree>;

}  // namespace quillmere
