/*
 * A minimum priority queue of i32 and its Python class table. A BinaryHeap ordered by
 * std::greater<> keeps the smallest value on top, and each method forwards to that heap. The only
 * change on the way out is that an empty peek becomes None.
 */
#include <cstdint>
#include <functional>
#include <optional>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere {

// A minimum priority queue: the shared maximum heap under the reversed order.
class PriorityQueue {
 public:
  void push(std::int32_t value) { heap_.push(value); }
  std::optional<std::int32_t> pop() { return heap_.pop(); }

  // The heap's peek returns a pointer, which is null when the heap is empty. The value is copied
  // into the optional, so nothing points into the heap after the call.
  std::optional<std::int32_t> peek() const {
    const std::int32_t* top = heap_.peek();
    if (top == nullptr) return std::nullopt;
    return *top;
  }

  std::uint64_t len() const { return heap_.size(); }
  bool is_empty() const { return heap_.empty(); }

 private:
  // std::greater<> reverses the comparison, so the heap's top is its smallest element.
  binding::BinaryHeap<std::int32_t, std::greater<>> heap_;
};

template <>
const binding::ClassDef binding::class_def<PriorityQueue> = binding::make_class<PriorityQueue>(
    "PriorityQueue", "A priority queue implemented using a binary heap.",
    binding::constructor<[] { return PriorityQueue{}; }>(),
    binding::method<"push", &PriorityQueue::push, "value">(
        "Adds an element to the priority queue.\n\n# Arguments\n\n* `value` - The integer value to be added to the "
        "queue."),
    binding::method<"pop", &PriorityQueue::pop>(
        "Removes and returns the smallest element from the priority queue.\n\n# Returns\n\n"
        "The smallest element, or `None` if the queue is empty."),
    binding::method<"peek", &PriorityQueue::peek>(
        "Returns a reference to the smallest element in the priority queue without removing it.\n\n# Returns\n\n"
        "The smallest element, or `None` if the queue is empty."),
    binding::method<"len", &PriorityQueue::len>(
        "Returns the number of elements in the priority queue.\n\n# Returns\n\n"
        "The number of elements in the queue, as an unsigned size."),
    binding::method<"is_empty", &PriorityQueue::is_empty>(
        "Checks if the priority queue is empty.\n\n# Returns\n\n`true` if the queue is empty, `false` otherwise."));

// The entry ties the exported name to the class table specialized just above.
const binding::ClassEntry exports::PriorityQueue = binding::class_entry<quillmere::PriorityQueue>;

}  // namespace quillmere
