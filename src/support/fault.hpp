#pragma once
#include <source_location>
#include <string>
#include <vector>

// How an algorithm fails, in plain C++: the binding's guard turns each of these
// into its Python exception.
namespace quillmere::support {

// An internal fault: a broken invariant or a checked operation that failed.
// It is reported on stderr and raised as the panic exception.
struct Fault {
  std::string message;
  std::source_location where;
  std::vector<void*> trace;  // captured only when stack traces are switched on
  bool resumed = false;      // carried over from Python code: reported there already
};

[[noreturn]] void fault(std::string message,
                        std::source_location where = std::source_location::current());

// The few errors of the algorithms' own that reach Python as ordinary exceptions.
enum class ErrorKind { value };  // ValueError

struct Error {
  ErrorKind kind;
  const char* message;
};

[[noreturn]] inline void fail(ErrorKind kind, const char* message) { throw Error{kind, message}; }

}  // namespace quillmere::support
