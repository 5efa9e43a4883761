// The Python surface of the containers: one table per class.
#include <cstdint>

#include "binding/binding.hpp"
#include "containers/heap.hpp"
#include "containers/priority_queue.hpp"
#include "containers/queue.hpp"
#include "containers/stack.hpp"
#include "containers/union_find.hpp"
#include "exports.hpp"

namespace quillmere {

using containers::Heap;
using containers::PriorityQueue;
using containers::Queue;
using containers::Stack;
using containers::UnionFind;

namespace {

// Builds the class table for Stack<T>. StackI32 and StackF64 both come from it, so they share
// method names, argument names and docs, and differ only in name, class doc and element type.
template <class T>
binding::ClassDef stack_class(const char* name, const char* doc) {
  using S = Stack<T>;
  namespace b = binding;
  // The arguments run: name, class doc, a constructor that yields an empty stack, then one entry
  // per method giving its Python name, member, argument names and doc.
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

// Same shape as stack_class, for Queue<T>. It also binds len to the same member as size, so both
// return the live count items_.size() - head_.
template <class T>
binding::ClassDef queue_class(const char* name, const char* doc) {
  using Q = Queue<T>;
  namespace b = binding;
  // Popping only advances head_; the popped prefix is erased once it is as long as what is left.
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

}  // namespace

// The constructor takes n as an unsigned 64-bit count. The Python method union is bound to unite,
// because union is a C++ keyword and cannot name a member.
template <>
const binding::ClassDef binding::class_def<UnionFind> = binding::make_class<UnionFind>(
    "UnionFind",
    "The Union-Find structure is used to efficiently manage and merge disjoint sets.\n"
    "This module provides an implementation of the Union-Find (disjoint set) data structure.",
    binding::constructor<[](std::uint64_t n) { return UnionFind(n); }, "n">(),
    binding::method<"find", &UnionFind::find, "x">(
        "Finds the representative (root) of the set containing `x` using path compression.\n\n"
        "# Arguments\n\n* `x` - The element for which to find the set representative.\n\n"
        "# Returns\n\nThe representative of the set containing `x`.\n\n"
        "# Example\n\n```\nroot = uf.find(3)\n```"),
    binding::method<"union", &UnionFind::unite, "x", "y">(
        "Unites the sets containing `x` and `y`. Uses union by rank to keep the tree flat.\n\n"
        "# Arguments\n\n* `x` - An element in the first set.\n* `y` - An element in the second set.\n\n"
        "# Example\n\n```\nuf.union(3, 4)\n```"),
    binding::method<"same_set", &UnionFind::same_set, "x", "y">(
        "Checks if `x` and `y` are in the same set.\n\n"
        "# Arguments\n\n* `x` - An element in the first set.\n* `y` - An element in the second set.\n\n"
        "# Returns\n\n`true` if `x` and `y` are in the same set, `false` otherwise.\n\n"
        "# Example\n\n```\nsame = uf.same_set(3, 4)\n```"));

// i32 and f64 are the only instantiations whose print is compiled, in stack.cpp. A stack of any
// other element type would leave print undefined at link time.
template <>
const binding::ClassDef binding::class_def<Stack<std::int32_t>> =
    stack_class<std::int32_t>("StackI32", "A stack data structure for `i32` that supports typical stack operations.");
// StackF64 stores doubles, so push, pop and peek take and give f64.
template <>
const binding::ClassDef binding::class_def<Stack<double>> =
    stack_class<double>("StackF64", "A stack data structure for `f64` that supports typical stack operations.");

// Likewise, only the i32 and f64 queues have print compiled, in queue.cpp.
template <>
const binding::ClassDef binding::class_def<Queue<std::int32_t>> =
    queue_class<std::int32_t>("QueueI32", "A queue data structure specifically for `i32` items.");
// QueueF64 keeps the same head_ scheme, with doubles as elements.
template <>
const binding::ClassDef binding::class_def<Queue<double>> =
    queue_class<double>("QueueF64", "A queue data structure specifically for `f64` items.");

// Heap exposes its sift steps to Python, and each move shows in as_list. sift_up faults on an
// empty heap. sift_down_from takes a u64 index and faults when its children's indices overflow,
// even on an empty heap. heapsort returns the elements in descending order and empties the heap;
// if it is interrupted, the heap keeps data_[0, end).
template <>
const binding::ClassDef binding::class_def<Heap> = binding::make_class<Heap>(
    "Heap", "A max-heap data structure exposed to Python.", binding::constructor<[] { return Heap{}; }>(),
    binding::method<"push", &Heap::push, "value">(
        "Pushes a value onto the heap.\n\n# Arguments\n\n* `value` - The value to be added to the heap."),
    binding::method<"pop", &Heap::pop>(
        "Pops the maximum value off the heap.\n\nReturns the maximum value if the heap is not empty, and `None` "
        "otherwise."),
    binding::method<"heapify", &Heap::heapify, "data">(
        "Converts a vector into a heap.\n\n# Arguments\n\n* `data` - A vector of integers to be heapified."),
    binding::method<"heapsort", &Heap::heapsort>("Sorts the heap and returns a sorted vector.\n\nThis consumes the heap."),
    binding::method<"as_list", &Heap::as_list>("Returns the heap as a list."),
    binding::method<"sift_up", &Heap::sift_up>("Moves the last element up to maintain heap property."),
    binding::method<"sift_down", &Heap::sift_down>(
        "Moves the root element down to maintain heap property."),
    binding::method<"sift_down_from", &Heap::sift_down_from, "idx">(
        "Sifts down the element at the given index to maintain heap property.\n\n# Arguments\n\n* `idx` - The index "
        "of the element to sift down."));

// PriorityQueue here is containers::PriorityQueue, by the using-declaration above: a BinaryHeap
// under std::greater<>. So pop and peek give the smallest value, or None when the queue is empty.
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

// Each entry's name hides the class's own inside its initializer.
const binding::ClassEntry exports::UnionFind = binding::class_entry<containers::UnionFind>;
// StackI32 through QueueF64 name exactly the instantiations whose class_def is specialized above.
const binding::ClassEntry exports::StackI32 = binding::class_entry<containers::Stack<std::int32_t>>;
const binding::ClassEntry exports::StackF64 = binding::class_entry<containers::Stack<double>>;
const binding::ClassEntry exports::QueueI32 = binding::class_entry<containers::Queue<std::int32_t>>;
const binding::ClassEntry exports::QueueF64 = binding::class_entry<containers::Queue<double>>;
const binding::ClassEntry exports::Heap = binding::class_entry<containers::Heap>;
const binding::ClassEntry exports::PriorityQueue = binding::class_entry<containers::PriorityQueue>;

// Binds the free heapsort, not Heap's method. It takes its own vector by value, sorts it in
// descending order on a 4-ary minimum heap, and ticks a SignalCheck at each step. None of Heap's
// sift rules apply, so only the resulting values are fixed.
const binding::Function exports::Heapsort = binding::function<"Heapsort", &containers::heapsort, "data">(
    "Heap sorts a vector of integers.\n\n# Arguments\n\n* `data` - A vector of integers to be sorted.\n\nReturns a new "
    "vector with the integers sorted in descending order.");

}  // namespace quillmere
