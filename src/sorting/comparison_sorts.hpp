#pragma once
#include <cstdint>
#include <vector>

// Five classic comparison sorts of 32-bit integers. Only the sorted values
// reach Python, so each is free in how it moves equal values; each keeps its
// algorithm's shape and cost, and lets Ctrl-C through.
namespace quillmere::sorting {

using Values = std::vector<std::int32_t>;

Values selection_sort(Values arr);
Values insertion_sort(Values arr);
Values shell_sort(Values arr);
// Lomuto partitions, recursing on the smaller side: sorted, reversed and
// all-equal inputs take quadratic time but the native stack stays shallow.
Values quick_sort(Values arr);
// Bottom-up from runs of four, merging back and forth between
// the array and one scratch buffer of its length.
Values merge_sort(Values arr);

}  // namespace quillmere::sorting
