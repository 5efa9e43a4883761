"""StackI32 and StackF64, the printed form of numbers and the stdout writer."""

import math
import struct

import pytest
from hypothesis import HealthCheck, given, settings, strategies as st

import quillmere

STACKS = [quillmere.StackI32, quillmere.StackF64]


@pytest.mark.parametrize("cls", STACKS)
def test_a_new_stack(cls, capfd):
    stack = cls()
    assert (stack.size(), stack.is_empty(), stack.pop(), stack.peek()) == (0, True, None, None)
    assert stack.print() is None
    assert capfd.readouterr().out == "Stack: []\n"


def test_lifo_order_and_print(capfd):
    stack = quillmere.StackI32()
    for value in (1, 2, 3):
        stack.push(value)
    stack.print()
    assert stack.pop() == 3 and stack.peek() == 2 and stack.size() == 2
    stack.print()
    assert capfd.readouterr().out == "Stack: [1, 2, 3]\nStack: [1, 2]\n"


@given(st.lists(st.one_of(st.tuples(st.just("push"), st.integers(-2**31, 2**31 - 1)),
                          st.tuples(st.just("pop"), st.none()), st.tuples(st.just("peek"), st.none()))))
def test_behaves_like_a_list(operations):
    stack, model = quillmere.StackI32(), []
    for name, value in operations:
        if name == "push":
            stack.push(value)
            model.append(value)
        elif name == "pop":
            assert stack.pop() == (model.pop() if model else None)
        else:
            assert stack.peek() == (model[-1] if model else None)
        assert stack.size() == len(model) and stack.is_empty() == (not model)


def test_float_stack_returns_floats():
    stack = quillmere.StackF64()
    stack.push(1)
    value = stack.pop()
    assert type(value) is float and value == 1.0


def printed(cls, values, capfd):
    stack = cls()
    for value in values:
        stack.push(value)
    stack.print()
    return capfd.readouterr().out


@pytest.mark.parametrize("value, text", [
    (1.0, "1.0"), (0.1, "0.1"), (123.456, "123.456"), (0.00012, "0.00012"), (0.0001, "0.0001"),
    (0.00001, "1e-5"), (0.000015, "1.5e-5"), (1e15, "1000000000000000.0"), (1e16, "1e16"),
    (2.5e20, "2.5e20"), (1.7976931348623157e308, "1.7976931348623157e308"), (5e-324, "5e-324"),
    (0.0, "0.0"), (-0.0, "-0.0"), (math.nan, "NaN"), (-math.nan, "NaN"), (-math.inf, "-inf"),
    (math.inf, "inf"), (-1.5, "-1.5"), (100.0, "100.0"), (9999999999999998.0, "9999999999999998.0"),
])
def test_printed_form_of_a_float(value, text, capfd):
    assert printed(quillmere.StackF64, [value], capfd) == f"Stack: [{text}]\n"


def reference_form(value):
    """The printed form built from Python's repr, which has the same digits and thresholds."""
    if math.isnan(value):
        return "NaN"
    text = repr(value)
    if "e" in text:
        mantissa, exponent = text.split("e")
        return f"{mantissa}e{int(exponent)}"
    return text


# capfd is read after every example, so sharing it across examples is safe
READS_CAPFD = [HealthCheck.function_scoped_fixture]


@given(values=st.lists(st.floats(allow_nan=False), max_size=20))
@settings(suppress_health_check=READS_CAPFD)
def test_printed_form_matches_the_shortest_round_trip(values, capfd):
    assert printed(quillmere.StackF64, values, capfd) == f"Stack: [{', '.join(map(reference_form, values))}]\n"


@given(values=st.lists(st.integers(-2**31, 2**31 - 1), max_size=50))
@settings(suppress_health_check=READS_CAPFD)
def test_printed_form_of_integers(values, capfd):
    assert printed(quillmere.StackI32, values, capfd) == f"Stack: [{', '.join(map(str, values))}]\n"


def test_the_example_line(capfd):
    values = [0.1, 100.0, 1e15, 1e16, 0.0001, 0.00001, -0.0, math.nan, -math.inf]
    assert printed(quillmere.StackF64, values, capfd) == (
        "Stack: [0.1, 100.0, 1000000000000000.0, 1e16, 0.0001, 1e-5, -0.0, NaN, -inf]\n")


def test_nan_payload_and_sign_never_show(capfd):
    for bits in (0x7FF8000000000001, 0xFFF8000000000000, 0x7FF0000000000001):
        value = struct.unpack("<d", struct.pack("<Q", bits))[0]
        assert printed(quillmere.StackF64, [value], capfd) == "Stack: [NaN]\n"


def test_a_long_line_arrives_whole_and_in_order(capfd):
    values = list(range(-1000, 1000))
    assert printed(quillmere.StackI32, values, capfd) == f"Stack: [{', '.join(map(str, values))}]\n"


def test_print_with_stdout_closed_writes_nothing(run_python):
    result = run_python("""
        import os, quillmere
        stack = quillmere.StackI32()
        stack.push(1)
        os.close(1)
        result = stack.print()
        os.write(2, repr(result).encode())
    """)
    assert result.returncode == 0 and result.stderr == "None" and result.stdout == ""


def test_print_into_a_broken_pipe_is_a_fault(run_python):
    result = run_python("""
        import os, quillmere
        read_end, write_end = os.pipe()
        os.close(read_end)
        os.dup2(write_end, 1)
        stack = quillmere.StackF64()
        stack.push(2.5)
        try:
            stack.print()
        except BaseException as error:
            os.write(2, f"{type(error).__name__}: {error}\\n".encode())
        stack.push(1.0)
        os.write(2, f"size {stack.size()}\\n".encode())
    """)
    message = "failed printing to stdout: Broken pipe (os error 32)"
    assert result.returncode == 0
    assert f"panicked at src/containers/stack.cpp:" in result.stderr
    assert f"\n{message}\n" in result.stderr
    assert f"PanicException: {message}\n" in result.stderr
    assert result.stderr.endswith("size 2\n")
