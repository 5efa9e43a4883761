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
#include <variant>
#include <vector>

#include "support/checked.hpp"
#include "support/platform.hpp"
#include "support/signals.hpp"
#include "support/text.hpp"

namespace quillmere::strings {
namespace {

// The top levels of the trie, which nearly every walk passes, lie level by
// level in the first this many nodes (1 MB), where they stay cached.
constexpr std::size_t kHotNodes = 1 << 16;

// How many cache lines past a node a walk asks for ahead of use.
constexpr std::size_t kPrefetchLines = 3;

// A group gets a table from this many nodes on (below it, its tree is at most
// five levels high), while the table needs at most this many slots a node:
// no more memory than the nodes themselves.
constexpr std::size_t kTableMinNodes = 32;
constexpr std::size_t kTableSlotsPerNode = 4;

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
      // The group's table takes the new node too, or goes.
      std::uint32_t table = sideways ? table_of(group_above) : kNone;
      if (table != kNone && !tables_[table].make_room(c)) {
        tables_[table].nodes = {};
        (group_above == kNone ? root_table_ : table_of_[group_above]) = kNone;
        table = kNone;
      }
      next = new_node(c);
      nodes_[node].*link = next;
      if (table != kNone) tables_[table].add(c, next);
      if (sideways) rebalance(group_above, path);
    }
    node = next;
  }
  values_.store(value_slots_[node], value);
}

std::optional<std::string_view> TernarySearchTrie::search(support::CodePoints key) const {
  const std::uint32_t node = std::visit([this](auto chars) { return find(chars); }, key);
  if (node == kNone || value_slots_[node] == kNone) return std::nullopt;
  return values_[value_slots_[node]];
}

PrefixMatches TernarySearchTrie::keys_with_prefix(std::string_view prefix) const {
  PrefixMatches found;
  std::uint32_t subtree = root_;
  if (!prefix.empty()) {
    std::u32string chars;
    for (std::size_t at = 0; at < prefix.size();) chars.push_back(support::next_char(prefix, at));
    const std::uint32_t node = find(std::span<const char32_t>(chars));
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

// The index into tables_ of the table of the group below `above`, or kNone.
std::uint32_t TernarySearchTrie::table_of(std::uint32_t above) const {
  if (above == kNone) return root_table_;
  return above < table_of_.size() ? table_of_[above] : kNone;
}

// Widens the table to take `c`, twice as wide at least, so that a group
// filled in order widens O(log n) times; false, with the table as it was,
// when the group would then be too sparse for one.
bool TernarySearchTrie::GroupTable::make_room(char32_t c) {
  if (c - low < nodes.size()) return true;
  const std::size_t end = low + nodes.size();
  const std::size_t size = std::max<std::size_t>(c < low ? end - c : c + 1 - low, 2 * nodes.size());
  if (size > kTableSlotsPerNode * (std::size_t{count} + 1)) return false;
  const auto wider_low = static_cast<char32_t>(c > low ? low : end > size ? end - size : 0);
  std::vector<std::uint32_t> wider(size, kNone);
  std::copy(nodes.begin(), nodes.end(), wider.begin() + (low - wider_low));
  nodes = std::move(wider);
  low = wider_low;
  return true;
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
// walks visit then share a few cache lines instead of one line each. The
// dense groups get their tables anew. Run whenever the trie has doubled, it
// costs O(1) amortized per node.
void TernarySearchTrie::lay_out() {
  std::vector<std::uint32_t> order;  // old indices in their new order
  order.reserve(nodes_.size());
  // The nodes above the groups still to place: taken from the front while
  // the top levels fill the hot prefix, from the back after that.
  std::vector<std::uint32_t> groups{kNone}, middles;
  std::size_t front = 0;
  std::vector<std::uint32_t> sorted, pending;
  // The groups that get a table: order[begin..end) and the node above.
  struct DenseGroup {
    std::uint32_t above;
    std::size_t begin, end;
    char32_t low, high;
  };
  std::vector<DenseGroup> dense;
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
    char32_t low = nodes_[group].c, high = low;
    for (std::size_t i = group_start; i < order.size(); ++i) {
      const Node& node = nodes_[order[i]];
      if (node.middle != kNone) middles.push_back(order[i]);
      low = std::min(low, node.c);
      high = std::max(high, node.c);
    }
    const std::size_t count = order.size() - group_start;
    if (count >= kTableMinNodes && high - low < kTableSlotsPerNode * count) {
      dense.push_back({above, group_start, order.size(), low, high});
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
  support::HugePageVector<Node> laid;
  laid.reserve(nodes_.capacity());
  std::vector<std::uint8_t> laid_heights;
  laid_heights.reserve(heights_.capacity());
  support::HugePageVector<std::uint32_t> laid_slots;
  laid_slots.reserve(value_slots_.capacity());
  for (std::uint32_t old : order) {
    const Node& node = nodes_[old];
    laid.push_back(Node{node.c, link(node.left), link(node.middle), link(node.right)});
    laid_heights.push_back(heights_[old]);
    laid_slots.push_back(value_slots_[old]);
  }
  std::vector<GroupTable> tables;
  tables.reserve(dense.size());
  std::vector<std::uint32_t> table_of;
  std::uint32_t root_table = kNone;
  for (const DenseGroup& group : dense) {
    GroupTable& table = tables.emplace_back();
    table.low = group.low;
    table.count = static_cast<std::uint32_t>(group.end - group.begin);
    table.nodes.assign(group.high - group.low + 1, kNone);
    for (std::size_t i = group.begin; i < group.end; ++i) {
      table.nodes[laid[i].c - group.low] = static_cast<std::uint32_t>(i);
    }
    const std::uint32_t index = static_cast<std::uint32_t>(tables.size() - 1);
    if (group.above == kNone) {
      root_table = index;
    } else {
      const std::uint32_t above = renumbered[group.above];
      if (above >= table_of.size()) table_of.resize(above + 1, kNone);
      table_of[above] = index;
    }
  }
  nodes_ = std::move(laid);
  heights_ = std::move(laid_heights);
  value_slots_ = std::move(laid_slots);
  tables_ = std::move(tables);
  table_of_ = std::move(table_of);
  root_table_ = root_table;
  root_ = 0;
  next_layout_ = 2 * nodes_.size();
}

// The node where a non-empty `key` ends, or kNone; the empty key is stored nowhere.
template <class Char>
std::uint32_t TernarySearchTrie::find(std::span<const Char> key) const {
  std::uint32_t above = kNone;  // the node whose middle link leads to the current group
  std::uint32_t node = root_;
  for (std::size_t at = 0; at < key.size(); ++at) {
    const char32_t c = key[at];
    if (const std::uint32_t table = table_of(above); table != kNone) {
      node = tables_[table].find(c);
    } else {
      while (node != kNone) {
        // A copy, not a reference: with both links loaded up front GCC
        // chooses between them with a conditional move, where it would
        // otherwise branch and mispredict at every other sibling.
        const Node here = nodes_[node];
        if (here.c == c) break;
        node = c < here.c ? here.left : here.right;
      }
    }
    if (node == kNone || at + 1 == key.size()) return node;
    above = node;
    node = nodes_[node].middle;
    // Below the top levels a walk mostly goes on through the nodes laid out
    // right after this one, and a hit ends with a read of its node's value
    // slot, which lies apart: asked for at each step, their cache misses
    // overlap instead of following one another.
    if (node != kNone) {
      QUILLMERE_PREFETCH(&value_slots_[node]);
      const std::size_t last = nodes_.size() - 1;
      for (std::size_t ahead = 1; ahead <= kPrefetchLines; ++ahead) {
        QUILLMERE_PREFETCH(&nodes_[std::min(node + ahead * kNodesPerLine, last)]);
      }
    }
  }
  return kNone;
}

}  // namespace quillmere::strings
