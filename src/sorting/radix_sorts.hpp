#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.hpp"

// Sorts by digits and characters rather than by whole-value comparisons.
namespace quillmere::sorting {

// LSD radix sort on 11-bit digits: at most three stable counting passes, none
// for a digit that every value shares.
std::vector<std::uint32_t> lsd_radix_sort(std::vector<std::uint32_t> arr);

// MSD radix sort of UTF-8 strings in place: stable, by bytes taken as
// unsigned, a string's trailing NUL bytes never telling it from another.
void msd_radix_sort(std::span<std::string_view> strings);

// Three-way radix quicksort on code points; strings equal up to their first
// NUL keep the order its partitioning swaps give them. The texts are decoded
// once into `code_points`, so that reading character d costs O(1), and come
// back sorted as views into it.
std::vector<std::u32string_view> radix_quicksort(std::span<const support::CodePoints> texts,
                                                 std::u32string& code_points);

}  // namespace quillmere::sorting
