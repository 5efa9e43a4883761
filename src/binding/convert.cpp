/*
 * Reads native values out of Python objects and makes new objects from native values, throwing
 * with the Python error set on failure. The readers keep the interpreter's own conversions and
 * messages, so a -1 result is checked against PyErr_Occurred, and unsigned words are reached
 * through __index__.
 */
#include "convert.hpp"

#include <algorithm>

namespace quillmere::binding {

void raise_out_of_range() {
  raise(PyExc_OverflowError, "out of range integral type conversion attempted");
}

std::int64_t read_long(PyObject* object) {
  // -1 is also a valid result, so only a set error marks failure.
  long value = PyLong_AsLong(object);
  if (value == -1 && PyErr_Occurred()) throw_python_error();
  return value;
}

std::uint64_t read_u64(PyObject* object) {
  // PyLong_AsUnsignedLongLong takes only ints, so other objects go through __index__ first; a
  // negative value then raises OverflowError.
  Ref number = PyLong_Check(object) ? Ref::borrow(object) : Ref::steal(check(PyNumber_Index(object)));
  unsigned long long value = PyLong_AsUnsignedLongLong(number.get());
  if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw_python_error();
  return value;
}

double read_f64(PyObject* object) {
  // An exact float is read directly, with no conversion call and no error check.
  if (PyFloat_CheckExact(object)) return PyFloat_AS_DOUBLE(object);
  double value = PyFloat_AsDouble(object);
  if (value == -1.0 && PyErr_Occurred()) throw_python_error();
  return value;
}

std::string_view read_text(PyObject* object) {
  if (!PyUnicode_Check(object)) raise_kind_error(object, "PyString");
  Py_ssize_t size = 0;
  // The UTF-8 buffer is cached in the str, so the view stays valid while the str lives; a lone
  // surrogate makes this call fail.
  const char* data = PyUnicode_AsUTF8AndSize(object, &size);
  if (data == nullptr) throw_python_error();
  return {data, static_cast<std::size_t>(size)};
}

support::CodePoints read_code_points(PyObject* object) {
  if (!PyUnicode_Check(object)) raise_kind_error(object, "PyString");
  const void* data = PyUnicode_DATA(object);
  const auto size = static_cast<std::size_t>(PyUnicode_GET_LENGTH(object));
  // A lone surrogate gets the interpreter's UnicodeEncodeError, as the str's
  // UTF-8 conversion would give it.
  auto encodable = [&](auto chars) {
    // read_text is called here only for the UnicodeEncodeError it throws.
    if (std::ranges::any_of(chars, [](Py_UCS4 c) { return Py_UNICODE_IS_SURROGATE(c); })) read_text(object);
    return chars;
  };
  switch (PyUnicode_KIND(object)) {
    case PyUnicode_1BYTE_KIND:  // too narrow for a surrogate
      return std::span(static_cast<const Py_UCS1*>(data), size);
    case PyUnicode_2BYTE_KIND:
      return encodable(std::span(static_cast<const Py_UCS2*>(data), size));
    default:
      return encodable(std::span(static_cast<const Py_UCS4*>(data), size));
  }
}

char32_t read_char(PyObject* object) {
  read_text(object);  // refuses a non-str, and a str that is not valid UTF-8
  // The length counts code points, so a single character outside the BMP passes.
  if (PyUnicode_GET_LENGTH(object) != 1) raise(PyExc_ValueError, "expected a string of length 1");
  return static_cast<char32_t>(PyUnicode_READ_CHAR(object, 0));
}

void check_sequence(PyObject* object) {
  if (!PySequence_Check(object)) raise_kind_error(object, "Sequence");
}

void check_pair(PyObject* object) {
  if (!PyTuple_Check(object)) raise_kind_error(object, "PyTuple");
  if (Py_ssize_t size = PyTuple_GET_SIZE(object); size != 2) {
    raise(PyExc_ValueError, "expected tuple of length 2, but got tuple of length " + std::to_string(size));
  }
}

PyObject* text_to_python(std::string_view text) {
  return check(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}

PyObject* code_points_to_python(std::u32string_view text) {
  return check(PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, text.data(), static_cast<Py_ssize_t>(text.size())));
}

PyObject* char_to_python(char32_t c) { return check(PyUnicode_FromOrdinal(static_cast<int>(c))); }

PyObject* keep_result(PyObject*& slot, PyObject* fresh) {
  // Py_XSETREF drops the previously kept object, and the new value is passed through check before
  // the slot changes, so a failure leaves the slot as it was. Once the caller drops fresh, the
  // slot holds its only reference, a refcount of 1, and the object can be rewritten.
  Py_XSETREF(slot, Py_NewRef(check(fresh)));
  return fresh;
}

}  // namespace quillmere::binding
