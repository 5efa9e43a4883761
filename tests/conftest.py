import gc
import os
import subprocess
import sys
import textwrap

import pytest


def pytest_addoption(parser):
    parser.addoption("--long", action="store_true",
                     help="fuzz with fifty times the CI budget and run the valgrind leak checks")


def pytest_configure(config):
    # Read by fuzz_support when the test modules are collected, and seen by subprocesses.
    if config.getoption("--long"):
        os.environ["QUILLMERE_LONG"] = "1"
    config.addinivalue_line("markers", "long: runs only with --long")


def pytest_collection_finish(session):
    # What is alive once the tests are collected (pytest, hypothesis, the test modules) stays
    # alive: out of the collector's sight, a full collection walks only what the tests make.
    gc.freeze()


def pytest_collection_modifyitems(config, items):
    if config.getoption("--long"):
        return
    skip = pytest.mark.skip(reason="runs only with --long")
    for item in items:
        if "long" in item.keywords:
            item.add_marker(skip)


@pytest.fixture
def run_python():
    """Runs a snippet in a fresh interpreter; returns the completed process."""

    def run(code, env=None, **kwargs):
        return subprocess.run(
            [sys.executable, "-c", textwrap.dedent(code)],
            capture_output=True, text=True, timeout=120, env=env, **kwargs,
        )

    return run
