#include <algorithm>
#include <cstdint>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere::trees {

// Despite its name, a single node: every key in one ascending array,
// duplicates kept. The degree is recorded but shapes nothing.
class BTree {
 public:
  explicit BTree(std::uint64_t degree) : degree_(degree) {}

  bool is_empty() const { return keys_.empty(); }

  // After its equals, as appending and then stably sorting would place it.
  void insert(std::int32_t key) { keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), key), key); }

  bool search(std::int32_t key) const { return std::binary_search(keys_.begin(), keys_.end(), key); }

 private:
  std::uint64_t degree_;
  std::vector<std::int32_t> keys_;
};

}  // namespace quillmere::trees

namespace quillmere {

template <>
const binding::ClassDef binding::class_def<trees::BTree> = binding::make_class<trees::BTree>(
    "BTree", "Struct representing a B-tree.",
    binding::constructor<[](std::uint64_t degree) { return trees::BTree{degree}; }, "degree">(),
    binding::method<"is_empty", &trees::BTree::is_empty>("Checks if the B-tree is empty."),
    binding::method<"insert", &trees::BTree::insert, "key">("Inserts a key into the B-tree."),
    binding::method<"search", &trees::BTree::search, "key">("Searches for a key in the B-tree."));

const binding::ClassEntry exports::BTree = binding::class_entry<trees::BTree>;

}  // namespace quillmere
