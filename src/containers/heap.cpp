#include "containers/heap.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "support/checked.hpp"
#include "support/signals.hpp"

namespace quillmere::containers {

std::optional<std::int32_t> Heap::pop() {
  if (data_.empty()) return std::nullopt;
  const std::int32_t top = data_.front();
  const std::int32_t last = data_.back();
  data_.pop_back();
  if (!data_.empty()) data_.front() = last;
  sift_down_from(0);
  return top;
}

void Heap::heapify(std::vector<std::int32_t> data) {
  data_ = std::move(data);
  for (std::size_t i = data_.size() / 2; i-- > 0;) sink(i, data_.size());
}

std::vector<std::int32_t> Heap::heapsort() {
  // Each pop parks the root in the slot the shrinking heap gives up, which
  // leaves the array ascending: the pops, reversed. data_[0, end) is the
  // heap that the pops so far leave, and all that an interruption keeps.
  support::SignalCheck signals;
  std::size_t end = data_.size();
  try {
    for (; end > 1; --end) {
      signals.tick();
      std::swap(data_.front(), data_[end - 1]);
      sink(0, end - 1);
    }
  } catch (...) {
    data_.resize(end);
    throw;
  }
  std::reverse(data_.begin(), data_.end());
  return std::exchange(data_, {});
}

void Heap::sift_up() {
  std::size_t idx = support::checked_sub(data_.size(), std::size_t{1});
  while (idx > 0) {
    const std::size_t parent = (idx - 1) / 2;
    if (data_[idx] <= data_[parent]) break;
    std::swap(data_[idx], data_[parent]);
    idx = parent;
  }
}

// The children's indices are checked before any bounds test, so an index
// near 2^63 is a fault even on an empty heap.
void Heap::sink(std::size_t idx, std::size_t len) {
  for (;;) {
    const std::size_t left = support::checked_add(support::checked_mul(idx, std::size_t{2}), std::size_t{1});
    const std::size_t right = support::checked_add(support::checked_mul(idx, std::size_t{2}), std::size_t{2});
    std::size_t largest = idx;
    if (left < len && data_[left] > data_[largest]) largest = left;
    if (right < len && data_[right] > data_[largest]) largest = right;
    if (largest == idx) return;
    std::swap(data_[idx], data_[largest]);
    idx = largest;
  }
}

std::vector<std::int32_t> heapsort(std::vector<std::int32_t> data) {
  Heap heap;
  heap.heapify(std::move(data));
  return heap.heapsort();
}

}  // namespace quillmere::containers
