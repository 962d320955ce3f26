"""Drivers: one per front end, each giving the end-to-end tests the same verbs.

A driver puts together a session (sessions.py: the display or compositor,
with its input and pixels), the program (build/linux/dormo, or Dormo.exe in
a Wine prefix of the driver's own) and a run folder under build/e2e/runs. It
lives for one test: `close()` ends every process it started, by process id,
and the session. What legitimately differs between front ends (where the
settings file lives, command 2's default, how a command line is split,
which texts the driver can read from the screen, how long things take) is
data on the driver class, so a scenario is written once for all of them.

Drivers: `LinuxX11` (build/linux/dormo on Xvfb with openbox), `Wine`
(Dormo.exe under Wine on Xvfb with openbox), `Wayland` (build/linux/dormo
as a native Wayland client on a headless sway, where the compositor, not the
program, places the window), `Gnome` and `Kde` (build/linux/dormo as an X11
client of XWayland on a headless gnome-shell or kwin_wayland, as on those
desktops' Wayland sessions). Another desktop is one more session class and a
driver class naming it, with its data.
"""
import os
import re
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import sessions
import settings_keys
from sessions import ROOT, TOOLS, Window, wait_for

RUNS = ROOT / "build" / "e2e" / "runs"
TIMER_SIZE = (392, 166)
YELLOW, LIME, RED = (255, 255, 0), (0, 255, 0), (255, 0, 0)
GREEN_BACKGROUND = (0, 128, 0)


class Image:
    """The pixels of a screen area, as read from the display."""

    def __init__(self, ppm):
        # P6 header: magic, width, height, maximum value, each followed by a blank.
        fields, rest = [], ppm
        while len(fields) < 4:
            rest = rest.lstrip()
            if rest.startswith(b"#"):
                rest = rest.split(b"\n", 1)[1]
                continue
            end = min(i for i in (rest.find(b" "), rest.find(b"\n")) if i >= 0)
            fields.append(rest[:end])
            rest = rest[end:]
        self.w, self.h = int(fields[1]), int(fields[2])
        self.pixels = rest[1:1 + self.w * self.h * 3]
        self.ppm = ppm

    def at(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.pixels[i:i + 3])

    def count(self, rgb):
        return _colour_counts(self.pixels, [rgb])[rgb]

    def shows(self, colour):
        """The number is drawn in this colour (many pixels) and in no other
        of the timer's colours."""
        counts = _colour_counts(self.pixels, (YELLOW, LIME, RED))
        return counts[colour] > 800 and all(n < 50 for c, n in counts.items() if c != colour)

    def __eq__(self, other):
        return isinstance(other, Image) and self.pixels == other.pixels

    def save(self, path):
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["convert", "ppm:-", str(path)], input=self.ppm, check=True)


def _colour_counts(pixels, colours):
    """How many pixels have each colour: the colour's bytes found anywhere
    (overlapping), counted where they start a pixel."""
    counts = {}
    for c in colours:
        found = re.finditer(b"(?=" + re.escape(bytes(c)) + b")", pixels)
        counts[c] = sum(1 for m in found if m.start() % 3 == 0)
    return counts


class Driver:
    """What every front end's driver shares: the session, the run folder,
    the probe command, screenshots, input to the timer, ending what was
    started. A subclass says how its program starts and which session it
    runs on."""

    name = None
    session_class = sessions.Xvfb
    size = "1024x768"  # the screen's, unless a test's session marker says otherwise
    session_bus = False  # whether the session gives the program a D-Bus session bus
    platform = None  # the program's table of defaults: "linux" or "win32"
    # Data that differs between front ends.
    settings_crlf = True
    command2_default = None  # (FileName2, Param2) that a first start writes
    missing = None  # missing(name): a FileName that cannot start
    edit_ini_program = None  # what "Edit INI file" starts
    reads_text = False  # whether captions and message texts can be read
    pictures = None  # the README pictures' name prefix (None: kept with the shots)
    # A parameter line and the arguments the started command receives.
    parameters = None
    startup_timeout = 10
    handover_timeout = 3
    ui_timeout = 3  # for the window or a box to follow an input
    menu_delay = 0.7  # the usual time for the context menu to open after the right click
    end_timeout = 3  # for the program to end after its window closes
    idle_hide = (10, 11.5)  # seconds from the last input to the hidden window
    minute_apart = (59.5, 61)  # seconds between command 1 and command 2

    # The program places its window and keeps it above the others (on a
    # native Wayland session the compositor decides both).
    places_window = True
    keeps_above = True
    corner = (1, 1)  # the pixel beside the window's corner that shows the screen
    # Whether the session's pixels show the screen (else the window's own
    # pixels are all a driver sees, and `corner` is None).
    screen_pixels = True
    drags = True  # whether the driver's pointer can drag a window
    startup_ids = False  # whether the program takes a launcher's DESKTOP_STARTUP_ID
    # Faults of the program that a test shows on this front end only, by the
    # test's name: the test is expected to fail there (strictly: once the
    # fault is mended, its pass is reported, and the entry goes).
    known_faults = {}

    @classmethod
    def available(cls):
        return True

    def __init__(self, test_name, size=None, wm="openbox", user=None, runs=RUNS):
        """`size`: the screen's ("1024x768"; None: the driver's own); `wm`:
        the X window manager (None: none); `user`: a sessions.User that the
        program runs as, so that file permissions hold."""
        sessions.build_tools()
        size = size or self.size
        self.options = dict(size=size, wm=wm, user=user, runs=runs)
        self.test_name = test_name
        self.user = user
        self.procs = []  # every process started, ended by id in close()
        self.companions = []
        self.session = None
        self.closed = False
        # Variables every start of the program gets besides the session's.
        self.program_env = {}
        # A short name: a local socket's path (in the runtime folder inside)
        # may be at most 107 bytes long.
        runs.mkdir(parents=True, exist_ok=True)
        self.dir = Path(tempfile.mkdtemp(prefix=f"{self.name}-", dir=runs))
        os.chmod(self.dir, 0o755)
        (self.dir / "test").write_text(test_name + "\n")
        self.log = self.dir / "probe.log"
        self.shots = ROOT / "build" / "e2e" / "shots" / f"{self.name}-{test_name}"
        self.shot_no = 0
        try:
            self.session = self.session_class(size=size, wm=wm, log=self.dir / "session.log",
                                              bus=self.session_bus)
            self.screen = self.session.size
            self._prepare()
        except BaseException:
            self.close()
            raise

    def _prepare(self):
        """Makes the run folder ready for the program."""

    def companion(self):
        """Another driver of the same front end and options, with a session
        and run folder of its own, closed with this one."""
        other = type(self)(f"{self.test_name}-{len(self.companions) + 2}", **self.options)
        self.companions.append(other)
        return other

    # --- the settings file and the probe command ---------------------------
    def settings_file(self, place=None):
        """The settings file of the program's copies, or of those started
        at another `place` (a name: the same program, found by the same
        copies, with a settings file of its own)."""
        raise NotImplementedError

    @property
    def settings_path(self):
        return self.settings_file()

    def write_settings(self, lines, place=None):
        path = self.settings_file(place)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(sessions.settings_bytes(lines, self.settings_crlf))

    def settings_lines(self):
        return self.settings_path.read_bytes().decode("latin-1").split("\r\n")[:-1]

    def probe(self, *args):
        """The (FileName, Param) lines that start the probe command with
        these arguments; it logs them to `self.log`."""
        raise NotImplementedError

    def probe_log(self):
        """Each start of the probe: (Unix time, [arguments])."""
        if not self.log.exists():
            return []
        out = []
        for line in self.log.read_text().splitlines():
            t, _, rest = line.partition(" ")
            args = rest[1:-1].split("] [") if rest else []
            out.append((float(t), args))
        return out

    # --- the copies of the program -----------------------------------------
    def start(self, lines=None, place=None, env=None, stderr=None, **how):
        """Starts a copy, with these settings lines when given, from `place`
        (see settings_file), with `env` on top of the program's environment;
        its standard error goes to the run's "stderr" file unless `stderr`
        names another file (a Path) or is a subprocess constant."""
        if lines is not None:
            self.write_settings(lines, place)
        if self.user:
            self.user.own(self.dir)
        if stderr is None or isinstance(stderr, Path):
            with open(stderr or self.dir / "stderr", "ab") as err:
                proc = self._popen(place, dict(self.program_env, **(env or {})), err, **how)
        else:
            proc = self._popen(place, dict(self.program_env, **(env or {})), stderr, **how)
        self.procs.append(proc)
        return proc

    def run_to_end(self, timeout, **how):
        """Starts a copy and waits for it to end: (exit status, seconds)."""
        t0 = time.time()
        proc = self.start(**how)
        try:
            rc = proc.wait(timeout)
        except subprocess.TimeoutExpired:
            rc = None
        return rc, time.time() - t0

    def alive(self, proc=None):
        """Whether this copy (or any copy of this run) still runs."""
        pids = [proc.pid] if proc else self.pids()
        return any(sessions.alive(p) for p in pids)

    def gone(self, proc=None):
        return not self.alive(proc)

    def kill(self):
        """Ends the program's processes by id, keeping the session."""
        sessions.kill(self.pids())

    # --- what the screen shows ---------------------------------------------
    def toplevels(self):
        """Visible top-level windows titled Dormo."""
        return self.session.toplevels()

    def timer(self):
        """The timer window while it is shown, else None."""
        return next((w for w in self.toplevels() if (w.w, w.h) == TIMER_SIZE), None)

    def boxes(self):
        """The message boxes that are open."""
        return [w for w in self.toplevels() if (w.w, w.h) != TIMER_SIZE]

    def diagnose(self):
        return ""

    def caption(self):
        """The big label's text, where this driver can read it."""
        return None

    def shot(self, settle=0.3):
        """The timer window's pixels (also kept under build/e2e/shots)."""
        time.sleep(settle)  # let the last input be drawn
        w = self.timer()
        assert w is not None, f"no timer window shown; the windows: {self.toplevels()}"
        ppm = self._grab(w)
        self.shot_no += 1
        self.shots.mkdir(parents=True, exist_ok=True)
        (self.shots / f"shot{self.shot_no}.ppm").write_bytes(ppm)
        return Image(ppm)

    def picture(self, name):
        """The timer window with a 4-pixel margin, as a PNG for the README
        under build/e2e/pictures (`make screenshots` copies them), or with
        the shots for a driver whose pictures the README does not show."""
        w = self.timer()
        folder = ROOT / "build" / "e2e" / "pictures"
        path = folder / f"{self.pictures}-{name}" if self.pictures else self.shots / name
        Image(self._grab(w, margin=4)).save(path)

    def _grab(self, w, margin=0):
        """The window's pixels, with a margin of the screen around it where
        the session shows the screen."""
        if not self.screen_pixels:
            return self.session.grab_window(w)
        return self.session.grab(w.x - margin, w.y - margin, w.w + 2 * margin,
                                 w.h + 2 * margin)

    def on_top(self):
        return self.session.above(self.timer())

    def timer_is_active(self):
        """Whether the timer window is the active one, which has the keyboard."""
        w = self.timer()
        return w is not None and self.session.active_window() == int(w.id, 0)

    def other_is_active(self, window):
        """Whether that other application's window is the active one."""
        return self.session.active_window() == int(window.id, 0)

    # --- another application ------------------------------------------------
    def start_other_application(self, text):
        """Another application the user types in: (process, its Window)."""
        raise NotImplementedError

    def finish_other_application(self, proc, window):
        """Ends the other application: the text typed in it, or None where
        the driver cannot read it."""
        raise NotImplementedError

    def _other_window(self, wid, moved):
        """The other application's window once `moved` holds for it."""
        assert wait_for(lambda: moved(self.session.window(wid)), self.ui_timeout), \
            f"the other application's window: {self.session.window(wid)}"
        return self.session.window(wid)

    # --- input -------------------------------------------------------------
    def focus(self, window=None):
        self.session.activate(window or self.timer())

    def key(self, *keys):
        """Key presses to the timer window."""
        self.focus()
        self.press(*keys)

    def press(self, *keys):
        """Key presses to whatever has the focus."""
        self.session.press(*keys)

    def type(self, text):
        """Types the text into whatever has the focus."""
        self.session.type(text)

    def wheel(self, clicks):
        """Wheel turns over the timer: positive away from the user."""
        self.session.wheel(*self.timer().centre, clicks)

    def move_mouse(self, x, y):
        self.session.move(x, y)

    def drag(self, dx, dy):
        """A left-button drag from the timer's centre, in two steps."""
        self.session.drag(*self.timer().centre, dx, dy)

    def dismiss_box(self, key):
        """A key press to the front message box."""
        box = next(iter(Driver.boxes(self)), None)
        if box:
            self.focus(box)
        self.press(key)

    def menu(self, item):
        """Right-click on the timer, then the menu's item number `item`
        (1 the first) from the keyboard."""
        self.session.open_menu(*self.timer().centre, self.menu_delay)
        self.press(*(["Down"] * item), "Return")

    # --- ending ------------------------------------------------------------
    def _end_program(self):
        self.kill()

    def close(self):
        """Ends every process this driver started, its session and its
        companions', and removes the run folder (once: later calls do nothing)."""
        if self.closed:
            return
        self.closed = True
        for other in self.companions:
            other.close()
        try:
            self._end_program()
        finally:
            for proc in self.procs:
                sessions.end(proc)
            if self.session:
                self.session.close()
            shutil.rmtree(self.dir, ignore_errors=True)


class LinuxX11(Driver):
    """build/linux/dormo (Qt) on X11."""

    name = "linux"
    platform = "linux"
    session_bus = True
    startup_ids = True
    pictures = "linux"
    command2_default = settings_keys.command2_default("linux")
    edit_ini_program = "xdg-open"
    # Parameters are split like shell words, with nothing expanded.
    parameters = ("'good night' \"two  words\" $HOME a\\ b",
                  ["good night", "two  words", "$HOME", "a b"])
    qt_platform = "xcb"

    @staticmethod
    def missing(name):
        """A command line's program that cannot start."""
        return f"/nonexistent/{name}"

    def _prepare(self):
        self.settings_path.parent.mkdir(parents=True)
        (self.dir / "runtime").mkdir(mode=0o700)

    def settings_file(self, place=None):
        config = self.dir / (f"config-{place}" if place else "config")
        return config / "dormo" / "Dormo.INI"

    def env(self, place=None):
        """The program's environment: a settings folder and a runtime folder
        (where the copies find each other) of the run's own."""
        env = self.session.env(XDG_CONFIG_HOME=str(self.settings_file(place).parents[1]),
                               XDG_RUNTIME_DIR=str(self.dir / "runtime"))
        if self.qt_platform:
            env["QT_QPA_PLATFORM"] = self.qt_platform
        return env

    def _popen(self, place, env, stderr):
        # A variable given as None is left out.
        env = {k: v for k, v in dict(self.env(place), **env).items() if v is not None}
        return sessions.spawn([str(sessions.DORMO)], env, self.user, stderr=stderr)

    def probe(self, *args):
        return str(TOOLS / "probe.sh"), " ".join([str(self.log), *args])

    def pids(self):
        return sessions.pids_with_env("dormo", f"XDG_RUNTIME_DIR={self.dir / 'runtime'}")

    def start_other_application(self, text):
        """A GTK text entry (zenity, an X11 client on every desktop here),
        moved to the screen's top left corner, where the timer does not
        cover it."""
        env = self.session.env(GDK_BACKEND="x11", NO_AT_BRIDGE="1", GSETTINGS_BACKEND="memory")
        proc = sessions.spawn(["zenity", "--entry", "--text", text], env, stdout=subprocess.PIPE,
                              text=True)
        self.procs.append(proc)

        def window():
            return self.session.run("xdotool", "search", "--onlyvisible", "--pid",
                                    proc.pid).split()
        assert wait_for(window, self.startup_timeout), \
            "the other application's window did not come up"
        wid = window()[-1]
        # A desktop's window manager keeps it clear of its panels: near the
        # corner is enough.
        self.session.xdotool("windowmove", wid, 0, 0)
        return proc, self._other_window(wid, lambda w: w and w.x < 100)

    def finish_other_application(self, proc, window):
        """Ends it with Enter: zenity prints the text typed in it."""
        self.focus(window)
        self.press("Return")
        return proc.communicate(timeout=10)[0].strip()


class Wine(Driver):
    """Dormo.exe under Wine, in a prefix of the run's own; texts and window
    states are read with a probe program inside the prefix."""

    name = "wine"
    platform = "win32"
    pictures = "win32"
    command2_default = settings_keys.command2_default("win32")
    edit_ini_program = "notepad.exe"
    reads_text = True
    parameters = ('one "two words"', ["one", "two words"])
    known_faults = {
        "test_a_second_start_takes_the_keyboard_from_another_application":
            "after a second start Windows' foreground is the timer, but the X focus "
            "stays with Notepad, whose window gets the next key: Wine on openbox does "
            "not hand the keyboard over as Windows does (cause not found)",
    }
    startup_timeout = 90  # a Windows process start under load is slow
    handover_timeout = 15
    ui_timeout = 8
    menu_delay = 1.5
    end_timeout = 10
    minute_apart = (59, 61.5)

    @staticmethod
    def missing(name):
        return f"{name}.exe"

    def _prepare(self):
        self.prefix = sessions.WinePrefix.copy(self.dir / "prefix", self.session.env(),
                                               self.user)
        shutil.copy(sessions.DORMO_EXE, self.dir / "Dormo.exe")
        for tool in ("probe.exe", "probe-windows.exe", "profile-windows.exe",
                     "accessible-windows.exe"):
            shutil.copy(TOOLS / tool, self.dir / tool)
        if self.user:
            self.user.own(self.dir)
        self.prefix.start_server()

    def settings_file(self, place=None):
        # Dormo.exe keeps its settings beside itself.
        return (self.dir / place if place else self.dir) / "Dormo.INI"

    def env(self):
        return self.prefix.env()

    def _popen(self, place, env, stderr, exe=None, cwd=None):
        """`exe`: another program file to start (by default Dormo.exe, or
        its copy at `place`), from `cwd` (by default the run folder)."""
        if place and exe is None:
            (self.dir / place).mkdir(exist_ok=True)
            exe = self.dir / place / "Dormo.exe"
            shutil.copy(self.dir / "Dormo.exe", exe)
        return self.prefix.popen(["wine", str(exe or "Dormo.exe")], cwd=cwd or self.dir,
                                 env=env, stderr=stderr)

    def wine(self, *args, stdout=None, timeout=300):
        """A Windows program (or Wine tool) in the prefix, waited for; its
        exit status. A registry change through "reg" is in the prefix's
        server at once, for every program started after it."""
        return self.prefix.run(["wine", *map(str, args)], cwd=self.dir, timeout=timeout,
                               stdout=stdout or subprocess.DEVNULL)

    def probe_windows(self, *args):
        """The window probe's lines (tests/e2e/win32/probe.cpp): with no
        arguments Dormo's windows and the timer's child windows; see the
        probe for the others. Raises where it fails."""
        # Into a file: Wine's helper processes may inherit a pipe and hold it open.
        out = self.dir / "windows.txt"
        with open(out, "wb") as f:
            status = self.wine("probe-windows.exe", *args, stdout=f, timeout=60)
        if status != 0:
            raise RuntimeError(f"the window probe {args} ended with {status}")
        return out.read_bytes().decode("utf-8", "replace").replace("\r", "").splitlines()

    def query_end_session(self):
        """Asks Dormo's windows, as a shutdown does, whether the session may
        end: {class: (answered within two seconds, the answer, milliseconds)}."""
        answers = {}
        for line in self.probe_windows("queryend"):
            _, name, sent, answer, ms = line.split()
            answers[name] = (sent == "1", int(answer), int(ms))
        return answers

    @staticmethod
    def windows_name(path):
        """A file of this machine as the prefix's programs name it (Wine's Z: drive)."""
        return "Z:" + str(path).replace("/", "\\")

    def probe(self, *args):
        return "probe.exe", " ".join([self.windows_name(self.log), *args])

    def pids(self):
        return self.prefix.pids("Dormo.exe")

    def start_other_application(self, text):
        """Another Windows program, as on Windows: Wine's Notepad in the same
        prefix (a Linux program's window is not Wine's to take the focus
        from), made small in the screen's top left corner."""
        proc = self.prefix.popen(["wine", "notepad.exe"], cwd=self.dir)
        self.procs.append(proc)

        def window():
            return self.session.run("xdotool", "search", "--onlyvisible", "--name",
                                    "Notepad$").split()
        assert wait_for(window, self.startup_timeout), "Notepad did not come up"
        wid = window()[-1]
        self.session.xdotool("windowsize", wid, 280, 200)
        self.session.xdotool("windowmove", wid, 0, 0)
        return proc, self._other_window(wid, lambda w: w and w.x < 100 and w.w < 300)

    def finish_other_application(self, proc, window):
        return None  # Notepad keeps its text; the prefix's end ends it

    def foreground(self):
        """Windows' foreground window: the one whose thread gets the keys."""
        line = next((line for line in self.windows() if line.startswith("foreground ")), "")
        return line.partition("hwnd=")[2] or None

    # Wine sends the keys from X to the foreground window's thread, whichever
    # of its X windows the window manager focused: Windows' foreground says
    # where they go.
    def timer_is_active(self):
        w = self.timer()
        return w is not None and self.foreground() == w.handle

    def other_is_active(self, window):
        w = self.timer()
        return Driver.other_is_active(self, window) and \
            (w is None or self.foreground() != w.handle)

    def windows(self):
        """Dormo's windows and the timer's child windows, as the probe lists them."""
        try:
            return self.probe_windows()
        except RuntimeError:
            return []

    @staticmethod
    def _window(line):
        head, _, text = line.partition(" text=")
        fields = dict(f.split("=", 1) for f in head.split() if "=" in f)
        l, t, r, b = map(int, fields["rect"].split(","))
        return Window(None, l, t, r - l, b - t, text=text, enabled=fields["enabled"] == "1",
                      handle=fields["hwnd"]), fields

    def form(self):
        line = next((line for line in self.windows() if line.startswith("TForm1 ")), None)
        return self._window(line) if line else (None, None)

    def timer(self):
        """The timer window while Windows shows it, with its X window's id
        and place where that is mapped. The place on the screen is the X
        window's: when a window shown again is mapped while openbox still
        handles its withdrawal, Wine may keep a stale rectangle on the
        Windows side (0, 0 where the window really is at its old place)."""
        w, fields = self.form()
        if w is None or fields["visible"] != "1":
            return None
        x = next((x for x in self.toplevels() if (x.w, x.h) == TIMER_SIZE), None)
        w.id = x.id if x else None
        if x:
            w.x, w.y = x.x, x.y
        return w

    def caption(self):
        line = next((line for line in self.windows() if line.startswith("  DormoBigLabel ")),
                    None)
        return line.partition(" text=")[2] if line else None

    def labels(self):
        return [line.partition(" text=")[2] for line in self.windows()
                if line.startswith("  Static ")]

    def styles(self):
        _, fields = self.form()
        return fields["style"], fields["ex"]

    def on_top(self):
        # WS_POPUP|WS_VISIBLE|WS_CLIPCHILDREN; WS_EX_TOPMOST|WS_EX_APPWINDOW.
        return self.styles() == ("96000000", "00040008")

    def timer_enabled(self):
        w, _ = self.form()
        return w.enabled

    def application_windows(self):
        return sum(1 for line in self.windows() if line.startswith("DormoApplication "))

    def boxes(self):
        lines = self.windows()
        found = []
        for i, line in enumerate(lines):
            if line.startswith("#32770 "):
                box, _ = self._window(line)
                children = []
                for child in lines[i + 1:]:
                    if not child.startswith("  "):
                        break
                    children.append(child)
                texts = [c.partition(" text=")[2] for c in children if c.startswith("  Static ")]
                box.text = "|".join(t for t in texts if t)
                box.icon = any(c.startswith("  Static icon ") for c in children)
                found.append(box)
        return found

    def diagnose(self):
        """The prefix's processes and their states, for a failure's report."""
        out = subprocess.run(["ps", "-eo", "pid,stat,wchan:20,args"], capture_output=True,
                             text=True).stdout.splitlines()
        mine = {str(pid) for pid in self.prefix.pids(".")}
        rows = [line for line in out[1:] if line.split()[0] in mine]
        codes = [proc.poll() for proc in self.procs]
        err = self.dir / "stderr"
        codes = f"{codes}, Wine said {err.read_text(errors='replace')[-600:]!r}" if err.exists() \
            else codes
        return (f"exit statuses {codes}; prefix inode {(self.dir / 'prefix').stat().st_ino}; "
                + "; ".join(rows))

    def kill(self, program="Dormo.exe"):
        """Ends this program's processes in the prefix by id, keeping the
        prefix's server."""
        sessions.kill(self.prefix.pids(program))

    def _end_program(self):
        # The prefix is this run's own: ending its server ends only its programs.
        if getattr(self, "prefix", None):
            self.prefix.close()


class Wayland(LinuxX11):
    """build/linux/dormo as a native Wayland client (no X server) on a
    headless sway, with input through a virtual keyboard and pointer,
    windows from sway's tree and pixels from grim."""

    name = "wayland"
    session_class = sessions.Sway
    qt_platform = None  # Qt chooses: Wayland, with no X server to reach
    # The same program and settings as on X11; its pictures are kept with
    # the shots, not the README's.
    pictures = None
    # xdg-shell lets no client place its window or keep it above the others.
    places_window = False
    keeps_above = False
    # The outline is drawn antialiased on a translucent background: the
    # pixel beside the very corner is partly covered.
    corner = (0, 0)

    @classmethod
    def available(cls):
        return all(shutil.which(tool) for tool in ("sway", "swaymsg", "swaybg", "grim"))

    def compositor_notice(self):
        """Whether the program said that the compositor places its window."""
        err = self.dir / "stderr"
        return err.exists() and \
            "placement and staying on top are the compositor's to decide" in err.read_text()


class XWayland(LinuxX11):
    """build/linux/dormo on a desktop's Wayland session, as its users run it:
    DISPLAY and WAYLAND_DISPLAY both set, and Dormo an X11 client of
    XWayland by its own choice (the session's environment has no
    QT_QPA_PLATFORM). Input by xdotool on the XWayland display; pixels of
    the timer window itself."""

    qt_platform = None
    pictures = None
    size = "1280x800"
    # XWayland's root window shows no pixels, and the window's own have its
    # transparent ones black: what lies beneath the corners is not seen.
    screen_pixels = False
    corner = None
    # xdotool's pointer (XTEST) stays inside XWayland: X clients get its
    # clicks, but a window move is the compositor's own, which follows only
    # its own pointer.
    drags = False

    @classmethod
    def available(cls):
        return cls.session_class.available()


class Gnome(XWayland):
    name = "gnome"
    session_class = sessions.GnomeShell


class Kde(XWayland):
    name = "kde"
    session_class = sessions.KWin


DRIVERS = [LinuxX11, Wine, Wayland, Gnome, Kde]
