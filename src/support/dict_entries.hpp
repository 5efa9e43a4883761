#pragma once
#include <utility>
#include <vector>

namespace quillmere::support {

// Entries that become a dict in this order: a map's shape without a map.
template <class K, class V>
struct DictEntries {
  using key_type = K;
  using mapped_type = V;

  std::vector<std::pair<K, V>> entries;

  auto begin() const { return entries.begin(); }
  auto end() const { return entries.end(); }
};

}  // namespace quillmere::support
