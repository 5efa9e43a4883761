#include <array>
#include <cstddef>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere::automata {

// Patterns of literals, "." (any one character) and starred elements ("x*",
// zero or more of x). A match is anchored at the start of the text and ends as
// soon as the pattern is used up, so it tells whether some prefix of the text
// matches the whole pattern.
//
// Matching simulates the pattern's automaton over the text, one character at
// a time: the set of element positions reachable so far is kept in increasing
// order, so the work is O(|pattern| * |text|) at worst and needs no recursion.
class Regex {
 public:
  // A "*" stars the character before it unless that character was itself
  // starred, so "**" is a starred "*" and "a**" is "a*" then a literal "*".
  explicit Regex(std::string_view pattern) {
    for (std::size_t pos = 0; pos < pattern.size();) {
      const char32_t c = binding::next_char(pattern, pos);
      const bool star = pos < pattern.size() && pattern[pos] == '*';
      if (star) ++pos;
      elements_.push_back({c, star});
    }
    chain_end_.resize(elements_.size() + 1);
    chain_end_.back() = elements_.size();
    for (std::size_t p = elements_.size(); p-- > 0;) chain_end_[p] = elements_[p].star ? chain_end_[p + 1] : p;
  }

  bool is_match(std::string_view text) const {
    // Short patterns keep their sets on the stack; long ones spill to the heap.
    std::array<std::byte, 1024> local;
    std::pmr::monotonic_buffer_resource arena(local.data(), local.size());
    std::pmr::vector<std::size_t> current(&arena);
    std::pmr::vector<std::size_t> next(&arena);
    binding::SignalCheck signals;  // |pattern| * |text| steps can take a while
    if (add(current, 0)) return true;
    for (std::size_t pos = 0; pos < text.size();) {
      if (std::optional<char32_t> awaited = awaited_character(current)) {
        pos = text.find(binding::utf8(*awaited), pos);
        if (pos == std::string_view::npos) return false;
      }
      const char32_t c = binding::next_char(text, pos);
      next.clear();
      for (std::size_t p : current) {
        signals.tick();
        const Element& element = elements_[p];
        if (element.matches(c) && add(next, element.star ? p : p + 1)) return true;
      }
      if (next.empty()) return false;
      current.swap(next);
    }
    return false;
  }

 private:
  struct Element {
    char32_t c;
    bool star;

    bool matches(char32_t other) const { return c == U'.' || c == other; }
    bool any_star() const { return star && c == U'.'; }
  };

  // Adds position `p` and the positions after it that skipping starred
  // elements reaches; true once that reaches the end of the pattern. Callers
  // add positions in increasing order, so one at or below the last is present.
  // An active ".*" stays active for good and every position before it leads
  // on only through it, so it replaces them.
  bool add(std::pmr::vector<std::size_t>& set, std::size_t p) const {
    if (!set.empty() && p <= set.back()) return false;
    const std::size_t end = chain_end_[p];
    if (end == elements_.size()) return true;
    for (; p <= end; ++p) {
      if (elements_[p].any_star()) set.clear();
      set.push_back(p);
    }
    return false;
  }

  // When the set is just an active ".*" and the elements it can skip to, only
  // a character equal to the last of them changes the set, so the text up to
  // that character can be passed over. That character, if so.
  std::optional<char32_t> awaited_character(const std::pmr::vector<std::size_t>& set) const {
    const std::size_t first = set.front();
    if (!elements_[first].any_star() || set.back() != chain_end_[first]) return std::nullopt;
    const char32_t last = elements_[set.back()].c;
    if (last == U'.') return std::nullopt;
    return last;
  }

  std::vector<Element> elements_;
  std::vector<std::size_t> chain_end_;  // per position, the first unstarred one at or after it
};

}  // namespace quillmere::automata

namespace quillmere {

template <>
const binding::ClassDef binding::class_def<automata::Regex> = binding::make_class<automata::Regex>(
    "Regex", "A compiled regular expression object",
    binding::constructor<[](std::string_view pattern) { return automata::Regex(pattern); }, "pattern">(),
    binding::method<"is_match", &automata::Regex::is_match, "text">(
        "Check if the regex pattern matches the text\n\nArgs:\n    text (str): The text to match against\n\n"
        "Returns:\n    bool: True if the text matches the pattern, False otherwise"));

const binding::ClassEntry exports::Regex = binding::class_entry<automata::Regex>;

}  // namespace quillmere
