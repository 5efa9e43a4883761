#include "strings/ternary_search_trie.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/checked.hpp"
#include "support/platform.hpp"
#include "support/signals.hpp"
#include "support/text.hpp"

namespace quillmere::strings {
namespace {

// The top levels of the trie, which nearly every walk passes, lie level by
// level in the first this many nodes (256 KB), where they stay cached.
constexpr std::size_t kHotNodes = 1 << 14;

// How many cache lines past a node a walk asks for ahead of use.
constexpr std::size_t kPrefetchLines = 3;


}  // namespace

void TernarySearchTrie::insert(std::string_view key, std::string_view value) {
  if (key.empty()) support::none_unwrapped();
  if (nodes_.size() >= next_layout_) lay_out();
  std::size_t at = 0;
  char32_t c = support::next_char(key, at);
  if (root_ == kNone) root_ = new_node(c);
  std::uint32_t node = root_;
  std::uint32_t group_above = kNone;  // the node whose middle link leads to the current group
  GroupPath path;                     // the nodes passed sideways in the current group
  while (true) {
    std::uint32_t Node::*link;
    if (c < nodes_[node].c) {
      link = &Node::left;
    } else if (c > nodes_[node].c) {
      link = &Node::right;
    } else if (at == key.size()) {
      break;
    } else {
      c = support::next_char(key, at);
      link = &Node::middle;
    }
    const bool sideways = link != &Node::middle;
    std::uint32_t next = nodes_[node].*link;
    if (sideways) {
      path.nodes[path.length++] = node;
    } else {
      group_above = node;
      path.length = 0;
    }
    if (next == kNone) {
      next = new_node(c);
      nodes_[node].*link = next;
      if (sideways) rebalance(group_above, path);
    }
    node = next;
  }
  values_.store(value_slots_[node], value);
}

std::optional<std::string_view> TernarySearchTrie::search(std::string_view key) const {
  const std::uint32_t node = find(key);
  if (node == kNone || value_slots_[node] == kNone) return std::nullopt;
  return values_[value_slots_[node]];
}

PrefixMatches TernarySearchTrie::keys_with_prefix(std::string_view prefix) const {
  PrefixMatches found;
  std::uint32_t subtree = root_;
  if (!prefix.empty()) {
    const std::uint32_t node = find(prefix);
    if (node == kNone) return found;
    if (value_slots_[node] != kNone) found.entries.emplace_back(prefix, values_[value_slots_[node]]);
    subtree = nodes_[node].middle;
  }
  if (subtree == kNone) return found;

  // Each node with the byte length of the key spelled above it;
  // key[0..length) holds that text whenever the node is taken.
  struct Pending {
    std::uint32_t node;
    std::size_t length;
  };
  std::string key(prefix);
  std::vector<Pending> pending;
  support::SignalCheck signals;
  for (Pending next{subtree, key.size()};;) {
    signals.tick();
    const Node& node = nodes_[next.node];
    key.resize(next.length);
    support::append_utf8(key, node.c);
    if (value_slots_[next.node] != kNone) found.entries.emplace_back(key, values_[value_slots_[next.node]]);
    if (node.right != kNone) pending.push_back({node.right, next.length});
    if (node.left != kNone) pending.push_back({node.left, next.length});
    // The middle subtree is taken first, while key still ends with this character.
    if (node.middle != kNone) {
      next = {node.middle, key.size()};
    } else if (!pending.empty()) {
      next = pending.back();
      pending.pop_back();
    } else {
      break;
    }
  }
  return found;
}

// An index for a new element; past 2^32 - 1 elements memory is out in practice.
std::uint32_t TernarySearchTrie::new_node(char32_t c) {
  const std::uint32_t index = checked_index(nodes_.size());
  // These are longer than nodes_ only after a push that failed.
  heights_.resize(index + 1, 1);
  value_slots_.resize(index + 1, kNone);
  nodes_.push_back(Node{c});
  return index;
}

// The link that leads to the group below `above` (the root's group for kNone).
std::uint32_t& TernarySearchTrie::group_root(std::uint32_t above) {
  return above == kNone ? root_ : nodes_[above].middle;
}

// Heights count levels of a group's subtree, by left and right links only.
int TernarySearchTrie::height(std::uint32_t node) const { return node == kNone ? 0 : heights_[node]; }

void TernarySearchTrie::update_height(std::uint32_t node) {
  heights_[node] = static_cast<std::uint8_t>(1 + std::max(height(nodes_[node].left), height(nodes_[node].right)));
}

// Turns the subtree of `top` towards its lighter side; returns the new top.
std::uint32_t TernarySearchTrie::rotate(std::uint32_t top, std::uint32_t Node::*heavy, std::uint32_t Node::*light) {
  const std::uint32_t up = nodes_[top].*heavy;
  nodes_[top].*heavy = nodes_[up].*light;
  nodes_[up].*light = top;
  update_height(top);
  update_height(up);
  return up;
}

// After a leaf was added below path.nodes[length - 1]: updates the heights
// upwards and rotates at the first node out of balance, which restores the
// subtree's height, so nothing above it changes.
void TernarySearchTrie::rebalance(std::uint32_t group_above, const GroupPath& path) {
  for (std::size_t k = path.length; k-- > 0;) {
    const std::uint32_t top = path.nodes[k];
    const int balance = height(nodes_[top].left) - height(nodes_[top].right);
    if (balance > 1 || balance < -1) {
      const auto heavy = balance > 1 ? &Node::left : &Node::right;
      const auto light = balance > 1 ? &Node::right : &Node::left;
      const std::uint32_t child = nodes_[top].*heavy;
      if (height(nodes_[child].*light) > height(nodes_[child].*heavy)) {
        nodes_[top].*heavy = rotate(child, light, heavy);
      }
      const std::uint32_t turned = rotate(top, heavy, light);
      if (k == 0) {
        group_root(group_above) = turned;
      } else {
        Node& parent = nodes_[path.nodes[k - 1]];
        (parent.left == top ? parent.left : parent.right) = turned;
      }
      return;
    }
    const int before = heights_[top];
    update_height(top);
    if (heights_[top] == before) return;
  }
}

// Relinks the nodes under `top` by left and right links as a perfectly
// balanced search tree and returns its root. Everything is allocated
// before the first link changes.
std::uint32_t TernarySearchTrie::balanced(std::uint32_t top, std::vector<std::uint32_t>& sorted,
                                          std::vector<std::uint32_t>& pending) {
  if (nodes_[top].left == kNone && nodes_[top].right == kNone) return top;  // most groups below the top levels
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
  // Each range of `sorted` is rooted at its middle, which makes its height
  // the bit width of its size; the pending ranges are one per level at
  // most, and fewer than 2^32 nodes make 33 levels.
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
    heights_[sorted[middle]] = static_cast<std::uint8_t>(std::bit_width(range.end - range.begin));
    ranges[count++] = {middle + 1, range.end, &node.right};
    ranges[count++] = {range.begin, middle, &node.left};
  }
  return root;
}

// Balances every group and renumbers the nodes so that each group lies
// together, breadth first, and the groups below it follow depth first, but
// for the top levels, which come first level by level. The nodes that most
// walks visit then share a few cache lines instead of one line each. Run
// whenever the trie has doubled, it costs O(1) amortized per node.
void TernarySearchTrie::lay_out() {
  std::vector<std::uint32_t> order;  // old indices in their new order
  order.reserve(nodes_.size());
  // The nodes above the groups still to place: taken from the front while
  // the top levels fill the hot prefix, from the back after that.
  std::vector<std::uint32_t> groups{kNone}, middles;
  std::size_t front = 0;
  std::vector<std::uint32_t> sorted, pending;
  while (front < groups.size()) {
    const std::size_t group_start = order.size();
    const bool hot = group_start < kHotNodes;
    std::uint32_t above;
    if (hot) {
      above = groups[front++];
    } else {
      above = groups.back();
      groups.pop_back();
    }
    std::uint32_t& group = group_root(above);
    group = balanced(group, sorted, pending);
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
    if (hot) {
      groups.insert(groups.end(), middles.begin(), middles.end());
    } else {
      groups.insert(groups.end(), middles.rbegin(), middles.rend());
    }
  }
  std::vector<std::uint32_t> renumbered(nodes_.size());
  for (std::size_t i = 0; i < order.size(); ++i) renumbered[order[i]] = static_cast<std::uint32_t>(i);
  const auto link = [&](std::uint32_t old) { return old == kNone ? kNone : renumbered[old]; };
  std::vector<Node> laid;
  laid.reserve(nodes_.capacity());
  std::vector<std::uint8_t> laid_heights;
  laid_heights.reserve(heights_.capacity());
  std::vector<std::uint32_t> laid_slots;
  laid_slots.reserve(value_slots_.capacity());
  for (std::uint32_t old : order) {
    const Node& node = nodes_[old];
    laid.push_back(Node{node.c, link(node.left), link(node.middle), link(node.right)});
    laid_heights.push_back(heights_[old]);
    laid_slots.push_back(value_slots_[old]);
  }
  nodes_ = std::move(laid);
  heights_ = std::move(laid_heights);
  value_slots_ = std::move(laid_slots);
  root_ = 0;
  next_layout_ = 2 * nodes_.size();
}

// The node where a non-empty `key` ends, or kNone; the empty key is stored nowhere.
std::uint32_t TernarySearchTrie::find(std::string_view key) const {
  if (key.empty()) return kNone;
  std::size_t at = 0;
  char32_t c = support::next_char(key, at);
  std::uint32_t node = root_;
  const std::size_t last = nodes_.size() - 1;
  while (node != kNone) {
    const Node& here = nodes_[node];
    if (c != here.c) {
      // Masked rather than chosen: GCC turns the choice into a branch, which
      // mispredicts at every other sibling.
      const std::uint32_t smaller = 0u - static_cast<std::uint32_t>(c < here.c);
      node = (here.left & smaller) | (here.right & ~smaller);
      QUILLMERE_PREFETCH(&value_slots_[std::min<std::size_t>(node, last)]);  // see below
    } else if (at == key.size()) {
      return node;
    } else {
      c = support::next_char(key, at);
      node = here.middle;
      // Below the top levels a walk mostly goes on through the nodes laid
      // out right after this one, and a hit ends with a read of its node's
      // value slot, which lies apart: asked for at each step, their cache
      // misses overlap instead of following one another.
      if (node != kNone) {
        QUILLMERE_PREFETCH(&value_slots_[node]);
        for (std::size_t ahead = 1; ahead <= kPrefetchLines; ++ahead) {
          QUILLMERE_PREFETCH(&nodes_[std::min(node + ahead * kNodesPerLine, last)]);
        }
      }
    }
  }
  return kNone;
}

}  // namespace quillmere::strings
