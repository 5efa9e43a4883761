#pragma once
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "convert.hpp"
#include "object.hpp"
#include "support/dict_entries.hpp"
#include "support/text.hpp"

// The code points of a str, read in place, and a str filled in place.
namespace quillmere::binding {

// Calls visit(span) with the code points of a str, read in place (see
// read_code_points), and returns its result.
template <class Visit>
decltype(auto) visit_code_points(PyObject* text, Visit&& visit) {
  return std::visit(std::forward<Visit>(visit), read_code_points(text));
}

// A new str of `length` characters none above `max_char`, to be filled in
// place (PyUnicode_WRITE, or the storage of its kind). A length the
// interpreter cannot hold is a MemoryError.
Ref new_str(std::uint64_t length, Py_UCS4 max_char);

}  // namespace quillmere::binding
