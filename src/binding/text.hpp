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
#include "support/dict_entries.hpp"
#include "support/text.hpp"

// The code points of a str, read in place, and a str filled in place.
namespace quillmere::binding {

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

}  // namespace quillmere::binding
