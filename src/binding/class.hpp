/*
 * Turns a class's table of members into the Python type that wraps it. make_class runs each
 * member's add_to, which fills the ClassDef with a constructor entry, method and property rows and
 * a repr. type_object then builds the type from that ClassDef on first use and caches it. The
 * entry points here run inside guard and borrow the Instance for shared or exclusive use while
 * they touch the value, and dealloc destroys the value only if it was constructed.
 */
#pragma once
#include <Python.h>

#include <string>
#include <utility>

#include "call.hpp"

// A class's Python surface, declared as a table in its folder's surface.cpp:
//
//   template <>
//   const binding::ClassDef binding::class_def<Counter> = binding::make_class<Counter>(
//       "Counter", "Counts things.",
//       binding::constructor<[](std::uint64_t start) { return Counter{start}; }, "start">(),
//       binding::method<"add", &Counter::add, "amount">("Adds `amount`."),
//       binding::method<"total", &Counter::total>("Returns the total."));
//
//   const binding::ClassEntry exports::Counter = binding::class_entry<quillmere::Counter>;
//
// (the entry being defined hides a type of the same name, hence the qualified
// name). A method taking `const T&` (or a const member function) borrows the
// instance for shared use, one taking `T&` for exclusive use.
namespace quillmere::binding {

PyTypeObject* create_type(const ClassDef& def, Py_ssize_t basicsize, destructor dealloc);

template <class T>
void dealloc(PyObject* self) {
  Instance<T>& instance = instance_of<T>(self);
  // An instance that was allocated but never filled by new_instance holds no T, so its destructor
  // is skipped.
  if (instance.constructed) instance.value.~T();
  // The type is read before tp_free releases the object, and the reference each instance of a heap
  // type holds on it is dropped last.
  PyTypeObject* type = Py_TYPE(self);
  type->tp_free(self);
  Py_DECREF(type);
}

template <class T>
PyTypeObject* type_object() {
  // Stays null until a call succeeds: if create_type throws, the next call tries again.
  static PyTypeObject* type = nullptr;
  if (type == nullptr) type = create_type(class_def<T>, sizeof(Instance<T>), &dealloc<T>);
  return type;
}

// The class's entry for registration in a module.
struct ClassEntry {
  const ClassDef* def;
  PyTypeObject* (*type)();
};

template <class T>
constexpr ClassEntry class_entry{&class_def<T>, &type_object<T>};

template <auto Factory, fixed_string... P>
PyObject* construct(PyTypeObject*, PyObject* args, PyObject* kwargs) noexcept {
  using T = typename shape<Factory>::result;
  return guard<PyObject*>(nullptr, [&] {
    // The spare slot keeps the array nonempty for a constructor without parameters.
    PyObject* slots[sizeof...(P) + 1];
    match_arguments(Callee{class_def<T>.name, "__new__", param_names<P...>, sizeof...(P)}, args, kwargs, slots);
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      // Every argument is converted before Factory runs, and Factory's result is moved into a new
      // instance.
      std::tuple<param<Factory, I>...> values{convert_argument<param<Factory, I>>(slots[I], param_names<P...>[I])...};
      return new_instance(Factory(std::get<I>(std::move(values))...));
    }(std::make_index_sequence<sizeof...(P)>{});
  });
}

template <auto Factory, fixed_string... P>
struct constructor {
  static_assert(arity<Factory> == sizeof...(P), "one name for each parameter");
  template <class T>
  void add_to(ClassDef& def) const {
    def.constructor = &construct<Factory, P...>;
    // Yields "(a, b)"; create_type puts the class name in front of it.
    def.signature = signature_line<P...>("", false);
  }
};

template <fixed_string Name, auto Fn, fixed_string... P>
struct method {
  static_assert(arity<Fn> == sizeof...(P) + 1, "one name for each parameter after the receiver");
  const char* doc;
  constexpr explicit method(const char* text = "") : doc(text) {}

  template <class T>
  void add_to(ClassDef& def) const {
    static_assert(std::is_same_v<receiver<Fn>, T>, "a method's receiver is its class");
    // The signature with $self leads the docstring, and the pointer def.keep returns is what the
    // method row stores.
    const char* text = def.keep(docstring(signature_line<P...>(Name.c_str(), true), doc));
    // Without parameters the entry uses METH_NOARGS and matches no arguments; otherwise it takes
    // the vectorcall form with keywords.
    if constexpr (sizeof...(P) == 0) {
      def.methods.push_back({Name.c_str(), &method_noargs<Fn>, METH_NOARGS, text});
    } else {
      def.methods.push_back(
          {Name.c_str(), as_pycfunction(&method_fastcall<T, Name, Fn, P...>), METH_FASTCALL | METH_KEYWORDS, text});
    }
  }
};

template <fixed_string Name, auto Fn, fixed_string... P>
struct static_method {
  static_assert(arity<Fn> == sizeof...(P), "one name for each parameter");
  const char* doc;
  constexpr explicit static_method(const char* text = "") : doc(text) {}

  template <class T>
  void add_to(ClassDef& def) const {
    const char* text = def.keep(docstring(signature_line<P...>(Name.c_str(), false), doc));
    if constexpr (sizeof...(P) == 0) {
      def.methods.push_back({Name.c_str(), &free_noargs<Fn>, METH_STATIC | METH_NOARGS, text});
    } else {
      // T is passed as the owner, so argument errors name the call as "Class.name()".
      def.methods.push_back({Name.c_str(), as_pycfunction(&free_fastcall<T, Name, Fn, P...>),
                             METH_STATIC | METH_FASTCALL | METH_KEYWORDS, text});
    }
  }
};

template <class T, class Field, Field T::*Member, fixed_string Name>
struct property_access {
  static PyObject* get(PyObject* self, void*) noexcept {
    return guard<PyObject*>(nullptr, [&] {
      Instance<T>& instance = checked_instance<T>(self);
      SharedBorrow borrow(instance.borrow);
      return to_python(instance.value.*Member);
    });
  }
  static int set(PyObject* self, PyObject* value, void*) noexcept {
    return guard<int>(-1, [&] {
      // A null value means the attribute is being deleted, which is refused.
      if (value == nullptr) raise(PyExc_AttributeError, "can't delete attribute");
      Instance<T>& instance = checked_instance<T>(self);
      // The value is converted before the exclusive borrow is taken, so Python code the conversion
      // runs never meets a borrowed instance.
      Field converted = convert_argument<Field>(value, Name.c_str());
      ExclusiveBorrow borrow(instance.borrow);
      instance.value.*Member = std::move(converted);
      return 0;
    });
  }
};

// A readable and writable attribute backed by a field.
template <fixed_string Name, auto Member>
struct property {
  const char* doc;
  constexpr explicit property(const char* text = nullptr) : doc(text) {}

  template <class T, class Field>
  static constexpr auto access(Field T::*) -> property_access<T, Field, Member, Name>;

  template <class T>
  void add_to(ClassDef& def) const {
    using Access = decltype(access(Member));
    def.properties.push_back({Name.c_str(), &Access::get, &Access::set, doc, nullptr});
  }
};

template <auto Fn>
PyObject* repr_entry(PyObject* self) noexcept {
  // No slots: Fn takes only its receiver.
  return guard<PyObject*>(nullptr, [&] { return call_method<Fn>(self, nullptr, nullptr); });
}

// repr() and str() of the instance.
template <auto Fn>
struct repr {
  template <class T>
  void add_to(ClassDef& def) const {
    def.repr = &repr_entry<Fn>;
  }
};

template <class T, class... Members>
ClassDef make_class(const char* name, const char* doc, const Members&... members) {
  ClassDef def(name, doc);
  (members.template add_to<T>(def), ...);
  // The null rows end both tables, as the interpreter requires; create_type leaves out a table
  // holding only this row.
  def.methods.push_back({nullptr, nullptr, 0, nullptr});
  def.properties.push_back({nullptr, nullptr, nullptr, nullptr, nullptr});
  return def;
}

}  // namespace quillmere::binding
