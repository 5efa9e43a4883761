/*
 * Builds a class's heap type from its ClassDef: the constructor, method and property tables and
 * repr become a PyType_Spec slot list for PyType_FromSpec. Every failure throws a PythonError with
 * the Python error set.
 */
#include "class.hpp"

#include <vector>

namespace quillmere::binding {
namespace {

// Stands in as tp_new for a class without a constructor, so calling the class raises TypeError
// instead of making an instance.
PyObject* no_constructor(PyTypeObject*, PyObject*, PyObject*) {
  PyErr_SetString(PyExc_TypeError, "No constructor defined");
  return nullptr;
}

}  // namespace

void raise_uninitialized(const char* class_name) {
  PyErr_Format(PyExc_TypeError, "'%s' object is uninitialized: it was not created by %s's constructor", class_name,
               class_name);
  throw PythonError{};
}

PyTypeObject* create_type(const ClassDef& def, Py_ssize_t basicsize, destructor dealloc) {
  // The builtins. prefix gives the type the module builtins and the bare name def.name.
  const std::string qualified = std::string("builtins.") + def.name;
  // The docstring starts with the constructor's signature; a class without
  // a constructor shows neither.
  std::string doc = def.constructor != nullptr ? docstring(def.name + def.signature, def.doc.c_str()) : def.doc;

  std::vector<PyType_Slot> slots;
  if (!doc.empty()) slots.push_back({Py_tp_doc, doc.data()});
  slots.push_back({Py_tp_new, reinterpret_cast<void*>(def.constructor != nullptr ? def.constructor : &no_constructor)});
  slots.push_back({Py_tp_dealloc, reinterpret_cast<void*>(dealloc)});
  // Both tables end with the sentinel row make_class appends, so a size of 1 means no entries and
  // the slot is left out.
  if (def.methods.size() > 1) slots.push_back({Py_tp_methods, const_cast<PyMethodDef*>(def.methods.data())});
  if (def.properties.size() > 1) {
    slots.push_back({Py_tp_getset, const_cast<PyGetSetDef*>(def.properties.data())});
  }
  if (def.repr != nullptr) slots.push_back({Py_tp_repr, reinterpret_cast<void*>(def.repr)});
  slots.push_back({0, nullptr});

  PyType_Spec spec{qualified.c_str(), static_cast<int>(basicsize), 0, Py_TPFLAGS_DEFAULT, slots.data()};
  PyObject* type = PyType_FromSpec(&spec);
  if (type == nullptr) {
    // The original failure becomes the __cause__ of the RuntimeError raised in its place.
    Ref cause = Ref::steal(PyErr_GetRaisedException());
    PyErr_Format(PyExc_RuntimeError, "An error occurred while initializing class %s", def.name);
    Ref error = Ref::steal(PyErr_GetRaisedException());
    PyException_SetCause(error.get(), cause.release());
    PyErr_SetRaisedException(error.release());
    throw PythonError{};
  }
  return reinterpret_cast<PyTypeObject*>(type);
}

}  // namespace quillmere::binding
