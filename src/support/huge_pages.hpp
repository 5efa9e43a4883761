#pragma once
#include <cstddef>
#include <vector>

namespace quillmere::support {

// Memory for arrays that are read at random: a block of 2 MiB or more is
// asked for on huge pages, so that a walk through millions of entries does
// not miss the TLB at nearly every step as well as the cache. Such a block is
// rounded up to whole huge pages.
void* allocate_on_huge_pages(std::size_t bytes);
void release_from_huge_pages(void* block) noexcept;

template <class T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) {}
  T* allocate(std::size_t count) { return static_cast<T*>(allocate_on_huge_pages(count * sizeof(T))); }
  void deallocate(T* block, std::size_t) noexcept { release_from_huge_pages(block); }
  template <class U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }
};

template <class T>
using HugePageVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace quillmere::support
