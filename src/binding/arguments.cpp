/*
 * Matches a call's arguments to a callee's parameter names, one slot per parameter, and raises
 * TypeErrors worded the way the interpreter words its own. Both match_arguments forms place the
 * positionals first, then each keyword by name, then report any slot still empty, because every
 * parameter is treated as required. prefix_argument_error rewrites a plain TypeError so that its
 * message names the argument, and it keeps the original's cause and context.
 */
#include "arguments.hpp"

#include "errors.hpp"
#include "object.hpp"

namespace quillmere::binding {

std::string Callee::display() const {
  std::string text = owner != nullptr ? std::string(owner) + "." : std::string();
  return text + name + "()";
}

namespace {

// given counts positionals only; with count 2 and given 3 the message reads "f() takes 2
// positional arguments but 3 were given".
[[noreturn]] void too_many_positional(const Callee& callee, Py_ssize_t given) {
  raise(PyExc_TypeError, callee.display() + " takes " + std::to_string(callee.count) +
                             " positional arguments but " + std::to_string(given) +
                             (given == 1 ? " was given" : " were given"));
}

void fill_keyword(const Callee& callee, PyObject* key, PyObject* value, PyObject** slots) {
  // A key that is not a str matches no name and is reported as unexpected; a filled slot means the
  // name was given already, by position or by an earlier keyword.
  for (std::size_t i = 0; i < callee.count; ++i) {
    if (PyUnicode_Check(key) && PyUnicode_CompareWithASCIIString(key, callee.params[i]) == 0) {
      if (slots[i] != nullptr) {
        PyErr_Format(PyExc_TypeError, "%s got multiple values for argument '%s'",
                     callee.display().c_str(), callee.params[i]);
        throw PythonError{};
      }
      slots[i] = value;
      return;
    }
  }
  PyErr_Format(PyExc_TypeError, "%s got an unexpected keyword argument '%S'", callee.display().c_str(),
               key);
  throw PythonError{};
}

void check_missing(const Callee& callee, PyObject** slots) {
  std::string names;
  std::size_t missing = 0;
  for (std::size_t i = 0; i < callee.count; ++i) {
    if (slots[i] == nullptr) ++missing;
  }
  if (missing == 0) return;
  // Three missing names read 'a', 'b', and 'c'; two read 'a' and 'b', with no comma.
  std::size_t listed = 0;
  for (std::size_t i = 0; i < callee.count; ++i) {
    if (slots[i] != nullptr) continue;
    ++listed;
    if (listed > 1) {
      if (missing == 2) {
        names += " and ";
      } else {
        names += listed == missing ? ", and " : ", ";
      }
    }
    names += std::string("'") + callee.params[i] + "'";
  }
  raise(PyExc_TypeError, callee.display() + " missing " + std::to_string(missing) +
                             " required positional argument" + (missing == 1 ? "" : "s") + ": " +
                             names);
}

}  // namespace

// Vectorcall form: the keyword values follow the positionals in args, so kwnames[k] pairs with
// args[nargs + k].
void match_arguments(const Callee& callee, PyObject* const* args, Py_ssize_t nargs,
                     PyObject* kwnames, PyObject** slots) {
  const auto count = static_cast<Py_ssize_t>(callee.count);
  if (nargs > count) too_many_positional(callee, nargs);
  for (Py_ssize_t i = 0; i < nargs; ++i) slots[i] = args[i];
  for (Py_ssize_t i = nargs; i < count; ++i) slots[i] = nullptr;
  if (kwnames != nullptr) {
    for (Py_ssize_t k = 0; k < PyTuple_GET_SIZE(kwnames); ++k) {
      fill_keyword(callee, PyTuple_GET_ITEM(kwnames, k), args[nargs + k], slots);
    }
  }
  // With nargs equal to count every slot is already filled, and any keyword has failed in
  // fill_keyword, so nothing can be missing.
  if (nargs < count) check_missing(callee, slots);
}

void match_arguments(const Callee& callee, PyObject* args, PyObject* kwargs, PyObject** slots) {
  Py_ssize_t nargs = PyTuple_GET_SIZE(args);
  if (nargs > static_cast<Py_ssize_t>(callee.count)) too_many_positional(callee, nargs);
  for (std::size_t i = 0; i < callee.count; ++i) {
    slots[i] = static_cast<Py_ssize_t>(i) < nargs ? PyTuple_GET_ITEM(args, i) : nullptr;
  }
  if (kwargs != nullptr) {
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(kwargs, &position, &key, &value)) fill_keyword(callee, key, value, slots);
  }
  check_missing(callee, slots);
}

void prefix_argument_error(const char* name) {
  if (PyErr_Occurred() != PyExc_TypeError) return;  // exactly TypeError: subclasses pass unchanged
  // The exception leaves the indicator so that its str() can go into the new message.
  Ref original = Ref::steal(PyErr_GetRaisedException());
  Ref message = Ref::steal(PyUnicode_FromFormat("argument '%s': %S", name, original.get()));
  if (!message) return;  // that failure is now the pending error
  Ref replaced = Ref::steal(PyObject_CallOneArg(PyExc_TypeError, message.get()));
  if (!replaced) return;
  // Setting an exception does not chain it: the replacement takes over the
  // first error's links, and whether a traceback shows its context.
  if (PyObject* cause = PyException_GetCause(original.get())) PyException_SetCause(replaced.get(), cause);
  // GetCause and GetContext return new references, which the setters take over.
  if (PyObject* context = PyException_GetContext(original.get())) PyException_SetContext(replaced.get(), context);
  reinterpret_cast<PyBaseExceptionObject*>(replaced.get())->suppress_context =
      reinterpret_cast<PyBaseExceptionObject*>(original.get())->suppress_context;
  // release passes the reference on, because PyErr_SetRaisedException takes ownership of it.
  PyErr_SetRaisedException(replaced.release());
}

}  // namespace quillmere::binding
