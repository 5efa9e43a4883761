#pragma once
#include <concepts>
#include <cstddef>
#include <limits>
#include <optional>
#include <source_location>
#include <string>

#include "fault.hpp"
#include "platform.hpp"

// Checked arithmetic and access: each failure is an internal fault whose
// message names what went wrong and whose position is the caller's.
namespace quillmere::support {

using Location = std::source_location;

template <std::integral T>
T checked_add(T a, T b, Location where = Location::current()) {
  T result;
  if (add_overflows(a, b, &result)) fault("attempt to add with overflow", where);
  return result;
}

template <std::integral T>
T checked_sub(T a, T b, Location where = Location::current()) {
  T result;
  if (sub_overflows(a, b, &result)) fault("attempt to subtract with overflow", where);
  return result;
}

template <std::integral T>
T checked_mul(T a, T b, Location where = Location::current()) {
  T result;
  if (mul_overflows(a, b, &result)) fault("attempt to multiply with overflow", where);
  return result;
}

template <std::signed_integral T>
T checked_neg(T a, Location where = Location::current()) {
  if (a == std::numeric_limits<T>::min()) fault("attempt to negate with overflow", where);
  return static_cast<T>(-a);
}

template <std::integral T>
T checked_div(T a, T b, Location where = Location::current()) {
  if (b == 0) fault("attempt to divide by zero", where);
  if constexpr (std::signed_integral<T>) {
    if (a == std::numeric_limits<T>::min() && b == -1) fault("attempt to divide with overflow", where);
  }
  return static_cast<T>(a / b);
}

template <std::integral T>
T checked_rem(T a, T b, Location where = Location::current()) {
  if (b == 0) fault("attempt to calculate the remainder with a divisor of zero", where);
  if constexpr (std::signed_integral<T>) {
    if (a == std::numeric_limits<T>::min() && b == -1) {
      fault("attempt to calculate the remainder with overflow", where);
    }
  }
  return static_cast<T>(a % b);
}

[[noreturn]] inline void index_fault(std::size_t length, std::size_t index, Location where) {
  fault("index out of bounds: the len is " + std::to_string(length) + " but the index is " +
            std::to_string(index),
        where);
}

// Indexed access to any container with size() and operator[].
template <class Container>
decltype(auto) at(Container& container, std::size_t index, Location where = Location::current()) {
  if (index >= container.size()) index_fault(container.size(), index, where);
  return container[index];
}

// The fault of reading a value that is absent.
[[noreturn]] inline void none_unwrapped(Location where = Location::current()) {
  fault("called `Option::unwrap()` on a `None` value", where);
}

template <class T>
T& unwrap(std::optional<T>& value, Location where = Location::current()) {
  if (!value) none_unwrapped(where);
  return *value;
}

template <class T>
T unwrap(std::optional<T>&& value, Location where = Location::current()) {
  if (!value) none_unwrapped(where);
  return std::move(*value);
}

// A pointer used as an optional reference (the result of a map's find, say).
template <class T>
T& unwrap(T* value, Location where = Location::current()) {
  if (value == nullptr) none_unwrapped(where);
  return *value;
}

// map[key] for a key that must be present.
template <class Map, class Key>
decltype(auto) lookup(Map& map, const Key& key, Location where = Location::current()) {
  auto found = map.find(key);
  if (found == map.end()) fault("no entry found for key", where);
  return (found->second);
}

// Bounds a growable array's byte size as the allocator does: beyond PTRDIFF_MAX
// no allocation can succeed, and the request is a fault rather than an OOM.
template <class T>
void check_capacity(std::size_t count, Location where = Location::current()) {
  if (count > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(T)) {
    fault("capacity overflow", where);
  }
}

}  // namespace quillmere::support
