#pragma once
#include <cstddef>

namespace quillmere::support {

// Fills `buffer` from the kernel's generator (getrandom waits until it is
// seeded), falling back to /dev/urandom; false when neither answers.
bool os_random(void* buffer, std::size_t size);

}  // namespace quillmere::support
