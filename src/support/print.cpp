/*
 * Formats 32-bit integers and doubles as text and writes lists of them, one line each, to file
 * descriptor 1 through one process-wide buffered writer. print_items holds the writer's recursive
 * mutex for a whole line, so lines from different threads do not interleave. It turns a WriteError
 * thrown by the writer into a fault that carries the caller's source location. The writer buffers
 * at most kCapacity bytes, sends complete lines as soon as a newline arrives, and writes oversized
 * pieces directly.
 */
#include "print.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "fault.hpp"
#include "platform.hpp"

namespace quillmere::support {

// Sixteen chars hold the longest int32 text, "-2147483648", which is eleven.
void append_printed(std::string& out, std::int32_t value) {
  char buffer[16];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void append_printed(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::signbit(value)) out += '-';
  if (std::isinf(value)) {
    out += "inf";
    return;
  }
  if (value == 0) {
    out += "0.0";
    return;
  }
  // Shortest round-trip digits d1.d2...dn and the exponent of d1.
  char buffer[32];
  // Shortest scientific form, e.g. 0.000015 gives "1.5e-05": digits "15", exponent -5.
  auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  std::size_t e_at = text.find('e');
  std::string digits(1, text[0]);
  // Skips the point at index 1; a single digit such as "1e+16" has its 'e' at index 1 and no
  // point.
  if (e_at > 1) digits.append(text.substr(2, e_at - 2));
  int exponent = 0;
  std::string_view power = text.substr(e_at + 1);
  // from_chars rejects a leading '+', so it is removed first.
  if (power.front() == '+') power.remove_prefix(1);
  std::from_chars(power.data(), power.data() + power.size(), exponent);

  const double magnitude = std::fabs(value);
  const int n = static_cast<int>(digits.size());
  // For 1234.5, digits "12345" and e = 4 < n = 5 give "1234.5"; for 0.00012, e = -3 gives
  // "0.00012"; for 1e15, e = 16 > n = 1 gives fifteen zeros then ".0".
  if (magnitude >= 1e-4 && magnitude < 1e16) {
    const int e = exponent + 1;  // |value| = 0.d1d2...dn * 10^e
    if (e <= 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-e), '0');
      out += digits;
    } else if (e < n) {
      out.append(digits, 0, static_cast<std::size_t>(e));
      out += '.';
      out.append(digits, static_cast<std::size_t>(e));
    } else {
      out += digits;
      out.append(static_cast<std::size_t>(e - n), '0');
      out += ".0";
    }
  } else {
    // Outside that range 1e16 prints "1e16" and 1.5e-5 prints "1.5e-5".
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += std::to_string(exponent);
  }
}

namespace {

// A failed write: an OS error number, or a message for a write of 0 bytes.
struct WriteError {
  int number;
  const char* message;
};

std::string describe(const WriteError& error) {
  // A zero-byte write carries no errno, so its fixed message stands alone.
  if (error.number == 0) return error.message;
  char buffer[256];
  const char* text = error_text(error.number, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(error.number) + ")";
}

class LineWriter {
 public:
  static constexpr std::size_t kCapacity = 1024;

  std::recursive_mutex& lock() { return lock_; }

  // One piece of a line: buffered until its line is complete.
  void write(std::string_view piece) {
    // Only the last newline matters: everything up to it is complete lines to send now, and the
    // rest stays buffered.
    std::size_t newline = piece.rfind('\n');
    if (newline == std::string_view::npos) {
      // A buffer ending in a newline, as a failed flush can leave it, is written out before a new
      // line starts in it.
      if (size_ > 0 && buffer_[size_ - 1] == '\n') flush();
      buffer_or_write(piece);
      return;
    }
    std::string_view lines = piece.substr(0, newline + 1);
    // With nothing buffered the complete lines skip the copy; otherwise they join the buffered
    // start of their line.
    if (size_ == 0) {
      write_direct(lines);
    } else {
      buffer_or_write(lines);
      flush();
    }
    buffer_or_write(piece.substr(newline + 1));
  }

 private:
  void buffer_or_write(std::string_view piece) {
    // A piece larger than the free space first empties the buffer; one of kCapacity bytes or more
    // then bypasses it.
    if (piece.size() > kCapacity - size_) flush();
    if (piece.size() >= kCapacity) {
      write_direct(piece);
    } else {
      std::memcpy(buffer_ + size_, piece.data(), piece.size());
      size_ += piece.size();
    }
  }

  // Writes out the buffer; bytes left by an error stay at its front.
  void flush() {
    std::size_t written = 0;
    while (written < size_) {
      std::size_t chunk = std::min<std::size_t>(size_ - written, SSIZE_MAX);
      ssize_t result = ::write(1, buffer_ + written, chunk);
      if (result > 0) {
        written += static_cast<std::size_t>(result);
        continue;
      }
      if (result < 0 && errno == EINTR) continue;
      if (result < 0 && errno == EBADF) {
        written = size_;  // a closed stdout swallows everything
        break;
      }
      WriteError error{result < 0 ? errno : 0, "failed to write the buffered data"};
      // The unwritten tail moves to the front and size_ shrinks before the throw, so a later flush
      // retries only those bytes.
      std::memmove(buffer_, buffer_ + written, size_ - written);
      size_ -= written;
      throw error;
    }
    size_ = 0;
  }

  static void write_direct(std::string_view text) {
    while (!text.empty()) {
      std::size_t chunk = std::min<std::size_t>(text.size(), SSIZE_MAX);
      ssize_t result = ::write(1, text.data(), chunk);
      if (result > 0) {
        text.remove_prefix(static_cast<std::size_t>(result));
        continue;
      }
      if (result < 0 && errno == EINTR) continue;
      if (result < 0 && errno == EBADF) return;
      throw WriteError{result < 0 ? errno : 0, "failed to write whole buffer"};
    }
  }

  std::recursive_mutex lock_;
  char buffer_[kCapacity];
  std::size_t size_ = 0;
};

LineWriter& stdout_writer() {
  // Heap-allocated and never deleted, so no static destructor runs for it at exit.
  static LineWriter* writer = new LineWriter();  // lives as long as the process
  return *writer;
}

template <class T>
void print_items(std::string_view label, std::span<const T> items, std::source_location where) {
  LineWriter& writer = stdout_writer();
  // Held for the whole line; recursive, so a thread already holding it can lock it again.
  std::lock_guard<std::recursive_mutex> hold(writer.lock());
  try {
    writer.write(label);
    writer.write("[");
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) writer.write(", ");
      text.clear();
      append_printed(text, items[i]);
      writer.write(text);
    }
    writer.write("]");
    writer.write("\n");
  } catch (const WriteError& error) {
    fault("failed printing to stdout: " + describe(error), where);
  }
}

}  // namespace

void print_list(std::string_view label, std::span<const std::int32_t> items, std::source_location where) {
  print_items(label, items, where);
}

void print_list(std::string_view label, std::span<const double> items, std::source_location where) {
  print_items(label, items, where);
}

}  // namespace quillmere::support
