/*
 * Allocates str objects for in-place filling. Lengths above PY_SSIZE_T_MAX set MemoryError and
 * throw rather than wrap to a negative Py_ssize_t.
 */
#include "text.hpp"

#include "errors.hpp"

namespace quillmere::binding {

Ref new_str(std::uint64_t length, Py_UCS4 max_char) {
  if (length > static_cast<std::uint64_t>(PY_SSIZE_T_MAX)) {
    PyErr_NoMemory();
    throw PythonError{};
  }
  return Ref::steal(check(PyUnicode_New(static_cast<Py_ssize_t>(length), max_char)));
}

}  // namespace quillmere::binding
