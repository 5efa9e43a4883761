#include "sorting/shuffle.hpp"

#include <pthread.h>

#include <atomic>
#include <bit>
#include <cstddef>
#include <new>
#include <utility>

#include "support/fault.hpp"
#include "support/os_random.hpp"
#include "support/platform.hpp"

namespace quillmere::sorting {
namespace {

// xoshiro256++ (Blackman and Vigna): 256 bits of state, fast, and
// statistically sound for shuffling.
class Xoshiro256 {
 public:
  void seed() {
    if (!support::os_random(state_, sizeof state_)) {
      support::fault("could not seed the random generator from the operating system");
    }
  }

  std::uint64_t next() {
    const std::uint64_t result = std::rotl(state_[0] + state_[3], 23) + state_[0];
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = std::rotl(state_[3], 45);
    return result;
  }

  // Uniform over [0, bound), bound > 0, without modulo bias (Lemire's
  // multiply-and-reject: a division only in the rare rejection zone).
  std::uint64_t below(std::uint64_t bound) {
    auto product = static_cast<support::uint128>(next()) * bound;
    if (static_cast<std::uint64_t>(product) < bound) {
      const std::uint64_t threshold = -bound % bound;
      while (static_cast<std::uint64_t>(product) < threshold) {
        product = static_cast<support::uint128>(next()) * bound;
      }
    }
    return static_cast<std::uint64_t>(product >> 64);
  }

 private:
  std::uint64_t state_[4];
};

// Bumped in every forked child, so that a child never replays its parent's
// draws: each thread's generator reseeds when it sees a new value.
std::atomic<std::uint64_t> fork_generation{0};

void watch_forks() {
  static const int registered =
      pthread_atfork(nullptr, nullptr, [] { fork_generation.fetch_add(1, std::memory_order_relaxed); });
  if (registered != 0) throw std::bad_alloc();  // its only failure is ENOMEM
}

Xoshiro256& thread_generator() {
  watch_forks();
  thread_local Xoshiro256 generator;
  thread_local bool seeded = false;
  thread_local std::uint64_t seeded_in = 0;
  const std::uint64_t generation = fork_generation.load(std::memory_order_relaxed);
  if (!seeded || seeded_in != generation) {
    generator.seed();
    seeded = true;
    seeded_in = generation;
  }
  return generator;
}

}  // namespace

std::vector<std::int32_t> knuth_shuffle(std::vector<std::int32_t> data) {
  if (data.empty()) return data;
  Xoshiro256& rng = thread_generator();
  const std::size_t n = data.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = i + rng.below(n - i);
    std::swap(data[i], data[j]);
  }
  return data;
}

}  // namespace quillmere::sorting
