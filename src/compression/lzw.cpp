#include "compression/lzw.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "support/checked.hpp"
#include "support/fault.hpp"
#include "support/hash.hpp"
#include "support/signals.hpp"
#include "support/text.hpp"

namespace quillmere::compression {
namespace {

constexpr std::uint32_t kFirstNewCode = 256;
constexpr std::uint32_t kCodeSpace = 65536;

// The compressor's dictionary: (code of a phrase, next character) -> code of
// the longer phrase, in an open-addressing table kept at most half full. Keys
// are hashed by simple tabulation under tables drawn afresh for each call,
// which keeps linear probing short whatever the text. A slot holds the key
// and the code; 0 is empty, as every code stored is at least 256.
class PhraseTable {
 public:
  explicit PhraseTable(std::size_t max_entries)
      : slots_(std::max<std::size_t>(16, std::bit_ceil(2 * max_entries))), mask_(slots_.size() - 1) {
    auto [k0, k1] = support::next_hash_keys();
    std::uint64_t state = k0 ^ (k1 << 1);
    for (auto& table : tables_) {
      for (std::uint32_t& entry : table) entry = static_cast<std::uint32_t>(splitmix64(state));
    }
  }

  // The code of `w` + `c`, or 0 when it is not known.
  std::uint16_t find(std::uint16_t w, std::uint8_t c) const {
    const std::uint64_t key = std::uint64_t{w} << 8 | c;
    for (std::size_t i = hash(w, c);; i = (i + 1) & mask_) {
      if (slots_[i] == 0) return 0;
      if (slots_[i] >> 16 == key) return static_cast<std::uint16_t>(slots_[i]);
    }
  }

  // Gives `w` + `c` the next code, while codes are left.
  void add(std::uint16_t w, std::uint8_t c) {
    if (next_ == kCodeSpace) return;
    std::size_t i = hash(w, c);
    while (slots_[i] != 0) i = (i + 1) & mask_;
    slots_[i] = (std::uint64_t{w} << 8 | c) << 16 | next_++;
  }

 private:
  static std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = state += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  std::size_t hash(std::uint16_t w, std::uint8_t c) const {
    return (tables_[0][c] ^ tables_[1][w & 0xff] ^ tables_[2][w >> 8]) & mask_;
  }

  std::vector<std::uint64_t> slots_;
  std::size_t mask_;
  std::uint32_t tables_[3][256];
  std::uint32_t next_ = kFirstNewCode;
};

std::vector<std::uint16_t> compress(std::span<const std::uint8_t> text) {
  std::vector<std::uint16_t> result;
  if (text.empty()) return result;
  PhraseTable dict(std::min<std::size_t>(text.size(), kCodeSpace - kFirstNewCode));
  std::uint16_t w = text[0];
  // A signal check step per block of the text keeps the loop over bytes as it is.
  constexpr std::size_t kBlock = 4096;
  support::SignalCheck signals(16);
  for (std::size_t start = 1; start < text.size(); start += kBlock) {
    signals.tick();
    for (std::uint8_t c : text.subspan(start, std::min(kBlock, text.size() - start))) {
      if (std::uint16_t wc = dict.find(w, c)) {
        w = wc;
        continue;
      }
      result.push_back(w);
      dict.add(w, c);
      w = c;
    }
  }
  result.push_back(w);
  return result;
}

}  // namespace

std::vector<std::uint16_t> lzw_compress(support::CodePoints text) {
  const auto* bytes = std::get_if<std::span<const std::uint8_t>>(&text);
  if (bytes == nullptr) support::none_unwrapped();  // wider storage holds a character above U+00FF
  return compress(*bytes);
}

LzwDecoder::LzwDecoder(std::span<const std::uint16_t> codes) : codes_(codes) {
  std::optional<Slice> previous;
  for (std::uint16_t k : codes) {
    const std::size_t next = kFirstNewCode + phrases_.size();
    std::uint64_t length;
    if (k < kFirstNewCode) {
      length = 1;
      max_char_ = std::max(max_char_, static_cast<std::uint8_t>(k));
    } else if (k < next) {
      length = phrases_[k - kFirstNewCode].length;
    } else if (k == next && previous) {
      length = previous->length + 1;  // the previous phrase and its own first character
    } else {
      support::fault("Invalid compressed k");
    }
    if (previous && next < kCodeSpace) phrases_.push_back({previous->start, previous->length + 1});
    previous = Slice{length_, length};
    length_ = support::checked_add(length_, length);
  }
}

void LzwDecoder::write(std::uint8_t* out) const {
  std::uint64_t end = 0;
  support::SignalCheck signals(1u << 6);  // a phrase can be tens of thousands of characters long
  for (std::uint16_t k : codes_) {
    signals.tick();
    if (k < kFirstNewCode) {
      out[end++] = static_cast<std::uint8_t>(k);
      continue;
    }
    const Slice phrase = phrases_[k - kFirstNewCode];
    if (phrase.start + phrase.length <= end) {
      std::memcpy(out + end, out + phrase.start, phrase.length);
    } else {
      // The phrase runs into itself: it ends with its own first character.
      for (std::uint64_t i = 0; i < phrase.length; ++i) out[end + i] = out[phrase.start + i];
    }
    end += phrase.length;
  }
}

}  // namespace quillmere::compression
