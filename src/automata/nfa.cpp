#include "automata/nfa.hpp"

#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "support/fault.hpp"
#include "support/hash.hpp"
#include "support/signals.hpp"
#include "support/text.hpp"

namespace quillmere::automata {
namespace {

// Calls `visit` on each item of a node's list. The signal check counts the
// node as one step, and the items of a long list as one step per 64, so that
// a run's checks follow its work however many transitions one node carries,
// and the short lists of the common case cost one test more.
template <class Item, class Visit>
void visit_each(const std::vector<Item>& items, support::SignalCheck& signals, Visit&& visit) {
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

NFA::NFA(State start, const std::vector<State>& accepting) : start_(intern(start)) {
  for (State state : accepting) nodes_[intern(state)].accepting = true;
}

void NFA::add_transition(State from, Symbol symbol, State to) {
  alphabet_.insert(symbol.label);
  const std::uint32_t source = intern(from);
  const std::uint32_t target = intern(to);
  if (symbol.label.is_epsilon()) {
    nodes_[source].epsilon.push_back(target);
  } else {
    nodes_[source].on_char.push_back({symbol.label.value, target});
  }
}

std::vector<State> NFA::epsilon_closure(const std::vector<State>& states) const {
  std::vector<State> closure;
  Marks reached(nodes_.size());
  support::HashSet<State> without_node;  // given states that nothing names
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
  support::SignalCheck signals;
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

// A state given again reaches nothing new, so each node's list is read once
// however often the given list repeats its state.
std::vector<State> NFA::move_states(const std::vector<State>& states, Symbol symbol) const {
  std::vector<State> next;
  Marks reached(nodes_.size());
  Marks moved(nodes_.size());
  support::SignalCheck signals;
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

// The state sets of a run are arrays of nodes; the marks tell which are in
// the set being built.
bool NFA::accepts(std::string_view text) const {
  Marks building(nodes_.size());
  support::SignalCheck signals;  // |automaton| * |text| steps can take a while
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
    const char32_t c = support::next_char(text, pos);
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

std::uint32_t NFA::intern(State state) {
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

std::optional<std::uint32_t> NFA::node_of(State state) const {
  auto entry = index_.find(state.id);
  if (entry == index_.end()) return std::nullopt;
  return entry->second;
}

bool is_accepted(const NFA& nfa, const std::variant<std::string_view, EncodeError>& input) {
  if (const auto* error = std::get_if<EncodeError>(&input)) {
    support::fault("called `Result::unwrap()` on an `Err` value: " + error->debug);
  }
  return nfa.accepts(std::get<std::string_view>(input));
}

}  // namespace quillmere::automata
