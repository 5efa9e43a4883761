"""State, Symbol, NFA (also as the module my_nfa) and Regex."""

import functools
import importlib.machinery
import importlib.util
import os
import signal
import subprocess
import sys
import textwrap
from itertools import repeat

import pytest
from hypothesis import given, settings, strategies as st

import quillmere
from quillmere import NFA, Regex, State, Symbol
from support import UNDER_ASAN, IndexHook, Items, as_re, elements, panic_message

EPS = Symbol.epsilon()


def char(c):
    return Symbol.char(c)


def nfa_of(start, accept, transitions):
    """An NFA from ints; a transition label is a character or None for ε."""
    nfa = NFA(State(start), [State(k) for k in accept])
    for source, label, target in transitions:
        nfa.add_transition(State(source), EPS if label is None else char(label), State(target))
    return nfa


def holds_ids(states, expected):
    """Whether a returned list is exactly the states `expected`, each once, as new State objects.

    A State's id cannot be read from Python; a one-state NFA tells whether k is among them."""
    return (type(states) is list and all(type(s) is State for s in states) and len(states) == len(expected)
            and all(NFA(State(k), states).is_accepted("") for k in expected))


# --- registration and the module my_nfa ------------------------------------------


def test_registered_in_order():
    names = quillmere.__all__
    start = names.index("NFA")
    assert names[start:start + 4] == ["NFA", "Symbol", "State", "Regex"]


def load_my_nfa():
    loader = importlib.machinery.ExtensionFileLoader("my_nfa", quillmere.__file__)
    spec = importlib.util.spec_from_loader("my_nfa", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def test_my_nfa_publishes_the_same_classes():
    module = load_my_nfa()
    assert module.__name__ == "my_nfa" and module.__doc__ == ""
    assert module.__all__ == ["State", "Symbol", "NFA"]
    assert [name for name in vars(module) if not name.startswith("_")] == ["State", "Symbol", "NFA"]
    for name in module.__all__:
        assert getattr(module, name) is getattr(quillmere, name)
    sys.modules.pop("my_nfa", None)
    assert load_my_nfa() is module


def test_my_nfa_refuses_a_second_interpreter():
    load = textwrap.dedent(f"""
        import importlib.machinery, importlib.util
        loader = importlib.machinery.ExtensionFileLoader("my_nfa", {quillmere.__file__!r})
        importlib.util.module_from_spec(importlib.util.spec_from_loader("my_nfa", loader))
    """)
    code = load + textwrap.dedent(f"""
        import _xxsubinterpreters as interpreters
        interpreter = interpreters.create(isolated=False)
        try:
            interpreters.run_string(interpreter, {load!r})
        except interpreters.RunFailedError as error:
            print(error)
    """)
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    assert "ImportError" in result.stdout and "sub-interpreters" in result.stdout


@pytest.mark.parametrize("obj, signature, doc", [
    (State, "(id)", ""),
    (NFA, "(start_state, accept_states)", ""),
    (Symbol, None, None),
    (Regex, "(pattern)", "A compiled regular expression object"),
    (Symbol.epsilon, "()", "Creates a new Symbol representing ε (epsilon)."),
    (Symbol.char, "(c)", "Creates a new Symbol representing a character.\n\n# Arguments\n\n"
                         "* `c` - The character to be represented by the symbol."),
    (NFA.add_state, "($self, state)", "Adds a state to the NFA.\n\n# Arguments\n\n* `state` - The state to be added."),
    (NFA.add_transition, "($self, from, py_symbol, to)",
     "Adds a transition to the NFA.\n\n# Arguments\n\n* `from` - The state from which the transition starts.\n"
     "* `py_symbol` - The symbol that triggers the transition.\n* `to` - The state to which the transition goes."),
    (NFA.epsilon_closure, "($self, states)",
     "Computes the epsilon closure of a set of states.\n\n# Arguments\n\n"
     "* `states` - A list of states for which the epsilon closure is to be computed.\n\n# Returns\n\n"
     "A list of states that form the epsilon closure."),
    (NFA.move_states, "($self, states, py_symbol)",
     "Computes the set of states reachable from a set of states on a given symbol.\n\n# Arguments\n\n"
     "* `states` - A list of states from which the transitions are to be computed.\n"
     "* `py_symbol` - The symbol that triggers the transitions.\n\n# Returns\n\n"
     "A list of states reachable from the given states on the given symbol."),
    (NFA.is_accepted, "($self, input)",
     "Checks if the NFA accepts the given input string.\n\n# Arguments\n\n* `input` - The input string to be checked."
     "\n\n# Returns\n\nA boolean indicating whether the input string is accepted by the NFA."),
    (Regex.is_match, "($self, text)",
     "Check if the regex pattern matches the text\n\nArgs:\n    text (str): The text to match against\n\n"
     "Returns:\n    bool: True if the text matches the pattern, False otherwise"),
])
def test_signatures_and_docs(obj, signature, doc):
    assert obj.__text_signature__ == signature
    assert obj.__doc__ == doc


# --- State and Symbol ------------------------------------------------------------


@pytest.mark.parametrize("k", [0, 3, 2**63, 2**64 - 1])
def test_state_ids_are_full_machine_words(k):
    for made in (State(k), State(IndexHook(k))):
        assert NFA(made, [State(k)]).is_accepted("")
    assert not NFA(State(k), [State(k ^ 1)]).is_accepted("")


@pytest.mark.parametrize("arg, error, message", [
    (-1, OverflowError, "can't convert negative int to unsigned"),
    (2**64, OverflowError, "int too big to convert"),
    (1.5, TypeError, "argument 'id': 'float' object cannot be interpreted as an integer"),
    ("3", TypeError, "argument 'id': 'str' object cannot be interpreted as an integer"),
])
def test_state_refuses(arg, error, message):
    with pytest.raises(error) as caught:
        State(arg)
    assert type(caught.value) is error and str(caught.value) == message


def test_states_are_plain_objects_with_equal_ids_as_one_state():
    a, b = State(3), State(3)
    assert a != b and not hasattr(a, "id")
    nfa = nfa_of(0, [], [])
    nfa.add_transition(a, char("x"), State(4))
    assert holds_ids(nfa.move_states([b], char("x")), [4])


def test_symbol_has_no_constructor():
    with pytest.raises(TypeError, match="^No constructor defined$"):
        Symbol()


@pytest.mark.parametrize("c, text", [
    ("x", "Char(x)"), ("é", "Char(é)"), ("😀", "Char(😀)"), ("'", "Char(')"), ("\n", "Char(\n)"),
    ("\0", "Char(\0)"), (None, "Epsilon"),
])
def test_symbol_repr_is_raw(c, text):
    symbol = EPS if c is None else char(c)
    assert repr(symbol) == text and str(symbol) == text


@pytest.mark.parametrize("arg, error, message", [
    ("ab", ValueError, "expected a string of length 1"),
    ("", ValueError, "expected a string of length 1"),
    (1, TypeError, "argument 'c': 'int' object cannot be converted to 'PyString'"),
    ("\ud800", UnicodeEncodeError, None),
    ("ab\ud800", UnicodeEncodeError, None),  # the encoding is checked before the length
])
def test_symbol_char_refuses(arg, error, message):
    with pytest.raises(error) as caught:
        Symbol.char(arg)
    assert type(caught.value) is error
    if message is not None:
        assert str(caught.value) == message


def test_labels_compare_by_value():
    nfa = nfa_of(0, [1], [])
    nfa.add_transition(State(0), char("a"), State(1))
    assert nfa.is_accepted("a") and holds_ids(nfa.move_states([State(0)], Symbol.char("a")), [1])


# --- NFA: arguments --------------------------------------------------------------


@pytest.mark.parametrize("start, accept, message", [
    (1, [], "argument 'start_state': 'int' object cannot be converted to 'State'"),
    (State(0), "ab", "argument 'accept_states': Can't extract `str` to `Vec`"),
    (State(0), {State(1)}, "argument 'accept_states': 'set' object cannot be converted to 'Sequence'"),
    (State(0), {}, "argument 'accept_states': 'dict' object cannot be converted to 'Sequence'"),
    (State(0), 5, "argument 'accept_states': 'int' object cannot be converted to 'Sequence'"),
    (State(0), [State(1), 2, "x"], "argument 'accept_states': 'int' object cannot be converted to 'State'"),
    (State(0), (EPS,), "argument 'accept_states': 'Symbol' object cannot be converted to 'State'"),
])
def test_constructor_refuses(start, accept, message):
    with pytest.raises(TypeError) as caught:
        NFA(start, accept)
    assert str(caught.value) == message


def test_constructor_takes_any_sequence_without_trusting_its_length():
    nfa = NFA(State(0), Items([State(1), State(2), State(1)], length=2**60))
    assert nfa.is_accepted("") is False
    nfa.add_transition(State(0), EPS, State(2))
    assert nfa.is_accepted("")
    with pytest.raises(ValueError, match="^item failed$"):
        NFA(State(0), Items([State(1), State(2)], fail_at=1))


def test_add_transition_takes_from_by_keyword():
    nfa = nfa_of(0, [1], [])
    nfa.add_transition(**{"from": State(0), "py_symbol": char("a"), "to": State(1)})
    assert nfa.is_accepted("a")


@pytest.mark.parametrize("args, message", [
    ((State(0), State(1), State(1)), "argument 'py_symbol': 'State' object cannot be converted to 'Symbol'"),
    ((State(0), char("a"), 1), "argument 'to': 'int' object cannot be converted to 'State'"),
    ((0, char("a"), State(1)), "argument 'from': 'int' object cannot be converted to 'State'"),
    ((State(0), char("a")), "NFA.add_transition() missing 1 required positional argument: 'to'"),
])
def test_a_refused_transition_changes_nothing(args, message):
    nfa = nfa_of(0, [1], [])
    with pytest.raises(TypeError) as caught:
        nfa.add_transition(*args)
    assert str(caught.value) == message
    assert nfa.move_states([State(0)], char("a")) == [] and not nfa.is_accepted("a")


@pytest.mark.parametrize("call, message", [
    (lambda n: n.epsilon_closure("ab"), "argument 'states': Can't extract `str` to `Vec`"),
    (lambda n: n.move_states({State(0)}, EPS), "argument 'states': 'set' object cannot be converted to 'Sequence'"),
    (lambda n: n.move_states([State(0)], "a"), "argument 'py_symbol': 'str' object cannot be converted to 'Symbol'"),
    (lambda n: n.is_accepted(5), "argument 'input': 'int' object cannot be converted to 'PyString'"),
    (lambda n: n.is_accepted(b"a"), "argument 'input': 'bytes' object cannot be converted to 'PyString'"),
])
def test_query_argument_errors(call, message):
    with pytest.raises(TypeError) as caught:
        call(nfa_of(0, [], []))
    assert str(caught.value) == message


def test_the_receiver_is_borrowed_while_arguments_are_read():
    nfa = nfa_of(0, [2], [(0, None, 1)])
    changing = Items([State(0), State(5)], effect=lambda: nfa.add_state(State(9)))
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        nfa.epsilon_closure(changing)
    reading = Items([State(0), State(5)], effect=lambda: nfa.is_accepted(""))
    assert holds_ids(nfa.epsilon_closure(reading), [0, 1, 5])
    nfa.add_state(State(9))  # every borrow was released


# --- NFA: behaviour --------------------------------------------------------------


@pytest.mark.parametrize("start, accept, transitions, accepted, refused", [
    (0, [1], [(0, "a", 1)], ["a"], ["", "b", "aa"]),
    (0, [1], [(0, None, 1)], [""], ["a"]),
    (0, [2], [(0, "a", 1), (1, None, 2)], ["a"], ["", "aa"]),
    (0, [0], [], [""], ["a"]),
    (0, [], [(0, None, 0), (0, "a", 0)], [], ["", "a", "aa"]),
    (0, [1], [(0, "é", 1)], ["é"], ["e", "éé", "\u0065\u0301"]),
    (0, [1], [(0, "😀", 1), (1, "\0", 1)], ["😀", "😀\0\0"], ["\0"]),
    (7, [3], [(7, None, 8), (8, "a", 9), (9, None, 7), (9, None, 3)], ["a", "aaa"], ["", "ab"]),
])
def test_acceptance(start, accept, transitions, accepted, refused):
    nfa = nfa_of(start, accept, transitions)
    assert [nfa.is_accepted(text) for text in accepted] == [True] * len(accepted)
    assert [nfa.is_accepted(text) for text in refused] == [False] * len(refused)


def test_add_state_changes_no_query():
    nfa = nfa_of(0, [1], [(0, "a", 1)])
    for k in range(3):
        nfa.add_state(State(k))
    assert nfa.is_accepted("a") and not nfa.is_accepted("")
    assert holds_ids(nfa.epsilon_closure([State(0)]), [0])


def test_epsilon_closure():
    nfa = nfa_of(0, [], [(0, None, 1), (1, None, 0), (1, "a", 2), (2, None, 3)])
    given = State(5)
    alone = nfa.epsilon_closure([given])
    assert holds_ids(alone, [5]) and alone[0] is not given
    assert nfa.epsilon_closure([]) == []
    assert holds_ids(nfa.epsilon_closure([State(0)]), [0, 1])
    assert holds_ids(nfa.epsilon_closure((State(1), State(1), State(2), State(6), State(6))), [0, 1, 2, 3, 6])


def test_move_states():
    nfa = nfa_of(0, [], [(0, None, 1), (1, None, 2), (0, "a", 3), (0, "a", 3), (1, "a", 0), (2, None, 0)])
    assert holds_ids(nfa.move_states([State(0)], EPS), [1])
    assert holds_ids(nfa.move_states([State(0), State(1), State(2)], EPS), [0, 1, 2])
    assert holds_ids(nfa.move_states([State(0), State(1)], char("a")), [0, 3])
    assert nfa.move_states([State(0)], char("b")) == []
    assert nfa.move_states([State(9)], EPS) == []


def closure(transitions, states):
    seen, stack = set(states), list(states)
    while stack:
        source = stack.pop()
        for s, label, t in transitions:
            if s == source and label is None and t not in seen:
                seen.add(t)
                stack.append(t)
    return seen


def move(transitions, states, symbol):
    return {t for s, label, t in transitions if s in states and label == symbol}


def accepts(transitions, start, accept, text):
    current = closure(transitions, {start})
    for c in text:
        current = closure(transitions, move(transitions, current, c))
    return bool(current & set(accept))


ids = st.integers(0, 5)
labels = st.sampled_from([None, "a", "b", "é"])


@settings(max_examples=150, deadline=None)
@given(st.lists(st.tuples(ids, labels, ids), max_size=14), ids, st.lists(ids, max_size=3),
       st.lists(ids, max_size=4), labels, st.text("abé", max_size=6))
def test_against_a_set_simulation(transitions, start, accept, given_ids, label, text):
    nfa = nfa_of(start, accept, transitions)
    given_states = [State(k) for k in given_ids]
    assert holds_ids(nfa.epsilon_closure(given_states), closure(transitions, set(given_ids)))
    symbol = EPS if label is None else char(label)
    assert holds_ids(nfa.move_states(given_states, symbol), move(transitions, set(given_ids), label))
    assert nfa.is_accepted(text) == accepts(transitions, start, accept, text)


@pytest.mark.parametrize("text, start, end", [("\ud800", 0, 1), ("a\udc80b", 1, 2), ("ab\ud800\udfff\ud800c", 2, 5)])
def test_an_unencodable_input_is_a_fault(text, start, end, capfd):
    nfa = nfa_of(0, [0], [])
    message = panic_message(lambda: nfa.is_accepted(text))
    assert message == ("called `Result::unwrap()` on an `Err` value: PyErr { type: <class 'UnicodeEncodeError'>, "
                       f"value: UnicodeEncodeError('utf-8', {text!r}, {start}, {end}, 'surrogates not allowed'), "
                       "traceback: None }")
    assert "panicked at src/automata/nfa.cpp:" in capfd.readouterr().err
    nfa.add_state(State(1))  # the borrow was released
    assert nfa.is_accepted("")


# --- Regex -----------------------------------------------------------------------


@pytest.mark.parametrize("pattern, text, expected", [
    ("", "", True), ("", "abc", True), ("a", "", False),
    ("a", "abc", True), ("ab", "abc", True), ("b", "abc", False), ("abc", "ab", False),
    (".", "x", True), (".", "", False), (".", "\n", True), (".", "\0", True), ("\0", "\0", True),
    ("a*", "", True), ("a*", "bbb", True), ("a*b", "b", True), ("a*b", "ba", True),
    ("a*b", "aaab", True), ("ab*c", "ac", True), ("ab*c", "abbbc", True), (".*c", "abc", True), (".*c", "abd", False),
    ("a*b", "xb", False), ("a*b", "aac", False), ("a*c", "abbc", False),
    ("*a", "*a", True), ("*a", "a", False), ("a**", "aa*", True), ("a**", "aa", False), ("**", "", True),
    ("**", "x", True), ("a*.*b*", "", True), ("a*b*c*", "zzz", True),
    ("a*a*a*b", "aaaa", False), (".*.*x", "abxc", True), ("a.*b.*c", "aXbYc", True), ("a.*b.*c", "aXbY", False),
    # characters, not bytes
    ("é", "é", True), ("é", "", False), ("a", "é", False), ("aé", "a", False), (".*b", "éb", True),
    (".", "é", True), ("é*x", "éééx", True), (".*", "é", True), ("a", "aé", True), ("x*", "é", True),
    ("é", "e\u0301", False),
    (".*😀", "ab😀", True), (".*😀", "abé", False), ("😀*.", "😀😀", True), (".*é*x", "ééx", True),
])
def test_regex_cases(pattern, text, expected):
    assert Regex(pattern).is_match(text) is expected


@pytest.mark.parametrize("call, error, message", [
    (lambda: Regex(5), TypeError, "argument 'pattern': 'int' object cannot be converted to 'PyString'"),
    (lambda: Regex("a").is_match(None), TypeError,
     "argument 'text': 'NoneType' object cannot be converted to 'PyString'"),
    (lambda: Regex(), TypeError, "Regex.__new__() missing 1 required positional argument: 'pattern'"),
    (lambda: Regex("\ud800"), UnicodeEncodeError, None),
    (lambda: Regex("a").is_match("a\udfff"), UnicodeEncodeError, None),
])
def test_regex_refuses(call, error, message):
    with pytest.raises(error) as caught:
        call()
    assert type(caught.value) is error
    if message is not None:
        assert str(caught.value) == message


def reference_match(pattern, text):
    """The backtracking pair match_here / match_star over characters, memoised."""

    @functools.lru_cache(maxsize=None)
    def here(p, t):
        if p == len(pattern):
            return True
        if p + 1 < len(pattern) and pattern[p + 1] == "*":
            return star(pattern[p], p + 2, t)
        if t == len(text):
            return False
        return pattern[p] in (".", text[t]) and here(p + 1, t + 1)

    def star(c, p, t):
        while True:
            if here(p, t):
                return True
            if t == len(text) or c not in (".", text[t]):
                return False
            t += 1

    return here(0, 0)


@settings(max_examples=400, deadline=None)
@given(st.text("ab.*", max_size=12), st.text("ab*\n", max_size=16))
def test_regex_against_re(pattern, text):
    expected = as_re(pattern).match(text) is not None
    assert Regex(pattern).is_match(text) is expected


@settings(max_examples=300, deadline=None)
@given(st.text("aé😀.*\0", max_size=10), st.text("aé😀*\n\0", max_size=14))
def test_regex_against_a_character_matcher(pattern, text):
    assert Regex(pattern).is_match(text) is reference_match(pattern, text)


CHARACTERS = "ab*é😀\n\0"
# Strategies built once: a strategy made inside a draw is validated anew each time.
LONG_SIZES = st.one_of(st.integers(55, 75), st.integers(120, 200))
STRETCHES = st.lists(st.lists(st.sampled_from(["a", "b", "é", "😀", ".", "a*", "b*", "é*", ".*", "*"]),
                              min_size=1, max_size=2, unique=True), min_size=1, max_size=4)
REPEATS, ANY_CHARACTER = st.sampled_from([0, 1, 2, 20]), st.sampled_from(CHARACTERS)
EDITS, EDIT_WIDTHS, FEW_CHARACTERS = st.integers(0, 3), st.integers(0, 1), st.text(CHARACTERS, max_size=2)


@st.composite
def long_pattern_and_text(draw):
    """A pattern of one to four words of positions, in stretches of a few elements each (so that some words
    lack some literals), and a text spelled from it (starred elements taken a few times, or many, "." as any
    character), then edited a little so that it may no longer match."""
    size = draw(LONG_SIZES)
    stretches = [st.sampled_from(stretch) for stretch in draw(STRETCHES)]
    pattern = "".join(draw(stretches[i * len(stretches) // size]) for i in range(size))
    text = []
    for c, starred in elements(pattern):
        for _ in range(draw(REPEATS) if starred else 1):
            text.append(draw(ANY_CHARACTER) if c == "." else c)
    for _ in range(draw(EDITS)):
        at = draw(st.integers(0, len(text)))
        text[at:at + draw(EDIT_WIDTHS)] = draw(FEW_CHARACTERS | st.sampled_from(pattern))
    return pattern, "".join(text)


@settings(max_examples=300, deadline=None)
@given(long_pattern_and_text())
def test_long_regex_against_a_character_matcher(pattern_and_text):
    pattern, text = pattern_and_text
    assert Regex(pattern).is_match(text) is reference_match(pattern, text)


def test_a_regex_can_be_reused():
    regex = Regex(".*x")
    assert [regex.is_match(t) for t in ["x", "", "abx", "abc", "é" * 50 + "x"]] == [True, False, True, False, True]


# --- no input crashes the interpreter --------------------------------------------


def test_long_epsilon_chain_and_wide_state():
    n = 10**6
    chain = NFA(State(0), [State(n)])
    list(map(chain.add_transition, map(State, range(n)), repeat(EPS), map(State, range(1, n + 1))))
    assert chain.is_accepted("") and not chain.is_accepted("a")
    assert len(chain.epsilon_closure([State(0)])) == n + 1
    m = 300_000
    wide = NFA(State(0), [State(m)])
    list(map(wide.add_transition, repeat(State(0), m), repeat(EPS), map(State, range(1, m + 1))))
    assert len(wide.epsilon_closure([State(0)])) == m + 1 and wide.is_accepted("")


def test_long_input():
    nfa = nfa_of(0, [1], [(0, "a", 0), (0, "b", 1)])
    assert nfa.is_accepted("a" * 10**6 + "b") and not nfa.is_accepted("a" * 10**6)


@pytest.mark.parametrize("pattern, text, expected", [
    ("a" * 10**6, "a" * 10**6, True),
    ("a" * 10**6, "a" * (10**6 - 1), False),
    ("a*" * 500_000, "", True),
    ("a*" * 500_000, "b", True),
    ("a*" * 30 + "b", "a" * 30, False),
    ("a*" * 2000 + "b", "a" * 2000, False),
    (".*x", "y" * 10**6, False),
    (".*x", "y" * 10**6 + "x", True),
    (".*xyz", "xy" * 500_000 + "xyz", True),
    (".*é", "e" * 10**6 + "é", True),
    ("a.*b.*c", "a" + "b" * 10**6, False),
    ("a*" * 100 + "b", "a" * 10**6 + "b", True),
    ("a*" * 100 + "b", "a" * 10**6 + "c", False),
    (".*" + "ab" * 100 + "c", "ab" * 10**4 + "c", True),
    (".*" + "ab" * 100 + "c", "ab" * 99 + "c" + "ab" * 10**4, False),
    ("." * 100 + "é*x", "é" * 10**6 + "x", True),
    # a literal that some other word of the pattern has matches nothing in a word without it
    ("a" + "b" * 70 + "c", "a" + "b" * 65 + "a" + "b" * 4 + "c", False),
    ("é" + "😀" * 70, "é" + "😀" * 65 + "é" + "😀" * 4, False),
])
def test_long_patterns_and_texts(pattern, text, expected):
    assert Regex(pattern).is_match(text) is expected


def slow_regex():
    Regex(".*" + "ab" * 200_000 + "c").is_match("ab" * 200_000)


def slow_run():
    n = 20_000
    nfa = nfa_of(0, [], [(0, "a", 0)])
    list(map(nfa.add_transition, map(State, range(n)), repeat(EPS), map(State, range(1, n + 1))))
    nfa.is_accepted("a" * 10**6)


@pytest.mark.parametrize("run", [slow_regex, slow_run])
def test_long_runs_can_be_interrupted(run):
    class Stop(Exception):
        pass

    def stop(*_):
        raise Stop

    previous = signal.signal(signal.SIGALRM, stop)
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.2)
        with pytest.raises(Stop):
            run()
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)


@pytest.mark.skipif(UNDER_ASAN, reason="ASan reserves its own address space")
def test_running_out_of_memory_raises_memory_error():
    code = """
        import resource, quillmere
        pattern = "a" * 60_000_000
        # a little more than the process holds now: not enough for the pattern's positions
        limit = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize() + 64 * 1024**2
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        try:
            quillmere.Regex(pattern)
        except MemoryError:
            print("MemoryError")
        print(quillmere.Regex("a").is_match("a"))
    """
    result = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                            timeout=120, env={**os.environ})
    assert result.returncode == 0, result.stderr
    assert result.stdout == "MemoryError\nTrue\n"
