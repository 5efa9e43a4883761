#pragma once
#include <Python.h>

#include <new>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/fault.hpp"

namespace quillmere::binding {

// Thrown once a Python exception has been set: the guard only has to return
// the failure value.
struct PythonError {};

using support::Error;
using support::Fault;
using support::fault;

// Turns the pending Python exception into a C++ throw. A panic exception that
// Python code raised is no ordinary error: it ends the call as a fault.
[[noreturn]] void throw_python_error();

[[noreturn]] void raise(PyObject* type, const char* message);
[[noreturn]] void raise(PyObject* type, const std::string& message);

// "'{type}' object cannot be converted to '{target}'"
[[noreturn]] void raise_kind_error(PyObject* object, const char* target);

// Checks a result of the C API: NULL means a Python exception is set.
inline PyObject* check(PyObject* result) {
  if (result == nullptr) throw_python_error();
  return result;
}

// The type of the panic exception; created on first use, published by no module.
PyObject* panic_exception_type();

// Sets the current Python exception for a fault after writing its report.
// Neither allocates on the C++ side, so both work when memory has run out;
// where even the exception object cannot be made, a plain MemoryError is set.
void set_fault(const Fault& fault) noexcept;
void set_fault(std::string_view message, std::source_location where = std::source_location::current()) noexcept;

// Whether the calling thread's C++ exception state exists. Like every
// thread_local of the module it lives in the thread's static TLS block, so
// reading it costs one load.
inline thread_local bool thread_prepared = false;

// Allocates the C++ runtime's exception state of the calling thread, which it
// would otherwise allocate on the first throw; when that first throw is a
// std::bad_alloc, glibc cannot allocate it and ends the process.
void prepare_thread() noexcept;

// Sets the current Python exception for an algorithm's own error.
void set_error(const Error& error) noexcept;

// The one place where C++ exceptions meet the interpreter: every entry point
// runs its body inside this, so nothing C++ ever unwinds into CPython.
template <class Result, class Body>
Result guard(Result failure, Body&& body) noexcept {
  if (!thread_prepared) [[unlikely]] prepare_thread();
  try {
    return body();
  } catch (const PythonError&) {
  } catch (const Fault& error) {
    set_fault(error);
  } catch (const Error& error) {
    set_error(error);
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::length_error&) {
    set_fault("capacity overflow");
  } catch (...) {
    set_fault("unexpected native exception");
  }
  return failure;
}

}  // namespace quillmere::binding
