"""What a screen reader on Linux would read: an accessibility (AT-SPI) bus of
the test's own, and the tree and events of the programs on it.

Run inside `dbus-run-session` (a session bus of its own): it starts the AT-SPI
bus launcher, prints `bus ADDRESS` (the session bus for the program under
test, which then starts with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1), then one
JSON line per event of every application: {"event", "role", "name",
"detail1"}. A line "tree" on standard input prints {"tree": [...]}, each
application as {"role", "name", "states", "children"}. At the end of
standard input it ends the launcher, and with it the bus.
"""
import json
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402


def _session_has(name):
    out = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
        capture_output=True, text=True).stdout
    return "boolean true" in out


def main():
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        end = time.time() + 20
        while not _session_has("org.a11y.Bus"):
            if time.time() > end or launcher.poll() is not None:
                raise RuntimeError("the AT-SPI bus launcher did not start")
            time.sleep(0.05)
        read(launcher)
    finally:
        launcher.terminate()
        launcher.wait()


def described(obj, depth=0):
    try:
        states = obj.getState()
        names = sorted(s.value_nick for s in states.getStates())
        children = [described(c, depth + 1) for c in obj if c is not None] if depth < 6 else []
        return {"role": obj.getRoleName(), "name": obj.name, "states": names,
                "children": children}
    except Exception as error:  # an object that went away meanwhile
        return {"error": str(error)}


def read(launcher):
    import pyatspi  # connects to the accessibility bus that now exists

    def say(record):
        sys.stdout.write(json.dumps(record) + "\n")
        sys.stdout.flush()

    def on_event(event):
        record = {"event": event.type, "detail1": event.detail1, "time": time.time()}
        try:
            record.update(role=event.source.getRoleName(), name=event.source.name)
        except Exception as error:
            record.update(error=str(error))
        say(record)

    for kind in ("object", "window", "focus"):
        pyatspi.Registry.registerEventListener(on_event, kind)

    def on_input(channel, condition):
        line = sys.stdin.readline()
        if not line:
            pyatspi.Registry.stop()
            return False
        if line.strip() == "tree":
            desktop = pyatspi.Registry.getDesktop(0)
            say({"tree": [described(app) for app in desktop if app is not None]})
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
    say({"bus": os.environ["DBUS_SESSION_BUS_ADDRESS"]})
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
