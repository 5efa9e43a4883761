import os

import quillmere
from run import Case

N = 1_000_000


def push_pop_stack():
    stack = quillmere.StackI32()
    push, pop = stack.push, stack.pop
    for i in range(N):
        push(i)
    for _ in range(N):
        pop()


def push_pop_list():
    items = []
    push, pop = items.append, items.pop
    for i in range(N):
        push(i)
    for _ in range(N):
        pop()


def size_calls(n=N):
    stack = quillmere.StackI32()
    size = stack.size
    return lambda: [size() for _ in range(n)]


def len_calls(n=N):
    items = []
    return lambda: [len(items) for _ in range(n)]


def print_to_devnull(make_printer):
    """Runs a printer with file descriptor 1 pointed at /dev/null."""

    def run():
        saved = os.dup(1)
        devnull = os.open(os.devnull, os.O_WRONLY)
        try:
            os.dup2(devnull, 1)
            make_printer()
        finally:
            os.dup2(saved, 1)
            os.close(saved)
            os.close(devnull)

    return run


def cases():
    big_stack = quillmere.StackF64()
    values = [i * 0.37 for i in range(100_000)]
    for v in values:
        big_stack.push(v)
    sink = open(os.devnull, "w")
    return [
        Case("StackI32 push+pop 1e6", push_pop_stack, push_pop_list, "list.append/pop"),
        Case("StackI32.size() 1e6 calls", size_calls(), len_calls(), "len(list)"),
        Case("StackF64.print 1e5 floats", print_to_devnull(big_stack.print),
             lambda: print(values, file=sink), "print(list)"),
    ]
