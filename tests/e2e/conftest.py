"""Shared set-up of the end-to-end tests: the `driver` fixture, made once per
front end that a test applies to and closed after it, whatever the outcome;
and `display`, one Xvfb display with openbox shared by a module's tests.

A test that takes `driver` runs on every available driver; `@pytest.mark.drivers
("linux")` narrows that; a test named in a driver's `known_faults` is expected
to fail on it. A SIGTERM (a CTest time-out, a CI stop) is turned into
an interrupt, so fixtures' teardowns still end every process a test started.
"""
import os
import re
import signal
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
import drivers  # noqa: E402
import harness  # noqa: E402


def _interrupt(signum, frame):
    raise KeyboardInterrupt(f"signal {signum}")


signal.signal(signal.SIGTERM, _interrupt)
signal.signal(signal.SIGHUP, _interrupt)
# Under CTest a test that hangs is stopped the same way, before CTest's own
# time-out would kill pytest without its teardowns.
if os.environ.get("DORMO_E2E_TIMEOUT"):
    signal.signal(signal.SIGALRM, _interrupt)
    signal.alarm(int(os.environ["DORMO_E2E_TIMEOUT"]))


def pytest_configure(config):
    config.addinivalue_line("markers", "drivers(*names): the drivers a test applies to")
    config.addinivalue_line("markers", "stress: hostile input and load, the stress lane")
    config.addinivalue_line("markers", "as_user: run the program as an unprivileged user")


def pytest_generate_tests(metafunc):
    if "driver" not in metafunc.fixturenames:
        return
    marker = metafunc.definition.get_closest_marker("drivers")
    wanted = marker.args if marker else [d.name for d in drivers.DRIVERS]
    classes = [d for d in drivers.DRIVERS if d.name in wanted and d.available()]
    metafunc.parametrize("driver", classes, ids=[d.name for d in classes], indirect=True)


@pytest.fixture
def driver(request):
    d = request.param(re.sub(r"[^\w.-]+", "_", request.node.name))
    fault = d.known_faults.get(request.node.originalname)
    if fault:
        request.node.add_marker(pytest.mark.xfail(reason=fault, strict=True))
    try:
        yield d
    finally:
        d.close()


@pytest.fixture(scope="module")
def display():
    harness.build_tools()
    shown = harness.Display(wm=True)
    yield shown
    shown.close()
