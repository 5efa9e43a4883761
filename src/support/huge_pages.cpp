#include "support/huge_pages.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace quillmere::support {
namespace {

// The size of a huge page on x86-64 and AArch64 Linux.
constexpr std::size_t kHugePage = std::size_t{1} << 21;

}  // namespace

void* allocate_on_huge_pages(std::size_t bytes) {
  if (bytes < kHugePage) {
    if (void* block = std::malloc(std::max<std::size_t>(bytes, 1))) return block;
    throw std::bad_alloc();
  }
  if (bytes > SIZE_MAX - kHugePage) throw std::bad_alloc();
  const std::size_t whole_pages = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  void* block = std::aligned_alloc(kHugePage, whole_pages);
  if (block == nullptr) throw std::bad_alloc();
  madvise(block, whole_pages, MADV_HUGEPAGE);  // only advice: the block serves on small pages too
  return block;
}

void release_from_huge_pages(void* block) noexcept { std::free(block); }

}  // namespace quillmere::support
