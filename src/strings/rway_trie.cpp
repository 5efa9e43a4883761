/*
 * Maps byte strings to string values through a trie whose nodes live in one vector and are
 * addressed by 32-bit index. A node keeps its children in a list sorted by byte and linked through
 * next_sibling until it holds kListLimit of them. The next new child first moves them all into a
 * 256-entry table in tables_, and from then on the node's children field indexes that table.
 * insert extends the path byte by byte with child_or_new; search and keys_with_prefix follow it
 * with find. Values live apart in values_, and each node refers to its value by index, or holds
 * kNone when it stores none.
 */
#include "strings/rway_trie.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/signals.hpp"

namespace quillmere::strings {
namespace {

// The next child in byte order after `from` (or the first one, from -1).
std::uint32_t table_child_after(const std::array<std::uint32_t, 256>& table, int from) {
  for (int b = from + 1; b < 256; ++b) {
    if (table[b] != kNone) return table[b];
  }
  return kNone;
}

}  // namespace

void RWayTrie::insert(std::string_view key, std::string_view value) {
  std::uint32_t node = kRoot;
  for (char byte : key) node = child_or_new(node, static_cast<std::uint8_t>(byte));
  values_.store(nodes_[node].value, value);
}

std::optional<std::string_view> RWayTrie::search(std::string_view key) const {
  std::uint32_t node = find(key);
  if (node == kNone || nodes_[node].value == kNone) return std::nullopt;
  return values_[nodes_[node].value];
}

PrefixMatches RWayTrie::keys_with_prefix(std::string_view prefix) const {
  PrefixMatches found;
  const std::uint32_t start = find(prefix);
  if (start == kNone) return found;
  std::string key(prefix);
  // The prefix itself is reported first. The walk below is depth-first and takes children in byte
  // order, so matches come out sorted by unsigned bytes.
  add_if_stored(found, key, start);
  // path.back() is the node that `key` spells; below `start`, one node per byte.
  std::vector<std::uint32_t> path{start};
  std::uint32_t next = first_child(start);
  support::SignalCheck signals;
  while (true) {
    signals.tick();
    while (next == kNone && path.size() > 1) {  // climb to the nearest unvisited sibling
      const std::uint32_t done = path.back();
      path.pop_back();
      key.pop_back();
      next = next_child(path.back(), done);
    }
    // Only start is left on the path and it has no unvisited child, so the whole subtree has been
    // walked.
    if (next == kNone) return found;
    key.push_back(static_cast<char>(nodes_[next].byte));
    path.push_back(next);
    add_if_stored(found, key, next);
    next = first_child(next);
  }
}

// The child of `parent` by `byte`, or kNone.
std::uint32_t RWayTrie::child(std::uint32_t parent, std::uint8_t byte) const {
  const Node& node = nodes_[parent];
  if (node.has_table) return tables_[node.children][byte];
  std::uint32_t c = node.children;
  while (c != kNone && nodes_[c].byte < byte) c = nodes_[c].next_sibling;
  return c != kNone && nodes_[c].byte == byte ? c : kNone;
}

std::uint32_t RWayTrie::first_child(std::uint32_t parent) const {
  const Node& node = nodes_[parent];
  return node.has_table ? table_child_after(tables_[node.children], -1) : node.children;
}

std::uint32_t RWayTrie::next_child(std::uint32_t parent, std::uint32_t previous) const {
  const Node& node = nodes_[parent];
  if (node.has_table) return table_child_after(tables_[node.children], nodes_[previous].byte);
  return nodes_[previous].next_sibling;
}

// The node that `key` spells, or kNone.
std::uint32_t RWayTrie::find(std::string_view key) const {
  std::uint32_t node = kRoot;
  for (char c : key) {
    node = child(node, static_cast<std::uint8_t>(c));
    if (node == kNone) return kNone;
  }
  return node;
}

std::uint32_t RWayTrie::child_or_new(std::uint32_t parent, std::uint8_t byte) {
  if (const std::uint32_t found = child(parent, byte); found != kNone) return found;
  // A list that is already full becomes a table before the new child is linked. The child is then
  // placed through the table branch below.
  if (!nodes_[parent].has_table && nodes_[parent].child_count == kListLimit) give_table(parent);
  const std::uint32_t fresh = checked_index(nodes_.size());
  nodes_.push_back(Node{kNone, kNone, kNone, byte, false, 0});
  // The reference is taken only after push_back, because push_back can reallocate nodes_ and would
  // leave an earlier reference dangling.
  Node& node = nodes_[parent];
  if (node.has_table) {
    tables_[node.children][byte] = fresh;
  } else {
    std::uint32_t* link = &node.children;
    while (*link != kNone && nodes_[*link].byte < byte) link = &nodes_[*link].next_sibling;
    // link points at the pointer to rewrite: the list head or a predecessor's next_sibling. The
    // new node goes in before the first larger byte, so the list stays sorted.
    nodes_[fresh].next_sibling = std::exchange(*link, fresh);
  }
  ++node.child_count;
  return fresh;
}

// Moves the children of `parent` from its list into a new table.
void RWayTrie::give_table(std::uint32_t parent) {
  const std::uint32_t index = checked_index(tables_.size());
  Table& table = tables_.emplace_back();
  table.fill(kNone);
  for (std::uint32_t c = nodes_[parent].children; c != kNone;) {
    table[nodes_[c].byte] = c;
    // In a table a child's place comes from its byte, so each moved child's sibling link is
    // cleared.
    c = std::exchange(nodes_[c].next_sibling, kNone);
  }
  // From here on, children holds a table index rather than a first-child node index. has_table
  // tells the two apart.
  nodes_[parent].children = index;
  nodes_[parent].has_table = true;
}

void RWayTrie::add_if_stored(PrefixMatches& found, const std::string& key, std::uint32_t node) const {
  if (nodes_[node].value != kNone) found.entries.emplace_back(key, values_[nodes_[node].value]);
}

}  // namespace quillmere::strings
