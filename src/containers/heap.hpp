#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillmere::containers {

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
  std::optional<std::int32_t> pop();

  void heapify(std::vector<std::int32_t> data);

  // The elements in descending order; leaves the heap empty.
  std::vector<std::int32_t> heapsort();

  std::vector<std::int32_t> as_list() const { return data_; }

  // Moves the last element up; a fault on an empty heap.
  void sift_up();
  void sift_down() { sift_down_from(0); }
  // A fault when idx's children's indices overflow, even on an empty heap.
  void sift_down_from(std::uint64_t idx) { sink(idx, data_.size()); }

 private:
  void sink(std::size_t idx, std::size_t len);

  std::vector<std::int32_t> data_;
};

// `data` in descending order, by a heap sort on a heap of its own (4-ary,
// minimum first) that keeps none of the class's sift rules: only the values show.
std::vector<std::int32_t> heapsort(std::vector<std::int32_t> data);

}  // namespace quillmere::containers
