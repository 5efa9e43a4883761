#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <variant>

#include "support/text.hpp"

namespace quillmere::compression {

// Code points in the width of support::CodePoints' alternatives: `size` of
// them at `data`, owned.
template <class Char>
struct CodePointBuffer {
  std::unique_ptr<Char[]> data;
  std::size_t size;
};
using OwnedCodePoints =
    std::variant<CodePointBuffer<std::uint8_t>, CodePointBuffer<std::uint16_t>, CodePointBuffer<std::uint32_t>>;

// The storage of a text to be written in place, in one of those widths.
using WritableCodePoints = std::variant<std::span<std::uint8_t>, std::span<std::uint16_t>, std::span<std::uint32_t>>;

// Each run of equal characters as the character followed by the run's length
// in decimal, in the width of the text: it holds the text's characters and
// ASCII digits.
OwnedCodePoints run_length_encode(support::CodePoints text);

// Reads strictly in pairs: a character and a one-digit count. A pair whose
// second character is no ASCII digit, and a lone last character, are dropped.
// The decoded text is sized first, so that it can be written in place in the
// narrowest width that holds it, which may be narrower than the text's: only
// the characters it repeats count.
struct DecodedSize {
  std::uint64_t length;
  char32_t max_char;
};
DecodedSize run_length_decoded_size(support::CodePoints text);

// Writes the decoded text into `out`, of run_length_decoded_size's length and
// a width that holds its max_char.
void run_length_decode(support::CodePoints text, WritableCodePoints out);

}  // namespace quillmere::compression
