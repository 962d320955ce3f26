"""The platforms that the end-to-end tests, the benchmarks and the tools run
Dormo on, each an object that owns what it starts and ends it by process id
in `close()`:

- `XSession`: an X display. `XSession(name)` attaches to one that runs (the
  user's); `Xvfb` starts a virtual one of its own, with the openbox window
  manager unless told otherwise. A watcher (xwatch.c) timestamps every
  top-level window map and unmap with the process that owns the window;
  input goes through xdotool, pixels come from ImageMagick's import.
- `Sway`: a headless sway, a native Wayland session: windows from sway's
  tree, input through a virtual keyboard and pointer (wayland_input.c),
  pixels from grim.
- `GnomeShell`, `KWin` (`XWaylandSession`): a headless gnome-shell or
  kwin_wayland whose X11 clients run on its XWayland, as on those desktops'
  Wayland sessions: the X verbs on the XWayland display, a window's own
  pixels, and closing through the window manager.
- `WinePrefix`: a Wine prefix, its server and the Windows programs run in it.

A session gives the same verbs on every platform (`toplevels`, `activate`,
`press`, `click`, `wheel`, `drag`, `open_menu`, `grab`), so that a driver
(drivers.py) puts a session and a program together without knowing how the
platform does them.
"""
import dataclasses
import fcntl
import json
import os
import pwd
import queue
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
HERE = Path(__file__).resolve().parent
TOOLS = ROOT / "build" / "e2e-tools"
DORMO = Path(os.environ.get("DORMO", ROOT / "build" / "linux" / "dormo"))


def _wine_build():
    """win32, or win64 where this kernel cannot run 32-bit programs; on win64
    machines Wine's 64-bit loader comes first on PATH as "wine"."""
    build = os.environ.get("WINE_BUILD") or subprocess.run(
        [str(ROOT / "tools" / "wine-target")], capture_output=True, text=True,
        check=True).stdout.strip()
    if build == "win64":
        shims = str(ROOT / "tools" / "wine64")
        if shims not in os.environ["PATH"].split(os.pathsep):
            os.environ["PATH"] = shims + os.pathsep + os.environ["PATH"]
        os.environ["WINELOADER"] = "/usr/lib/wine/wine64"
    return build


WINE_BUILD = _wine_build()
MINGW = "x86_64-w64-mingw32" if WINE_BUILD == "win64" else "i686-w64-mingw32"
# The programs under test; another build can be named to show a check failing.
DORMO_EXE = Path(os.environ.get("DORMO_EXE", ROOT / "build" / WINE_BUILD / "Dormo.exe"))


def wait_for(condition, seconds, step=0.1):
    """Polls `condition` until it gives a true value (returned) or `seconds`
    pass (then its last value, false, is returned)."""
    end = time.time() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.time() > end:
            return value
        time.sleep(step)


def settings_bytes(lines, crlf):
    end = "\r\n" if crlf else "\n"
    return (end.join(lines) + end).encode()


@dataclasses.dataclass
class Window:
    """A top-level window: its id in the session (None where unknown), its
    rectangle, and what a driver can read of it (text, whether it shows an
    icon, takes input)."""
    id: str
    x: int
    y: int
    w: int
    h: int
    text: str = None
    icon: bool = None
    enabled: bool = None
    handle: str = None  # what tells windows apart: the session's id, or Windows' handle

    def __post_init__(self):
        self.handle = self.handle or self.id

    @property
    def centre(self):
        return self.x + self.w // 2, self.y + self.h // 2


# --- the tools the sessions and the tests build ------------------------------

def build_tools():
    """The X watcher, the Windows probes, the probe commands that log when
    they were started and the stand-in that logs its command line, each built
    once (several test processes may ask at the same time: they take turns
    under a lock)."""
    TOOLS.mkdir(parents=True, exist_ok=True)
    with _tools_lock():
        _build(["gcc", "-O2", "-Wall", "-Werror", "{src}", "-lX11", "-o", "{out}"],
               HERE / "xwatch.c", TOOLS / "xwatch")
        _build([f"{MINGW}-gcc", "-O2", "-Wall", "-Werror", "-mwindows", "{src}", "-o", "{out}"],
               HERE / "probe_command.c", TOOLS / "probe.exe")
        _build([f"{MINGW}-gcc", "-O2", "-Wall", "-Werror", "-mwindows", "{src}", "-o", "{out}"],
               HERE / "command_line.c", TOOLS / "command-line.exe")
        # The Windows probes, each from its source with the libraries it names.
        for name, extra, libraries in (
                ("probe", [], ["-lgdi32", "-lversion"]),
                ("profile", [f"-I{ROOT / 'tests' / 'profile'}"], []),
                ("accessible", [], ["-loleacc", "-loleaut32", "-lole32", "-luuid"])):
            _build([f"{MINGW}-g++-posix", "-std=c++20", "-O1", "-static", *extra, "{src}", "-o",
                    "{out}", *libraries], HERE / "win32" / f"{name}.cpp",
                   TOOLS / f"{name}-windows.exe", ROOT / "tests" / "profile")
        probe = TOOLS / "probe.sh"
        # One line per start: the Unix time, then each argument in brackets.
        # As probe.exe: "sleep=S" waits, then logs the time and "[slept]";
        # "exit=N" ends with status N.
        text = ('#!/bin/sh\nlog=$1; shift\n{ printf %s "$(date +%s.%N)"; '
                'for a in "$@"; do printf \' [%s]\' "$a"; done; echo; } >> "$log"\n'
                'status=0\nfor a in "$@"; do case $a in\n'
                '  exit=*) status=${a#exit=} ;;\n'
                '  sleep=*) sleep "${a#sleep=}"; echo "$(date +%s.%N) [slept]" >> "$log" ;;\n'
                'esac; done\nexit "$status"\n')
        if not probe.exists() or probe.read_text() != text:
            probe.write_text(text)
            probe.chmod(0o755)


class _tools_lock:
    """The lock under which test processes build tools and add the user."""

    def __enter__(self):
        TOOLS.mkdir(parents=True, exist_ok=True)
        self.file = open(TOOLS / ".lock", "w")
        fcntl.flock(self.file, fcntl.LOCK_EX)

    def __exit__(self, *exc):
        self.file.close()


def _build(command, source, target, *also):
    newest = max(p.stat().st_mtime for p in [source, *(f for d in also for f in d.rglob("*"))])
    if target.exists() and target.stat().st_mtime >= newest:
        return
    subprocess.run([a.format(src=source, out=target) for a in command], check=True)


# --- processes -----------------------------------------------------------------

class User:
    """An unprivileged account, for runs where file permissions must hold and
    for the programs that refuse to run as root."""

    NAME = "dormo-test"

    def __init__(self):
        with _tools_lock():  # parallel tests: one of them adds the user
            try:
                pwd.getpwnam(self.NAME)
            except KeyError:
                subprocess.run(["useradd", "--system", "--create-home", "--home-dir",
                                f"/var/tmp/{self.NAME}", self.NAME],
                               stdout=subprocess.DEVNULL, check=True)
        entry = pwd.getpwnam(self.NAME)
        self.uid, self.gid, self.home = entry.pw_uid, entry.pw_gid, entry.pw_dir

    def own(self, path):
        for p in [path, *Path(path).rglob("*")]:
            os.lchown(p, self.uid, self.gid)


def spawn(args, env, user=None, **kw):
    """Starts a process, as `user` when one is given; output goes nowhere
    unless `kw` says where."""
    kw.setdefault("stdout", subprocess.DEVNULL)
    kw.setdefault("stderr", subprocess.DEVNULL)
    if user:
        kw.update(user=user.uid, group=user.gid, extra_groups=[])
        env = dict(env, HOME=user.home, USER=User.NAME, LOGNAME=User.NAME)
    return subprocess.Popen(args, env=env, **kw)


def end(proc):
    """Ends a process this object started (by its id) and reaps it."""
    if proc.poll() is None:
        proc.kill()
    proc.wait()


def alive(pid):
    try:
        return "State:\tZ" not in Path(f"/proc/{pid}/status").read_text()
    except OSError:
        return False


def pids_with_env(pattern, entry):
    """The processes whose command line matches `pattern` and whose
    environment holds `entry` ("NAME=value"): the programs of one run."""
    out = subprocess.run(["pgrep", "-f", pattern], capture_output=True, text=True).stdout
    found = []
    for pid in map(int, out.split()):
        try:
            environ = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if entry.encode() in environ:
            found.append(pid)
    return found


def kill(pids):
    for pid in pids:
        try:
            os.kill(pid, 9)
        except ProcessLookupError:
            pass


def start_bus(helper):
    """Starts a D-Bus session bus as a session's helper; its address. A
    desktop session has one; without it the Linux program's D-Bus calls
    launch a bus through the X display (dbus-launch), and of two copies
    started at the same moment one waits three seconds for the other's."""
    bus = helper(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                 stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    if not address:
        raise RuntimeError("the session bus did not start")
    return address


# --- X ---------------------------------------------------------------------------

class XSession:
    """An X display that runs already: input, windows and pixels through the
    X tools, and (unless `watch` is false) the watcher's map and unmap events."""

    def __init__(self, name, size=None, watch=True):
        self.name = name
        self.helpers = []  # processes ended with the session
        self.wm = None
        self.bus = None  # the address of the session's own D-Bus session bus
        self.size = size or self._root_size()
        if watch:
            self._watch()

    def _root_size(self):
        out = self.run("xdotool", "getdisplaygeometry").split()
        return int(out[0]), int(out[1])

    def env(self, **extra):
        """What a client of this display needs: DISPLAY, and the session's
        bus where it has one of its own."""
        env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
        if self.bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        return dict(env, DISPLAY=self.name, **extra)

    def run(self, *args, check=False):
        """An X tool's standard output."""
        return subprocess.run([str(a) for a in args], env=self.env(), capture_output=True,
                              text=True, timeout=30, check=check).stdout

    def helper(self, args, **kw):
        """A process of the session's own (a compositor, a window manager),
        ended with it."""
        kw.setdefault("stdout", subprocess.DEVNULL)
        kw.setdefault("stderr", subprocess.DEVNULL)
        proc = subprocess.Popen(args, env=kw.pop("env", self.env()), **kw)
        self.helpers.append(proc)
        return proc

    # --- the map and unmap events -------------------------------------------
    def _watch(self):
        self.events = queue.Queue()
        self.lock = threading.Lock()
        self.windows = {}  # window id -> pid, for the windows mapped now
        self.watch = self.helper([str(TOOLS / "xwatch")], stdout=subprocess.PIPE, text=True)
        if self.watch.stdout.readline().strip() != "ready":
            raise RuntimeError(f"the window watcher could not open {self.name}")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.watch.stdout:
            parts = line.rstrip("\n").split(" ", 4)
            t, what, window, pid = float(parts[0]), parts[1], parts[2], int(parts[3])
            with self.lock:
                if what == "map":
                    self.windows[window] = pid
                else:
                    pid = self.windows.pop(window, pid)
            self.events.put((t, what, window, pid))

    def drain(self):
        while not self.events.empty():
            self.events.get_nowait()

    def wait(self, kind, after, timeout, pid=None, window=None):
        """The first `kind` ("map" or "unmap") event at or after `after` (of
        a window of process `pid`, or of the window with id `window`, when
        given): (time, window id, pid)."""
        end_time = time.time() + timeout
        while time.time() < end_time:
            try:
                t, what, wid, owner = self.events.get(timeout=0.1)
            except queue.Empty:
                continue
            if what == kind and t >= after and pid in (None, owner) and \
                    window in (None, wid):
                return t, wid, owner
        raise TimeoutError(f"no window {kind} on {self.name} within {timeout} s")

    def hidden(self, window, since, timeout):
        """The moment the window was hidden (unmapped) at or after `since`,
        as the watcher saw it."""
        # The watcher names windows in hexadecimal, xdotool in decimal.
        t, _, _ = self.wait("unmap", since, timeout, window=hex(int(window.id, 0)))
        return t

    def mapped(self):
        """The windows mapped now: window id -> pid."""
        with self.lock:
            return dict(self.windows)

    # --- windows ---------------------------------------------------------------
    def toplevels(self, title="^Dormo$"):
        """The visible top-level windows with this title."""
        found = map(self.window,
                    self.run("xdotool", "search", "--onlyvisible", "--name", title).split())
        return [w for w in found if w]

    def window(self, wid):
        """The window with this id, or None when it is gone."""
        g = dict(line.split("=", 1) for line in
                 self.run("xdotool", "getwindowgeometry", "--shell", wid).split())
        return Window(wid, int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])) \
            if "X" in g else None

    def geometry(self, window_id):
        """x, y, width, height of the window itself (not of its frame) on
        the screen, as xwininfo tells (xdotool counts a frame's offset
        twice); None when there is no such window."""
        out = self.run("xwininfo", "-id", window_id)
        values = dict(re.findall(r"^\s*(Absolute upper-left [XY]|Width|Height):\s*(-?\d+)", out,
                                 re.M))
        if len(values) < 4:
            return None
        return tuple(int(values[k]) for k in
                     ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def above(self, window):
        """Whether the window asks to be kept above the others."""
        return "_NET_WM_STATE_ABOVE" in self.run("xprop", "-id", window.id, "_NET_WM_STATE")

    def active_window(self):
        """The id (a number) of the window that the window manager calls active."""
        match = re.search(r"window id # (0x[0-9a-f]+)",
                          self.run("xprop", "-root", "_NET_ACTIVE_WINDOW"))
        return int(match.group(1), 16) if match else None

    def property(self, window_id, name):
        """A property of a window as xprop prints it ("" when not set)."""
        return self.run("xprop", "-id", window_id, name).partition("=")[2].strip()

    def urgent(self, window_id):
        """Whether the window's urgency hint is set (WM_HINTS' flags)."""
        out = self.run("xprop", "-id", window_id, "-notype", "-f", "WM_HINTS", "32i", " $0",
                       "WM_HINTS").split()
        return len(out) == 2 and out[1].isdigit() and bool(int(out[1]) & 256)

    def grab(self, x, y, w, h):
        """The screen area's pixels as a PPM picture."""
        return subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
                               "+repage", "-depth", "8", "ppm:-"], env=self.env(),
                              capture_output=True, check=True).stdout

    def grab_window(self, window):
        """The window's own pixels as a PPM picture (what it draws, without
        what lies beneath its transparent ones)."""
        return subprocess.run(["import", "-window", window.id, "-depth", "8", "ppm:-"],
                              env=self.env(), capture_output=True, check=True).stdout

    # --- input -----------------------------------------------------------------
    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env(), check=True, timeout=30)

    def activate(self, window):
        """Makes the window (a Window, or an X window id) the active one,
        through the window manager."""
        wid = getattr(window, "id", window)
        if wid:
            subprocess.run(["xdotool", "windowactivate", "--sync", wid], env=self.env(),
                           capture_output=True, timeout=10)

    def close_window(self, window):
        """Alt+F4 on the window, made the active one: the window manager
        sends it the window system's close request (WM_DELETE_WINDOW)."""
        self.activate(window)
        self.press("alt+F4")

    def key(self, window_id, *keys):
        """Gives the window the keyboard focus (without asking the window
        manager to activate it) and presses the keys one by one."""
        subprocess.run(["xdotool", "windowfocus", "--sync", window_id], env=self.env(),
                       capture_output=True, timeout=10)
        for k in keys:
            self.xdotool("key", k)
            time.sleep(0.05)

    def press(self, *keys):
        """Key presses (xdotool's names, such as "alt+Up") to whatever has the focus."""
        self.xdotool("key", *keys)

    def type(self, text):
        """Types the text into whatever has the focus, a key press each."""
        self.xdotool("type", "--delay", 50, text)

    def move(self, x, y):
        self.xdotool("mousemove", x, y)

    def click(self, x, y, button=1):
        self.xdotool("mousemove", x, y, "click", button)

    def wheel(self, x, y, clicks):
        """Wheel turns at a place: positive away from the user."""
        self.xdotool("mousemove", x, y, "click", "--repeat", abs(clicks), 4 if clicks > 0 else 5)

    def drag(self, x, y, dx, dy):
        """A left-button drag from a place, in two steps."""
        self.xdotool("mousemove", x, y, "mousedown", 1)
        time.sleep(0.2)
        self.xdotool("mousemove_relative", "--", dx * 2 // 5, dy * 2 // 5)
        time.sleep(0.1)
        self.xdotool("mousemove_relative", "--", dx - dx * 2 // 5, dy - dy * 2 // 5)
        time.sleep(0.2)
        self.xdotool("mouseup", 1)
        time.sleep(0.3)

    def open_menu(self, x, y, delay):
        """A right click at a place, back once the context menu is up (a
        window of its own: mapped, then a moment to take the keyboard)."""
        before = set(self.mapped())
        self.click(x, y, 3)
        wait_for(lambda: set(self.mapped()) - before, delay * 4, step=0.05)
        time.sleep(0.3)

    def close(self):
        for proc in self.helpers:
            end(proc)


class Xvfb(XSession):
    """A virtual X display of its own (any client may connect), with the
    openbox window manager (`wm="openbox"`), or with none (`wm=None`), and
    with a D-Bus session bus of its own where `bus` is true. Xvfb picks a
    free display number itself, so parallel runs never collide."""

    def __init__(self, size="1024x768", wm="openbox", log=None, watch=True, bus=False):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                      f"{size}x24", "-wr", "-nolisten", "tcp", "-ac"],
                                     pass_fds=[write_end], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.xvfb.wait()
            raise RuntimeError("Xvfb did not start")
        try:
            super().__init__(f":{number}", tuple(int(v) for v in size.split("x")), watch)
            if bus:
                self.bus = start_bus(self.helper)
            if wm:
                self._start_wm(wm)
        except BaseException:
            self.close()
            raise

    def _start_wm(self, wm):
        # A desktop has a window manager; Wine waits for one to confirm that
        # a hidden window is withdrawn, up to two seconds without.
        self.wm = self.helper([wm])
        if not wait_for(lambda: "window id" in self.run("xprop", "-root",
                                                        "_NET_SUPPORTING_WM_CHECK"), 10):
            raise RuntimeError(f"{wm} did not start")

    def close(self):
        super().close()
        self.xvfb.terminate()
        self.xvfb.wait()


class XWaylandSession(XSession):
    """A headless desktop of its own on Wayland whose X11 clients run on its
    XWayland, as on GNOME's and KDE's Wayland sessions. The compositor (it
    is also the window manager: `wm` is not used) runs in a folder of its
    own (its runtime folder, mode 700, and a home) in a process group of its
    own, ended as a whole; it brings its own session bus. `env()` gives a
    client what it has on that desktop: DISPLAY, XAUTHORITY, WAYLAND_DISPLAY
    (by its full path) and the session bus.

    XWayland's root window shows no pixels (`grab_window` gives a window's
    own), and xdotool's input (XTEST) reaches the X clients but not the
    compositor: neither its key bindings nor its moves of a window."""

    kind = None
    binary = None  # the compositor's program, to tell whether it is here

    def __init__(self, size="1280x800", wm=None, log=None, bus=True):
        size = tuple(int(v) for v in size.split("x"))
        self.folder = Path(tempfile.mkdtemp(prefix=f"dormo-{self.kind}-"))
        self.runtime = self.folder / "runtime"
        self.runtime.mkdir(mode=0o700)
        (self.folder / "home").mkdir()
        self.log = log or self.folder / "log"
        self.variables = {}
        self.helpers = []
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM",
                            "DBUS_SESSION_BUS_ADDRESS")}
        env.update(XDG_RUNTIME_DIR=str(self.runtime), HOME=str(self.folder / "home"),
                   GSETTINGS_BACKEND="memory", XDG_CONFIG_HOME=str(self.folder / "config"))
        t0 = time.time()
        with open(self.log, "ab") as out:
            self.compositor = subprocess.Popen(self._command(size), env=env, stdout=out,
                                               stderr=out, start_new_session=True)
        try:
            self._wait_ready(size)
            super().__init__(self.variables["DISPLAY"], size)
        except BaseException:
            self.close()
            raise
        self.startup_seconds = time.time() - t0

    @classmethod
    def available(cls):
        return shutil.which(cls.binary) is not None

    def _running(self):
        if self.compositor.poll() is not None:
            tail = Path(self.log).read_text(errors="replace")[-1500:]
            raise RuntimeError(f"{self.kind} ended with status {self.compositor.returncode}: "
                               f"{tail}")
        return True

    def _log_text(self):
        return Path(self.log).read_text(errors="replace")

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}
        return dict(env, **self.variables, **extra)

    def close_window(self, window):
        """Asks the window manager to close the window (_NET_CLOSE_WINDOW, as
        a task bar does): it sends the window the close request
        (WM_DELETE_WINDOW), as for its own Alt+F4, which xdotool cannot reach."""
        wid = getattr(window, "id", window)
        subprocess.run(["wmctrl", "-i", "-c", wid], env=self.env(), check=True, timeout=10)

    def close(self):
        super().close()
        if self.compositor.poll() is None:
            # The session's processes (the compositor, XWayland, its buses)
            # are the group that this session started.
            os.killpg(self.compositor.pid, signal.SIGTERM)
            try:
                self.compositor.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.compositor.pid, signal.SIGKILL)
                self.compositor.wait()
        try:
            os.killpg(self.compositor.pid, signal.SIGKILL)  # what outlived it
        except ProcessLookupError:
            pass
        shutil.rmtree(self.folder, ignore_errors=True)


class GnomeShell(XWaylandSession):
    """gnome-shell 43, headless with a virtual monitor. It wants a system
    bus and, where /run/systemd/seats exists, logind: it runs in a mount
    namespace of its own with a tmpfs over /run/systemd (it then does
    without logind) and a private bus as its system bus, inside a session
    bus of its own. It starts in the Overview, which is closed before any
    window can be activated."""

    kind = "gnome"
    binary = "gnome-shell"

    def _command(self, size):
        system_bus = self.folder / "system_bus"
        script = (f"mount -t tmpfs tmpfs /run/systemd && "
                  f"{{ dbus-daemon --session --nofork --nopidfile "
                  f"--address=unix:path={system_bus} & }} && "
                  f"export DBUS_SYSTEM_BUS_ADDRESS=unix:path={system_bus} && "
                  "exec dbus-run-session -- sh -c "
                  f"'echo \"$DBUS_SESSION_BUS_ADDRESS\" > {self.folder}/session-bus && "
                  f"exec gnome-shell --headless --wayland --virtual-monitor "
                  f"{size[0]}x{size[1]}'")
        return ["unshare", "--mount", "sh", "-c", script]

    def _wait_ready(self, size):
        bus = self.folder / "session-bus"

        def display():
            self._running()
            match = re.search(r"Using public X11 display (:\d+)", self._log_text())
            auth = list(self.runtime.glob(".mutter-Xwaylandauth.*"))
            if not (match and auth and bus.exists() and bus.read_text().strip()):
                return False
            self.variables = dict(DISPLAY=match.group(1), XAUTHORITY=str(auth[0]),
                                  WAYLAND_DISPLAY=str(self.runtime / "wayland-0"),
                                  DBUS_SESSION_BUS_ADDRESS=bus.read_text().strip())
            return True
        if not wait_for(display, 30):
            raise RuntimeError("gnome-shell did not start its X11 display")
        close_overview = ["gdbus", "call", "--session", "--dest", "org.gnome.Shell",
                          "--object-path", "/org/gnome/Shell", "--method",
                          "org.freedesktop.DBus.Properties.Set", "org.gnome.Shell",
                          "OverviewActive", "<false>"]
        overview_active = close_overview[:8] + ["org.freedesktop.DBus.Properties.Get",
                                                "org.gnome.Shell", "OverviewActive"]
        # The Overview opens at the end of the start-up, and reads as active
        # until its closing animation has ended: a window that asks to be
        # activated before then is not.
        if not wait_for(lambda: self._running() and "GNOME Shell started" in self._log_text(),
                        30):
            raise RuntimeError("gnome-shell did not finish its start-up")

        def overview_closed():
            subprocess.run(close_overview, env=self.env(), capture_output=True)
            return "false" in subprocess.run(overview_active, env=self.env(),
                                             capture_output=True, text=True).stdout
        if not wait_for(lambda: self._running() and overview_closed(), 30, step=0.2):
            raise RuntimeError("gnome-shell's Overview could not be closed")


class KWin(XWaylandSession):
    """kwin_wayland 5.27, headless (--virtual) with XWayland. Debian gives
    the binary a file capability that a container refuses, so a copy of it
    runs (still named kwin_wayland). Its session command writes the
    environment it gets (the displays, the session bus) and waits."""

    kind = "kde"
    binary = "kwin_wayland"

    def _command(self, size):
        binary = self.folder / "kwin" / "kwin_wayland"
        binary.parent.mkdir()
        shutil.copy(shutil.which("kwin_wayland"), binary)
        hold = self.folder / "session"
        hold.write_text(f"#!/bin/sh\nenv > {self.folder}/session-env\nexec sleep 100000\n")
        hold.chmod(0o755)
        return ["env", "KWIN_COMPOSE=Q", "dbus-run-session", "--", str(binary), "--virtual",
                "--xwayland", "--no-lockscreen", "--no-global-shortcuts",
                "--width", str(size[0]), "--height", str(size[1]),
                "--exit-with-session", str(hold)]

    def _wait_ready(self, size):
        written = self.folder / "session-env"
        if not wait_for(lambda: self._running() and written.exists() and
                        "DISPLAY=" in written.read_text(), 30):
            raise RuntimeError("kwin_wayland did not start its session")
        env = dict(line.split("=", 1) for line in written.read_text().splitlines() if "=" in line)
        self.variables = {k: env[k] for k in ("DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS")
                          if k in env}
        self.variables["WAYLAND_DISPLAY"] = str(self.runtime / env.get("WAYLAND_DISPLAY",
                                                                        "wayland-0"))

    def prevent_focus_stealing(self, level):
        """Sets the focus-stealing prevention (0 none to 4 extreme, as in
        System Settings) and has kwin read its configuration again."""
        config = self.folder / "config"
        config.mkdir(exist_ok=True)
        (config / "kwinrc").write_text(f"[Windows]\nFocusStealingPreventionLevel={level}\n")
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
                        "/KWin", "--method", "org.kde.KWin.reconfigure"], env=self.env(),
                       capture_output=True, check=True, timeout=10)


# --- Wayland -----------------------------------------------------------------------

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


class Sway:
    """A headless sway of its own: a native Wayland session.

    sway refuses to run as root, so it runs as the tests' unprivileged user,
    in a runtime folder of its own (mode 700) under a temporary folder, with
    an output of the given size and a white desktop (as Xvfb's). Dormo's
    windows float, as on a desktop user's screen, instead of being tiled
    (the configuration says so). swaymsg reads the window tree; `input`
    (wayland_input.c) gives the seat the keyboard and pointer that a
    headless compositor lacks.
    """

    def __init__(self, size="1024x768", wm=None, log=None, bus=True):
        self.size = tuple(int(v) for v in size.split("x"))
        self.bus = None
        with _tools_lock():
            _build(["gcc", "-O2", "-Wall", "-Wextra", "-Werror", "{src}", "-lwayland-client",
                    "-o", "{out}"], HERE / "wayland_input.c", TOOLS / "wayland_input")
        self.user = User()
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
                   WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        self.helpers = []
        with open(log or os.devnull, "ab") as out:
            self.sway = spawn(["sway", "-c", str(config)], env, self.user, stdout=out,
                              stderr=out)
        try:
            self._wait_ready()
            # The desktop in white, by a client of the session's own: a swaybg
            # that sway started would outlive it unreaped.
            self.helper(["swaybg", "-o", "*", "-m", "solid_color", "-c", "#ffffff"])
            if not wait_for(lambda: self._grab(0, 0, 1, 1).endswith(b"\xff\xff\xff"), 10):
                raise RuntimeError("the desktop did not turn white")
            self.input = self.helper([str(TOOLS / "wayland_input")], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
            if self.input.stdout.readline().strip() != "ready":
                raise RuntimeError("the virtual keyboard and pointer were not created")
            if not wait_for(lambda: self.msg("-t", "get_seats")[0]["capabilities"] == 3, 10):
                raise RuntimeError("sway's seat did not get a keyboard and a pointer")
            if bus:
                self.bus = start_bus(self.helper)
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

    def helper(self, args, **kw):
        kw.setdefault("stdout", subprocess.DEVNULL)
        kw.setdefault("stderr", subprocess.DEVNULL)
        proc = subprocess.Popen(args, env=self.env(), **kw)
        self.helpers.append(proc)
        return proc

    def env(self, **extra):
        """What a client needs: the compositor's socket, by its full path,
        and the session's bus."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "QT_QPA_PLATFORM")}
        if self.bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        return dict(env, WAYLAND_DISPLAY=str(self.runtime / "wayland-1"), SWAYSOCK=self.ipc,
                    **extra)

    def msg(self, *args):
        return json.loads(subprocess.run(["swaymsg", "-s", self.ipc, "-r", *args],
                                         capture_output=True, text=True, check=True).stdout)

    # --- windows ---------------------------------------------------------------
    def toplevels(self, title=None):
        """Every window shown: the compositor is this session's own."""
        found = []

        def walk(node):
            if node.get("pid") and node.get("visible"):
                r = node["rect"]
                found.append(Window(str(node["id"]), r["x"], r["y"], r["width"], r["height"]))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(self.msg("-t", "get_tree"))
        return found

    def hidden(self, window, since, timeout):
        """The moment the window was no longer shown, from sway's tree
        (`since` is the caller's moment to measure from)."""
        gone = wait_for(lambda: all(w.id != window.id for w in self.toplevels()), timeout,
                        step=0.02)
        if not gone:
            raise TimeoutError(f"the window {window.id} still shows after {timeout} s")
        return time.time()

    def _grab(self, x, y, w, h):
        return subprocess.run(["grim", "-t", "ppm", "-g", f"{x},{y} {w}x{h}", "-"],
                              env=self.env(), capture_output=True, check=True).stdout

    def grab(self, x, y, w, h):
        """The screen area's pixels as a PPM picture, with the cursor parked
        in the screen's corner: the compositor draws it into the picture."""
        self.move(self.size[0] - 1, self.size[1] - 1)
        return self._grab(x, y, w, h)

    # --- input -----------------------------------------------------------------
    def point(self, line):
        """A line to the virtual keyboard and pointer, once the compositor
        has handled it."""
        self.input.stdin.write(line + "\n")
        self.input.stdin.flush()
        answer = self.input.stdout.readline().strip()
        if answer != "ok":
            raise RuntimeError(f"the virtual input answered {answer!r} to {line!r}")

    def activate(self, window):
        wid = getattr(window, "id", window)
        if wid:
            self.msg(f"[con_id={wid}]", "focus")

    def key(self, window_id, *keys):
        """Gives the window the keyboard focus and presses the keys."""
        self.activate(window_id)
        self.press(*keys)

    def press(self, *keys):
        for line in key_lines(keys):
            self.point(line)

    def move(self, x, y):
        self.point(f"to {x} {y} {self.size[0]} {self.size[1]}")

    def _point_at(self, x, y):
        # A hand's pause between arriving and clicking: a right click at
        # once, as the pointer enters a window just shown, opens no menu.
        self.move(x, y)
        time.sleep(0.3)

    def click(self, x, y, button=1):
        code = {1: 272, 3: 273}[button]
        self._point_at(x, y)
        self.point(f"press {code}")
        self.point(f"release {code}")

    def wheel(self, x, y, clicks):
        self._point_at(x, y)
        self.point(f"wheel {clicks}")

    def drag(self, x, y, dx, dy):
        # Relative moves, as a mouse makes: they carry the compositor's move
        # of the window that the program asked for at the press.
        self._point_at(x, y)
        self.point("press 272")
        time.sleep(0.2)
        self.point(f"by {dx * 2 // 5} {dy * 2 // 5}")
        time.sleep(0.1)
        self.point(f"by {dx - dx * 2 // 5} {dy - dy * 2 // 5}")
        time.sleep(0.2)
        self.point("release 272")
        time.sleep(0.3)

    def open_menu(self, x, y, delay):
        self.click(x, y, 3)
        time.sleep(delay)

    def close(self):
        for proc in self.helpers:
            end(proc)
        if self.sway.poll() is None:
            self.sway.terminate()
            try:
                self.sway.wait(10)
            except subprocess.TimeoutExpired:
                self.sway.kill()
                self.sway.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


# --- Wine ------------------------------------------------------------------------

WINE_DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"


class WinePrefix:
    """A Wine prefix and its server; the Windows programs started in it see
    the display `display_env` names.

    `WinePrefix.copy(path, ...)` makes a prefix of its own from the booted
    template that every test shares (by hard links); `WinePrefix(path, ...)`
    uses a prefix at a lasting place, booted on first use. The server is
    started before any program and stays until `close()`, which ends it and
    with it every program of the prefix (and of no other prefix)."""

    def __init__(self, path, display_env, user=None):
        self.path = Path(path)
        self.user = user
        self.display_env = display_env
        if not (self.path / "system.reg").exists():
            self._boot()

    @classmethod
    def copy(cls, path, display_env, user=None):
        template = cls.template(user)
        # A prefix of its own: its own server, so a session of its own.
        shutil.copytree(template, path, symlinks=True, copy_function=_link_or_copy,
                        ignore=_without_server_file)
        if user:
            user.own(path)
        return cls(path, display_env, user)

    @staticmethod
    def template(user=None):
        """The booted prefix under build/e2e (one owned by the unprivileged
        user for runs as that user), made once and shared read-only."""
        base = ROOT / "build" / "e2e"
        base.mkdir(parents=True, exist_ok=True)
        name = "wineprefix-user" if user else "wineprefix"
        template = base / name
        with open(base / f".{name}.lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not (template / "system.reg").exists():
                shutil.rmtree(template, ignore_errors=True)
                template.mkdir()
                WinePrefix(template, dict(os.environ, DISPLAY=""), user).close()
        return template

    def _boot(self):
        self.path.mkdir(parents=True, exist_ok=True)
        if self.user:
            self.user.own(self.path)
        env = dict(self.env(), DISPLAY="")
        spawn(["wineboot", "-i"], env, self.user).wait()
        spawn(["wineserver", "-w"], env, self.user).wait()

    def env(self, **extra):
        """The environment of the prefix's programs. Debian's Wine keeps its
        server's socket in a folder it makes under TMPDIR and notes that
        folder's name in the prefix: TMPDIR is a folder beside the prefix, so
        every program of the prefix finds the same one and nothing is left
        in /tmp."""
        tmp = Path(f"{self.path}-tmp")
        if not tmp.exists():
            tmp.mkdir()
            if self.user:
                self.user.own(tmp)
        env = dict(self.display_env, WINEPREFIX=str(self.path), TMPDIR=str(tmp),
                   WINEDEBUG="-all", WINEDLLOVERRIDES=WINE_DLL_OVERRIDES)
        env.update(extra)
        return env

    def start_server(self):
        """Starts the prefix's server to stay until it is ended, with the
        prefix's system processes, unless it runs already. Programs started
        while no server runs each start one, and one may read the other's
        folder note before that folder is made ("wine: chdir to ...: No such
        file or directory"); a server that ends on its own between two
        programs races the next one the same way."""
        env = self.env()

        def sockets():
            return list(Path(env["TMPDIR"]).glob("wine-*/server-*/socket"))

        if sockets():
            return
        spawn(["wineserver", "-p"], env, self.user).wait()
        if not wait_for(sockets, 30, step=0.05):
            raise RuntimeError(f"the Wine server of {self.path} did not start")
        # The system processes (services, the desktop) start with the first
        # program and stay as long as the server: started here, they hold no
        # pipe of a later program's, whose captured output would otherwise
        # never end.
        spawn(["wine", "winepath", "-w", "/"], env, self.user).wait()

    def popen(self, args, cwd=None, env=None, **kw):
        """Starts a program of the prefix (`args` begins with "wine", or a
        Wine tool), its server first."""
        self.start_server()
        return spawn(args, self.env(**(env or {})), self.user, cwd=cwd, **kw)

    def run(self, args, cwd=None, timeout=120, **kw):
        """A program of the prefix, waited for; its exit status. Its output
        goes to a file where `stdout` names one: Wine's helper processes may
        inherit a pipe and hold it open."""
        proc = self.popen(args, cwd=cwd, **kw)
        try:
            return proc.wait(timeout)
        except subprocess.TimeoutExpired:
            end(proc)
            raise

    def windows_path(self, path):
        """The Windows name of a file of this machine, as the prefix's programs see it."""
        proc = self.popen(["winepath", "-w", str(path)], stdout=subprocess.PIPE, text=True)
        out, _ = proc.communicate(timeout=60)
        return out.strip()

    def pids(self, program="Dormo.exe"):
        """The processes of this program in this prefix."""
        return pids_with_env(program, f"WINEPREFIX={self.path}")

    def close(self):
        # Also wait for the server to end: a later folder may reuse this
        # prefix's inode, which names the server's socket, and must not
        # reach a dying server.
        env = self.env()
        spawn(["wineserver", "-k"], env, self.user).wait()
        proc = spawn(["wineserver", "-w"], env, self.user)
        try:
            proc.wait(60)
        except subprocess.TimeoutExpired:
            end(proc)


def _without_server_file(directory, names):
    """For copying a prefix: leaves out the file in which the prefix's Wine
    server notes the folder of its socket. Each prefix's server writes its
    own; shared by a hard link, one test's server would overwrite another's
    note and send that test's programs to a folder that is not there."""
    if "wineserver" in names and "system.reg" in names:
        return ["wineserver"]
    return []


def _link_or_copy(source, target):
    # A prefix is mostly system DLLs that Wine never writes: share them. The
    # registry files are written, so each prefix gets its own.
    if source.endswith(".reg") or "update-timestamp" in source:
        shutil.copy2(source, target)
    else:
        try:
            os.link(source, target)
        except OSError:  # another file system
            shutil.copy2(source, target)
