#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "support/binary_heap.hpp"

namespace quillmere::containers {

// A minimum priority queue of i32: the shared maximum heap under the reversed order.
class PriorityQueue {
 public:
  void push(std::int32_t value) { heap_.push(value); }
  std::optional<std::int32_t> pop() { return heap_.pop(); }

  std::optional<std::int32_t> peek() const {
    const std::int32_t* top = heap_.peek();
    if (top == nullptr) return std::nullopt;
    return *top;
  }

  std::uint64_t len() const { return heap_.size(); }
  bool is_empty() const { return heap_.empty(); }

 private:
  support::BinaryHeap<std::int32_t, std::greater<>> heap_;
};

}  // namespace quillmere::containers
