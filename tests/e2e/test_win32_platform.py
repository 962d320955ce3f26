"""Dormo.exe and what real Windows asks of it, checked under Wine: keeping the
system awake while the countdown runs, the window at another DPI, the
hand-over to a running copy, the manifest and the portable zip.

Run: python3 -m pytest -q tests/e2e/test_win32_platform.py (after make win32,
or make win64 where this machine cannot run 32-bit programs).
"""
import os
import re
import shutil
import subprocess
import threading
import time
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

import pytest

import drivers
import harness

# The Dormo.exe under test; another build can be named to show a check failing.
EXE = Path(os.environ.get("DORMO_TEST_EXE", harness.DORMO_EXE))

ES_CONTINUOUS = 0x80000000
ES_SYSTEM_REQUIRED = 0x1
ES_DISPLAY_REQUIRED = 0x2
KEEP_AWAKE = ES_CONTINUOUS | ES_SYSTEM_REQUIRED
CLEAR = ES_CONTINUOUS


@pytest.fixture(scope="module")
def wine(tmp_path_factory):
    harness.build_tools()
    work = tmp_path_factory.mktemp("wine")
    # The booted prefix that every test's prefix is copied from, made once.
    os.symlink(drivers.wine_template(), work / "wineprefix")
    return harness.WineProgram(work)


# A Windows probe: "show" prints whether the timer window is minimised,
# visible and the foreground window, its rectangle, its outline's box and its
# child windows' rectangles; "minimize" minimises it; "version FILE" prints
# a program's version resource; "dpi N L T R B" sends the timer
# window the message of a move to a monitor of N dots per inch, with the
# suggested rectangle placed in the timer's own memory as Windows places it.
WINDOW_PROBE = r"""
#include <windows.h>
#include <cstdio>
#include <cstdlib>

static void Rect(const char* name, HWND w, HWND parent) {
    RECT r; GetWindowRect(w, &r);
    if (parent) MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    std::printf("%s %ld %ld %ld %ld\n", name, r.left, r.top, r.right - r.left, r.bottom - r.top);
}
static BOOL CALLBACK Child(HWND w, LPARAM parent) {
    char name[64] = {}; GetClassNameA(w, name, sizeof name);
    Rect(name, w, reinterpret_cast<HWND>(parent));
    return TRUE;
}
static int Version(const char* file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    std::string data(size, '\0');
    if (size == 0 || !GetFileVersionInfoA(file, 0, size, data.data())) return 4;
    VS_FIXEDFILEINFO* fixed = nullptr;
    char* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
        !VerQueryValueA(data.data(), "\\StringFileInfo\\040904B0\\ProductVersion",
                        reinterpret_cast<void**>(&text), &length)) return 5;
    std::printf("version %lu %lu %lu %lu\n", fixed->dwFileVersionMS >> 16,
                fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
                fixed->dwFileVersionLS & 0xFFFF);
    std::printf("product %s\n", text);
    return 0;
}
int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "version") return Version(argv[2]);
    HWND form = FindWindowA("TForm1", "Dormo");
    if (!form) return 2;
    if (argc == 7 && std::string_view(argv[1]) == "dpi") {
        RECT r{std::atol(argv[3]), std::atol(argv[4]), std::atol(argv[5]), std::atol(argv[6])};
        DWORD pid = 0; GetWindowThreadProcessId(form, &pid);
        HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
        void* there = VirtualAllocEx(process, nullptr, sizeof r, MEM_COMMIT, PAGE_READWRITE);
        if (!there || !WriteProcessMemory(process, there, &r, sizeof r, nullptr)) return 3;
        const WORD dpi = static_cast<WORD>(std::atoi(argv[2]));
        SendMessageA(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(there));
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "minimize") {
        ShowWindow(form, SW_MINIMIZE);
        return 0;
    }
    std::printf("state %d %d %d\n", IsIconic(form) ? 1 : 0, IsWindowVisible(form) ? 1 : 0,
                GetForegroundWindow() == form ? 1 : 0);
    Rect("TForm1", form, nullptr);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    if (GetWindowRgn(form, rgn) != ERROR) GetRgnBox(rgn, &box);
    std::printf("outline %ld %ld %ld %ld\n", box.left, box.top, box.right, box.bottom);
    EnumChildWindows(form, Child, reinterpret_cast<LPARAM>(form));
    return 0;
}
"""


@pytest.fixture(scope="module")
def window_probe(tmp_path_factory):
    d = tmp_path_factory.mktemp("probe")
    (d / "window_probe.cpp").write_text("#include <string>\n#include <string_view>\n" + WINDOW_PROBE)
    harness.sh(f"{harness.MINGW}-g++-posix", "-std=c++20", "-O1", "-static",
               str(d / "window_probe.cpp"), "-o", str(d / "window_probe.exe"), "-lgdi32",
               "-lversion")
    return d / "window_probe.exe"


@pytest.fixture
def display():
    d = harness.Display(wm=True)
    yield d
    d.close()


class Run:
    """One run directory with its own prefix; ends its Wine processes at the end."""

    def __init__(self, wine, display, name):
        self.wine, self.display = wine, display
        self.dir = wine.run_dir(name)
        (self.dir / "Dormo.exe").write_bytes(EXE.read_bytes())
        self.procs = []
        harness.start_wine_server(self.env())

    def env(self, **extra):
        return dict(self.wine.env(self.dir, self.display), **extra)

    def wine_cmd(self, *args):
        """A Wine command in this run's prefix, waited for (a registry change
        is in the prefix's server at once, for every program started after)."""
        subprocess.run(["wine", *args], env=self.env(), cwd=self.dir, check=True,
                       capture_output=True)

    def settings(self, *lines):
        (self.dir / "Dormo.INI").write_bytes(harness.settings_bytes(lines, crlf=True))

    def start(self, exe=None, cwd=None, **env):
        exe = exe or self.dir / "Dormo.exe"
        proc = subprocess.Popen(["wine", str(exe)], env=self.env(**env), cwd=cwd or exe.parent,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                errors="replace")
        self.procs.append(proc)
        return proc

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env(), capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env(), capture_output=True, timeout=60)
        for proc in self.procs:
            proc.wait(timeout=20)


@pytest.fixture
def run(wine, display, request):
    r = Run(wine, display, request.node.name)
    yield r
    r.close()


def visible_dormo(display):
    """The X window of the shown timer window, or None."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Dormo$"],
                         env=display.env(), capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def key(display, *keys):
    """Keys to the shown timer window (Wine may map it anew on each show)."""
    window = wait_for(lambda: visible_dormo(display), 10)
    assert window, "no timer window to type into"
    display.key(window, *keys)


def wait_for(what, timeout, step=0.2):
    end = time.time() + timeout
    while time.time() < end:
        value = what()
        if value:
            return value
        time.sleep(step)
    return what()


# --- keeping the system awake ------------------------------------------------

class ExecutionStateCalls:
    """Every SetThreadExecutionState call of one process, from Wine's relay
    trace (limited to that function), with the time each line arrived."""

    PATTERN = re.compile(r"Call KERNEL32\.SetThreadExecutionState\(([0-9a-f]+)\)")

    def __init__(self, proc):
        self.calls = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, args=(proc,), daemon=True).start()

    def _read(self, proc):
        for line in proc.stderr:
            m = self.PATTERN.search(line)
            if m:
                with self.cond:
                    self.calls.append((time.time(), int(m.group(1), 16)))
                    self.cond.notify_all()

    def next(self, index, timeout):
        """The call number `index` (from 0): (time, flags); fails after `timeout`."""
        with self.cond:
            self.cond.wait_for(lambda: len(self.calls) > index, timeout)
            assert len(self.calls) > index, f"no call {index + 1} within {timeout} s: {self.calls}"
            return self.calls[index]


def relay_only_execution_state(run):
    run.wine_cmd("reg", "add", r"HKCU\Software\Wine\Debug", "/v", "RelayInclude", "/t",
                 "REG_SZ", "/d", "kernel32.SetThreadExecutionState", "/f")


def test_keeps_the_system_awake_exactly_while_the_countdown_runs(run, display):
    """Test mode, one second of idleness: commit 1 minute (the final minute
    begins at once), step up in it (a stop), commit 2, hand over (a stop),
    step to 1 and commit with Escape, then run to the end (the last stop)."""
    log = run.dir / "commands.log"
    probe, args = run.wine.command(log)
    run.settings("[Timer]", "TimePause=1", "Test=1", "[AppStart]", f"FileName2={probe}",
                 f"Param2={args} two")
    relay_only_execution_state(run)
    first = run.start(WINEDEBUG="+relay")
    calls = ExecutionStateCalls(first)
    assert wait_for(lambda: visible_dormo(display), 40), "window not shown"
    time.sleep(1)
    assert calls.calls == [], "kept awake before any countdown"

    def expect(index, flags, near, what):
        t, got = calls.next(index, 15)
        assert got == flags, f"{what}: {got:#x}, expected {flags:#x}"
        assert abs(t - near) < 3, f"{what}: {t - near:+.1f} s from the moment"

    # The commit: the window hides and the countdown starts.
    display.drain()
    key(display, "Up")
    hidden, _, _ = display.wait("unmap", 0, 15)
    expect(0, KEEP_AWAKE, hidden, "commit")
    # The final minute keeps the countdown running: shown, still awake.
    display.wait("map", hidden, 10)
    time.sleep(1.5)
    assert len(calls.calls) == 1, f"the final minute changed the state: {calls.calls}"
    # A new setting in the final minute stops the countdown.
    pressed = time.time()
    key(display, "Up")
    expect(1, CLEAR, pressed, "new setting in the final minute")
    hidden, _, _ = display.wait("unmap", pressed, 15)
    expect(2, KEEP_AWAKE, hidden, "second commit")
    # A second copy hands over: the countdown pauses. It keeps nothing awake.
    second = run.start(WINEDEBUG="+relay")
    second_calls = ExecutionStateCalls(second)
    shown, _, _ = display.wait("map", hidden, 20)
    expect(3, CLEAR, shown, "hand-over pause")
    second.wait(timeout=20)
    assert second_calls.calls == [], "the second copy touched the execution state"
    # Step to 1 minute and commit at once: the final minute, then the end.
    key(display, "Down", "Escape")
    hidden, _, _ = display.wait("unmap", shown, 15)
    expect(4, KEEP_AWAKE, hidden, "commit with Escape")
    first.wait(timeout=100)
    ended = time.time()
    # Command 2 runs on its own and may write its line after Dormo ended.
    assert wait_for(lambda: log.exists() and log.read_text().endswith("\n"), 10), "no command 2"
    command2 = float(log.read_text().split()[0])
    expect(5, CLEAR, command2, "the end")
    assert calls.calls[5][0] <= ended
    assert len(calls.calls) == 6, calls.calls
    assert not any(flags & ES_DISPLAY_REQUIRED for _, flags in calls.calls)


# --- the window at another DPI -----------------------------------------------

def probe_window(run, probe, *args):
    out = subprocess.run(["wine", str(probe), *map(str, args)], env=run.env(), cwd=run.dir,
                         capture_output=True, text=True)
    assert out.returncode == 0, f"probe {args}: exit {out.returncode}"
    rows = {}
    for line in out.stdout.replace("\r", "").splitlines():
        name, *numbers = line.split()
        rows.setdefault(name, []).append(tuple(map(int, numbers)))
    return rows


def number_box(display, window):
    """Where the lit pixels of the big number lie within the window:
    (left, top, width, height) of the yellow "OFF". The number is marked in
    a colour of its own, so that the screen showing at the rounded corners
    (white) does not count as lit."""
    x, y, w, h = window
    out = subprocess.run(
        ["sh", "-c", f"import -window root png:- | convert png:- -crop {w}x{h}+{x}+{y} +repage "
         "-fuzz 15% -fill magenta -opaque yellow -fill black +opaque magenta -trim "
         "-format '%X %Y %w %h' info:"],
        env=display.env(), capture_output=True, text=True).stdout
    left, top, width, height = out.split()
    return int(left), int(top), int(width), int(height)


def check_window(run, display, probe, dpi, at=None):
    """The timer window, its outline, its labels and its number at `dpi`."""
    def scaled(v):
        return (v * dpi + 48) // 96

    # 392 x 166 at 96; 392 * 1.5 = 588, 166 * 1.5 = 249 at 144.
    width, height = scaled(392), scaled(166)
    rows = probe_window(run, probe, "show")
    x, y, w, h = rows["TForm1"][0]
    assert (w, h) == (width, height), f"window at {dpi} DPI: {w} x {h}"
    if at:
        assert (x, y) == at, f"not at the suggested place: {x}, {y}"
    # A rounded region's box ends one short of its right and bottom arguments.
    assert rows["outline"][0] == (-1, -1, width, height), rows["outline"]
    assert rows["DormoBigLabel"][0] == (0, 0, scaled(393), scaled(169)), rows["DormoBigLabel"]
    assert sorted(rows["Static"]) == [(scaled(232), scaled(192), scaled(10), scaled(24)),
                                      (scaled(280), scaled(192), scaled(55), scaled(24))]
    time.sleep(0.5)
    left, top, nw, nh = number_box(display, (x, y, w, h))
    # The number lies inside the window with room on every side.
    assert left > 0 and top > 0 and left + nw < w and top + nh < h, (left, top, nw, nh)
    return nh


@pytest.mark.parametrize("start_dpi, new_dpi", [(96, 144), (144, 96)])
def test_window_follows_the_monitors_dpi(run, display, window_probe, start_dpi, new_dpi):
    run.wine_cmd("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                 "REG_DWORD", "/d", str(start_dpi), "/f")
    run.start()
    assert wait_for(lambda: visible_dormo(display), 40), "window not shown"
    before = check_window(run, display, window_probe, start_dpi)
    # Windows suggests a rectangle at the new DPI where the window is to go.
    size = ((392 * new_dpi + 48) // 96, (166 * new_dpi + 48) // 96)
    probe_window(run, window_probe, "dpi", new_dpi, 100, 120, 100 + size[0], 120 + size[1])
    after = check_window(run, display, window_probe, new_dpi, at=(100, 120))
    # The number's font follows the DPI: 120 points are 160 pixels at 96
    # DPI and 240 at 144, so the lit height scales by the same ratio.
    ratio = after / before
    assert abs(ratio - new_dpi / start_dpi) < 0.1, f"number {before} -> {after} pixels high"


# --- the hand-over -------------------------------------------------------------

def test_hand_over_restores_a_minimised_window_to_the_foreground(run, display, window_probe):
    """The running copy, in its setting phase and minimised, is brought back by
    a second start: restored, shown and the foreground window."""
    run.settings("[Timer]", "TimePause=100")
    run.start()
    assert wait_for(lambda: visible_dormo(display), 40), "window not shown"
    probe_window(run, window_probe, "minimize")
    assert wait_for(lambda: probe_window(run, window_probe, "show")["state"][0][0] == 1, 10), \
        "not minimised"
    second = run.start()
    second.wait(timeout=30)

    def back():
        return probe_window(run, window_probe, "show")["state"][0] == (0, 1, 1)
    assert wait_for(back, 10), probe_window(run, window_probe, "show")["state"]
    rows = probe_window(run, window_probe, "show")
    assert rows["TForm1"][0][2:] == (392, 166)


# --- the settings editor --------------------------------------------------------

def test_edit_ini_gives_the_editor_the_settings_path_as_one_argument(run, display):
    """Dormo.exe in a folder whose name has a blank (as "C:\\Users\\First
    Last" has): "Edit INI file" starts the editor with the settings file's
    whole path as one argument. The prefix's notepad.exe, which the shell
    finds for "notepad.exe", is replaced by a stand-in that logs the command
    line it was given."""
    folder = run.dir / "First Last"
    folder.mkdir()
    shutil.copy(EXE, folder / "Dormo.exe")
    (folder / "Dormo.INI").write_bytes(
        harness.settings_bytes(["[Timer]", "TimePause=-1"], crlf=True))
    system = run.dir / "prefix" / "drive_c" / "windows" / "system32"
    # A link shared with the template prefix: replaced, not written into.
    (system / "notepad.exe").unlink()
    shutil.copy(harness.TOOLS / "command-line.exe", system / "notepad.exe")
    # Wine would otherwise run its own notepad, whatever the file there.
    run.start(folder / "Dormo.exe",
              WINEDLLOVERRIDES=harness.WINE_DLL_OVERRIDES + ";notepad.exe=n")
    window = wait_for(lambda: visible_dormo(display), 40)
    assert window, "window not shown"
    before = set(display.windows())
    harness.sh("xdotool", "mousemove", "--window", window, "100", "80", "click", "3",
               env=display.env())
    assert wait_for(lambda: set(display.windows()) - before, 10), "no context menu"
    time.sleep(0.5)
    harness.sh("xdotool", "key", "Down", "Down", "Down", "Return", env=display.env())
    log = system / "command-line.log"
    assert wait_for(lambda: log.exists() and log.read_text().count("\n") == 2, 20), \
        "the editor was not started"
    command_line, arguments = log.read_text().splitlines()
    ini = "Z:" + str(folder / "Dormo.INI").replace("/", "\\")
    assert arguments == f"[{ini}]", command_line


# --- the manifest -----------------------------------------------------------------

# The ids by which a manifest says which versions of Windows the program was
# made for; Windows applies older compatibility behaviour to a program that
# does not name its own version.
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10 and 11",
}


def test_manifest_names_every_windows_from_vista_to_11():
    data = EXE.read_bytes()
    start = data.index(b"<?xml")
    end = data.index(b"</assembly>", start) + len(b"</assembly>")
    manifest = ET.fromstring(data[start:end])  # well-formed, as Windows' loader wants it
    found = manifest.findall("{urn:schemas-microsoft-com:compatibility.v1}compatibility/"
                             "{urn:schemas-microsoft-com:compatibility.v1}application/"
                             "{urn:schemas-microsoft-com:compatibility.v1}supportedOS")
    ids = [element.get("Id").lower() for element in found]
    assert sorted(ids) == sorted(SUPPORTED_OS), \
        f"supportedOS: {[SUPPORTED_OS.get(i, i) for i in ids]}"


# --- the portable zip ------------------------------------------------------------

def project_version():
    text = (harness.ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(Dormo VERSION ([0-9.]+)", text).group(1)


def test_portable_zip_unpacks_and_starts(run, display, window_probe):
    version = project_version()
    zip_path = harness.ROOT / "build" / harness.WINE_BUILD / \
        f"Dormo-{version}-{harness.WINE_BUILD}.zip"
    assert zip_path.exists(), f"no {zip_path.name}: make package-{harness.WINE_BUILD}"
    with zipfile.ZipFile(zip_path) as z:
        assert sorted(z.namelist()) == ["Dormo.exe", "LICENSE", "README.txt"]
        folder = run.dir / zip_path.stem
        z.extractall(folder)
    readme = (folder / "README.txt").read_bytes()
    licence = (folder / "LICENSE").read_bytes()
    for text in (readme, licence):
        assert b"\n" in text and text.count(b"\n") == text.count(b"\r\n"), "not CR LF"
    assert b"MIT" in licence and b"The Dormo authors" in licence
    readme = readme.decode("ascii")
    assert f"Dormo {version}" in readme
    assert "Param2=-s -t 0 -f" in readme, "no word on forcing programs to close"
    out = subprocess.run(["wine", str(window_probe), "version", str(folder / "Dormo.exe")],
                         env=run.env(), capture_output=True, text=True).stdout.replace("\r", "")
    numbers = ".".join(version.split(".") + ["0"])
    assert out.split("\n")[:2] == [f"version {numbers.replace('.', ' ')}", f"product {version}"]

    # Started from the unpacked folder (the current folder elsewhere), it
    # shows its window and writes its settings file beside itself.
    run.start(folder / "Dormo.exe", cwd=run.dir)
    assert wait_for(lambda: visible_dormo(display), 40), "window not shown"
    ini = folder / "Dormo.INI"
    assert wait_for(lambda: ini.exists() and "FontSize" in ini.read_text(), 10)
    assert not (run.dir / "Dormo.INI").exists()
    # Every key the program writes on its first start, with its default, is
    # in the README as it stands in the file.
    lines = ini.read_text().replace("\r", "").splitlines()
    assert len(lines) == 15
    readme_lines = readme.replace("\r", "").splitlines()
    for line in lines:
        assert any(r == line or r.startswith(line + " ") for r in readme_lines), \
            f"README.txt lacks {line!r}"
