#include "sorting/radix_sorts.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>
#include <variant>

#include "support/signals.hpp"

// Sorts by digits and characters rather than by whole-value comparisons:
// LSD radix on decimal digits, MSD radix on UTF-8 bytes, and three-way radix
// quicksort on code points.
namespace quillmere::sorting {
namespace {

// --- LSD radix sort of unsigned integers, one decimal digit per pass --------

constexpr std::uint32_t power_of_ten(unsigned exponent) {
  std::uint32_t value = 1;
  while (exponent-- > 0) value *= 10;
  return value;
}

using DigitCounts = std::array<std::size_t, 10>;

// The digit counts of every place a sort needs, in one read of the values: a
// pass only permutes them, so each place's counts still hold when its pass
// comes. Constant divisors let the compiler multiply instead of divide.
template <std::size_t... Place>
void count_digits(std::span<const std::uint32_t> arr, std::size_t places, std::span<DigitCounts> counts,
                  std::index_sequence<Place...>) {
  for (std::uint32_t num : arr) {
    ((Place < places ? void(++counts[Place][num / power_of_ten(Place) % 10]) : void()), ...);
  }
}

// One stable counting pass on the digit at `Exp`, given that digit's counts.
template <std::uint32_t Exp>
void lsd_pass(std::span<const std::uint32_t> arr, std::span<std::uint32_t> output, DigitCounts count,
              support::SignalCheck& signals) {
  for (std::size_t i = 1; i < 10; ++i) count[i] += count[i - 1];
  // Backwards in blocks, one signal check step each, so the loop over values stays as it is.
  constexpr std::size_t kBlock = 4096;
  for (std::size_t end = arr.size(); end > 0;) {
    signals.tick();
    const std::size_t begin = end > kBlock ? end - kBlock : 0;
    for (std::size_t i = end; i-- > begin;) output[--count[arr[i] / Exp % 10]] = arr[i];
    end = begin;
  }
}

using LsdPass = void (*)(std::span<const std::uint32_t>, std::span<std::uint32_t>, DigitCounts,
                         support::SignalCheck&);

template <std::size_t... Place>
constexpr std::array<LsdPass, sizeof...(Place)> lsd_passes(std::index_sequence<Place...>) {
  return {&lsd_pass<power_of_ten(Place)>...};
}

// 10^9 is the highest decimal place of a 32-bit value.
constexpr std::size_t kLsdPlaces = 10;
constexpr auto kLsdPasses = lsd_passes(std::make_index_sequence<kLsdPlaces>{});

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
  if (arr.empty()) return arr;
  const std::uint32_t max_value = *std::max_element(arr.begin(), arr.end());
  // 64 bits: the step past 10^9 must not wrap around.
  std::size_t places = 0;
  for (std::uint64_t exp = 1; exp <= max_value; exp *= 10) ++places;
  std::array<DigitCounts, kLsdPlaces> counts{};
  count_digits(arr, places, counts, std::make_index_sequence<kLsdPlaces>{});
  std::vector<std::uint32_t> output(arr.size());
  support::SignalCheck signals(16);
  for (std::size_t place = 0; place < places; ++place) {
    kLsdPasses[place](arr, output, counts[place], signals);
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
