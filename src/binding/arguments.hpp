#pragma once
#include <Python.h>

#include <cstddef>
#include <string>

namespace quillmere::binding {

// Who is being called, for the messages of argument errors:
// "StackI32.push()", "StackI32.__new__()" or "Binary_search()".
struct Callee {
  const char* owner;  // the class name, or nullptr for a module function
  const char* name;
  const char* const* params;
  std::size_t count;

  std::string display() const;
};

// Matches a vectorcall's arguments to the parameters, filling `slots` with
// borrowed references in declaration order. Every parameter is required and
// may come by position or by keyword.
void match_arguments(const Callee& callee, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* kwnames, PyObject** slots);

// The same for a constructor's tuple and dict.
void match_arguments(const Callee& callee, PyObject* args, PyObject* kwargs, PyObject** slots);

// Replaces a pending error whose type is exactly TypeError by
// "argument '{name}': {message}", keeping its __cause__ and __context__.
void prefix_argument_error(const char* name);

}  // namespace quillmere::binding
