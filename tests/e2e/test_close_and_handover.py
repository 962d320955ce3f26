"""The front ends' part of closing the window, a second copy's start (with a
settings error, or handing over to a copy that is already active), "Edit INI
file" on an executable settings file and FontSize=0, on the real programs
under Xvfb with openbox: the Linux program and, where it applies, Dormo.exe
under Wine.

Command 1 and command 2 are probes that log when they start, so no test can
switch the machine off.
"""
import os
import shutil
import subprocess
import threading
import time
import urllib.parse

import pytest

import drivers
import harness

# In test mode one step up is one minute: the countdown starts from 60 s, the
# final minute on its first tick and command 2 on tick 61.
COMMAND_TWO_AFTER = 61


@pytest.fixture(scope="module")
def tools():
    harness.build_tools()


@pytest.fixture(scope="module")
def work(tmp_path_factory):
    work = tmp_path_factory.mktemp("close")
    # The booted Wine prefix that every run's prefix is copied from, made once.
    os.symlink(drivers.wine_template(), work / "wineprefix")
    return work


@pytest.fixture(params=["linux", "win32"])
def program(request, work, tools):
    made = {p.name: p for p in harness.programs(work)}[request.param]
    started = []  # (run directory, display) pairs to stop in teardown
    yield made, started
    for run_dir, display in started:
        made.stop(run_dir, display)


class Run:
    """One copy of a program in a run directory of its own, on its own display."""

    def __init__(self, program, started, name, settings, display=None):
        self.program = program
        self.display = display or harness.Display(wm=True)
        self.own_display = display is None
        self.dir = program.run_dir(name)
        self.log1 = self.dir / "command1.log"
        self.log2 = self.dir / "command2.log"
        file1, param1 = program.command(self.log1)
        file2, param2 = program.command(self.log2)
        lines = ["[Timer]", "Test=1", *settings, "[AppStart]", f"FileName1={file1}",
                 f"Param1={param1}", f"FileName2={file2}", f"Param2={param2}"]
        program.ini(self.dir).write_bytes(harness.settings_bytes(lines, program.crlf))
        started.append((self.dir, self.display))

    def start(self):
        after = time.time()
        self.process = self.program.start(self.dir, self.display)
        _, self.window, self.pid = self.display.wait("map", after, 60)
        return self.window

    def start_second(self, lines):
        """A later copy of the same identity with a settings file of its own."""
        if self.program.name == "linux":
            config = self.dir / "second-config"
            (config / "dormo").mkdir(parents=True, exist_ok=True)
            (config / "dormo" / "Dormo.INI").write_bytes(harness.settings_bytes(lines, False))
            env = dict(self.program.env(self.dir, self.display), XDG_CONFIG_HOME=str(config))
            return self.program.popen([str(harness.DORMO)], env)
        second = self.dir / "second"
        second.mkdir(exist_ok=True)
        shutil.copy(self.dir / "Dormo.exe", second / "Dormo.exe")
        (second / "Dormo.INI").write_bytes(harness.settings_bytes(lines, True))
        return self.program.start(self.dir, self.display, exe="second/Dormo.exe")

    def activate(self):
        subprocess.run(["xdotool", "windowactivate", "--sync", self.window],
                       env=self.display.env(), capture_output=True, timeout=10)

    def starts(self, log):
        return log.read_text().splitlines() if log.exists() else []

    def alive(self):
        return self.program.pids(self.dir)

    def close_window(self):
        """Alt+F4 on the active window: openbox sends it the window system's
        close request (WM_DELETE_WINDOW)."""
        env = self.display.env()
        subprocess.run(["xdotool", "windowactivate", "--sync", self.window], env=env,
                       capture_output=True, timeout=10)
        harness.sh("xdotool", "key", "alt+F4", env=env)
        return time.time()

    def finish(self):
        if self.own_display:
            self.display.close()


def wait_until(condition, timeout):
    end = time.time() + timeout
    while time.time() < end:
        if condition():
            return True
        time.sleep(0.2)
    return condition()


def close_in_setting(run, result):
    """A time is set and the window closed before the idle commit."""
    run.start()
    run.display.key(run.window, "Up")  # one minute
    result["closed"] = run.close_window()


def close_in_final_minute(run, result):
    """A minute committed with Escape: the window comes back at once in red,
    command 1 starts, and the window is closed in the final minute."""
    run.start()
    run.display.key(run.window, "Up", "Escape")
    committed = time.time()
    run.display.wait("unmap", committed - 1, 20)
    _, run.window, _ = run.display.wait("map", committed, 20)
    assert wait_until(lambda: run.starts(run.log1), 10), "command 1 did not start"
    result["closed"] = run.close_window()


def test_closing_the_window_ends_the_program(program):
    made, started = program
    cases = {
        # Idle time long enough to close the window before the commit.
        "setting": (Run(made, started, "close-setting", ["TimePause=3"]), close_in_setting),
        "final minute": (Run(made, started, "close-final", []), close_in_final_minute),
    }
    results = {name: {} for name in cases}
    errors = []

    def drive(name):
        run, scenario = cases[name]
        try:
            scenario(run, results[name])
        except Exception as error:  # reported below, on the test's own thread
            errors.append(f"{name}: {error!r}")

    threads = [threading.Thread(target=drive, args=(name,)) for name in cases]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    try:
        assert not errors, errors
        for name, (run, _) in cases.items():
            assert wait_until(lambda: not run.alive(), 10), f"{name}: still running after close"
        # Past the moment command 2 would have started had the countdown gone
        # on: the setting case's idle commit comes at most 4 s after the close.
        last_close = max(r["closed"] for r in results.values())
        time.sleep(max(0.0, last_close + COMMAND_TWO_AFTER + 6 - time.time()))
        setting, final = cases["setting"][0], cases["final minute"][0]
        assert setting.starts(setting.log1) == [], "setting: command 1 started after the close"
        assert setting.starts(setting.log2) == [], "setting: command 2 started after the close"
        assert len(final.starts(final.log1)) == 1
        assert final.starts(final.log2) == [], "final minute: command 2 started after the close"
    finally:
        for run, _ in cases.values():
            run.finish()


def test_a_second_copy_with_a_settings_error_shows_only_the_error(program):
    made, started = program
    run = Run(made, started, "second-error", ["TimePause=-1"])
    try:
        run.start()
        after = time.time()
        second = run.start_second(["[Text]", "FontSize=abc"])
        _, box, pid = run.display.wait("map", after, 60)
        assert pid != run.pid
        time.sleep(3)  # time for a window of the second copy to follow the box
        theirs = [w for w, p in run.display.windows().items() if p not in (run.pid, 0, None)]
        assert theirs == [box], "the second copy showed a window besides its error box"
        run.display.key(box, "Return")
        second.wait(timeout=20)
        assert run.alive(), "the running copy ended"
    finally:
        run.finish()


def test_a_hand_over_to_the_active_copy_keeps_its_idle_count(program):
    """The running copy is the active application, so the hand-over raises no
    activation: the setting is taken TimePause + 1 ticks after the last key,
    as if no second copy had started (else about four seconds later)."""
    made, started = program
    run = Run(made, started, "handover-active", ["TimePause=8"])
    try:
        run.start()
        run.activate()
        time.sleep(1)  # the activation of the first show has restarted the count
        run.display.key(run.window, "Up")
        pressed = time.time()
        time.sleep(3)
        run.start_second(["[Timer]", "Test=1"]).wait(timeout=30)
        hidden, _, _ = run.display.wait("unmap", pressed, 30)
        # The commit falls on the ninth tick after the key: 8 to 9 s.
        assert hidden - pressed < 10.5, f"hidden {hidden - pressed:.1f} s after the key"
    finally:
        run.finish()


def test_edit_ini_opens_the_settings_file_as_a_document_even_when_executable(work, tools):
    """Linux only: Windows opens a file by its extension, never by a run bit.
    The file lies in a folder whose name has a blank, as a home folder's may:
    the desktop's opener gets it as one argument."""
    made = harness.programs(work)[0]
    run_dir = made.run_dir("edit ini")
    display = harness.Display(wm=True)
    try:
        ini = made.ini(run_dir)
        ini.write_bytes(harness.settings_bytes(["[Timer]", "TimePause=-1"], False))
        ini.chmod(0o755)  # as on a FAT or NTFS stick, or after chmod +x
        # The desktop's opener, replaced by one that logs each argument it
        # was given in brackets. Its own folder has no blank: Qt splits the
        # opener's path at blanks.
        bin_dir = work / "edit-ini-bin"
        bin_dir.mkdir(exist_ok=True)
        opened = run_dir / "opened.log"
        opener = bin_dir / "xdg-open"
        opener.write_text(f"#!/bin/sh\n{{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo; }}"
                          f" >> '{opened}'\n")
        opener.chmod(0o755)
        env = dict(made.env(run_dir, display), PATH=f"{bin_dir}:{os.environ['PATH']}")
        env.pop("XDG_CURRENT_DESKTOP", None)
        after = time.time()
        made.popen([str(harness.DORMO)], env)
        _, window, pid = display.wait("map", after, 60)
        harness.sh("xdotool", "mousemove", "--window", window, "100", "80", "click", "3",
                   env=display.env())
        display.wait("map", after, 10)  # the context menu
        time.sleep(0.5)
        harness.sh("xdotool", "key", "Down", "Down", "Down", "Return", env=display.env())
        assert wait_until(opened.exists, 10), "the settings file was not opened"
        arguments = opened.read_text().strip()[1:-1].split("][")
        assert len(arguments) == 1, f"the opener got {arguments}"
        url = urllib.parse.urlparse(arguments[0])
        assert (url.scheme, urllib.parse.unquote(url.path)) == ("file", str(ini)), arguments
        time.sleep(1)
        shown = [w for w, p in display.windows().items() if p not in (0, None)]
        assert shown == [window], "a message box came up"
    finally:
        made.stop(run_dir, display)
        display.close()


def count_pixels(display, near):
    """Pixels of the screen within 60 of the colour `near` in each component."""
    shot = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=display.env(),
                          capture_output=True, check=True).stdout
    # P6 header: magic, width, height, maximum, each followed by one blank.
    fields, pos = [], 0
    while len(fields) < 4:
        end = pos
        while shot[end] not in b" \t\n\r":
            end += 1
        fields.append(shot[pos:end])
        pos = end + 1
    pixels = shot[pos:]
    return sum(1 for i in range(0, len(pixels), 3)
               if all(abs(pixels[i + c] - near[c]) <= 60 for c in range(3)))


def test_font_size_zero_draws_the_number_at_the_default_size(program):
    made, started = program
    run = Run(made, started, "font-zero", ["TimePause=-1", "[Text]", "FontSize=0"])
    try:
        run.start()
        time.sleep(2)  # drawn
        # "OFF" at the desktop's default size (about 16 pixels high) has some
        # forty pixels of nearly pure yellow; a one-pixel font none or a few.
        assert count_pixels(run.display, (255, 255, 0)) > 15
    finally:
        run.finish()
