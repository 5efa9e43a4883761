#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "strings/trie_values.hpp"
#include "support/huge_pages.hpp"
#include "support/text.hpp"

namespace quillmere::strings {

// A map from text keys to text values in a ternary search trie: one node per
// character (code point), with smaller and larger characters at the same key
// position to the left and right, and the next position in the middle.
//
// Nodes live in one array and link by index: every walk is a loop and the
// release is the array's, so neither a long key nor a long left or right
// chain deepens the native stack. An allocation that fails leaves the trie as
// it was, but for nodes without a value, which no result shows.
//
// No result depends on the shape of a sibling group (the characters tried at
// one key position, joined by left and right links), so each is kept a
// balanced search tree whatever the order of insertion: an AVL tree, made
// perfectly balanced again at each layout.
//
// A large group whose characters lie close together (the letters of an
// alphabet, a block of CJK ideographs) also gets a table of its nodes by
// character, which lookups read instead of walking down the group's tree.
class TernarySearchTrie {
 public:
  // The empty key has no place in the trie and is refused before any change.
  void insert(std::string_view key, std::string_view value);
  std::optional<std::string_view> search(support::CodePoints key) const;
  // Every stored key that starts with `prefix`: the prefix itself when it is
  // stored, then each key below the node that matched its last character.
  PrefixMatches keys_with_prefix(std::string_view prefix) const;

 private:
  // Sixteen bytes, so four share a cache line and none straddles two.
  struct alignas(16) Node {
    char32_t c;
    std::uint32_t left = kNone;
    std::uint32_t middle = kNone;
    std::uint32_t right = kNone;
  };
  static constexpr std::size_t kNodesPerLine = 64 / sizeof(Node);

  // The nodes of a dense group by character: nodes[c - low] is the group's
  // node for c, or kNone. It holds every node of its group, so that a
  // character it lacks is not in the group.
  struct GroupTable {
    char32_t low = 0;
    std::uint32_t count = 0;  // nodes in the group
    std::vector<std::uint32_t> nodes;

    std::uint32_t find(char32_t c) const {
      const std::uint32_t offset = c - low;  // wraps past nodes.size() below low
      return offset < nodes.size() ? nodes[offset] : kNone;
    }
    bool make_room(char32_t c);
    void add(char32_t c, std::uint32_t node) {
      nodes[c - low] = node;
      ++count;
    }
  };

  // The ancestors of a node in its group, from the group's root. An AVL tree
  // of fewer than 2^32 nodes is at most 46 levels high.
  struct GroupPath {
    std::array<std::uint32_t, 48> nodes;
    std::size_t length = 0;
  };

  std::uint32_t new_node(char32_t c);
  std::uint32_t& group_root(std::uint32_t above);
  std::uint32_t table_of(std::uint32_t above) const;
  int height(std::uint32_t node) const;
  void update_height(std::uint32_t node);
  std::uint32_t rotate(std::uint32_t top, std::uint32_t Node::*heavy, std::uint32_t Node::*light);
  void rebalance(std::uint32_t group_above, const GroupPath& path);
  std::uint32_t balanced(std::uint32_t top, std::vector<std::uint32_t>& sorted, std::vector<std::uint32_t>& pending);
  void lay_out();
  template <class Char>
  std::uint32_t find(std::span<const Char> key) const;

  std::uint32_t root_ = kNone;
  support::HugePageVector<Node> nodes_;
  std::size_t next_layout_ = 4096;  // node count that triggers the next lay_out()
  std::vector<std::uint8_t> heights_;  // of each node's group subtree; apart, as lookups never read them
  support::HugePageVector<std::uint32_t> value_slots_;  // of each node into values_; apart, as only a key's end reads them
  // The tables of the dense groups, reached from the node above the group:
  // root_table_ for the root's group, table_of_[above] for the others
  // (shorter than nodes_ when no table lies further on).
  std::vector<GroupTable> tables_;
  std::vector<std::uint32_t> table_of_;
  std::uint32_t root_table_ = kNone;
  TrieValues values_;
};

}  // namespace quillmere::strings
