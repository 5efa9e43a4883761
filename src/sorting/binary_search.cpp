/*
 * Searches a sorted vector by halving an inclusive index range, and returns the first probed index
 * that holds the target, or nothing.
 */
#include "sorting/binary_search.hpp"

#include <cstddef>

namespace quillmere::sorting {

std::optional<std::uint64_t> binary_search(const std::vector<std::int32_t>& array, std::int32_t target) {
  if (array.empty()) return std::nullopt;
  std::size_t low = 0;
  std::size_t high = array.size() - 1;
  while (low <= high) {
    const std::size_t mid = low + (high - low) / 2;
    if (array[mid] == target) return mid;
    if (array[mid] < target) {
      low = mid + 1;
    } else {
      // Indices are unsigned, so mid - 1 would wrap at zero. Nothing lies below index 0, so the
      // search ends.
      if (mid == 0) return std::nullopt;
      high = mid - 1;
    }
  }
  return std::nullopt;
}

}  // namespace quillmere::sorting
