#include "compression/huffman.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "support/binary_heap.hpp"
#include "support/dict_entries.hpp"
#include "support/text.hpp"

namespace quillmere::compression {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

// How often each character occurs, in pages of 256 code points made when one
// of them first appears: a fixed cost per character whatever the text, and a
// walk in ascending code-point order.
class CharCounts {
 public:
  explicit CharCounts(char32_t max_char) : pages_(max_char / kPage + 1) {}

  void add(char32_t c) {
    std::unique_ptr<Page>& page = pages_[c / kPage];
    if (!page) page = std::make_unique<Page>();
    ++(*page)[c % kPage];
  }

  template <class Visit>
  void for_each(Visit&& visit) const {
    for (std::size_t p = 0; p < pages_.size(); ++p) {
      if (!pages_[p]) continue;
      for (std::size_t i = 0; i < kPage; ++i) {
        if (std::uint64_t count = (*pages_[p])[i]; count != 0) visit(static_cast<char32_t>(p * kPage + i), count);
      }
    }
  }

 private:
  static constexpr std::size_t kPage = 256;
  using Page = std::array<std::uint64_t, kPage>;
  std::vector<std::unique_ptr<Page>> pages_;
};

// The tree lives in one array and links by index, so releasing it is one free
// however deep it grows.
struct Node {
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t freq;
  char32_t ch;  // a leaf's character
  std::uint32_t left = kNone;
  std::uint32_t right = kNone;

  bool is_leaf() const { return left == kNone; }
};

struct Queued {
  std::uint64_t freq;
  std::uint32_t node;
};

// The smaller freq is the greater, and freq alone decides: equal ones are
// ordered by the heap's own moves, which fix the table on ties.
struct RarerFirst {
  bool operator()(const Queued& a, const Queued& b) const { return a.freq > b.freq; }
};

// The table in ascending character order, which becomes a dict in that order.
using CodeTable = support::DictEntries<char32_t, std::string>;

// Depth first, the "0" side before the "1" side; `prefix` holds the path of
// the node visited last, which runs through the parent of the next one. The
// leaves are the first nodes, in ascending character order.
CodeTable assign_codes(const std::vector<Node>& nodes, std::size_t leaves, std::uint32_t root) {
  struct Step {
    std::uint32_t node;
    std::uint32_t depth;
    char bit;
  };
  CodeTable table;
  table.entries.resize(leaves);
  std::string prefix;
  std::vector<Step> stack{{root, 0, '\0'}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    prefix.resize(step.depth);
    if (step.depth > 0) prefix.back() = step.bit;
    const Node& node = nodes[step.node];
    if (node.is_leaf()) {
      table.entries[step.node] = {node.ch, prefix};
    } else {
      stack.push_back({node.right, step.depth + 1, '1'});
      stack.push_back({node.left, step.depth + 1, '0'});
    }
  }
  return table;
}

// Leaves enter the heap in ascending code-point order. Sums of counts never
// exceed the text's length.
CodeTable build_codes(const CharCounts& counts) {
  std::vector<Node> nodes;
  support::BinaryHeap<Queued, RarerFirst> heap;
  counts.for_each([&](char32_t c, std::uint64_t count) {
    nodes.push_back({count, c});
    heap.push({count, static_cast<std::uint32_t>(nodes.size() - 1)});
  });
  const std::size_t leaves = nodes.size();
  while (heap.size() > 1) {
    const Queued left = *heap.pop();
    const Queued right = *heap.pop();
    nodes.push_back({left.freq + right.freq, U'\0', left.node, right.node});
    heap.push({left.freq + right.freq, static_cast<std::uint32_t>(nodes.size() - 1)});
  }
  std::optional<Queued> root = heap.pop();
  if (!root) return {};  // the empty text
  return assign_codes(nodes, leaves, root->node);
}

}  // namespace

CodeTable huffman_codes(support::CodePoints text) {
  return std::visit(
      [](auto chars) {
        using Char = typename decltype(chars)::value_type;  // pages for all that its width holds
        CharCounts counts(std::min<char32_t>(std::numeric_limits<Char>::max(), kMaxCodePoint));
        for (char32_t c : chars) counts.add(c);
        return build_codes(counts);
      },
      text);
}

}  // namespace quillmere::compression
