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
import subprocess
import time

import pytest

import harness
from buses import Buses, wait_until


@pytest.fixture(params=["portal", "logind"])
def buses(request):
    made = Buses(portal=request.param == "portal", logind=request.param != "none")
    yield made
    made.close()


@pytest.fixture
def dormo(display, buses, tmp_path):
    """Starts copies of Dormo on the mocks' buses; kills any left at the end."""
    (tmp_path / "config" / "dormo").mkdir(parents=True)
    (tmp_path / "runtime").mkdir(mode=0o700)
    log = tmp_path / "probe.log"
    probe = tmp_path / "probe.sh"
    probe.write_text(f'#!/bin/sh\necho "$@" >> {log}\n')
    probe.chmod(0o755)
    # Escape alone commits; test mode steps by one minute; command 2 is a probe.
    (tmp_path / "config" / "dormo" / "Dormo.INI").write_bytes(harness.settings_bytes([
        "[Timer]", "TimePause=-1", "Test=1",
        "[AppStart]", "FileName1=", f"FileName2={probe}", "Param2=zero",
    ], crlf=False))
    env = display.env(XDG_CONFIG_HOME=str(tmp_path / "config"),
                      XDG_RUNTIME_DIR=str(tmp_path / "runtime"), QT_QPA_PLATFORM="xcb",
                      **buses.env())
    started = []

    def start(stderr=subprocess.DEVNULL):
        process = subprocess.Popen([str(harness.DORMO)], env=env, stdout=subprocess.DEVNULL,
                                   stderr=stderr)
        started.append(process)
        return process

    start.log = log
    yield start
    for process in started:
        if process.poll() is None:
            process.kill()
        process.wait()


def _first(display, dormo, stderr=subprocess.DEVNULL):
    start = time.time()
    process = dormo(stderr)
    while True:
        _, window, pid = display.wait("map", start, 15)
        if pid == process.pid:
            return process, window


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


def test_held_while_counting_and_let_go_while_the_window_is_back(display, buses, dormo):
    process, window = _first(display, dormo)
    time.sleep(1)
    assert buses.held() == 0  # setting the time holds nothing
    committed = time.time()
    display.key(window, "Up", "Up", "Escape")  # two minutes, committed
    _held(buses, 1)
    _check_interface(buses)
    # Hidden and no longer the active application, so the hand-over pauses.
    display.wait("unmap", committed, 10)
    time.sleep(0.5)
    dormo().wait(timeout=15)  # the hand-over pauses the countdown
    _held(buses, 0)
    display.key(window, "Escape")  # committed again: the countdown goes on
    _held(buses, 1)
    _check_interface(buses)
    assert process.poll() is None


def test_let_go_at_a_new_setting_and_at_the_end(display, buses, dormo, request):
    process, window = _first(display, dormo)
    committed = time.time()
    display.key(window, "Up", "Escape")  # one minute: the final minute at once
    _held(buses, 1)
    display.wait("map", committed, 10)  # the final minute brings the window back
    display.key(window, "Down")  # a new setting, "OFF": the countdown stops
    _held(buses, 0)
    display.key(window, "Up", "Escape")
    _held(buses, 1)
    _check_interface(buses)
    if request.node.callspec.params["buses"] == "logind":
        return  # logind's lock ends with the process, as the kernel closes it
    process.wait(timeout=75)
    assert dormo.log.read_text() == "zero\n"
    _held(buses, 0)


@pytest.mark.parametrize("buses", ["none"], indirect=True)
def test_without_either_interface_the_countdown_runs_and_says_so_once(display, buses, dormo,
                                                                     tmp_path):
    err = tmp_path / "stderr.txt"
    with open(err, "wb") as sink:
        process, window = _first(display, dormo, sink)
        committed = time.time()
        display.key(window, "Up", "Up", "Escape")
        display.wait("unmap", committed, 10)  # committed: the countdown runs hidden
        time.sleep(2)
    assert process.poll() is None
    lines = [line for line in err.read_text().splitlines() if "suspending" in line]
    assert len(lines) == 1, err.read_text()
