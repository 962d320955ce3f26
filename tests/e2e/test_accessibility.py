"""What a screen reader is told of the timer: a window named "Dormo" whose one
content is the number, a static text named in words; a name change at each
step and each new number; one alert as the final minute begins.

Linux: the program on an accessibility (AT-SPI) bus of the test's own, read
by atspi_reader.py. Windows (under Wine): the accessible objects through
MSAA and the events a WinEvent hook records, by win32/accessible.cpp.
"""
import json
import queue
import subprocess
import threading
import time

import pytest

from drivers import wait_for
from harness import HERE, TOOLS


class ScreenReaderBus:
    """A session bus with the accessibility bus beside it, and what
    atspi_reader.py reads there: events as they come, the tree on asking."""

    def __init__(self, log):
        self.lines = queue.Queue()
        self.events = []
        with open(log, "ab") as err:
            self.proc = subprocess.Popen(
                ["dbus-run-session", "--", "/usr/bin/python3", str(HERE / "atspi_reader.py")],
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        first = self._next(30)
        if first is None or "bus" not in first:
            self.close()
            raise RuntimeError(f"the accessibility bus did not start (see {log})")
        self.address = first["bus"]

    def _read(self):
        for line in self.proc.stdout:
            record = json.loads(line)
            if "event" in record:
                self.events.append(record)
            else:
                self.lines.put(record)

    def _next(self, timeout):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            return None

    def tree(self):
        """The applications on the bus, each with its objects."""
        self.proc.stdin.write("tree\n")
        self.proc.stdin.flush()
        answer = self._next(15)
        assert answer is not None, "the reader did not answer"
        return answer["tree"]

    def seen(self, event, **fields):
        """The events of this kind (and these fields) so far."""
        return [e for e in list(self.events) if e["event"] == event
                and all(e.get(k) == v for k, v in fields.items())]

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


NAME_CHANGE = "object:property-change:accessible-name"
SHOWING = "object:state-changed:showing"


def dormo_window(bus):
    """The timer's window from the bus's tree, once it is there and named."""
    def find():
        apps = [a for a in bus.tree() if a.get("name") == "Dormo"]
        windows = [w for a in apps for w in a["children"]]
        return windows[0] if len(windows) == 1 else None
    found = []
    assert wait_for(lambda: found.append(find()) or found[-1], 10), "no window on the bus"
    return found[-1]


@pytest.mark.drivers("linux")
def test_a_screen_reader_hears_each_state_over_at_spi(driver):
    bus = ScreenReaderBus(driver.dir / "atspi.log")
    try:
        driver.extra_env.update(DBUS_SESSION_BUS_ADDRESS=bus.address,
                                QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        file1, param1 = driver.probe("one")
        file2, param2 = driver.probe("zero")
        copy = driver.start(["[Timer]", "TimePause=3", "Test=1", "[AppStart]",
                             f"FileName1={file1}", f"Param1={param1}",
                             f"FileName2={file2}", f"Param2={param2}"])
        assert wait_for(lambda: driver.timer() is not None, driver.startup_timeout), \
            f"the window comes up {driver.diagnose()}"

        window = dormo_window(bus)
        assert (window["role"], window["name"]) == ("frame", "Dormo"), window
        # Qt's static text is AT-SPI's "label"; the two status labels are absent.
        [number] = window["children"]
        assert (number["role"], number["name"]) == ("label", "Timer off"), window
        assert "focusable" in number["states"], number

        driver.key("Up")
        assert wait_for(lambda: bus.seen(NAME_CHANGE, role="label", name="1 minute set"), 5), \
            "a step changes the number's name"
        assert driver.shot().shows((0, 255, 0)), "the caption is drawn as before"

        # Committed after the idle time; the first countdown tick finds 60
        # seconds left and begins the final minute.
        assert wait_for(lambda: driver.timer() is None, 8), "the window hides"
        assert wait_for(lambda: driver.timer() is not None, driver.ui_timeout), \
            "the final minute brings it back"
        assert wait_for(lambda: bus.seen(SHOWING, role="notification", detail1=1), 5), \
            "the final minute is announced"
        [alert] = bus.seen(SHOWING, role="notification", detail1=1)
        assert alert["name"] == "One minute left", alert
        assert wait_for(lambda: bus.seen(NAME_CHANGE, role="label", name="57 seconds left"), 5), \
            "each second of the final minute is a new name"
        assert len(driver.probe_log()) == 1, "command 1 started"

        # A step leaves the final minute: a new name, no new announcement,
        # and the notification is gone again.
        driver.key("Up")
        assert wait_for(lambda: bus.seen(NAME_CHANGE, role="label", name="2 minutes set"), 5)
        window = dormo_window(bus)
        assert [(c["role"], c["name"]) for c in window["children"]] == \
            [("label", "2 minutes set")], window
        driver.key("Down", "Down", "Escape")
        assert wait_for(lambda: driver.gone(copy), driver.end_timeout), "Escape on OFF ends it"
        assert len(bus.seen(SHOWING, role="notification", detail1=1)) == 1, "announced once"
        assert len(driver.probe_log()) == 1, "command 2 was not started"
        # (As the program ends, its objects go with an empty name.)
        names = [e["name"] for e in bus.seen(NAME_CHANGE, role="label") if e["name"]]
        assert names and all(n[0].isdigit() and n.endswith((" set", " left")) or n == "Timer off"
                             for n in names), \
            f"only the number's words change, not the status labels' texts: {names}"
    finally:
        bus.close()


ROLE_CLIENT, ROLE_STATIC_TEXT = 10, 41
STATE_INVISIBLE, STATE_FOCUSED = 0x8000, 0x4
EVENT_NAME_CHANGE, EVENT_LIVE_REGION = "800c", "8019"


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def msaa_tree(driver):
    """The probe's lines: the client objects of the timer window and of its
    child windows, and the window that has the focus."""
    out = driver.dir / "tree.txt"
    with open(out, "wb") as f:
        subprocess.run(["wine", str(TOOLS / "accessible-windows.exe"), "tree"], env=driver.env(),
                       cwd=driver.dir, stdout=f, stderr=subprocess.DEVNULL, timeout=60)
    return out.read_bytes().decode("utf-8", "replace").replace("\r", "").splitlines()


def fields(line):
    head, _, name = line.partition(" name=")
    return dict(f.split("=", 1) for f in head.split()[1:] if "=" in f), name


class WinEvents:
    """The events of Dormo's windows that a WinEvent hook records, by the
    probe running beside the program in the same Wine prefix."""

    def __init__(self, driver):
        self.file = driver.dir / "events.txt"
        self.proc = subprocess.Popen(
            ["wine", str(TOOLS / "accessible-windows.exe"), "watch", windows_path(self.file), "300"],
            env=driver.env(), cwd=driver.dir, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        driver.procs.append(self.proc)
        assert wait_for(lambda: self.file.exists() and "ready" in self.file.read_text(), 60), \
            "the event hook is in place"

    def seen(self, event, **wanted):
        """(fields, name) of each recorded event of this kind."""
        found = []
        for line in self.file.read_text(errors="replace").splitlines()[1:]:
            f, name = fields(line)
            if f.get("event") == event and all(f.get(k) == v for k, v in wanted.items()):
                found.append(name)
        return found


@pytest.mark.drivers("wine")
def test_a_screen_reader_hears_each_state_through_msaa(driver):
    file1, param1 = driver.probe("one")
    file2, param2 = driver.probe("zero")
    events = WinEvents(driver)
    copy = driver.start(["[Timer]", "TimePause=3", "Test=1", "[AppStart]",
                         f"FileName1={file1}", f"Param1={param1}",
                         f"FileName2={file2}", f"Param2={param2}"])
    assert wait_for(lambda: driver.timer() is not None, driver.startup_timeout), \
        f"the window comes up {driver.diagnose()}"

    # Wine's own objects for whole windows answer nothing; a client area's
    # object (the system's, or the program's own) is what a screen reader reads.
    lines = msaa_tree(driver)
    objects = [fields(line) for line in lines if line.startswith(("form ", "child "))]
    roles = [(f["class"], int(f["role"]), name) for f, name in objects]
    assert roles[0] == ("TForm1", ROLE_CLIENT, "Dormo"), lines
    shown = [r for r, (f, _) in zip(roles, objects) if not int(f["state"], 16) & STATE_INVISIBLE]
    assert shown == [roles[0], ("DormoBigLabel", ROLE_STATIC_TEXT, "Timer off")], \
        f"the window and one static text; the status labels are hidden: {lines}"
    assert int(objects[1][0]["state"], 16) & STATE_FOCUSED, lines
    assert "focus DormoBigLabel" in lines, "the number has the keyboard focus"

    driver.key("Up")
    assert wait_for(lambda: "1 minute set" in events.seen(EVENT_NAME_CHANGE,
                                                          **{"class": "DormoBigLabel",
                                                             "object": "-4"}), 8), \
        "a step changes the number's name"
    assert driver.caption() == "1", "the caption is as before"

    assert wait_for(lambda: driver.timer() is None, 10), "the window hides"
    assert wait_for(lambda: events.seen(EVENT_LIVE_REGION), 10), \
        "the final minute is announced"
    [said] = events.seen(EVENT_LIVE_REGION, **{"class": "DormoBigLabel", "object": "-4"})
    assert said.endswith(" seconds left"), f"read with the number's name: {said}"
    assert wait_for(lambda: driver.timer() is not None, driver.ui_timeout), "the window is back"
    assert wait_for(lambda: "57 seconds left" in events.seen(EVENT_NAME_CHANGE), 8), \
        "each second of the final minute is a new name"

    driver.key("Up")
    assert wait_for(lambda: "2 minutes set" in events.seen(EVENT_NAME_CHANGE), 8), \
        "a step leaves the final minute"
    driver.key("Down", "Down", "Escape")
    assert wait_for(lambda: driver.gone(copy), driver.end_timeout), "Escape on OFF ends it"
    assert len(events.seen(EVENT_LIVE_REGION)) == 1, "announced once"
    assert len(driver.probe_log()) == 1, "command 1 started, command 2 not"
