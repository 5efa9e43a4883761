// A map from text keys to text values in a trie with one level per UTF-8
// byte of the key.
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"
#include "strings/trie_surface.hpp"

namespace quillmere {

// Nodes live in one array and link by index, so no walk and no release
// recurses, however long a key is. A node's children form a list sorted by
// byte (first child, next sibling): a node costs 16 bytes instead of a
// 256-slot table, and a lookup reads at most as many siblings as bytes below
// the one it wants.
class RWayTrie {
 public:
  RWayTrie() : nodes_(1) {}

  void insert(std::string_view key, std::string_view value) {
    std::uint32_t node = kRoot;
    for (char byte : key) node = child_or_new(node, static_cast<std::uint8_t>(byte));
    std::uint32_t& slot = nodes_[node].value;
    if (slot == kNone) {
      slot = checked_index(values_.size());
      values_.emplace_back(value);
    } else {
      values_[slot].assign(value);
    }
  }

  std::optional<std::string_view> search(std::string_view key) const {
    std::uint32_t node = find(key);
    if (node == kNone || nodes_[node].value == kNone) return std::nullopt;
    return values_[nodes_[node].value];
  }

  // Every stored key that starts with `prefix`, depth first.
  PrefixMatches keys_with_prefix(std::string_view prefix) const {
    PrefixMatches found;
    const std::uint32_t start = find(prefix);
    if (start == kNone) return found;
    std::string key(prefix);
    add_if_stored(found, key, start);
    // path holds the nodes below `start` that spell the rest of `key`, one per byte.
    std::vector<std::uint32_t> path;
    std::uint32_t next = nodes_[start].first_child;
    while (true) {
      if (next != kNone) {
        key.push_back(static_cast<char>(nodes_[next].byte));
        path.push_back(next);
        add_if_stored(found, key, next);
        next = nodes_[next].first_child;
        continue;
      }
      while (next == kNone && !path.empty()) {
        next = nodes_[path.back()].next_sibling;
        path.pop_back();
        key.pop_back();
      }
      if (next == kNone) break;
    }
    return found;
  }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  static constexpr std::uint32_t kRoot = 0;

  struct Node {
    std::uint32_t first_child = kNone;
    std::uint32_t next_sibling = kNone;
    std::uint32_t value = kNone;  // index into values_
    std::uint8_t byte = 0;        // the edge from the parent
  };

  // An index for a new element; past 2^32 - 1 elements memory is out in practice.
  static std::uint32_t checked_index(std::size_t size) {
    if (size >= kNone) throw std::bad_alloc();
    return static_cast<std::uint32_t>(size);
  }

  // The node that `key` spells, or kNone.
  std::uint32_t find(std::string_view key) const {
    std::uint32_t node = kRoot;
    for (char c : key) {
      const auto byte = static_cast<std::uint8_t>(c);
      node = nodes_[node].first_child;
      while (node != kNone && nodes_[node].byte < byte) node = nodes_[node].next_sibling;
      if (node == kNone || nodes_[node].byte != byte) return kNone;
    }
    return node;
  }

  std::uint32_t child_or_new(std::uint32_t parent, std::uint8_t byte) {
    std::uint32_t before = kNone, node = nodes_[parent].first_child;
    while (node != kNone && nodes_[node].byte < byte) {
      before = node;
      node = nodes_[node].next_sibling;
    }
    if (node != kNone && nodes_[node].byte == byte) return node;
    const std::uint32_t child = checked_index(nodes_.size());
    nodes_.push_back(Node{kNone, node, kNone, byte});
    (before == kNone ? nodes_[parent].first_child : nodes_[before].next_sibling) = child;
    return child;
  }

  void add_if_stored(PrefixMatches& found, const std::string& key, std::uint32_t node) const {
    if (nodes_[node].value != kNone) found.entries.emplace_back(key, values_[nodes_[node].value]);
  }

  std::vector<Node> nodes_;  // nodes_[kRoot] stands for the empty key
  std::vector<std::string> values_;
};

template <>
const binding::ClassDef binding::class_def<RWayTrie> = binding::make_class<RWayTrie>(
    "RWayTrie", "An R-way Trie data structure.", binding::constructor<[] { return RWayTrie{}; }>(),
    binding::method<"insert", &RWayTrie::insert, "key", "value">(kTrieInsertDoc),
    binding::method<"search", &RWayTrie::search, "key">(kTrieSearchDoc),
    binding::method<"keys_with_prefix", &RWayTrie::keys_with_prefix, "prefix">(kTriePrefixDoc));

const binding::ClassEntry exports::RWayTrie = binding::class_entry<quillmere::RWayTrie>;

}  // namespace quillmere
