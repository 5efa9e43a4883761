#include "sorting/comparison_sorts.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>

#include "support/signals.hpp"

namespace quillmere::sorting {
namespace {

// Lomuto: the last element is the pivot; smaller elements gather on its left.
std::size_t partition(std::span<std::int32_t> arr, std::size_t low, std::size_t high, support::SignalCheck& signals) {
  const std::int32_t pivot = arr[high];
  std::size_t i = low;
  for (std::size_t j = low; j < high; ++j) {
    if (arr[j] < pivot) std::swap(arr[i++], arr[j]);
    signals.tick();
  }
  std::swap(arr[i], arr[high]);
  return i;
}

// Recursion takes the smaller side and the loop the larger, so the native
// stack stays within log2 n frames. Sorted, reversed and all-equal inputs
// still split one element at a time and take quadratic time; the signal
// check lets Ctrl-C stop them.
void quick_sort_helper(std::span<std::int32_t> arr, std::size_t low, std::size_t high, support::SignalCheck& signals) {
  while (low < high) {
    const std::size_t pi = partition(arr, low, high, signals);
    if (pi - low < high - pi) {
      if (pi > low) quick_sort_helper(arr, low, pi - 1, signals);
      low = pi + 1;
    } else {
      quick_sort_helper(arr, pi + 1, high, signals);
      if (pi == low) return;
      high = pi - 1;
    }
  }
}

// Merges arr[left..mid] and arr[mid+1..right]: the left run waits in
// `scratch`, the right run is read in place ahead of the write position.
// Ties come from the left run.
void merge(std::span<std::int32_t> arr, std::span<std::int32_t> scratch, std::size_t left, std::size_t mid,
           std::size_t right, support::SignalCheck& signals) {
  const auto left_part = scratch.first(mid - left + 1);
  std::copy(arr.begin() + left, arr.begin() + mid + 1, left_part.begin());
  std::size_t i = 0;
  std::size_t j = mid + 1;
  std::size_t k = left;
  while (i < left_part.size() && j <= right) {
    // Branch-free: on random input the choice is a coin toss for the predictor.
    const bool take_right = arr[j] < left_part[i];
    arr[k++] = take_right ? arr[j] : left_part[i];
    j += take_right;
    i += !take_right;
    signals.tick();
  }
  std::copy(left_part.begin() + i, left_part.end(), arr.begin() + k);  // the right run is already in place
}

// Top-down; the depth is log2 n.
void merge_sort_helper(std::span<std::int32_t> arr, std::span<std::int32_t> scratch, std::size_t left,
                       std::size_t right, support::SignalCheck& signals) {
  if (left >= right) return;
  const std::size_t mid = left + (right - left) / 2;
  merge_sort_helper(arr, scratch, left, mid, signals);
  merge_sort_helper(arr, scratch, mid + 1, right, signals);
  merge(arr, scratch, left, mid, right, signals);
}

}  // namespace

Values selection_sort(Values arr) {
  support::SignalCheck signals;
  const std::size_t n = arr.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t min_idx = i;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (arr[j] < arr[min_idx]) min_idx = j;
      signals.tick();
    }
    std::swap(arr[i], arr[min_idx]);
  }
  return arr;
}

Values insertion_sort(Values arr) {
  support::SignalCheck signals;
  for (std::size_t i = 1; i < arr.size(); ++i) {
    const std::int32_t key = arr[i];
    std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i) - 1;
    while (j >= 0 && arr[j] > key) {
      arr[j + 1] = arr[j];
      --j;
      signals.tick();
    }
    arr[j + 1] = key;
  }
  return arr;
}

Values shell_sort(Values arr) {
  support::SignalCheck signals;
  const std::size_t n = arr.size();
  for (std::size_t gap = n / 2; gap > 0; gap /= 2) {
    for (std::size_t i = gap; i < n; ++i) {
      const std::int32_t temp = arr[i];
      std::size_t j = i;
      while (j >= gap && arr[j - gap] > temp) {
        arr[j] = arr[j - gap];
        j -= gap;
        signals.tick();
      }
      arr[j] = temp;
    }
  }
  return arr;
}

Values quick_sort(Values arr) {
  support::SignalCheck signals;
  if (arr.size() > 1) quick_sort_helper(arr, 0, arr.size() - 1, signals);
  return arr;
}

Values merge_sort(Values arr) {
  if (arr.size() > 1) {
    Values scratch((arr.size() + 1) / 2);  // the longest left run
    support::SignalCheck signals;
    merge_sort_helper(arr, scratch, 0, arr.size() - 1, signals);
  }
  return arr;
}

}  // namespace quillmere::sorting
