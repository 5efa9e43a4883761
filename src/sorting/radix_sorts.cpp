#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"

// Sorts by digits and characters rather than by whole-value comparisons:
// LSD radix on decimal digits, MSD radix on UTF-8 bytes, and three-way radix
// quicksort on code points.
namespace quillmere {
namespace {

// --- LSD radix sort of unsigned integers, one decimal digit per pass --------

constexpr std::uint32_t power_of_ten(unsigned exponent) {
  std::uint32_t value = 1;
  while (exponent-- > 0) value *= 10;
  return value;
}

// One stable counting pass on the digit at `Exp`; a constant divisor lets
// the compiler multiply instead of divide.
template <std::uint32_t Exp>
void lsd_pass(std::span<const std::uint32_t> arr, std::span<std::uint32_t> output, binding::SignalCheck& signals) {
  std::array<std::size_t, 10> count{};
  for (std::uint32_t num : arr) ++count[num / Exp % 10];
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

using LsdPass = void (*)(std::span<const std::uint32_t>, std::span<std::uint32_t>, binding::SignalCheck&);

template <std::size_t... Place>
constexpr std::array<LsdPass, sizeof...(Place)> lsd_passes(std::index_sequence<Place...>) {
  return {&lsd_pass<power_of_ten(Place)>...};
}

// 10^9 is the highest decimal place of a 32-bit value.
constexpr auto kLsdPasses = lsd_passes(std::make_index_sequence<10>{});

std::vector<std::uint32_t> lsd_radix_sort(std::vector<std::uint32_t> arr) {
  if (arr.empty()) return arr;
  const std::uint32_t max_value = *std::max_element(arr.begin(), arr.end());
  std::vector<std::uint32_t> output(arr.size());
  // 64 bits: the step past 10^9 must not wrap around.
  std::size_t place = 0;
  binding::SignalCheck signals(16);
  for (std::uint64_t exp = 1; exp <= max_value; exp *= 10) {
    kLsdPasses[place++](arr, output, signals);
    arr.swap(output);
  }
  return arr;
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
                          binding::SignalCheck& signals) {
  std::size_t i = 0;
  while (size - i >= 64 && std::memcmp(a + i, b + i, 64) == 0) {
    i += 64;
    signals.tick();
  }
  while (i < size && a[i] == b[i]) ++i;
  return i;
}

// Compares two keys that agree in their first `d` bytes.
bool key_less(const MsdEntry& a, const MsdEntry& b, std::size_t d, binding::SignalCheck& signals) {
  const std::size_t shorter = std::min(a.key_length, b.key_length);
  if (shorter > d) {
    const std::size_t same = d + common_prefix(a.bytes() + d, b.bytes() + d, shorter - d, signals);
    if (same < shorter) return a.bytes()[same] < b.bytes()[same];
  }
  return a.key_length < b.key_length;
}

// Small ranges are finished by a stable insertion sort on the keys.
constexpr std::size_t kMsdSmallRange = 16;

void msd_insertion_sort(std::span<MsdEntry> range, std::size_t d, binding::SignalCheck& signals) {
  for (std::size_t i = 1; i < range.size(); ++i) {
    const MsdEntry entry = range[i];
    std::size_t j = i;
    for (; j > 0 && key_less(entry, range[j - 1], d, signals); --j) range[j] = range[j - 1];
    range[j] = entry;
  }
}

// Stable, by bytes taken as unsigned. Pending ranges wait on an explicit stack
// (they are disjoint, so their order does not matter); each range is split
// into 257 buckets (ended keys, then bytes 0 to 255) through one scratch
// buffer, and only buckets of two or more strings with bytes left go on.
void msd_radix_sort(std::span<std::string_view> strings) {
  binding::SignalCheck signals;  // the work follows the bytes of the keys, and a list may repeat a long one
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

// --- Three-way radix quicksort of code-point strings ------------------------

char32_t char_at(std::u32string_view s, std::size_t d) { return d < s.size() ? s[d] : U'\0'; }

// Each range is partitioned around the character of its first string at
// position d: less to the left, greater to the right, equal in the middle,
// which goes on at d + 1 unless that character is NUL. The swaps decide the
// order of strings equal up to their first NUL, so they are made exactly so.
// Pending ranges wait on an explicit stack; they are disjoint, so the order
// of their turns does not change the result.
void radix_quicksort(std::span<std::u32string_view> arr) {
  struct Range {
    std::size_t left, right, d;  // [left, right], agreeing in their first d characters
  };
  binding::SignalCheck signals;  // the outer parts can shrink one string at a time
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

// --- Python surface ----------------------------------------------------------

// The items of a list of `str`, converted in list order and held for the call
// so that their UTF-8 buffers stay valid.
struct TextItems {
  std::vector<binding::Ref> objects;
  std::vector<std::string_view> texts;
};

TextItems read_text_items(binding::ListArg list) {
  TextItems items;
  const Py_ssize_t size = PyList_GET_SIZE(list.object);
  items.objects.reserve(static_cast<std::size_t>(size));
  items.texts.reserve(static_cast<std::size_t>(size));
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list.object); ++i) {
    binding::Ref item = binding::Ref::borrow(PyList_GET_ITEM(list.object, i));
    items.texts.push_back(binding::from_python<std::string_view>(item.get()));
    items.objects.push_back(std::move(item));
  }
  return items;
}

template <class Text, class Make>
binding::Ref new_str_list(std::span<const Text> texts, Make make_str) {
  binding::Ref list = binding::Ref::steal(binding::check(PyList_New(static_cast<Py_ssize_t>(texts.size()))));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), make_str(texts[i]));
  }
  return list;
}

binding::Ref msd_radix(binding::ListArg strings) {
  TextItems items = read_text_items(strings);
  msd_radix_sort(items.texts);
  return new_str_list<std::string_view>(items.texts, binding::text_to_python);
}

// Widens a str's own fixed-width characters to code points.
void copy_code_points(PyObject* text, char32_t* out) {
  const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(text));
  switch (PyUnicode_KIND(text)) {
    case PyUnicode_1BYTE_KIND:
      std::copy_n(PyUnicode_1BYTE_DATA(text), length, out);
      break;
    case PyUnicode_2BYTE_KIND:
      std::copy_n(PyUnicode_2BYTE_DATA(text), length, out);
      break;
    default:
      std::copy_n(PyUnicode_4BYTE_DATA(text), length, out);
  }
}

binding::Ref radix_quicksort_strings(binding::ListArg arr_py) {
  TextItems items = read_text_items(arr_py);
  std::size_t total = 0;
  for (const binding::Ref& item : items.objects) total += static_cast<std::size_t>(PyUnicode_GET_LENGTH(item.get()));
  // Decoded once, so that reading character d costs O(1).
  std::u32string code_points(total, U'\0');
  std::vector<std::u32string_view> arr;
  arr.reserve(items.objects.size());
  std::size_t offset = 0;
  for (const binding::Ref& item : items.objects) {
    const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(item.get()));
    copy_code_points(item.get(), code_points.data() + offset);
    arr.emplace_back(code_points.data() + offset, length);
    offset += length;
  }
  radix_quicksort(arr);
  return new_str_list<std::u32string_view>(arr, [](std::u32string_view s) {
    return binding::check(
        PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, s.data(), static_cast<Py_ssize_t>(s.size())));
  });
}

}  // namespace

const binding::Function exports::MsdRadix = binding::function<"MsdRadix", &msd_radix, "strings">(
    "Perform MSD Radix Sort on a list of strings.\n\n"
    "This function implements the Most Significant Digit (MSD) Radix Sort algorithm\n"
    "to sort a list of strings in lexicographic order.\n\n"
    "Args:\n"
    "    strings: A list of strings to be sorted.\n\n"
    "Returns:\n"
    "    A new list containing the input strings in sorted order.\n\n"
    "Example:\n"
    "    >>> from quillmere import MsdRadix\n"
    "    >>> MsdRadix([\"dog\", \"cat\", \"emu\", \"ant\"])\n"
    "    ['ant', 'cat', 'dog', 'emu']");

const binding::Function exports::LsdRadix = binding::function<"LsdRadix", &lsd_radix_sort, "arr">(
    "Sorts a list of integers using LSD (Least Significant Digit) Radix Sort.\n\n"
    "# Arguments\n\n"
    "* `arr` - The vector of integers to be sorted.\n\n"
    "# Returns\n\n"
    "A sorted vector of integers.\n");

const binding::Function exports::RadixQuicksort =
    binding::function<"RadixQuicksort", &radix_quicksort_strings, "arr_py">(
        "Sorts a list of strings using 3-way Radix Quicksort.\n\n"
        "# Arguments\n\n"
        "* `arr_py` - A list of strings to be sorted.\n\n"
        "# Returns\n\n"
        "A sorted vector of strings.\n\n"
        "# Examples\n\n"
        "```python\n"
        ">>> from quillmere import RadixQuicksort\n"
        ">>> RadixQuicksort([\"bc\", \"ab\", \"aa\", \"cb\", \"ac\", \"ca\", \"bb\", \"ba\"])\n"
        "['aa', 'ab', 'ac', 'ba', 'bb', 'bc', 'ca', 'cb']\n"
        "```");

}  // namespace quillmere
