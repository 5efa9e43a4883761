/*
 * Computes keyed 64-bit hashes of byte streams: the constructor mixes two keys into four state
 * words, write packs bytes into 8-byte blocks and compresses each with one round, keeping up to
 * seven leftover bytes as a tail, and finish adds the tail and length and runs three final rounds.
 */
#include "hash.hpp"

#include <bit>
#include <cstring>

#include "fault.hpp"
#include "os_random.hpp"

namespace quillmere::support {

using std::rotl;

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHasher13::compress(std::uint64_t block) {
  v3_ ^= block;
  v0_ += v1_; v1_ = rotl(v1_, 13); v1_ ^= v0_; v0_ = rotl(v0_, 32);
  v2_ += v3_; v3_ = rotl(v3_, 16); v3_ ^= v2_;
  v0_ += v3_; v3_ = rotl(v3_, 21); v3_ ^= v0_;
  v2_ += v1_; v1_ = rotl(v1_, 17); v1_ ^= v2_; v2_ = rotl(v2_, 32);
  v0_ ^= block;
}

// A partly filled tail is topped up first; with 3 bytes pending, a 6-byte write completes and
// compresses a block and leaves 1 byte as the new tail.
void SipHasher13::write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  length_ += size;
  while (size > 0 && tail_size_ > 0 && tail_size_ < 8) {
    tail_ |= static_cast<std::uint64_t>(*bytes++) << (8 * tail_size_++);
    --size;
  }
  if (tail_size_ == 8) {
    compress(tail_);
    tail_ = 0;
    tail_size_ = 0;
  }
  while (size >= 8) {
    std::uint64_t block;
    std::memcpy(&block, bytes, 8);
    compress(block);
    bytes += 8;
    size -= 8;
  }
  while (size > 0) {
    tail_ |= static_cast<std::uint64_t>(*bytes++) << (8 * tail_size_++);
    --size;
  }
}

// Runs on a copy, so writes may continue afterwards; only the length's low 8 bits reach the last
// block.
std::uint64_t SipHasher13::finish() const {
  SipHasher13 state = *this;
  state.compress(state.tail_ | (state.length_ << 56));
  state.v2_ ^= 0xff;
  for (int round = 0; round < 3; ++round) {
    state.v0_ += state.v1_; state.v1_ = rotl(state.v1_, 13); state.v1_ ^= state.v0_; state.v0_ = rotl(state.v0_, 32);
    state.v2_ += state.v3_; state.v3_ = rotl(state.v3_, 16); state.v3_ ^= state.v2_;
    state.v0_ += state.v3_; state.v3_ = rotl(state.v3_, 21); state.v3_ ^= state.v0_;
    state.v2_ += state.v1_; state.v1_ = rotl(state.v1_, 17); state.v1_ ^= state.v2_; state.v2_ = rotl(state.v2_, 32);
  }
  return state.v0_ ^ state.v1_ ^ state.v2_ ^ state.v3_;
}

// Keys are drawn once per thread, and the first is incremented on each call, so each caller on a
// thread gets a different pair.
std::pair<std::uint64_t, std::uint64_t> next_hash_keys() {
  thread_local std::uint64_t keys[2];
  thread_local bool drawn = false;
  if (!drawn) {
    if (!os_random(keys, sizeof keys)) fault("could not draw hash keys from the operating system");
    drawn = true;
  }
  return {keys[0]++, keys[1]};
}

}  // namespace quillmere::support
