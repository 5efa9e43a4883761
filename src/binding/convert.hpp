#pragma once
#include <Python.h>

#include <cstdint>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "instance.hpp"
#include "object.hpp"
#include "support/text.hpp"

// Conversions between Python objects and native values, each with the
// interpreter's own messages. from_python<T> reads an argument; to_python
// makes a new reference. Both throw on failure with the Python error set.
namespace quillmere::binding {

// A `list` taken as it is, for callers that convert its items themselves.
struct ListArg {
  PyObject* object;
};

// A `str` taken as it is, for callers that encode it themselves.
struct StrArg {
  PyObject* object;
};

std::int64_t read_long(PyObject* object);

// The two functions below rely on the 3.12 layout of an int, which the public
// API only reads: lv_tag holds the digit count above its sign field (0
// positive, 1 zero, 2 negative) and the digits follow, PyLong_SHIFT bits each.
// They stay side by side so that a change of layout has one place to follow.

// Exact ints of one or two digits (every 32-bit value is one) are read in
// place; anything else goes through the interpreter's conversion (bool,
// __index__, big ints and their errors).
inline std::int64_t read_i64(PyObject* object) {
  if (PyLong_CheckExact(object)) {
    const auto* number = reinterpret_cast<PyLongObject*>(object);
    const std::uintptr_t tag = number->long_value.lv_tag;
    const std::uintptr_t count = tag >> _PyLong_NON_SIZE_BITS;
    if (count <= 2) {
      // No branch on the count: random values would mispredict it, and each
      // miss also holds back the reads of the items after it. Without a
      // second digit the first is read again and masked off; a zero has a
      // digit too, and its sign factor is 0.
      const digit* digits = number->long_value.ob_digit;
      const std::uint64_t two = count >> 1;
      const std::int64_t magnitude = digits[0] | static_cast<std::int64_t>(digits[two] & (0 - two)) << PyLong_SHIFT;
      return (1 - static_cast<std::int64_t>(tag & _PyLong_SIGN_MASK)) * magnitude;
    }
  }
  return read_long(object);
}

// Gives a one-digit int that nobody else holds another nonzero one-digit
// value; the public API has no call for it.
inline void rewrite_one_digit_int(PyObject* object, std::int64_t value) {
  auto* number = reinterpret_cast<PyLongObject*>(object);
  number->long_value.lv_tag = std::uintptr_t{1} << _PyLong_NON_SIZE_BITS | (value < 0 ? 2 : 0);
  number->long_value.ob_digit[0] = static_cast<digit>(value < 0 ? -value : value);
}

std::uint64_t read_u64(PyObject* object);
[[noreturn]] void raise_out_of_range();

// An integer type whose range reaches past int64's is read as an unsigned
// word, with the interpreter's messages; any other is read as int64 and
// range-checked.
template <class T>
T read_integer(PyObject* object) {
  static_assert(sizeof(T) <= sizeof(std::uint64_t), "at most 64 bits");
  if constexpr (!std::in_range<std::int64_t>(std::numeric_limits<T>::max())) {
    return read_u64(object);
  } else {
    std::int64_t value = read_i64(object);
    if (!std::in_range<T>(value)) raise_out_of_range();
    return static_cast<T>(value);
  }
}

double read_f64(PyObject* object);
std::string_view read_text(PyObject* object);
support::CodePoints read_code_points(PyObject* object);
char32_t read_char(PyObject* object);
void check_sequence(PyObject* object);
void check_pair(PyObject* object);

template <class T>
inline constexpr bool is_vector = false;
template <class T, class A>
inline constexpr bool is_vector<std::vector<T, A>> = true;

template <class T>
inline constexpr bool is_pair = false;
template <class A, class B>
inline constexpr bool is_pair<std::pair<A, B>> = true;

template <class T>
inline constexpr bool is_tuple = false;
template <class... A>
inline constexpr bool is_tuple<std::tuple<A...>> = true;

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <class T>
concept Mapping = requires(const T& map) {
  typename T::key_type;
  typename T::mapped_type;
  map.begin()->second;
};

template <class T>
T from_python(PyObject* object);

// Calls `each` with every item of an iterable, in iteration order. Lists are
// walked by index like their own iterator, so an item hook that changes the
// list sees the same behaviour.
template <class Each>
void for_each_item(PyObject* iterable, Each&& each) {
  if (PyList_CheckExact(iterable)) {
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(iterable); ++i) {
      Ref item = Ref::borrow(PyList_GET_ITEM(iterable, i));
      each(item.get());
    }
  } else if (PyTuple_CheckExact(iterable)) {
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(iterable); ++i) each(PyTuple_GET_ITEM(iterable, i));
  } else {
    Ref iterator = Ref::steal(check(PyObject_GetIter(iterable)));
    while (Ref item = Ref::steal(PyIter_Next(iterator.get()))) each(item.get());
    if (PyErr_Occurred()) throw_python_error();
  }
}

// The integers of a list, read by index: an exact int is read without
// running Python code, so only the other items need a reference of their own
// while they convert.
template <class T>
void read_list_integers(PyObject* list, std::vector<T>& result) {
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
    PyObject* item = PyList_GET_ITEM(list, i);
    if (PyLong_CheckExact(item)) {
      result.push_back(read_integer<T>(item));
    } else {
      Ref held = Ref::borrow(item);
      result.push_back(from_python<T>(held.get()));
    }
  }
}

template <class T>
std::vector<T> read_vector(PyObject* object) {
  if (PyUnicode_Check(object)) raise(PyExc_TypeError, "Can't extract `str` to `Vec`");
  check_sequence(object);
  std::vector<T> result;
  if (PyList_CheckExact(object) || PyTuple_CheckExact(object)) result.reserve(Py_SIZE(object));
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, char32_t>) {
    if (PyList_CheckExact(object)) {
      read_list_integers(object, result);
      return result;
    }
  }
  for_each_item(object, [&](PyObject* item) { result.push_back(from_python<T>(item)); });
  return result;
}

template <class T>
T read_instance(PyObject* object) {
  Instance<T>& instance = checked_instance<T>(object);
  SharedBorrow borrow(instance.borrow);
  return instance.value;
}

template <class T>
T from_python(PyObject* object) {
  if constexpr (std::is_same_v<T, char32_t>) {  // before the integers: char32_t is one to the language
    return read_char(object);
  } else if constexpr (std::is_integral_v<T>) {  // std::in_range refuses bool and the character types
    return read_integer<T>(object);
  } else if constexpr (std::is_same_v<T, double>) {
    return read_f64(object);
  } else if constexpr (std::is_same_v<T, std::string_view>) {
    return read_text(object);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return std::string(read_text(object));
  } else if constexpr (std::is_same_v<T, support::CodePoints>) {
    return read_code_points(object);
  } else if constexpr (std::is_same_v<T, ListArg>) {
    if (!PyList_Check(object)) raise_kind_error(object, "PyList");
    return ListArg{object};
  } else if constexpr (std::is_same_v<T, StrArg>) {
    if (!PyUnicode_Check(object)) raise_kind_error(object, "PyString");
    return StrArg{object};
  } else if constexpr (is_vector<T>) {
    return read_vector<typename T::value_type>(object);
  } else if constexpr (is_pair<T>) {
    check_pair(object);
    auto first = from_python<typename T::first_type>(PyTuple_GET_ITEM(object, 0));
    return T{std::move(first), from_python<typename T::second_type>(PyTuple_GET_ITEM(object, 1))};
  } else {
    return read_instance<T>(object);
  }
}

// The items of a list read with from_python<T>, in list order, each held for
// as long as this lives so that views into them (text, code points) stay
// valid whatever runs meanwhile. Read in the call's body, an item's error
// carries no argument name.
template <class T>
struct ListItems {
  explicit ListItems(ListArg list) {
    held.reserve(static_cast<std::size_t>(PyList_GET_SIZE(list.object)));
    values.reserve(held.capacity());
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list.object); ++i) {
      Ref item = Ref::borrow(PyList_GET_ITEM(list.object, i));
      values.push_back(from_python<T>(item.get()));
      held.push_back(std::move(item));
    }
  }

  std::vector<Ref> held;
  std::vector<T> values;
};

PyObject* text_to_python(std::string_view text);
PyObject* code_points_to_python(std::u32string_view text);
PyObject* char_to_python(char32_t c);

template <class T>
PyObject* new_instance(T&& value) {
  using U = std::remove_cvref_t<T>;
  PyTypeObject* type = type_object<U>();
  Ref object = Ref::steal(check(type->tp_alloc(type, 0)));  // zeroed: free, not yet constructed
  Instance<U>& instance = instance_of<U>(object.get());
  new (&instance.value) U(std::forward<T>(value));
  instance.constructed = true;
  return object.release();
}

template <class T>
PyObject* item_to_python(T&& value);

template <class Items>
PyObject* sequence_to_python(Items&& items, PyObject* (*make)(Py_ssize_t),
                             void (*set)(PyObject*, Py_ssize_t, PyObject*)) {
  Ref result = Ref::steal(check(make(static_cast<Py_ssize_t>(items.size()))));
  Py_ssize_t index = 0;
  for (auto&& item : items) {
    if constexpr (std::is_rvalue_reference_v<Items&&>) {
      set(result.get(), index++, item_to_python(std::move(item)));
    } else {
      set(result.get(), index++, item_to_python(item));
    }
  }
  return result.release();
}

inline void set_list_item(PyObject* list, Py_ssize_t i, PyObject* item) { PyList_SET_ITEM(list, i, item); }
inline void set_tuple_item(PyObject* tuple, Py_ssize_t i, PyObject* item) { PyTuple_SET_ITEM(tuple, i, item); }

// A value as an object of its own; what lists, tuples and dicts hold.
template <class T>
PyObject* item_to_python(T&& value) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, Ref>) {
    return Ref(value).release();
  } else if constexpr (std::is_same_v<U, bool>) {
    return Py_NewRef(value ? Py_True : Py_False);
  } else if constexpr (std::is_same_v<U, char32_t>) {
    return char_to_python(value);
  } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
    return check(PyLong_FromLongLong(value));
  } else if constexpr (std::is_integral_v<U>) {
    return check(PyLong_FromUnsignedLongLong(value));
  } else if constexpr (std::is_same_v<U, double>) {
    return check(PyFloat_FromDouble(value));
  } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
    return text_to_python(value);
  } else if constexpr (std::is_convertible_v<const U&, std::u32string_view>) {
    return code_points_to_python(value);
  } else if constexpr (is_optional<U>) {
    if (!value) return Py_NewRef(Py_None);
    return item_to_python(*std::forward<T>(value));
  } else if constexpr (is_vector<U>) {
    return sequence_to_python(std::forward<T>(value), PyList_New, set_list_item);
  } else if constexpr (is_pair<U> || is_tuple<U>) {
    Ref result = Ref::steal(check(PyTuple_New(std::tuple_size_v<U>)));
    std::apply(
        [&](auto&&... items) {
          Py_ssize_t index = 0;
          (set_tuple_item(result.get(), index++, item_to_python(std::forward<decltype(items)>(items))), ...);
        },
        std::forward<T>(value));
    return result.release();
  } else if constexpr (Mapping<U>) {
    Ref result = Ref::steal(check(PyDict_New()));
    for (auto&& [key, item] : value) {
      Ref k = Ref::steal(item_to_python(key));
      Ref v = Ref::steal(item_to_python(item));
      if (PyDict_SetItem(result.get(), k.get(), v.get()) < 0) throw_python_error();
    }
    return result.release();
  } else {
    return new_instance(std::forward<T>(value));
  }
}

// A returned int or float that only the glue still holds is handed out again
// with the next result's value, the way the interpreter's zip and enumerate
// reuse their result tuples: a caller that drops each result (a loop of pops)
// then costs no allocation and free per call. Only an object nobody else holds
// changes, so every live object keeps its value. The GIL guards the two slots;
// the int kept has one digit and is never one of the interpreter's shared
// small ints (-5 to 256), which stay the only objects of their values.
inline PyObject* kept_int = nullptr;
inline PyObject* kept_float = nullptr;

// Hands out `fresh` (a new reference, or null with the error set) and keeps it in `slot`.
PyObject* keep_result(PyObject*& slot, PyObject* fresh);

inline bool reusable(PyObject* kept) { return kept != nullptr && Py_REFCNT(kept) == 1; }

inline PyObject* int_result(std::int64_t value) {
  constexpr std::int64_t one_digit_limit = std::int64_t{1} << PyLong_SHIFT;
  if ((value >= -5 && value <= 256) || value <= -one_digit_limit || value >= one_digit_limit) {
    return check(PyLong_FromLongLong(value));
  }
  if (!reusable(kept_int)) return keep_result(kept_int, PyLong_FromLongLong(value));
  rewrite_one_digit_int(kept_int, value);
  return Py_NewRef(kept_int);
}

inline PyObject* float_result(double value) {
  if (!reusable(kept_float)) return keep_result(kept_float, PyFloat_FromDouble(value));
  reinterpret_cast<PyFloatObject*>(kept_float)->ob_fval = value;
  return Py_NewRef(kept_float);
}

// A value handed to the caller as a result (a new reference).
template <class T>
PyObject* to_python(T&& value) {
  using U = std::remove_cvref_t<T>;
  if constexpr (is_optional<U>) {
    if (!value) return Py_NewRef(Py_None);
    return to_python(*std::forward<T>(value));
  } else if constexpr (std::is_same_v<U, double>) {
    return float_result(value);
  } else if constexpr (std::is_integral_v<U> && !std::is_same_v<U, bool> && !std::is_same_v<U, char32_t>) {
    if constexpr (std::is_signed_v<U>) {
      return int_result(value);
    } else {
      return std::in_range<std::int64_t>(value) ? int_result(static_cast<std::int64_t>(value))
                                                : item_to_python(value);
    }
  } else {
    return item_to_python(std::forward<T>(value));
  }
}

}  // namespace quillmere::binding
