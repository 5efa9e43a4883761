/*
 * Stack's print, compiled here for the two types the header declares extern.
 */
#include "containers/stack.hpp"

#include <cstdint>

#include "support/print.hpp"

namespace quillmere::containers {

template <class T>
void Stack<T>::print() const {
  // Printed from items_[0], the bottom.
  support::print_list("Stack: ", items_);
}

template void Stack<std::int32_t>::print() const;
template void Stack<double>::print() const;

}  // namespace quillmere::containers
