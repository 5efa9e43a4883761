// A map from text keys to text values in a ternary search trie: one node per
// character (code point), with smaller and larger characters at the same key
// position to the left and right, and the next position in the middle.
#include <array>
#include <bit>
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
//
// No result depends on the shape of a sibling group (the characters tried at
// one key position, joined by left and right links), so each is kept a
// balanced search tree whatever the order of insertion: a scapegoat tree,
// rebuilt where an insertion went too deep, and rebuilt whole at each layout.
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
    std::uint32_t group_above = kNone;  // the node whose middle link leads to the current group
    std::size_t depth = 0;              // left and right steps taken in the current group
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
      const bool sideways = link != &Node::middle;
      std::uint32_t next = nodes_[node].*link;
      if (next == kNone) {
        next = new_node(c);
        nodes_[node].*link = next;
        if (sideways && depth + 1 > depth_limit()) rebuild_scapegoat(group_above, c);
      }
      if (sideways) {
        ++depth;
      } else {
        group_above = node;
        depth = 0;
      }
      node = next;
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

  // The link that leads to the group below `above` (the root's group for kNone).
  std::uint32_t& group_root(std::uint32_t above) { return above == kNone ? root_ : nodes_[above].middle; }

  // A group may be log_{3/2} of the node count deep: deeper, some node on the
  // path holds more than 2/3 of its subtree in one child (a scapegoat).
  std::size_t depth_limit() const { return std::bit_width(nodes_.size()) * 171 / 100 + 1; }

  // After the node for `c` was added too deep in the group below `above`:
  // rebuilds the subtree of the lowest scapegoat on its path, which keeps
  // insertions O(log n) amortized in any order. Above the scapegoat, the
  // rebuild takes in ancestors while their subtrees are chain-like (at most
  // twice as many nodes as levels), as keys in order make them: that costs
  // no more and leaves room for many insertions before the next rebuild.
  void rebuild_scapegoat(std::uint32_t above, char32_t c) {
    std::vector<std::uint32_t>& path = scratch_path_;  // from the group's root to the new node
    path.clear();
    for (std::uint32_t node = group_root(above);; node = c < nodes_[node].c ? nodes_[node].left : nodes_[node].right) {
      path.push_back(node);
      if (nodes_[node].c == c) break;
    }
    const std::size_t none = path.size();
    std::size_t scapegoat = none;
    std::size_t size = 1;  // of the subtree of path[k + 1]; the new node is a leaf
    for (std::size_t k = path.size() - 1; k-- > 0;) {
      const Node& parent = nodes_[path[k]];
      const std::uint32_t sibling = parent.left == path[k + 1] ? parent.right : parent.left;
      const std::size_t chain_like = 2 * (path.size() - k);
      const bool found = scapegoat != none;
      const std::size_t parent_size = size + 1 + subtree_size(sibling, found ? chain_like : SIZE_MAX);
      if (found && parent_size > chain_like) break;
      if (found || 3 * size > 2 * parent_size) scapegoat = k;
      size = parent_size;
    }
    if (scapegoat == none) return;
    std::uint32_t& link = scapegoat == 0 ? group_root(above)
                          : nodes_[path[scapegoat - 1]].left == path[scapegoat] ? nodes_[path[scapegoat - 1]].left
                                                                              : nodes_[path[scapegoat - 1]].right;
    link = balanced(path[scapegoat]);
  }

  // The number of nodes under `top` by left and right links, `top` included;
  // past `cap`, only that it is more.
  std::size_t subtree_size(std::uint32_t top, std::size_t cap) {
    std::size_t size = 0;
    std::vector<std::uint32_t>& pending = scratch_pending_;
    pending.clear();
    if (top != kNone) pending.push_back(top);
    while (!pending.empty() && size <= cap) {
      const Node& node = nodes_[pending.back()];
      pending.pop_back();
      ++size;
      if (node.left != kNone) pending.push_back(node.left);
      if (node.right != kNone) pending.push_back(node.right);
    }
    return size;
  }

  // Relinks the nodes under `top` by left and right links as a perfectly
  // balanced search tree and returns its root. Everything is allocated
  // before the first link changes.
  std::uint32_t balanced(std::uint32_t top) {
    if (nodes_[top].left == kNone && nodes_[top].right == kNone) return top;  // most groups below the top levels
    std::vector<std::uint32_t>& sorted = scratch_sorted_;
    std::vector<std::uint32_t>& pending = scratch_pending_;
    sorted.clear();
    pending.clear();
    for (std::uint32_t node = top; node != kNone || !pending.empty();) {
      if (node != kNone) {
        pending.push_back(node);
        node = nodes_[node].left;
      } else {
        sorted.push_back(pending.back());
        pending.pop_back();
        node = nodes_[sorted.back()].right;
      }
    }
    // Each range of `sorted` is rooted at its middle; the pending ranges are
    // one per level at most, and fewer than 2^32 nodes make 33 levels.
    struct Range {
      std::size_t begin, end;
      std::uint32_t* link;
    };
    std::array<Range, 64> ranges;
    std::uint32_t root = kNone;
    std::size_t count = 0;
    ranges[count++] = {0, sorted.size(), &root};
    while (count > 0) {
      const Range range = ranges[--count];
      if (range.begin == range.end) {
        *range.link = kNone;
        continue;
      }
      const std::size_t middle = range.begin + (range.end - range.begin) / 2;
      Node& node = nodes_[sorted[middle]];
      *range.link = sorted[middle];
      ranges[count++] = {middle + 1, range.end, &node.right};
      ranges[count++] = {range.begin, middle, &node.left};
    }
    return root;
  }

  // Balances every group and renumbers the nodes so that each group lies
  // together, breadth first, and the groups below it follow depth first. The
  // nodes near the root that every walk visits then share a few cache lines
  // instead of one line each. Run whenever the trie has doubled, it costs
  // O(1) amortized per node.
  void lay_out() {
    std::vector<std::uint32_t> order;  // old indices in their new order
    order.reserve(nodes_.size());
    std::vector<std::uint32_t> groups{kNone}, middles;  // the nodes above the groups still to place
    while (!groups.empty()) {
      const std::size_t group_start = order.size();
      std::uint32_t& group = group_root(groups.back());
      groups.pop_back();
      group = balanced(group);
      order.push_back(group);
      for (std::size_t i = group_start; i < order.size(); ++i) {
        const Node& node = nodes_[order[i]];
        if (node.left != kNone) order.push_back(node.left);
        if (node.right != kNone) order.push_back(node.right);
      }
      middles.clear();
      for (std::size_t i = group_start; i < order.size(); ++i) {
        if (nodes_[order[i]].middle != kNone) middles.push_back(order[i]);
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
        // Masked rather than chosen: GCC turns the choice into a branch, which
        // mispredicts at every other sibling.
        const std::uint32_t smaller = 0u - static_cast<std::uint32_t>(c < here.c);
        node = (here.left & smaller) | (here.right & ~smaller);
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
  // Reused by the rebalancing, which runs often when keys come in order.
  std::vector<std::uint32_t> scratch_path_, scratch_pending_, scratch_sorted_;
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
