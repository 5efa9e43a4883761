#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "support/hash.hpp"
#include "support/text.hpp"

namespace quillmere::automata {

// A state is named by its id: two State objects with one id are one state of
// an automaton.
struct State {
  std::uint64_t id;
  friend bool operator==(State, State) = default;
};

inline void hash_value(support::SipHasher13& hasher, State state) { support::hash_value(hasher, state.id); }

// A transition label: ε, or one character. ε is a value beyond every code
// point, so a label is one word and compares as one.
struct Label {
  static constexpr char32_t kEpsilon = std::numeric_limits<char32_t>::max();
  char32_t value;

  bool is_epsilon() const { return value == kEpsilon; }
  friend bool operator==(Label, Label) = default;
};

inline void hash_value(support::SipHasher13& hasher, Label label) { support::hash_value(hasher, label.value); }

struct Symbol {
  Label label;

  static Symbol epsilon() { return {{Label::kEpsilon}}; }
  static Symbol of(char32_t c) { return {{c}}; }

  std::string repr() const { return label.is_epsilon() ? "Epsilon" : "Char(" + support::utf8(label.value) + ")"; }
};

// A nondeterministic automaton with ε-moves over characters. It checks
// nothing when built; every query reads the transitions, the start state and
// the accepting states alone.
class NFA {
 public:
  NFA(State start, const std::vector<State>& accepting);

  void add_state(State state) { states_.insert(state); }
  void add_transition(State from, Symbol symbol, State to);

  // The given states and every state reachable from them by ε-moves.
  std::vector<State> epsilon_closure(const std::vector<State>& states) const;

  // One step on exactly `symbol`'s label, with no closure before or after.
  std::vector<State> move_states(const std::vector<State>& states, Symbol symbol) const;

  // Runs the automaton over the characters of UTF-8 `text`.
  bool accepts(std::string_view text) const;

 private:
  // Every state that a transition names, the start state and the accepting
  // states have a node; a run then works on arrays rather than hashing ids.
  struct Node {
    std::uint64_t id;
    bool accepting = false;
    std::vector<std::uint32_t> epsilon;                       // targets of ε-moves
    std::vector<std::pair<char32_t, std::uint32_t>> on_char;  // (character, target)
  };

  // One mark per node, for the sets built by one query.
  class Marks {
   public:
    explicit Marks(std::size_t nodes) : marked_(nodes) {}
    // Marks `node`; false if it was marked already.
    bool mark(std::uint32_t node) {
      if (marked_[node]) return false;
      marked_[node] = true;
      return true;
    }
    void clear(std::uint32_t node) { marked_[node] = false; }

   private:
    std::vector<bool> marked_;
  };

  std::uint32_t intern(State state);

  // The node of a state; none for a state that nothing names.
  std::optional<std::uint32_t> node_of(State state) const;

  // What add_state and add_transition declare; no query reads them.
  support::HashSet<State> states_;
  support::HashSet<Label> alphabet_;

  support::HashMap<std::uint64_t, std::uint32_t> index_;  // state id -> node
  std::vector<Node> nodes_;
  std::uint32_t start_;
};

// What a text that has no UTF-8 form gives instead: the encoder's error, in
// the debug form that the fault's message shows.
struct EncodeError {
  std::string debug;
};

// Runs `nfa` over an input that this operation encodes itself, so that a
// text with no UTF-8 form is a fault of the run rather than an argument error.
bool is_accepted(const NFA& nfa, const std::variant<std::string_view, EncodeError>& input);

}  // namespace quillmere::automata
