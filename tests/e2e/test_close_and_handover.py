"""The front ends' part of closing the window, a second copy's start (with a
settings error, or handing over to a copy that is already active), "Edit INI
file" on an executable settings file and FontSize=0, on the real programs:
the Linux program on openbox, GNOME and KDE and, where it applies, Dormo.exe
under Wine.

Command 1 and command 2 are probes that log when they start ("one" and
"two"), so no test can switch the machine off.
"""
import os
import threading
import time
import urllib.parse

import pytest

from sessions import wait_for

pytestmark = pytest.mark.drivers("linux", "wine", "gnome", "kde")

# In test mode one step up is one minute: the countdown starts from 60 s, the
# final minute on its first tick and command 2 on tick 61.
COMMAND_TWO_AFTER = 61


def probe_settings(driver, *settings):
    """Test mode, these further settings, and the two commands as probes."""
    file1, param1 = driver.probe("one")
    file2, param2 = driver.probe("two")
    return ["[Timer]", "Test=1", *settings, "[AppStart]", f"FileName1={file1}",
            f"Param1={param1}", f"FileName2={file2}", f"Param2={param2}"]


def starts(driver, command):
    """The starts of command "one" or "two"."""
    return [t for t, args in driver.probe_log() if args == [command]]


def program_map(driver, after, timeout=60):
    """The first window of the program's copies mapped at or after `after`:
    its X id and process. (A desktop's window manager maps windows of its
    own, and a frame before the window inside it.)"""
    end = time.time() + timeout
    while True:
        _, window, pid = driver.session.wait("map", after, end - time.time())
        if pid in driver.pids():
            return window, pid


def open_timer(driver, lines):
    """Starts a copy with these settings; its window's X id and process once mapped."""
    after = time.time()
    driver.start(lines)
    return program_map(driver, after)


def close_in_setting(driver, result):
    """A time is set and the window closed before the idle commit."""
    # Idle time long enough to close the window before the commit.
    window, _ = open_timer(driver, probe_settings(driver, "TimePause=3"))
    driver.session.key(window, "Up")  # one minute
    driver.session.close_window(window)
    result["closed"] = time.time()


def close_in_final_minute(driver, result):
    """A minute committed with Escape: the window comes back at once in red,
    command 1 starts, and the window is closed in the final minute."""
    window, _ = open_timer(driver, probe_settings(driver))
    driver.session.key(window, "Up", "Escape")
    committed = time.time()
    driver.session.wait("unmap", committed - 1, 20, window=window)
    window, _ = program_map(driver, committed, 20)
    assert wait_for(lambda: starts(driver, "one"), 10), "command 1 did not start"
    driver.session.close_window(window)
    result["closed"] = time.time()


@pytest.mark.slow
def test_closing_the_window_ends_the_program(driver):
    # Both cases side by side, each on a session of its own.
    cases = {"setting": (driver, close_in_setting),
             "final minute": (driver.companion(), close_in_final_minute)}
    results = {name: {} for name in cases}
    errors = []

    def drive(name):
        d, scenario = cases[name]
        try:
            scenario(d, results[name])
        except Exception as error:  # reported below, on the test's own thread
            errors.append(f"{name}: {error!r}")

    threads = [threading.Thread(target=drive, args=(name,)) for name in cases]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not errors, errors
    for name, (d, _) in cases.items():
        assert wait_for(lambda: d.gone(), 10, step=0.2), f"{name}: still running after close"
    # Past the moment command 2 would have started had the countdown gone
    # on: the setting case's idle commit comes at most 4 s after the close.
    last_close = max(r["closed"] for r in results.values())
    time.sleep(max(0.0, last_close + COMMAND_TWO_AFTER + 6 - time.time()))
    setting, final = cases["setting"][0], cases["final minute"][0]
    assert starts(setting, "one") == [], "setting: command 1 started after the close"
    assert starts(setting, "two") == [], "setting: command 2 started after the close"
    assert len(starts(final, "one")) == 1
    assert starts(final, "two") == [], "final minute: command 2 started after the close"


def test_a_second_copy_with_a_settings_error_shows_only_the_error(driver):
    _, first_pid = open_timer(driver, probe_settings(driver, "TimePause=-1"))
    after = time.time()
    # A later copy of the same identity with a settings file of its own.
    second = driver.start(["[Text]", "FontSize=abc"], place="second")
    box, pid = program_map(driver, after)
    assert pid != first_pid
    time.sleep(3)  # time for a window of the second copy to follow the box
    copies = driver.pids()
    theirs = [w for w, p in driver.session.mapped().items() if p in copies and p != first_pid]
    assert theirs == [box], "the second copy showed a window besides its error box"
    driver.session.key(box, "Return")
    second.wait(timeout=20)
    assert driver.alive(), "the running copy ended"


def test_a_hand_over_to_the_active_copy_keeps_its_idle_count(driver):
    """The running copy is the active application, so the hand-over raises no
    activation: the setting is taken TimePause + 1 ticks after the last key,
    as if no second copy had started (else about four seconds later)."""
    window, _ = open_timer(driver, probe_settings(driver, "TimePause=8"))
    driver.session.activate(window)
    time.sleep(1)  # the activation of the first show has restarted the count
    driver.session.key(window, "Up")
    pressed = time.time()
    time.sleep(3)
    driver.start(["[Timer]", "Test=1"], place="second").wait(timeout=30)
    hidden, _, _ = driver.session.wait("unmap", pressed, 30, window=window)
    # The commit falls on the ninth tick after the key: 8 to 9 s.
    assert hidden - pressed < 10.5, f"hidden {hidden - pressed:.1f} s after the key"


@pytest.mark.drivers("linux")
def test_edit_ini_opens_the_settings_file_as_a_document_even_when_executable(driver):
    """Linux only: Windows opens a file by its extension, never by a run bit.
    The file lies in a folder whose name has a blank, as a home folder's may:
    the desktop's opener gets it as one argument."""
    place = "edit ini"
    ini = driver.settings_file(place)
    driver.write_settings(["[Timer]", "TimePause=-1"], place)
    ini.chmod(0o755)  # as on a FAT or NTFS stick, or after chmod +x
    # The desktop's opener, replaced by one that logs each argument it was
    # given in brackets. Its own folder has no blank: Qt splits the opener's
    # path at blanks.
    bin_dir = driver.dir / "bin"
    bin_dir.mkdir()
    opened = driver.dir / "opened.log"
    opener = bin_dir / "xdg-open"
    opener.write_text(f"#!/bin/sh\n{{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; echo; }}"
                      f" >> '{opened}'\n")
    opener.chmod(0o755)
    after = time.time()
    driver.start(place=place,
                 env={"PATH": f"{bin_dir}:{os.environ['PATH']}", "XDG_CURRENT_DESKTOP": None})
    window, _ = program_map(driver, after)
    driver.menu(3)
    assert wait_for(opened.exists, 10, step=0.2), "the settings file was not opened"
    arguments = opened.read_text().strip()[1:-1].split("][")
    assert len(arguments) == 1, f"the opener got {arguments}"
    url = urllib.parse.urlparse(arguments[0])
    assert (url.scheme, urllib.parse.unquote(url.path)) == ("file", str(ini)), arguments
    time.sleep(1)
    shown = [w for w, p in driver.session.mapped().items() if p not in (0, None)]
    assert shown == [window], "a message box came up"


def pixels_near(image, near):
    """Pixels within 60 of the colour `near` in each component."""
    p = image.pixels
    return sum(1 for i in range(0, len(p), 3)
               if all(abs(p[i + c] - near[c]) <= 60 for c in range(3)))


def test_font_size_zero_draws_the_number_at_the_default_size(driver):
    open_timer(driver, probe_settings(driver, "TimePause=-1", "[Text]", "FontSize=0"))
    # "OFF" at the desktop's default size (about 16 pixels high) has some
    # forty pixels of nearly pure yellow; a one-pixel font none or a few.
    assert pixels_near(driver.shot(settle=2), (255, 255, 0)) > 15
