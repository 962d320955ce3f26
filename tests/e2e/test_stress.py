"""Stress tests of both real programs: hostile settings files, sixteen copies
started at once, and a process stopped in the middle of a countdown.

Each hostile file is started for real on every front end (as an unprivileged
user, so that read-only files and directories are refused) and must give a
clear outcome: either the timer window comes up showing "OFF" in yellow, or an
error box comes up and, once Enter dismisses it, the timer window. The file
must stay intact: its lines are all still there, in order (a load only adds
the keys that were missing), or it is unchanged where the write was refused.
"""
import fcntl
import os
import random
import shutil
import signal
import subprocess
import threading
import time
from pathlib import Path

import pytest

import drivers
import harness

pytestmark = pytest.mark.stress

WINDOW_SIZE = "392x166"
YELLOW = (255, 255, 0)
STRESS = harness.ROOT / "build" / "e2e" / "stress"
PROGRAMS = ["linux", "wine"]


def geometry(display, window):
    out = subprocess.run(["xwininfo", "-id", window], env=display.env(), capture_output=True,
                         text=True).stdout
    fields = dict(line.strip().split(": ", 1) for line in out.splitlines() if ": " in line)
    return f"{fields.get('Width', '?')}x{fields.get('Height', '?')}"


def program_windows(program, display, run_dir):
    """The program's mapped windows and their sizes."""
    pids = set(program.pids(run_dir))
    return {w: geometry(display, w) for w, pid in display.windows().items() if pid in pids}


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


# --- the programs, each in a work folder of the test's own --------------------

@pytest.fixture
def stress_program(request):
    """(program, work folder) for the test's front end; as the unprivileged
    user when the test asks for it with `@pytest.mark.as_user`."""
    harness.build_tools()
    name = request.node.callspec.params["front_end"]
    user = harness.User() if request.node.get_closest_marker("as_user") else None
    work = STRESS / request.node.name.replace("/", "_").replace(" ", "_")
    _remove(work)
    work.mkdir(parents=True)
    os.chmod(work, 0o755)
    if name == "wine":
        template = _user_template(user) if user else drivers.wine_template()
        os.symlink(template, work / ("wineprefix-user" if user else "wineprefix"))
        program = harness.WineProgram(work, user)
    else:
        program = harness.LinuxProgram(work, user)
    yield program, work
    _remove(work)


def _remove(path):
    subprocess.run(["chmod", "-R", "u+w", str(path)], capture_output=True)
    shutil.rmtree(path, ignore_errors=True)


def _user_template(user):
    """A booted Wine prefix owned by the unprivileged user, made once."""
    base = harness.ROOT / "build" / "e2e"
    base.mkdir(parents=True, exist_ok=True)
    with open(base / ".wineprefix-user.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        template = base / "wineprefix-user"
        if not (template / "system.reg").exists():
            shutil.rmtree(template, ignore_errors=True)
            harness.WineProgram(base, user)
    return template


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
# per front end (True, False, or None when either is a clear outcome), and
# why the front ends differ where they do.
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


def prepare(program, run_dir, data, place):
    ini = program.ini(run_dir)
    if data is not None:
        ini.write_bytes(data)
    if place == "directory":
        ini.mkdir()
    return ini


def protect(ini, place):
    # After the run directory is handed to the test user, take away what the
    # case says it may not write.
    if place == "readonly-file":
        os.chmod(ini, 0o444)
    elif place == "readonly-dir":
        os.chmod(ini.parent, 0o555)


@pytest.mark.as_user
@pytest.mark.parametrize("front_end", PROGRAMS)
@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
def test_hostile_settings_file(stress_program, front_end, case):
    program, work = stress_program
    name, data, place, expect = case
    expected_error = expect.get(front_end) if isinstance(expect, dict) else expect
    display = harness.Display()
    run_dir = program.run_dir("hostile")
    proc = None
    try:
        ini = prepare(program, run_dir, data, place)
        display.drain()
        t0 = time.time()
        program.user.own(run_dir)
        protect(ini, place)
        proc = program.start(run_dir, display)
        display.wait("map", t0, 60)
        time.sleep(1.5)
        boxes = [w for w, g in program_windows(program, display, run_dir).items()
                 if g != WINDOW_SIZE]
        got_error = bool(boxes)
        if got_error:
            # The error box: Enter dismisses it, then the timer window is up
            # (with the idle time unread, its first idle tick may already end
            # the program at "OFF": also a clear outcome).
            display.key(boxes[0], "Return")
            assert drivers.wait_for(
                lambda: list(program_windows(program, display, run_dir).values()) ==
                [WINDOW_SIZE] or not program.alive(program.pids(run_dir)), 20, 0.3), \
                f"after the error box: {program_windows(program, display, run_dir)}"
        else:
            assert drivers.wait_for(lambda: display.has_colour(YELLOW), 15, 0.5), \
                "timer window without a yellow OFF"
            assert program.alive(program.pids(run_dir)), "the program is gone"
        if expected_error is not None:
            assert got_error == expected_error, \
                f"error box {'shown' if got_error else 'missing'}"
        now = ini.read_bytes() if ini.is_file() else None
        if place == "readonly-file":
            ok = now == data
        elif place == "readonly-dir":
            ok = now is None
        elif place == "directory":
            ok = ini.is_dir()
        elif front_end == "wine" and name == "binary garbage":
            ok = now is not None  # Wine rewrites the file as text; it must not vanish
        elif front_end == "wine":
            ok = now is not None and (not normalised(data) or
                                      kept(normalised(data), normalised(now)))
        else:
            ok = now is not None and kept(data, now)
        assert ok, "the settings file was not kept intact"
    finally:
        program.stop(run_dir, display)
        if proc:
            proc.kill()
            proc.wait()
        display.close()


@pytest.mark.parametrize("front_end", PROGRAMS)
def test_sixteen_copies_started_at_once_leave_one_running(stress_program, front_end):
    program, work = stress_program
    display = harness.Display()
    run_dir = program.run_dir("sixteen")
    program.ini(run_dir).write_bytes(harness.settings_bytes(["[Timer]", "TimePause=100"],
                                                            program.crlf))
    procs = []
    try:
        if front_end == "wine":
            # The prefix's server first, so that the copies race each other
            # and not the server's start.
            program.start_server(run_dir, display)
        barrier = threading.Barrier(16)

        def launch():
            barrier.wait()
            procs.append(program.start(run_dir, display))

        threads = [threading.Thread(target=launch) for _ in range(16)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

        def settled():
            running = program.alive(program.pids(run_dir))
            timers = [w for w in display.windows() if geometry(display, w) == WINDOW_SIZE]
            return len(running) == 1 and len(timers) == 1

        drivers.wait_for(settled, 40 if front_end == "wine" else 15, 1)
        running = program.alive(program.pids(run_dir))
        timers = [w for w in display.windows() if geometry(display, w) == WINDOW_SIZE]
        assert (len(running), len(timers)) == (1, 1), \
            f"{len(running)} processes and {len(timers)} timer windows"
        # Every copy writes back the keys it misses: none may lose the user's.
        assert b"TimePause=100" in program.ini(run_dir).read_bytes(), \
            "TimePause=100 lost from the settings file"
    finally:
        program.stop(run_dir, display)
        for proc in procs:
            proc.kill()
            proc.wait()
        display.close()


def process_states(program, run_dir):
    """Each of the run's processes and its state, for a failure's report."""
    states = []
    for pid in program.pids(run_dir):
        try:
            fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
            wchan = Path(f"/proc/{pid}/wchan").read_text()
            states.append(f"{pid} {fields[0]} {wchan}")
        except OSError:
            continue
    return "processes: " + (", ".join(states) or "none")


@pytest.mark.parametrize("front_end", PROGRAMS)
def test_a_countdown_stopped_for_10_s_ends_10_s_later(stress_program, front_end):
    program, work = stress_program
    display = harness.Display()
    run_dir = program.run_dir("sigstop")
    log = run_dir / "commands.log"
    file2, param2 = program.command(log)
    program.ini(run_dir).write_bytes(harness.settings_bytes(
        ["[Timer]", "TimePause=30", "Test=1", "[AppStart]", f"FileName2={file2}",
         f"Param2={param2} end"], program.crlf))
    proc = None
    try:
        t0 = time.time()
        proc = program.start(run_dir, display)
        _, window, _ = display.wait("map", t0, 60)
        time.sleep(0.5)
        display.key(window, "Up", "Escape")
        # Escape commits at once; Wine unmaps the hidden window up to two
        # seconds later, so the key press is the moment to count from.
        t_commit = time.time()
        display.wait("unmap", t0, 10)
        time.sleep(20)
        pids = program.pids(run_dir)
        for pid in pids:
            os.kill(pid, signal.SIGSTOP)
        time.sleep(10)
        for pid in pids:
            os.kill(pid, signal.SIGCONT)
        logged = drivers.wait_for(lambda: log.exists() and log.read_text().strip(),
                                  t_commit + 61 + 10 + 20 - time.time(), 0.05)
        assert logged, "command 2 never ran; " + process_states(program, run_dir)
        took = float(log.read_text().split()[0]) - t_commit
        # 61 ticks of counting plus the 10 s the process stood still, give or
        # take the second in which it stopped; the stall drops the ticks it
        # missed, so no burst brings the end forward.
        assert 69.5 <= took <= 72.5, f"command 2 came {took:.2f} s after the commit"
    finally:
        program.stop(run_dir, display)
        if proc:
            proc.kill()
            proc.wait()
        display.close()
