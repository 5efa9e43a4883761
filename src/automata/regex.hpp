#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::automata {

// Patterns of literals, "." (any one character) and starred elements ("x*",
// zero or more of x). A match is anchored at the start of the text and ends as
// soon as the pattern is used up, so it tells whether some prefix of the text
// matches the whole pattern.
//
// Matching simulates the pattern's automaton over the text, one character at
// a time, with the set of element positions reachable so far as bits (bit m
// for the end of a pattern of m elements): a step is a few word operations per
// 64 positions, so the work is O(|pattern| / 64 * |text|) at worst and needs
// no recursion. Where a character leaves the set as it is, its repeats are
// passed over at once, and so is everything up to the one character that can
// change the set, where there is one.
class Regex {
 public:
  // A "*" stars the character before it unless that character was itself
  // starred, so "**" is a starred "*" and "a**" is "a*" then a literal "*".
  explicit Regex(std::string_view pattern);

  bool is_match(std::string_view text) const;

  // Sets of positions are kept in words of this many bits.
  using Word = std::uint64_t;
  static constexpr std::size_t kBits = 64;

 private:
  // Characters are numbered by the literals they match: 0 for every character
  // that no literal of the pattern names, so only the "." positions take it.
  static constexpr std::uint32_t kUnnamed = 0;

  struct WordMasks {
    Word starred;
    Word dots;
    std::size_t first_literal;  // its first entry in literal_bits_
  };

  struct LiteralBits {
    std::uint32_t literal;
    Word bits;
  };

  class OneWord;
  class ManyWords;

  bool is_starred(std::size_t p) const { return (masks_[p / kBits].starred >> p % kBits) & 1; }

  // The positions of word `w` whose literal is `literal`.
  Word named_in(std::size_t w, std::uint32_t literal) const;

  void number_literals();
  std::uint32_t literal_of(char32_t c) const;

  // The literal number of the character at `pos`, which moves past it.
  std::uint32_t literal_at(std::string_view text, std::size_t& pos) const;

  void build_masks();

  template <class Sets>
  std::optional<std::string> awaited(const Sets& sets) const;

  template <class Sets>
  bool run(std::string_view text) const;

  // The fields a step reads come first, together.
  std::size_t words_ = 0;            // per set: positions 0..chars_.size() inclusive
  std::size_t first_unstarred_ = 0;  // the start set is 0..first_unstarred_
  std::vector<WordMasks> masks_;
  std::vector<LiteralBits> literal_bits_;
  std::array<std::uint8_t, 0x80> ascii_literal_{};  // at most 127 ASCII literals: "." is none
  std::vector<char32_t> wide_literals_;             // sorted
  std::uint32_t first_wide_literal_ = 0;
  std::vector<char32_t> chars_;  // per position, the element's character
};

}  // namespace quillmere::automata
