"""The failure message of the final minute opens above the timer window.

Both windows ask to be kept above others; the message is tied to the timer
window (WM_TRANSIENT_FOR), so the window manager (openbox) always stacks it
over the timer. Without that tie the order of the two maps decided, and the
message often opened under the red timer where it could not be read. Each
run starts a fresh copy with a missing command 1, sets one minute and waits
for the message; the runs repeat so that a race shows.
"""
import os
import re
import time

import pytest

from drivers import TIMER_SIZE

RUNS = int(os.environ.get("DORMO_STACKING_RUNS", "8"))

pytestmark = pytest.mark.drivers("linux")


def _ids(text):
    return [int(n, 16) for n in re.findall(r"0x[0-9a-fA-F]+", text)]


def _open_failure_message(driver):
    """Starts a copy whose command 1 cannot start, sets one minute and waits
    for the message: (process, timer window id, message window id)."""
    # Command 2 is a probe: the run ends long before zero, but never let the
    # default shutdown run.
    file2, param2 = driver.probe("zero")
    start = time.time()
    process = driver.start(["[Timer]", "TimePause=0", "Test=1", "[AppStart]",
                            f"FileName1={driver.missing('missing')}", "Param1=",
                            f"FileName2={file2}", f"Param2={param2}"])
    _, timer, _ = driver.session.wait("map", start, 15, pid=process.pid)
    assert driver.session.geometry(timer)[2:] == TIMER_SIZE
    driver.session.key(timer, "Up")
    pressed = time.time()
    while True:
        _, box, _ = driver.session.wait("map", pressed, 15, pid=process.pid)
        if box != timer:
            break
    # Let the window manager finish stacking both maps.
    time.sleep(1.0)
    return process, timer, box


def test_the_failure_message_is_above_the_timer_in_every_run(driver):
    below = []
    for run in range(RUNS):
        process, timer, box = _open_failure_message(driver)
        try:
            stacking = _ids(driver.session.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING"))
            timer_id, box_id = int(timer, 16), int(box, 16)
            assert timer_id in stacking and box_id in stacking, (timer, box, stacking)
            if stacking.index(box_id) < stacking.index(timer_id):
                below.append(run)
        finally:
            driver.kill()
            process.wait(timeout=10)
    assert below == [], f"the message opened under the timer in runs {below} of {RUNS}"


def test_the_failure_message_belongs_to_the_timer_window(driver):
    _, timer, box = _open_failure_message(driver)
    # Tied to the timer window itself, not to a hidden group leader.
    transient = _ids(driver.session.run("xprop", "-id", box, "WM_TRANSIENT_FOR"))
    assert transient == [int(timer, 16)]
    # Centred over the timer (within a pixel of rounding).
    tx, ty, tw, th = driver.session.geometry(timer)
    bx, by, bw, bh = driver.session.geometry(box)
    assert abs((bx + bw / 2) - (tx + tw / 2)) <= 1, ((tx, ty, tw, th), (bx, by, bw, bh))
    assert abs((by + bh / 2) - (ty + th / 2)) <= 1, ((tx, ty, tw, th), (bx, by, bw, bh))
    # It asks for no minimise and no maximise, neither as a function nor
    # as a button (Motif hints: flags, functions, decorations). openbox
    # still offers to minimise any dialog, but it offers no maximise.
    flags, functions, decorations = _ids(
        driver.session.run("xprop", "-id", box, "_MOTIF_WM_HINTS"))[:3]
    assert flags & 0x1 and not functions & (0x1 | 0x8 | 0x10), hex(functions)
    assert flags & 0x2 and not decorations & (0x1 | 0x20 | 0x40), hex(decorations)
    actions = driver.session.run("xprop", "-id", box, "_NET_WM_ALLOWED_ACTIONS")
    assert "_NET_WM_ACTION_MAXIMIZE" not in actions, actions
