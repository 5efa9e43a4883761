"""Times quillmere against the usual Python choice for the same job.

Every bench/bench_*.py module defines ``cases()``, returning ``Case`` rows: two
zero-argument callables that do the same work on the same input, one with
quillmere and one with its peer. ``cases()`` only describes the rows; each
input is built by a ``functools.cache``'d builder that the callables call, so
only the rows that run build theirs. Once a module's rows have run, the
module-level caches are cleared and its inputs freed.

Each row is checked before it is timed: both callables run once, untimed, and
their results must agree (``Case.compare``, which may also raise to say what
differs; else ``==``) unless ``Case.differs`` says why they legitimately cannot.
A row whose results disagree is reported and not timed, so a fast wrong answer
never shows as a win. Then ``repeats`` rounds
time quillmere and the peer in turn, so a busy moment of the machine falls on
both alike; the table shows each median with its range over the rounds, and
the ratio of the medians. Nothing here fails on time, except ``--check``, which
holds each ratio to the ``target`` written in its row.

    python bench/run.py [--check] [--markdown] [NAME ...]
"""

from __future__ import annotations

import argparse
import datetime
import importlib.util
import os
import platform
import reprlib
import statistics
import sys
import time
from collections.abc import Sequence
from dataclasses import dataclass
from pathlib import Path
from typing import Callable

HERE = Path(__file__).resolve().parent


@dataclass
class Case:
    """One row. Each callable runs 1 + repeats times: once for the agreement check, then once per round."""

    name: str
    ours: Callable[[], object]
    peer: Callable[[], object]
    peer_name: str
    repeats: int = 7
    target: float | None = None  # --check: ours / peer must not exceed this
    compare: Callable[[object, object], bool] | None = None  # how the two results agree; == when None
    differs: str | None = None  # why the two results legitimately differ: no agreement check


@dataclass
class Timing:
    median: float
    low: float
    high: float


@dataclass
class Row:
    case: Case
    ours: Timing | None = None
    peer: Timing | None = None
    problem: str | None = None  # a disagreement or an error: the row has no times

    @property
    def ratio(self) -> float:
        return self.ours.median / self.peer.median if self.peer.median else float("inf")

    @property
    def missed(self) -> bool:
        return self.problem is None and self.case.target is not None and self.ratio > self.case.target


def significant(x: float, digits: int = 3) -> str:
    """x to `digits` significant digits (0.004 shows as 0.00400), whole numbers past that unrounded."""
    if x >= 10**digits - 0.5:  # would round to an exponent form
        return f"{x:.0f}"
    return f"{x:#.{digits}g}".rstrip(".")


def milliseconds(timing: Timing) -> str:
    return f"{significant(timing.median * 1e3)} ({significant(timing.low * 1e3)}–{significant(timing.high * 1e3)})"


SHORT = reprlib.Repr(maxlevel=3, maxlist=4, maxtuple=4, maxset=4, maxdict=4, maxstring=40, maxother=40)


def short(value: object) -> str:
    text = SHORT.repr(value)
    return text if len(text) <= 120 else text[:117] + "..."


def difference(ours: object, peer: object) -> str:
    """Where two results part, for the report of a disagreement."""
    if isinstance(ours, (set, frozenset)) and isinstance(peer, (set, frozenset)):
        return (f"sizes {len(ours)} and {len(peer)}; only in quillmere's: {short(ours - peer)}, "
                f"only in the peer's: {short(peer - ours)}")
    if isinstance(ours, dict) and isinstance(peer, dict):
        key = next((k for k in [*ours, *peer] if k not in ours or k not in peer or ours[k] != peer[k]), None)
        return (f"sizes {len(ours)} and {len(peer)}; at key {short(key)}: "
                f"{short(ours.get(key, '(none)'))} vs {short(peer.get(key, '(none)'))}")
    if isinstance(ours, Sequence) and isinstance(peer, Sequence):
        first = next((i for i, (a, b) in enumerate(zip(ours, peer)) if a != b), None)
        where = ("one is the start of the other" if first is None
                 else f"first difference at [{first}]: {short(ours[first])} vs {short(peer[first])}")
        return f"lengths {len(ours)} and {len(peer)}; {where}"
    return f"quillmere gave {short(ours)}, the peer {short(peer)}"


def disagreement(case: Case, ours: object, peer: object) -> str | None:
    if case.differs is not None:
        return None
    try:
        agree = case.compare(ours, peer) if case.compare else ours == peer
    except Exception as error:  # a compare may explain itself by raising
        return f"{type(error).__name__}: {error}"
    if isinstance(agree, bool):
        if agree:
            return None
        try:
            return difference(ours, peer)
        except Exception:  # results too odd to walk through: show both
            return f"quillmere gave {short(ours)}, the peer {short(peer)}"
    how = "compare" if case.compare else "=="
    return f"{how} gave {short(agree)}, not a bool: the row needs a compare that answers True or False"


def time_call(fn: Callable[[], object]) -> float:
    start = time.perf_counter()
    result = fn()  # noqa: F841 -- held past the clock: freeing the result is not the call's time
    return time.perf_counter() - start


def summary(samples: list[float]) -> Timing:
    return Timing(statistics.median(samples), min(samples), max(samples))


def failure(error: Exception) -> str:
    peer_missing = isinstance(error, ImportError) and error.name != "quillmere"
    hint = " (install the bench extra: pip install '.[bench]')" if peer_missing else ""
    return f"{type(error).__name__}: {error}{hint}"


def run_case(case: Case) -> Row:
    try:
        problem = disagreement(case, case.ours(), case.peer())
        if problem is not None:
            return Row(case, problem=f"RESULTS DISAGREE: {problem}")
        ours, peer = [], []
        for _ in range(case.repeats):
            ours.append(time_call(case.ours))
            peer.append(time_call(case.peer))
    except Exception as error:
        return Row(case, problem=f"ERROR: {failure(error)}")
    return Row(case, summary(ours), summary(peer))


def load_modules() -> list:
    """The bench modules; the ones that fail to load are reported and left out."""
    sys.path[:0] = [str(HERE), str(HERE.parent / "tests")]  # rows share the tests' reference implementations
    sys.modules.setdefault("run", sys.modules[__name__])  # one Case class, whichever way run.py was started
    modules = []
    for path in sorted(HERE.glob("bench_*.py")):
        try:
            spec = importlib.util.spec_from_file_location(path.stem, path)
            module = importlib.util.module_from_spec(spec)
            spec.loader.exec_module(module)
        except Exception as error:
            modules.append((path.name, failure(error)))
        else:
            modules.append((path.name, module))
    return modules


def free_inputs(module) -> None:
    for value in vars(module).values():
        if callable(getattr(value, "cache_clear", None)):
            value.cache_clear()


def machine() -> str:
    cpu = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as info:
            cpu = next(line.split(":", 1)[1].strip() for line in info if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    python = f"{platform.python_implementation()} {platform.python_version()}"
    return f"{cpu}, {os.cpu_count()} logical cores, {python}, {today}"


def verdict(row: Row, check: bool) -> str:
    """The target column: the target, with --check whether the row meets it, and any reason not to compare."""
    parts = []
    if row.case.target is not None:
        parts.append(f"≤ {significant(row.case.target)}")
        if check:
            parts.append("FAIL" if row.missed else "pass")
    if row.case.differs is not None:
        parts.append(f"(not compared: {row.case.differs})")
    return " ".join(parts)


class TextTable:
    def __init__(self, check: bool):
        self.check = check
        self.format = "{:<58} {:<28} {:>30} {:>30} {:>8}  {}"

    def header(self) -> None:
        print(f"# {machine()}")
        print("# times per call in ms: median (min–max) over the row's rounds; ratio = quillmere / peer medians")
        print(self.format.format("case", "peer", "quillmere ms", "peer ms", "ratio", "target").rstrip())

    def failure(self, problem: str) -> None:
        print(f"!!! {problem}", flush=True)

    def row(self, row: Row) -> None:
        case = row.case
        if row.problem is not None:
            print(f"{case.name:<58} {case.peer_name:<28} !!! {row.problem}", flush=True)
            return
        print(self.format.format(case.name, case.peer_name, milliseconds(row.ours), milliseconds(row.peer),
                                 significant(row.ratio), verdict(row, self.check)).rstrip(), flush=True)


class MarkdownTable:
    def __init__(self, check: bool):
        self.check = check

    def header(self) -> None:
        print(f"Measured on {machine()}; times per call in ms, median (min–max) over the row's rounds.")
        print()
        print("| case | peer | quillmere ms | peer ms | ratio | target |")
        print("|---|---|---:|---:|---:|---|")

    def failure(self, problem: str) -> None:
        pass  # a table to paste has no room for it: the summary on stderr says it

    def row(self, row: Row) -> None:
        case = row.case
        cells = [case.name, case.peer_name]
        if row.problem is not None:
            cells += ["", "", "", f"**{row.problem}**"]
        else:
            cells += [milliseconds(row.ours), milliseconds(row.peer), significant(row.ratio), verdict(row, self.check)]
        print("| " + " | ".join(cell.replace("|", "\\|") for cell in cells) + " |", flush=True)


def parse_arguments(argv: list[str]) -> argparse.Namespace:
    parser = argparse.ArgumentParser(
        prog="bench/run.py",
        description="Time quillmere against its usual Python peers, after checking that both give the same "
                    "results. Each row runs both once untimed to compare their results, then times them in "
                    "alternating rounds.",
        epilog="Exit status: 1 when a row's results disagree, a row or a bench module fails "
               "(a missing peer included), or, with --check, a row misses its target; 0 otherwise.")
    parser.add_argument("filters", nargs="*", metavar="NAME",
                        help="run only the rows whose name contains one of these substrings")
    parser.add_argument("--check", action="store_true",
                        help="hold each row's ratio to the target written in the row and print pass or FAIL")
    parser.add_argument("--markdown", action="store_true",
                        help="print a Markdown table, with the machine, Python and date above it")
    return parser.parse_args(argv)


def main(argv: list[str]) -> int:
    arguments = parse_arguments(argv)
    table = (MarkdownTable if arguments.markdown else TextTable)(arguments.check)
    table.header()
    problems, ran = [], 0
    for file_name, module in load_modules():
        if isinstance(module, str):
            problems.append(f"{file_name}: {module}")
            table.failure(problems[-1])
            continue
        try:
            cases = module.cases()
        except Exception as error:
            problems.append(f"{file_name}: cases() failed: {failure(error)}")
            table.failure(problems[-1])
            continue
        for case in cases:
            if arguments.filters and not any(f in case.name for f in arguments.filters):
                continue
            row = run_case(case)
            ran += 1
            table.row(row)
            if row.problem is not None:
                problems.append(f"{case.name} / {case.peer_name}: {row.problem}")
            elif arguments.check and row.missed:
                problems.append(f"{case.name} / {case.peer_name}: ratio {significant(row.ratio)} "
                                f"misses the target {significant(case.target)}")
        free_inputs(module)
    if arguments.filters and not ran:
        problems.append(f"no row's name contains any of {arguments.filters}")
    for problem in problems:
        print(f"bench: {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
