#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace quillmere::sorting {

// Inclusive bisection that stops at the first probe holding `target`: with
// duplicates that need not be the first occurrence. Sortedness is assumed,
// not checked.
std::optional<std::uint64_t> binary_search(const std::vector<std::int32_t>& array, std::int32_t target);

}  // namespace quillmere::sorting
