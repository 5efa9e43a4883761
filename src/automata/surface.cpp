/*
 * Exposes State, Symbol, NFA and Regex to Python: each class definition lists a constructor and
 * methods, with their Python parameter names and docstrings, and the export entries at the end
 * refer to those definitions. Only is_accepted needs glue of its own: it takes the string's UTF-8
 * form and, where there is none, turns the pending UnicodeEncodeError into the text that the run's
 * fault reports.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "automata/nfa.hpp"
#include "automata/regex.hpp"
#include "binding/binding.hpp"
#include "exports.hpp"

namespace quillmere {
namespace {

using automata::NFA;
using automata::Regex;
using automata::State;
using automata::Symbol;

// The pending UnicodeEncodeError, which it clears, as
// "PyErr { type: <class '...'>, value: ..., traceback: None }".
automata::EncodeError encode_error() {
  using binding::Ref;
  // PyErr_GetRaisedException hands over the pending exception and clears the indicator, so the
  // repr calls below start with no error set; no traceback is read, which is why the text always
  // ends in None.
  Ref error = Ref::steal(PyErr_GetRaisedException());
  auto repr = [](PyObject* object) {
    Ref text = Ref::steal(binding::check(PyObject_Repr(object)));
    return std::string(binding::read_text(text.get()));
  };
  return {"PyErr { type: " + repr(reinterpret_cast<PyObject*>(Py_TYPE(error.get()))) + ", value: " +
          repr(error.get()) + ", traceback: None }"};
}

// The input is encoded by the run, not at the boundary: a lone surrogate in
// it is a fault of this operation rather than an argument error.
bool is_accepted(const NFA& nfa, binding::StrArg input) {
  Py_ssize_t size = 0;
  // On success the buffer belongs to the str object and lives as long as it does; on failure the
  // result is null with an exception pending.
  const char* data = PyUnicode_AsUTF8AndSize(input.object, &size);
  // Only an encoding failure is turned into an EncodeError; any other pending error leaves
  // unchanged.
  if (data == nullptr) {
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) binding::throw_python_error();  // MemoryError
    // The run is given the error itself, so the failure appears as the automaton's fault carrying
    // the encoder's message.
    return automata::is_accepted(nfa, encode_error());
  }
  // The view's length comes from size rather than from a terminator, so embedded NUL characters
  // reach the run.
  return automata::is_accepted(nfa, std::string_view(data, static_cast<std::size_t>(size)));
}

}  // namespace

template <>
const binding::ClassDef binding::class_def<State> =
    binding::make_class<State>("State", "", binding::constructor<[](std::uint64_t id) { return State{id}; }, "id">());

// Symbol has no Python constructor: epsilon() and char(c) are the only ways to make one.
template <>
const binding::ClassDef binding::class_def<Symbol> = binding::make_class<Symbol>(
    "Symbol", "",
    binding::static_method<"epsilon", &Symbol::epsilon>("Creates a new Symbol representing ε (epsilon)."),
    binding::static_method<"char", &Symbol::of, "c">(
        "Creates a new Symbol representing a character.\n\n# Arguments\n\n"
        "* `c` - The character to be represented by the symbol."),
    binding::repr<&Symbol::repr>());

// add_state fills a set that no query reads; is_accepted binds the local wrapper rather than
// NFA::accepts, so the encoding happens inside the call.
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
    binding::method<"is_accepted", &is_accepted, "input">(
        "Checks if the NFA accepts the given input string.\n\n# Arguments\n\n"
        "* `input` - The input string to be checked.\n\n# Returns\n\n"
        "A boolean indicating whether the input string is accepted by the NFA."));

template <>
const binding::ClassDef binding::class_def<Regex> = binding::make_class<Regex>(
    "Regex", "A compiled regular expression object",
    binding::constructor<[](std::string_view pattern) { return Regex(pattern); }, "pattern">(),
    binding::method<"is_match", &Regex::is_match, "text">(
        "Check if the regex pattern matches the text\n\nArgs:\n    text (str): The text to match against\n\n"
        "Returns:\n    bool: True if the text matches the pattern, False otherwise"));

// Each entry refers to the class definition above for its type.
const binding::ClassEntry exports::NFA = binding::class_entry<automata::NFA>;
const binding::ClassEntry exports::Symbol = binding::class_entry<automata::Symbol>;
const binding::ClassEntry exports::State = binding::class_entry<automata::State>;
const binding::ClassEntry exports::Regex = binding::class_entry<automata::Regex>;

}  // namespace quillmere
