#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "support/dict_entries.hpp"

// What the two tries share: their value store and numbering, and the result
// of a prefix query.
namespace quillmere::strings {

// The entries that a prefix query found, each stored key once, with views of
// the values in the trie; they become a dict while the trie is still borrowed.
using PrefixMatches = support::DictEntries<std::string, std::string_view>;

// Nodes and values are numbered in 32 bits; running out of numbers is running
// out of memory.
inline constexpr std::uint32_t kNone = UINT32_MAX;

inline std::uint32_t checked_index(std::size_t size) {
  if (size >= kNone) throw std::bad_alloc();
  return static_cast<std::uint32_t>(size);
}

// The values of a trie, each stored once and reached from its node by slot.
class TrieValues {
 public:
  // The slot is set only once its value is stored, so a failed allocation
  // leaves no node pointing at nothing.
  void store(std::uint32_t& slot, std::string_view value) {
    if (slot != kNone) {
      values_[slot].assign(value);
      return;
    }
    const std::uint32_t fresh = checked_index(values_.size());
    values_.emplace_back(value);
    slot = fresh;
  }

  std::string_view operator[](std::uint32_t slot) const { return values_[slot]; }

 private:
  std::vector<std::string> values_;
};

}  // namespace quillmere::strings
