"""The timer as a user meets it, on every front end: first start, stepping with
keys and wheel, dragging, the idle commit, handing over to a running copy, the
context menu, the final minute and zero in test mode, commands that cannot
start, a command 2 that fails after its start or runs on, a saved place off
the screen, a malformed number, two copies at once.

Each test drives the real program through its `driver` (drivers.py); where a
driver can read texts (captions, message boxes) the test checks them too.
"""
import os
import subprocess
import time

import pytest

import settings_keys
from drivers import GREEN_BACKGROUND, LIME, RED, YELLOW, wait_for

WHITE, BLACK = (255, 255, 255), (0, 0, 0)


def shown(driver):
    return lambda: driver.timer() is not None


def hidden(driver):
    return lambda: driver.timer() is None


def defaults(driver):
    """The twelve keys a first start writes, from the program's own table."""
    return settings_keys.fresh_settings(driver.pictures).decode().split("\r\n")[:-1]


def caption_is(driver, text):
    return lambda: driver.caption() == text


def test_first_start_stepping_idle_commit_and_hand_over(driver):
    t0 = time.time()
    first = driver.start()
    assert wait_for(shown(driver), driver.startup_timeout), \
        f"the window comes up {driver.diagnose()}"
    print(f"start-up to a visible window: {time.time() - t0:.2f} s")
    assert driver.settings_lines() == defaults(driver), \
        "the settings file is created with the twelve keys"
    w = driver.timer()
    if driver.places_window:
        assert (w.x, w.y) == ((driver.screen[0] - 392) // 2, (driver.screen[1] - 166) // 2), \
            "centred on the screen"
    if driver.keeps_above:
        assert driver.on_top(), "always on top"
    if not (driver.places_window and driver.keeps_above):
        assert driver.compositor_notice(), \
            "it says that placement and staying on top are the compositor's to decide"
    if driver.reads_text:
        assert wait_for(caption_is(driver, "OFF"), 3)
        assert "120:00" in driver.labels(), "the hidden second label holds the maximum"
    off = driver.shot()
    assert off.shows(YELLOW), '"OFF" in yellow on black'
    assert off.count(GREEN_BACKGROUND) == 0, "no green window background shows"
    x, y = driver.corner
    assert (off.at(x, y), off.at(391 - x, 165 - y), off.at(0, 83)) == (WHITE, WHITE, BLACK), \
        "rounded corners: the screen shows at the corner, black beside it"
    driver.picture("off.png")

    driver.key("Up")
    ten = driver.shot()
    assert ten.shows(LIME), "Up from OFF: a number in lime"
    if driver.reads_text:
        assert wait_for(caption_is(driver, "10"), 3)
    driver.key("Up", "Down")
    assert driver.shot() == ten, "Up, Down: back to the same number"
    driver.key("Down")
    assert driver.shot() == off, "Down: OFF again"
    driver.key("Down")
    top = driver.shot()
    assert top.shows(LIME), "Down from OFF: the maximum, in lime"
    assert top != ten, "the maximum is another number"
    if driver.reads_text:
        assert wait_for(caption_is(driver, "120"), 3)
    driver.key("Up")
    assert driver.shot() == off, "Up from the maximum: OFF"
    driver.key("alt+Up", "F10", "a")
    assert driver.shot() == off, "Alt+Up, F10 and other keys do not step"
    driver.wheel(+1)
    assert driver.shot() == ten, "the wheel away from the user steps up"
    driver.wheel(-1)
    assert driver.shot() == off, "the wheel towards the user steps down"

    driver.key("Up", "Up", "Up")
    thirty = driver.shot()
    assert thirty.shows(LIME), "Up three times: 30 in lime"
    if driver.reads_text:
        assert wait_for(caption_is(driver, "30"), 3)
    driver.picture("set.png")
    driver.key("Down")
    twenty = driver.shot()
    assert twenty not in (thirty, ten), "Down: 20"
    driver.key("Right")
    assert driver.shot() == thirty, "Right steps up"
    driver.key("Left")
    assert driver.shot() == twenty, "Left steps down"
    driver.key("Down", "Down")
    assert driver.shot() == off

    w = driver.timer()
    driver.drag(100, 50)
    moved = driver.timer()
    assert (moved.x, moved.y) == (w.x + 100, w.y + 50), \
        "dragging with the left button moves the window"
    driver.move_mouse(5, 5)  # leave the window alone from here on

    # The idle commit: 11 ticks after the last input the window hides.
    # (A key is missing from the file, for the second copy below to add.)
    driver.write_settings([line for line in driver.settings_lines()
                           if not line.startswith("Test=")])
    driver.key("Up")
    t_key = time.time()
    time.sleep(9.3)
    assert driver.timer() is not None, "still shown 9 seconds after the last input"
    assert wait_for(hidden(driver), 5, step=0.02), "hidden after the idle time"
    low, high = driver.idle_hide
    assert low <= time.time() - t_key <= high, "committed after the idle time"

    # A second start right after the hide hands over: the first copy's window
    # comes back paused in the countdown display and takes keys at once; the
    # second completes the settings file and ends without a window of its own.
    rc, took = driver.run_to_end(driver.handover_timeout + 10)
    assert rc == 0 and took < driver.handover_timeout, \
        f"the second copy ends at once, successfully ({rc}, {took:.1f} s)"
    assert "Test=0" in driver.settings_lines(), "the second copy completed the settings file"
    assert wait_for(shown(driver), driver.ui_timeout), "the running copy's window comes back"
    assert len(driver.x_windows()) == 1, "only one timer window"
    if driver.name == "wine":
        assert driver.application_windows() == 1, "the second copy left no window"
    assert driver.alive(first), "the first copy still runs"
    assert driver.shot() == ten, "it shows the countdown's minutes, 10, in lime"

    # OFF and Escape end the program without starting anything.
    driver.key("Down")
    assert driver.shot().shows(YELLOW), "Down: OFF in yellow"
    time.sleep(1.5)
    assert driver.shot().shows(YELLOW), "OFF stays: the hand-over did not undo the key"
    driver.key("Escape")
    assert wait_for(lambda: driver.gone(first), driver.end_timeout), \
        "Escape on OFF ends the program"
    assert driver.probe_log() == [], "no command was started"


def test_context_menu_and_a_command_that_cannot_start(driver):
    parameters, arguments = driver.parameters
    file2, param2 = driver.probe(parameters)
    copy = driver.start(["[Timer]", "TimePause=60", "[AppStart]",
                         f"FileName1={driver.missing('missing-program')}", "Param1=",
                         f"FileName2={file2}", f"Param2={param2}"])
    assert wait_for(shown(driver), driver.startup_timeout), \
        f"the window comes up {driver.diagnose()}"
    driver.menu(2)
    assert wait_for(lambda: len(driver.probe_log()) == 1, driver.ui_timeout), \
        '"Test Start Command 2" starts command 2'
    assert driver.probe_log()[0][1] == arguments, "its parameters split as on this system"
    assert driver.shot().shows(YELLOW), "keys in the menu do not step the time"

    driver.menu(1)
    assert wait_for(driver.boxes, driver.ui_timeout), "a command that cannot start shows its message"
    assert driver.timer() is not None, "the timer stays up beside it"
    if driver.reads_text:
        # Windows centres its message boxes; a Linux window manager places them.
        box = driver.boxes()[0]
        x, y = box.centre
        assert abs(x - driver.screen[0] // 2) <= 2 and abs(y - driver.screen[1] // 2) <= 2, \
            f"the message box is centred on the screen: {box}"
        assert box.text == "Ошибка!||Неправильные параметры командной строки.", box
        assert not box.icon, "the message has no icon"
        assert not driver.timer_enabled(), "the timer takes no input while the box is open"
    driver.press("Escape")
    assert wait_for(lambda: not driver.boxes(), driver.ui_timeout), "Escape closes the message"
    assert wait_for(lambda: driver.gone(copy), driver.end_timeout), \
        "and, through the hook, commits OFF: the program ends"


def test_whole_cycle_in_test_mode(driver):
    parameters, arguments = driver.parameters
    file1, param1 = driver.probe(parameters)
    file2, param2 = driver.probe("zero")
    copy = driver.start(["[Timer]", "TimePause=1", "Test=1", "[AppStart]",
                         f"FileName1={file1}", f"Param1={param1}",
                         f"FileName2={file2}", f"Param2={param2}"])
    assert wait_for(shown(driver), driver.startup_timeout), \
        f"the window comes up {driver.diagnose()}"
    driver.key("Up")
    if driver.reads_text:
        assert wait_for(caption_is(driver, "1"), 3), "Up in test mode: one minute"
    assert wait_for(hidden(driver), 6), "one minute set: hidden after two idle ticks"
    t_commit = time.time()
    assert wait_for(shown(driver), driver.ui_timeout), \
        "the final minute begins at the first countdown tick: window back"
    assert wait_for(lambda: len(driver.probe_log()) == 1, 2), "command 1 is started"
    assert driver.probe_log()[0][1] == arguments, "with its parameters"
    if driver.reads_text:
        assert wait_for(caption_is(driver, "59"), 3), "the final minute shows 59"
    first = driver.shot()
    assert first.shows(RED), "the seconds in red"
    driver.picture("final.png")
    time.sleep(2)
    assert driver.shot() != first, "the seconds count down"
    assert wait_for(lambda: len(driver.probe_log()) == 2, 65 + driver.end_timeout), \
        "command 2 is started at zero"
    (t1, _), (t2, args2) = driver.probe_log()
    assert args2 == ["zero"], "with its parameter"
    low, high = driver.minute_apart
    assert low <= t2 - t1 <= high, f"60 seconds after command 1: {t2 - t1:.2f} s"
    assert t2 - t_commit <= 66, f"the cycle took {t2 - t_commit:.1f} s"
    assert wait_for(lambda: driver.gone(copy), driver.end_timeout), "the program ends"
    print(f"cycle: {t2 - t_commit:.1f} s from the commit to command 2")


def test_failed_commands_in_the_final_minute_and_at_zero(driver):
    copy = driver.start(["[Timer]", "TimePause=1", "Test=1", "[AppStart]",
                         f"FileName1={driver.missing('dormo-one')}",
                         f"FileName2={driver.missing('dormo-two')}"])
    assert wait_for(shown(driver), driver.startup_timeout), \
        f"the window comes up {driver.diagnose()}"
    driver.key("Up")
    assert wait_for(driver.boxes, 8 + driver.ui_timeout), \
        "command 1 cannot start: its message comes up in the final minute"
    first_box = driver.boxes()[0].handle
    earlier = driver.shot()
    time.sleep(2)
    assert driver.shot() != earlier, "the countdown goes on while the message is open"
    # At zero the close dismisses the open message; command 2's own message,
    # opened after the close, waits for the user and the program with it.
    assert wait_for(lambda: [b for b in driver.boxes() if b.handle != first_box], 65), \
        "at zero command 1's message gives way to command 2's"
    time.sleep(1.5)
    assert driver.boxes(), "command 2's message waits"
    assert driver.alive(copy), "and the program with it"
    driver.dismiss_box("Return")
    assert wait_for(lambda: driver.gone(copy), driver.end_timeout), \
        "once it is dismissed the program ends"


def answers_the_end_at_once(driver):
    """Under Wine: both of Dormo's windows allow the session's end at once."""
    answers = driver.query_end_session()
    assert set(answers) == {"DormoApplication", "TForm1"}, answers
    assert all(sent and answer == 1 and ms < 1000 for sent, answer, ms in answers.values()), \
        answers


@pytest.mark.drivers("linux", "wine")
def test_command_2_failing_after_its_start_is_reported(driver):
    """A command 2 that starts and then exits with 1: "Test Start Command 2"
    shows the failure while the timer goes on; at zero the failure is shown
    and the program ends once it is dismissed."""
    file2, param2 = driver.probe("exit=1")
    copy = driver.start(["[Timer]", "TimePause=60", "Test=1", "[AppStart]",
                         f"FileName2={file2}", f"Param2={param2}"])
    assert wait_for(shown(driver), driver.startup_timeout), \
        f"the window comes up {driver.diagnose()}"
    driver.menu(2)
    assert wait_for(lambda: len(driver.probe_log()) == 1, driver.ui_timeout), \
        '"Test Start Command 2" starts command 2'
    assert wait_for(driver.boxes, 5 + driver.ui_timeout), "its failure is reported"
    if driver.reads_text:
        assert driver.boxes()[0].text == "Ошибка!||Неправильные параметры командной строки."
    driver.dismiss_box("Return")
    assert wait_for(lambda: not driver.boxes(), driver.ui_timeout), "Enter closes the message"
    assert driver.timer() is not None and driver.alive(copy), "the timer goes on"

    driver.key("Up", "Escape")  # one minute, taken at once
    assert wait_for(lambda: len(driver.probe_log()) == 2, 61 + 5 + driver.ui_timeout), \
        "command 2 is started at zero"
    assert wait_for(driver.boxes, 5 + driver.ui_timeout), "its failure is reported at zero"
    time.sleep(1.5)
    assert driver.boxes() and driver.alive(copy), "the message waits, and the program with it"
    if driver.name == "wine":
        answers_the_end_at_once(driver)
    driver.dismiss_box("Return")
    assert wait_for(lambda: driver.gone(copy), driver.end_timeout), \
        "once it is dismissed the program ends"


@pytest.mark.drivers("linux", "wine")
def test_command_2_running_on_ends_the_program_after_the_watch(driver):
    """A command 2 that keeps running: the program ends some five seconds
    after starting it, without a message, and the command runs on."""
    file2, param2 = driver.probe("sleep=12")
    copy = driver.start(["[Timer]", "TimePause=1", "Test=1", "[AppStart]",
                         f"FileName2={file2}", f"Param2={param2}"])
    assert wait_for(shown(driver), driver.startup_timeout), \
        f"the window comes up {driver.diagnose()}"
    driver.key("Up")
    assert wait_for(lambda: driver.probe_log(), 3 + 61 + 5 + driver.ui_timeout), \
        "command 2 is started at zero"
    started = driver.probe_log()[0][0]
    if driver.name == "wine":
        answers_the_end_at_once(driver)
    assert not driver.boxes(), "no message"
    assert wait_for(lambda: driver.gone(copy), 5 + driver.end_timeout, step=0.05), \
        "the program ends after the watch"
    ended = time.time()
    # The watch starts before the command writes its line, as it starts.
    assert 3 <= ended - started <= 5 + driver.end_timeout, \
        f"ended {ended - started:.1f} s after command 2's start"
    assert wait_for(lambda: len(driver.probe_log()) == 2, 12 + 5), \
        "command 2 ran on after the program ended"


# Saved places and where the window comes up on the 1024 x 768 screen, all of
# it work area: off the screen onto its nearest edge (1024 - 392 = 632,
# 768 - 166 = 602), partly off where it was set.
PLACES = [
    ((5000, -5000), (632, 0)),
    ((-3000, 3000), (0, 602)),
    ((50, -100), (50, -100)),
]


@pytest.mark.drivers("linux", "wine")
def test_a_saved_place_off_the_screen_comes_onto_it(driver):
    if driver.name == "wine":
        # Wine's windows unmanaged: openbox would move a window that Wine
        # places partly off the screen back onto it, as no Windows does.
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed",
                        "/t", "REG_SZ", "/d", "N", "/f"], env=driver.env(), check=True,
                       capture_output=True)
    for (left, top), placed in PLACES:
        # Left alone, the window takes "OFF" after the idle time: the end.
        copy = driver.start(["[Timer]", "TimePause=8", "PositionCenter=0",
                             f"PositionLeft={left}", f"PositionTop={top}"])
        assert wait_for(shown(driver), driver.startup_timeout), \
            f"the window comes up {driver.diagnose()}"
        w = driver.timer()
        assert (w.x, w.y) == placed, f"PositionLeft={left}, PositionTop={top}: at {w.x}, {w.y}"
        assert f"PositionLeft={left}" in driver.settings_lines(), "the file keeps its place"
        assert wait_for(lambda: driver.gone(copy), 9 + driver.end_timeout), "it ends by itself"


# A value the integer conversion rejects: the settings lines, the file that
# loading leaves (it stops at the bad key), and whether the timer then comes
# up showing OFF until the idle commit ends the program.
MALFORMED = {
    "FontSize": (["[Text]", "FontSize=abc"],
                 lambda d: ["[Text]", "FontSize=abc", "FontName=Impact", "[Timer]",
                            "TimePause=10", "TimeMaximum=120", "[AppStart]", "FileName1=",
                            "Param1=", f"FileName2={d.command2_default[0]}",
                            f"Param2={d.command2_default[1]}"], True),
    "TimePause": (["[Timer]", "TimePause=abc"], lambda d: ["[Timer]", "TimePause=abc"], False),
}


@pytest.mark.parametrize("key", MALFORMED)
def test_malformed_number(driver, key):
    lines, expected_file, timer_after = MALFORMED[key]
    copy = driver.start(lines)
    assert wait_for(driver.boxes, driver.startup_timeout), \
        f"the error message comes up {driver.diagnose()}"
    assert driver.settings_lines() == expected_file(driver), \
        "loading stopped at the bad key: later keys not written"
    if driver.reads_text:
        box = driver.boxes()[0]
        assert box.text == "'abc' is not a valid integer value.", box
        assert box.icon, "with an error icon"
    time.sleep(1.5)
    assert driver.boxes(), "the message waits for the user"
    driver.dismiss_box("Return")
    assert wait_for(lambda: not driver.boxes(), driver.ui_timeout), "Enter closes it"
    if timer_after:
        assert wait_for(shown(driver), driver.ui_timeout), 'the window then shows "OFF"'
    assert wait_for(lambda: driver.gone(copy), 13), "and the program ends"


@pytest.mark.drivers("linux")
def test_two_copies_at_once_and_a_crashed_copy(driver):
    a, b = driver.start(), driver.start()
    assert wait_for(shown(driver), driver.startup_timeout), "a window comes up"
    assert wait_for(lambda: driver.alive(a) + driver.alive(b) == 1, 3), \
        "of two copies started at once exactly one goes on"
    assert len(driver.x_windows()) == 1, "one window"
    survivor = a if driver.alive(a) else b
    os.kill(survivor.pid, 9)
    survivor.wait()
    assert wait_for(hidden(driver), 3)
    c = driver.start()
    assert wait_for(shown(driver), driver.startup_timeout), \
        "after a crash the next copy takes over the stale lock and socket"
    driver.run_to_end(10)
    assert driver.alive(c), "and a further copy hands over to it"
