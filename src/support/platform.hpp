#pragma once
// What this code needs of the compiler and the C library beyond the standard,
// in one place: GCC or Clang on glibc.
#include <cstddef>
#include <cstring>

#include <execinfo.h>

namespace quillmere::support {

using uint128 = unsigned __int128;

// a + b (and so on) into `result`; true when the exact value does not fit.
template <class T>
bool add_overflows(T a, T b, T* result) {
  return __builtin_add_overflow(a, b, result);
}
template <class T>
bool sub_overflows(T a, T b, T* result) {
  return __builtin_sub_overflow(a, b, result);
}
template <class T>
bool mul_overflows(T a, T b, T* result) {
  return __builtin_mul_overflow(a, b, result);
}

// The message of an errno value; thread-safe (GNU strerror_r).
inline const char* error_text(int number, char* buffer, std::size_t size) {
  return strerror_r(number, buffer, size);
}

// The return addresses of the calling stack, innermost first, into `frames`;
// how many were written.
inline int stack_frames(void** frames, int capacity) { return backtrace(frames, capacity); }

// The frames' symbol names, in one block for free(); null when that block
// could not be allocated.
inline char** frame_names(void* const* frames, int count) { return backtrace_symbols(frames, count); }

}  // namespace quillmere::support

// Promises that a pointer's target is reached through it alone.
#define QUILLMERE_RESTRICT __restrict

// Asks for the cache line holding `address` ahead of its use. A macro: GCC
// drops the hint when it is wrapped in a function that does nothing else.
#define QUILLMERE_PREFETCH(address) __builtin_prefetch(address)
