/*
 * An RAII handle for one strong PyObject reference. steal adopts a reference the caller already
 * owns, borrow takes a new one, and the destructor releases whatever is held.
 */
#pragma once
#include <Python.h>

#include <utility>

namespace quillmere::binding {

// Owning handle of one strong reference; the only place algorithm-side code
// meets reference counting.
class Ref {
 public:
  Ref() = default;
  static Ref steal(PyObject* object) { return Ref(object); }
  static Ref borrow(PyObject* object) { return Ref(Py_XNewRef(object)); }

  Ref(const Ref& other) : object_(Py_XNewRef(other.object_)) {}
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  // It takes its argument by value, so copy and move assignment both reduce to a swap, and the old
  // reference is released when `other` is destroyed.
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() { Py_XDECREF(object_); }

  PyObject* get() const { return object_; }
  PyObject* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit Ref(PyObject* object) : object_(object) {}
  PyObject* object_ = nullptr;
};

}  // namespace quillmere::binding
