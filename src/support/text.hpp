#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// UTF-8 and code-point helpers for algorithms that walk characters rather
// than the UTF-8 bytes of a text.
namespace quillmere::support {

// Decodes the character that starts at byte `at` of valid UTF-8 (every text
// the binding hands out is) and moves `at` past it.
inline char32_t next_char(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<std::uint8_t>(text[at++]);
  if (lead < 0x80) return lead;
  const int continuations = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t c = lead & (0x3F >> continuations);
  for (int k = 0; k < continuations; ++k) c = (c << 6) | (static_cast<std::uint8_t>(text[at++]) & 0x3F);
  return c;
}

inline void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  const int continuations = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  static constexpr std::uint8_t kLeadMarks[] = {0, 0xC0, 0xE0, 0xF0};
  out.push_back(static_cast<char>(kLeadMarks[continuations] | (c >> (6 * continuations))));
  for (int k = continuations - 1; k >= 0; --k) out.push_back(static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F)));
}

inline std::string utf8(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

// The code points of a text in the narrowest fixed width that holds them all
// (one, two or four bytes each), as the binding finds them; no surrogates.
using CodePoints =
    std::variant<std::span<const std::uint8_t>, std::span<const std::uint16_t>, std::span<const std::uint32_t>>;

}  // namespace quillmere::support
