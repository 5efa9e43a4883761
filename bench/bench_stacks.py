import os
import tempfile
from functools import cache

import quillmere
from run import Case

N = 1_000_000


def push_pop(make, push_name, pop_name):
    """Pushes 0..N-1, pops them all; the first and last values popped show the order."""

    def run():
        items = make()
        push, pop = getattr(items, push_name), getattr(items, pop_name)
        for i in range(N):
            push(i)
        first = pop()
        for _ in range(N - 2):
            pop()
        return first, pop()

    return run


def size_calls(n=N):
    stack = quillmere.StackI32()
    size = stack.size
    return lambda: [size() for _ in range(n)]


def len_calls(n=N):
    items = []
    return lambda: [len(items) for _ in range(n)]


@cache
def print_values():
    return [i * 0.37 for i in range(100_000)]


@cache
def print_stack():
    stack = quillmere.StackF64()
    for v in print_values():
        stack.push(v)
    return stack


def printed(write):
    """Runs a printer with file descriptor 1 pointed at a fresh file, and returns what it wrote."""

    def run():
        saved = os.dup(1)
        with tempfile.TemporaryFile() as out:
            try:
                os.dup2(out.fileno(), 1)
                write()
            finally:
                os.dup2(saved, 1)
                os.close(saved)
            out.seek(0)
            return out.read()

    return run


def print_list():
    with open(1, "w", closefd=False) as stdout:  # the descriptor, not sys.stdout, as the stack writes
        print("Stack:", print_values(), file=stdout)


def cases():
    return [
        Case("StackI32 push+pop 1e6", push_pop(quillmere.StackI32, "push", "pop"), push_pop(list, "append", "pop"),
             "list.append/pop"),
        Case("StackI32.size() 1e6 calls", size_calls(), len_calls(), "len(list)"),
        Case("StackF64.print 1e5 floats", printed(lambda: print_stack().print()), printed(print_list),
             "print(list)"),
    ]
