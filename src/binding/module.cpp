/*
 * Builds and registers the extension's module. enter_module makes it once per process, under the
 * first interpreter that imports it, and returns the cached module on later calls. add, add_class
 * and add_function put each export into both __all__ and the module's attributes.
 */
#include "module.hpp"

namespace quillmere::binding {

PyObject* enter_module(ModuleDefinition& module) noexcept {
  return guard<PyObject*>(nullptr, [&]() -> PyObject* {
    std::int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (id == -1) throw_python_error();
    std::int64_t expected = -1;
    // On the first import, compare_exchange moves first_interpreter from -1 to this id. A later
    // call passes only if the id it loads into `expected` equals its own, so any other interpreter
    // gets ImportError.
    if (!module.first_interpreter.compare_exchange_strong(expected, id) && expected != id) {
      raise(PyExc_ImportError,
            "quillmere modules do not yet support sub-interpreters, see "
            "https://docs.python.org/3/c-api/init.html#sub-interpreter-support");
    }
    if (module.cache != nullptr) return Py_NewRef(module.cache);
    Ref created = Ref::steal(check(PyModule_Create2(&module.def, PYTHON_API_VERSION)));
    module.fill(created.get());
    // release hands the new reference to cache, which keeps it for the process; the Py_NewRef that
    // follows belongs to the caller.
    module.cache = created.release();
    return Py_NewRef(module.cache);
  });
}

namespace {

// The module's __all__, made on first need.
Ref all_list(PyObject* module) {
  Ref all = Ref::steal(PyObject_GetAttrString(module, "__all__"));
  if (all) {
    if (!PyList_Check(all.get())) raise_kind_error(all.get(), "PyList");
    return all;
  }
  // Only a missing attribute means there is no __all__ yet; any other error propagates.
  if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw_python_error();
  PyErr_Clear();
  all = Ref::steal(check(PyList_New(0)));
  if (PyObject_SetAttrString(module, "__all__", all.get()) < 0) throw_python_error();
  return all;
}

}  // namespace

void add(PyObject* module, const char* name, PyObject* value) {
  Ref all = all_list(module);
  Ref text = Ref::steal(check(PyUnicode_FromString(name)));
  if (PyList_Append(all.get(), text.get()) < 0) fault("could not append __name__ to __all__");
  if (PyObject_SetAttr(module, text.get(), value) < 0) throw_python_error();
}

void add_class(PyObject* module, const ClassEntry& entry) {
  PyTypeObject* type = entry.type();
  add(module, entry.def->name, reinterpret_cast<PyObject*>(type));
}

void add_function(PyObject* module, const Function& function) {
  Ref module_name = Ref::steal(check(PyModule_GetNameObject(module)));
  Ref object = Ref::steal(check(PyCMethod_New(function.def(), module, module_name.get(), nullptr)));
  // The exported name is read back from the function object's __name__, not taken from the
  // definition directly.
  Ref name = Ref::steal(check(PyObject_GetAttrString(object.get(), "__name__")));
  const char* text = PyUnicode_Check(name.get()) ? PyUnicode_AsUTF8(name.get()) : nullptr;
  if (text == nullptr) {
    if (PyErr_Occurred()) throw_python_error();
    raise_kind_error(name.get(), "PyString");
  }
  add(module, text, object.get());
}

}  // namespace quillmere::binding
