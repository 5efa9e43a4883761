#include "errors.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "object.hpp"

namespace quillmere::binding {
namespace {

constexpr const char* kTraceVariable = "QUILLMERE_BACKTRACE";

enum class TraceMode { off, brief, full };

// Read at the first fault of the process and kept.
TraceMode trace_mode() {
  static const TraceMode mode = [] {
    const char* value = std::getenv(kTraceVariable);
    if (value == nullptr || std::strcmp(value, "0") == 0) return TraceMode::off;
    return std::strcmp(value, "full") == 0 ? TraceMode::full : TraceMode::brief;
  }();
  return mode;
}

void write_all_stderr(const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t written = ::write(2, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

void append_trace(std::string& report, const std::vector<void*>& trace) {
  report += "stack backtrace:\n";
  std::unique_ptr<char*, decltype(&std::free)> symbols(
      backtrace_symbols(trace.data(), static_cast<int>(trace.size())), &std::free);
  for (std::size_t i = 0; i < trace.size(); ++i) {
    report += "  " + std::to_string(i) + ": ";
    report += symbols ? symbols.get()[i] : "<unknown>";
    report += '\n';
  }
}

void write_report(const Fault& error) {
  static std::atomic<bool> noted{false};
  std::string report = "thread '<unnamed>' panicked at ";
  report += error.where.file_name();
  report += ':' + std::to_string(error.where.line()) + ':' + std::to_string(error.where.column());
  report += ":\n" + error.message + '\n';
  if (trace_mode() == TraceMode::off) {
    if (!noted.exchange(true)) {
      report += "note: run with `";
      report += kTraceVariable;
      report += "=1` environment variable to display a backtrace\n";
    }
  } else {
    append_trace(report, error.trace);
  }
  write_all_stderr(report);
}

// Created on first use and kept for the life of the process.
PyObject* panic_type = nullptr;

}  // namespace

}  // namespace quillmere::binding

namespace quillmere::support {

void check_signals() {
  if (PyErr_CheckSignals() < 0) binding::throw_python_error();
}

void fault(std::string message, std::source_location where) {
  Fault error{std::move(message), where, {}, false};
  if (binding::TraceMode mode = binding::trace_mode(); mode != binding::TraceMode::off) {
    error.trace.resize(mode == binding::TraceMode::full ? 128 : 24);
    int depth = backtrace(error.trace.data(), static_cast<int>(error.trace.size()));
    error.trace.resize(static_cast<std::size_t>(depth > 0 ? depth : 0));
  }
  throw error;
}

}  // namespace quillmere::support

namespace quillmere::binding {

PyObject* panic_exception_type() {
  if (panic_type != nullptr) return panic_type;
  panic_type = PyErr_NewExceptionWithDoc(
      "pyo3_runtime.PanicException",
      "The exception raised when native code called from Python fails.\n\n"
      "Like SystemExit, this exception is derived from BaseException so that it "
      "will typically propagate all the way through the stack and cause the "
      "Python interpreter to exit.",
      PyExc_BaseException, nullptr);
  return panic_type;
}

void throw_python_error() {
  // Python code can raise the panic exception only once its type exists.
  if (panic_type != nullptr && PyErr_ExceptionMatches(panic_type)) {
    Ref exception = Ref::steal(PyErr_GetRaisedException());
    Ref text = Ref::steal(PyObject_Str(exception.get()));
    const char* message = text ? PyUnicode_AsUTF8(text.get()) : nullptr;
    std::string carried = message != nullptr ? message : "panic from Python code";
    PyErr_Clear();
    PySys_WriteStderr(
        "--- quillmere is resuming a panic after fetching a PanicException from Python. ---\n"
        "Python stack trace below:\n");
    PyErr_SetRaisedException(exception.release());
    PyErr_PrintEx(0);
    throw Fault{std::move(carried), std::source_location::current(), {}, true};
  }
  throw PythonError{};
}

void raise(PyObject* type, const char* message) {
  PyErr_SetString(type, message);
  throw PythonError{};
}

void raise(PyObject* type, const std::string& message) { raise(type, message.c_str()); }

void raise_kind_error(PyObject* object, const char* target) {
  Ref name = Ref::steal(PyType_GetQualName(Py_TYPE(object)));
  if (!name) throw_python_error();
  PyErr_Format(PyExc_TypeError, "'%U' object cannot be converted to '%s'", name.get(), target);
  throw PythonError{};
}

void set_error(const Error& error) {
  switch (error.kind) {
    case support::ErrorKind::value:
      PyErr_SetString(PyExc_ValueError, error.message);
      return;
  }
}

void set_fault(const Fault& error) {
  if (!error.resumed) write_report(error);
  PyErr_Clear();
  PyObject* type = panic_exception_type();
  if (type == nullptr) return;  // its creation failed and set that error instead
  Ref message = Ref::steal(
      PyUnicode_DecodeUTF8(error.message.data(), static_cast<Py_ssize_t>(error.message.size()),
                           "replace"));
  if (message) PyErr_SetObject(type, message.get());
}

}  // namespace quillmere::binding
