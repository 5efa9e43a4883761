#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillmere::containers {

// A first-in-first-out queue of i32 or f64. The live elements are
// items_[head_..]: a pop only advances head_, and the popped prefix is dropped
// once it is as long as what is left, so each pop costs amortised constant
// time and the elements stay contiguous for print.
template <class T>
class Queue {
 public:
  void push(T item) { items_.push_back(item); }

  std::optional<T> pop() {
    if (is_empty()) return std::nullopt;
    T front = items_[head_++];
    if (head_ * 2 >= items_.size()) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    return front;
  }

  std::optional<T> peek() const {
    if (is_empty()) return std::nullopt;
    return items_[head_];
  }

  bool is_empty() const { return head_ == items_.size(); }
  std::uint64_t size() const { return items_.size() - head_; }

  // Writes "Queue: [a, b, c]" through the fd-1 writer, front first.
  void print() const;

 private:
  std::vector<T> items_;
  std::size_t head_ = 0;
};

extern template void Queue<std::int32_t>::print() const;
extern template void Queue<double>::print() const;

}  // namespace quillmere::containers
