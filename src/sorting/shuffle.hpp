#pragma once
#include <cstdint>
#include <vector>

namespace quillmere::sorting {

// Fisher-Yates: position i takes a uniform pick among positions i..n-1, so
// every order is equally likely. Each thread draws from its own generator,
// seeded from the operating system and reseeded in a forked child.
std::vector<std::int32_t> knuth_shuffle(std::vector<std::int32_t> data);

}  // namespace quillmere::sorting
