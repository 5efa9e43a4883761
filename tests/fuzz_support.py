"""What the fuzzer knows: every export with its parameters by kind, strategies for
those kinds (valid values, values at every boundary, hostile objects and anything
at all), the oracle every call must pass, and plain Python models of the classes
whose results it checks.
"""

import gc
import math
import os
import threading
from collections import deque
from dataclasses import dataclass, field
from functools import cache

from hypothesis import settings
from hypothesis import strategies as st

import quillmere
from support import (
    I32_MAX, I32_MIN, U64_MAX, UNDER_ASAN, FloatHook, Hook, IndexHook, Items, NumberHook, Panic, interval_class,
    panic_type,
)

LONG = os.environ.get("QUILLMERE_LONG") == "1"


def budget(examples):
    """Examples for one fuzz test: a bounded CI budget (less under the sanitizer), far more with --long."""
    if LONG:
        return examples * 50
    return max(1, examples // 2) if UNDER_ASAN else examples


def fuzz_settings(examples, **kwargs):
    """No example database in CI; a long local run keeps the default one (.hypothesis/, which git ignores)."""
    if not LONG:
        kwargs["database"] = None
    return settings(max_examples=budget(examples), deadline=None, **kwargs)


# --- parameter kinds ------------------------------------------------------------

I32, U32, U64, SIZE, PRIME, F64 = "i32", "u32", "u64", "size", "prime", "f64"
TEXT, CHAR = "text", "char"
INTS, UINTS, CODES, FLOATS, TABLEAU, POINTS = "[i32]", "[u32]", "[u16]", "[f64]", "[[f64]]", "[(f64, f64)]"
STRS, STATE, STATES, SYMBOL = "list[str]", "State", "[State]", "Symbol"


@dataclass(frozen=True)
class Signature:
    params: tuple = ()  # (name, kind) pairs in declaration order
    shared: bool = False  # a query: borrows the receiver for shared use

    @property
    def names(self):
        return [name for name, _ in self.params]


def sig(*params, shared=False):
    return Signature(tuple(params), shared)


def query(*params):
    return sig(*params, shared=True)


@dataclass(frozen=True)
class Class:
    constructor: Signature | None
    methods: dict = field(default_factory=dict)


STACK = Class(sig(), {"push": sig(("item", None)), "pop": sig(), "peek": query(), "is_empty": query(),
                      "size": query(), "print": query()})
QUEUE = Class(sig(), {**STACK.methods, "len": query()})


def stack_of(kind):
    return Class(sig(), {name: Signature(tuple((p, kind) for p, _ in s.params), s.shared)
                         for name, s in STACK.methods.items()})


def queue_of(kind):
    return Class(sig(), {name: Signature(tuple((p, kind) for p, _ in s.params), s.shared)
                         for name, s in QUEUE.methods.items()})


TRIE = Class(sig(), {"insert": sig(("key", TEXT), ("value", TEXT)), "search": query(("key", TEXT)),
                     "keys_with_prefix": query(("prefix", TEXT))})

# Every class of the module, in registration order, and the unregistered Interval.
CLASSES = {
    "UnionFind": Class(sig(("n", SIZE)), {"find": sig(("x", U64)), "union": sig(("x", U64), ("y", U64)),
                                          "same_set": sig(("x", U64), ("y", U64))}),
    "StackI32": stack_of(I32),
    "StackF64": stack_of(F64),
    "QueueI32": queue_of(I32),
    "QueueF64": queue_of(F64),
    "Heap": Class(sig(), {"push": sig(("value", I32)), "pop": sig(), "heapify": sig(("data", INTS)),
                          "heapsort": sig(), "as_list": query(), "sift_up": sig(), "sift_down": sig(),
                          "sift_down_from": sig(("idx", U64))}),
    "BinarySearchTree": Class(sig(), {"insert": sig(("value", I32)), "search": query(("value", I32))}),
    "PriorityQueue": Class(sig(), {"push": sig(("value", I32)), "pop": sig(), "peek": query(), "len": query(),
                                   "is_empty": query()}),
    "BTree": Class(sig(("degree", U64)), {"is_empty": query(), "insert": sig(("key", I32)),
                                          "search": query(("key", I32))}),
    "LineSegment": Class(sig(("startx", F64), ("starty", F64), ("endx", F64), ("endy", F64)),
                         {"length": query(), "midpoint": query()}),
    "KdTree": Class(sig(("dimensions", U64)), {"insert": sig(("point", FLOATS))}),
    "IntervalTree": Class(sig(), {"insert": sig(("start", I32), ("end", I32)),
                                  "search": query(("start", I32), ("end", I32))}),
    "Graph": Class(sig(), {"add_edge": sig(("src", TEXT), ("dst", TEXT)), "dfs": query(("start", TEXT)),
                           "bfs": query(("start", TEXT))}),
    "Digraph": Class(sig(), {"add_edge": sig(("u", U64), ("v", U64)), "dfs": query(("start", U64)),
                             "bfs": query(("start", U64)), "topological_sort": query(),
                             "kosaraju_sharir": query()}),
    "WeightedGraph": Class(sig(), {
        "add_edge": sig(("from_node", I32), ("to_node", I32), ("weight", I32)),
        "dijkstra": query(("start", I32), ("end", I32)), "bellman_ford": query(("start", I32), ("end", I32)),
        "prim": query(), "kruskal": query(), "ford_fulkerson": sig(("source", I32), ("sink", I32)),
        "bfs_find_path": query(("source", I32), ("sink", I32))}),
    "SuffixArray": Class(sig(("text", TEXT)), {"get_suffix_array": query(), "search": query(("pattern", TEXT))}),
    "RWayTrie": TRIE,
    "TernarySearchTrie": TRIE,
    "NFA": Class(sig(("start_state", STATE), ("accept_states", STATES)), {
        "add_state": sig(("state", STATE)), "add_transition": sig(("from", STATE), ("py_symbol", SYMBOL), ("to", STATE)),
        "epsilon_closure": query(("states", STATES)), "move_states": query(("states", STATES), ("py_symbol", SYMBOL)),
        "is_accepted": query(("input", TEXT))}),
    "Symbol": Class(None, {"__repr__": query()}),
    "State": Class(sig(("id", U64))),
    "Regex": Class(sig(("pattern", TEXT)), {"is_match": query(("text", TEXT))}),
    "Simplex": Class(sig(("tableau", TABLEAU)), {"solve": sig()}),
    "Interval": Class(sig(("start", I32), ("end", I32)), {"__repr__": query()}),
}

# Every module function in registration order, and the static methods of Symbol.
SORT = sig(("arr", INTS))
TWO_TEXTS = sig(("text", TEXT), ("pattern", TEXT))
FUNCTIONS = {
    "Binary_search": sig(("array", INTS), ("target", I32)),
    "Selection": SORT, "Insertion": SORT, "Shell": SORT, "Quick": SORT, "Merge": SORT,
    "Knuth": sig(("data", INTS)),
    "Convex_hull": sig(("points", POINTS)),
    "Heapsort": sig(("data", INTS)),
    "MsdRadix": sig(("strings", STRS)),
    "LsdRadix": sig(("arr", UINTS)),
    "RadixQuicksort": sig(("arr_py", STRS)),
    "BrutalForceSearch": TWO_TEXTS, "KMPSearch": TWO_TEXTS, "BoyerMooreSearch": TWO_TEXTS,
    "RabinKarpSearch": sig(("text", TEXT), ("pattern", TEXT), ("prime", PRIME)),
    "HuffmanCodes": sig(("input", TEXT)),
    "RunLengthEncode": sig(("s", TEXT)), "RunLengthDecode": sig(("s", TEXT)),
    "LZWCompress": sig(("input", TEXT)),
    "LZWDecompress": sig(("compressed", CODES)),
    "Symbol.epsilon": sig(),
    "Symbol.char": sig(("c", CHAR)),
}


INTERVAL = interval_class()


def resolve(name):
    if name == "Interval":
        return INTERVAL
    owner, _, attribute = name.partition(".")
    found = getattr(quillmere, owner)
    return getattr(found, attribute) if attribute else found


PANIC = panic_type()


# --- the oracle -------------------------------------------------------------------

BORROW_ERRORS = {"Already borrowed", "Already mutably borrowed"}


def outcome(call):
    """Runs call(); returns (True, result) or (False, error). A call may only return, raise
    an Exception, or raise the panic exception with a message; anything else fails here."""
    try:
        return True, call()
    except Exception as error:  # noqa: BLE001 - every Exception is an allowed answer
        return False, error
    except PANIC as error:
        assert len(error.args) == 1 and isinstance(error.args[0], str) and error.args[0], error.args
        return False, error
    except HookExit as error:
        return False, error


def answers(call):
    """A query on an object after any earlier error: it must answer, and never find the
    object still borrowed."""
    ok, result = outcome(call)
    if not ok:
        assert not (type(result) is RuntimeError and str(result) in BORROW_ERRORS), result
    return ok, result


def shape_error(signature, positional, keywords):
    """Whether the interpreter-facing argument matching must refuse this call shape."""
    names = signature.names
    if not names:
        return positional > 0 or bool(keywords)
    if positional > len(names):
        return True
    filled = set(names[:positional])
    for key in keywords:
        if key not in names or key in filled:
            return True
        filled.add(key)
    return filled != set(names)


# --- hostile objects ----------------------------------------------------------------

class Effects:
    """What a hook does before it answers: call back into the object under test, call the
    module again, raise the panic exception, collect garbage, or change a container."""

    def __init__(self, actions):
        self.actions = list(actions)
        self.log = []  # (method name, error text or None) of each call back

    def __call__(self):
        for action in self.actions:
            action(self)


class IterItems(Items):
    """Items that iterate through __iter__, which may raise or return a non-iterator."""

    def __init__(self, items, iterator="items", **kwargs):
        super().__init__(items, **kwargs)
        self.iterator = iterator

    def __iter__(self):
        if self.iterator == "raise":
            raise RuntimeError("no iteration today")
        if self.iterator == "non-iterator":
            return 42
        if self.iterator == "generator":
            return (self[i] for i in range(len(self.items)))
        return iter(self.items)


class OnlyIter:
    """Iterable but no sequence."""

    def __init__(self, items):
        self.items = items

    def __iter__(self):
        return iter(self.items)


class StrSub(str):
    pass


class ListSub(list):
    def __iter__(self):
        return iter(reversed(self))

    def __len__(self):
        return 10**12


class TupleSub(tuple):
    pass


class FloatSub(float):
    pass


class IntSub(int):
    def __index__(self):
        raise ValueError("never asked")


class Current:
    """The object under test and its class, for hooks that call back into it; None while a
    module function is under test, whose hooks call the module again instead."""

    target = None
    cls = None


def call_back(choice):
    """An effect: calls a method of the object under test (or a module function) with
    valid arguments, noting whether the borrow flag refused it."""
    def action(effects):
        if Current.cls is None:
            name = ["Quick", "HuffmanCodes", "RunLengthEncode"][choice % 3]
            owner, signature = quillmere, FUNCTIONS[name]
        else:
            methods = [name for name in Current.cls.methods if not name.startswith("__")]
            if not methods:
                return
            name = methods[choice % len(methods)]
            owner, signature = Current.target, Current.cls.methods[name]
        try:
            getattr(owner, name)(*default_args(signature))
            effects.log.append((name, None))
        except Exception as error:  # noqa: BLE001 - a refused call back is the point
            effects.log.append((name, str(error)))
    return action


def call_back_from_a_thread(choice):
    """The same from another thread, while this one waits: the borrow flag holds across threads."""
    def action(effects):
        thread = threading.Thread(target=call_back(choice), args=(effects,))
        thread.start()
        thread.join()
    return action


def raise_panic(effects):
    raise PANIC("panic raised by a hook")


def collect_garbage(effects):
    gc.collect()


def clear(container):
    def action(effects):
        container.clear()
    return action


def grow(container):
    def action(effects):
        if len(container) < 25:
            container.append(0)
    return action


class HookExit(BaseException):
    """Raised by a hook: no Exception, so it must pass through every call unchanged."""


class HostileMessage:
    """An exception's argument whose text calls back into the object under test, then fails."""

    def __str__(self):
        if Current.target is not None:
            call_back(0)(Effects([]))
        raise ValueError("no text for this message")


# --- strategies ---------------------------------------------------------------------

INT_EDGES = [0, 1, -1, 2, I32_MAX, I32_MAX + 1, I32_MIN, I32_MIN - 1, 2**32 - 1, 2**32, 2**16 - 1, 2**16,
             2**56, 2**56 + 1, 2**63 - 1, 2**63, -(2**63), -(2**63) - 1, U64_MAX, 2**64, -(2**64), 2**200, -(2**200)]
FLOAT_EDGES = [0.0, -0.0, 1.0, -1.0, math.nan, -math.nan, math.inf, -math.inf, 5e-324, -5e-324, 2.2250738585072014e-308,
               1.7976931348623157e308, 2.0**31, 2.0**63, 2.0**64, 0.1]
TEXT_EDGES = ["", "\0", "a", "ab", "aa", "\U0001f600", "e\u0301", "\ud800", "x\udfffy", "é", "\u00ff", "\uffff",
              "a*", ".*", "**", "*a", "0", "a9", "9a", "\n", "a" * 300]


ERRORS = [(TypeError, "hook type error"), (ValueError, "hook value error"), (OverflowError, "hook overflow"),
          (RuntimeError, "Already borrowed"), (MemoryError, "hook memory"), (ArithmeticError, "hook arithmetic"),
          (type("CustomTypeError", (TypeError,), {}), "custom type error"), (TypeError, HostileMessage()),
          (HookExit, "hook exit")]

ints = st.one_of(st.integers(-3, 10), st.sampled_from(INT_EDGES), st.integers())
floats = st.one_of(st.sampled_from(FLOAT_EDGES), st.floats(), st.integers(-5, 5).map(float))
texts = st.one_of(st.sampled_from(TEXT_EDGES), st.text(max_size=12),
                  st.text(alphabet="ab\0é\U0001f600\ud800", max_size=12))

I32S = st.one_of(st.integers(-3, 10), st.sampled_from([I32_MIN, I32_MAX, 0, -1]), st.integers(I32_MIN, I32_MAX))
U64S = st.one_of(st.integers(0, 10), st.sampled_from([U64_MAX, 2**63, 2**63 - 1, 2**32, 2**31]), st.integers(0, U64_MAX))
# A size allocates that many entries: small, or beyond any memory, never in between. Under
# the sanitizer a failed allocation aborts rather than throwing, so there only the sizes
# refused before allocating count as beyond.
BEYOND_MEMORY = 2**60 if UNDER_ASAN else 2**44
SIZES = st.one_of(st.integers(0, 12),
                  st.sampled_from([size for size in [2**44, 2**59, 2**60, 2**61, U64_MAX] if size >= BEYOND_MEMORY]))
PRIMES = st.one_of(st.sampled_from([0, 1, 2, 101, 2**31 - 1, 2**56, 2**56 + 1, 2**61 - 1, U64_MAX]), st.integers(0, U64_MAX))
F64S = st.one_of(st.integers(-5, 5).map(float), st.sampled_from(FLOAT_EDGES), st.floats())
CHARS = st.one_of(st.characters(), st.sampled_from(["", "ab", "\ud800", "\0", "*", "."]))
STATE_OBJECTS = st.builds(quillmere.State, st.integers(0, 6))
SYMBOL_OBJECTS = st.one_of(st.builds(quillmere.Symbol.epsilon), st.sampled_from("ab.é").map(quillmere.Symbol.char))


def latin1_codes():
    return st.text(alphabet=st.characters(max_codepoint=255), max_size=30).map(quillmere.LZWCompress)


VALID = {
    I32: I32S,
    U32: st.one_of(st.integers(0, 10), st.integers(0, 2**32 - 1)),
    U64: U64S,
    SIZE: SIZES,
    PRIME: PRIMES,
    F64: F64S,
    TEXT: texts,
    CHAR: CHARS,
    INTS: st.lists(I32S, max_size=12),
    UINTS: st.lists(st.one_of(st.integers(0, 1000), st.integers(0, 2**32 - 1)), max_size=12),
    CODES: st.one_of(latin1_codes(), st.lists(st.one_of(st.integers(0, 300), st.just(65535)), max_size=12)),
    FLOATS: st.lists(F64S, max_size=4),
    TABLEAU: st.integers(0, 5).flatmap(lambda n: st.lists(st.lists(F64S, min_size=n, max_size=n), max_size=5)),
    POINTS: st.lists(st.tuples(F64S, F64S), max_size=10),
    STRS: st.lists(texts, max_size=8),
    STATE: STATE_OBJECTS,
    STATES: st.lists(STATE_OBJECTS, max_size=5),
    SYMBOL: SYMBOL_OBJECTS,
}

# Defaults for calls that only need some valid value: queries after an error, call backs.
DEFAULTS = {
    I32: 1, U32: 1, U64: 1, SIZE: 3, PRIME: 101, F64: 1.5, TEXT: "ab", CHAR: "a", INTS: [3, 1, 2], UINTS: [3, 1],
    CODES: [97, 98], FLOATS: [1.0, 2.0], TABLEAU: [[1.0, 1.0, 4.0], [-1.0, -1.0, 0.0]], POINTS: [(0.0, 0.0), (1.0, 1.0)],
    STRS: ["b", "a"],
}


def default(kind):
    if kind == STATE:
        return quillmere.State(0)
    if kind == STATES:
        return [quillmere.State(0)]
    if kind == SYMBOL:
        return quillmere.Symbol.char("a")
    return DEFAULTS[kind]


def default_args(signature):
    return [default(kind) for _, kind in signature.params]


def instances():
    """Instances of the module's own classes, for parameters that want something else."""
    makers = [lambda: quillmere.StackI32(), lambda: quillmere.UnionFind(2), lambda: quillmere.State(1),
              lambda: quillmere.Symbol.epsilon(), lambda: quillmere.Regex("a*"), lambda: quillmere.LineSegment(0, 0, 1, 1),
              lambda: quillmere.RWayTrie(), lambda: INTERVAL(3, 4)]
    return st.sampled_from(makers).map(lambda make: make())


def generators(values):
    return st.lists(values, max_size=4).map(lambda items: (item for item in items))


def anything():
    """Any value at all, nested a little."""
    scalars = st.one_of(
        st.none(), st.booleans(), ints, floats, texts, st.binary(max_size=6), st.builds(bytearray, st.binary(max_size=4)),
        st.complex_numbers(max_magnitude=10), st.just(object()), st.sampled_from([Ellipsis, NotImplemented, int, type]),
        st.builds(range, st.integers(-3, 5), st.integers(-3, 5)), instances(),
        st.sampled_from([quillmere.Quick, quillmere.StackI32, quillmere.__all__]),
        st.builds(StrSub, texts), st.builds(FloatSub, floats), st.builds(IntSub, st.integers(-3, 3)),
    )
    return st.recursive(scalars, lambda inner: st.one_of(
        st.lists(inner, max_size=4), st.tuples(inner), st.tuples(inner, inner), st.tuples(inner, inner, inner),
        st.frozensets(st.integers(-3, 3), max_size=3), st.dictionaries(st.integers(-3, 3), inner, max_size=3),
        generators(inner), st.builds(ListSub, st.lists(inner, max_size=3)), st.builds(TupleSub, st.lists(inner, max_size=3)),
    ), max_leaves=6)


EFFECTS = st.lists(st.one_of(st.just(raise_panic), st.just(collect_garbage), st.integers(0, 60).map(call_back),
                             st.integers(0, 60).map(call_back_from_a_thread)), min_size=1, max_size=2).map(Effects)
MAYBE_EFFECTS = st.none() | EFFECTS


def answers_for(values):
    """What a hook answers: a value, an error, or a different answer each time it is asked."""
    single = st.one_of(values, st.sampled_from(ERRORS), st.sampled_from([None, "7", 2.5, True, 2**70]))
    return st.one_of(single, st.lists(single, min_size=2, max_size=3))


def number_hooks(kind):
    hooks = [IndexHook, NumberHook] + ([FloatHook] if kind == F64 else [])
    return st.builds(lambda cls, answer, effect: cls(answer, effect), st.sampled_from(hooks), answers_for(VALID[kind]),
                     MAYBE_EFFECTS)


def set_or_dict(items):
    try:
        return set(items) if len(items) % 2 else dict.fromkeys(items)
    except TypeError:
        return {}


def self_changing_lists(item_values):
    """A list one of whose items empties or grows the list while it is being converted."""
    def build(items, index, change, answer, effect):
        container = list(items)
        actions = [change(container)] + (effect.actions if effect is not None else [])
        container.insert(min(index, len(container)), NumberHook(answer, Effects(actions)))
        return container
    return st.builds(build, st.lists(item_values, max_size=5), st.integers(0, 5), st.sampled_from([clear, grow]),
                     answers_for(st.integers(-3, 3)), MAYBE_EFFECTS)


def sequences_near(item_values):
    """Sequences of valid items in hostile containers, or with hostile items in them."""
    items = st.lists(item_values, max_size=6)
    return st.one_of(
        st.builds(tuple, items), st.builds(TupleSub, items), st.builds(ListSub, items),
        st.builds(lambda xs, n, f, e: Items(xs, length=n, fail_at=f, effect=e), items,
                  st.none() | st.sampled_from([0, 10**15, -1, 2**63, (ValueError, "bad len")]), st.none() | st.integers(0, 3),
                  MAYBE_EFFECTS),
        st.builds(lambda xs, how, e: IterItems(xs, iterator=how, effect=e), items,
                  st.sampled_from(["items", "raise", "non-iterator", "generator"]), MAYBE_EFFECTS),
        st.builds(OnlyIter, items), generators(item_values), items.map(set_or_dict),
        self_changing_lists(item_values),
    )


def near(kind):
    """Values of about the right shape that are hostile in some way."""
    if kind in (I32, U32, U64, SIZE, PRIME, F64):
        return number_hooks(kind)
    if kind in (TEXT, CHAR):
        return st.one_of(st.builds(StrSub, VALID[kind]), st.sampled_from(["\ud800", "a\udfff", b"ab", bytearray(b"a")]))
    if kind in (INTS, UINTS, CODES):
        item = {INTS: I32S, UINTS: st.integers(0, 2**32 - 1), CODES: st.integers(0, 300)}[kind]
        return sequences_near(st.one_of(item, number_hooks(I32), st.sampled_from(INT_EDGES)))
    if kind == FLOATS:
        return sequences_near(st.one_of(F64S, number_hooks(F64)))
    if kind == TABLEAU:
        return sequences_near(VALID[FLOATS] | sequences_near(F64S))
    if kind == POINTS:
        return sequences_near(st.one_of(
            st.tuples(F64S, F64S), st.builds(TupleSub, st.lists(F64S, min_size=2, max_size=2)), st.tuples(F64S),
            st.tuples(F64S, F64S, F64S), st.lists(F64S, min_size=2, max_size=2), st.tuples(number_hooks(F64), F64S)))
    if kind == STRS:
        return st.one_of(st.builds(ListSub, st.lists(texts, max_size=4)),
                         st.lists(st.one_of(texts, st.builds(StrSub, texts), ANYTHING), max_size=4),
                         sequences_near(texts))
    if kind in (STATE, SYMBOL):
        return st.one_of(instances(), VALID[STATE], VALID[SYMBOL])
    if kind == STATES:
        return sequences_near(st.one_of(STATE_OBJECTS, instances()))
    raise AssertionError(kind)


def safe_size(value):
    """A size that allocates little or is refused at once: never gigabytes."""
    return not (isinstance(value, int) and 12 < value < BEYOND_MEMORY)


ANYTHING = anything()
SELF = object()  # stands for the object under test among the arguments
ARGUMENTS = {kind: st.one_of(VALID[kind], near(kind), ANYTHING.filter(safe_size) if kind == SIZE else ANYTHING)
             for kind in VALID}


@dataclass
class Call:
    args: list
    kwargs: dict
    malformed: bool  # the argument matching must refuse it

    def __repr__(self):
        return f"Call(*{self.args!r}, **{self.kwargs!r})"


@st.composite
def calls(draw, signature, target=None):
    """Arguments for one call: usually valid, often hostile, sometimes anything at all
    (the target itself included); mostly well formed, sometimes with too many or too few,
    keywords that repeat a positional one or name nothing."""
    names = signature.names
    argument = (lambda kind: ARGUMENTS[kind]) if target is None else (lambda kind: ARGUMENTS[kind] | st.just(SELF))
    values = [draw(argument(kind)) for _, kind in signature.params]
    values = [target if value is SELF else value for value in values]
    positional = len(values)
    keywords = {}
    shape = draw(st.sampled_from(["positional", "positional", "keywords", "mixed", "malformed"]))
    if shape in ("keywords", "mixed") and names:
        positional = 0 if shape == "keywords" else draw(st.integers(0, len(names)))
        keywords = dict(zip(names[positional:], values[positional:]))
    elif shape == "malformed":
        positional = draw(st.integers(0, len(names) + 2))
        values = values + [draw(ANYTHING) for _ in range(positional - len(values))]
        chosen = draw(st.lists(st.sampled_from(names + ["bogus", "self", "n" * 40]), unique=True, max_size=3))
        keywords = {key: draw(ANYTHING) for key in chosen}
    args = values[:positional]
    return Call(args, keywords, shape_error(signature, len(args), keywords))


# --- plain Python models ----------------------------------------------------------------

class StackModel:
    def __init__(self):
        self.items = []

    def push(self, item):
        self.items.append(item)

    def pop(self):
        return self.items.pop() if self.items else None

    def peek(self):
        return self.items[-1] if self.items else None

    def is_empty(self):
        return not self.items

    def size(self):
        return len(self.items)


class QueueModel(StackModel):
    def __init__(self):
        self.items = deque()

    def pop(self):
        return self.items.popleft() if self.items else None

    def peek(self):
        return self.items[0] if self.items else None

    len = StackModel.size


class PriorityQueueModel(StackModel):
    def pop(self):
        if not self.items:
            return None
        self.items.remove(least := min(self.items))
        return least

    def peek(self):
        return min(self.items) if self.items else None

    len = StackModel.size


class SearchTreeModel:
    def __init__(self, degree=None):
        self.values = set()

    def insert(self, value):
        self.values.add(value)

    def search(self, value):
        return value in self.values

    def is_empty(self):
        return not self.values


class TrieModel:
    def __init__(self):
        self.entries = {}

    def insert(self, key, value):
        self.entries[key] = value

    def search(self, key):
        return self.entries.get(key)

    def keys_with_prefix(self, prefix):
        return {key: value for key, value in self.entries.items() if key.startswith(prefix)}


class TernaryTrieModel(TrieModel):
    """Keys are characters; the empty key has no place (and is never found)."""

    def insert(self, key, value):
        if not key:
            raise Panic("called `Option::unwrap()` on a `None` value")
        super().insert(key, value)


# --- arguments whose conversion is known, for the models ----------------------------

@dataclass(frozen=True)
class Refused:
    """The conversion must refuse the argument with this exception type (PANIC included)."""
    error: type


def first_answer(hook):
    return hook.answer[0] if isinstance(hook.answer, list) else hook.answer


def convert(kind, value):
    """What the conversion of a parameter of this kind makes of `value`: the native value
    as Python sees it, or Refused."""
    if isinstance(value, Hook):
        through_float = kind == F64 and not isinstance(value, IndexHook)
        if isinstance(value, FloatHook) and not through_float:  # no __index__ to ask
            return Refused(TypeError)
        if value.effect is not None and raise_panic in value.effect.actions:
            return Refused(PANIC)
        answer = first_answer(value)
        if isinstance(answer, tuple):  # a TypeError whose text cannot be made fails as making it failed
            return Refused(ValueError if isinstance(answer[1], HostileMessage) else answer[0])
        if through_float:
            return answer if type(answer) is float else Refused(TypeError)
        return convert(kind, answer) if type(answer) is int else Refused(TypeError)
    if kind in (I32, U64, SIZE):
        if not isinstance(value, int):
            return Refused(TypeError)
        low, high = (I32_MIN, I32_MAX) if kind == I32 else (0, U64_MAX)
        return int(value) if low <= value <= high else Refused(OverflowError)
    if kind == F64:
        if isinstance(value, float):
            return float(value)
        if not isinstance(value, int):
            return Refused(TypeError)
        try:
            return float(value)
        except OverflowError:
            return Refused(OverflowError)
    if kind == TEXT:
        if not isinstance(value, str):
            return Refused(TypeError)
        try:
            value.encode()
        except UnicodeEncodeError:
            return Refused(UnicodeEncodeError)
        return str(value)
    if kind == INTS:
        if isinstance(value, str) or isinstance(value, (dict, set, frozenset, OnlyIter)) or value is None:
            return Refused(TypeError)
        converted = []
        for item in items_of(value):
            result = item if isinstance(item, Refused) else convert(I32, item)
            if isinstance(result, Refused):
                return result
            converted.append(result)
        return converted
    raise AssertionError(kind)


def items_of(sequence):
    """The items a conversion meets, in order, with a Refused where iteration itself fails."""
    if type(sequence) in (list, tuple):
        return list(sequence)
    if isinstance(sequence, IterItems) and sequence.iterator != "generator":
        return {"raise": [Refused(RuntimeError)], "non-iterator": [Refused(TypeError)]}.get(
            sequence.iterator, list(sequence.items))
    if isinstance(sequence, Items):
        items = list(sequence.items)
        if sequence.fail_at is not None and sequence.fail_at <= len(items):
            return items[:sequence.fail_at] + [Refused(ValueError)]
        return items
    raise AssertionError(type(sequence))


@cache
def typed(kind):
    """Arguments for `convert`: plain values, values of other types, and hooks whose
    answers and effects are known."""
    values = {I32: st.one_of(I32S, st.sampled_from(INT_EDGES)), U64: st.one_of(U64S, st.sampled_from(INT_EDGES)),
              SIZE: st.one_of(st.integers(0, 12), st.sampled_from([-1, 2**64, 2**70])),
              F64: st.one_of(F64S, st.sampled_from([0, -3, 2**1030]))}
    if kind in values:
        answers = st.one_of(values[kind], st.sampled_from(ERRORS), st.sampled_from([None, "7", 2.5]))
        hooks = st.builds(lambda cls, answer, effect: cls(answer, effect), st.sampled_from([IndexHook, NumberHook, FloatHook]),
                          answers, MAYBE_EFFECTS)
        others = st.sampled_from([None, "3", b"1", 1.5, True, False, [1], FloatSub(2.0), IntSub(2)])
        return st.one_of(values[kind], values[kind], hooks, others)
    if kind == TEXT:
        return st.one_of(texts, texts.map(StrSub), st.sampled_from([None, 3, b"ab", ["a"]]))
    if kind == INTS:
        items = st.lists(typed(I32), max_size=6)
        return st.one_of(items, items.map(tuple), st.sampled_from(["12", None, {1: 2}, {1}]),
                         st.builds(lambda xs, f: Items(xs, length=10**15, fail_at=f), items, st.none() | st.integers(0, 4)),
                         st.builds(lambda xs, how: IterItems(xs, iterator=how), items,
                                   st.sampled_from(["items", "raise", "non-iterator"])))
    raise AssertionError(kind)
