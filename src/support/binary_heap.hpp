#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace quillmere::support {

// A maximum heap in one array (children of i at 2i+1 and 2i+2) under `Less`.
// Elements that compare equal are ordered by these moves alone, and callers
// depend on that order, so the rules are fixed:
// - push moves the new element up while it is strictly greater than its parent;
// - pop takes the last element out, puts it in place of the root, walks the
//   hole at the root down to a leaf (always to the greater child, the right one
//   on a tie), puts the element there and moves it up while strictly greater.
template <class T, class Less = std::less<>>
class BinaryHeap {
 public:
  BinaryHeap() = default;
  explicit BinaryHeap(Less less) : less_(std::move(less)) {}

  void push(T item) {
    data_.push_back(std::move(item));
    sift_up(0, data_.size() - 1);
  }

  std::optional<T> pop() {
    if (data_.empty()) return std::nullopt;
    T item = std::move(data_.back());
    data_.pop_back();
    if (!data_.empty()) {
      std::swap(item, data_[0]);
      sift_down_to_bottom(0);
    }
    return item;
  }

  const T* peek() const { return data_.empty() ? nullptr : &data_[0]; }
  std::size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }

 private:
  void sift_up(std::size_t start, std::size_t pos) {
    T item = std::move(data_[pos]);
    while (pos > start) {
      std::size_t parent = (pos - 1) / 2;
      if (!less_(data_[parent], item)) break;
      data_[pos] = std::move(data_[parent]);
      pos = parent;
    }
    data_[pos] = std::move(item);
  }

  void sift_down_to_bottom(std::size_t pos) {
    const std::size_t end = data_.size();
    const std::size_t start = pos;
    T item = std::move(data_[pos]);
    std::size_t child = 2 * pos + 1;
    while (end >= 2 && child <= end - 2) {
      // the right one on a tie; branch-free, since the choice is unpredictable
      child += static_cast<std::size_t>(!less_(data_[child + 1], data_[child]));
      data_[pos] = std::move(data_[child]);
      pos = child;
      child = 2 * pos + 1;
    }
    if (child == end - 1) {
      data_[pos] = std::move(data_[child]);
      pos = child;
    }
    data_[pos] = std::move(item);
    sift_up(start, pos);
  }

  std::vector<T> data_;
  [[no_unique_address]] Less less_;
};

}  // namespace quillmere::support
