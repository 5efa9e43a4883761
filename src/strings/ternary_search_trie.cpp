// A map from text keys to text values in a ternary search trie: one node per
// character (code point), with smaller and larger characters at the same key
// position to the left and right, and the next position in the middle.
#include <cstddef>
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
// Nodes live in one array and link by index: every walk is a loop and the
// release is the array's, so neither a long key nor a long left or right
// chain deepens the native stack. An allocation that fails leaves the trie as
// it was, but for nodes without a value, which no result shows.
class TernarySearchTrie {
 public:
  // The empty key has no place in the trie and is refused before any change.
  void insert(std::string_view key, std::string_view value) {
    if (key.empty()) binding::fault("called `Option::unwrap()` on a `None` value");
    if (nodes_.size() >= next_layout_) lay_out();
    std::size_t at = 0;
    char32_t c = binding::next_char(key, at);
    if (root_ == kNone) root_ = new_node(c);
    std::uint32_t node = root_;
    while (true) {
      std::uint32_t Node::*link;
      if (c < nodes_[node].c) {
        link = &Node::left;
      } else if (c > nodes_[node].c) {
        link = &Node::right;
      } else if (at == key.size()) {
        break;
      } else {
        c = binding::next_char(key, at);
        link = &Node::middle;
      }
      if (nodes_[node].*link == kNone) {
        const std::uint32_t child = new_node(c);
        nodes_[node].*link = child;
      }
      node = nodes_[node].*link;
    }
    values_.store(nodes_[node].value, value);
  }

  std::optional<std::string_view> search(std::string_view key) const {
    const std::uint32_t node = find(key);
    if (node == kNone || nodes_[node].value == kNone) return std::nullopt;
    return values_[nodes_[node].value];
  }

  // Every stored key that starts with `prefix`: the prefix itself when it is
  // stored, then each key below the node that matched its last character.
  PrefixMatches keys_with_prefix(std::string_view prefix) const {
    PrefixMatches found;
    std::uint32_t subtree = root_;
    if (!prefix.empty()) {
      const std::uint32_t node = find(prefix);
      if (node == kNone) return found;
      if (nodes_[node].value != kNone) found.entries.emplace_back(prefix, values_[nodes_[node].value]);
      subtree = nodes_[node].middle;
    }
    if (subtree == kNone) return found;

    // Each pending node with the byte length of the key spelled above it;
    // key[0..length) holds that text whenever the node is taken.
    struct Pending {
      std::uint32_t node;
      std::size_t length;
    };
    std::string key(prefix);
    std::vector<Pending> pending{{subtree, key.size()}};
    while (!pending.empty()) {
      const auto [index, length] = pending.back();
      pending.pop_back();
      const Node& node = nodes_[index];
      key.resize(length);
      binding::append_utf8(key, node.c);
      if (node.value != kNone) found.entries.emplace_back(key, values_[node.value]);
      // The middle subtree is taken first, while key still ends with this character.
      if (node.right != kNone) pending.push_back({node.right, length});
      if (node.left != kNone) pending.push_back({node.left, length});
      if (node.middle != kNone) pending.push_back({node.middle, key.size()});
    }
    return found;
  }

 private:

  struct Node {
    char32_t c;
    std::uint32_t left = kNone;
    std::uint32_t middle = kNone;
    std::uint32_t right = kNone;
    std::uint32_t value = kNone;  // index into values_
  };

  // An index for a new element; past 2^32 - 1 elements memory is out in practice.
  std::uint32_t new_node(char32_t c) {
    const std::uint32_t index = checked_index(nodes_.size());
    nodes_.push_back(Node{c});
    return index;
  }

  // Renumbers the nodes so that each group joined by left and right links (the
  // characters tried at one key position) lies together, breadth first, and
  // the groups below it follow depth first. The nodes near the root that every
  // walk visits then share a few cache lines instead of one line each. Run
  // whenever the trie has doubled, it costs O(1) amortized per node.
  void lay_out() {
    std::vector<std::uint32_t> order;  // old indices in their new order
    order.reserve(nodes_.size());
    std::vector<std::uint32_t> groups{root_}, middles;
    while (!groups.empty()) {
      const std::size_t group_start = order.size();
      order.push_back(groups.back());
      groups.pop_back();
      for (std::size_t i = group_start; i < order.size(); ++i) {
        const Node& node = nodes_[order[i]];
        if (node.left != kNone) order.push_back(node.left);
        if (node.right != kNone) order.push_back(node.right);
      }
      middles.clear();
      for (std::size_t i = group_start; i < order.size(); ++i) {
        if (nodes_[order[i]].middle != kNone) middles.push_back(nodes_[order[i]].middle);
      }
      groups.insert(groups.end(), middles.rbegin(), middles.rend());
    }
    std::vector<std::uint32_t> renumbered(nodes_.size());
    for (std::size_t i = 0; i < order.size(); ++i) renumbered[order[i]] = static_cast<std::uint32_t>(i);
    const auto link = [&](std::uint32_t old) { return old == kNone ? kNone : renumbered[old]; };
    std::vector<Node> laid;
    laid.reserve(nodes_.capacity());
    for (std::uint32_t old : order) {
      const Node& node = nodes_[old];
      laid.push_back(Node{node.c, link(node.left), link(node.middle), link(node.right), node.value});
    }
    nodes_ = std::move(laid);
    root_ = 0;
    next_layout_ = 2 * nodes_.size();
  }

  // The node where a non-empty `key` ends, or kNone; the empty key is stored nowhere.
  std::uint32_t find(std::string_view key) const {
    if (key.empty()) return kNone;
    std::size_t at = 0;
    char32_t c = binding::next_char(key, at);
    std::uint32_t node = root_;
    while (node != kNone) {
      const Node& here = nodes_[node];
      if (c != here.c) {
        node = c < here.c ? here.left : here.right;  // a select, not a hard-to-predict branch
      } else if (at == key.size()) {
        return node;
      } else {
        c = binding::next_char(key, at);
        node = here.middle;
      }
    }
    return kNone;
  }

  std::uint32_t root_ = kNone;
  std::vector<Node> nodes_;
  std::size_t next_layout_ = 4096;  // node count that triggers the next lay_out()
  TrieValues values_;
};

template <>
const binding::ClassDef binding::class_def<TernarySearchTrie> = binding::make_class<TernarySearchTrie>(
    "TernarySearchTrie", "A Ternary Search Trie data structure.",
    binding::constructor<[] { return TernarySearchTrie{}; }>(),
    binding::method<"insert", &TernarySearchTrie::insert, "key", "value">(kTrieInsertDoc),
    binding::method<"search", &TernarySearchTrie::search, "key">(kTrieSearchDoc),
    binding::method<"keys_with_prefix", &TernarySearchTrie::keys_with_prefix, "prefix">(kTriePrefixDoc));

const binding::ClassEntry exports::TernarySearchTrie = binding::class_entry<quillmere::TernarySearchTrie>;

}  // namespace quillmere
