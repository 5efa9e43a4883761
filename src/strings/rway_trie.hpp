#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "strings/trie_values.hpp"

namespace quillmere::strings {

// A map from text keys to text values in a trie with one level per UTF-8
// byte of the key.
//
// Nodes live in one array and link by index, so no walk and no release
// recurses, however long a key is. Most nodes have one child or none: a node
// keeps its children as a list sorted by byte (first child, next sibling),
// 16 bytes a node, and moves them into a 256-slot table only when a child
// beyond kListLimit comes. Tables thus cost at most 1 KiB per kListLimit + 1
// nodes, and a lookup reads at most kListLimit siblings per level.
//
// An allocation that fails leaves the trie as it was, but for nodes without
// a value, which no result shows.
class RWayTrie {
 public:
  RWayTrie() : nodes_(1) {}

  void insert(std::string_view key, std::string_view value);
  std::optional<std::string_view> search(std::string_view key) const;
  // Every stored key that starts with `prefix`, depth first.
  PrefixMatches keys_with_prefix(std::string_view prefix) const;

 private:
  static constexpr std::uint32_t kRoot = 0;
  static constexpr std::uint16_t kListLimit = 8;

  struct Node {
    std::uint32_t children = kNone;      // the first child, or the node's table once it has one
    std::uint32_t next_sibling = kNone;  // in the parent's list; unused under a table
    std::uint32_t value = kNone;         // index into values_
    std::uint8_t byte = 0;               // the edge from the parent
    bool has_table = false;
    std::uint16_t child_count = 0;
  };
  using Table = std::array<std::uint32_t, 256>;

  std::uint32_t child(std::uint32_t parent, std::uint8_t byte) const;
  std::uint32_t first_child(std::uint32_t parent) const;
  std::uint32_t next_child(std::uint32_t parent, std::uint32_t previous) const;
  std::uint32_t find(std::string_view key) const;
  std::uint32_t child_or_new(std::uint32_t parent, std::uint8_t byte);
  void give_table(std::uint32_t parent);
  void add_if_stored(PrefixMatches& found, const std::string& key, std::uint32_t node) const;

  std::vector<Node> nodes_;  // nodes_[kRoot] stands for the empty key
  std::vector<Table> tables_;
  TrieValues values_;
};

}  // namespace quillmere::strings
