// The suffix array of a text's UTF-8 bytes, with pattern search.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere {
namespace {

// SA-IS (Nong, Zhang and Chan): the suffixes of `s`, whose symbols lie in
// [0, upper], in increasing order, a suffix that is a prefix of another
// first. Linear time; it recurses on the sorted LMS substrings, which are at
// most half as many, so the depth is logarithmic in the length.
template <class Index, class Symbol>
std::vector<Index> sa_is(std::span<const Symbol> s, Index upper) {
  const auto n = static_cast<Index>(s.size());
  if (n == 0) return {};
  if (n == 1) return {0};
  if (n == 2) return s[0] < s[1] ? std::vector<Index>{0, 1} : std::vector<Index>{1, 0};
  const auto symbol = [&](Index i) { return static_cast<Index>(s[i]); };

  // is_s[i]: suffix i is smaller than suffix i + 1 (S-type); the last suffix
  // is larger than the empty one after it (L-type). Bytes, not bits: the
  // passes below read it at every step.
  std::vector<std::uint8_t> is_s(n, 0);
  for (Index i = n - 2; i >= 0; --i) is_s[i] = s[i] == s[i + 1] ? is_s[i + 1] : s[i] < s[i + 1];

  // Per symbol c: bucket_s[c] starts its S-type suffixes, bucket_l[c] its
  // L-type suffixes (the start of c's whole bucket).
  std::vector<Index> bucket_l(upper + 2, 0), bucket_s(upper + 1, 0);
  for (Index i = 0; i < n; ++i) {
    if (is_s[i]) {
      ++bucket_l[symbol(i) + 1];
    } else {
      ++bucket_s[symbol(i)];
    }
  }
  for (Index c = 0; c <= upper; ++c) {
    bucket_s[c] += bucket_l[c];
    bucket_l[c + 1] += bucket_s[c];
  }
  bucket_l.pop_back();

  std::vector<Index> sa(n);
  std::vector<Index> cursor(upper + 1);
  // Places the LMS suffixes in the given order at the starts of their S-type
  // areas, then induces the L-type suffixes left to right and the S-type
  // suffixes right to left. Raw pointers keep the arrays' addresses in
  // registers through the stores of these tight loops.
  const auto induce = [&](const std::vector<Index>& lms) {
    Index* const out = sa.data();
    Index* const next = cursor.data();
    const std::uint8_t* const s_type = is_s.data();
    std::fill(sa.begin(), sa.end(), Index{-1});
    std::copy(bucket_s.begin(), bucket_s.end(), next);
    for (Index d : lms) out[next[symbol(d)]++] = d;
    std::copy(bucket_l.begin(), bucket_l.end(), next);
    out[next[symbol(n - 1)]++] = n - 1;
    for (Index i = 0; i < n; ++i) {
      const Index v = out[i];
      if (v >= 1 && !s_type[v - 1]) out[next[symbol(v - 1)]++] = v - 1;
    }
    std::copy(bucket_l.begin(), bucket_l.end(), next);
    for (Index i = n - 1; i >= 0; --i) {
      const Index v = out[i];
      if (v >= 1 && s_type[v - 1]) out[--next[symbol(v - 1) + 1]] = v - 1;
    }
  };

  // LMS positions: S-type right after L-type.
  std::vector<Index> lms;
  for (Index i = 1; i < n; ++i) {
    if (!is_s[i - 1] && is_s[i]) lms.push_back(i);
  }
  const auto m = static_cast<Index>(lms.size());
  induce(lms);
  if (m == 0) return sa;

  // The LMS suffixes come out ordered by their LMS substrings; name equal
  // substrings alike and sort the reduced string of names recursively.
  std::vector<Index> lms_rank(n, -1);  // the number of each LMS position
  for (Index k = 0; k < m; ++k) lms_rank[lms[k]] = k;
  std::vector<Index> sorted_lms;
  sorted_lms.reserve(m);
  for (Index v : sa) {
    if (lms_rank[v] != -1) sorted_lms.push_back(v);
  }
  const auto substring_end = [&](Index start) { return lms_rank[start] + 1 < m ? lms[lms_rank[start] + 1] : n; };
  std::vector<Index> reduced(m);
  Index name = 0;
  reduced[lms_rank[sorted_lms[0]]] = 0;
  for (Index i = 1; i < m; ++i) {
    Index l = sorted_lms[i - 1], r = sorted_lms[i];
    const Index end_l = substring_end(l), end_r = substring_end(r);
    bool same = end_l - l == end_r - r;
    if (same) {
      while (l < end_l && s[l] == s[r]) {
        ++l;
        ++r;
      }
      same = l < n && r < n && s[l] == s[r];  // the end of s is a symbol of its own
    }
    if (!same) ++name;
    reduced[lms_rank[sorted_lms[i]]] = name;
  }
  lms_rank = {};  // not needed below: free it before the recursion
  const std::vector<Index> reduced_sa = sa_is<Index, Index>(reduced, name);
  for (Index i = 0; i < m; ++i) sorted_lms[i] = lms[reduced_sa[i]];
  induce(sorted_lms);
  return sa;
}

}  // namespace

// The start of every suffix of the text's bytes in increasing byte-wise
// order; a suffix that is a prefix of another comes first.
class SuffixArray {
 public:
  explicit SuffixArray(std::string_view text) : text_(text), sa_(build(text_)) {}

  std::vector<std::uint64_t> get_suffix_array() const {
    return std::visit([](const auto& sa) { return std::vector<std::uint64_t>(sa.begin(), sa.end()); }, sa_);
  }

  // The starts of the suffixes that begin with `pattern`, in suffix order:
  // the first suffix not below `pattern`, then on while they begin with it.
  std::vector<std::uint64_t> search(std::string_view pattern) const {
    const std::string_view text = text_;
    const auto below = [&](std::size_t start) {
      const std::string_view suffix = text.substr(start);
      const int order = std::memcmp(suffix.data(), pattern.data(), std::min(suffix.size(), pattern.size()));
      return order < 0 || (order == 0 && suffix.size() < pattern.size());
    };
    return std::visit(
        [&](const auto& sa) {
          std::vector<std::uint64_t> found;
          for (auto at = std::partition_point(sa.begin(), sa.end(), below);
               at != sa.end() && text.substr(*at).starts_with(pattern); ++at) {
            found.push_back(*at);
          }
          return found;
        },
        sa_);
  }

 private:
  // Offsets in the narrowest type that holds them all: half the memory for
  // every text below 2 GiB.
  using Order = std::variant<std::vector<std::int32_t>, std::vector<std::int64_t>>;

  static Order build(std::string_view text) {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (text.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      return sa_is<std::int32_t, std::uint8_t>(bytes, 255);
    }
    return sa_is<std::int64_t, std::uint8_t>(bytes, 255);
  }

  std::string text_;
  Order sa_;
};

template <>
const binding::ClassDef binding::class_def<SuffixArray> = binding::make_class<SuffixArray>(
    "SuffixArray", "A struct representing a Suffix Array.",
    binding::constructor<[](std::string_view text) { return SuffixArray(text); }, "text">(),
    binding::method<"get_suffix_array", &SuffixArray::get_suffix_array>(
        "Get the suffix array.\n\nReturns:\n    List[int]: The suffix array as a list of integer indices."),
    binding::method<"search", &SuffixArray::search, "pattern">(
        "Perform a binary search to find occurrences of a pattern in the text.\n\nArgs:\n    pattern (str): The "
        "pattern to search for.\n\nReturns:\n    List[int]: A list of starting positions where the pattern occurs in "
        "the text."));

const binding::ClassEntry exports::SuffixArray = binding::class_entry<quillmere::SuffixArray>;

}  // namespace quillmere
