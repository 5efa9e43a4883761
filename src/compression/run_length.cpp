#include "compression/run_length.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "support/checked.hpp"
#include "support/text.hpp"

namespace quillmere::compression {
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

// Calls emit(character, count) for each pair whose second character is an
// ASCII digit.
template <class Char, class Emit>
void for_each_pair(std::span<const Char> text, Emit&& emit) {
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const Char digit = text[i + 1];
    if (digit >= '0' && digit <= '9') emit(text[i], static_cast<unsigned>(digit - '0'));
  }
}

// Each run takes one character and at most as many digits as it has
// characters: twice the text bounds the result.
template <class Char>
OwnedCodePoints encode(std::span<const Char> text) {
  support::check_capacity<Char>(text.size() * 2);
  CodePointBuffer<Char> encoded{std::make_unique_for_overwrite<Char[]>(text.size() * 2), 0};
  Char* out = encoded.data.get();
  for_each_run(text, [&](Char c, std::uint64_t run) {
    *out++ = c;
    char digits[20];
    out = std::copy(digits, std::to_chars(digits, digits + sizeof digits, run).ptr, out);
  });
  encoded.size = static_cast<std::size_t>(out - encoded.data.get());
  return encoded;
}

}  // namespace

OwnedCodePoints run_length_encode(support::CodePoints text) {
  return std::visit([](auto chars) { return encode(chars); }, text);
}

DecodedSize run_length_decoded_size(support::CodePoints text) {
  return std::visit(
      [](auto chars) {
        DecodedSize size{0, 0};
        for_each_pair(chars, [&](char32_t c, unsigned count) {
          size.length = support::checked_add<std::uint64_t>(size.length, count);
          if (count > 0 && c > size.max_char) size.max_char = c;
        });
        return size;
      },
      text);
}

void run_length_decode(support::CodePoints text, WritableCodePoints out) {
  std::visit(
      [](auto chars, auto decoded) {
        using Out = typename decltype(decoded)::value_type;
        auto end = decoded.begin();
        for_each_pair(chars, [&](auto c, unsigned count) { end = std::fill_n(end, count, static_cast<Out>(c)); });
      },
      text, out);
}

}  // namespace quillmere::compression
