#pragma once
#include <Python.h>

#include <string>

#include "call.hpp"

namespace quillmere::binding {

// A module-level function, ready for registration:
//
//   const binding::Function exports::Total =
//       binding::function<"Total", &total, "values">("Adds up `values`.");
class Function {
 public:
  Function(const char* name, PyCFunction entry, std::string doc)
      : doc_(std::move(doc)), def_{name, entry, METH_FASTCALL | METH_KEYWORDS, doc_.c_str()} {}
  Function(const Function&) = delete;
  Function& operator=(const Function&) = delete;

  PyMethodDef* def() const { return &def_; }

 private:
  std::string doc_;
  mutable PyMethodDef def_;  // the interpreter wants it writable; it never writes it
};

template <fixed_string Name, auto Fn, fixed_string... P>
Function function(const char* doc) {
  static_assert(arity<Fn> == sizeof...(P), "one name for each parameter");
  return Function(Name.c_str(), as_pycfunction(&free_fastcall<void, Name, Fn, P...>),
                  docstring(signature_line<P...>(Name.c_str(), false), doc));
}

}  // namespace quillmere::binding
