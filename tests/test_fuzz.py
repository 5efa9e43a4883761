"""A fuzzer over every export, driven by the table in fuzz_support.

Every call may only return, raise an Exception, or raise the panic exception with a
message; the process never dies; after any error an object still answers its queries.
Where a plain Python model exists, results are checked against it as well.

The example budget is bounded for CI; `pytest --long` runs fifty times as many.
"""

import contextlib
import copy
import gc
import itertools
import math
import pickle
import sys
import warnings
import weakref

import pytest
from hypothesis import given
from hypothesis import strategies as st
from hypothesis.stateful import (
    RuleBasedStateMachine, initialize, invariant, precondition, rule, run_state_machine_as_test,
)

import quillmere
from fuzz_support import (
    BORROW_ERRORS, CLASSES, F64, FUNCTIONS, I32, INTS, PANIC, SIZE, TEXT, U64, PriorityQueueModel, QueueModel, Refused,
    SearchTreeModel, StackModel, TernaryTrieModel, TrieModel, ANYTHING, ARGUMENTS, Current, answers, calls, convert,
    default_args, fuzz_settings, outcome, resolve, typed,
)
from support import (
    CLASS_NAMES, FUNCTION_NAMES, I32_MAX, I32_MIN, NONE_UNWRAP, U64_MAX, HeapModel, Hook, IndexHook, Items, Panic,
    UnionFindModel, byte_offsets, rle_decode, rle_encode,
)

ALL_NAMES = CLASS_NAMES + FUNCTION_NAMES


def test_the_table_covers_every_export():
    assert [name for name in itertools.chain(CLASSES, FUNCTIONS) if "." not in name and name != "Interval"] == ALL_NAMES
    assert quillmere.__all__ == ALL_NAMES
    for name, cls in CLASSES.items():
        assert all(hasattr(resolve(name), method) for method in cls.methods), name


@contextlib.contextmanager
def under_test(target, cls):
    """Hooks drawn for this call call back into `target`."""
    Current.target, Current.cls = target, cls
    try:
        yield
    finally:
        Current.target = Current.cls = None


def invoke(fn, call):
    """One fuzzed call under the oracle. Deprecation warnings (an __index__ answering a
    bool) are errors here, so they exercise one more error path."""
    with warnings.catch_warnings():
        warnings.simplefilter("error", DeprecationWarning)
        ok, result = outcome(lambda: fn(*call.args, **call.kwargs))
    if call.malformed:
        assert not ok and isinstance(result, TypeError), (call, result)
    return ok, result


# --- every class: random calls with random arguments ----------------------------------

def poke(obj):
    """Things Python may do with any object; each answers or raises an Exception."""
    actions = [
        lambda: repr(obj), lambda: str(obj), lambda: hash(obj), lambda: obj == obj, lambda: obj != 0, lambda: bool(obj),
        lambda: dir(obj), lambda: sys.getsizeof(obj), lambda: copy.copy(obj), lambda: copy.deepcopy(obj),
        lambda: pickle.dumps(obj), lambda: weakref.ref(obj), lambda: vars(obj), lambda: len(obj), lambda: iter(obj),
        lambda: setattr(obj, "extra", 1), lambda: setattr(obj, "__class__", int), lambda: delattr(obj, "extra"),
        lambda: obj.__reduce_ex__(2), lambda: type(obj)(), lambda: type(obj).__new__(type(obj)),
        lambda: object.__new__(type(obj)), lambda: type("Sub", (type(obj),), {}), lambda: gc.get_referents(obj),
    ]
    for action in actions:
        outcome(action)


class ClassMachine(RuleBasedStateMachine):
    """One object of one class under random calls. Subclassed per class below."""

    name = None

    def __init__(self):
        super().__init__()
        self.cls = CLASSES[self.name]
        self.type = resolve(self.name)
        self.obj = None

    def fresh(self):
        if self.name == "Symbol":
            return quillmere.Symbol.char("a")
        return self.type(*default_args(self.cls.constructor))

    def construct(self, data):
        if self.cls.constructor is None:  # refused whatever the arguments
            ok, error = invoke(self.type, data.draw(calls(FUNCTIONS["Symbol.char"])))
            assert not ok and type(error) is TypeError and str(error) == "No constructor defined"
            return None
        ok, result = invoke(self.type, data.draw(calls(self.cls.constructor)))
        if ok:
            assert type(result) is self.type
            return result
        return None

    @initialize(data=st.data())
    def build(self, data):
        self.obj = self.construct(data) or self.fresh()

    @rule(data=st.data())
    def rebuild(self, data):
        self.obj = self.construct(data) or self.obj

    def methods(self):
        return [name for name in self.cls.methods if name != "__repr__"]

    @precondition(lambda self: self.methods())
    @rule(data=st.data())
    def call_a_method(self, data):
        name = data.draw(st.sampled_from(self.methods()))
        call = data.draw(calls(self.cls.methods[name], target=self.obj))
        with under_test(self.obj, self.cls):
            invoke(getattr(self.obj, name), call)

    @precondition(lambda self: self.methods())
    @rule(data=st.data())
    def call_unbound_with_another_receiver(self, data):
        name = data.draw(st.sampled_from(self.methods()))
        receiver = data.draw(ANYTHING)
        if type(receiver) is self.type:
            return
        ok, error = outcome(lambda: getattr(self.type, name)(receiver, *default_args(self.cls.methods[name])))
        assert not ok and isinstance(error, TypeError), error

    @rule()
    def poke(self):
        poke(self.obj)

    @precondition(lambda self: self.name == "Interval")
    @rule(data=st.data(), attribute=st.sampled_from(["start", "end"]))
    def set_an_attribute(self, data, attribute):
        value = data.draw(ARGUMENTS[I32])
        expected = convert(I32, value)
        with warnings.catch_warnings():
            warnings.simplefilter("error", DeprecationWarning)
            ok, error = outcome(lambda: setattr(self.obj, attribute, value))
        if ok:
            assert getattr(self.obj, attribute) == expected
        ok, error = outcome(lambda: delattr(self.obj, attribute))
        assert not ok and type(error) is AttributeError and str(error) == "can't delete attribute"

    @invariant()
    def still_answers(self):
        if self.obj is None:
            return
        for name, signature in self.cls.methods.items():
            if signature.shared and name != "print":
                answers(lambda: getattr(self.obj, name)(*default_args(signature)))
        if self.name == "Interval":
            assert type(self.obj.start) is int and type(self.obj.end) is int


MACHINES = {name: type(f"{name}Machine", (ClassMachine,), {"name": name}) for name in CLASSES}


@pytest.mark.parametrize("name", CLASSES)
def test_random_calls_on_each_class(name):
    run_state_machine_as_test(MACHINES[name], settings=fuzz_settings(25, stateful_step_count=30))


# --- every function: random arguments, and results against a model -----------------------

SKIP = object()


def plain_ints(value, low=I32_MIN, high=I32_MAX):
    if type(value) in (list, tuple) and all(type(v) is int and low <= v <= high for v in value):
        return list(value)
    return None


def plain_text(value):
    if type(value) is not str:
        return None
    try:
        value.encode()
    except UnicodeEncodeError:
        return None
    return value


def plain_texts(value):
    if type(value) is not list or any(plain_text(v) is None or "\0" in v for v in value):
        return None
    return value


def sorted_ints(arr):
    values = plain_ints(arr)
    return SKIP if values is None else sorted(values)


def binary_search(array, target):
    values = plain_ints(array)
    if values is None or type(target) is not int or values != sorted(values):
        return SKIP
    return lambda found: (found is None) == (target not in values) and (found is None or values[found] == target)


def run_length(rule):
    return lambda s: SKIP if plain_text(s) is None else rule(s)


def lzw_compress(text):
    if plain_text(text) is None:
        return SKIP
    if max(map(ord, text), default=0) > 255:
        return Panic(NONE_UNWRAP)
    return lambda codes: quillmere.LZWDecompress(codes) == text and all(0 <= c < 2**16 for c in codes)


def huffman_codes(text):
    if plain_text(text) is None:
        return SKIP

    def check(codes):
        if set(codes) != set(text) or (len(codes) > 1 and not all(codes.values())):
            return False
        words = sorted(codes.values())
        return not any(b.startswith(a) for a, b in zip(words, words[1:]))
    return check


def texts_model(rule):
    def model(text, pattern, *rest):
        if plain_text(text) is None or plain_text(pattern) is None:
            return SKIP
        return rule(text, pattern, *rest)
    return model


def rabin_karp(text, pattern, prime):
    if type(prime) is not int or not 0 <= prime <= U64_MAX:
        return SKIP
    if prime == 0 and pattern and len(pattern.encode()) <= len(text.encode()):
        return Panic("attempt to calculate the remainder with a divisor of zero")
    return byte_offsets(text, pattern)


def symbol_char(c):
    if plain_text(c) is None or len(c) != 1:
        return SKIP
    return lambda symbol: repr(symbol) == f"Char({c})"


MODELS = {
    "Selection": sorted_ints, "Insertion": sorted_ints, "Shell": sorted_ints, "Quick": sorted_ints,
    "Merge": sorted_ints,
    "Heapsort": lambda data: SKIP if plain_ints(data) is None else sorted(data, reverse=True),
    "LsdRadix": lambda arr: SKIP if plain_ints(arr, 0, 2**32 - 1) is None else sorted(arr),
    "Knuth": lambda data: SKIP if plain_ints(data) is None else (lambda result: sorted(result) == sorted(data)),
    "Binary_search": binary_search,
    "MsdRadix": lambda strings: SKIP if plain_texts(strings) is None else sorted(strings),
    "RadixQuicksort": lambda arr_py: SKIP if plain_texts(arr_py) is None else sorted(arr_py),
    "RunLengthEncode": run_length(rle_encode),
    "RunLengthDecode": run_length(rle_decode),
    "LZWCompress": lzw_compress,
    "HuffmanCodes": huffman_codes,
    "BrutalForceSearch": texts_model(lambda t, p: t.encode().find(p.encode())),
    "BoyerMooreSearch": texts_model(lambda t, p: (lambda i: None if i < 0 else i)(t.encode().find(p.encode()))),
    "KMPSearch": texts_model(byte_offsets),
    "RabinKarpSearch": texts_model(rabin_karp),
    "Symbol.char": symbol_char,
    "Symbol.epsilon": lambda: (lambda symbol: repr(symbol) == "Epsilon"),
}


def model_expectation(name, call):
    """What the model says of a call, taken before the call (hooks may change the arguments)."""
    model = MODELS.get(name)
    if model is None or call.malformed:
        return SKIP
    given = dict(zip(FUNCTIONS[name].names, call.args)) | call.kwargs
    return model(*(given[name] for name in FUNCTIONS[name].names))


def check_model(expected, ok, result):
    if expected is SKIP:
        return
    if isinstance(expected, Panic):
        assert not ok and type(result) is PANIC and result.args[0] == str(expected), result
        return
    assert ok, result
    if callable(expected):
        assert expected(result), result
    else:
        assert result == expected


@pytest.mark.parametrize("name", FUNCTIONS)
@fuzz_settings(150)
@given(data=st.data())
def test_random_arguments_for_each_function(name, data):
    call = data.draw(calls(FUNCTIONS[name]), label="call")
    expected = model_expectation(name, call)
    ok, result = invoke(resolve(name), call)
    check_model(expected, ok, result)


# --- classes with a plain model: every result checked --------------------------------------

def same(a, b):
    if isinstance(a, float) and isinstance(b, float):
        return (math.isnan(a) and math.isnan(b)) or (a == b and math.copysign(1, a) == math.copysign(1, b))
    if isinstance(a, (list, tuple)) and isinstance(b, (list, tuple)):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return type(a) is type(b) and a == b


def stack_model_table(kind):
    return {"push": [kind], "pop": [], "peek": [], "is_empty": [], "size": []}


MODELLED = {
    "StackI32": (StackModel, [], stack_model_table(I32)),
    "StackF64": (StackModel, [], stack_model_table(F64)),
    "QueueI32": (QueueModel, [], stack_model_table(I32) | {"len": []}),
    "QueueF64": (QueueModel, [], stack_model_table(F64) | {"len": []}),
    "PriorityQueue": (PriorityQueueModel, [], {"push": [I32], "pop": [], "peek": [], "len": [], "is_empty": []}),
    "Heap": (HeapModel, [], {"push": [I32], "pop": [], "heapify": [INTS], "heapsort": [], "as_list": [],
                             "sift_up": [], "sift_down": [], "sift_down_from": [U64]}),
    "UnionFind": (UnionFindModel, [SIZE], {"find": [U64], "union": [U64, U64], "same_set": [U64, U64]}),
    "BinarySearchTree": (SearchTreeModel, [], {"insert": [I32], "search": [I32]}),
    "BTree": (SearchTreeModel, [U64], {"is_empty": [], "insert": [I32], "search": [I32]}),
    "RWayTrie": (TrieModel, [], {"insert": [TEXT, TEXT], "search": [TEXT], "keys_with_prefix": [TEXT]}),
    "TernarySearchTrie": (TernaryTrieModel, [], {"insert": [TEXT, TEXT], "search": [TEXT],
                                                 "keys_with_prefix": [TEXT]}),
}


def expect(ok, result, expected):
    """Compares an outcome with a model's: a value, a Refused conversion, or a Panic."""
    if isinstance(expected, Refused):
        assert not ok and isinstance(result, expected.error), (result, expected)
        if expected.error is PANIC:
            assert result.args[0] == "panic raised by a hook"
    elif isinstance(expected, Panic):
        assert not ok and type(result) is PANIC and result.args[0] == str(expected), (result, expected)
    else:
        assert ok, result
        assert same(result, expected), (result, expected)


def model_outcome(call):
    try:
        return call()
    except Panic as panic:
        return panic


class ModelMachine(RuleBasedStateMachine):
    """One object and its model under random calls whose arguments convert in known ways,
    hooks among them that call back into the object while it is borrowed."""

    name = None

    def __init__(self):
        super().__init__()
        self.model_type, self.constructor, self.methods = MODELLED[self.name]
        self.cls = CLASSES[self.name]
        self.obj = self.model = None

    @initialize(data=st.data())
    def build(self, data):
        args = [data.draw(typed(kind)) for kind in self.constructor]
        ok, result = outcome(lambda: resolve(self.name)(*args))
        converted = [convert(kind, arg) for kind, arg in zip(self.constructor, args)]
        refused = next((c for c in converted if isinstance(c, Refused)), None)
        if refused:
            expect(ok, result, refused)
            converted = [3] * len(self.constructor)
            result = resolve(self.name)(*converted)
        assert type(result) is resolve(self.name), result
        self.obj, self.model = result, self.model_type(*converted)

    @rule(data=st.data())
    def call(self, data):
        name = data.draw(st.sampled_from(sorted(self.methods)))
        args = [data.draw(typed(kind)) for kind in self.methods[name]]
        with under_test(self.obj, self.cls):
            ok, result = outcome(lambda: getattr(self.obj, name)(*args))
        converted = [convert(kind, arg) for kind, arg in zip(self.methods[name], args)]
        refused = next((c for c in converted if isinstance(c, Refused)), None)
        expected = refused or model_outcome(lambda: getattr(self.model, name)(*converted))
        expect(ok, result, expected)
        self.check_call_backs(name, args)

    def check_call_backs(self, name, args):
        """Every call back into the object while it was borrowed met the borrow flag."""
        exclusive = not self.cls.methods[name].shared
        for arg in args:
            for hook in hooks_in(arg):
                if hook.effect is None or not hook.calls:
                    continue
                for callee, error in hook.effect.log:
                    if not self.cls.methods[callee].shared:
                        assert error == "Already borrowed", (callee, error)
                    elif exclusive:
                        assert error == "Already mutably borrowed", (callee, error)
                    else:
                        assert error not in BORROW_ERRORS, (callee, error)

    @invariant()
    def agrees(self):
        for name, kinds in self.methods.items():
            if not kinds and self.cls.methods[name].shared:
                expect(*outcome(getattr(self.obj, name)), model_outcome(getattr(self.model, name)))


def hooks_in(arg):
    if isinstance(arg, Hook):
        return [arg]
    if isinstance(arg, Items):
        return [item for item in arg.items if isinstance(item, Hook)]
    if type(arg) in (list, tuple):
        return [item for item in arg if isinstance(item, Hook)]
    return []


MODEL_MACHINES = {name: type(f"{name}ModelMachine", (ModelMachine,), {"name": name}) for name in MODELLED}


@pytest.mark.parametrize("name", MODELLED)
def test_classes_agree_with_their_models(name):
    run_state_machine_as_test(MODEL_MACHINES[name], settings=fuzz_settings(60, stateful_step_count=40))


def test_a_hook_answering_a_bool_is_a_deprecation_error_then_a_value():
    stack = quillmere.StackI32()
    with warnings.catch_warnings():
        warnings.simplefilter("error", DeprecationWarning)
        with pytest.raises(DeprecationWarning):
            stack.push(IndexHook(True))
        assert stack.is_empty()
        warnings.simplefilter("ignore", DeprecationWarning)
        stack.push(IndexHook(True))
    assert stack.pop() == 1
