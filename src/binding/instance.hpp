#pragma once
#include <Python.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "errors.hpp"

namespace quillmere::binding {

// The Python object of a bound class: the object header, the borrow flag and
// the native record, which the instance owns outright.
template <class T>
struct Instance {
  PyObject header;
  std::int64_t borrow;  // 0 free, > 0 shared borrows, -1 borrowed exclusively
  // Set once `value` is built. The allocator zeroes the object, so an instance
  // that object.__new__ made (Python code may replace a class's __new__) has
  // no record and says so.
  bool constructed;
  T value;
};

template <class T>
Instance<T>& instance_of(PyObject* object) {
  return *reinterpret_cast<Instance<T>*>(object);
}

// Everything Python needs to know to make a class's type object: written by
// each class file as one declarative table (see class.hpp).
struct ClassDef {
  const char* name;
  std::string doc;        // the text after the signature; may be empty
  std::string signature;  // "(n)", empty for a class without a constructor
  newfunc constructor = nullptr;
  reprfunc repr = nullptr;
  std::vector<PyMethodDef> methods;
  std::vector<PyGetSetDef> properties;
  std::deque<std::string> texts;  // generated docstrings, kept for the type's life

  ClassDef(const char* class_name, const char* class_doc) : name(class_name), doc(class_doc) {}
  // Docstrings point into `texts`: a copy would point into the original's,
  // while a move hands the deque's blocks over and keeps them valid.
  ClassDef(const ClassDef&) = delete;
  ClassDef& operator=(const ClassDef&) = delete;
  ClassDef(ClassDef&&) = default;
  ClassDef& operator=(ClassDef&&) = default;

  const char* keep(std::string text) { return texts.emplace_back(std::move(text)).c_str(); }
};

// Each bound class specializes this with its table.
template <class T>
extern const ClassDef class_def;

// Created on first need from class_def<T>, once per process.
template <class T>
PyTypeObject* type_object();

[[noreturn]] void raise_uninitialized(const char* class_name);

// The instance behind `object`, which must be a T whose record was constructed.
// On the path of every call, hence the inlining hint.
template <class T>
inline Instance<T>& checked_instance(PyObject* object) {
  if (Py_TYPE(object) != type_object<T>()) raise_kind_error(object, class_def<T>.name);
  Instance<T>& instance = instance_of<T>(object);
  if (!instance.constructed) raise_uninitialized(class_def<T>.name);
  return instance;
}

// Borrow flags: a conflicting borrow is only possible through a call back into
// Python made while the instance is in use, and fails at once.
class SharedBorrow {
 public:
  explicit SharedBorrow(std::int64_t& flag) : flag_(flag) {
    if (flag_ < 0) raise(PyExc_RuntimeError, "Already mutably borrowed");
    ++flag_;
  }
  ~SharedBorrow() { --flag_; }
  SharedBorrow(const SharedBorrow&) = delete;
  SharedBorrow& operator=(const SharedBorrow&) = delete;

 private:
  std::int64_t& flag_;
};

class ExclusiveBorrow {
 public:
  explicit ExclusiveBorrow(std::int64_t& flag) : flag_(flag) {
    if (flag_ != 0) raise(PyExc_RuntimeError, "Already borrowed");
    flag_ = -1;
  }
  ~ExclusiveBorrow() { flag_ = 0; }
  ExclusiveBorrow(const ExclusiveBorrow&) = delete;
  ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;

 private:
  std::int64_t& flag_;
};

}  // namespace quillmere::binding
