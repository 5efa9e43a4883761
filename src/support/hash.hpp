#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

// Hash maps and sets keyed with SipHash-1-3 under per-thread random keys, so
// that data from a caller cannot be chosen to collide (hash flooding).
namespace quillmere::support {

class SipHasher13 {
 public:
  SipHasher13(std::uint64_t k0, std::uint64_t k1);
  void write(const void* data, std::size_t size);
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t block);
  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;   // bytes not yet compressed, little-endian
  std::size_t tail_size_ = 0;
  std::uint64_t length_ = 0;
};

// The calling thread's keys, drawn from the OS on first use; every new map
// takes them and then advances the first key by one.
std::pair<std::uint64_t, std::uint64_t> next_hash_keys();

// Every integer hashes as its value at one width, since the maps compare keys
// across types: a map of int32 keys is searched with an int64.
template <class T>
  requires std::is_integral_v<T>
void hash_value(SipHasher13& hasher, T value) {
  static_assert(sizeof(T) <= sizeof(std::uint64_t), "at most 64 bits");
  const std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t> wide = value;
  hasher.write(&wide, sizeof wide);
}

inline void hash_value(SipHasher13& hasher, std::string_view text) {
  hasher.write(text.data(), text.size());
  const unsigned char end = 0xff;  // keeps ("ab", "c") apart from ("a", "bc")
  hasher.write(&end, 1);
}

inline void hash_value(SipHasher13& hasher, const std::string& text) {
  hash_value(hasher, std::string_view(text));
}

template <class A, class B>
void hash_value(SipHasher13& hasher, const std::pair<A, B>& pair) {
  hash_value(hasher, pair.first);
  hash_value(hasher, pair.second);
}

// The hasher object of one map. Types of a subsystem's own hash by a
// `hash_value(SipHasher13&, const T&)` found beside them.
class KeyedHash {
 public:
  using is_transparent = void;
  KeyedHash() {
    auto [k0, k1] = next_hash_keys();
    k0_ = k0;
    k1_ = k1;
  }
  template <class K>
  std::size_t operator()(const K& key) const {
    SipHasher13 hasher(k0_, k1_);
    hash_value(hasher, key);
    return static_cast<std::size_t>(hasher.finish());
  }

 private:
  std::uint64_t k0_, k1_;
};

template <class K, class V>
using HashMap = std::unordered_map<K, V, KeyedHash, std::equal_to<>>;

template <class K>
using HashSet = std::unordered_set<K, KeyedHash, std::equal_to<>>;

}  // namespace quillmere::support
