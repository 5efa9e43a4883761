/*
 * Binds the compression routines to Python and builds their text results directly in a Python
 * str's own storage. Run-length encoding returns an owned buffer in the input's width, and that
 * buffer is copied into a new str. Run-length decoding and LZW decompression work in two steps:
 * they first get the result's length and largest character, then allocate a str of that size and
 * width, and then write straight into it. Huffman coding and LZW compression are bound as they
 * stand.
 */
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

#include "binding/binding.hpp"
#include "compression/huffman.hpp"
#include "compression/lzw.hpp"
#include "compression/run_length.hpp"
#include "exports.hpp"

namespace quillmere {
namespace {

// The texts these make go into the str's own storage in its own width, not
// through a std::u32string of four bytes per character.

// The encoded text in the width of the input; the str takes the narrowest
// width that holds it.
binding::Ref run_length_encode(support::CodePoints s) {
  // The visitor runs for whichever of the three buffer widths came back. The buffer owns its
  // characters until the visit returns, and PyUnicode_FromKindAndData copies them, so the buffer
  // can be freed afterwards.
  return std::visit(
      [](const auto& encoded) {
        using Char = std::remove_cvref_t<decltype(encoded.data[0])>;
        // The kind follows the element size: one, two or four bytes, matching the three
        // alternatives of OwnedCodePoints.
        constexpr int kind = sizeof(Char) == 1 ? PyUnicode_1BYTE_KIND
                             : sizeof(Char) == 2 ? PyUnicode_2BYTE_KIND
                                                 : PyUnicode_4BYTE_KIND;
        return binding::Ref::steal(binding::check(
            PyUnicode_FromKindAndData(kind, encoded.data.get(), static_cast<Py_ssize_t>(encoded.size))));
      },
      compression::run_length_encode(s));
}

// Sized first, then written in place.
binding::Ref run_length_decode(support::CodePoints s) {
  // For "a3b3c3" this gives length 9 and max_char 'c', so the str is one byte wide. For "Ā0a2" it
  // gives length 2 and max_char 'a', which is narrower than the two-byte input, because a zero
  // count adds nothing.
  const compression::DecodedSize size = compression::run_length_decoded_size(s);
  binding::Ref text = binding::new_str(size.length, size.max_char);
  void* data = PyUnicode_DATA(text.get());
  const auto length = static_cast<std::size_t>(size.length);
  // The span's element type has to match the width new_str chose, and that width is known only at
  // run time. The default case takes the four-byte kind.
  switch (PyUnicode_KIND(text.get())) {
    case PyUnicode_1BYTE_KIND:
      compression::run_length_decode(s, std::span(static_cast<Py_UCS1*>(data), length));
      break;
    case PyUnicode_2BYTE_KIND:
      compression::run_length_decode(s, std::span(static_cast<Py_UCS2*>(data), length));
      break;
    default:
      compression::run_length_decode(s, std::span(static_cast<Py_UCS4*>(data), length));
  }
  return text;
}

// Every character of the text is at most U+00FF: one byte each.
binding::Ref lzw_decompress(const std::vector<std::uint16_t>& compressed) {
  // The constructor checks the codes and works out length and max_char, so a bad code faults here,
  // before any str exists.
  const compression::LzwDecoder decoder(compressed);
  binding::Ref text = binding::new_str(decoder.length(), decoder.max_char());
  // max_char is at most 0xFF, so the str is one byte wide and its raw storage takes write's bytes
  // as they are.
  decoder.write(PyUnicode_1BYTE_DATA(text.get()));
  return text;
}

}  // namespace

// huffman_codes is bound directly; the string given here is the function's Python doc.
const binding::Function exports::HuffmanCodes =
    binding::function<"HuffmanCodes", &compression::huffman_codes, "input">(
        "Generate Huffman codes for the input string\n\n"
        "# Arguments\n\n"
        "* `input` - The string whose characters are to be coded.\n\n"
        "# Returns\n\n"
        "A dictionary with the characters as keys and their Huffman codes as values.");

const binding::Function exports::RunLengthEncode =
    binding::function<"RunLengthEncode", &run_length_encode, "s">(
        "Run-length encodes a string.\n\n"
        "# Arguments\n\n"
        "* `s` - The string to encode.\n\n"
        "# Returns\n\n"
        "The encoded string: each run of equal characters as the character followed by the run's length.\n\n"
        "# Example\n\n"
        "```\n"
        "from your_module import run_length_encode\n"
        "encoded = run_length_encode(\"aaabbbccc\")\n"
        "assert encoded == \"a3b3c3\"\n"
        "```");

const binding::Function exports::RunLengthDecode =
    binding::function<"RunLengthDecode", &run_length_decode, "s">(
        "Run-length decodes a string.\n\n"
        "# Arguments\n\n"
        "* `s` - The string to decode: pairs of a character and a one-digit count.\n\n"
        "# Returns\n\n"
        "The decoded string.\n\n"
        "# Example\n\n"
        "```\n"
        "from your_module import run_length_decode\n"
        "decoded = run_length_decode(\"a3b3c3\")\n"
        "assert decoded == \"aaabbbccc\"\n"
        "```");

// Per lzw_compress, an input character above U+00FF is a fault.
const binding::Function exports::LZWCompress = binding::function<"LZWCompress", &compression::lzw_compress, "input">(
    "Compresses the input string using the LZW compression algorithm.\n\n"
    "# Arguments\n\n"
    "* `input` - The string to compress.\n\n"
    "# Returns\n\n"
    "A vector of integers representing the compressed data.");

const binding::Function exports::LZWDecompress =
    binding::function<"LZWDecompress", &lzw_decompress, "compressed">(
        "Decompresses the compressed data using the LZW decompression algorithm.\n\n"
        "# Arguments\n\n"
        "* `compressed` - A vector of integers representing the compressed data.\n\n"
        "# Returns\n\n"
        "A string representing the decompressed data.");

}  // namespace quillmere
