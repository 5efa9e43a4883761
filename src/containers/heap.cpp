#include "containers/heap.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "support/checked.hpp"
#include "support/platform.hpp"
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

namespace {

// The free function's own heap: a 4-ary minimum heap on the bare array, so
// that a descent visits half the levels of a binary one. Only its result is
// seen, so it owes nothing to the class's sift rules. The root's children are
// 1 to 3 and every other node i's the four from kArity * i (its parent is
// i / kArity): each group of four then starts a multiple of 16 bytes into the
// array, which operator new aligns to 16, so no group straddles a cache line.
constexpr std::size_t kArity = 4;

// `if_less` when a < b, else `otherwise`. On x86-64 by a conditional move in
// assembly: GCC turns every C++ spelling of this choice here into a branch or
// a longer chain of arithmetic, and the choice sits on the path from one
// level's loads to the next's.
std::size_t select_if_less(std::int32_t a, std::int32_t b, std::size_t if_less, std::size_t otherwise) {
#if defined(__x86_64__)
  asm("cmpl %[b], %[a]\n\tcmovlq %[if_less], %[result]"
      : [result] "+r"(otherwise)
      : [a] "r"(a), [b] "r"(b), [if_less] "r"(if_less)
      : "cc");
  return otherwise;
#else
  return a < b ? if_less : otherwise;
#endif
}

// The position of the smallest of the four elements from `first`: a
// tournament of the two pairs, whose winners come from compares off the path;
// the final compares the winning values, not reloads of them.
std::size_t smallest_of_four(const std::int32_t* data, std::size_t first) {
  const std::int32_t* const group = data + first;
  const std::size_t low = first + (group[1] < group[0]);
  const std::size_t high = first + 2 + (group[3] < group[2]);
  return select_if_less(std::min(group[2], group[3]), std::min(group[0], group[1]), high, low);
}

// The position of the smallest of the `count` elements from `first`.
std::size_t smallest_of(const std::int32_t* data, std::size_t first, std::size_t count) {
  std::size_t smallest = first;
  for (std::size_t i = first + 1; i < first + count; ++i) {
    if (data[i] < data[smallest]) smallest = i;
  }
  return smallest;
}

// Drops `value` into the hole at `hole` of the heap data[0, len): the hole
// first sinks all the way along the smaller children, then `value` rises from
// there, which on the whole takes fewer comparisons than sinking `value`
// itself, since it belongs near the bottom.
void sift_hole_down(std::int32_t* data, std::size_t hole, std::size_t len, std::int32_t value) {
  const std::size_t top = hole;
  if (hole == 0) {  // the root, whose children start at 1, not at kArity * 0
    if (len <= 1) {
      data[0] = value;
      return;
    }
    const std::size_t child = smallest_of(data, 1, std::min(kArity - 1, len - 1));
    data[0] = data[child];
    hole = child;
  }
  for (;;) {
    const std::size_t first = kArity * hole;
    if (first >= len) break;
    // Each load waits on the one before, so the grandchildren's one or two
    // lines are asked for a level ahead.
    const std::size_t ahead = kArity * first;
    if (ahead < len) QUILLMERE_PREFETCH(data + ahead);
    if (ahead + 15 < len) QUILLMERE_PREFETCH(data + ahead + 15);
    const std::size_t child =
        len - first >= kArity ? smallest_of_four(data, first) : smallest_of(data, first, len - first);
    data[hole] = data[child];
    hole = child;
  }
  while (hole > top) {
    const std::size_t parent = hole / kArity;
    if (data[parent] <= value) break;
    data[hole] = data[parent];
    hole = parent;
  }
  data[hole] = value;
}

}  // namespace

// Each step moves the heap's minimum into the slot the shrinking heap gives
// up, which leaves the array descending.
std::vector<std::int32_t> heapsort(std::vector<std::int32_t> data) {
  support::SignalCheck signals;
  std::int32_t* const values = data.data();
  const std::size_t n = data.size();
  // Only nodes below (n + 3) / 4 can have children.
  for (std::size_t i = (n + kArity - 1) / kArity; i-- > 0;) {
    signals.tick();
    sift_hole_down(values, i, n, values[i]);
  }
  for (std::size_t end = n; end > 1; --end) {
    signals.tick();
    const std::int32_t last = values[end - 1];
    values[end - 1] = values[0];
    sift_hole_down(values, 0, end - 1, last);
  }
  return data;
}

}  // namespace quillmere::containers
