#pragma once
#include <Python.h>

#include <atomic>
#include <cstdint>

#include "class.hpp"
#include "function.hpp"

namespace quillmere::binding {

// One module of the shared object: the interpreter's definition and what the
// entry keeps beside it.
struct ModuleDefinition {
  PyModuleDef def;
  void (*fill)(PyObject* module);
  std::atomic<std::int64_t> first_interpreter{-1};
  PyObject* cache = nullptr;  // the module of the first successful registration, kept for good
};

constexpr PyModuleDef module_def(const char* name) {
  return PyModuleDef{PyModuleDef_HEAD_INIT, name, "", 0, nullptr, nullptr, nullptr, nullptr, nullptr};
}

// The steps of every PyInit_*: one module per process, made on the first
// call, returned by every later one; any other interpreter is refused.
PyObject* enter_module(ModuleDefinition& module) noexcept;

// Appends `name` to the module's __all__, then sets the attribute.
void add(PyObject* module, const char* name, PyObject* value);
void add_class(PyObject* module, const ClassEntry& entry);
void add_function(PyObject* module, const Function& function);

}  // namespace quillmere::binding
