#pragma once
#include <algorithm>
#include <cstddef>

namespace quillmere::binding {

// A string literal usable as a template argument, so that names and parameter
// lists are known where each entry point is instantiated.
template <std::size_t N>
struct fixed_string {
  char data[N]{};
  constexpr fixed_string(const char (&text)[N]) { std::copy_n(text, N, data); }
  constexpr const char* c_str() const { return data; }
};

}  // namespace quillmere::binding
