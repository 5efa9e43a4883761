#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <new>
#include <span>
#include <vector>

namespace quillmere::trees {

// An insert-only k-d tree: the node at depth d splits on axis d % dimensions,
// coordinates less than or equal go left. Points of any length are stored;
// an insert fails only when a comparison on its path lacks a coordinate or
// meets a NaN, and then the tree is left exactly as it was.
class KdTree {
 public:
  explicit KdTree(std::uint64_t dimensions) : dimensions_(dimensions) {}

  void insert(const std::vector<double>& point);

 private:
  // The coordinates follow the node in memory.
  struct Node {
    Node* left;
    Node* right;
    std::size_t size;

    double* data() { return reinterpret_cast<double*>(this + 1); }
    std::span<const double> point() { return {data(), size}; }
  };
  static_assert(sizeof(Node) % alignof(double) == 0, "the coordinates start aligned");

  Node* make_node(std::span<const double> coordinates);

  // The outer edge of the tree on one side: the path from the root that turns
  // that way at every node. A point that would pass each of its nodes that way
  // without a fault is linked at its tip with no descent, so sorted input,
  // which builds one long chain, costs O(dimensions) per insert, not O(depth).
  template <bool Right>
  class Edge {
   public:
    void start(Node& root, std::uint64_t dimensions) noexcept {
      tip_ = &root;
      open_ = dimensions > 0;
      record(dimensions);
    }

    bool admits(std::span<const double> point) const {
      if (!open_ || point.size() < bound_.size()) return false;
      for (std::size_t axis = 0; axis < bound_.size(); ++axis) {
        double coordinate = point[axis];
        if (std::isnan(coordinate) || !(Right ? coordinate > bound_[axis] : coordinate <= bound_[axis])) return false;
      }
      return true;
    }

    // Links a node whose point the edge admits.
    void extend(Node* node, std::uint64_t dimensions) noexcept {
      (Right ? tip_->right : tip_->left) = node;
      tip_ = node;
      ++depth_;
      record(dimensions);
    }

   private:
    // A tip that cannot be compared on its axis faults every descent that
    // reaches it, so the edge never grows again: it closes.
    void record(std::uint64_t dimensions) noexcept {
      if (!open_) return;
      std::size_t axis = depth_ % dimensions;
      std::span<const double> point = tip_->point();
      if (axis >= point.size() || std::isnan(point[axis])) {
        open_ = false;
      } else if (axis < bound_.size()) {
        bound_[axis] = point[axis];  // beyond the old bound, as admitted
      } else {
        try {
          bound_.push_back(point[axis]);
        } catch (const std::bad_alloc&) {
          open_ = false;  // the descent still works without the shortcut
        }
      }
    }

    Node* tip_ = nullptr;
    std::size_t depth_ = 0;
    std::vector<double> bound_;  // per axis, the outermost coordinate of the edge's nodes splitting on it
    bool open_ = false;
  };

  // Nodes are carved one after another from growing blocks and freed all at
  // once with the tree: no allocator call per insert, neighbours in memory,
  // and no walk of a chain however long. Nothing is ever removed.
  std::unique_ptr<std::pmr::monotonic_buffer_resource> arena_ = std::make_unique<std::pmr::monotonic_buffer_resource>();
  Node* root_ = nullptr;
  std::uint64_t dimensions_;
  Edge<false> left_;
  Edge<true> right_;
};

}  // namespace quillmere::trees
