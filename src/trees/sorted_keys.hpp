#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace quillmere::trees {

// 32-bit keys in a B+ tree: every key in a leaf, in ascending order with
// duplicates kept as separate entries, and inner nodes of separators above.
// A few levels of wide nodes keep a descent to a few cache misses, and nodes
// in two arrays linked by 32-bit index are released without a walk.
class SortedKeys {
 public:
  bool empty() const { return leaves_.empty(); }

  void insert(std::int32_t key) {
    if (leaves_.empty()) {
      reserve_more(leaves_, 1);
      leaves_.push_back({1, {key}});
      return;
    }
    // The descent, noting how many levels from the top it keeps to the
    // first or the last child: the nodes on the tree's outer edges.
    std::array<Step, kMaxInnerLevels> path;
    std::size_t left_edge = 0;
    std::size_t right_edge = 0;
    Index at = root_;
    for (std::size_t level = 0; level < height_; ++level) {
      const Inner& inner = inners_[at];
      Index slot = position(inner.keys, inner.count, key);
      path[level] = {at, slot};
      left_edge += left_edge == level && slot == 0;
      right_edge += right_edge == level && slot == inner.count;
      at = inner.children[slot];
    }
    Leaf& leaf = leaves_[at];
    Index pos = position(leaf.keys, leaf.count, key);
    if (leaf.count < kLeafKeys) {
      std::copy_backward(leaf.keys.begin() + pos, leaf.keys.begin() + leaf.count, leaf.keys.begin() + leaf.count + 1);
      leaf.keys[pos] = key;
      ++leaf.count;
      return;
    }

    std::size_t full_levels = 0;  // full inner nodes right above the leaf: each splits too
    while (full_levels < height_ && inners_[path[height_ - 1 - full_levels].node].count == kInnerKeys) ++full_levels;
    bool new_root = full_levels == height_;
    if (new_root && height_ == kMaxInnerLevels) throw std::bad_alloc();
    reserve_more(leaves_, 1);
    reserve_more(inners_, full_levels + new_root);

    // A run of keys past either end of the whole tree leaves full nodes
    // behind it; anywhere else a full node splits in halves.
    Split split = split_leaf(at, pos, key, left_edge == height_, right_edge == height_);
    for (std::size_t level = height_; level-- > 0;) {
      auto [node, slot] = path[level];
      Inner& inner = inners_[node];
      if (inner.count < kInnerKeys) {
        std::copy_backward(inner.keys.begin() + slot, inner.keys.begin() + inner.count,
                           inner.keys.begin() + inner.count + 1);
        std::copy_backward(inner.children.begin() + slot + 1, inner.children.begin() + inner.count + 1,
                           inner.children.begin() + inner.count + 2);
        inner.keys[slot] = split.separator;
        inner.children[slot + 1] = split.added;
        ++inner.count;
        return;
      }
      split = split_inner(node, slot, split, left_edge >= level, right_edge >= level);
    }
    Inner root{1, {split.separator}, {root_, split.added}};
    root_ = static_cast<Index>(inners_.size());
    inners_.push_back(root);
    ++height_;
  }

  bool contains(std::int32_t key) const {
    if (leaves_.empty()) return false;
    Index at = root_;
    for (std::size_t level = 0; level < height_; ++level) {
      const Inner& inner = inners_[at];
      at = inner.children[position(inner.keys, inner.count, key)];
    }
    const Leaf& leaf = leaves_[at];
    return std::binary_search(leaf.keys.begin(), leaf.keys.begin() + leaf.count, key);
  }

 private:
  using Index = std::uint32_t;

  // Keys per leaf and separators per inner node: either node fills four cache lines.
  static constexpr Index kLeafKeys = 63;
  static constexpr Index kInnerKeys = 31;
  // Inner nodes away from the outer edges keep at least half their children,
  // so fewer than 2^32 leaves never stack this many inner levels.
  static constexpr std::size_t kMaxInnerLevels = 16;

  struct Leaf {
    Index count;
    std::array<std::int32_t, kLeafKeys> keys;
  };
  // Child i holds the keys from separator i - 1 up to separator i, both
  // included, and the subtree right of a separator holds that separator's key.
  struct Inner {
    Index count;  // of separators; one child more
    std::array<std::int32_t, kInnerKeys> keys;
    std::array<Index, kInnerKeys + 1> children;
  };
  struct Step {
    Index node;
    Index slot;  // of the child taken
  };
  struct Split {
    std::int32_t separator;
    Index added;  // the new right-hand node
  };

  // Where a key goes among sorted ones: after its equals, as appending and
  // then stably sorting would place it.
  template <std::size_t N>
  static Index position(const std::array<std::int32_t, N>& keys, Index count, std::int32_t key) {
    return static_cast<Index>(std::upper_bound(keys.begin(), keys.begin() + count, key) - keys.begin());
  }

  // Room for `more` nodes, made before a split touches the tree so that a
  // failed allocation leaves it as it was.
  template <class Node>
  static void reserve_more(std::vector<Node>& nodes, std::size_t more) {
    std::size_t needed = nodes.size() + more;
    if (needed > UINT32_MAX) throw std::bad_alloc();  // no index left for them
    if (needed > nodes.capacity()) nodes.reserve(std::max(needed, 2 * nodes.capacity()));
  }

  // Splits a full leaf taking `key` at `pos`, into room reserved beforehand.
  Split split_leaf(Index at, Index pos, std::int32_t key, bool left_edge, bool right_edge) {
    std::array<std::int32_t, kLeafKeys + 1> merged;
    Leaf& leaf = leaves_[at];
    std::copy(leaf.keys.begin(), leaf.keys.begin() + pos, merged.begin());
    merged[pos] = key;
    std::copy(leaf.keys.begin() + pos, leaf.keys.end(), merged.begin() + pos + 1);
    Index kept = right_edge && pos == kLeafKeys ? kLeafKeys : left_edge && pos == 0 ? 1 : (kLeafKeys + 1) / 2;
    Leaf right{static_cast<Index>(merged.size() - kept), {}};
    std::copy(merged.begin() + kept, merged.end(), right.keys.begin());
    std::copy(merged.begin(), merged.begin() + kept, leaf.keys.begin());
    leaf.count = kept;
    leaves_.push_back(right);
    return {merged[kept], static_cast<Index>(leaves_.size() - 1)};
  }

  // Splits a full inner node taking the separator of a split below at `slot`,
  // its new node after it; one separator moves up. Into room reserved beforehand.
  Split split_inner(Index at, Index slot, Split below, bool left_edge, bool right_edge) {
    std::array<std::int32_t, kInnerKeys + 1> keys;
    std::array<Index, kInnerKeys + 2> children;
    Inner& inner = inners_[at];
    std::copy(inner.keys.begin(), inner.keys.begin() + slot, keys.begin());
    keys[slot] = below.separator;
    std::copy(inner.keys.begin() + slot, inner.keys.end(), keys.begin() + slot + 1);
    std::copy(inner.children.begin(), inner.children.begin() + slot + 1, children.begin());
    children[slot + 1] = below.added;
    std::copy(inner.children.begin() + slot + 1, inner.children.end(), children.begin() + slot + 2);
    Index kept = right_edge && slot == kInnerKeys ? kInnerKeys : left_edge && slot == 0 ? 0 : kInnerKeys / 2;
    Inner right{static_cast<Index>(kInnerKeys - kept), {}, {}};
    std::copy(keys.begin() + kept + 1, keys.end(), right.keys.begin());
    std::copy(children.begin() + kept + 1, children.end(), right.children.begin());
    std::copy(keys.begin(), keys.begin() + kept, inner.keys.begin());
    std::copy(children.begin(), children.begin() + kept + 1, inner.children.begin());
    inner.count = kept;
    inners_.push_back(right);
    return {keys[kept], static_cast<Index>(inners_.size() - 1)};
  }

  std::vector<Leaf> leaves_;
  std::vector<Inner> inners_;
  Index root_ = 0;          // a leaf while height_ is 0, else an inner node
  std::size_t height_ = 0;  // inner levels above the leaves
};

}  // namespace quillmere::trees
