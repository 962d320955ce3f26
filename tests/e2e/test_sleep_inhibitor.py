"""Dormo on Linux keeps the computer from suspending on its idle timeout
exactly while the countdown runs.

Private D-Bus buses carry python3-dbusmock mocks: logind's template on the
"system" bus, and the XDG desktop portal's Inhibit (with a Request object to
close) on the session bus when the portal is wanted. With a portal Dormo asks
it for flag 4 (suspend) and logind is left alone; without one it takes
logind's "idle" lock in "block" mode. The inhibition is taken at the commit
and let go at each stop: the hand-over's pause, a new setting in the final
minute, and the end.
"""
import time

import pytest

from buses import Buses, wait_until
from sessions import wait_for

pytestmark = pytest.mark.drivers("linux")


@pytest.fixture(params=["portal", "logind"])
def buses(request):
    made = Buses(portal=request.param == "portal", logind=request.param != "none")
    yield made
    made.close()


def _first(driver, buses, stderr=None):
    """Starts the first copy on the mocks' buses: Escape alone commits, test
    mode steps by one minute, command 2 is a probe."""
    driver.program_env.update(buses.env())
    file2, param2 = driver.probe("zero")
    process = driver.start(["[Timer]", "TimePause=-1", "Test=1", "[AppStart]", "FileName1=",
                            f"FileName2={file2}", f"Param2={param2}"], stderr=stderr)
    assert wait_for(driver.timer, 15), "the window comes up"
    return process


def _shown(driver, timeout=10):
    assert wait_for(driver.timer, timeout), "the window is shown"


def _hidden(driver, timeout=10):
    assert wait_for(lambda: driver.timer() is None, timeout), "the window hides"


def _held(buses, count, timeout=10):
    def check():
        return buses.held() == count
    check.__doc__ = f"Dormo should hold {count} inhibition(s), holds {buses.held()}"
    wait_until(check, timeout)


def _check_interface(buses):
    """The portal when one runs (suspend only, logind untouched), else logind's idle lock."""
    asks, _ = buses.portal_asks()
    if buses.portal:
        assert asks and set(asks) == {4}
        assert buses.logind_locks() == []
    else:
        assert [lock[0::3] for lock in buses.logind_locks()] in ([], [("idle", "block")])


def test_held_while_counting_and_let_go_while_the_window_is_back(buses, driver):
    process = _first(driver, buses)
    window = driver.timer().id
    time.sleep(1)
    assert buses.held() == 0  # setting the time holds nothing
    driver.session.key(window, "Up", "Up", "Escape")  # two minutes, committed
    _held(buses, 1)
    _check_interface(buses)
    # Hidden and no longer the active application, so the hand-over pauses.
    _hidden(driver)
    time.sleep(0.5)
    rc, _ = driver.run_to_end(15)  # the hand-over pauses the countdown
    assert rc == 0, "the second copy hands over and ends"
    _held(buses, 0)
    driver.session.key(window, "Escape")  # committed again: the countdown goes on
    _held(buses, 1)
    _check_interface(buses)
    assert process.poll() is None


@pytest.mark.slow
def test_let_go_at_a_new_setting_and_at_the_end(buses, driver, request):
    process = _first(driver, buses)
    window = driver.timer().id
    driver.session.key(window, "Up", "Escape")  # one minute: the final minute at once
    _held(buses, 1)
    _shown(driver)  # the final minute brings the window back
    driver.session.key(window, "Down")  # a new setting, "OFF": the countdown stops
    _held(buses, 0)
    driver.session.key(window, "Up", "Escape")
    _held(buses, 1)
    _check_interface(buses)
    if request.node.callspec.params["buses"] == "logind":
        return  # logind's lock ends with the process, as the kernel closes it
    process.wait(timeout=75)
    assert [args for _, args in driver.probe_log()] == [["zero"]]
    _held(buses, 0)


@pytest.mark.parametrize("buses", ["none"], indirect=True)
def test_without_either_interface_the_countdown_runs_and_says_so_once(buses, driver):
    err = driver.dir / "first-stderr"
    process = _first(driver, buses, stderr=err)
    driver.session.key(driver.timer().id, "Up", "Up", "Escape")
    _hidden(driver)  # committed: the countdown runs hidden
    time.sleep(2)
    assert process.poll() is None
    lines = [line for line in err.read_text().splitlines() if "suspending" in line]
    assert len(lines) == 1, err.read_text()
