"""Private D-Bus buses with python3-dbusmock mocks, for tests of what the
Linux program asks over D-Bus: a stand-in system bus (with logind's template)
and a session bus (with the XDG desktop portal's Inhibit when wanted).

The buses start no service installed on this machine: their configuration
names no standard service folder, only the session bus's own folder of the
services a test declares there (`add_mock(..., activatable=True)`).
"""
import os
import shutil
import signal
import subprocess
import tempfile
from pathlib import Path

import dbus

from sessions import wait_for

PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
PORTAL_INHIBIT = "org.freedesktop.portal.Inhibit"
REQUEST_PATH = "/org/freedesktop/portal/desktop/request/dormo"
MOCK = "org.freedesktop.DBus.Mock"

# A bus as the session one is, but started for a test: it listens in the
# test's folder and starts only the services of the folder it is given.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  {services}
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# A dbusmock template for one session mock, by its bus name, object,
# interface and methods.
MOCK_TEMPLATE = """BUS_NAME = {name!r}
MAIN_OBJ = {path!r}
MAIN_IFACE = {interface!r}
SYSTEM_BUS = False


def load(mock, parameters):
    mock.AddMethods(MAIN_IFACE, {methods!r})
"""


def _plain(value):
    """A D-Bus value as Python's own: booleans, integers, texts."""
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, int):
        return int(value)
    return str(value)


def wait_until(what, timeout=10):
    """Waits for `what` to be true; raises TimeoutError (with its doc
    string) where it is not within `timeout` seconds."""
    if not wait_for(what, timeout, step=0.05):
        raise TimeoutError(what.__doc__ or "condition not met")


class Buses:
    """Two private buses (a stand-in system bus and a session bus) with mocks."""

    def __init__(self, portal, logind=True):
        self.folder = Path(tempfile.mkdtemp(prefix="dormo-buses-"))
        self.services = self.folder / "services"
        self.services.mkdir()
        self.daemons = []
        self.mocks = []
        self.session_mocks = {}  # bus name -> object path, of add_mock's mocks
        self.system_address = self._bus("system")
        self.session_address = self._bus("session", self.services)
        self.system = dbus.bus.BusConnection(self.system_address)
        self.session = dbus.bus.BusConnection(self.session_address)
        self.portal = None
        self.logind = None
        if not logind:
            return
        self._mock(["--system", "--template", "logind"],
                   dict(DBUS_SYSTEM_BUS_ADDRESS=self.system_address))
        wait_until(lambda: self.system.name_has_owner("org.freedesktop.login1"))
        self.logind = self.system.get_object("org.freedesktop.login1", "/org/freedesktop/login1")
        if portal:
            self._mock([PORTAL, PORTAL_PATH, PORTAL_INHIBIT],
                       dict(DBUS_SESSION_BUS_ADDRESS=self.session_address))
            wait_until(lambda: self.session.name_has_owner(PORTAL))
            self.portal = self.session.get_object(PORTAL, PORTAL_PATH)
            self.portal.AddObject(REQUEST_PATH, "org.freedesktop.portal.Request", {},
                                  [("Close", "", "", "")], dbus_interface=MOCK)
            self.portal.AddMethod(PORTAL_INHIBIT, "Inhibit", "sua{sv}", "o",
                                  f"ret = dbus.ObjectPath('{REQUEST_PATH}')", dbus_interface=MOCK)
            self.request = self.session.get_object(PORTAL, REQUEST_PATH)

    def _bus(self, name, services=None):
        """A bus daemon that anyone here may use, listening in this folder.
        Services it starts reach the stand-in system bus, never the machine's."""
        config = self.folder / f"{name}.conf"
        config.write_text(BUS_CONFIG.format(
            folder=self.folder,
            services=f"<servicedir>{services}</servicedir>" if services else ""))
        env = dict(os.environ)
        if name != "system":
            env["DBUS_SYSTEM_BUS_ADDRESS"] = self.system_address
        lines = subprocess.run(["dbus-daemon", f"--config-file={config}", "--fork",
                                "--print-address=1", "--print-pid=1"], env=env,
                               capture_output=True, text=True, check=True).stdout.split()
        self.daemons.append(int(lines[1]))
        return lines[0]

    def _mock(self, args, env):
        self.mocks.append(subprocess.Popen(["/usr/bin/python3", "-m", "dbusmock", *args],
                                           env=dict(os.environ, **env),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def env(self):
        return dict(DBUS_SYSTEM_BUS_ADDRESS=self.system_address,
                    DBUS_SESSION_BUS_ADDRESS=self.session_address)

    def add_mock(self, name, path, interface, methods, activatable=False):
        """A mock on the session bus owning `name`, with an object at `path`
        whose `interface` has `methods` (dbusmock's (name, in, out, code)).
        Started now, or, when `activatable`, by the bus on the first call to
        that name (a program installed but not running): `started()` says."""
        template = self.folder / f"{name}.py"
        template.write_text(MOCK_TEMPLATE.format(name=name, path=path, interface=interface,
                                                 methods=methods))
        self.session_mocks[name] = path
        if not activatable:
            self._mock(["--template", str(template)],
                       dict(DBUS_SESSION_BUS_ADDRESS=self.session_address))
            wait_until(lambda: self.session.name_has_owner(name))
            return
        script = self.folder / f"{name}.sh"
        script.write_text(f'#!/bin/sh\necho {name} >> {self.folder / "started"}\n'
                          f'echo $$ >> {self.folder / "started-pids"}\n'
                          f'DBUS_SESSION_BUS_ADDRESS=$DBUS_STARTER_ADDRESS exec /usr/bin/python3 '
                          f'-m dbusmock --template {template}\n')
        script.chmod(0o755)
        (self.services / f"{name}.service").write_text(
            f"[D-BUS Service]\nName={name}\nExec={script}\n")

    def started(self):
        """The names of the activatable mocks that the bus started."""
        log = self.folder / "started"
        return log.read_text().split() if log.exists() else []

    def calls(self):
        """What each mock running now was asked, by bus name: [(method,
        [arguments])]. Mocks that were asked nothing are left out."""
        mocks = [(self.session, name, path) for name, path in self.session_mocks.items()]
        if self.logind:
            mocks.append((self.system, "org.freedesktop.login1", "/org/freedesktop/login1"))
        found = {}
        for bus, name, path in mocks:
            # A name without an owner is not looked up: that would start it.
            if not bus.name_has_owner(name):
                continue
            calls = bus.get_object(name, path, introspect=False).GetCalls(dbus_interface=MOCK)
            if calls:
                found[name] = [(str(method), [_plain(a) for a in args])
                               for _, method, args in calls]
        return found

    def guarded_env(self, reachable=True):
        """The variables a program that may switch the computer off runs
        with: both buses here (or, unless `reachable`, addresses where no bus
        listens), and a stand-in `systemctl` first on PATH that logs its
        arguments (`systemctl_log()`). Refuses where PATH would find another
        systemctl first."""
        stand_in = self.folder / "bin" / "systemctl"
        if not stand_in.exists():
            stand_in.parent.mkdir()
            stand_in.write_text(f'#!/bin/sh\necho "$@" >> {self.folder / "systemctl.log"}\n')
            stand_in.chmod(0o755)
        path = f"{stand_in.parent}{os.pathsep}{os.environ.get('PATH', '')}"
        if shutil.which("systemctl", path=path) != str(stand_in):
            raise RuntimeError(f"PATH finds {shutil.which('systemctl', path=path)} first")
        env = dict(self.env(), PATH=path)
        if not reachable:
            env.update(DBUS_SYSTEM_BUS_ADDRESS=f"unix:path={self.folder / 'no-system-bus'}",
                       DBUS_SESSION_BUS_ADDRESS=f"unix:path={self.folder / 'no-session-bus'}")
        for bus in ("DBUS_SYSTEM_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"):
            if str(self.folder) not in env[bus]:
                raise RuntimeError(f"{bus} is not one of the test's: {env[bus]}")
        return env

    def systemctl_log(self):
        """Each run of the stand-in systemctl: its arguments."""
        log = self.folder / "systemctl.log"
        return log.read_text().splitlines() if log.exists() else []

    def logind_locks(self):
        if not self.logind:
            return []
        return [tuple(str(v) for v in lock[:4]) for lock in
                self.logind.ListInhibitors(dbus_interface="org.freedesktop.login1.Manager")]

    def portal_asks(self):
        """The flags of every Inhibit call, and the number of Close calls."""
        if not self.portal:
            return [], 0
        asks = [int(args[1]) for _, name, args in self.portal.GetCalls(dbus_interface=MOCK)
                if name == "Inhibit"]
        closes = [c for c in self.request.GetCalls(dbus_interface=MOCK) if c[1] == "Close"]
        return asks, len(closes)

    def held(self):
        """How many inhibitions Dormo holds now, through either interface."""
        asks, closes = self.portal_asks()
        return len(asks) - closes + len(self.logind_locks())

    def close(self):
        for mock in self.mocks:
            mock.terminate()
            mock.wait()
        # The mocks the bus started: each noted its process id before it began.
        pids = self.folder / "started-pids"
        for pid in (pids.read_text().split() if pids.exists() else []):
            try:
                if b"dbusmock" in Path(f"/proc/{pid}/cmdline").read_bytes():
                    os.kill(int(pid), signal.SIGTERM)
            except OSError:
                pass
        for pid in self.daemons:
            os.kill(pid, signal.SIGTERM)
        shutil.rmtree(self.folder, ignore_errors=True)
