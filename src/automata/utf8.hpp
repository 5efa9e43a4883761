#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The automata work on characters (code points) of UTF-8 text.
namespace quillmere::automata {

// Decodes the character that starts at byte `pos` and moves `pos` past it.
// The text must be valid UTF-8, as every text from the interpreter is.
inline char32_t next_char(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t offset) { return static_cast<char32_t>(static_cast<unsigned char>(text[pos + offset])); };
  const char32_t lead = byte(0);
  if (lead < 0x80) {
    pos += 1;
    return lead;
  }
  if (lead < 0xE0) {
    const char32_t c = (lead & 0x1F) << 6 | (byte(1) & 0x3F);
    pos += 2;
    return c;
  }
  if (lead < 0xF0) {
    const char32_t c = (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    pos += 3;
    return c;
  }
  const char32_t c = (lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
  pos += 4;
  return c;
}

// The UTF-8 form of a Unicode scalar value.
inline std::string utf8(char32_t c) {
  auto unit = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) return std::string(1, unit(c));
  if (c < 0x800) return {unit(0xC0 | c >> 6), unit(0x80 | (c & 0x3F))};
  if (c < 0x10000) return {unit(0xE0 | c >> 12), unit(0x80 | (c >> 6 & 0x3F)), unit(0x80 | (c & 0x3F))};
  return {unit(0xF0 | c >> 18), unit(0x80 | (c >> 12 & 0x3F)), unit(0x80 | (c >> 6 & 0x3F)), unit(0x80 | (c & 0x3F))};
}

}  // namespace quillmere::automata
