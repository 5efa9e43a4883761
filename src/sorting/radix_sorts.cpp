#include "sorting/radix_sorts.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>
#include <variant>

#include "support/signals.hpp"

// Sorts by digits and characters rather than by whole-value comparisons:
// LSD radix on 11-bit digits, MSD radix on UTF-8 bytes, and three-way radix
// quicksort on code points.
namespace quillmere::sorting {
namespace {

// --- LSD radix sort of unsigned integers, 11 bits per pass -----------------

// Three 11-bit digits cover a 32-bit value: fewer passes than decimal digits,
// and a count table per digit that still fits the L1 cache.
constexpr unsigned kDigitBits = 11;
constexpr std::size_t kLsdBuckets = std::size_t{1} << kDigitBits;
constexpr unsigned kLsdDigits = 3;

using DigitCounts = std::array<std::size_t, kLsdBuckets>;

constexpr std::uint32_t digit_of(std::uint32_t value, unsigned place) {
  return (value >> (place * kDigitBits)) & (kLsdBuckets - 1);
}

// One stable counting pass on the digit at `place`, given that digit's counts.
void lsd_pass(std::span<const std::uint32_t> arr, std::span<std::uint32_t> output, unsigned place,
              const DigitCounts& counts, support::SignalCheck& signals) {
  DigitCounts next;
  std::size_t start = 0;
  for (std::size_t bucket = 0; bucket < kLsdBuckets; ++bucket) {
    next[bucket] = start;
    start += counts[bucket];
  }
  // In blocks, one signal check step each, so the loop over values stays tight.
  constexpr std::size_t kBlock = 4096;
  for (std::size_t begin = 0; begin < arr.size(); begin += kBlock) {
    signals.tick();
    const std::size_t end = std::min(arr.size(), begin + kBlock);
    for (std::size_t i = begin; i < end; ++i) output[next[digit_of(arr[i], place)]++] = arr[i];
  }
}

// --- MSD radix sort of UTF-8 strings ----------------------------------------

// A string and the length of its sort key: the string without its trailing
// NUL bytes. Past its end a string reads as NUL bytes, so trailing NULs never
// tell two strings apart and the key is all that orders them.
struct MsdEntry {
  std::string_view text;
  std::size_t key_length;

  const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(text.data()); }
  // 0 once the key has ended, otherwise 1 + the byte at `d`.
  std::size_t bucket(std::size_t d) const { return d < key_length ? bytes()[d] + 1u : 0u; }
};

// A signal check every 64 bytes compared.
std::size_t common_prefix(const unsigned char* a, const unsigned char* b, std::size_t size,
                          support::SignalCheck& signals) {
  std::size_t i = 0;
  while (size - i >= 64 && std::memcmp(a + i, b + i, 64) == 0) {
    i += 64;
    signals.tick();
  }
  while (i < size && a[i] == b[i]) ++i;
  return i;
}

// Compares two keys that agree in their first `d` bytes.
bool key_less(const MsdEntry& a, const MsdEntry& b, std::size_t d, support::SignalCheck& signals) {
  const std::size_t shorter = std::min(a.key_length, b.key_length);
  if (shorter > d) {
    const std::size_t same = d + common_prefix(a.bytes() + d, b.bytes() + d, shorter - d, signals);
    if (same < shorter) return a.bytes()[same] < b.bytes()[same];
  }
  return a.key_length < b.key_length;
}

// Small ranges are finished by a stable insertion sort on the keys.
constexpr std::size_t kMsdSmallRange = 16;

void msd_insertion_sort(std::span<MsdEntry> range, std::size_t d, support::SignalCheck& signals) {
  for (std::size_t i = 1; i < range.size(); ++i) {
    const MsdEntry entry = range[i];
    std::size_t j = i;
    for (; j > 0 && key_less(entry, range[j - 1], d, signals); --j) range[j] = range[j - 1];
    range[j] = entry;
  }
}

// --- Three-way radix quicksort of code-point strings ------------------------

char32_t char_at(std::u32string_view s, std::size_t d) { return d < s.size() ? s[d] : U'\0'; }

// Each range is partitioned around the character of its first string at
// position d: less to the left, greater to the right, equal in the middle,
// which goes on at d + 1 unless that character is NUL. The swaps decide the
// order of strings equal up to their first NUL, so they are made exactly so.
// Pending ranges wait on an explicit stack; they are disjoint, so the order
// of their turns does not change the result.
void radix_quicksort_views(std::span<std::u32string_view> arr) {
  struct Range {
    std::size_t left, right, d;  // [left, right], agreeing in their first d characters
  };
  support::SignalCheck signals;  // the outer parts can shrink one string at a time
  std::vector<Range> pending;
  if (arr.size() > 1) pending.push_back({0, arr.size() - 1, 0});
  while (!pending.empty()) {
    auto [left, right, d] = pending.back();
    pending.pop_back();
    const char32_t pivot = char_at(arr[left], d);
    std::size_t lo = left;
    std::size_t hi = right;
    std::size_t i = left + 1;
    while (i <= hi) {
      const char32_t current = char_at(arr[i], d);
      if (current < pivot) {
        std::swap(arr[lo++], arr[i++]);
      } else if (current > pivot) {
        std::swap(arr[i], arr[hi--]);
      } else {
        ++i;
      }
      signals.tick();
    }
    // A range of one string is already sorted.
    if (lo > left + 1) pending.push_back({left, lo - 1, d});
    if (pivot != U'\0' && hi > lo) pending.push_back({lo, hi, d + 1});
    if (right > hi + 1) pending.push_back({hi + 1, right, d});
  }
}

}  // namespace

std::vector<std::uint32_t> lsd_radix_sort(std::vector<std::uint32_t> arr) {
  // Every digit's counts in one read of the values: a pass only permutes them,
  // so each digit's counts still hold when its pass comes.
  std::array<DigitCounts, kLsdDigits> counts{};
  for (std::uint32_t value : arr) {
    for (unsigned place = 0; place < kLsdDigits; ++place) ++counts[place][digit_of(value, place)];
  }
  std::vector<std::uint32_t> output;
  support::SignalCheck signals(16);
  for (unsigned place = 0; place < kLsdDigits; ++place) {
    // A digit that every value shares would leave the order as it is.
    if (std::ranges::find(counts[place], arr.size()) != counts[place].end()) continue;
    if (output.empty()) output.resize(arr.size());
    lsd_pass(arr, output, place, counts[place], signals);
    arr.swap(output);
  }
  return arr;
}

// Stable, by bytes taken as unsigned. Pending ranges wait on an explicit stack
// (they are disjoint, so their order does not matter); each range is split
// into 257 buckets (ended keys, then bytes 0 to 255) through one scratch
// buffer, and only buckets of two or more strings with bytes left go on.
void msd_radix_sort(std::span<std::string_view> strings) {
  support::SignalCheck signals;  // the work follows the bytes of the keys, and a list may repeat a long one
  std::vector<MsdEntry> entries;
  entries.reserve(strings.size());
  for (std::string_view text : strings) {
    std::size_t key_length = text.size();
    while (key_length > 0 && text[key_length - 1] == '\0') {
      --key_length;
      signals.tick();
    }
    entries.push_back({text, key_length});
  }

  struct Range {
    std::size_t lo, hi, d;  // [lo, hi), agreeing in their first d bytes
  };
  std::vector<Range> pending{{0, entries.size(), 0}};
  std::vector<MsdEntry> aux(entries.size());
  std::array<std::size_t, 258> count;
  while (!pending.empty()) {
    auto [lo, hi, d] = pending.back();
    pending.pop_back();
    const auto range = std::span(entries).subspan(lo, hi - lo);
    if (range.size() <= kMsdSmallRange) {
      msd_insertion_sort(range, d, signals);
      continue;
    }
    count.fill(0);
    for (const MsdEntry& entry : range) {
      ++count[entry.bucket(d) + 1];
      signals.tick();
    }
    if (const std::size_t first = range[0].bucket(d); count[first + 1] == range.size()) {
      // One bucket: skip the whole common prefix at once.
      if (first == 0) continue;
      std::size_t common = range[0].key_length - d;
      for (const MsdEntry& entry : range.subspan(1)) {
        common = common_prefix(range[0].bytes() + d, entry.bytes() + d,
                               std::min(common, entry.key_length - d), signals);
      }
      pending.push_back({lo, hi, d + common});
      continue;
    }
    for (std::size_t b = 0; b < 257; ++b) count[b + 1] += count[b];
    for (const MsdEntry& entry : range) aux[count[entry.bucket(d)]++] = entry;
    std::copy_n(aux.begin(), range.size(), range.begin());
    // count[b] is now the end of bucket b; bucket 0 holds the ended keys.
    for (std::size_t b = 1; b < 257; ++b) {
      if (count[b] - count[b - 1] >= 2) pending.push_back({lo + count[b - 1], lo + count[b], d + 1});
    }
  }

  std::transform(entries.begin(), entries.end(), strings.begin(), [](const MsdEntry& e) { return e.text; });
}

std::vector<std::u32string_view> radix_quicksort(std::span<const support::CodePoints> texts,
                                                 std::u32string& code_points) {
  std::size_t total = 0;
  for (const support::CodePoints& text : texts) total += std::visit([](auto chars) { return chars.size(); }, text);
  code_points.assign(total, U'\0');
  std::vector<std::u32string_view> arr;
  arr.reserve(texts.size());
  std::size_t offset = 0;
  for (const support::CodePoints& text : texts) {
    std::visit(
        [&](auto chars) {
          std::copy(chars.begin(), chars.end(), code_points.begin() + offset);
          arr.emplace_back(code_points.data() + offset, chars.size());
          offset += chars.size();
        },
        text);
  }
  radix_quicksort_views(arr);
  return arr;
}

}  // namespace quillmere::sorting
