#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere {

// A maximum heap of i32 in level order whose sift steps are part of its
// Python surface: every move shows in as_list, so the rules below are fixed.
// An element moves up only past a strictly smaller parent and down only below
// a strictly greater child, the left one on a tie.
class Heap {
 public:
  void push(std::int32_t value) {
    data_.push_back(value);
    sift_up();
  }

  // The last element takes the root's place and sinks from there.
  std::optional<std::int32_t> pop() {
    if (data_.empty()) return std::nullopt;
    const std::int32_t top = data_.front();
    const std::int32_t last = data_.back();
    data_.pop_back();
    if (!data_.empty()) data_.front() = last;
    sift_down_from(0);
    return top;
  }

  void heapify(std::vector<std::int32_t> data) {
    data_ = std::move(data);
    for (std::size_t i = data_.size() / 2; i-- > 0;) sink(i, data_.size());
  }

  std::vector<std::int32_t> heapsort() {
    // Each pop parks the root in the slot the shrinking heap gives up, which
    // leaves the array ascending: the pops, reversed. data_[0, end) is the
    // heap that the pops so far leave, and all that an interruption keeps.
    binding::SignalCheck signals;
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

  std::vector<std::int32_t> as_list() const { return data_; }

  void sift_up() {
    std::size_t idx = binding::checked_sub(data_.size(), std::size_t{1});
    while (idx > 0) {
      const std::size_t parent = (idx - 1) / 2;
      if (data_[idx] <= data_[parent]) break;
      std::swap(data_[idx], data_[parent]);
      idx = parent;
    }
  }

  void sift_down() { sift_down_from(0); }
  void sift_down_from(std::uint64_t idx) { sink(idx, data_.size()); }

 private:
  // The children's indices are checked before any bounds test, so an index
  // near 2^63 is a fault even on an empty heap.
  void sink(std::size_t idx, std::size_t len) {
    for (;;) {
      const std::size_t left = binding::checked_add(binding::checked_mul(idx, std::size_t{2}), std::size_t{1});
      const std::size_t right = binding::checked_add(binding::checked_mul(idx, std::size_t{2}), std::size_t{2});
      std::size_t largest = idx;
      if (left < len && data_[left] > data_[largest]) largest = left;
      if (right < len && data_[right] > data_[largest]) largest = right;
      if (largest == idx) return;
      std::swap(data_[idx], data_[largest]);
      idx = largest;
    }
  }

  std::vector<std::int32_t> data_;
};

std::vector<std::int32_t> heapsort(std::vector<std::int32_t> data) {
  Heap heap;
  heap.heapify(std::move(data));
  return heap.heapsort();
}

template <>
const binding::ClassDef binding::class_def<Heap> = binding::make_class<Heap>(
    "Heap", "A max-heap data structure exposed to Python.", binding::constructor<[] { return Heap{}; }>(),
    binding::method<"push", &Heap::push, "value">(
        "Pushes a value onto the heap.\n\n# Arguments\n\n* `value` - The value to be added to the heap."),
    binding::method<"pop", &Heap::pop>(
        "Pops the maximum value off the heap.\n\nReturns the maximum value if the heap is not empty, and `None` "
        "otherwise."),
    binding::method<"heapify", &Heap::heapify, "data">(
        "Converts a vector into a heap.\n\n# Arguments\n\n* `data` - A vector of integers to be heapified."),
    binding::method<"heapsort", &Heap::heapsort>("Sorts the heap and returns a sorted vector.\n\nThis consumes the heap."),
    binding::method<"as_list", &Heap::as_list>("Returns the heap as a list."),
    binding::method<"sift_up", &Heap::sift_up>("Moves the last element up to maintain heap property."),
    binding::method<"sift_down", &Heap::sift_down>(
        "Moves the root element down to maintain heap property."),
    binding::method<"sift_down_from", &Heap::sift_down_from, "idx">(
        "Sifts down the element at the given index to maintain heap property.\n\n# Arguments\n\n* `idx` - The index "
        "of the element to sift down."));

const binding::ClassEntry exports::Heap = binding::class_entry<quillmere::Heap>;

const binding::Function exports::Heapsort = binding::function<"Heapsort", &heapsort, "data">(
    "Heap sorts a vector of integers.\n\n# Arguments\n\n* `data` - A vector of integers to be sorted.\n\nReturns a new "
    "vector with the integers sorted in descending order.");

}  // namespace quillmere
