#pragma once
#include <Python.h>

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "arguments.hpp"
#include "convert.hpp"
#include "fixed_string.hpp"

// The generic entry points: each is instantiated per method or function from
// its name, its native callable and its parameter names, and does the steps
// of a call in order: match the arguments, check and borrow the receiver,
// convert each argument, run the operation, convert the result.
namespace quillmere::binding {

template <class R, class... A>
struct Shape {
  using result = R;
  using args = std::tuple<A...>;
};

template <class CallOperator>
struct lambda_shape;
template <class R, class L, class... A>
struct lambda_shape<R (L::*)(A...) const> : Shape<R, A...> {};

template <class F>
struct shape_of : lambda_shape<decltype(&F::operator())> {};  // lambdas: their call operator's parameters
template <class R, class... A>
struct shape_of<R (*)(A...)> : Shape<R, A...> {};
template <class R, class... A>
struct shape_of<R (*)(A...) noexcept> : Shape<R, A...> {};
template <class R, class C, class... A>
struct shape_of<R (C::*)(A...)> : Shape<R, C&, A...> {};
template <class R, class C, class... A>
struct shape_of<R (C::*)(A...) noexcept> : Shape<R, C&, A...> {};
template <class R, class C, class... A>
struct shape_of<R (C::*)(A...) const> : Shape<R, const C&, A...> {};
template <class R, class C, class... A>
struct shape_of<R (C::*)(A...) const noexcept> : Shape<R, const C&, A...> {};

template <auto Fn>
using shape = shape_of<std::remove_cvref_t<decltype(Fn)>>;

template <auto Fn, std::size_t I>
using param = std::remove_cvref_t<std::tuple_element_t<I, typename shape<Fn>::args>>;

template <auto Fn>
inline constexpr std::size_t arity = std::tuple_size_v<typename shape<Fn>::args>;

// The receiver of a method: the first parameter, T& (exclusive use) or const T& (shared use).
template <auto Fn>
using receiver = param<Fn, 0>;

template <auto Fn>
inline constexpr bool shared_receiver =
    std::is_const_v<std::remove_reference_t<std::tuple_element_t<0, typename shape<Fn>::args>>>;

// On the path of every call, hence the inlining hint.
template <class A>
inline A convert_argument(PyObject* object, const char* name) {
  try {
    return from_python<A>(object);
  } catch (const PythonError&) {
    prefix_argument_error(name);
    throw;
  }
}

// Runs Fn on native values. Not through std::invoke: GCC does not inline a
// member function that reaches it as a template argument, and every call of a
// small method would pay a call and a spilled result.
template <auto Fn, class... A>
decltype(auto) run_native(A&&... args) {
  if constexpr (std::is_member_function_pointer_v<decltype(Fn)>) {
    return [](auto& receiver, auto&&... rest) -> decltype(auto) {
      return (receiver.*Fn)(std::forward<decltype(rest)>(rest)...);
    }(std::forward<A>(args)...);
  } else {
    return Fn(std::forward<A>(args)...);
  }
}

// Converts slots[0..] into the parameters of Fn after the first `Skip`
// (the receiver), in declaration order, then runs Fn and converts its result.
template <auto Fn, std::size_t Skip, class... Receiver>
PyObject* convert_and_call(PyObject* const* slots, const char* const* names, Receiver&... receiver) {
  constexpr std::size_t count = arity<Fn> - Skip;
  return [&]<std::size_t... I>(std::index_sequence<I...>) -> PyObject* {
    std::tuple<param<Fn, Skip + I>...> values{convert_argument<param<Fn, Skip + I>>(slots[I], names[I])...};
    if constexpr (std::is_void_v<typename shape<Fn>::result>) {
      run_native<Fn>(receiver..., std::get<I>(std::move(values))...);
      return Py_NewRef(Py_None);
    } else {
      return to_python(run_native<Fn>(receiver..., std::get<I>(std::move(values))...));
    }
  }(std::make_index_sequence<count>{});
}

// On the path of every method call, hence the inlining hint.
template <auto Fn>
inline PyObject* call_method(PyObject* self, PyObject* const* slots, const char* const* names) {
  using T = receiver<Fn>;
  Instance<T>& instance = checked_instance<T>(self);
  if constexpr (shared_receiver<Fn>) {
    SharedBorrow borrow(instance.borrow);
    return convert_and_call<Fn, 1>(slots, names, std::as_const(instance.value));
  } else {
    ExclusiveBorrow borrow(instance.borrow);
    return convert_and_call<Fn, 1>(slots, names, instance.value);
  }
}

// Slots for a vectorcall: the arguments themselves when they are all
// positional and complete, which is the common case.
template <std::size_t N>
PyObject* const* match_vectorcall(const Callee& callee, PyObject* const* args, Py_ssize_t nargsf,
                                  PyObject* kwnames, PyObject** slots) {
  Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
  if (kwnames == nullptr && nargs == static_cast<Py_ssize_t>(N)) return args;
  match_arguments(callee, args, nargs, kwnames, slots);
  return slots;
}

template <fixed_string... P>
inline constexpr const char* param_names[sizeof...(P) + 1] = {P.c_str()..., nullptr};

template <class T, fixed_string Name, auto Fn, fixed_string... P>
PyObject* method_fastcall(PyObject* self, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) noexcept {
  return guard<PyObject*>(nullptr, [&] {
    PyObject* slots[sizeof...(P)];
    const Callee callee{class_def<T>.name, Name.c_str(), param_names<P...>, sizeof...(P)};
    return call_method<Fn>(self, match_vectorcall<sizeof...(P)>(callee, args, nargsf, kwnames, slots),
                           param_names<P...>);
  });
}

template <auto Fn>
PyObject* method_noargs(PyObject* self, PyObject*) noexcept {
  return guard<PyObject*>(nullptr, [&] { return call_method<Fn>(self, nullptr, nullptr); });
}

template <class Owner>
const char* owner_name() {
  if constexpr (std::is_void_v<Owner>) {
    return nullptr;
  } else {
    return class_def<Owner>.name;
  }
}

// Module functions (Owner = void) and static methods: no receiver.
template <class Owner, fixed_string Name, auto Fn, fixed_string... P>
PyObject* free_fastcall(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) noexcept {
  return guard<PyObject*>(nullptr, [&] {
    PyObject* slots[sizeof...(P) + 1];
    const Callee callee{owner_name<Owner>(), Name.c_str(), param_names<P...>, sizeof...(P)};
    return convert_and_call<Fn, 0>(match_vectorcall<sizeof...(P)>(callee, args, nargsf, kwnames, slots),
                                   param_names<P...>);
  });
}

template <auto Fn>
PyObject* free_noargs(PyObject*, PyObject*) noexcept {
  return guard<PyObject*>(nullptr, [] { return convert_and_call<Fn, 0>(nullptr, nullptr); });
}

// "name($self, a, b)\n--\n\n" + doc: the text signature leads every docstring.
template <fixed_string... P>
std::string signature_line(const char* name, bool with_self) {
  std::string params = with_self ? "$self" : "";
  for (const char* param : {static_cast<const char*>(nullptr), P.c_str()...}) {
    if (param == nullptr) continue;
    if (!params.empty()) params += ", ";
    params += param;
  }
  return std::string(name) + "(" + params + ")";
}

inline std::string docstring(const std::string& signature, const char* doc) {
  return signature + "\n--\n\n" + doc;
}

template <class Entry>
PyCFunction as_pycfunction(Entry entry) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(entry));
}

}  // namespace quillmere::binding
