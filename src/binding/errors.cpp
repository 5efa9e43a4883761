#include "errors.hpp"

#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <span>

#include "object.hpp"
#include "support/platform.hpp"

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

void write_all_stderr(const char* data, std::size_t left) {
  while (left > 0) {
    ssize_t written = ::write(2, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
}

// Gathers a report in a fixed buffer and writes it to stderr, in one piece
// when it fits: reports are written when memory may have run out.
class StderrReport {
 public:
  StderrReport() = default;
  StderrReport(const StderrReport&) = delete;
  StderrReport& operator=(const StderrReport&) = delete;
  ~StderrReport() { flush(); }

  StderrReport& operator<<(std::string_view text) {
    while (!text.empty()) {
      if (used_ == sizeof buffer_) flush();
      const std::size_t part = std::min(text.size(), sizeof buffer_ - used_);
      std::memcpy(buffer_ + used_, text.data(), part);
      used_ += part;
      text.remove_prefix(part);
    }
    return *this;
  }

  template <std::unsigned_integral Number>
    requires(!std::same_as<Number, char>)
  StderrReport& operator<<(Number number) {
    char digits[std::numeric_limits<Number>::digits10 + 1];
    const char* end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
  }

 private:
  void flush() {
    write_all_stderr(buffer_, used_);
    used_ = 0;
  }

  char buffer_[4096];
  std::size_t used_ = 0;
};

void append_trace(StderrReport& report, std::span<void* const> trace) {
  report << "stack backtrace:\n";
  // When it cannot allocate, the frames go without their names.
  std::unique_ptr<char*, decltype(&std::free)> symbols(
      support::frame_names(trace.data(), static_cast<int>(trace.size())), &std::free);
  for (std::size_t i = 0; i < trace.size(); ++i) {
    report << "  " << i << ": " << (symbols ? symbols.get()[i] : "<unknown>") << "\n";
  }
}

void write_report(std::string_view message, std::source_location where, std::span<void* const> trace) noexcept {
  static std::atomic<bool> noted{false};
  StderrReport report;
  report << "thread '<unnamed>' panicked at " << where.file_name() << ":" << where.line() << ":"
         << where.column() << ":\n" << message << "\n";
  if (trace_mode() == TraceMode::off) {
    if (!noted.exchange(true)) {
      report << "note: run with `" << kTraceVariable << "=1` environment variable to display a backtrace\n";
    }
  } else {
    append_trace(report, trace);
  }
}

// Sets the panic exception with `message`, or the preallocated MemoryError
// when memory has run out.
void raise_panic(std::string_view message) noexcept {
  PyErr_Clear();
  PyObject* type = panic_exception_type();
  Ref text;
  if (type != nullptr) {
    text = Ref::steal(PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace"));
  }
  if (!text) {
    PyErr_NoMemory();
    return;
  }
  PyErr_SetObject(type, text.get());  // fails, if at all, with a MemoryError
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
    int depth = support::stack_frames(error.trace.data(), static_cast<int>(error.trace.size()));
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
    // Only displayed: printing it as an uncaught exception would end the
    // process when it also derives from SystemExit.
    PyErr_DisplayException(exception.get());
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

void set_error(const Error& error) noexcept {
  switch (error.kind) {
    case support::ErrorKind::value:
      PyErr_SetString(PyExc_ValueError, error.message);
      return;
  }
}

void set_fault(const Fault& error) noexcept {
  if (!error.resumed) write_report(error.message, error.where, error.trace);
  raise_panic(error.message);
}

void set_fault(std::string_view message, std::source_location where) noexcept {
  write_report(message, where, {});
  raise_panic(message);
}

void prepare_thread() noexcept {
  // Null only if it could not allocate, which glibc does not survive.
  thread_prepared = abi::__cxa_get_globals() != nullptr;
}

}  // namespace quillmere::binding
