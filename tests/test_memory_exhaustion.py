"""Calls that run out of memory for real, in subprocesses under RLIMIT_AS: whatever a call
was doing when memory ran out (reporting a fault, throwing the first C++ exception of its
thread, reaching its thread's state), it ends with MemoryError or as a fault, and the
interpreter lives on. The allocation-failure tests elsewhere fail one allocation and leave
memory to spare; these leave none.
"""

import os
import re

import pytest

from support import UNDER_ASAN

exhaustion = pytest.mark.skipif(
    UNDER_ASAN, reason="the sanitizer reserves its own address space and aborts where malloc would fail")

# One arena for every thread: a thread's own arena reserves 64 MiB of address space
# when it is made, which the limit would then count as used and hand out again.
ONE_ARENA = {**os.environ, "GLIBC_TUNABLES": "glibc.malloc.arena_max=1"}

# Without the per-thread caches and fast bins a freed chunk serves any smaller
# request, so the one chunk left by `exhaust` is all that a call can get.
PLAIN_MALLOC = {**os.environ, "GLIBC_TUNABLES": "glibc.malloc.arena_max=1:glibc.malloc.tcache_count=0:glibc.malloc.mxfast=0"}

HEAP = """
import ctypes, resource, threading
import quillmere

libc = ctypes.CDLL(None)
libc.malloc.restype = ctypes.c_void_p
libc.malloc.argtypes = [ctypes.c_size_t]
libc.free.argtypes = [ctypes.c_void_p]
held = [None] * 10_000  # the blocks taken, as the ints malloc returned: releasing needs no new ones
taken = 0


def limit_address_space(headroom):
    size = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
    resource.setrlimit(resource.RLIMIT_AS, (size + headroom, resource.RLIM_INFINITY))


def exhaust(spare=0):
    '''Takes every block malloc gives but one chunk of `spare` bytes.'''
    global taken
    kept = libc.malloc(spare) if spare else None
    size = 1 << 20
    while size >= 8:
        block = libc.malloc(size)
        if block:
            held[taken] = block
            taken += 1
        else:
            size //= 2
    libc.free(kept)


def release():
    global taken
    while taken:
        try:
            libc.free(held[taken - 1])
        except MemoryError:
            continue  # this script's own objects found no memory; the next try may
        taken -= 1


def outcome(call):
    '''The type of what `call` raised, or None; set aside before memory comes back.'''
    try:
        call()
    except BaseException as error:  # noqa: BLE001 - panics included
        return type(error)


def on_new_thread(body, headroom):
    '''Runs `body` on a new thread under the address-space limit, set only once the
    thread has started: a thread whose own start-up runs out of memory never reports
    that it started, and start() would wait for it forever.'''
    go = threading.Event()
    thread = threading.Thread(target=lambda: go.wait() and body())
    thread.start()
    limit_address_space(headroom)
    go.set()
    thread.join()


def under_limit(body, headroom, thread):
    if thread == "main thread":
        limit_address_space(headroom)
        body()
    else:
        on_new_thread(body, headroom)

"""


# Each call fails on a path of its own: a fault whose message is built, a capacity
# overflow (a fixed message), a panic resumed from Python code, a Python error, and an
# allocation that is too big.
FAILING_CALLS = {
    "fault": ("quillmere.UnionFind(3).find(9)", "PanicException"),
    "capacity overflow": ("quillmere.UnionFind(2**60)", "PanicException"),
    "resumed panic": ("quillmere.StackI32().push(Resume())", "PanicException"),
    "python error": ("quillmere.StackI32().push('x')", "TypeError"),
    "memory error": ("quillmere.UnionFind(2**40)", "MemoryError"),
}


@exhaustion
@pytest.mark.parametrize("trace", ["0", "1", "full"])
@pytest.mark.parametrize("call", FAILING_CALLS)
def test_a_failing_call_with_no_memory_left_raises(run_python, call, trace):
    code, expected = FAILING_CALLS[call]
    result = run_python(HEAP + f"""
try:
    quillmere.Heap().sift_up()  # the panic type exists and the one note is written
except BaseException as error:
    Panic = type(error)


class Resume:
    def __index__(self):
        raise Panic("from the hook")

# Spare chunks from none to more than a whole report, so that memory runs out at every
# step of the failure in some trial.
spares = range(0, 4096, 8)
seen = [None] * len(spares)
limit_address_space(16 << 20)
for trial, spare in enumerate(spares):
    try:
        exhaust(spare)
        seen[trial] = outcome(lambda: {code})
    except MemoryError:
        pass  # this script's own objects found no memory: the trial tells nothing
    finally:
        release()
print(*sorted({{kind.__name__ for kind in seen if kind is not None}}))
assert outcome(lambda: {code}).__name__ == "{expected}"
print("alive")
""", env={**PLAIN_MALLOC, "QUILLMERE_BACKTRACE": trace})
    assert result.returncode == 0, result.stderr[-2000:]
    raised, alive = result.stdout.splitlines()
    # With spare memory enough the call fails as it does otherwise.
    assert expected in raised.split() and set(raised.split()) <= {expected, "MemoryError"}
    assert alive == "alive"


# Calls whose results outgrow the memory left, each built before the limit is set.
BIG_RESULTS = {
    "LZWCompress": """
import random
text = random.Random(1).randbytes(4 * 10**7).translate(bytes(b"ab"[i & 1] for i in range(256))).decode()
call = lambda: quillmere.LZWCompress(text)
""",
    "IntervalTree.search": """
import random
tree = quillmere.IntervalTree()
rng = random.Random(1)
for _ in range(10**6):
    tree.insert(-rng.randrange(2**30), 1)
call = lambda: tree.search(0, 1)
""",
    "NFA.epsilon_closure": """
nfa = quillmere.NFA(quillmere.State(0), [])
epsilon = quillmere.Symbol.epsilon()
for i in range(10**6):
    nfa.add_transition(quillmere.State(0), epsilon, quillmere.State(i + 1))
call = lambda: nfa.epsilon_closure([quillmere.State(0)])
""",
}


@exhaustion
@pytest.mark.parametrize("thread", ["main thread", "new thread"])
@pytest.mark.parametrize("name", BIG_RESULTS)
def test_a_result_too_big_for_memory_is_a_memory_error(run_python, name, thread):
    # Memory runs out inside the call, at a point that moves with the limit; on a new
    # thread the first C++ exception of the thread is thrown then.
    result = run_python(HEAP + BIG_RESULTS[name] + f"""
seen = []
body = lambda: seen.append(outcome(call))
for headroom in range(16, 112, 8):
    under_limit(body, headroom << 20, "{thread}")
    resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
print(*sorted({{kind.__name__ for kind in seen if kind is not None}}))
""", env=ONE_ARENA)
    assert result.returncode == 0, result.stderr[-2000:]
    assert result.stdout == "MemoryError\n"


# Calls that allocate from the C heap at once, or reach the thread's own state (hash
# keys, the shuffle's generator) before they allocate.
NO_MEMORY_CALLS = [
    "quillmere.LZWCompress('ab' * 100)",
    "quillmere.UnionFind(1000)",
    "quillmere.StackI32().push(1)",
    "quillmere.Graph()",
    "quillmere.Digraph()",
    "quillmere.WeightedGraph()",
    "quillmere.NFA(quillmere.State(0), [])",
    "quillmere.Knuth([1, 2, 3])",
]


@exhaustion
@pytest.mark.parametrize("thread", ["main thread", "new thread"])
def test_a_call_with_no_memory_left_is_a_memory_error(run_python, thread):
    # The thread made one call before, with memory to spare, that failed in nothing: its
    # first C++ exception is thrown here.
    result = run_python(HEAP + f"""
calls = [{", ".join(f"lambda: {call}" for call in NO_MEMORY_CALLS)}]
seen = []

def body(call):
    quillmere.UnionFind(3).find(0)
    for spare in range(0, 512, 32):
        try:
            exhaust(spare)
            seen.append(outcome(call))
        except MemoryError:
            pass
        finally:
            release()

for call in calls:
    under_limit(lambda: body(call), 16 << 20, "{thread}")
assert set(seen) <= {{None, MemoryError}}, seen
assert [outcome(call) for call in calls] == [None] * len(calls)
print("alive")
""", env=PLAIN_MALLOC)
    assert result.returncode == 0, result.stderr[-2000:]
    assert result.stdout == "alive\n"


def test_a_panic_that_is_also_a_system_exit_ends_only_the_call(run_python):
    result = run_python("""
        import quillmere
        try:
            quillmere.Heap().sift_up()
        except BaseException as error:
            Panic = type(error)

        class Exit(Panic, SystemExit):
            pass

        class Hook:
            def __index__(self):
                raise Exit(3)

            def __float__(self):
                raise Exit("from the hook")

        for call in (lambda: quillmere.StackI32().push(Hook()), lambda: quillmere.StackF64().push(Hook())):
            try:
                call()
            except BaseException as error:
                print(type(error).__name__, error.args)
        print("alive")
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "PanicException ('3',)\nPanicException ('from the hook',)\nalive\n"
    assert result.stderr.count("resuming a panic") == 2
    assert "Exit: 3" in result.stderr and "Exit: from the hook" in result.stderr


def test_a_long_stack_trace_is_written_whole(run_python):
    # Hooks that call back in nest native frames past the deepest trace kept.
    result = run_python("""
        import quillmere

        class Hook:
            def __init__(self, depth):
                self.depth = depth

            def __index__(self):
                if self.depth == 0:
                    quillmere.Heap().sift_up()
                quillmere.StackI32().push(Hook(self.depth - 1))
                return 0

        try:
            Hook(20).__index__()
        except BaseException as error:
            print(type(error).__name__)
    """, env={**os.environ, "QUILLMERE_BACKTRACE": "full"})
    assert result.stdout == "PanicException\n"
    report = result.stderr.split("--- quillmere is resuming")[0]
    head, trace = report.split("stack backtrace:\n")
    assert head.endswith(":\nattempt to subtract with overflow\n")
    lines = trace.splitlines(keepends=True)
    assert len(lines) == 128 and len(report) > 4096
    for number, line in enumerate(lines):
        assert re.fullmatch(rf"  {number}: \S.*\n", line), line
