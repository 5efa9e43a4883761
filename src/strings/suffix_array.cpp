#include "strings/suffix_array.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "support/platform.hpp"
#include "support/signals.hpp"

namespace quillmere::strings {
namespace {

// One bit per position of s[0, n), set at the LMS positions (S-type right
// after L-type). The passes that visit them skip the rest a word at a time,
// with no branch on the types, which are random on random text.
template <class Index, class Symbol>
class LmsPositions {
 public:
  LmsPositions(const Symbol* s, Index n) : words_(static_cast<std::size_t>(n) / 64 + 1) {
    // Right to left, each position's bit shifted in below the ones after
    // it; suffix n - 1 is L-type, being above the sentinel.
    std::uint64_t word = 0;
    bool next_is_s = false;
    for (Index i = n - 2; i >= 0; --i) {
      const bool is_s = (s[i] < s[i + 1]) | ((s[i] == s[i + 1]) & next_is_s);
      word = word << 1 | static_cast<std::uint64_t>(next_is_s > is_s);
      if ((i + 1) % 64 == 0) words_[static_cast<std::size_t>((i + 1) / 64)] = std::exchange(word, 0);
      next_is_s = is_s;
    }
    words_[0] = word << 1;  // position 0 has nothing before it
    for (const std::uint64_t w : words_) count_ += std::popcount(w);
  }

  Index count() const { return count_; }

  // Calls visit(p) for every LMS position p, from the right.
  template <class Visit>
  void for_each(Visit&& visit) const {
    for (std::size_t w = words_.size(); w-- > 0;) {
      for (std::uint64_t word = words_[w]; word != 0;) {
        const int bit = 63 - std::countl_zero(word);
        word ^= std::uint64_t{1} << bit;
        visit(static_cast<Index>(w * 64 + static_cast<std::size_t>(bit)));
      }
    }
  }

 private:
  std::vector<std::uint64_t> words_;
  Index count_ = 0;
};

// SA-IS (Nong, Zhang and Chan) in the suffix array's own memory: besides the
// text and the array, only the bucket bounds of the top level and the LMS
// marks of each level (a quarter byte per byte in all) are extra. Suffix
// types are read from neighbouring symbols instead of a type array, and the
// reduced problem, its names and its suffix array all live in the array. It
// recurses on the LMS substrings, at most half as many, so the depth is
// logarithmic in the length.
template <class Index, class Symbol>
class InducedSort {
 public:
  // Sorts the suffixes of s[0, n), whose symbols lie in [0, alphabet), into
  // sa[0, n), which holds zeros on entry; sa[n, n + spare) is scratch. A
  // suffix that is a prefix of another comes first: a sentinel below every
  // symbol ends the text.
  static void run(const Symbol* s, Index* sa, Index n, Index spare, Index alphabet, support::SignalCheck& signals) {
    if (n <= 2) {
      if (n == 2 && s[0] < s[1]) {
        sa[0] = 0, sa[1] = 1;
      } else if (n >= 1) {
        sa[0] = n - 1, sa[n - 1] = 0;
      }
      return;
    }
    // Bucket bounds, and the symbol counts they come from, live in the
    // scratch where it has room: the top level keeps its own; below, the
    // counts are taken again after the recursion, which reuses the scratch,
    // or for every bound where there is no room for them.
    const auto size = static_cast<std::size_t>(alphabet);
    std::vector<Index> own_bounds, own_counts;
    std::span<Index> bounds, counts;
    if constexpr (sizeof(Symbol) == 1) {
      own_counts = count_symbols(s, n, alphabet);
      counts = own_counts;
    } else if (spare >= 2 * alphabet) {
      counts = std::span<Index>(sa + n + size, size);
    }
    const bool counts_in_scratch = sizeof(Symbol) > 1 && !counts.empty();
    if (spare >= alphabet) {
      bounds = std::span<Index>(sa + n, size);
    } else {
      own_bounds.resize(size);
      bounds = own_bounds;
    }
    InducedSort sort{s, sa, n, bounds, counts};
    if (counts_in_scratch) sort.count();

    // LMS suffixes at their buckets' tails, in text order.
    const LmsPositions<Index, Symbol> lms_positions(s, n);
    const Index m = lms_positions.count();
    sort.set_bounds(true);
    lms_positions.for_each([&](Index p) { sa[--bounds[static_cast<std::size_t>(s[p])]] = p; });
    if (m > 1) {
      sort.sort_lms_substrings();
      signals.tick();
      const Index names = sort.name_lms_substrings(lms_positions, m, spare);
      Index* const reduced = sa + n + spare - m;
      if (names < m) {
        std::fill(sa, sa + m, 0);
        InducedSort<Index, Index>::run(reduced, sa, m, n + spare - 2 * m, names, signals);
      } else {
        for (Index i = 0; i < m; ++i) sa[reduced[i]] = i;
      }
      // The sorted LMS suffixes, from ranks in the reduced text to positions.
      Index* const lms = reduced;
      Index at = m;
      lms_positions.for_each([&](Index p) { lms[--at] = p; });
      for (Index i = 0; i < m; ++i) {
        if (i + kPrefetch < m) QUILLMERE_PREFETCH(lms + sa[i + kPrefetch]);
        sa[i] = lms[sa[i]];
      }
      std::fill(sa + m, sa + n, 0);
      if (counts_in_scratch) sort.count();
      sort.set_bounds(true);
      for (Index i = m - 1; i >= 0; --i) {
        const Index p = sa[i];
        sa[i] = 0;
        sa[--bounds[static_cast<std::size_t>(s[p])]] = p;
      }
    }
    sort.induce();
    signals.tick();
  }

 private:
  InducedSort(const Symbol* s, Index* sa, Index n, std::span<Index> bounds, std::span<Index> counts)
      : s_(s), sa_(sa), n_(n), bounds_(bounds), counts_(counts) {}

  // Four tables in turn, so that a run of one symbol does not wait on its own counter.
  static std::vector<Index> count_symbols(const Symbol* s, Index n, Index alphabet) {
    const auto size = static_cast<std::size_t>(alphabet);
    std::vector<Index> counts(4 * size, 0);
    for (Index i = 0; i < n; ++i) ++counts[static_cast<std::size_t>(i & 3) * size + s[i]];
    for (std::size_t c = 0; c < size; ++c) counts[c] += counts[size + c] + counts[2 * size + c] + counts[3 * size + c];
    counts.resize(size);
    return counts;
  }

  void count() {
    std::fill(counts_.begin(), counts_.end(), 0);
    for (Index i = 0; i < n_; ++i) ++counts_[static_cast<std::size_t>(s_[i])];
  }

  // Each symbol's first slot, or one past its last.
  void set_bounds(bool tails) {
    Index* const out = bounds_.data();
    const auto size = bounds_.size();
    const Index* counts = counts_.data();
    if (counts_.empty()) {
      std::fill(out, out + size, 0);
      for (Index i = 0; i < n_; ++i) ++out[s_[i]];
      counts = out;
    }
    Index sum = 0;
    for (std::size_t c = 0; c < size; ++c) {
      const Index count = counts[c];
      sum += count;
      out[c] = tails ? sum : sum - count;
    }
  }

  // The two inducing scans. An entry is a suffix start; its sign says whether
  // the scan under way skips it: set when the suffix before it has the other
  // type, which the symbols tell (before an L-type suffix j an S-type one
  // exactly when s[j - 1] < s[j]; before an S-type one an L-type exactly when
  // s[j - 1] > s[j]). Raw pointers keep the arrays in registers.
  template <bool kLmsOnly>
  void induce_l() {
    set_bounds(false);
    Index* const sa = sa_;
    Index* const head = bounds_.data();
    const Symbol* const s = s_;
    const Index n = n_;
    const Index last = n - 1;  // induced by the sentinel, first of all
    // The head of the bucket last written stays in a register while the
    // symbol repeats, as it does all through a run.
    Symbol current = s[last];
    Index at = head[current];
    sa[at++] = s[last - 1] < current ? ~last : last;
    for (Index i = 0; i < n; ++i) {
      if (const Index ahead = i + kPrefetch < n ? sa[i + kPrefetch] : 0; ahead > 0) QUILLMERE_PREFETCH(s + ahead - 1);
      Index j = sa[i];
      sa[i] = kLmsOnly && j >= 0 ? 0 : ~j;  // the LMS-only scan keeps just the starts of the S-type scan
      if (j > 0) {
        --j;
        const Symbol c = s[j];
        if (c != current) {
          head[current] = at;
          current = c;
          at = head[c];
        }
        sa[at++] = j > 0 && s[j - 1] < c ? ~j : j;
      }
    }
  }

  template <bool kLmsOnly>
  void induce_s() {
    set_bounds(true);
    Index* const sa = sa_;
    Index* const tail = bounds_.data();
    const Symbol* const s = s_;
    for (Index i = n_ - 1; i >= 0; --i) {
      if (const Index ahead = i >= kPrefetch ? sa[i - kPrefetch] : 0; ahead > 0) QUILLMERE_PREFETCH(s + ahead - 1);
      Index j = sa[i];
      if (j > 0) {
        --j;
        const Symbol c = s[j];
        // Suffix 0 has nothing before it: the full scan restores it like any
        // other skipped entry, the LMS-only one must not take it for LMS.
        sa[--tail[c]] = (j == 0 ? !kLmsOnly : s[j - 1] > c) ? ~j : j;
      } else if (!kLmsOnly) {
        sa[i] = ~j;
      }
    }
  }

  // The scans read the symbols before the suffixes they meet, all over the
  // text: fetching those a few entries ahead hides most of the misses.
  static constexpr Index kPrefetch = 32;

  // From the LMS suffixes at their tails, the full order.
  void induce() {
    induce_l<false>();
    induce_s<false>();
  }

  // From the LMS suffixes at their tails in any order, the m LMS suffixes
  // ordered by their LMS substrings, in sa[0, m). The S-type scan marks an
  // LMS suffix as the one it does not go on from.
  void sort_lms_substrings() {
    induce_l<true>();
    induce_s<true>();
    Index* const sa = sa_;
    Index found = 0;
    for (Index i = 0; i < n_; ++i) {
      if (sa[i] < 0) sa[found++] = ~sa[i];
    }
  }

  // Names the sorted LMS substrings in order, equal ones alike, and writes
  // the reduced text (the names in text order) to the end of the scratch.
  // Returns the number of names. LMS positions are two apart at least, so
  // sa[m + p / 2] is a slot of its own for each (the length of its substring,
  // then its name).
  Index name_lms_substrings(const LmsPositions<Index, Symbol>& lms_positions, Index m, Index spare) {
    Index* const sa = sa_;
    const Symbol* const s = s_;
    const Index n = n_;
    Index next = n;  // the last substring runs to the sentinel, which no other holds
    lms_positions.for_each([&](Index p) {
      sa[m + p / 2] = next - p + 1;
      next = p;
    });
    Index names = 0, previous = 0, previous_length = 0;
    for (Index k = 0; k < m; ++k) {
      if (k + kPrefetch < m) {
        const Index ahead = sa[k + kPrefetch];
        QUILLMERE_PREFETCH(sa + m + ahead / 2);
        QUILLMERE_PREFETCH(s + ahead);
      }
      const Index p = sa[k];
      const Index length = sa[m + p / 2];
      const bool same = k > 0 && length == previous_length && p + length <= n && previous + length <= n &&
                        std::equal(s + p, s + p + length, s + previous);
      if (!same) ++names;
      previous = p, previous_length = length;
      sa[m + p / 2] = names - 1;
    }
    // Right to left, the writes stay behind the reads.
    Index to = n + spare;
    lms_positions.for_each([&](Index p) { sa[--to] = sa[m + p / 2]; });
    return names;
  }

  const Symbol* s_;
  Index* sa_;
  Index n_;
  std::span<Index> bounds_;
  std::span<Index> counts_;
};

template <class Index>
std::vector<Index> sorted_suffixes(std::string_view text) {
  std::vector<Index> sa(text.size());
  support::SignalCheck signals(1);  // checked between passes, each linear in the length
  InducedSort<Index, std::uint8_t>::run(reinterpret_cast<const std::uint8_t*>(text.data()), sa.data(),
                                        static_cast<Index>(text.size()), 0, 256, signals);
  return sa;
}

}  // namespace

SuffixArray::SuffixArray(std::string_view text) : text_(text), sa_(build(text_)) {}

std::vector<std::uint64_t> SuffixArray::get_suffix_array() const {
  return std::visit([](const auto& sa) { return std::vector<std::uint64_t>(sa.begin(), sa.end()); }, sa_);
}

// The first suffix not below `pattern`, then on while they begin with it.
std::vector<std::uint64_t> SuffixArray::search(std::string_view pattern) const {
  const std::string_view text = text_;
  const auto below = [&](std::size_t start) {
    const std::string_view suffix = text.substr(start);
    const int order = std::memcmp(suffix.data(), pattern.data(), std::min(suffix.size(), pattern.size()));
    return order < 0 || (order == 0 && suffix.size() < pattern.size());
  };
  // Each match compares the whole pattern: about one check per 2^20 bytes compared.
  const std::size_t matches_per_check = std::max<std::size_t>(1, (std::size_t{1} << 20) / (pattern.size() + 1));
  support::SignalCheck signals(static_cast<unsigned>(std::bit_floor(matches_per_check)));
  return std::visit(
      [&](const auto& sa) {
        std::vector<std::uint64_t> found;
        for (auto at = std::partition_point(sa.begin(), sa.end(), below);
             at != sa.end() && text.substr(*at).starts_with(pattern); ++at) {
          found.push_back(*at);
          signals.tick();
        }
        return found;
      },
      sa_);
}

SuffixArray::Order SuffixArray::build(std::string_view text) {
  if (text.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return sorted_suffixes<std::int32_t>(text);
  }
  return sorted_suffixes<std::int64_t>(text);
}

}  // namespace quillmere::strings
