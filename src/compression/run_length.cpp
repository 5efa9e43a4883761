#include <Python.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere {
namespace {

// Calls emit(character, length) for each run of equal characters, in order.
template <class Char, class Emit>
void for_each_run(std::span<const Char> text, Emit&& emit) {
  std::size_t start = 0;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    if (i == text.size() || text[i] != text[start]) {
      emit(text[start], std::uint64_t{i - start});
      start = i;
    }
  }
}

// Reads strictly in pairs and calls emit(character, count) for each pair
// whose second character is an ASCII digit; any other pair, and a lone last
// character, are dropped.
template <class Char, class Emit>
void for_each_pair(std::span<const Char> text, Emit&& emit) {
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const Char digit = text[i + 1];
    if (digit >= '0' && digit <= '9') emit(text[i], static_cast<unsigned>(digit - '0'));
  }
}

// Each run takes one character and at most as many digits as it has
// characters: twice the text bounds the result. It holds every character of
// the text and ASCII digits, so given the text's widest storage value it
// takes the text's own storage type.
template <class Char>
binding::Ref encode(std::span<const Char> text, Py_UCS4 max_char) {
  binding::check_capacity<Char>(text.size() * 2);
  const auto encoded = std::make_unique_for_overwrite<Char[]>(text.size() * 2);
  Char* out = encoded.get();
  for_each_run(text, [&](Char c, std::uint64_t run) {
    *out++ = c;
    char digits[20];
    out = std::copy(digits, std::to_chars(digits, digits + sizeof digits, run).ptr, out);
  });
  const auto length = static_cast<std::size_t>(out - encoded.get());
  binding::Ref result = binding::new_str(length, max_char);
  std::copy_n(encoded.get(), length, static_cast<Char*>(PyUnicode_DATA(result.get())));
  return result;
}

// The result may be narrower than the text: only the characters it repeats count.
template <class Char>
binding::Ref decode(std::span<const Char> text) {
  std::uint64_t length = 0;
  Char max_char = 0;
  for_each_pair(text, [&](Char c, unsigned count) {
    length = binding::checked_add<std::uint64_t>(length, count);
    if (count > 0 && c > max_char) max_char = c;
  });
  binding::Ref result = binding::new_str(length, max_char);
  const int kind = PyUnicode_KIND(result.get());
  void* data = PyUnicode_DATA(result.get());
  Py_ssize_t end = 0;
  for_each_pair(text, [&](Char c, unsigned count) {
    for (; count > 0; --count) PyUnicode_WRITE(kind, data, end++, c);
  });
  return result;
}

binding::Ref run_length_encode(binding::StrArg s) {
  return binding::visit_code_points(s.object,
                                    [&](auto text) { return encode(text, PyUnicode_MAX_CHAR_VALUE(s.object)); });
}

binding::Ref run_length_decode(binding::StrArg s) {
  return binding::visit_code_points(s.object, [](auto text) { return decode(text); });
}

}  // namespace

const binding::Function exports::RunLengthEncode = binding::function<"RunLengthEncode", &run_length_encode, "s">(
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

const binding::Function exports::RunLengthDecode = binding::function<"RunLengthDecode", &run_length_decode, "s">(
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

}  // namespace quillmere
