#pragma once
#include <Python.h>

#include <cstdint>

#include "object.hpp"

namespace quillmere::binding {

// A new str of `length` characters none above `max_char`, to be filled in
// place (the storage of its kind). A length the interpreter cannot hold is a
// MemoryError.
Ref new_str(std::uint64_t length, Py_UCS4 max_char);

}  // namespace quillmere::binding
