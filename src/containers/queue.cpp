/*
 * Queue's print, compiled here for i32 and f64, the two types the header declares extern.
 */
#include "containers/queue.hpp"

#include <cstdint>
#include <span>

#include "support/print.hpp"

namespace quillmere::containers {

template <class T>
void Queue<T>::print() const {
  // subspan(head_) skips the popped prefix.
  support::print_list("Queue: ", std::span<const T>(items_).subspan(head_));
}

template void Queue<std::int32_t>::print() const;
template void Queue<double>::print() const;

}  // namespace quillmere::containers
