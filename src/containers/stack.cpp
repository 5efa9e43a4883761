#include <cstdint>
#include <optional>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere {

// A last-in-first-out stack; the top is the end of the array.
template <class T>
class Stack {
 public:
  void push(T item) { items_.push_back(item); }

  std::optional<T> pop() {
    if (items_.empty()) return std::nullopt;
    T top = items_.back();
    items_.pop_back();
    return top;
  }

  std::optional<T> peek() const {
    if (items_.empty()) return std::nullopt;
    return items_.back();
  }

  bool is_empty() const { return items_.empty(); }
  std::uint64_t size() const { return items_.size(); }
  void print() const { binding::print_list("Stack: ", items_); }

 private:
  std::vector<T> items_;
};

template <class T>
binding::ClassDef stack_class(const char* name, const char* doc) {
  using S = Stack<T>;
  namespace b = binding;
  return b::make_class<S>(
      name, doc, b::constructor<[] { return S{}; }>(),
      b::method<"push", &S::push, "item">(
          "Pushes an item onto the top of the stack.\n\n# Arguments\n\n* `item` - The item to be pushed onto the stack."),
      b::method<"pop", &S::pop>(
          "Removes and returns the item at the top of the stack, or `None` if the stack is empty."),
      b::method<"peek", &S::peek>(
          "Returns a reference to the item at the top of the stack without removing it, or `None` if the stack is "
          "empty."),
      b::method<"is_empty", &S::is_empty>("Returns `true` if the stack is empty, and `false` otherwise."),
      b::method<"size", &S::size>("Returns the number of items in the stack."),
      b::method<"print", &S::print>("Prints the contents of the stack."));
}

template <>
const binding::ClassDef binding::class_def<Stack<std::int32_t>> =
    stack_class<std::int32_t>("StackI32", "A stack data structure for `i32` that supports typical stack operations.");
template <>
const binding::ClassDef binding::class_def<Stack<double>> =
    stack_class<double>("StackF64", "A stack data structure for `f64` that supports typical stack operations.");

const binding::ClassEntry exports::StackI32 = binding::class_entry<Stack<std::int32_t>>;
const binding::ClassEntry exports::StackF64 = binding::class_entry<Stack<double>>;

}  // namespace quillmere
