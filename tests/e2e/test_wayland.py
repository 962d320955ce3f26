"""Dormo on a Wayland session: the `wayland` driver's headless sway.

Where an X server is reachable as well (DISPLAY set) Dormo runs as an X11
client, so that the window is placed and kept on top as designed, unless the
user chose a platform with QT_QPA_PLATFORM. With only Wayland it runs
natively and says on standard error that placement and staying on top are
the compositor's to decide. A second copy hands its activation token to the
first over the single-instance socket, and the first asks the compositor
to activate its window with that token. Under an X11 compositing manager
(xcompmgr) the rounded corners are drawn antialiased.
"""
import time

import pytest

from drivers import TIMER_SIZE, Image
from sessions import wait_for

WAYLAND_LINE = "placement and staying on top are the compositor's to decide"


def never_set(driver):
    """Settings under which nobody sets a time; command 2 is a probe anyway."""
    file2, param2 = driver.probe("zero")
    return ["[AppStart]", f"FileName2={file2}", f"Param2={param2}"]


def stderr_after(driver, seconds, path=None):
    """What the copies wrote on standard error in their first seconds (they keep running)."""
    time.sleep(seconds)
    path = path or driver.dir / "stderr"
    return path.read_text(errors="replace") if path.exists() else ""


@pytest.mark.drivers("wayland")
def test_with_x_reachable_it_is_an_x11_client_centred_and_on_top(driver, x_session):
    start = time.time()
    process = driver.start(never_set(driver), env={"DISPLAY": x_session.name})
    _, window, _ = x_session.wait("map", start, 15, pid=process.pid)
    x, y, width, height = x_session.geometry(window)
    assert (width, height) == TIMER_SIZE
    assert (x, y) == ((x_session.size[0] - width) // 2, (x_session.size[1] - height) // 2)
    assert "_NET_WM_STATE_ABOVE" in x_session.run("xprop", "-id", window, "_NET_WM_STATE")
    assert WAYLAND_LINE not in stderr_after(driver, 0.5)


@pytest.mark.drivers("wayland")
def test_the_users_platform_choice_is_left_alone(driver, x_session):
    x_session.drain()
    process = driver.start(never_set(driver),
                           env={"DISPLAY": x_session.name, "QT_QPA_PLATFORM": "wayland"})
    err = stderr_after(driver, 3)
    assert process.poll() is None, err
    assert WAYLAND_LINE in err
    assert process.pid not in x_session.mapped().values()


@pytest.mark.drivers("wayland")
def test_with_only_wayland_it_runs_natively_and_says_so(driver):
    process = driver.start(never_set(driver))
    err = stderr_after(driver, 3)
    assert process.poll() is None, err
    lines = [line for line in err.splitlines() if WAYLAND_LINE in line]
    assert len(lines) == 1, err
    assert driver.settings_path.read_bytes().count(b"TimePause=") == 1


@pytest.mark.drivers("wayland")
def test_on_wayland_a_second_copy_hands_over_with_its_token_and_ends(driver):
    """The token goes from the second copy's environment over the
    single-instance socket to the running copy, whose window asks the
    compositor for activation with it (xdg_activation_v1, as the client
    library's protocol log shows)."""
    token = "dormo-test-token-4711"
    log = driver.dir / "first-stderr"
    first = driver.start(never_set(driver), env={"WAYLAND_DEBUG": "client"}, stderr=log)
    assert wait_for(driver.timer, driver.startup_timeout), "the window comes up"
    rc, took = driver.run_to_end(15, env={"XDG_ACTIVATION_TOKEN": token})
    assert rc == 0 and took < driver.handover_timeout, \
        f"the second copy ends at once, successfully ({rc}, {took:.1f} s)"
    assert wait_for(lambda: f'.activate("{token}", ' in log.read_text(errors="replace"), 5), \
        "the running copy asked for activation with the second copy's token"
    assert first.poll() is None


@pytest.mark.drivers("linux")
@pytest.mark.session(wm=None, size="640x480")
def test_with_an_x11_compositing_manager_the_corners_are_antialiased(driver):
    """xcompmgr owns _NET_WM_CM_S0: Dormo draws its outline on a translucent
    background, so the corner's curve blends into the white screen."""
    driver.session.helper(["xcompmgr"])
    time.sleep(1)  # xcompmgr takes its selection
    margin = 20
    driver.start(["[Timer]", "TimePause=-1", "PositionCenter=0", f"PositionLeft={margin}",
                  f"PositionTop={margin}", *never_set(driver)])
    assert wait_for(driver.timer, 15), "the window did not appear"
    time.sleep(1)
    # The square from two pixels above and left of the window's corner.
    square = Image(driver.session.grab(margin - 2, margin - 2, 12, 12))
    screen = square.at(0, 0)
    black = (0, 0, 0)
    assert screen != black
    assert square.at(2, 2) == screen  # the window's corner pixel is outside the outline
    assert square.at(11, 11) == black  # the label's black inside
    partial = {square.at(x, y) for x in range(12) for y in range(12)} - {black, screen}
    assert partial, square.pixels  # the curve's partly covered pixels blend the two
