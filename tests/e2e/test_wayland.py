"""Dormo on a Wayland session, against a headless weston.

Where an X server is reachable as well (XWayland: DISPLAY set) Dormo runs as
an X11 client, so that the window is placed and kept on top as designed,
unless the user chose a platform with QT_QPA_PLATFORM. With only Wayland it
runs natively and says on standard error that placement and staying on top
are the compositor's to decide. A second copy hands its activation token to
the first over the single-instance socket (weston 10 has no xdg_activation_v1,
so only that the token travels is shown, not that it is honoured). Under an
X11 compositing manager (xcompmgr) the rounded corners are drawn antialiased.
"""
import os
import re
import subprocess
import time

import pytest

import harness

TIMER_SIZE = (392, 166)
SCREEN = (1280, 1024)  # harness.Display's Xvfb screen
WAYLAND_LINE = "placement and staying on top are the compositor's to decide"



class Weston:
    """A headless weston with a socket of its own in a private runtime folder."""

    def __init__(self, folder):
        self.runtime = folder / "weston-runtime"
        self.runtime.mkdir(mode=0o700)
        self.socket = f"dormo-wayland-{os.getpid()}"
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["XDG_RUNTIME_DIR"] = str(self.runtime)
        self.log = open(folder / "weston.log", "wb")
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", f"--socket={self.socket}",
             "--width=1280", "--height=800", "--idle-time=0"],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        end = time.time() + 15
        while not (self.runtime / self.socket).exists():
            if self.process.poll() is not None or time.time() > end:
                raise RuntimeError("weston did not start")
            time.sleep(0.05)

    def env(self):
        """What a client of this compositor needs (its runtime folder holds the socket)."""
        return {"WAYLAND_DISPLAY": str(self.runtime / self.socket)}

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


@pytest.fixture(scope="module")
def weston(tmp_path_factory):
    compositor = Weston(tmp_path_factory.mktemp("weston"))
    yield compositor
    compositor.close()


class Run:
    """One Dormo in a folder of its own; ended (by its id) at the end of the test."""

    def __init__(self, folder, env):
        self.folder = folder
        (folder / "config" / "dormo").mkdir(parents=True, exist_ok=True)
        (folder / "runtime").mkdir(mode=0o700, exist_ok=True)
        probe = folder / "probe.sh"
        probe.write_text(f'#!/bin/sh\necho "$@" >> {folder / "probe.log"}\n')
        probe.chmod(0o755)
        # The countdown never reaches zero here, but command 2 is a probe anyway.
        (folder / "config" / "dormo" / "Dormo.INI").write_bytes(harness.settings_bytes(
            ["[AppStart]", f"FileName2={probe}", "Param2=zero"], crlf=False))
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        self.env = dict(base, XDG_CONFIG_HOME=str(folder / "config"),
                        XDG_RUNTIME_DIR=str(folder / "runtime"), **env)
        self.processes = []

    def start(self, **extra):
        process = subprocess.Popen([str(harness.DORMO)], env=dict(self.env, **extra),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.processes.append(process)
        return process

    def stop(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
            process.wait()


@pytest.fixture
def runs():
    started = []

    def make(folder, **env):
        run = Run(folder, env)
        started.append(run)
        return run

    yield make
    for run in started:
        run.stop()


def _x(display, *args):
    return subprocess.run(args, env=display.env(), capture_output=True, text=True,
                          timeout=10).stdout


def _geometry(display, window):
    out = _x(display, "xwininfo", "-id", window)
    values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)", out, re.M))
    return tuple(int(values[k]) for k in
                 ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def _window_of(display, pid, after, timeout=15):
    end = time.time() + timeout
    while True:
        _, window, owner = display.wait("map", after, max(0.1, end - time.time()))
        if owner == pid:
            return window


def _first_stderr_lines(process, seconds):
    """What the process wrote on standard error in its first seconds (it keeps running)."""
    fd = process.stderr.fileno()
    os.set_blocking(fd, False)
    time.sleep(seconds)
    data = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except BlockingIOError:
            break
        if not chunk:
            break
        data += chunk
    return data.decode(errors="replace")


def test_with_x_reachable_it_is_an_x11_client_centred_and_on_top(display, weston, runs,
                                                                  tmp_path):
    run = runs(tmp_path, DISPLAY=display.name, **weston.env())
    start = time.time()
    process = run.start()
    window = _window_of(display, process.pid, start)
    x, y, width, height = _geometry(display, window)
    assert (width, height) == TIMER_SIZE
    assert (x, y) == ((SCREEN[0] - width) // 2, (SCREEN[1] - height) // 2)
    state = _x(display, "xprop", "-id", window, "_NET_WM_STATE")
    assert "_NET_WM_STATE_ABOVE" in state
    assert WAYLAND_LINE not in _first_stderr_lines(process, 0.5)


def test_the_users_platform_choice_is_left_alone(display, weston, runs, tmp_path):
    run = runs(tmp_path, DISPLAY=display.name, **weston.env())
    display.drain()
    process = run.start(QT_QPA_PLATFORM="wayland")
    err = _first_stderr_lines(process, 3)
    assert process.poll() is None, err
    assert WAYLAND_LINE in err
    assert process.pid not in display.windows().values()


def test_with_only_wayland_it_runs_natively_and_says_so(weston, runs, tmp_path):
    run = runs(tmp_path, **weston.env())
    process = run.start()
    err = _first_stderr_lines(process, 3)
    assert process.poll() is None, err
    lines = [line for line in err.splitlines() if WAYLAND_LINE in line]
    assert len(lines) == 1, err
    assert (tmp_path / "config" / "dormo" / "Dormo.INI").read_bytes().count(b"TimePause=") == 1


def test_on_wayland_a_second_copy_hands_over_with_its_token_and_ends(weston, runs, tmp_path):
    """The token's way to the running copy is checked by the front end's own
    SingleInstance test; here the hand-over works on a native Wayland copy."""
    run = runs(tmp_path, **weston.env())
    first = run.start()
    _first_stderr_lines(first, 2)
    second = run.start(XDG_ACTIVATION_TOKEN="weston-has-no-activation-4711")
    assert second.wait(timeout=15) == 0
    time.sleep(1)
    assert first.poll() is None


def _grey_levels(folder, env, x, y, size):
    """The grey levels of the screen's pixels in a square, row by row."""
    shot = folder / "square.txt"
    subprocess.run(["sh", "-c", f"import -window root -crop {size}x{size}+{x}+{y} +repage "
                    f"-colorspace gray txt:- > {shot}"], env=env, check=True)
    levels = [int(v) for v in re.findall(r"gray\((\d+)", shot.read_text())]
    return [levels[i:i + size] for i in range(0, len(levels), size)]


def test_with_an_x11_compositing_manager_the_corners_are_antialiased(runs, tmp_path):
    """xcompmgr owns _NET_WM_CM_S0: Dormo draws its outline on a translucent
    background, so the corner's curve blends into the white screen."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24",
                             "-wr", "-nolisten", "tcp"], pass_fds=[write_end],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        name = ":" + pipe.readline().strip()
    x_env = dict(os.environ, DISPLAY=name)
    compositor = subprocess.Popen(["xcompmgr"], env=x_env, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)  # xcompmgr takes its selection
        margin = 20
        run = runs(tmp_path, DISPLAY=name)
        (tmp_path / "config" / "dormo" / "Dormo.INI").write_bytes(harness.settings_bytes(
            ["[Timer]", "TimePause=-1", "PositionCenter=0", f"PositionLeft={margin}",
             f"PositionTop={margin}", "[AppStart]",
             f"FileName2={tmp_path / 'probe.sh'}", "Param2=zero"], crlf=False))
        process = run.start(QT_QPA_PLATFORM="xcb")
        end = time.time() + 15
        while not subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                  str(process.pid)], env=x_env, capture_output=True).stdout:
            assert time.time() < end, "the window did not appear"
            time.sleep(0.2)
        time.sleep(1)
        # The square from two pixels above and left of the window's corner.
        rows = _grey_levels(tmp_path, x_env, margin - 2, margin - 2, 12)
        screen = rows[0][0]
        assert screen > 0
        assert rows[2][2] == screen  # the window's corner pixel is outside the outline
        assert rows[11][11] == 0  # the label's black inside
        partial = {g for row in rows for g in row} - {0, screen}
        assert partial, rows  # the curve's partly covered pixels blend the two
    finally:
        compositor.kill()
        compositor.wait()
        xvfb.terminate()
        xvfb.wait()
