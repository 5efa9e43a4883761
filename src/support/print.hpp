#pragma once
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

// The printed form of numbers and lists, and the process-wide line-buffered
// writer on file descriptor 1 that the containers print through. It is not
// Python's sys.stdout: it neither uses nor flushes it.
namespace quillmere::support {

// Appends the shortest decimal text that reads back as the same value:
// "42", "-7", "0.1", "1e16", "1.5e-5", "-0.0", "NaN", "-inf".
void append_printed(std::string& out, std::int32_t value);
void append_printed(std::string& out, double value);

// Writes one line "{label}[a, b, c]\n" through the writer. A write error ends
// the call with the fault "failed printing to stdout: ...".
void print_list(std::string_view label, std::span<const std::int32_t> items,
                std::source_location where = std::source_location::current());
void print_list(std::string_view label, std::span<const double> items,
                std::source_location where = std::source_location::current());

}  // namespace quillmere::support
