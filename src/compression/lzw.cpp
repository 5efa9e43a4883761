#include <Python.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere {
namespace {

// Codes 0-255 stand for the characters U+0000-U+00FF. New codes are given out
// from 256 up to the last 16-bit code; after that the dictionary stays as it is.
constexpr std::uint32_t kFirstNew = 256;
constexpr std::uint32_t kCodeSpace = 65536;

// The compressor's dictionary as a trie over codes: a phrase that has been
// extended owns a block of 256 child codes, one per next character, so a
// lookup is one array access. 0 marks "no such phrase": no phrase extends to
// a one-character code.
class PhraseTrie {
 public:
  PhraseTrie() : block_of_(kFirstNew, kNoBlock) {}

  std::uint16_t child(std::uint16_t w, std::uint8_t c) const {
    const std::uint32_t block = block_of_[w];
    return block == kNoBlock ? 0 : children_[block * 256 + c];
  }

  // Gives the phrase `w` + `c` the next code, while codes are left.
  void add(std::uint16_t w, std::uint8_t c) {
    if (block_of_.size() == kCodeSpace) return;
    if (block_of_[w] == kNoBlock) {
      block_of_[w] = static_cast<std::uint32_t>(children_.size() / 256);
      children_.resize(children_.size() + 256);
    }
    children_[block_of_[w] * 256 + c] = static_cast<std::uint16_t>(block_of_.size());
    block_of_.push_back(kNoBlock);
  }

 private:
  static constexpr std::uint32_t kNoBlock = UINT32_MAX;
  std::vector<std::uint32_t> block_of_;  // one per code given out
  std::vector<std::uint16_t> children_;
};

std::vector<std::uint16_t> lzw_compress(std::span<const std::uint8_t> text) {
  std::vector<std::uint16_t> result;
  if (text.empty()) return result;
  PhraseTrie dict;
  std::uint16_t w = text[0];
  for (std::uint8_t c : text.subspan(1)) {
    if (std::uint16_t wc = dict.child(w, c)) {
      w = wc;
      continue;
    }
    result.push_back(w);
    dict.add(w, c);
    w = c;
  }
  result.push_back(w);
  return result;
}

// The decompressor's dictionary needs no text of its own: each new code
// stands for the previous code's phrase and the one character written after
// it, a slice of the text already written. One pass checks the codes and
// sizes the text, so it can be made at once; a second writes it.
class LzwDecoder {
 public:
  explicit LzwDecoder(std::span<const std::uint16_t> codes) : codes_(codes) {
    std::optional<Slice> previous;
    for (std::uint16_t k : codes) {
      const std::size_t next = kFirstNew + phrases_.size();
      std::uint64_t length;
      if (k < kFirstNew) {
        length = 1;
        max_char_ = std::max(max_char_, static_cast<std::uint8_t>(k));
      } else if (k < next) {
        length = phrases_[k - kFirstNew].length;
      } else if (k == next && previous) {
        length = previous->length + 1;  // the previous phrase and its own first character
      } else {
        binding::fault("Invalid compressed k");
      }
      if (previous && next < kCodeSpace) phrases_.push_back({previous->start, previous->length + 1});
      previous = Slice{length_, length};
      length_ = binding::checked_add(length_, length);
    }
  }

  std::uint64_t length() const { return length_; }
  std::uint8_t max_char() const { return max_char_; }

  void write(std::uint8_t* out) const {
    std::uint64_t end = 0;
    for (std::uint16_t k : codes_) {
      if (k < kFirstNew) {
        out[end++] = static_cast<std::uint8_t>(k);
        continue;
      }
      const Slice phrase = phrases_[k - kFirstNew];
      if (phrase.start + phrase.length <= end) {
        std::memcpy(out + end, out + phrase.start, phrase.length);
      } else {
        // The phrase runs into itself: it ends with its own first character.
        for (std::uint64_t i = 0; i < phrase.length; ++i) out[end + i] = out[phrase.start + i];
      }
      end += phrase.length;
    }
  }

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

// Only a one-byte str holds no character above U+00FF.
std::vector<std::uint16_t> lzw_compress_text(binding::StrArg input) {
  PyObject* text = input.object;
  if (PyUnicode_KIND(text) != PyUnicode_1BYTE_KIND) {
    binding::read_text(text);  // a lone surrogate gets the interpreter's UnicodeEncodeError first
    binding::fault("called `Option::unwrap()` on a `None` value");
  }
  return lzw_compress({PyUnicode_1BYTE_DATA(text), static_cast<std::size_t>(PyUnicode_GET_LENGTH(text))});
}

binding::Ref lzw_decompress(std::vector<std::uint16_t> compressed) {
  const LzwDecoder decoder(compressed);
  if (decoder.length() > static_cast<std::uint64_t>(PY_SSIZE_T_MAX)) {
    PyErr_NoMemory();
    throw binding::PythonError{};
  }
  binding::Ref text =
      binding::Ref::steal(binding::check(PyUnicode_New(static_cast<Py_ssize_t>(decoder.length()), decoder.max_char())));
  decoder.write(PyUnicode_1BYTE_DATA(text.get()));
  return text;
}

}  // namespace

const binding::Function exports::LZWCompress = binding::function<"LZWCompress", &lzw_compress_text, "input">(
    "Compresses the input string using the LZW compression algorithm.\n\n"
    "# Arguments\n\n"
    "* `input` - The string to compress.\n\n"
    "# Returns\n\n"
    "A vector of integers representing the compressed data.");

const binding::Function exports::LZWDecompress = binding::function<"LZWDecompress", &lzw_decompress, "compressed">(
    "Decompresses the compressed data using the LZW decompression algorithm.\n\n"
    "# Arguments\n\n"
    "* `compressed` - A vector of integers representing the compressed data.\n\n"
    "# Returns\n\n"
    "A string representing the decompressed data.");

}  // namespace quillmere
