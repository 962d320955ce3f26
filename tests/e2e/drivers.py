"""Drivers: one per front end, each giving the end-to-end tests the same verbs.

A test asks the `driver` fixture (conftest.py) for a driver; it owns a virtual
display, a run directory under build/e2e/runs and every process it starts, and
lives for one test: `close()` ends what it started, by process id. What
legitimately differs between front ends (where the settings file lives,
command 2's default, how a command line is split, which texts the driver can
read from the screen) is data on the driver class, so a scenario is written
once for all of them.

Drivers: `LinuxX11` (build/linux/dormo on Xvfb with openbox), `Wine`
(Dormo.exe under Wine on Xvfb with openbox, in a Wine prefix of the test's
own) and `Wayland` (build/linux/dormo as a native Wayland client on a headless
sway, where the compositor, not the program, places the window).
"""
import dataclasses
import fcntl
import json
import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

import harness
import settings_keys
from harness import ROOT, TOOLS, Display

RUNS = ROOT / "build" / "e2e" / "runs"
TIMER_SIZE = (392, 166)
YELLOW, LIME, RED = (255, 255, 0), (0, 255, 0), (255, 0, 0)
GREEN_BACKGROUND = (0, 128, 0)


def wait_for(condition, seconds, step=0.1):
    """Polls `condition` until it is true (returns True) or `seconds` pass."""
    end = time.time() + seconds
    while True:
        if condition():
            return True
        if time.time() > end:
            return False
        time.sleep(step)


@dataclasses.dataclass
class Window:
    """A top-level window: X id (None where unknown), rectangle, and what the
    driver can read of it (text, whether it shows an icon, takes input)."""
    id: str
    x: int
    y: int
    w: int
    h: int
    text: str = None
    icon: bool = None
    enabled: bool = None
    handle: str = None  # what tells windows apart: the X id, or Windows' handle

    def __post_init__(self):
        self.handle = self.handle or self.id

    @property
    def centre(self):
        return self.x + self.w // 2, self.y + self.h // 2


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
    wanted = {bytes(c): c for c in colours}
    counts = {c: 0 for c in colours}
    for i in range(0, len(pixels), 3):
        c = wanted.get(pixels[i:i + 3])
        if c:
            counts[c] += 1
    return counts


class Driver:
    """What every front end's driver shares: the display, the run directory,
    the probe command, screenshots, X input, ending what was started."""

    name = None
    # Data that differs between front ends.
    settings_crlf = True
    command2_default = None  # (FileName2, Param2) that a first start writes
    missing = None  # missing(name): a FileName that cannot start
    edit_ini_program = None  # what "Edit INI file" starts
    reads_text = False  # whether captions and message texts can be read
    pictures = None  # the README pictures' name prefix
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
    # Faults of the program that a test shows on this front end only, by the
    # test's name: the test is expected to fail there (strictly: once the
    # fault is mended, its pass is reported, and the entry goes).
    known_faults = {}

    @classmethod
    def available(cls):
        return True

    def __init__(self, test_name, size="1024x768"):
        harness.build_tools()
        # A short name: a local socket's path (in the runtime folder inside)
        # may be at most 107 bytes long.
        RUNS.mkdir(parents=True, exist_ok=True)
        self.dir = Path(tempfile.mkdtemp(prefix=f"{self.name}-", dir=RUNS))
        (self.dir / "test").write_text(test_name + "\n")
        self.display = self._make_display(size)
        self.screen = self.display.size
        self.procs = []  # every process started, ended by id in close()
        self.extra_env = {}  # variables a test adds to the program's environment
        self.log = self.dir / "probe.log"
        self.shots = ROOT / "build" / "e2e" / "shots" / f"{self.name}-{test_name}"
        self.shot_no = 0

    def _make_display(self, size):
        return Display(wm=True, size=size)

    # --- the settings file and the probe command ---------------------------
    def write_settings(self, lines):
        self.settings_path.write_bytes(harness.settings_bytes(lines, self.settings_crlf))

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
    def start(self, lines=None):
        """Starts a copy, with these settings lines when given."""
        if lines is not None:
            self.write_settings(lines)
        proc = self._popen()
        self.procs.append(proc)
        return proc

    def run_to_end(self, timeout):
        """Starts a copy and waits for it to end: (exit status, seconds)."""
        t0 = time.time()
        proc = self.start()
        try:
            rc = proc.wait(timeout)
        except subprocess.TimeoutExpired:
            rc = None
        return rc, time.time() - t0

    def alive(self, proc=None):
        """Whether this copy (or any copy of this run) still runs."""
        pids = [proc.pid] if proc else self.pids()
        return bool([p for p in pids if _alive(p)])

    def gone(self, proc=None):
        return not self.alive(proc)

    # --- what the screen shows ---------------------------------------------
    def x_windows(self):
        """Visible top-level windows titled Dormo."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Dormo$"],
                             env=self.display.env(), capture_output=True, text=True).stdout
        found = []
        for wid in out.split():
            geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid],
                                 env=self.display.env(), capture_output=True, text=True).stdout
            g = dict(line.split("=", 1) for line in geo.split())
            if "X" in g:
                found.append(Window(wid, int(g["X"]), int(g["Y"]), int(g["WIDTH"]),
                                    int(g["HEIGHT"])))
        return found

    def timer(self):
        """The timer window while it is shown, else None."""
        return next((w for w in self.x_windows() if (w.w, w.h) == TIMER_SIZE), None)

    def boxes(self):
        """The message boxes that are open."""
        return [w for w in self.x_windows() if (w.w, w.h) != TIMER_SIZE]

    def diagnose(self):
        return ""

    def caption(self):
        """The big label's text, where this driver can read it."""
        return None

    def shot(self, settle=0.3):
        """The timer window's pixels (also kept under build/e2e/shots)."""
        time.sleep(settle)  # let the last input be drawn
        w = self.timer()
        if w is None:
            return None
        ppm = subprocess.run(["import", "-window", "root", "-crop",
                              f"{w.w}x{w.h}+{w.x}+{w.y}", "+repage", "-depth", "8", "ppm:-"],
                             env=self.display.env(), capture_output=True, check=True).stdout
        image = Image(ppm)
        self.shot_no += 1
        (self.shots).mkdir(parents=True, exist_ok=True)
        (self.shots / f"shot{self.shot_no}.ppm").write_bytes(ppm)
        return image

    def picture(self, name):
        """The timer window with a 4-pixel margin, as a PNG for the README,
        under build/e2e/pictures (`make screenshots` copies them)."""
        w = self.timer()
        path = ROOT / "build" / "e2e" / "pictures" / f"{self.pictures}-{name}"
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["import", "-window", "root", "-crop",
                        f"{w.w + 8}x{w.h + 8}+{w.x - 4}+{w.y - 4}", "+repage", str(path)],
                       env=self.display.env(), check=True)

    def on_top(self):
        w = self.timer()
        out = subprocess.run(["xprop", "-id", w.id, "_NET_WM_STATE"], env=self.display.env(),
                             capture_output=True, text=True).stdout
        return "_NET_WM_STATE_ABOVE" in out

    # --- input --------------------------------------------------------------
    def focus(self, window=None):
        window = window or self.timer()
        if window and window.id:
            subprocess.run(["xdotool", "windowactivate", "--sync", window.id],
                           env=self.display.env(), capture_output=True, timeout=10)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.display.env(), check=True)

    def key(self, *keys):
        """Key presses to the timer window."""
        self.focus()
        self.xdotool("key", *keys)

    def press(self, *keys):
        """Key presses to whatever has the focus."""
        self.xdotool("key", *keys)

    def wheel(self, clicks):
        """Wheel turns over the timer: positive away from the user."""
        x, y = self.timer().centre
        self.xdotool("mousemove", x, y, "click", "--repeat", abs(clicks), 4 if clicks > 0 else 5)

    def move_mouse(self, x, y):
        self.xdotool("mousemove", x, y)

    def drag(self, dx, dy):
        """A left-button drag from the timer's centre, in two steps."""
        x, y = self.timer().centre
        self.xdotool("mousemove", x, y, "mousedown", 1)
        time.sleep(0.2)
        self.xdotool("mousemove_relative", "--", dx * 2 // 5, dy * 2 // 5)
        time.sleep(0.1)
        self.xdotool("mousemove_relative", "--", dx - dx * 2 // 5, dy - dy * 2 // 5)
        time.sleep(0.2)
        self.xdotool("mouseup", 1)
        time.sleep(0.3)

    def dismiss_box(self, key):
        """A key press to the front message box."""
        box = next((w for w in Driver.x_windows(self) if (w.w, w.h) != TIMER_SIZE), None)
        if box:
            self.focus(box)
        self.press(key)

    def menu(self, item):
        """Right-click on the timer, then the menu's item number `item`
        (1 the first) from the keyboard."""
        x, y = self.timer().centre
        before = set(self.display.windows())
        self.xdotool("mousemove", x, y, "click", 3)
        # The menu is a window of its own: wait until it is mapped, then a
        # moment for it to take the keyboard.
        wait_for(lambda: set(self.display.windows()) - before, self.menu_delay * 4, step=0.05)
        time.sleep(0.3)
        self.press(*(["Down"] * item), "Return")

    # --- ending -------------------------------------------------------------
    def close(self):
        """Ends every process this driver started and its display."""
        self._end_program()
        for proc in self.procs:
            if proc.poll() is None:
                proc.kill()
            proc.wait()
        self.display.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def _alive(pid):
    try:
        return "State:\tZ" not in Path(f"/proc/{pid}/status").read_text()
    except OSError:
        return False


class LinuxX11(Driver):
    """build/linux/dormo (Qt) on X11."""

    name = "linux"
    pictures = "linux"
    command2_default = settings_keys.command2_default("linux")

    @staticmethod
    def missing(name):
        """A command line's program that cannot start."""
        return f"/nonexistent/{name}"
    edit_ini_program = "xdg-open"
    # Parameters are split like shell words, with nothing expanded.
    parameters = ("'good night' \"two  words\" $HOME a\\ b",
                  ["good night", "two  words", "$HOME", "a b"])

    def __init__(self, test_name, size="1024x768"):
        super().__init__(test_name, size)
        (self.dir / "config" / "dormo").mkdir(parents=True)
        (self.dir / "runtime").mkdir(mode=0o700)
        self.settings_path = self.dir / "config" / "dormo" / "Dormo.INI"

    def env(self):
        return dict(self.display.env(XDG_CONFIG_HOME=str(self.dir / "config"),
                                     XDG_RUNTIME_DIR=str(self.dir / "runtime"),
                                     QT_QPA_PLATFORM="xcb"), **self.extra_env)

    def _popen(self):
        err = open(self.dir / "stderr", "ab")
        with err:
            return subprocess.Popen([str(harness.DORMO)], env=self.env(),
                                    stdout=subprocess.DEVNULL, stderr=err)

    def probe(self, *args):
        return str(TOOLS / "probe.sh"), " ".join([str(self.log), *args])

    def pids(self):
        return harness._pids_with_env("dormo", f"XDG_RUNTIME_DIR={self.dir / 'runtime'}")

    def _end_program(self):
        for pid in self.pids():
            try:
                os.kill(pid, 9)
            except ProcessLookupError:
                pass


class Wine(Driver):
    """Dormo.exe under Wine, in a prefix of the test's own; texts and
    window states are read with a probe program inside the prefix."""

    name = "wine"
    pictures = "win32"
    command2_default = settings_keys.command2_default("win32")

    @staticmethod
    def missing(name):
        return f"{name}.exe"
    edit_ini_program = "notepad.exe"
    reads_text = True
    parameters = ('one "two words"', ["one", "two words"])
    startup_timeout = 90  # a Windows process start under load is slow
    handover_timeout = 15
    ui_timeout = 8
    menu_delay = 1.5
    end_timeout = 10
    # Each look at the windows starts a Windows process: slower to notice.
    idle_hide = (10, 13)
    minute_apart = (59, 61.5)

    def __init__(self, test_name, size="1024x768"):
        super().__init__(test_name, size)
        template = wine_template()
        shutil.copytree(template, self.dir / "prefix", symlinks=True,
                        copy_function=harness._link_or_copy,
                        ignore=harness.without_server_file)
        shutil.copy(harness.DORMO_EXE, self.dir / "Dormo.exe")
        for tool in ("probe.exe", "probe-windows.exe", "profile-windows.exe"):
            shutil.copy(TOOLS / tool, self.dir / tool)
        self.settings_path = self.dir / "Dormo.INI"
        harness.start_wine_server(self.env())

    def env(self):
        return dict(harness.wine_env(self.display.env(), self.dir / "prefix"), **self.extra_env)

    def _popen(self, exe="Dormo.exe"):
        with open(self.dir / "stderr", "ab") as err:
            return subprocess.Popen(["wine", exe], env=self.env(), cwd=self.dir,
                                    stdout=subprocess.DEVNULL, stderr=err)

    def probe(self, *args):
        return "probe.exe", " ".join(["Z:" + str(self.log).replace("/", "\\"), *args])

    def pids(self):
        return harness._pids_with_env("Dormo.exe", f"WINEPREFIX={self.dir / 'prefix'}")

    def windows(self):
        """The probe's lines: Dormo's windows and the timer's child windows."""
        # Into a file: Wine's helper processes may inherit a pipe and hold it open.
        out = self.dir / "windows.txt"
        with open(out, "wb") as f:
            subprocess.run(["wine", "probe-windows.exe"], env=self.env(), cwd=self.dir,
                           stdout=f, stderr=subprocess.DEVNULL, timeout=60)
        return out.read_bytes().decode("utf-8", "replace").replace("\r", "").splitlines()

    def query_end_session(self):
        """Asks Dormo's windows, as a shutdown does, whether the session may
        end: {class: (answered within two seconds, the answer, milliseconds)}."""
        out = self.dir / "queryend.txt"
        with open(out, "wb") as f:
            subprocess.run(["wine", "probe-windows.exe", "queryend"], env=self.env(),
                           cwd=self.dir, stdout=f, stderr=subprocess.DEVNULL, timeout=60)
        answers = {}
        for line in out.read_bytes().decode().replace("\r", "").splitlines():
            _, name, sent, answer, ms = line.split()
            answers[name] = (sent == "1", int(answer), int(ms))
        return answers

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
        w, fields = self.form()
        if w is None or fields["visible"] != "1":
            return None
        x = next((x for x in self.x_windows() if (x.w, x.h) == TIMER_SIZE), None)
        w.id = x.id if x else None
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
        mine = set()
        for pid in harness._pids_with_env(".", f"WINEPREFIX={self.dir / 'prefix'}"):
            mine.add(str(pid))
        rows = [line for line in out[1:] if line.split()[0] in mine]
        codes = [proc.poll() for proc in self.procs]
        err = self.dir / "stderr"
        codes = f"{codes}, Wine said {err.read_text(errors='replace')[-600:]!r}" if err.exists() \
            else codes
        return (f"exit statuses {codes}; prefix inode {(self.dir / 'prefix').stat().st_ino}; "
                + "; ".join(rows))

    def _end_program(self):
        # The prefix is this test's own: ending its server ends only its programs.
        # Wait for the server to go: a new folder may get this prefix's inode,
        # which names the server's socket, and must not reach a dying server.
        subprocess.run(["wineserver", "-k"], env=self.env(), capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env(), capture_output=True, timeout=60)


class Sway:
    """A headless sway of the test's own: the Wayland compositor that the
    Wayland driver's program runs on natively.

    sway refuses to run as root, so it runs as the tests' unprivileged user,
    in a runtime folder of its own (mode 700) under a temporary folder, with
    an output of the given size and a white desktop (as Xvfb's). Dormo's
    windows float, as on a desktop user's screen, instead of being tiled
    (the configuration says so). swaymsg reads the window tree; `input`
    (wayland_input.c) gives the seat the keyboard and pointer that a
    headless compositor lacks.
    """

    def __init__(self, size, log):
        self.size = tuple(int(v) for v in size.split("x"))
        with open(TOOLS / ".lock", "w") as lock:
            # Parallel tests: one of them adds the user when it is missing.
            fcntl.flock(lock, fcntl.LOCK_EX)
            self.user = harness.User()
        self.folder = Path(tempfile.mkdtemp(prefix="dormo-sway-"))
        self.runtime = self.folder / "runtime"
        self.runtime.mkdir(mode=0o700)
        config = self.folder / "config"
        config.write_text(
            "xwayland disable\n"
            f"output HEADLESS-1 mode {size} position 0 0\n"
            "default_border none\ndefault_floating_border none\n"
            "for_window [app_id=\"dormo\"] floating enable\n")
        os.chmod(self.folder, 0o755)
        self.user.own(self.folder)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(XDG_RUNTIME_DIR=str(self.runtime), WLR_BACKENDS="headless",
                   WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman",
                   HOME=self.user.home, USER=harness.User.NAME)
        self.helpers = []
        with open(log, "ab") as out:
            self.sway = subprocess.Popen(["sway", "-c", str(config)], env=env, stdout=out,
                                         stderr=out, user=self.user.uid, group=self.user.gid,
                                         extra_groups=[])
        try:
            self._wait_ready()
            # The desktop in white, by a client of the test's own: a swaybg
            # that sway started would outlive it unreaped.
            self._helper(["swaybg", "-o", "*", "-m", "solid_color", "-c", "#ffffff"])
            if not wait_for(lambda: self.grab(0, 0, 1, 1).endswith(b"\xff\xff\xff"), 10):
                raise RuntimeError("the desktop did not turn white")
            self.input = self._helper([str(TOOLS / "wayland_input")], stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, text=True)
            if self.input.stdout.readline().strip() != "ready":
                raise RuntimeError("the virtual keyboard and pointer were not created")
            if not wait_for(lambda: self.capabilities() == 3, 10):
                raise RuntimeError("sway's seat did not get a keyboard and a pointer")
        except BaseException:
            self.close()
            raise

    def _wait_ready(self):
        def up():
            if self.sway.poll() is not None:
                raise RuntimeError(f"sway ended with status {self.sway.returncode}")
            sockets = list(self.runtime.glob("sway-ipc.*.sock"))
            return (self.runtime / "wayland-1").exists() and sockets and subprocess.run(
                ["swaymsg", "-s", str(sockets[0]), "-t", "get_outputs"],
                capture_output=True).returncode == 0
        if not wait_for(up, 15):
            raise RuntimeError("sway did not start")
        self.ipc = str(next(self.runtime.glob("sway-ipc.*.sock")))

    def _helper(self, command, **kw):
        kw.setdefault("stdout", subprocess.DEVNULL)
        proc = subprocess.Popen(command, env=self.env(), stderr=subprocess.DEVNULL, **kw)
        self.helpers.append(proc)
        return proc

    def env(self, **extra):
        """What a client needs: the compositor's socket, by its full path."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
        return dict(env, WAYLAND_DISPLAY=str(self.runtime / "wayland-1"), SWAYSOCK=self.ipc,
                    **extra)

    def msg(self, *args):
        return json.loads(subprocess.run(["swaymsg", "-s", self.ipc, "-r", *args],
                                         capture_output=True, text=True, check=True).stdout)

    def grab(self, x, y, w, h):
        """The screen area's pixels as a PPM picture (the cursor included)."""
        return subprocess.run(["grim", "-t", "ppm", "-g", f"{x},{y} {w}x{h}", "-"],
                              env=self.env(), capture_output=True, check=True).stdout

    def capabilities(self):
        return self.msg("-t", "get_seats")[0]["capabilities"]

    def views(self):
        """Every visible top-level window, from the compositor's tree."""
        found = []

        def walk(node):
            if node.get("pid") and node.get("visible"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.msg("-t", "get_tree"))
        return found

    def point(self, line):
        """A line to the virtual keyboard and pointer, once the compositor
        has handled it."""
        self.input.stdin.write(line + "\n")
        self.input.stdin.flush()
        answer = self.input.stdout.readline().strip()
        if answer != "ok":
            raise RuntimeError(f"the virtual input answered {answer!r} to {line!r}")

    def close(self):
        for proc in self.helpers:
            if proc.poll() is None:
                proc.kill()
            proc.wait()
        if self.sway.poll() is None:
            self.sway.terminate()
            try:
                self.sway.wait(10)
            except subprocess.TimeoutExpired:
                self.sway.kill()
                self.sway.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


# The keys the tests press, by the names they use (xdotool's), as Linux key
# codes; the virtual keyboard's keymap (wayland_input.c) has these alone.
KEY_CODES = {"Escape": 1, "Return": 28, "a": 30, "alt": 56, "F10": 68, "Up": 103,
             "Left": 105, "Right": 106, "Down": 108}
ALT_MASK = 8  # Mod1 in that keymap


def key_lines(keys):
    """The virtual keyboard's lines for key presses written like "alt+Up"."""
    lines = []
    for key in keys:
        *mods, name = key.split("+")
        if mods:
            assert mods == ["alt"], f"no such modifier here: {key}"
            lines += [f"key {KEY_CODES['alt']} 1", f"mods {ALT_MASK}"]
        lines += [f"key {KEY_CODES[name]} 1", f"key {KEY_CODES[name]} 0"]
        if mods:
            lines += [f"key {KEY_CODES['alt']} 0", "mods 0"]
    return lines


class Wayland(LinuxX11):
    """build/linux/dormo as a native Wayland client (no X server) on a
    headless sway, with input through a virtual keyboard and pointer,
    windows from sway's tree and pixels from grim."""

    name = "wayland"
    # The same program and settings as on X11; its pictures are kept with
    # the shots, not the README's.
    pictures = "linux"
    # xdg-shell lets no client place its window or keep it above the others.
    places_window = False
    keeps_above = False
    # The outline is drawn antialiased on a translucent background: the
    # pixel beside the very corner is partly covered.
    corner = (0, 0)

    @classmethod
    def available(cls):
        return all(shutil.which(tool) for tool in ("sway", "swaymsg", "swaybg", "grim"))

    def _make_display(self, size):
        with open(TOOLS / ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            harness._build(["gcc", "-O2", "-Wall", "-Wextra", "-Werror", "{src}",
                            "-lwayland-client", "-o", "{out}"],
                           harness.HERE / "wayland_input.c", TOOLS / "wayland_input")
        return Sway(size, self.dir / "sway.log")

    def env(self):
        return dict(self.display.env(XDG_CONFIG_HOME=str(self.dir / "config"),
                                     XDG_RUNTIME_DIR=str(self.dir / "runtime")), **self.extra_env)

    def x_windows(self):
        """Every window shown: the compositor is this test's own."""
        return [Window(str(v["id"]), v["rect"]["x"], v["rect"]["y"], v["rect"]["width"],
                       v["rect"]["height"]) for v in self.display.views()]

    def compositor_notice(self):
        """Whether the program said that the compositor places its window."""
        err = self.dir / "stderr"
        return err.exists() and \
            "placement and staying on top are the compositor's to decide" in err.read_text()

    def _grab(self, x, y, w, h):
        # Park the cursor in the screen's corner: the compositor draws it
        # into the picture.
        self.move_mouse(self.screen[0] - 1, self.screen[1] - 1)
        return self.display.grab(x, y, w, h)

    def shot(self, settle=0.3):
        time.sleep(settle)
        w = self.timer()
        if w is None:
            return None
        ppm = self._grab(w.x, w.y, w.w, w.h)
        self.shot_no += 1
        self.shots.mkdir(parents=True, exist_ok=True)
        (self.shots / f"shot{self.shot_no}.ppm").write_bytes(ppm)
        return Image(ppm)

    def picture(self, name):
        w = self.timer()
        Image(self._grab(w.x - 4, w.y - 4, w.w + 8, w.h + 8)).save(self.shots / name)

    def focus(self, window=None):
        window = window or self.timer()
        if window:
            self.display.msg(f"[con_id={window.id}]", "focus")

    def press(self, *keys):
        for line in key_lines(keys):
            self.display.point(line)

    def key(self, *keys):
        self.focus()
        self.press(*keys)

    def move_mouse(self, x, y):
        self.display.point(f"to {x} {y} {self.screen[0]} {self.screen[1]}")

    def _point_at_timer(self):
        # A hand's pause between arriving and clicking: a right click at
        # once, as the pointer enters a window just shown, opens no menu.
        self.move_mouse(*self.timer().centre)
        time.sleep(0.3)

    def wheel(self, clicks):
        self._point_at_timer()
        self.display.point(f"wheel {clicks}")

    def drag(self, dx, dy):
        # Relative moves, as a mouse makes: they carry the compositor's move
        # of the window that the program asked for at the press.
        self._point_at_timer()
        self.display.point("press 272")
        time.sleep(0.2)
        self.display.point(f"by {dx * 2 // 5} {dy * 2 // 5}")
        time.sleep(0.1)
        self.display.point(f"by {dx - dx * 2 // 5} {dy - dy * 2 // 5}")
        time.sleep(0.2)
        self.display.point("release 272")
        time.sleep(0.3)

    def dismiss_box(self, key):
        box = next(iter(self.boxes()), None)
        if box:
            self.focus(box)
        self.press(key)

    def menu(self, item):
        self._point_at_timer()
        self.display.point("press 273")
        self.display.point("release 273")
        time.sleep(self.menu_delay)
        self.press(*(["Down"] * item), "Return")


DRIVERS = [LinuxX11, Wine, Wayland]


def wine_template():
    """A booted Wine prefix under build/e2e, made once and shared (read-only,
    by hard links) by the prefixes of the tests."""
    base = ROOT / "build" / "e2e"
    base.mkdir(parents=True, exist_ok=True)
    template = base / "wineprefix"
    with open(base / ".wineprefix.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not (template / "system.reg").exists():
            shutil.rmtree(template, ignore_errors=True)
            env = harness.wine_env(dict(os.environ, DISPLAY=""), template)
            subprocess.run(["wineboot", "-i"], env=env, capture_output=True, check=True)
            subprocess.run(["wineserver", "-w"], env=env, check=True)
    return template
