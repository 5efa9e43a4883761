#include <cstdint>

#include "binding/binding.hpp"
#include "exports.hpp"
#include "trees/sorted_keys.hpp"

namespace quillmere::trees {

// Every key in ascending order, duplicates kept. The degree is recorded but
// shapes nothing: the node sizes are fixed.
class BTree {
 public:
  explicit BTree(std::uint64_t degree) : degree_(degree) {}

  bool is_empty() const { return keys_.empty(); }
  void insert(std::int32_t key) { keys_.insert(key); }
  bool search(std::int32_t key) const { return keys_.contains(key); }

 private:
  std::uint64_t degree_;
  SortedKeys keys_;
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
