"""dormo-poweroff, command 2's default on Linux, asks the running desktop
session to switch off, and only where there is none logind, and only where no
bus answers systemctl.

Each case runs it on private buses (buses.py) with python3-dbusmock's mocks
of one session's manager and of logind, and a stand-in systemctl first on
PATH: the mocks record what they were asked, the stand-in its arguments.
Nothing here can reach the machine's own logind or systemctl: the system bus
is always one of the test's (or an address where no bus listens), and
`guarded_env` refuses a PATH on which another systemctl comes first.
"""
import os
import subprocess
import time

import pytest

import sessions
import settings_keys
from buses import MOCK, Buses
from sessions import wait_for

POWEROFF = sessions.DORMO.parent / "dormo-poweroff"
LOGIND = "org.freedesktop.login1"
LOGIND_MANAGER = "org.freedesktop.login1.Manager"

GNOME = "org.gnome.SessionManager"
PLASMA = "org.kde.Shutdown"
KSMSERVER = "org.kde.ksmserver"
XFCE = "org.xfce.SessionManager"

# The Linux program's: its cases run without a session, but are of the linux lane.
pytestmark = pytest.mark.drivers("linux")


def refusal(name, message):
    """A mock method's code that answers with this D-Bus error."""
    return f"raise dbus.exceptions.DBusException({message!r}, name={name!r})"


LOCKED_DOWN = refusal("org.gnome.SessionManager.LockedDown", "Logout has been locked down")

# The session managers as their Debian 12 packages define them: bus name,
# object, interface and methods (name, in, out, code).
MANAGERS = {
    GNOME: ("/org/gnome/SessionManager", "org.gnome.SessionManager",
            [("Shutdown", "", "", ""), ("Logout", "u", "", ""),
             ("CanShutdown", "", "b", "ret = True")]),
    PLASMA: ("/Shutdown", "org.kde.Shutdown",
             [("logout", "", "", ""), ("logoutAndShutdown", "", "", ""),
              ("logoutAndReboot", "", "", "")]),
    KSMSERVER: ("/KSMServer", "org.kde.KSMServerInterface",
                [("logout", "iii", "", ""), ("canShutdown", "", "b", "ret = True")]),
    XFCE: ("/org/xfce/SessionManager", "org.xfce.Session.Manager",
           [("Shutdown", "b", "", ""), ("Logout", "bb", "", "")]),
}


def manager(name, activatable=False, **code):
    """A session manager's mock; `code` replaces a method's code by name
    (None leaves the method out)."""
    path, interface, methods = MANAGERS[name]
    methods = [(m, i, o, code.get(m, c)) for m, i, o, c in methods if code.get(m, c) is not None]
    return name, path, interface, methods, activatable


class Case:
    def __init__(self, managers, asked, status=0, started=(), systemctl=(), logind=True,
                 logind_refuses=False, reachable=True, says=None):
        self.managers, self.asked, self.status = managers, asked, status
        self.started, self.systemctl, self.says = list(started), list(systemctl), says
        self.logind, self.logind_refuses, self.reachable = logind, logind_refuses, reachable


CASES = {
    # GNOME; MATE's and Cinnamon's session managers take the same name and method.
    "gnome": Case([manager(GNOME)], {GNOME: [("Shutdown", [])]}),
    # Plasma 5.27: the bus starts the shutdown service while ksmserver runs.
    "plasma": Case([manager(KSMSERVER), manager(PLASMA, activatable=True)],
                   {PLASMA: [("logoutAndShutdown", [])]}, started=[PLASMA]),
    "plasma-older": Case([manager(KSMSERVER)], {KSMSERVER: [("logout", [0, 2, 2])]}),
    "xfce": Case([manager(XFCE)], {XFCE: [("Shutdown", [True])]}),
    # Desktops installed but not running are not started by the request.
    "none": Case([manager(GNOME, True), manager(PLASMA, True), manager(XFCE, True)],
                 {LOGIND: [("PowerOff", [False])]}),
    # A name without the method is not a session manager to ask.
    "gnome-without-the-method": Case([manager(GNOME, Shutdown=None), manager(XFCE)],
                                     {XFCE: [("Shutdown", [True])]}),
    # A refusal ends it: neither another session nor logind is asked.
    "gnome-refuses": Case([manager(GNOME, Shutdown=LOCKED_DOWN), manager(XFCE)],
                          {GNOME: [("Shutdown", [])]}, status=1,
                          says="org.gnome.SessionManager.LockedDown"),
    "logind-refuses": Case([], {LOGIND: [("PowerOff", [False])]}, status=1, logind_refuses=True,
                           says="InteractiveAuthorizationRequired"),
    # systemctl only where no bus has anyone to ask; the stand-in's status is the program's.
    "no-logind": Case([], {}, logind=False, systemctl=["poweroff"]),
    "no-bus": Case([], {}, logind=False, reachable=False, systemctl=["poweroff"]),
}


@pytest.mark.parametrize("session", CASES)
def test_the_session_is_asked_and_nothing_else(session):
    case = CASES[session]
    buses = Buses(portal=False, logind=case.logind)
    try:
        for name, path, interface, methods, activatable in case.managers:
            buses.add_mock(name, path, interface, methods, activatable)
        if case.logind_refuses:
            buses.logind.AddMethod(LOGIND_MANAGER, "PowerOff", "b", "", refusal(
                "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
                "Interactive authentication required."), dbus_interface=MOCK)
        env = dict(os.environ, **buses.guarded_env(case.reachable))
        run = subprocess.run([str(POWEROFF)], env=env, capture_output=True, text=True,
                             timeout=60)
        report = f"status {run.returncode}, said {run.stdout!r} {run.stderr!r}"
        assert buses.calls() == case.asked, report
        assert buses.started() == case.started, report
        assert buses.systemctl_log() == case.systemctl, report
        assert run.returncode == case.status, report
        if case.says:
            assert case.says in run.stderr, report
    finally:
        buses.close()


@pytest.mark.parametrize("refuses", [False, True], ids=["accepts", "refuses"])
def test_test_start_command_2_with_the_defaults_asks_the_gnome_session(driver, refuses):
    """The session's refusal ends dormo-poweroff with status 1, which Dormo
    watches for and reports; an acceptance is left alone."""
    buses = Buses(portal=False)
    try:
        buses.add_mock(*(manager(GNOME, Shutdown=LOCKED_DOWN) if refuses else manager(GNOME)))
        driver.program_env.update(buses.guarded_env())
        driver.start()
        assert wait_for(lambda: driver.timer() is not None, driver.startup_timeout), \
            "the window comes up"
        file2, param2 = settings_keys.command2_default("linux")
        assert [f"FileName2={file2}", f"Param2={param2}"] == [
            line for line in driver.settings_lines() if line.startswith(("FileName2", "Param2"))]
        driver.menu(2)
        assert wait_for(buses.calls, 10), '"Test Start Command 2" asks the session'
        if refuses:
            assert wait_for(driver.boxes, 5 + driver.ui_timeout), "the refusal is reported"
        else:
            time.sleep(1)  # and nothing after it
            assert not driver.boxes(), "no failure message"
        assert buses.calls() == {GNOME: [("Shutdown", [])]}
        assert buses.systemctl_log() == []
    finally:
        buses.close()
