"""The conventions every class and function follows, shown once each."""

import importlib.machinery
import importlib.util
import math
import os
import re
import struct
import sys
import textwrap
import traceback

import pytest
from hypothesis import given
from hypothesis import strategies as st

import quillmere
from support import CLASS_NAMES, FUNCTION_NAMES, I32_MAX, I32_MIN, UNDER_ASAN, CallBack, FloatHook, IndexHook, panic_type


# --- the module -------------------------------------------------------------


def test_module_identity_and_registration_order():
    assert quillmere.__name__ == "quillmere"
    assert quillmere.__doc__ == ""
    assert quillmere.__all__ == CLASS_NAMES + FUNCTION_NAMES
    for name in quillmere.__all__:
        assert getattr(quillmere, name) is not None
    assert not hasattr(quillmere, "Interval")


def test_reimport_returns_the_cached_module():
    del sys.modules["quillmere"]
    again = importlib.import_module("quillmere")
    sys.modules["quillmere"] = quillmere
    assert again is quillmere
    assert len(quillmere.__all__) == 44


@pytest.mark.parametrize("name, members", [("my_nfa", ["State", "Symbol", "NFA"]), ("digraph", ["Digraph"])])
def test_side_modules_share_the_classes(name, members):
    loader = importlib.machinery.ExtensionFileLoader(name, quillmere.__file__)
    spec = importlib.util.spec_from_loader(name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    assert module.__name__ == name and module.__doc__ == ""
    assert module.__all__ == members
    for member in members:
        assert getattr(module, member) is getattr(quillmere, member)
    assert importlib.util.module_from_spec(spec) is module


def test_the_shared_object_exports_only_the_entry_points():
    nm = pytest.importorskip("shutil").which("nm")
    if nm is None:
        pytest.skip("nm not installed")
    import subprocess

    out = subprocess.run([nm, "-D", "--defined-only", quillmere.__file__], capture_output=True, text=True).stdout
    assert sorted(line.split()[-1] for line in out.splitlines()) == [
        "PyInit_digraph", "PyInit_my_nfa", "PyInit_quillmere"]


def test_a_second_interpreter_is_refused(run_python):
    result = run_python("""
        import quillmere, _xxsubinterpreters as interpreters
        interpreter = interpreters.create(isolated=False)
        try:
            interpreters.run_string(interpreter, "import quillmere")
        except interpreters.RunFailedError as error:
            print(error)
    """)
    assert result.returncode == 0, result.stderr
    assert "ImportError" in result.stdout and "sub-interpreters" in result.stdout


# --- classes and functions -----------------------------------------------------


def test_class_shape():
    cls = quillmere.StackI32
    assert cls.__module__ == "builtins" and cls.__qualname__ == "StackI32"
    assert repr(cls) == "<class 'builtins.StackI32'>"
    assert cls.__text_signature__ == "()"
    assert cls.__doc__ == "A stack data structure for `i32` that supports typical stack operations."
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    stack = cls()
    with pytest.raises(AttributeError):
        stack.extra = 1
    with pytest.raises(TypeError):
        import weakref

        weakref.ref(stack)
    assert [name for name in vars(cls) if not name.startswith("__")] == [
        "push", "pop", "peek", "is_empty", "size", "print"]
    assert cls.push.__text_signature__ == "($self, item)"
    assert cls.pop.__text_signature__ == "($self)"


def test_function_shape():
    fn = quillmere.Heapsort
    assert fn.__module__ == "quillmere"
    assert fn.__self__ is quillmere
    assert fn.__text_signature__ == "(data)"


def test_class_without_constructor():
    with pytest.raises(TypeError, match="^No constructor defined$"):
        quillmere.Symbol()
    assert quillmere.Symbol.__doc__ is None
    assert quillmere.Symbol.__text_signature__ is None
    assert quillmere.State.__doc__ == "" and quillmere.State.__text_signature__ == "(id)"


# --- argument matching --------------------------------------------------------

ADD_EDGE = quillmere.WeightedGraph().add_edge


@pytest.mark.parametrize("call, message", [
    (lambda: quillmere.StackI32().push(), "StackI32.push() missing 1 required positional argument: 'item'"),
    (lambda: quillmere.StackI32().push(1, 2), "StackI32.push() takes 1 positional arguments but 2 were given"),
    (lambda: quillmere.StackI32(1), "StackI32.__new__() takes 0 positional arguments but 1 was given"),
    (lambda: quillmere.StackI32().push(1, item=2), "StackI32.push() got multiple values for argument 'item'"),
    (lambda: quillmere.StackI32().push(value=2), "StackI32.push() got an unexpected keyword argument 'value'"),
    (lambda: quillmere.Binary_search(), "Binary_search() missing 2 required positional arguments: 'array' and 'target'"),
    (lambda: ADD_EDGE(), "WeightedGraph.add_edge() missing 3 required positional arguments: "
                         "'from_node', 'to_node', and 'weight'"),
    (lambda: ADD_EDGE(1, weight=2), "WeightedGraph.add_edge() missing 1 required positional argument: 'to_node'"),
    (lambda: quillmere.UnionFind(), "UnionFind.__new__() missing 1 required positional argument: 'n'"),
    (lambda: quillmere.UnionFind(n=1, m=2), "UnionFind.__new__() got an unexpected keyword argument 'm'"),
    (lambda: quillmere.Symbol.char(), "Symbol.char() missing 1 required positional argument: 'c'"),
    (lambda: quillmere.StackI32().pop(1), "StackI32.pop() takes no arguments (1 given)"),
])
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


def test_matching_comes_before_conversion():
    # the unknown keyword is reported although the positional value is unusable
    with pytest.raises(TypeError, match="unexpected keyword argument 'x'"):
        quillmere.StackI32().push("not a number", x=1)


def test_keywords_in_any_order():
    graph = quillmere.WeightedGraph()
    graph.add_edge(weight=5, to_node=2, from_node=1)
    assert graph.dijkstra(end=2, start=1) == (5, [1, 2])


# --- conversions ----------------------------------------------------------------

BIG = 2**70


@pytest.mark.parametrize("call, error, message", [
    (lambda: quillmere.StackI32().push(1.5), TypeError,
     "argument 'item': 'float' object cannot be interpreted as an integer"),
    (lambda: quillmere.StackI32().push(2**31), OverflowError, "out of range integral type conversion attempted"),
    (lambda: quillmere.StackI32().push(-2**31 - 1), OverflowError, "out of range integral type conversion attempted"),
    (lambda: quillmere.StackI32().push(BIG), OverflowError, "Python int too large to convert to C long"),
    (lambda: quillmere.StackF64().push("x"), TypeError, "argument 'item': must be real number, not str"),
    (lambda: quillmere.UnionFind(-1), OverflowError, "can't convert negative int to unsigned"),
    (lambda: quillmere.UnionFind(2**64), OverflowError, "int too big to convert"),
    (lambda: quillmere.UnionFind(1.0), TypeError, "argument 'n': 'float' object cannot be interpreted as an integer"),
    (lambda: quillmere.LsdRadix([-1]), OverflowError, "out of range integral type conversion attempted"),
    (lambda: quillmere.Heapsort("abc"), TypeError, "argument 'data': Can't extract `str` to `Vec`"),
    (lambda: quillmere.Heapsort(5), TypeError, "argument 'data': 'int' object cannot be converted to 'Sequence'"),
    (lambda: quillmere.Heapsort({1: 2}), TypeError, "argument 'data': 'dict' object cannot be converted to 'Sequence'"),
    (lambda: quillmere.Heapsort([1, "a"]), TypeError,
     "argument 'data': 'str' object cannot be interpreted as an integer"),
    (lambda: quillmere.Graph().add_edge(1, "a"), TypeError,
     "argument 'src': 'int' object cannot be converted to 'PyString'"),
    (lambda: quillmere.Symbol.char("ab"), ValueError, "expected a string of length 1"),
    (lambda: quillmere.Symbol.char(""), ValueError, "expected a string of length 1"),
    (lambda: quillmere.Convex_hull([(1.0, 2.0, 3.0)]), ValueError,
     "expected tuple of length 2, but got tuple of length 3"),
    (lambda: quillmere.Convex_hull([[1.0, 2.0]]), TypeError,
     "argument 'points': 'list' object cannot be converted to 'PyTuple'"),
    (lambda: quillmere.NFA(5, []), TypeError, "argument 'start_state': 'int' object cannot be converted to 'State'"),
    (lambda: quillmere.MsdRadix(("a",)), TypeError, "argument 'strings': 'tuple' object cannot be converted to 'PyList'"),
    (lambda: quillmere.RadixQuicksort(["a", 1]), TypeError, "'int' object cannot be converted to 'PyString'"),
])
def test_conversion_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert type(info.value) is error
    assert str(info.value) == message


def test_accepted_conversions():
    stack, floats = quillmere.StackI32(), quillmere.StackF64()
    for value in (True, IndexHook(7), -2**31, 2**31 - 1):
        stack.push(value)
    for value in (1, FloatHook(2.5), 2**80):
        floats.push(value)
    assert [stack.pop() for _ in range(4)] == [2**31 - 1, -2**31, 7, 1]
    assert [floats.pop() for _ in range(3)] == [float(2**80), 2.5, 1.0]
    assert quillmere.UnionFind(IndexHook(7)).find(6) == 6
    assert quillmere.Heapsort(range(3)) == [2, 1, 0]  # any sequence


# An int or float result that the caller drops may come back as the next result with a new value:
# whatever the caller holds must keep its value, and the shared small ints must stay untouched.
result_ints = st.sampled_from([I32_MIN, -(2**30), 1 - 2**30, -6, -5, -1, 0, 1, 256, 257, 2**30 - 1, 2**30, I32_MAX])
result_floats = st.sampled_from([0.0, -0.0, math.inf, math.nan, -1.5]) | st.floats()


def same_result(got, expected):
    if isinstance(expected, float):
        return type(got) is float and struct.pack("<d", got) == struct.pack("<d", expected)
    return type(got) is int and got == expected and (not -5 <= got <= 256 or got is int(str(got)))


@pytest.mark.parametrize("queue, stack, values", [
    (quillmere.QueueI32, quillmere.StackI32, result_ints | st.integers(I32_MIN, I32_MAX)),
    (quillmere.QueueF64, quillmere.StackF64, result_floats),
])
@given(steps=st.data())
def test_results_the_caller_holds_keep_their_values(queue, stack, values, steps):
    pushed = steps.draw(st.lists(values, max_size=30))
    q, s = queue(), stack()
    for value in pushed:
        q.push(value)
        s.push(value)
    pops = steps.draw(st.permutations([q] * len(pushed) + [s] * len(pushed)))
    keeps = steps.draw(st.lists(st.booleans(), min_size=len(pops), max_size=len(pops)))
    order = {q: iter(pushed), s: iter(reversed(pushed))}
    kept = []
    for source, keep in zip(pops, keeps):
        value = next(order[source])
        if keep:
            kept.append((source.pop(), value))
        else:
            source.pop()
    assert all(same_result(got, value) for got, value in kept)


def test_text_that_cannot_be_utf8_passes_the_interpreter_error():
    with pytest.raises(UnicodeEncodeError):
        quillmere.Graph().add_edge("\ud800", "a")


class CustomTypeError(TypeError):
    pass


def test_only_an_exact_type_error_gets_the_prefix():
    for error in (ValueError("v"), CustomTypeError("sub")):
        with pytest.raises(type(error)) as info:
            quillmere.StackI32().push(IndexHook(error))
        assert info.value is error


def test_the_prefixed_error_keeps_the_cause():
    cause = KeyError("why")
    error = TypeError("inner")
    error.__cause__ = cause
    with pytest.raises(TypeError) as info:
        quillmere.StackI32().push(IndexHook(error))
    assert str(info.value) == "argument 'item': inner"
    assert info.value is not error
    assert info.value.__cause__ is cause


def lookup_failure():
    return {}["key"]


def type_error():
    raise TypeError("inner")


def type_error_while_handling():
    try:
        lookup_failure()
    except KeyError:
        raise TypeError("inner")  # noqa: B904 - the implicit context is the point


def type_error_from_while_handling():
    try:
        lookup_failure()
    except KeyError:
        raise TypeError("inner") from ValueError("why")


def type_error_from_none_while_handling():
    try:
        lookup_failure()
    except KeyError:
        raise TypeError("inner") from None


DURING = "During handling of the above exception, another exception occurred:"
DIRECT = "The above exception was the direct cause of the following exception:"


@pytest.mark.parametrize("raise_error, caller_handles, notice", [
    (type_error, False, None),
    (type_error, True, DURING),  # the hook runs while its caller handles a KeyError
    (type_error_while_handling, False, DURING),
    (type_error_from_while_handling, False, DIRECT),
    (type_error_from_none_while_handling, False, None),
])
def test_the_prefixed_error_keeps_the_chain(raise_error, caller_handles, notice):
    class Hook:
        def __index__(self):
            try:
                raise_error()
            except TypeError as error:
                self.raised = error
                raise

    def call():
        if not caller_handles:
            return quillmere.StackI32().push(hook)
        try:
            lookup_failure()
        except KeyError:
            return quillmere.StackI32().push(hook)

    def notices(error):
        return [line.strip() for line in traceback.format_exception(error) if "above exception" in line]

    hook = Hook()
    with pytest.raises(TypeError) as info:
        call()
    prefixed, original = info.value, hook.raised
    assert str(prefixed) == "argument 'item': inner" and prefixed is not original
    assert prefixed.__cause__ is original.__cause__
    assert prefixed.__context__ is original.__context__
    assert prefixed.__suppress_context__ == original.__suppress_context__
    assert notices(prefixed) == notices(original) == ([notice] if notice else [])


# --- borrowing ---------------------------------------------------------------------


def test_a_hook_that_calls_back_into_the_same_object():
    stack = quillmere.StackI32()
    call_backs = [CallBack(stack.pop), CallBack(stack.size)]
    for call_back in call_backs:
        stack.push(IndexHook(1, call_back))
    assert [call_back.error for call_back in call_backs] == ["Already borrowed", "Already mutably borrowed"]
    assert stack.size() == 2  # usable afterwards, borrow released


def test_an_uncaught_borrow_error_passes_out_unchanged():
    stack = quillmere.StackI32()
    with pytest.raises(RuntimeError, match="^Already borrowed$"):
        stack.push(IndexHook(0, lambda: stack.push(1)))
    assert stack.is_empty()


# --- instances made without their constructor --------------------------------------

# Replacing or deleting a class's __new__ lets object.__new__ make an instance
# whose native record does not exist. Every use of its record is refused, and
# deallocating it runs no destructor. Each class runs in its own interpreter,
# since the class keeps the replaced __new__ for good.
UNINITIALIZED = """
    import gc, quillmere

    def interval_type():
        tree = quillmere.IntervalTree()
        tree.insert(1, 2)
        return type(tree.search(1, 2)[0])

    cls = interval_type() if NAME == "Interval" else getattr(quillmere, NAME)
    message = f"'{NAME}' object is uninitialized: it was not created by {NAME}'s constructor"

    def made_without_constructor():
        cls.__new__ = lambda cls, *args, **kwargs: object.__new__(cls)
        yield cls()
        yield type.__call__(cls)
        yield object.__new__(cls)  # allowed once __new__ is written in Python
        cls.__new__ = object.__new__
        yield cls()
        del cls.__new__  # the lookup now reaches object.__new__
        yield cls()

    def refused(action, expected=message):
        try:
            action()
        except TypeError as error:
            assert str(error) == expected, error
        else:
            raise AssertionError(f"{action} accepted an uninitialized {NAME}")

    start, end = quillmere.State(0), quillmere.State(1)  # made before any __new__ is replaced
    nfa = quillmere.NFA(start, [end])
    argument_uses = {  # the calls that take an instance of the class, and the parameter
        "State": [(lambda bad: quillmere.NFA(bad, []), "start_state"),
                  (lambda bad: quillmere.NFA(start, [end, bad]), "accept_states"),
                  (lambda bad: nfa.add_state(bad), "state"),
                  (lambda bad: nfa.add_transition(bad, quillmere.Symbol.epsilon(), end), "from")],
        "Symbol": [(lambda bad: nfa.add_transition(start, bad, end), "py_symbol")],
    }
    methods = [m for m in vars(cls).values() if type(m).__name__ == "method_descriptor"]
    properties = [name for name, m in vars(cls).items() if type(m).__name__ == "getset_descriptor"]
    instances = list(made_without_constructor())
    for bad in instances:
        assert type(bad) is cls
        for method in methods:
            arguments = [None] * method.__text_signature__.count(",")  # past $self
            refused(lambda: method(bad, *arguments))
        for name in properties:
            refused(lambda: getattr(bad, name))
            refused(lambda: setattr(bad, name, 1))
        if "__repr__" in vars(cls):
            refused(lambda: repr(bad))
            refused(lambda: str(bad))
        for use, parameter in argument_uses.get(NAME, []):
            refused(lambda: use(bad), f"argument '{parameter}': {message}")
    del instances, bad
    gc.collect()
    print("refused")
"""


@pytest.mark.parametrize("name", CLASS_NAMES + ["Interval"])
def test_an_instance_made_without_its_constructor_is_refused(run_python, name):
    result = run_python(f"NAME = {name!r}\n" + textwrap.dedent(UNINITIALIZED))
    assert result.returncode == 0, result.stderr
    assert result.stdout == "refused\n" and result.stderr == ""


def test_instances_the_module_makes_ignore_a_replaced_new(run_python):
    result = run_python("""
        import quillmere
        quillmere.Symbol.__new__ = lambda cls: object.__new__(cls)
        print(quillmere.Symbol.char("a"), quillmere.Symbol.epsilon())
        tree = quillmere.IntervalTree()
        tree.insert(1, 2)
        type(tree.search(1, 2)[0]).__new__ = lambda cls: object.__new__(cls)
        print(tree.search(1, 2))
    """)
    assert result.stdout == "Char(a) Epsilon\n[Interval(1, 2)]\n", result.stderr


# --- faults --------------------------------------------------------------------------


def test_the_panic_exception():
    panic = panic_type()
    assert panic.__name__ == "PanicException" and panic.__module__ == "pyo3_runtime"
    assert issubclass(panic, BaseException) and not issubclass(panic, Exception)
    assert panic.__doc__
    with pytest.raises(panic) as info:
        quillmere.Heap().sift_up()
    assert info.value.args == ("attempt to subtract with overflow",)
    assert panic_type() is panic


REPORT = re.compile(r"thread '<unnamed>' panicked at (src/[\w/]+\.cpp):(\d+):(\d+):\n(.*)\n")


def test_the_fault_report_and_its_one_note(run_python):
    result = run_python("""
        import quillmere
        for _ in range(2):
            try:
                quillmere.Heap().sift_up()
            except BaseException as error:
                print(type(error).__name__, error)
    """, env={k: v for k, v in os.environ.items() if k != "QUILLMERE_BACKTRACE"})
    assert result.stdout == "PanicException attempt to subtract with overflow\n" * 2
    reports = REPORT.findall(result.stderr)
    assert [r[3] for r in reports] == ["attempt to subtract with overflow"] * 2
    assert reports[0][0] == "src/containers/heap.cpp"
    note = "note: run with `QUILLMERE_BACKTRACE=1` environment variable to display a backtrace\n"
    assert result.stderr.count(note) == 1
    assert result.stderr == "".join(
        f"thread '<unnamed>' panicked at {f}:{l}:{c}:\n{m}\n" + (note if i == 0 else "")
        for i, (f, l, c, m) in enumerate(reports))


@pytest.mark.parametrize("mode", ["1", "full"])
def test_the_fault_report_with_stack_traces(run_python, mode):
    result = run_python("""
        import quillmere
        try:
            quillmere.Heap().sift_up()
        except BaseException:
            pass
    """, env={**os.environ, "QUILLMERE_BACKTRACE": mode})
    assert "stack backtrace:" in result.stderr
    assert "note: run with" not in result.stderr


def test_a_fault_after_a_conversion_error_is_still_a_panic(run_python):
    # the panic type is first needed while the conversion's error is pending
    result = run_python("""
        import quillmere
        try:
            quillmere.BTree(3).insert(1.5)
        except TypeError:
            pass
        try:
            quillmere.Heap().sift_up()
        except BaseException as error:
            print(type(error).__name__, error.args[0])
    """)
    assert result.stdout == "PanicException attempt to subtract with overflow\n"


def test_a_panic_raised_by_a_hook_ends_the_call_as_a_fault(run_python):
    result = run_python("""
        import quillmere
        try:
            quillmere.Heap().sift_up()
        except BaseException as error:
            panic = type(error)
        class Hook:
            def __index__(self):
                raise panic("from the hook")
        stack = quillmere.StackI32()
        try:
            stack.push(Hook())
        except BaseException as error:
            print(type(error).__name__, error.args)
        stack.push(1)
        print(stack.size())
    """)
    assert result.stdout == "PanicException ('from the hook',)\n1\n"
    assert "PanicException from Python" in result.stderr
    assert "Traceback" in result.stderr and "from the hook" in result.stderr
    assert result.stderr.count("panicked at") == 1  # only the first fault was reported


def test_an_impossible_size_is_a_capacity_overflow():
    with pytest.raises(panic_type(), match="^capacity overflow$"):
        quillmere.UnionFind(2**60)


@pytest.mark.skipif(UNDER_ASAN, reason="the sanitizer's allocator ends the process on an impossible request")
def test_a_failed_allocation_is_a_memory_error():
    with pytest.raises(MemoryError):
        quillmere.UnionFind(2**58)
    assert quillmere.UnionFind(3).find(2) == 2  # the interpreter is fine afterwards
