#include "sorting/comparison_sorts.hpp"

#include <algorithm>
#include <array>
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

// Merging starts from runs of four, each sorted by a fixed network of five
// branch-free compare-exchanges; a shorter last run by insertion.
constexpr std::size_t kFirstRun = 4;

void sort_four(std::span<std::int32_t, kFirstRun> run) {
  const auto order = [](std::int32_t& low, std::int32_t& high) {
    const std::int32_t smaller = std::min(low, high);
    high = std::max(low, high);
    low = smaller;
  };
  order(run[0], run[1]);
  order(run[2], run[3]);
  order(run[0], run[2]);
  order(run[1], run[3]);
  order(run[1], run[2]);
}

void insertion_sort_run(std::span<std::int32_t> run) {
  for (std::size_t i = 1; i < run.size(); ++i) {
    const std::int32_t key = run[i];
    std::size_t j = i;
    for (; j > 0 && run[j - 1] > key; --j) run[j] = run[j - 1];
    run[j] = key;
  }
}

constexpr std::ptrdiff_t kMergeBlock = 2048;  // merge steps between signal check steps

// A merge runs from both ends at once: the smallest to the front and the
// largest to the back, ties from the left first. For k steps at each end, k
// no more than either run's length, a run's pointer leaves it only on the last
// step, so no step needs a bounds test; runs of the same length are merged
// whole that way.
struct FrontMerge {
  const std::int32_t* left;
  const std::int32_t* right;
  std::int32_t* out;

  void step() {
    // Branch-free: on random input the choice is a coin toss for the predictor.
    const bool take_right = *right < *left;
    *out++ = take_right ? *right : *left;
    right += take_right;
    left += !take_right;
  }
};

struct BackMerge {
  const std::int32_t* left_end;
  const std::int32_t* right_end;
  std::int32_t* out_end;

  void step() {
    const bool take_left = right_end[-1] < left_end[-1];
    *--out_end = take_left ? left_end[-1] : right_end[-1];
    left_end -= take_left;
    right_end -= !take_left;
  }
};

// Merges the sorted runs `left` and `right` into `out`: from both ends while
// the shorter run lasts, then what is left in the middle from the front.
void merge(std::span<const std::int32_t> left, std::span<const std::int32_t> right, std::int32_t* out,
           support::SignalCheck& signals) {
  FrontMerge front{left.data(), right.data(), out};
  BackMerge back{left.data() + left.size(), right.data() + right.size(), out + left.size() + right.size()};
  const auto both_ends = static_cast<std::ptrdiff_t>(std::min(left.size(), right.size()));
  for (std::ptrdiff_t done = 0; done < both_ends;) {
    signals.tick();
    for (const std::ptrdiff_t end = std::min(both_ends, done + kMergeBlock); done < end; ++done) {
      front.step();
      back.step();
    }
  }
  while (front.left != back.left_end && front.right != back.right_end) {
    signals.tick();
    // Neither run can run out within this many steps, so the loop tests only its count.
    for (std::ptrdiff_t steps = std::min({back.left_end - front.left, back.right_end - front.right, kMergeBlock});
         steps > 0; --steps) {
      front.step();
    }
  }
  std::copy(front.right, back.right_end, std::copy(front.left, back.left_end, front.out));
}

// Merges the `Pairs` adjacent pairs of runs of `width` values from `from`
// into `to`. Each end of each merge is a chain of loads and compares that
// waits on itself, so several run side by side.
template <std::size_t Pairs>
void merge_equal(const std::int32_t* from, std::int32_t* to, std::ptrdiff_t width, support::SignalCheck& signals) {
  std::array<FrontMerge, Pairs> fronts;
  std::array<BackMerge, Pairs> backs;
  for (std::size_t pair = 0; pair < Pairs; ++pair) {
    const std::int32_t* const left = from + 2 * width * pair;
    std::int32_t* const out = to + 2 * width * pair;
    fronts[pair] = {left, left + width, out};
    backs[pair] = {left + width, left + 2 * width, out + 2 * width};
  }
  for (std::ptrdiff_t done = 0; done < width;) {
    signals.tick();
    for (const std::ptrdiff_t end = std::min(width, done + kMergeBlock); done < end; ++done) {
      for (std::size_t pair = 0; pair < Pairs; ++pair) {
        fronts[pair].step();
        backs[pair].step();
      }
    }
  }
}

// Merges each pair of adjacent runs of `width` values from `from` into `to`,
// four pairs at a time while they last. The tail holds fewer, the last run
// maybe shorter.
void merge_level(std::span<const std::int32_t> from, std::int32_t* to, std::size_t width,
                 support::SignalCheck& signals) {
  const std::size_t n = from.size();
  const auto run = static_cast<std::ptrdiff_t>(width);
  std::size_t begin = 0;
  for (; n - begin >= 8 * width; begin += 8 * width) merge_equal<4>(from.data() + begin, to + begin, run, signals);
  if (n - begin >= 4 * width) {
    merge_equal<2>(from.data() + begin, to + begin, run, signals);
    begin += 4 * width;
  }
  for (; begin < n; begin += 2 * width) {
    const std::size_t mid = std::min(begin + width, n);
    merge(from.subspan(begin, mid - begin), from.subspan(mid, std::min(width, n - mid)), to + begin, signals);
  }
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

// Bottom-up: runs of four sorted by a network, then merge levels that
// alternate between `arr` and one scratch buffer of the same length.
Values merge_sort(Values arr) {
  const std::size_t n = arr.size();
  support::SignalCheck signals(64);
  const std::size_t whole_runs = n - n % kFirstRun;
  for (std::size_t begin = 0; begin < whole_runs; begin += kFirstRun) {
    signals.tick();
    sort_four(std::span(arr).subspan(begin).first<kFirstRun>());
  }
  insertion_sort_run(std::span(arr).subspan(whole_runs));
  if (n <= kFirstRun) return arr;
  Values scratch(n);
  for (std::size_t width = kFirstRun; width < n; width *= 2) {
    merge_level(arr, scratch.data(), width, signals);
    arr.swap(scratch);
  }
  return arr;
}

}  // namespace quillmere::sorting
