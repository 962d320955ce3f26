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
import subprocess
import time


import harness

RUNS = int(os.environ.get("DORMO_STACKING_RUNS", "8"))
TIMER_SIZE = (392, 166)



def _x(display, *args):
    return subprocess.run(args, env=display.env(), capture_output=True, text=True,
                          timeout=10).stdout


def _ids(text):
    return [int(n, 16) for n in re.findall(r"0x[0-9a-fA-F]+", text)]


def _geometry(display, window):
    """x, y, width, height of the window itself (not of its frame) on the
    screen, as xwininfo tells: xdotool counts a frame's offset twice."""
    out = _x(display, "xwininfo", "-id", window)
    values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)", out, re.M))
    return tuple(int(values[k]) for k in
                 ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def _open_failure_message(display, program, tmp_path, run):
    """Starts a copy whose command 1 cannot start, sets one minute and waits
    for the message: (process, run folder, timer window id, message window id)."""
    run_dir = program.run_dir(f"run{run}")
    # Command 2 is a probe: the run ends long before zero, but never let the
    # default shutdown run.
    probe = tmp_path / "probe.sh"
    probe.write_text(f'#!/bin/sh\necho "$@" >> {tmp_path / "probe.log"}\n')
    probe.chmod(0o755)
    program.ini(run_dir).write_bytes(harness.settings_bytes([
        "[Timer]", "TimePause=0", "Test=1",
        "[AppStart]", "FileName1=/nonexistent", "Param1=", f"FileName2={probe}", "Param2=zero",
    ], crlf=False))
    start = time.time()
    process = program.start(run_dir, display)
    while True:
        _, timer, pid = display.wait("map", start, 15)
        if pid == process.pid:
            break
    assert _geometry(display, timer)[2:] == TIMER_SIZE
    display.key(timer, "Up")
    pressed = time.time()
    while True:
        _, box, pid = display.wait("map", pressed, 15)
        if pid == process.pid and box != timer:
            break
    # Let the window manager finish stacking both maps.
    time.sleep(1.0)
    return process, run_dir, timer, box


def test_the_failure_message_is_above_the_timer_in_every_run(display, tmp_path):
    program = harness.LinuxProgram(tmp_path)
    below = []
    for run in range(RUNS):
        process, run_dir, timer, box = _open_failure_message(display, program, tmp_path, run)
        try:
            stacking = _ids(_x(display, "xprop", "-root", "_NET_CLIENT_LIST_STACKING"))
            timer_id, box_id = int(timer, 16), int(box, 16)
            assert timer_id in stacking and box_id in stacking, (timer, box, stacking)
            if stacking.index(box_id) < stacking.index(timer_id):
                below.append(run)
        finally:
            program.stop(run_dir, display)
            process.wait(timeout=10)
    assert below == [], f"the message opened under the timer in runs {below} of {RUNS}"


def test_the_failure_message_belongs_to_the_timer_window(display, tmp_path):
    program = harness.LinuxProgram(tmp_path)
    process, run_dir, timer, box = _open_failure_message(display, program, tmp_path, 0)
    try:
        # Tied to the timer window itself, not to a hidden group leader.
        transient = _ids(_x(display, "xprop", "-id", box, "WM_TRANSIENT_FOR"))
        assert transient == [int(timer, 16)]
        # Centred over the timer (within a pixel of rounding).
        tx, ty, tw, th = _geometry(display, timer)
        bx, by, bw, bh = _geometry(display, box)
        assert abs((bx + bw / 2) - (tx + tw / 2)) <= 1, ((tx, ty, tw, th), (bx, by, bw, bh))
        assert abs((by + bh / 2) - (ty + th / 2)) <= 1, ((tx, ty, tw, th), (bx, by, bw, bh))
        # It asks for no minimise and no maximise, neither as a function nor
        # as a button (Motif hints: flags, functions, decorations). openbox
        # still offers to minimise any dialog, but it offers no maximise.
        flags, functions, decorations = _ids(
            _x(display, "xprop", "-id", box, "_MOTIF_WM_HINTS"))[:3]
        assert flags & 0x1 and not functions & (0x1 | 0x8 | 0x10), hex(functions)
        assert flags & 0x2 and not decorations & (0x1 | 0x20 | 0x40), hex(decorations)
        actions = _x(display, "xprop", "-id", box, "_NET_WM_ALLOWED_ACTIONS")
        assert "_NET_WM_ACTION_MAXIMIZE" not in actions, actions
    finally:
        program.stop(run_dir, display)
        process.wait(timeout=10)
