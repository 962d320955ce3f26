"""Shared set-up of the end-to-end tests: the `driver` fixture, made once per
front end that a test applies to and closed after it, whatever the outcome;
and `x_session`, a virtual X display for a test that starts its programs
itself.

A test that takes `driver` runs on every available driver;
`@pytest.mark.drivers("linux")` narrows that (and names the front ends of a
test that takes no driver); `@pytest.mark.session(wm=None)` changes the
driver's session; `@pytest.mark.as_user` runs the program as an unprivileged
user. A test named in a driver's `known_faults` is expected to fail on it.

What the tests say about themselves is what the CMake side reads (see
`--ctest-list`): the lane ("stress" where marked so, else "e2e"), the
drivers, `slow` (waits through a minute's countdown or more: started first),
`pictures` (takes the README's pictures) and `package` (installs the Debian
package).

A SIGTERM (a CTest time-out, a CI stop) is turned into an interrupt, so
fixtures' teardowns still end every process a test started.
"""
import os
import re
import signal
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parent))
import drivers  # noqa: E402
import sessions  # noqa: E402


def _interrupt(signum, frame):
    raise KeyboardInterrupt(f"signal {signum}")


signal.signal(signal.SIGTERM, _interrupt)
signal.signal(signal.SIGHUP, _interrupt)
# Under CTest a test that hangs is stopped the same way, before CTest's own
# time-out would kill pytest without its teardowns.
if os.environ.get("DORMO_E2E_TIMEOUT"):
    signal.signal(signal.SIGALRM, _interrupt)
    signal.alarm(int(os.environ["DORMO_E2E_TIMEOUT"]))


def pytest_addoption(parser):
    parser.addoption("--ctest-list", metavar="FILE",
                     help="write each collected test's id, CTest labels and cost to FILE")


def pytest_configure(config):
    for line in ("drivers(*names): the drivers a test applies to",
                 "session(**options): the driver's session (size, wm)",
                 "stress: hostile input and load, the stress lane",
                 "slow: waits through a minute's countdown or more",
                 "pictures: takes the README's pictures",
                 "package: installs the Debian package (make package-test)",
                 "as_user: run the program as an unprivileged user"):
        config.addinivalue_line("markers", line)


def marked_drivers(item):
    """The driver names a test's `drivers` marker gives (None: no marker);
    a name that is no driver's is an error, not a lane of its own."""
    marker = item.get_closest_marker("drivers")
    if not marker:
        return None
    unknown = set(marker.args) - {d.name for d in drivers.DRIVERS}
    if unknown:
        raise pytest.UsageError(f"{item.nodeid}: no such driver: {sorted(unknown)}")
    return list(marker.args)


def pytest_generate_tests(metafunc):
    if "driver" not in metafunc.fixturenames:
        return
    wanted = marked_drivers(metafunc.definition) or [d.name for d in drivers.DRIVERS]
    classes = [d for d in drivers.DRIVERS if d.name in wanted and d.available()]
    metafunc.parametrize("driver", classes, ids=[d.name for d in classes], indirect=True)


@pytest.fixture
def driver(request):
    marker = request.node.get_closest_marker("session")
    options = dict(marker.kwargs) if marker else {}
    if request.node.get_closest_marker("as_user"):
        options["user"] = sessions.User()
    d = request.param(re.sub(r"[^\w.-]+", "_", request.node.name), **options)
    fault = d.known_faults.get(request.node.originalname)
    if fault:
        request.node.add_marker(pytest.mark.xfail(reason=fault, strict=True))
    try:
        yield d
    finally:
        d.close()


@pytest.fixture
def x_session():
    sessions.build_tools()
    shown = sessions.Xvfb()
    yield shown
    shown.close()


def labels(item):
    """The CTest labels of a collected test: its lane, its drivers,
    "pictures" where it takes the README's pictures, "package" where it
    installs the Debian package. A driver label is a driver's name, from the
    test's driver or its `drivers` marker: never from another parameter
    (test_poweroff's "gnome" is a session manager, not the GNOME lane)."""
    found = ["stress" if item.get_closest_marker("stress") else "e2e"]
    params = getattr(item, "callspec", None) and item.callspec.params
    driver = params.get("driver") if params else None
    if driver:
        found.append(driver.name)
    else:
        found += marked_drivers(item) or []
    if item.get_closest_marker("pictures") and (driver is None or driver.pictures):
        found.append("pictures")
    if item.get_closest_marker("package"):
        found.append("package")
    return found


def pytest_collection_finish(session):
    path = session.config.getoption("--ctest-list")
    if not path:
        return
    with open(path, "w") as out:
        for item in session.items:
            cost = 100 if item.get_closest_marker("slow") else 1
            out.write(f"{item.nodeid}\t{','.join(labels(item))}\t{cost}\n")
