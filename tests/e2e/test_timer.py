"""The timer as a user meets it, on every front end: first start, stepping with
keys and wheel, dragging, the idle commit, handing over to a running copy, the
context menu, the final minute and zero in test mode, commands that cannot
start, a command 2 that fails after its start or runs on, a saved place off
the screen, a malformed number, two copies at once.

Each test drives the real program through its `driver` (drivers.py); where a
driver can read texts (captions, message boxes) the test checks them too.
"""
import os
import time

import pytest

import settings_keys
from drivers import GREEN_BACKGROUND, LIME, RED, YELLOW
from sessions import wait_for

WHITE, BLACK = (255, 255, 255), (0, 0, 0)

# The launcher's message for a command that cannot start or fails, as the
# probe reads it: caption and text.
FAILURE_MESSAGE = "Ошибка!||Неправильные параметры командной строки."


def shown(driver):
    return lambda: driver.timer() is not None


def hidden(driver):
    return lambda: driver.timer() is None


def defaults(driver):
    """The twelve keys a first start writes, from the program's own table."""
    return settings_keys.fresh_settings(driver.platform).decode().split("\r\n")[:-1]


def caption_is(driver, text):
    return lambda: driver.caption() == text


@pytest.mark.slow
@pytest.mark.pictures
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
    if driver.corner:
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

    if driver.drags:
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
    # The moment of the hide as the session saw it: a driver's look at the
    # windows may take long under load.
    hidden_after = driver.session.hidden(driver.timer(), t_key, 20) - t_key
    print(f"hidden {hidden_after:.2f} s after the last input")
    low, high = driver.idle_hide
    assert hidden_after >= low, f"still shown {low} s after the last input ({hidden_after:.2f} s)"
    assert hidden_after <= high, f"committed after the idle time ({hidden_after:.2f} s)"
    assert wait_for(hidden(driver), driver.ui_timeout), "hidden after the idle time"

    # A second start right after the hide hands over: the first copy's window
    # comes back paused in the countdown display and takes keys at once; the
    # second completes the settings file and ends without a window of its own.
    rc, took = driver.run_to_end(driver.handover_timeout + 10)
    assert rc == 0 and took < driver.handover_timeout, \
        f"the second copy ends at once, successfully ({rc}, {took:.1f} s)"
    assert "Test=0" in driver.settings_lines(), "the second copy completed the settings file"
    assert wait_for(shown(driver), driver.ui_timeout), "the running copy's window comes back"
    assert len(driver.toplevels()) == 1, "only one timer window"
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
        assert box.text == FAILURE_MESSAGE, box
        assert not box.icon, "the message has no icon"
        assert not driver.timer_enabled(), "the timer takes no input while the box is open"
    driver.press("Escape")
    assert wait_for(lambda: not driver.boxes(), driver.ui_timeout), "Escape closes the message"
    assert wait_for(lambda: driver.gone(copy), driver.end_timeout), \
        "and, through the hook, commits OFF: the program ends"


@pytest.mark.slow
@pytest.mark.pictures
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


@pytest.mark.slow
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


@pytest.mark.slow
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
        assert driver.boxes()[0].text == FAILURE_MESSAGE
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


@pytest.mark.slow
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
        assert driver.wine("reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed",
                           "/t", "REG_SZ", "/d", "N", "/f") == 0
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
    assert len(driver.toplevels()) == 1, "one window"
    survivor = a if driver.alive(a) else b
    os.kill(survivor.pid, 9)
    survivor.wait()
    assert wait_for(hidden(driver), 3)
    file2, param2 = driver.probe("zero")
    c = driver.start(["[AppStart]", f"FileName2={file2}", f"Param2={param2}"])
    assert wait_for(shown(driver), driver.startup_timeout), \
        "after a crash the next copy takes over the stale lock and socket"
    # Ten minutes, committed at once: hidden, so that a hand-over shows.
    driver.key("Up", "Escape")
    assert wait_for(hidden(driver), driver.ui_timeout), "Escape commits: the window hides"
    rc, took = driver.run_to_end(driver.handover_timeout + 10)
    assert rc == 0 and took < driver.handover_timeout, \
        f"a further copy ends at once, successfully ({rc}, {took:.1f} s)"
    assert wait_for(shown(driver), driver.ui_timeout), \
        "it handed over: the running copy's window comes back"
    assert driver.alive(c), "and that copy still runs"


def type_in(driver, window, text):
    """The user focuses the window and types in it, with real key presses."""
    driver.focus(window)
    assert wait_for(lambda: driver.other_is_active(window), driver.ui_timeout), \
        "the other application is the active window"
    driver.type(text)


@pytest.mark.drivers("linux", "wine", "gnome", "kde")
def test_a_second_start_takes_the_keyboard_from_another_application(driver):
    """The user types in another application while the timer is shown, while
    it counts down hidden, and in the final minute; each time a second start
    makes the timer the active window, and the arrow key that the user
    presses next steps its time. The final minute's window comes back above
    the other application without taking the keyboard from it."""
    other, o = driver.start_other_application("Dormo test")
    file1, param1 = driver.probe("one")
    file2, param2 = driver.probe("zero")
    copy = driver.start(["[Timer]", "Test=1", "TimePause=4", "[AppStart]",
                         f"FileName1={file1}", f"Param1={param1}",
                         f"FileName2={file2}", f"Param2={param2}"])
    assert wait_for(shown(driver), driver.startup_timeout), \
        f"the window comes up {driver.diagnose()}"
    timer = driver.timer()
    assert wait_for(driver.timer_is_active, driver.ui_timeout), \
        "the timer has the keyboard at the start"
    assert o.x + o.w <= timer.x or timer.x + timer.w <= o.x or \
        o.y + o.h <= timer.y or timer.y + timer.h <= o.y, \
        f"the other application {o} lies beside the timer {timer}"

    def typed_in_other(text):
        type_in(driver, o, text)

    def second_start(case, startup_id):
        rc, took = driver.run_to_end(driver.handover_timeout + 10,
                                     env={"DESKTOP_STARTUP_ID": startup_id})
        assert rc == 0, f"{case}: the second copy ends successfully"
        assert wait_for(shown(driver), driver.ui_timeout), f"{case}: the timer is shown"
        timer_id = int(driver.timer().id)
        assert wait_for(driver.timer_is_active, driver.ui_timeout), \
            f"{case}: the timer is the active window"
        if driver.startup_ids:
            assert driver.session.property(timer_id, "_NET_STARTUP_ID") == f'"{startup_id}"', \
                f"{case}: the launcher's startup id is set on the timer's window"

    # Shown, in the setting phase.
    typed_in_other("abc")
    before = driver.shot()
    assert before.shows(YELLOW)
    second_start("shown", "dormo-test-1_TIME0")
    driver.press("Up")
    assert driver.shot().shows(LIME), "shown: Up steps the time from OFF"

    # Hidden, counting down from two minutes.
    driver.press("Up")
    assert wait_for(hidden(driver), 8), "committed: hidden"
    typed_in_other("def")
    second_start("hidden", "dormo-test-2_TIME0")
    paused = driver.shot()
    driver.press("Down")
    stepped = driver.shot()
    assert stepped.shows(LIME) and stepped != paused, "hidden: Down steps the time"

    # The final minute: one minute committed while the user types elsewhere.
    typed_in_other("ghi")
    assert wait_for(hidden(driver), 8), "committed: hidden"
    assert wait_for(shown(driver), driver.ui_timeout), "the final minute: the window comes back"
    assert driver.shot().shows(RED), "the seconds in red"
    assert driver.other_is_active(o), \
        "the final minute's window leaves the keyboard to the other application"
    driver.type("jkl")
    second_start("final minute", "dormo-test-3_TIME0")
    driver.press("Up")
    assert driver.shot().shows(LIME), "final minute: Up stops the countdown"

    driver.press("Down", "Down")
    assert driver.shot().shows(YELLOW), "OFF"
    driver.press("Escape")
    assert wait_for(lambda: driver.gone(copy), driver.end_timeout), "Escape on OFF ends it"
    assert [args for _, args in driver.probe_log()] == [["one"]], \
        "command 1 started once, command 2 never"
    typed = driver.finish_other_application(other, o)
    assert typed in (None, "abcdefghijkl"), \
        "every key typed in the other application reached it"


@pytest.mark.drivers("kde")
def test_a_refused_hand_over_asks_for_attention(driver):
    """KDE Plasma's focus-stealing prevention at its highest level refuses
    the hand-over's activation: the timer, shown above the other application,
    then asks for the user's attention (its urgency hint), and stops once the
    user makes it the active window."""
    driver.session.prevent_focus_stealing(4)
    other, o = driver.start_other_application("Dormo test")
    file2, param2 = driver.probe("zero")
    driver.start(["[Timer]", "TimePause=60", "[AppStart]",
                  f"FileName2={file2}", f"Param2={param2}"])
    assert wait_for(shown(driver), driver.startup_timeout), "the window comes up"
    timer_id = int(driver.timer().id)
    type_in(driver, o, "abc")
    assert not driver.session.urgent(timer_id)
    rc, _ = driver.run_to_end(driver.handover_timeout + 10)
    assert rc == 0
    assert wait_for(lambda: driver.session.urgent(timer_id), 1 + driver.ui_timeout), \
        "refused, the timer asks for attention"
    assert driver.other_is_active(o), "the other application keeps the keyboard"
    driver.focus(driver.timer())
    assert wait_for(lambda: not driver.session.urgent(timer_id), driver.ui_timeout), \
        "active, it stops asking"
