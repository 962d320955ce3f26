"""Dormo.exe and what real Windows asks of it, checked under Wine: keeping the
system awake while the countdown runs, the window at another DPI, the
hand-over to a running copy, the manifest and the portable zip.

The window's states and rectangles are read by the window probe
(tests/e2e/win32/probe.cpp) inside the test's prefix.
"""
import io
import re
import shutil
import subprocess
import threading
import time
import xml.etree.ElementTree as ET
import zipfile

import pytest

import sessions
from sessions import wait_for

pytestmark = pytest.mark.drivers("wine")

ES_CONTINUOUS = 0x80000000
ES_SYSTEM_REQUIRED = 0x1
ES_DISPLAY_REQUIRED = 0x2
KEEP_AWAKE = ES_CONTINUOUS | ES_SYSTEM_REQUIRED
CLEAR = ES_CONTINUOUS


def visible_dormo(driver):
    """The X window of the shown timer window, or None."""
    shown = driver.toplevels()
    return shown[0].id if shown else None


def key(driver, *keys):
    """Keys to the shown timer window (Wine may map it anew on each show)."""
    window = wait_for(lambda: visible_dormo(driver), 10, step=0.2)
    assert window, "no timer window to type into"
    driver.session.key(window, *keys)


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
        for line in io.TextIOWrapper(proc.stderr, errors="replace"):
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


def relay_only_execution_state(driver):
    driver.wine("reg", "add", r"HKCU\Software\Wine\Debug", "/v", "RelayInclude", "/t",
                 "REG_SZ", "/d", "kernel32.SetThreadExecutionState", "/f")


@pytest.mark.slow
def test_keeps_the_system_awake_exactly_while_the_countdown_runs(driver):
    """Test mode, one second of idleness: commit 1 minute (the final minute
    begins at once), step up in it (a stop), commit 2, hand over (a stop),
    step to 1 and commit with Escape, then run to the end (the last stop)."""
    file2, param2 = driver.probe("two")
    driver.write_settings(["[Timer]", "TimePause=1", "Test=1", "[AppStart]",
                           f"FileName2={file2}", f"Param2={param2}"])
    relay_only_execution_state(driver)
    relay = {"WINEDEBUG": "+relay"}
    first = driver.start(env=relay, stderr=subprocess.PIPE)
    calls = ExecutionStateCalls(first)
    assert wait_for(lambda: visible_dormo(driver), 40, step=0.2), "window not shown"
    time.sleep(1)
    assert calls.calls == [], "kept awake before any countdown"

    def expect(index, flags, near, what):
        t, got = calls.next(index, 15)
        assert got == flags, f"{what}: {got:#x}, expected {flags:#x}"
        assert abs(t - near) < 3, f"{what}: {t - near:+.1f} s from the moment"

    # The commit: the window hides and the countdown starts.
    display = driver.session
    display.drain()
    key(driver, "Up")
    hidden, _, _ = display.wait("unmap", 0, 15)
    expect(0, KEEP_AWAKE, hidden, "commit")
    # The final minute keeps the countdown running: shown, still awake.
    display.wait("map", hidden, 10)
    time.sleep(1.5)
    assert len(calls.calls) == 1, f"the final minute changed the state: {calls.calls}"
    # A new setting in the final minute stops the countdown.
    pressed = time.time()
    key(driver, "Up")
    expect(1, CLEAR, pressed, "new setting in the final minute")
    hidden, _, _ = display.wait("unmap", pressed, 15)
    expect(2, KEEP_AWAKE, hidden, "second commit")
    # A second copy hands over: the countdown pauses. It keeps nothing awake.
    second = driver.start(env=relay, stderr=subprocess.PIPE)
    second_calls = ExecutionStateCalls(second)
    shown, _, _ = display.wait("map", hidden, 20)
    expect(3, CLEAR, shown, "hand-over pause")
    second.wait(timeout=20)
    assert second_calls.calls == [], "the second copy touched the execution state"
    # Step to 1 minute and commit at once: the final minute, then the end.
    key(driver, "Down", "Escape")
    hidden, _, _ = display.wait("unmap", shown, 15)
    expect(4, KEEP_AWAKE, hidden, "commit with Escape")
    first.wait(timeout=100)
    ended = time.time()
    # Command 2 runs on its own and may write its line after Dormo ended.
    started = wait_for(driver.probe_log, 10, step=0.2)
    assert started, "no command 2"
    command2 = started[0][0]
    expect(5, CLEAR, command2, "the end")
    assert calls.calls[5][0] <= ended
    assert len(calls.calls) == 6, calls.calls
    assert not any(flags & ES_DISPLAY_REQUIRED for _, flags in calls.calls)


# --- the window at another DPI -----------------------------------------------

def probe_window(driver, *args):
    """The window probe's rows by their first word, the numbers after it."""
    rows = {}
    for line in driver.probe_windows(*args):
        name, *numbers = line.split()
        rows.setdefault(name, []).append(tuple(map(int, numbers)))
    return rows


def number_box(session, window):
    """Where the lit pixels of the big number lie within the window:
    (left, top, width, height) of the yellow "OFF". The number is marked in
    a colour of its own, so that the screen showing at the rounded corners
    (white) does not count as lit."""
    x, y, w, h = window
    out = subprocess.run(
        ["sh", "-c", f"import -window root png:- | convert png:- -crop {w}x{h}+{x}+{y} +repage "
         "-fuzz 15% -fill magenta -opaque yellow -fill black +opaque magenta -trim "
         "-format '%X %Y %w %h' info:"],
        env=session.env(), capture_output=True, text=True).stdout
    left, top, width, height = out.split()
    return int(left), int(top), int(width), int(height)


def check_window(driver, dpi, at=None):
    """The timer window, its outline, its labels and its number at `dpi`."""
    def scaled(v):
        return (v * dpi + 48) // 96

    # 392 x 166 at 96; 392 * 1.5 = 588, 166 * 1.5 = 249 at 144.
    width, height = scaled(392), scaled(166)
    rows = probe_window(driver, "show")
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
    left, top, nw, nh = number_box(driver.session, (x, y, w, h))
    # The number lies inside the window with room on every side.
    assert left > 0 and top > 0 and left + nw < w and top + nh < h, (left, top, nw, nh)
    return nh


@pytest.mark.parametrize("start_dpi, new_dpi", [(96, 144), (144, 96)])
def test_window_follows_the_monitors_dpi(driver, start_dpi, new_dpi):
    driver.wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                 "REG_DWORD", "/d", str(start_dpi), "/f")
    driver.start()
    assert wait_for(lambda: visible_dormo(driver), 40, step=0.2), "window not shown"
    before = check_window(driver, start_dpi)
    # Windows suggests a rectangle at the new DPI where the window is to go.
    size = ((392 * new_dpi + 48) // 96, (166 * new_dpi + 48) // 96)
    probe_window(driver, "dpi", new_dpi, 100, 120, 100 + size[0], 120 + size[1])
    after = check_window(driver, new_dpi, at=(100, 120))
    # The number's font follows the DPI: 120 points are 160 pixels at 96
    # DPI and 240 at 144, so the lit height scales by the same ratio.
    ratio = after / before
    assert abs(ratio - new_dpi / start_dpi) < 0.1, f"number {before} -> {after} pixels high"


# --- the hand-over -------------------------------------------------------------

def test_hand_over_restores_a_minimised_window_to_the_foreground(driver):
    """The running copy, in its setting phase and minimised, is brought back by
    a second start: restored, shown and the foreground window."""
    driver.start(["[Timer]", "TimePause=100"])
    assert wait_for(lambda: visible_dormo(driver), 40, step=0.2), "window not shown"
    probe_window(driver, "minimize")
    assert wait_for(lambda: probe_window(driver, "show")["state"][0][0] == 1, 10, step=0.2), \
        "not minimised"
    driver.start().wait(timeout=30)

    def back():
        return probe_window(driver, "show")["state"][0] == (0, 1, 1)
    assert wait_for(back, 10, step=0.2), probe_window(driver, "show")["state"]
    rows = probe_window(driver, "show")
    assert rows["TForm1"][0][2:] == (392, 166)


# --- the settings editor --------------------------------------------------------

def test_edit_ini_gives_the_editor_the_settings_path_as_one_argument(driver):
    """Dormo.exe in a folder whose name has a blank (as "C:\\Users\\First
    Last" has): "Edit INI file" starts the editor with the settings file's
    whole path as one argument. The prefix's notepad.exe, which the shell
    finds for "notepad.exe", is replaced by a stand-in that logs the command
    line it was given."""
    place = "First Last"
    driver.write_settings(["[Timer]", "TimePause=-1"], place)
    system = driver.dir / "prefix" / "drive_c" / "windows" / "system32"
    # A link shared with the template prefix: replaced, not written into.
    (system / "notepad.exe").unlink()
    shutil.copy(sessions.TOOLS / "command-line.exe", system / "notepad.exe")
    # Wine would otherwise run its own notepad, whatever the file there.
    driver.start(place=place,
                 env={"WINEDLLOVERRIDES": sessions.WINE_DLL_OVERRIDES + ";notepad.exe=n"})
    assert wait_for(lambda: visible_dormo(driver), driver.startup_timeout, step=0.2), \
        "window not shown"
    driver.menu(3)
    log = system / "command-line.log"
    assert wait_for(lambda: log.exists() and log.read_text().count("\n") == 2, 20), \
        "the editor was not started"
    command_line, arguments = log.read_text().splitlines()
    assert arguments == f"[{driver.windows_name(driver.settings_file(place))}]", command_line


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
    data = sessions.DORMO_EXE.read_bytes()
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
    text = (sessions.ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(Dormo VERSION ([0-9.]+)", text).group(1)


def test_portable_zip_unpacks_and_starts(driver):
    version = project_version()
    build = sessions.WINE_BUILD
    zip_path = sessions.ROOT / "build" / build / f"Dormo-{version}-{build}.zip"
    assert zip_path.exists(), f"no {zip_path.name}: make package-{build}"
    with zipfile.ZipFile(zip_path) as z:
        assert sorted(z.namelist()) == ["Dormo.exe", "LICENSE", "README.txt"]
        folder = driver.dir / zip_path.stem
        z.extractall(folder)
    readme = (folder / "README.txt").read_bytes()
    licence = (folder / "LICENSE").read_bytes()
    for text in (readme, licence):
        assert b"\n" in text and text.count(b"\n") == text.count(b"\r\n"), "not CR LF"
    assert b"MIT" in licence and b"The Dormo authors" in licence
    readme = readme.decode("ascii")
    assert f"Dormo {version}" in readme
    assert "Param2=-s -t 0 -f" in readme, "no word on forcing programs to close"
    out = driver.probe_windows("version", folder / "Dormo.exe")
    numbers = ".".join(version.split(".") + ["0"])
    assert out[:2] == [f"version {numbers.replace('.', ' ')}", f"product {version}"]

    # Started from the unpacked folder (the current folder elsewhere), it
    # shows its window and writes its settings file beside itself.
    driver.start(exe=folder / "Dormo.exe", cwd=driver.dir)
    assert wait_for(lambda: visible_dormo(driver), 40, step=0.2), "window not shown"
    ini = folder / "Dormo.INI"
    assert wait_for(lambda: ini.exists() and "FontSize" in ini.read_text(), 10, step=0.2)
    assert not (driver.dir / "Dormo.INI").exists()
    # Every key the program writes on its first start, with its default, is
    # in the README as it stands in the file.
    lines = ini.read_text().replace("\r", "").splitlines()
    assert len(lines) == 15
    readme_lines = readme.replace("\r", "").splitlines()
    for line in lines:
        assert any(r == line or r.startswith(line + " ") for r in readme_lines), \
            f"README.txt lacks {line!r}"
