#include "strings/substring_search.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>

#include "support/checked.hpp"
#include "support/fault.hpp"
#include "support/platform.hpp"
#include "support/signals.hpp"

namespace quillmere::strings {
namespace {

using Bytes = std::string_view;
using Positions = std::vector<std::uint64_t>;

inline std::uint8_t byte_at(Bytes s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

// A signal check for a loop over windows that compare up to m bytes each
// (n * m steps at worst): about one check per 2^20 bytes compared, and at
// least one per 2^14 windows.
support::SignalCheck window_signal_check(std::size_t m) {
  const std::size_t windows = std::clamp<std::size_t>((std::size_t{1} << 20) / m, 1, std::size_t{1} << 14);
  return support::SignalCheck(static_cast<unsigned>(std::bit_floor(windows)));
}

// Every offset 0..n: where the empty pattern occurs.
Positions every_offset(std::size_t n) {
  Positions all(n + 1);
  std::iota(all.begin(), all.end(), std::uint64_t{0});
  return all;
}

// Exact residues modulo a caller's divisor. Every value reduced here is at
// most 256 * divisor. Up to 2^55 those values fit in 64 bits and a
// precomputed reciprocal replaces the division; above, 128-bit division.
class Modulus {
 public:
  explicit Modulus(std::uint64_t divisor, support::Location where = support::Location::current())
      : divisor_(divisor), reciprocal_(divisor == 0 ? 0 : ~std::uint64_t{0} / divisor) {
    if (divisor == 0) support::fault("attempt to calculate the remainder with a divisor of zero", where);
  }

  // (256 * a + b) mod divisor, for 256 * a + b <= 256 * divisor.
  std::uint64_t shift_in(std::uint64_t a, std::uint64_t b) const {
    if (divisor_ > kNarrowLimit) return static_cast<std::uint64_t>(((Wide{a} << 8) + b) % divisor_);
    return reduce((a << 8) + b);
  }

  // (a * b) mod divisor, for a * b <= 256 * divisor.
  std::uint64_t product(std::uint64_t a, std::uint64_t b) const {
    if (divisor_ > kNarrowLimit) return static_cast<std::uint64_t>(Wide{a} * b % divisor_);
    return reduce(a * b);
  }

 private:
  using Wide = support::uint128;
  static constexpr std::uint64_t kNarrowLimit = std::uint64_t{1} << 55;

  // x mod divisor for x <= 256 * divisor <= 2^63: the estimated quotient is
  // at most one too small, so one subtraction finishes the reduction.
  std::uint64_t reduce(std::uint64_t x) const {
    const auto quotient = static_cast<std::uint64_t>((Wide{x} * reciprocal_) >> 64);
    std::uint64_t rest = x - quotient * divisor_;
    return rest >= divisor_ ? rest - divisor_ : rest;
  }

  std::uint64_t divisor_;
  std::uint64_t reciprocal_;  // floor((2^64 - 1) / divisor)
};

}  // namespace

// Tries every start from the left; memchr finds the candidates for the
// first byte, which leaves the set of starts tried and the result unchanged.
std::int64_t brute_force_search(Bytes text, Bytes pattern) {
  const std::size_t n = text.size(), m = pattern.size();
  if (m > n) return -1;
  if (m == 0) return 0;
  const char* const begin = text.data();
  const char* const last_start = begin + (n - m);
  support::SignalCheck signals = window_signal_check(m);
  for (const char* at = begin; at <= last_start; ++at) {
    at = static_cast<const char*>(std::memchr(at, pattern[0], static_cast<std::size_t>(last_start - at) + 1));
    if (at == nullptr) break;
    signals.tick();
    if (std::memcmp(at + 1, pattern.data() + 1, m - 1) == 0) return at - begin;
  }
  return -1;
}

// Knuth-Morris-Pratt over bytes: every match, overlapping ones included.
Positions kmp_search(Bytes text, Bytes pattern) {
  const std::size_t n = text.size(), m = pattern.size();
  if (m > n) return {};
  if (m == 0) return every_offset(n);

  // table[i]: length of the longest proper prefix of pattern[0..i] that is also its suffix.
  std::vector<std::size_t> table(m, 0);
  support::SignalCheck pattern_signals;
  for (std::size_t i = 1, j = 0; i < m; ++i) {
    pattern_signals.tick();
    while (j > 0 && pattern[i] != pattern[j]) j = table[j - 1];
    if (pattern[i] == pattern[j]) table[i] = ++j;
  }

  Positions matches;
  // The text goes in blocks, one signal check step each, so the inner loop
  // tests no more than before; a mismatch at the end of a block is handled at
  // the start of the next. A block's steps are its bytes and its fallbacks,
  // which never outnumber the bytes read before them.
  constexpr std::size_t kBlock = 4096;
  support::SignalCheck signals(16);
  std::size_t i = 0, j = 0;
  while (i < n) {
    signals.tick();
    for (const std::size_t stop = std::min(n, i + kBlock); i < stop;) {
      if (pattern[j] == text[i]) {
        ++i;
        ++j;
      }
      if (j == m) {
        matches.push_back(i - j);
        j = table[j - 1];
      } else if (i < stop && pattern[j] != text[i]) {
        if (j > 0) {
          j = table[j - 1];
        } else {
          ++i;
        }
      }
    }
  }
  return matches;
}

// Boyer-Moore in Horspool's form: test each window from its last byte, and on
// a mismatch shift by the skip of the text byte under the pattern's last
// position.
std::optional<std::uint64_t> boyer_moore_search(Bytes text, Bytes pattern) {
  const std::size_t n = text.size(), m = pattern.size();
  if (m == 0) return 0;
  std::array<std::size_t, 256> skip;
  skip.fill(m);
  for (std::size_t i = 0; i + 1 < m; ++i) skip[byte_at(pattern, i)] = m - 1 - i;

  const std::uint8_t last = byte_at(pattern, m - 1);
  support::SignalCheck signals = window_signal_check(m);
  for (std::size_t e = m - 1; e < n; e += skip[byte_at(text, e)]) {
    signals.tick();
    // The last byte first, then the rest in one memcmp: only whether all
    // bytes are equal matters, not the order in which they are compared.
    if (byte_at(text, e) == last && std::memcmp(text.data() + e - (m - 1), pattern.data(), m - 1) == 0) {
      return e - (m - 1);
    }
  }
  return std::nullopt;
}

// Rabin-Karp: a rolling hash in base 256 modulo `prime`; every candidate
// window is confirmed byte by byte, so the result never depends on `prime`.
Positions rabin_karp_search(Bytes text, Bytes pattern, std::uint64_t prime) {
  const std::size_t n = text.size(), m = pattern.size();
  if (m > n) return {};
  if (m == 0) return every_offset(n);
  const Modulus mod(prime);
  support::SignalCheck signals;  // a 128-bit division a step with a large prime

  std::uint64_t h = 1;  // 256^(m-1) mod prime, left unreduced when m = 1
  for (std::size_t i = 1; i < m; ++i) {
    signals.tick();
    h = mod.shift_in(h, 0);
  }
  std::uint64_t pattern_hash = 0, text_hash = 0;
  for (std::size_t i = 0; i < m; ++i) {
    signals.tick();
    pattern_hash = mod.shift_in(pattern_hash, byte_at(pattern, i));
    text_hash = mod.shift_in(text_hash, byte_at(text, i));
  }
  // The residue that the leading byte of a window contributes, by byte value.
  std::array<std::uint64_t, 256> leading;
  for (std::size_t b = 0; b < leading.size(); ++b) leading[b] = mod.product(b, h);

  Positions matches;
  const std::size_t last_start = n - m;
  support::SignalCheck compares = window_signal_check(m);  // when many windows hash alike
  for (std::size_t i = 0;; ++i) {
    signals.tick();
    if (pattern_hash == text_hash) {
      compares.tick();
      if (std::memcmp(text.data() + i, pattern.data(), m) == 0) matches.push_back(i);
    }
    if (i == last_start) break;
    const std::uint64_t drop = leading[byte_at(text, i)];
    const std::uint64_t rest = text_hash >= drop ? text_hash - drop : text_hash + (prime - drop);
    text_hash = mod.shift_in(rest, byte_at(text, i + m));
  }
  return matches;
}

}  // namespace quillmere::strings
