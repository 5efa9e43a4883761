#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere {
namespace {

// Inclusive bisection that stops at the first probe holding `target`: with
// duplicates that need not be the first occurrence. Sortedness is assumed,
// not checked.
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
      if (mid == 0) return std::nullopt;
      high = mid - 1;
    }
  }
  return std::nullopt;
}

}  // namespace

const binding::Function exports::Binary_search = binding::function<"Binary_search", &binary_search, "array", "target">(
    "Perform a binary search on a sorted array of integers.\n\n"
    "# Arguments\n\n"
    "* `array`: A sorted vector of integers.\n"
    "* `target`: The integer value to search for in the array.\n\n"
    "# Returns\n\n"
    "The index of `target` in `array` if it is found,\n"
    "or `None` if it is not.");

}  // namespace quillmere
