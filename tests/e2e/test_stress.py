"""Stress tests of both real programs: hostile settings files, sixteen copies
started at once, and a process stopped in the middle of a countdown.

Each hostile file is started for real on every front end (as an unprivileged
user, so that read-only files and directories are refused) and must give a
clear outcome: either the timer window comes up showing "OFF" in yellow, or an
error box comes up and, once Enter dismisses it, the timer window. The file
must stay intact: its lines are all still there, in order (a load only adds
the keys that were missing), or it is unchanged where the write was refused.
"""
import os
import random
import signal
import threading
import time
from pathlib import Path

import pytest

import sessions
from drivers import YELLOW, Image
from sessions import wait_for

# Each test on both programs, on a display without a window manager.
pytestmark = [pytest.mark.stress, pytest.mark.drivers("linux", "wine"),
              pytest.mark.session(wm=None, size="1280x1024")]

WINDOW_SIZE = "392x166"


def geometry(driver, window):
    """The window's size as "WxH" ("?x?" once it is gone)."""
    g = driver.session.geometry(window)
    return f"{g[2]}x{g[3]}" if g else "?x?"


def program_windows(driver):
    """The program's mapped windows and their sizes."""
    pids = set(driver.pids())
    return {w: geometry(driver, w) for w, pid in driver.session.mapped().items() if pid in pids}


def lines(data):
    return data.replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n")


def kept(old, new):
    """Every line of the old file is still in the new one, in order."""
    it = iter(lines(new))
    return all(any(line == n for n in it) for line in lines(old))


def normalised(data):
    # Wine rewrites the whole file on each write: blank lines go, and blanks
    # around "=" are dropped. Compare what is left.
    out = []
    for line in lines(data):
        line = line.strip(b" \t")
        if not line:
            continue
        if b"=" in line and not line.startswith((b";", b"[")):
            k, v = line.split(b"=", 1)
            line = k.strip(b" \t") + b"=" + v.strip(b" \t")
        out.append(line)
    return b"\n".join(out)


# --- the hostile settings files ---------------------------------------------

def text(*rows):
    return ("\r\n".join(rows) + "\r\n").encode()


def garbage():
    rng = random.Random(20261211)
    return bytes(rng.randrange(256) for _ in range(4096))


def ten_megabytes():
    filler = b"; " + b"x" * 96 + b"\r\n"
    return filler * (10 * 1024 * 1024 // len(filler)) + text("[Timer]", "TimePause=5")


# name, file bytes (None: no file), how the place is prepared, expected error
# (True, False, or None when either is a clear outcome; a dict of them by
# driver where the front ends differ, with why).
CASES = [
    ("empty file", b"", None, False),
    ("binary garbage", garbage(), None, None),
    ("10 MB file", ten_megabytes(), None, False),
    ("5000-character font name", text("[Text]", "FontName=" + "A" * 5000), None, False),
    ("5000-digit number", text("[Timer]", "TimePause=" + "1" * 5000), None, True),
    ("duplicate sections and keys",
     text("[Timer]", "TimePause=3", "TimePause=abc", "[timer]", "TimePause=xyz"), None, False),
    ("keys with only blanks", text("[Timer]", "   =5", "TimePause=   "), None, True),
    # The Linux store skips a leading UTF-8 mark, and Wine honours it: both
    # read the first header and so see the bad number. (Windows itself takes
    # the mark as text and would not.)
    ("UTF-8 byte-order mark", b"\xef\xbb\xbf" + text("[Timer]", "TimePause=abc"), None,
     True),
    ("CR-only line ends", b"[Timer]\rTimePause=5\rTest=1\r", None, False),
    ("LF-only line ends", b"[Timer]\nTimePause=5\nTest=1\n", None, False),
    ("read-only file", text("[Timer]", "TimePause=5"), "readonly-file", True),
    ("read-only directory", None, "readonly-dir", True),
    ("directory in the file's place", None, "directory", True),
    ("TimeMaximum=2147483647", text("[Timer]", "TimeMaximum=2147483647"), None, False),
    ("TimeMaximum=2147483648", text("[Timer]", "TimeMaximum=2147483648"), None, True),
    ("TimeMaximum=-2147483648", text("[Timer]", "TimeMaximum=-2147483648"), None, False),
    ("TimeMaximum=-2147483649", text("[Timer]", "TimeMaximum=-2147483649"), None, True),
    ("TimeMaximum=$7FFFFFFF", text("[Timer]", "TimeMaximum=$7FFFFFFF"), None, False),
    ("TimeMaximum=$FFFFFFFF", text("[Timer]", "TimeMaximum=$FFFFFFFF"), None, False),
    ("TimeMaximum=0x100000000", text("[Timer]", "TimeMaximum=0x100000000"), None, True),
    ("FontSize=2147483647", text("[Text]", "FontSize=2147483647"), None, False),
    ("FontSize=-2147483648", text("[Text]", "FontSize=-2147483648"), None, False),
]


def prepare(driver, data, place):
    ini = driver.settings_path
    if data is not None:
        ini.write_bytes(data)
    if place == "directory":
        ini.mkdir()
    return ini


def protect(ini, place):
    # After the run folder is handed to the test user, take away what the
    # case says it may not write.
    if place == "readonly-file":
        os.chmod(ini, 0o444)
    elif place == "readonly-dir":
        os.chmod(ini.parent, 0o555)


@pytest.mark.as_user
@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
def test_hostile_settings_file(driver, case):
    name, data, place, expect = case
    expected_error = expect.get(driver.name) if isinstance(expect, dict) else expect
    ini = prepare(driver, data, place)
    driver.session.drain()
    t0 = time.time()
    driver.user.own(driver.dir)
    protect(ini, place)
    driver.start()
    driver.session.wait("map", t0, 60)
    time.sleep(1.5)
    boxes = [w for w, g in program_windows(driver).items() if g != WINDOW_SIZE]
    got_error = bool(boxes)
    if got_error:
        # The error box: Enter dismisses it, then the timer window is up
        # (with the idle time unread, its first idle tick may already end
        # the program at "OFF": also a clear outcome).
        driver.session.key(boxes[0], "Return")
        assert wait_for(lambda: list(program_windows(driver).values()) == [WINDOW_SIZE] or
                        driver.gone(), 20, 0.3), \
            f"after the error box: {program_windows(driver)}"
    else:
        assert wait_for(lambda: Image(driver.session.grab(0, 0, *driver.screen)).count(YELLOW),
                        15, 0.5), "timer window without a yellow OFF"
        assert driver.alive(), "the program is gone"
    if expected_error is not None:
        assert got_error == expected_error, f"error box {'shown' if got_error else 'missing'}"
    now = ini.read_bytes() if ini.is_file() else None
    if place == "readonly-file":
        ok = now == data
    elif place == "readonly-dir":
        ok = now is None
    elif place == "directory":
        ok = ini.is_dir()
    elif driver.name == "wine" and name == "binary garbage":
        ok = now is not None  # Wine rewrites the file as text; it must not vanish
    elif driver.name == "wine":
        ok = now is not None and (not normalised(data) or
                                  kept(normalised(data), normalised(now)))
    else:
        ok = now is not None and kept(data, now)
    assert ok, "the settings file was not kept intact"


def test_sixteen_copies_started_at_once_leave_one_running(driver):
    driver.write_settings(["[Timer]", "TimePause=100"])
    # (A Wine prefix's server runs from the start: the copies race each
    # other, not the server's start.)
    barrier = threading.Barrier(16)

    def launch():
        barrier.wait()
        driver.start()

    threads = [threading.Thread(target=launch) for _ in range(16)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    def counts():
        running = [pid for pid in driver.pids() if sessions.alive(pid)]
        timers = [w for w in driver.session.mapped() if geometry(driver, w) == WINDOW_SIZE]
        return len(running), len(timers)

    wait_for(lambda: counts() == (1, 1), 40 if driver.name == "wine" else 15, 1)
    running, timers = counts()
    assert (running, timers) == (1, 1), f"{running} processes and {timers} timer windows"
    # Every copy writes back the keys it misses: none may lose the user's.
    assert b"TimePause=100" in driver.settings_path.read_bytes(), \
        "TimePause=100 lost from the settings file"


def process_states(driver):
    """Each of the run's processes and its state, for a failure's report."""
    states = []
    for pid in driver.pids():
        try:
            fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
            wchan = Path(f"/proc/{pid}/wchan").read_text()
            states.append(f"{pid} {fields[0]} {wchan}")
        except OSError:
            continue
    return "processes: " + (", ".join(states) or "none")


@pytest.mark.slow
def test_a_countdown_stopped_for_10_s_ends_10_s_later(driver):
    file2, param2 = driver.probe("end")
    driver.write_settings(["[Timer]", "TimePause=30", "Test=1", "[AppStart]",
                           f"FileName2={file2}", f"Param2={param2}"])
    t0 = time.time()
    driver.start()
    _, window, _ = driver.session.wait("map", t0, 60)
    time.sleep(0.5)
    driver.session.key(window, "Up", "Escape")
    # Escape commits at once; Wine unmaps the hidden window up to two
    # seconds later, so the key press is the moment to count from.
    t_commit = time.time()
    driver.session.wait("unmap", t0, 10)
    time.sleep(20)
    pids = driver.pids()
    for pid in pids:
        os.kill(pid, signal.SIGSTOP)
    time.sleep(10)
    for pid in pids:
        os.kill(pid, signal.SIGCONT)
    logged = wait_for(driver.probe_log, t_commit + 61 + 10 + 20 - time.time(), 0.05)
    assert logged, "command 2 never ran; " + process_states(driver)
    took = logged[0][0] - t_commit
    # 61 ticks of counting plus the 10 s the process stood still, give or
    # take the second in which it stopped; the stall drops the ticks it
    # missed, so no burst brings the end forward.
    assert 69.5 <= took <= 72.5, f"command 2 came {took:.2f} s after the commit"
