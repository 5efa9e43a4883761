#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace quillmere::containers {

// A last-in-first-out stack of i32 or f64; the top is the end of the array.
template <class T>
class Stack {
 public:
  void push(T item) { items_.push_back(item); }

  std::optional<T> pop() {
    if (items_.empty()) return std::nullopt;
    T top = items_.back();
    items_.pop_back();
    return top;
  }

  std::optional<T> peek() const {
    if (items_.empty()) return std::nullopt;
    return items_.back();
  }

  bool is_empty() const { return items_.empty(); }
  std::uint64_t size() const { return items_.size(); }

  // Writes "Stack: [a, b, c]" through the fd-1 writer, bottom first.
  void print() const;

 private:
  std::vector<T> items_;
};

extern template void Stack<std::int32_t>::print() const;
extern template void Stack<double>::print() const;

}  // namespace quillmere::containers
