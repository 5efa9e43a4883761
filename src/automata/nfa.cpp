#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere::automata {
namespace {

// Calls `visit` on each item of a node's list. The signal check counts the
// node as one step, and the items of a long list as one step per 64, so that
// a run's checks follow its work however many transitions one node carries,
// and the short lists of the common case cost one test more.
template <class Item, class Visit>
void visit_each(const std::vector<Item>& items, binding::SignalCheck& signals, Visit&& visit) {
  constexpr std::size_t kStride = 64;
  signals.tick();
  if (items.size() <= kStride) {
    for (const Item& item : items) visit(item);
    return;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i % kStride == kStride - 1) signals.tick();
    visit(items[i]);
  }
}

}  // namespace

// A state is named by its id: two State objects with one id are one state of
// an automaton.
struct State {
  std::uint64_t id;
  friend bool operator==(State, State) = default;
};

void hash_value(binding::SipHasher13& hasher, State state) { binding::hash_value(hasher, state.id); }

// A transition label: ε, or one character. ε is a value beyond every code
// point, so a label is one word and compares as one.
struct Label {
  static constexpr char32_t kEpsilon = std::numeric_limits<char32_t>::max();
  char32_t value;

  bool is_epsilon() const { return value == kEpsilon; }
  friend bool operator==(Label, Label) = default;
};

void hash_value(binding::SipHasher13& hasher, Label label) { binding::hash_value(hasher, label.value); }

struct Symbol {
  Label label;

  static Symbol epsilon() { return {{Label::kEpsilon}}; }
  static Symbol of(char32_t c) { return {{c}}; }

  std::string repr() const { return label.is_epsilon() ? "Epsilon" : "Char(" + binding::utf8(label.value) + ")"; }
};

// A nondeterministic automaton with ε-moves over characters. It checks
// nothing when built; every query reads the transitions, the start state and
// the accepting states alone.
class NFA {
 public:
  NFA(State start, const std::vector<State>& accepting) : start_(intern(start)) {
    for (State state : accepting) nodes_[intern(state)].accepting = true;
  }

  void add_state(State state) { states_.insert(state); }

  void add_transition(State from, Symbol symbol, State to) {
    alphabet_.insert(symbol.label);
    const std::uint32_t source = intern(from);
    const std::uint32_t target = intern(to);
    if (symbol.label.is_epsilon()) {
      nodes_[source].epsilon.push_back(target);
    } else {
      nodes_[source].on_char.push_back({symbol.label.value, target});
    }
  }

  // The given states and every state reachable from them by ε-moves.
  std::vector<State> epsilon_closure(const std::vector<State>& states) const {
    std::vector<State> closure;
    Marks reached(nodes_.size());
    binding::HashSet<State> without_node;  // given states that nothing names
    std::vector<std::uint32_t> stack;
    for (State state : states) {
      if (std::optional<std::uint32_t> node = node_of(state)) {
        if (reached.mark(*node)) {
          closure.push_back(state);
          stack.push_back(*node);
        }
      } else if (without_node.insert(state).second) {
        closure.push_back(state);
      }
    }
    binding::SignalCheck signals;
    while (!stack.empty()) {
      const Node& node = nodes_[stack.back()];
      stack.pop_back();
      visit_each(node.epsilon, signals, [&](std::uint32_t target) {
        if (reached.mark(target)) {
          closure.push_back(State{nodes_[target].id});
          stack.push_back(target);
        }
      });
    }
    return closure;
  }

  // One step on exactly `symbol`'s label, with no closure before or after. A
  // state given again reaches nothing new, so each node's list is read once
  // however often the given list repeats its state.
  std::vector<State> move_states(const std::vector<State>& states, Symbol symbol) const {
    std::vector<State> next;
    Marks reached(nodes_.size());
    Marks moved(nodes_.size());
    binding::SignalCheck signals;
    auto reach = [&](std::uint32_t target) {
      if (reached.mark(target)) next.push_back(State{nodes_[target].id});
    };
    for (State state : states) {
      std::optional<std::uint32_t> node = node_of(state);
      if (!node || !moved.mark(*node)) continue;
      const Node& from = nodes_[*node];
      if (symbol.label.is_epsilon()) {
        visit_each(from.epsilon, signals, reach);
      } else {
        visit_each(from.on_char, signals, [&](std::pair<char32_t, std::uint32_t> move) {
          if (move.first == symbol.label.value) reach(move.second);
        });
      }
    }
    return next;
  }

  // Runs the automaton over the characters of UTF-8 `text`. The state sets of
  // a run are arrays of nodes; the marks tell which are in the set being built.
  bool accepts(std::string_view text) const {
    Marks building(nodes_.size());
    binding::SignalCheck signals;  // |automaton| * |text| steps can take a while
    auto add = [&](std::vector<std::uint32_t>& set, std::uint32_t node) {
      if (building.mark(node)) set.push_back(node);
    };
    // Closes `set` under ε-moves in place: the set is its own work list.
    auto close = [&](std::vector<std::uint32_t>& set) {
      for (std::size_t i = 0; i < set.size(); ++i) {
        visit_each(nodes_[set[i]].epsilon, signals, [&](std::uint32_t target) { add(set, target); });
      }
    };

    std::vector<std::uint32_t> current;
    std::vector<std::uint32_t> next;
    add(current, start_);
    close(current);
    for (std::size_t pos = 0; pos < text.size();) {
      const char32_t c = binding::next_char(text, pos);
      for (std::uint32_t node : current) building.clear(node);
      next.clear();
      for (std::uint32_t node : current) {
        visit_each(nodes_[node].on_char, signals, [&](std::pair<char32_t, std::uint32_t> move) {
          if (move.first == c) add(next, move.second);
        });
      }
      close(next);
      if (next.empty()) return false;  // nothing leads out of the empty set
      current.swap(next);
    }
    for (std::uint32_t node : current) {
      if (nodes_[node].accepting) return true;
    }
    return false;
  }

 private:
  // Every state that a transition names, the start state and the accepting
  // states have a node; a run then works on arrays rather than hashing ids.
  struct Node {
    std::uint64_t id;
    bool accepting = false;
    std::vector<std::uint32_t> epsilon;                       // targets of ε-moves
    std::vector<std::pair<char32_t, std::uint32_t>> on_char;  // (character, target)
  };

  std::uint32_t intern(State state) {
    if (auto entry = index_.find(state.id); entry != index_.end()) return entry->second;
    if (nodes_.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();  // 32-bit node numbers
    const auto node = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back(Node{state.id, false, {}, {}});
    try {
      index_.emplace(state.id, node);
    } catch (...) {
      nodes_.pop_back();
      throw;
    }
    return node;
  }

  // The node of a state; none for a state that nothing names.
  std::optional<std::uint32_t> node_of(State state) const {
    auto entry = index_.find(state.id);
    if (entry == index_.end()) return std::nullopt;
    return entry->second;
  }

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

  // What add_state and add_transition declare; no query reads them.
  binding::HashSet<State> states_;
  binding::HashSet<Label> alphabet_;

  binding::HashMap<std::uint64_t, std::uint32_t> index_;  // state id -> node
  std::vector<Node> nodes_;
  std::uint32_t start_;
};

namespace {

// The fault of an input that has no UTF-8 form, worded as the unwrap of the
// encoder's result: "... PyErr { type: <class '...'>, value: ..., traceback: None }".
std::string encode_failure_message() {
  using binding::Ref;
  Ref error = Ref::steal(PyErr_GetRaisedException());
  auto repr = [](PyObject* object) {
    Ref text = Ref::steal(binding::check(PyObject_Repr(object)));
    return std::string(binding::read_text(text.get()));
  };
  return "called `Result::unwrap()` on an `Err` value: PyErr { type: " +
         repr(reinterpret_cast<PyObject*>(Py_TYPE(error.get()))) + ", value: " + repr(error.get()) +
         ", traceback: None }";
}

// The input is encoded here, not at the boundary: a lone surrogate in it is a
// fault of this operation rather than an argument error.
bool is_accepted(const NFA& nfa, binding::StrArg input) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(input.object, &size);
  if (data == nullptr) {
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) binding::throw_python_error();  // MemoryError
    binding::fault(encode_failure_message());
  }
  return nfa.accepts({data, static_cast<std::size_t>(size)});
}

}  // namespace
}  // namespace quillmere::automata

namespace quillmere {

using automata::NFA;
using automata::State;
using automata::Symbol;

template <>
const binding::ClassDef binding::class_def<State> =
    binding::make_class<State>("State", "", binding::constructor<[](std::uint64_t id) { return State{id}; }, "id">());

template <>
const binding::ClassDef binding::class_def<Symbol> = binding::make_class<Symbol>(
    "Symbol", "",
    binding::static_method<"epsilon", &Symbol::epsilon>("Creates a new Symbol representing ε (epsilon)."),
    // A char32_t parameter would be read as an integer by from_python, so the
    // str is taken raw and read as one character here, with the same errors.
    binding::static_method<"char", [](binding::StrArg c) { return Symbol::of(binding::read_char(c.object)); }, "c">(
        "Creates a new Symbol representing a character.\n\n# Arguments\n\n"
        "* `c` - The character to be represented by the symbol."),
    binding::repr<&Symbol::repr>());

template <>
const binding::ClassDef binding::class_def<NFA> = binding::make_class<NFA>(
    "NFA", "",
    binding::constructor<[](State start, std::vector<State> accepting) { return NFA(start, accepting); },
                         "start_state", "accept_states">(),
    binding::method<"add_state", &NFA::add_state, "state">(
        "Adds a state to the NFA.\n\n# Arguments\n\n* `state` - The state to be added."),
    binding::method<"add_transition", &NFA::add_transition, "from", "py_symbol", "to">(
        "Adds a transition to the NFA.\n\n# Arguments\n\n"
        "* `from` - The state from which the transition starts.\n"
        "* `py_symbol` - The symbol that triggers the transition.\n"
        "* `to` - The state to which the transition goes."),
    binding::method<"epsilon_closure", &NFA::epsilon_closure, "states">(
        "Computes the epsilon closure of a set of states.\n\n# Arguments\n\n"
        "* `states` - A list of states for which the epsilon closure is to be computed.\n\n# Returns\n\n"
        "A list of states that form the epsilon closure."),
    binding::method<"move_states", &NFA::move_states, "states", "py_symbol">(
        "Computes the set of states reachable from a set of states on a given symbol.\n\n# Arguments\n\n"
        "* `states` - A list of states from which the transitions are to be computed.\n"
        "* `py_symbol` - The symbol that triggers the transitions.\n\n# Returns\n\n"
        "A list of states reachable from the given states on the given symbol."),
    binding::method<"is_accepted", &automata::is_accepted, "input">(
        "Checks if the NFA accepts the given input string.\n\n# Arguments\n\n"
        "* `input` - The input string to be checked.\n\n# Returns\n\n"
        "A boolean indicating whether the input string is accepted by the NFA."));

const binding::ClassEntry exports::NFA = binding::class_entry<automata::NFA>;
const binding::ClassEntry exports::Symbol = binding::class_entry<automata::Symbol>;
const binding::ClassEntry exports::State = binding::class_entry<automata::State>;

}  // namespace quillmere
