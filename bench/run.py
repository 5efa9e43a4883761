"""Times quillmere against the usual Python choice for the same job.

Every bench/bench_*.py module defines ``cases()``, returning ``Case`` rows:
two zero-argument callables that do the same work on the same input, one with
quillmere and one with its peer. Each is timed in this process (median of
several repeats) and the table shows both medians and their ratio. Nothing
here fails on time.

    python bench/run.py [name-filter ...]
"""

from __future__ import annotations

import importlib.util
import statistics
import sys
import time
from dataclasses import dataclass
from pathlib import Path
from typing import Callable


@dataclass
class Case:
    name: str
    ours: Callable[[], object]
    peer: Callable[[], object]
    peer_name: str
    repeats: int = 7
    target: float | None = None  # --check: ours / peer must not exceed this
    compare: Callable[[object, object], bool] | None = None  # how the two results agree; == when None
    differs: str | None = None  # why the two results legitimately differ: no agreement check


def median_seconds(fn: Callable[[], object], repeats: int) -> float:
    fn()  # warm up
    samples = []
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        samples.append(time.perf_counter() - start)
    return statistics.median(samples)


def load_cases() -> list[Case]:
    here = Path(__file__).parent
    sys.path.insert(0, str(here))
    cases: list[Case] = []
    for path in sorted(here.glob("bench_*.py")):
        spec = importlib.util.spec_from_file_location(path.stem, path)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        cases.extend(module.cases())
    return cases


def main(filters: list[str]) -> None:
    rows = []
    for case in load_cases():
        if filters and not any(f in case.name for f in filters):
            continue
        ours = median_seconds(case.ours, case.repeats)
        peer = median_seconds(case.peer, case.repeats)
        rows.append((case.name, case.peer_name, ours, peer, ours / peer if peer else float("inf")))
        print(f"{case.name:<48} {case.peer_name:<28} {ours * 1e3:10.3f} ms {peer * 1e3:10.3f} ms  ratio {rows[-1][4]:6.2f}",
              flush=True)


if __name__ == "__main__":
    main(sys.argv[1:])
