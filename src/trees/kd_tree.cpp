#include "trees/kd_tree.hpp"

#include <algorithm>

#include "support/checked.hpp"

namespace quillmere::trees {

void KdTree::insert(const std::vector<double>& point) {
  if (root_ == nullptr) {
    root_ = make_node(point);
    left_.start(*root_, dimensions_);
    right_.start(*root_, dimensions_);
    return;
  }
  // The axis follows the depth; checked once, at the root, since the
  // divisor never changes.
  std::size_t axis = support::checked_rem<std::size_t>(0, dimensions_);
  if (right_.admits(point)) {
    right_.extend(make_node(point), dimensions_);
  } else if (left_.admits(point)) {
    left_.extend(make_node(point), dimensions_);
  } else {
    Node** link = &root_;
    do {
      Node& node = **link;
      double coordinate = support::at(point, axis);
      std::span<const double> stored_point = node.point();
      double stored = support::at(stored_point, axis);
      if (std::isunordered(coordinate, stored)) support::fault("NaNs or unordered comparison encountered!");
      link = coordinate <= stored ? &node.left : &node.right;
      axis = axis + 1 == dimensions_ ? 0 : axis + 1;
    } while (*link != nullptr);
    // Made and linked only now that every comparison on the path has passed.
    *link = make_node(point);
  }
}

KdTree::Node* KdTree::make_node(std::span<const double> coordinates) {
  void* memory = arena_->allocate(sizeof(Node) + coordinates.size() * sizeof(double), alignof(Node));
  Node* node = new (memory) Node{nullptr, nullptr, coordinates.size()};
  std::ranges::copy(coordinates, node->data());
  return node;
}

}  // namespace quillmere::trees
