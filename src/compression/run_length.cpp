#include <Python.h>

#include <charconv>
#include <cstddef>
#include <cstdint>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere {
namespace {

// A str's code points, read in place from its own storage.
struct CodePoints {
  int kind;
  const void* data;
  std::size_t size;

  Py_UCS4 operator[](std::size_t i) const { return PyUnicode_READ(kind, data, static_cast<Py_ssize_t>(i)); }
};

// Calls emit(character, length) for each run of equal characters, in order.
template <class Emit>
void for_each_run(CodePoints text, Emit&& emit) {
  std::size_t start = 0;
  for (std::size_t i = 1; i <= text.size; ++i) {
    if (i == text.size || text[i] != text[start]) {
      emit(text[start], std::uint64_t{i - start});
      start = i;
    }
  }
}

// Reads strictly in pairs and calls emit(character, count) for each pair
// whose second character is an ASCII digit; any other pair, and a lone last
// character, are dropped.
template <class Emit>
void for_each_pair(CodePoints text, Emit&& emit) {
  for (std::size_t i = 0; i + 1 < text.size; i += 2) {
    const Py_UCS4 digit = text[i + 1];
    if (digit >= '0' && digit <= '9') emit(text[i], std::uint64_t{digit - '0'});
  }
}

std::uint64_t decimal_width(std::uint64_t n) {
  std::uint64_t width = 1;
  for (; n >= 10; n /= 10) ++width;
  return width;
}

// Fills a new str of a size and widest character known in advance, so the
// result is made once, in its final form.
class StrWriter {
 public:
  StrWriter(std::uint64_t length, Py_UCS4 max_char) {
    if (length > static_cast<std::uint64_t>(PY_SSIZE_T_MAX)) {
      PyErr_NoMemory();
      throw binding::PythonError{};
    }
    text_ = binding::Ref::steal(binding::check(PyUnicode_New(static_cast<Py_ssize_t>(length), max_char)));
    kind_ = PyUnicode_KIND(text_.get());
    data_ = PyUnicode_DATA(text_.get());
  }

  void put(Py_UCS4 c, std::uint64_t times = 1) {
    for (; times > 0; --times) PyUnicode_WRITE(kind_, data_, end_++, c);
  }

  void put_decimal(std::uint64_t n) {
    char digits[20];
    const char* last = std::to_chars(digits, digits + sizeof digits, n).ptr;
    for (const char* d = digits; d != last; ++d) put(static_cast<Py_UCS4>(*d));
  }

  binding::Ref finish() { return std::move(text_); }

 private:
  binding::Ref text_;
  int kind_;
  void* data_;
  Py_ssize_t end_ = 0;
};

// Only a wide str can hold a lone surrogate; its UTF-8 conversion then raises
// the interpreter's own error.
CodePoints code_points(binding::StrArg s) {
  PyObject* text = s.object;
  const CodePoints points{PyUnicode_KIND(text), PyUnicode_DATA(text), static_cast<std::size_t>(PyUnicode_GET_LENGTH(text))};
  if (points.kind != PyUnicode_1BYTE_KIND) {
    for (std::size_t i = 0; i < points.size; ++i) {
      if (Py_UNICODE_IS_SURROGATE(points[i])) binding::read_text(text);
    }
  }
  return points;
}

// Each run as its character and its length in decimal. The result holds every
// character of `s` and ASCII digits, so it takes the same storage width.
binding::Ref run_length_encode(binding::StrArg s) {
  const CodePoints text = code_points(s);
  std::uint64_t length = 0;
  for_each_run(text, [&](Py_UCS4, std::uint64_t run) {
    length = binding::checked_add(length, 1 + decimal_width(run));
  });
  StrWriter out(length, PyUnicode_MAX_CHAR_VALUE(s.object));
  for_each_run(text, [&](Py_UCS4 c, std::uint64_t run) {
    out.put(c);
    out.put_decimal(run);
  });
  return out.finish();
}

// Each pair (character, one ASCII digit) as that many copies of the character.
binding::Ref run_length_decode(binding::StrArg s) {
  const CodePoints text = code_points(s);
  std::uint64_t length = 0;
  Py_UCS4 max_char = 0;
  for_each_pair(text, [&](Py_UCS4 c, std::uint64_t count) {
    length = binding::checked_add(length, count);
    if (count > 0 && c > max_char) max_char = c;
  });
  StrWriter out(length, max_char);
  for_each_pair(text, [&](Py_UCS4 c, std::uint64_t count) { out.put(c, count); });
  return out.finish();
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
