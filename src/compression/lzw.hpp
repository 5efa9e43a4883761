#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "support/text.hpp"

namespace quillmere::compression {

// Codes 0-255 stand for the characters U+0000-U+00FF. New codes are given out
// from 256 up to the last 16-bit code; after that the dictionary stays as it
// is. A text with a character above U+00FF is a fault.
std::vector<std::uint16_t> lzw_compress(support::CodePoints text);

// The decompressor's dictionary needs no text of its own: each new code
// stands for the previous code's phrase and the one character written after
// it, a slice of the text already written. Construction checks the codes and
// sizes the text (a code neither known nor the next to be given out is a
// fault), so that the text can be made at once; write() then fills it.
class LzwDecoder {
 public:
  explicit LzwDecoder(std::span<const std::uint16_t> codes);

  std::uint64_t length() const { return length_; }
  std::uint8_t max_char() const { return max_char_; }

  // Writes the length() characters of the text, one byte each.
  void write(std::uint8_t* out) const;

 private:
  struct Slice {
    std::uint64_t start;
    std::uint64_t length;
  };
  std::span<const std::uint16_t> codes_;
  std::vector<Slice> phrases_;  // of the codes from 256, in order
  std::uint64_t length_ = 0;
  std::uint8_t max_char_ = 0;
};

}  // namespace quillmere::compression
