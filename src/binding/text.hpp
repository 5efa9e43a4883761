#pragma once
#include <Python.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "convert.hpp"
#include "object.hpp"

// Text helpers for algorithms that walk characters (code points) rather than
// the UTF-8 bytes of a str.
namespace quillmere::binding {

// Decodes the character that starts at byte `at` of valid UTF-8 (every text
// the interpreter hands out is) and moves `at` past it.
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

// Calls visit(span) with the code points of a str, a span over its own
// fixed-width storage (Py_UCS1, Py_UCS2 or Py_UCS4), and returns its result.
// A str that holds a lone surrogate raises the interpreter's
// UnicodeEncodeError first, as its UTF-8 conversion would.
template <class Visit>
decltype(auto) visit_code_points(PyObject* text, Visit&& visit) {
  const void* data = PyUnicode_DATA(text);
  const auto size = static_cast<std::size_t>(PyUnicode_GET_LENGTH(text));
  auto encodable = [&](auto chars) {
    if (std::ranges::any_of(chars, [](Py_UCS4 c) { return Py_UNICODE_IS_SURROGATE(c); })) read_text(text);
    return chars;
  };
  switch (PyUnicode_KIND(text)) {
    case PyUnicode_1BYTE_KIND:  // too narrow for a surrogate
      return visit(std::span(static_cast<const Py_UCS1*>(data), size));
    case PyUnicode_2BYTE_KIND:
      return visit(encodable(std::span(static_cast<const Py_UCS2*>(data), size)));
    default:
      return visit(encodable(std::span(static_cast<const Py_UCS4*>(data), size)));
  }
}

// A new str of `length` characters none above `max_char`, to be filled in
// place (PyUnicode_WRITE, or the storage of its kind). A length the
// interpreter cannot hold is a MemoryError.
Ref new_str(std::uint64_t length, Py_UCS4 max_char);

// Entries that become a dict in this order: a map's shape without a map.
template <class K, class V>
struct DictEntries {
  using key_type = K;
  using mapped_type = V;

  std::vector<std::pair<K, V>> entries;

  auto begin() const { return entries.begin(); }
  auto end() const { return entries.end(); }
};

}  // namespace quillmere::binding
