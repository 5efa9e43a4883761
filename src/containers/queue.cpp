#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere {

// A first-in-first-out queue. The live elements are items_[head_..]: a pop
// only advances head_, and the popped prefix is dropped once it is as long as
// what is left, so each pop costs amortised constant time and the elements
// stay contiguous for print.
template <class T>
class Queue {
 public:
  void push(T item) { items_.push_back(item); }

  std::optional<T> pop() {
    if (is_empty()) return std::nullopt;
    T front = items_[head_++];
    if (head_ * 2 >= items_.size()) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    return front;
  }

  std::optional<T> peek() const {
    if (is_empty()) return std::nullopt;
    return items_[head_];
  }

  bool is_empty() const { return head_ == items_.size(); }
  std::uint64_t size() const { return items_.size() - head_; }
  void print() const { binding::print_list("Queue: ", std::span<const T>(items_).subspan(head_)); }

 private:
  std::vector<T> items_;
  std::size_t head_ = 0;
};

template <class T>
binding::ClassDef queue_class(const char* name, const char* doc) {
  using Q = Queue<T>;
  namespace b = binding;
  return b::make_class<Q>(
      name, doc, b::constructor<[] { return Q{}; }>(),
      b::method<"push", &Q::push, "item">(
          "Adds an item to the end of the queue.\n\n# Arguments\n\n* `item` - The item to be added to the queue."),
      b::method<"pop", &Q::pop>(
          "Removes and returns the item at the front of the queue, or `None` if the queue is empty."),
      b::method<"peek", &Q::peek>(
          "Returns a reference to the item at the front of the queue without removing it,\nor `None` if the queue "
          "is empty."),
      b::method<"is_empty", &Q::is_empty>("Returns `true` if the queue is empty, and `false` otherwise."),
      b::method<"size", &Q::size>("Returns the number of items in the queue."),
      b::method<"print", &Q::print>("Prints the contents of the queue."),
      b::method<"len", &Q::size>("Returns the number of items in the queue."));
}

template <>
const binding::ClassDef binding::class_def<Queue<std::int32_t>> =
    queue_class<std::int32_t>("QueueI32", "A queue data structure specifically for `i32` items.");
template <>
const binding::ClassDef binding::class_def<Queue<double>> =
    queue_class<double>("QueueF64", "A queue data structure specifically for `f64` items.");

const binding::ClassEntry exports::QueueI32 = binding::class_entry<Queue<std::int32_t>>;
const binding::ClassEntry exports::QueueF64 = binding::class_entry<Queue<double>>;

}  // namespace quillmere
