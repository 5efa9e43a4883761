#include "automata/regex.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/signals.hpp"
#include "support/text.hpp"

namespace quillmere::automata {
namespace {

using Word = Regex::Word;
constexpr std::size_t kBits = Regex::kBits;

// Positions 0..last of a word.
constexpr Word up_to(std::size_t last) { return ~Word{0} >> (kBits - 1 - last); }

// One word of a step over sets of positions, lowest word first. The positions
// `taken` by a character move on, a starred one staying where it is; then
// every run of starred positions that holds a moved position lets it through
// to the rest of the run and the position just past it. Adding the moved
// starred positions to the starred mask carries through exactly those runs.
// `shift` and `carry` pass bits on to the next word.
Word step_word(Word taken, Word starred, Word& shift, Word& carry) {
  const Word moving = taken & ~starred;
  const Word moved = (taken & starred) | (moving << 1) | shift;
  shift = moving >> (kBits - 1);
  const Word partial = starred + (moved & starred);
  const Word sum = partial + carry;
  carry = (partial < starred) | (sum < partial);
  return moved | (sum ^ starred);
}

// The end of the repeats of text[at, pos) that follow it.
std::size_t skip_repeats(std::string_view text, std::size_t at, std::size_t pos) {
  const std::string_view unit = text.substr(at, pos - at);
  if (unit.size() == 1) {  // a long run of one byte is the common case: eight at a time
    const Word eight = Word{0x0101010101010101} * static_cast<unsigned char>(unit[0]);
    for (Word chunk; pos + sizeof chunk <= text.size(); pos += sizeof chunk) {
      std::memcpy(&chunk, text.data() + pos, sizeof chunk);
      if (chunk != eight) break;
    }
  }
  while (text.substr(pos, unit.size()) == unit) pos += unit.size();
  return pos;
}

}  // namespace

// Positions that fit one word: the common case, kept in registers.
class Regex::OneWord {
 public:
  explicit OneWord(const Regex& regex)
      : literals_(regex.literal_bits_.data()),
        masks_(regex.masks_[0]),
        end_(regex.chars_.size()),
        set_(up_to(regex.first_unstarred_)) {}

  bool accepting() const { return (set_ >> end_) & 1; }
  bool empty() const { return set_ == 0; }
  std::size_t first_word() const { return 0; }
  std::span<const Word> words() const { return {&set_, 1}; }

  // Moves the set over a character numbered `literal`; false when that leaves it as it is.
  bool step(std::uint32_t literal) {
    signals_.tick();
    // Every literal of a one-word pattern has its one entry, in literal order.
    const Word named = literal == kUnnamed ? 0 : literals_[literal - 1].bits;
    const Word taken = set_ & (masks_.dots | named);
    Word shift = 0;
    Word carry = 0;
    const Word next = step_word(taken, masks_.starred, shift, carry);
    if (next == set_) return false;
    set_ = next;
    return true;
  }

 private:
  const LiteralBits* literals_;
  WordMasks masks_;
  std::size_t end_;
  Word set_;
  support::SignalCheck signals_;
};

// Any number of words. Only the words from the first to the last nonzero
// one are kept up to date, so a set that stays narrow costs little however
// long the pattern is.
class Regex::ManyWords {
 public:
  explicit ManyWords(const Regex& regex) : regex_(regex), set_(regex.words_), next_(regex.words_) {
    const std::size_t last = regex.first_unstarred_;
    std::fill_n(set_.begin(), last / kBits, ~Word{0});
    set_[last / kBits] = up_to(last % kBits);
    end_ = last / kBits + 1;
  }

  bool accepting() const {
    const std::size_t end = regex_.chars_.size();
    return end / kBits >= begin_ && end / kBits < end_ && ((set_[end / kBits] >> end % kBits) & 1);
  }
  bool empty() const { return begin_ == end_; }
  std::size_t first_word() const { return begin_; }
  std::span<const Word> words() const { return {set_.data() + begin_, end_ - begin_}; }

  bool step(std::uint32_t literal) {
    // Past the set only a move out of its last word, or a carry through a run of stars, reaches.
    Word shift = 0;
    Word carry = 0;
    bool changed = false;
    std::size_t next_begin = 0, next_end = 0;
    for (std::size_t w = begin_; w < regex_.words_ && (w < end_ || shift != 0 || carry != 0); ++w) {
      signals_.tick();
      const WordMasks& masks = regex_.masks_[w];
      const bool inside = w < end_;
      const Word taken = inside ? set_[w] & (masks.dots | regex_.named_in(w, literal)) : 0;
      const Word word = step_word(taken, masks.starred, shift, carry);
      next_[w] = word;
      changed |= word != (inside ? set_[w] : 0);
      if (word == 0) continue;
      if (next_begin == next_end) next_begin = w;
      next_end = w + 1;
    }
    if (!changed) return false;
    set_.swap(next_);
    begin_ = next_begin;
    end_ = next_end;
    return true;
  }

 private:
  const Regex& regex_;
  std::vector<Word> set_, next_;
  std::size_t begin_ = 0, end_ = 0;  // the words of set_ that can be nonzero
  support::SignalCheck signals_;
};

Regex::Regex(std::string_view pattern) {
  for (std::size_t pos = 0; pos < pattern.size();) {
    if (chars_.size() % kBits == 0) masks_.push_back({});
    chars_.push_back(support::next_char(pattern, pos));
    if (pos < pattern.size() && pattern[pos] == '*') {
      ++pos;
      masks_.back().starred |= Word{1} << (chars_.size() - 1) % kBits;
    }
  }
  words_ = chars_.size() / kBits + 1;
  masks_.resize(words_ + 1);  // and one past the last, where its literals end
  while (first_unstarred_ < chars_.size() && is_starred(first_unstarred_)) ++first_unstarred_;
  number_literals();
  build_masks();
}

bool Regex::is_match(std::string_view text) const {
  if (first_unstarred_ == chars_.size()) return true;
  return words_ == 1 ? run<OneWord>(text) : run<ManyWords>(text);
}

Regex::Word Regex::named_in(std::size_t w, std::uint32_t literal) const {
  if (literal == kUnnamed) return 0;
  const std::size_t first = masks_[w].first_literal;
  const auto in_word = std::span(literal_bits_).subspan(first, masks_[w + 1].first_literal - first);
  const auto found = std::ranges::lower_bound(in_word, literal, {}, &LiteralBits::literal);
  return found != in_word.end() && found->literal == literal ? found->bits : 0;
}

// ASCII literals are numbered from 1 in code order, wider ones after them.
void Regex::number_literals() {
  for (char32_t c : chars_) {
    if (c == U'.') continue;
    if (c < 0x80) {
      ascii_literal_[c] = 1;
    } else {
      wide_literals_.push_back(c);
    }
  }
  std::uint8_t count = 0;
  for (std::uint8_t& literal : ascii_literal_) literal = literal != 0 ? ++count : kUnnamed;
  std::ranges::sort(wide_literals_);
  wide_literals_.erase(std::ranges::unique(wide_literals_).begin(), wide_literals_.end());
  wide_literals_.shrink_to_fit();
  first_wide_literal_ = count + 1;
}

std::uint32_t Regex::literal_of(char32_t c) const {
  if (c < 0x80) return ascii_literal_[c];
  const auto found = std::ranges::lower_bound(wide_literals_, c);
  if (found == wide_literals_.end() || *found != c) return kUnnamed;
  return first_wide_literal_ + static_cast<std::uint32_t>(found - wide_literals_.begin());
}

std::uint32_t Regex::literal_at(std::string_view text, std::size_t& pos) const {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return ascii_literal_[lead];
  }
  return literal_of(support::next_char(text, pos));
}

// Per word its "." positions and, in literal order, the positions of each
// literal that has some there.
void Regex::build_masks() {
  std::array<LiteralBits, kBits> found;
  for (std::size_t w = 0; w < words_; ++w) {
    masks_[w].first_literal = literal_bits_.size();
    std::size_t count = 0;
    for (std::size_t p = w * kBits; p < std::min(chars_.size(), (w + 1) * kBits); ++p) {
      const Word bit = Word{1} << p % kBits;
      if (chars_[p] == U'.') {
        masks_[w].dots |= bit;
      } else {
        found[count++] = {literal_of(chars_[p]), bit};
      }
    }
    std::ranges::sort(std::span(found).first(count), {}, &LiteralBits::literal);
    for (const LiteralBits& named : std::span(found).first(count)) {
      if (literal_bits_.size() > masks_[w].first_literal && literal_bits_.back().literal == named.literal) {
        literal_bits_.back().bits |= named.bits;
      } else {
        literal_bits_.push_back(named);
      }
    }
  }
  masks_.back().first_literal = literal_bits_.size();
}

// Called where some character c left the set as it is. Then the set's
// highest position is a literal that c does not match (a starred one would
// let the set through to the position above it, an unstarred one that c
// matches would move on to it). So when every literal position of the set
// names the same character, c is not that character and takes the "."
// positions alone, as any other character but that one does: only that
// character can change the set. Its UTF-8 bytes, if so.
template <class Sets>
std::optional<std::string> Regex::awaited(const Sets& sets) const {
  std::optional<char32_t> named;
  const std::span<const Word> words = sets.words();
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::size_t w = sets.first_word() + k;
    for (Word bits = words[k] & ~masks_[w].dots; bits != 0; bits &= bits - 1) {
      const char32_t c = chars_[w * kBits + static_cast<std::size_t>(std::countr_zero(bits))];
      if (named && *named != c) return std::nullopt;
      named = c;
    }
  }
  if (!named) return std::nullopt;
  return support::utf8(*named);
}

template <class Sets>
bool Regex::run(std::string_view text) const {
  Sets sets(*this);
  std::optional<std::string> awaited_here;
  bool looked = false;  // whether awaited_here is known for the current set
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    if (sets.step(literal_at(text, pos))) {
      if (sets.accepting()) return true;
      if (sets.empty()) return false;
      looked = false;
      continue;
    }
    if (!looked) {
      awaited_here = awaited(sets);
      looked = true;
    }
    pos = awaited_here ? text.find(*awaited_here, pos) : skip_repeats(text, at, pos);
    if (pos == std::string_view::npos) return false;
  }
  return false;
}

}  // namespace quillmere::automata
