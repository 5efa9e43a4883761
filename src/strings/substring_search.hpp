#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Four classic substring searches over the UTF-8 bytes of a text. Positions
// are byte offsets; since text and pattern are whole UTF-8 strings, every
// match starts and ends on a character boundary. The empty pattern occurs at
// every offset.
namespace quillmere::strings {

// The first match, or -1.
std::int64_t brute_force_search(std::string_view text, std::string_view pattern);

// Every match, overlapping ones included, from the left.
std::vector<std::uint64_t> kmp_search(std::string_view text, std::string_view pattern);

// The first match, if any.
std::optional<std::uint64_t> boyer_moore_search(std::string_view text, std::string_view pattern);

// Every match, overlapping ones included, from the left. `prime` is the
// modulus of the rolling hash and shapes no result; zero is a fault.
std::vector<std::uint64_t> rabin_karp_search(std::string_view text, std::string_view pattern, std::uint64_t prime);

}  // namespace quillmere::strings
