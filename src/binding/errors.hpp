#pragma once
#include <Python.h>

#include <new>
#include <source_location>
#include <stdexcept>
#include <string>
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
void set_fault(const Fault& fault);

// Sets the current Python exception for an algorithm's own error.
void set_error(const Error& error);

// The one place where C++ exceptions meet the interpreter: every entry point
// runs its body inside this, so nothing C++ ever unwinds into CPython.
template <class Result, class Body>
Result guard(Result failure, Body&& body) noexcept {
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
    set_fault(Fault{"capacity overflow", std::source_location::current(), {}, false});
  } catch (...) {
    set_fault(Fault{"unexpected native exception", std::source_location::current(), {}, false});
  }
  return failure;
}

}  // namespace quillmere::binding
