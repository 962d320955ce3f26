/*
 * Tests how the setting window picks a time and when it commits. Steps go around a ring of minute
 * captions that ends in "OFF"; the ring's step and top come from TimeMaximum and Test. An idle
 * count, PauseLeft, restarts on most inputs, and the tick that finds it at zero commits the time.
 * Each test sets settingsText before Start, delivers inputs with Input and Pump, and runs ticks
 * with Advance.
 */
#include "sim/SimPlatform.h"

#include <gtest/gtest.h>

namespace {

// The captions met going once around the ring, starting from "OFF".
std::vector<std::string> Ring(SimPlatform& sim, UserInput step, int steps) {
    std::vector<std::string> seen;
    for (int i = 0; i < steps; ++i) {
        sim.Input(step);
        // Pumping after each input makes the caption read below reflect that step.
        sim.Pump();
        seen.push_back(sim.caption());
    }
    return seen;
}

struct RingCase {
    const char* name;
    std::string file;
    UserInput step;
    std::vector<std::string> captions;
};

// By default the ring steps by 10 up to 120, then "OFF", then wraps to 10. A maximum of 180 steps
// by 30. Test mode steps by 1 and stops at 10, even with a maximum of 1440.
TEST(SettingTime, StepsGoAroundTheRing) {
    const RingCase cases[] = {
        {"default up",
         "",
         UserInput::StepUp,
         {"10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "110", "120", "OFF", "10"}},
        {"default down", "", UserInput::StepDown, {"120", "110", "100"}},
        {"maximum 180",
         "[Timer]\r\nTimeMaximum=180\r\n",
         UserInput::StepUp,
         {"30", "60", "90", "120", "150", "180", "OFF"}},
        {"test mode up",
         "[Timer]\r\nTest=1\r\nTimeMaximum=1440\r\n",
         UserInput::StepUp,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "OFF"}},
        {"test mode down", "[Timer]\r\nTest=1\r\n", UserInput::StepDown, {"10", "9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimPlatform sim;
        sim.settingsText = c.file;
        sim.Start();
        EXPECT_EQ(Ring(sim, c.step, static_cast<int>(c.captions.size())), c.captions);
        const TimerState& s = sim.form().State();
        // While the window is up, nothing counts down: the time left equals the time set. The
        // colour is yellow only for "OFF".
        EXPECT_EQ(s.LeftSeconds, s.SetSeconds);
        EXPECT_EQ(sim.color(), s.SetSeconds == 0 ? colors::Yellow : colors::Lime);
    }
}

struct InputCase {
    const char* name;
    UserInput input;
    std::string caption; // after the input, starting from "OFF"
    bool restartsIdle;
};

// The wheel steps like the step keys. Other keys and pointer activity restart the count without
// stepping. System keys and other messages leave it at 6.
TEST(SettingTime, InputStepsAndRestartsTheIdleCount) {
    const InputCase cases[] = {
        {"step up", UserInput::StepUp, "10", true},
        {"step down", UserInput::StepDown, "120", true},
        {"other key", UserInput::OtherKey, "OFF", true},
        {"system key (F10, Alt+arrow)", UserInput::SystemKey, "OFF", false},
        {"pointer activity", UserInput::Pointer, "OFF", true},
        {"wheel away", UserInput::WheelUp, "10", true},
        {"wheel towards", UserInput::WheelDown, "120", true},
        {"other message", UserInput::Other, "OFF", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimPlatform sim;
        sim.Start();
        sim.Advance(4); // PauseLeft 10 -> 6
        sim.Input(c.input);
        sim.Pump();
        EXPECT_EQ(sim.caption(), c.caption);
        EXPECT_EQ(sim.form().State().PauseLeft, c.restartsIdle ? 10 : 6);
    }
}

// After a step, ten ticks bring the count to "0" with the window still shown. The eleventh tick
// hides it, stops the user timer and starts the main one with 10 minutes, that is 600 seconds.
TEST(SettingTime, IdleCommitFallsOnTheTickThatFindsZero) {
    SimPlatform sim;
    sim.Start();
    sim.Input(UserInput::StepUp);
    sim.Pump();
    sim.Advance(10);
    EXPECT_TRUE(sim.visible());
    EXPECT_EQ(sim.label1(), "0");
    sim.Advance(1); // the eleventh tick
    EXPECT_FALSE(sim.visible());
    EXPECT_FALSE(sim.userRunning());
    EXPECT_TRUE(sim.mainRunning());
    const TimerState& s = sim.form().State();
    EXPECT_TRUE(s.Running);
    EXPECT_EQ(s.LeftSeconds, 600);
    // The commit reset the idle count, and the tick still counted it down.
    EXPECT_EQ(s.PauseLeft, 9);
    // The label shows the count after this tick, as in the state.
    EXPECT_EQ(sim.label1(), "9");
}

TEST(SettingTime, DoingNothingClosesOnTheEleventhTick) {
    SimPlatform sim;
    sim.Start();
    sim.Advance(10);
    EXPECT_FALSE(sim.closeRequested());
    sim.Advance(1);
    EXPECT_TRUE(sim.ended());
    // Eleven ticks ran, and the last one still took the count to -1. No program was opened.
    EXPECT_EQ(sim.userTicks(), 11);
    // The close only asked the loop to stop: the tick handler finished.
    EXPECT_EQ(sim.label1(), "-1");
    EXPECT_TRUE(sim.RecordsOf("open").empty());
}

TEST(SettingTime, EscapeCommitsAtOnce) {
    SimPlatform off;
    off.Start();
    // With "OFF", Escape ends the program; with a time set, it hides the window and starts the
    // countdown without closing.
    off.Input(UserInput::Escape);
    off.Pump();
    EXPECT_TRUE(off.ended());

    SimPlatform set;
    set.Start();
    set.Input(UserInput::StepUp);
    set.Input(UserInput::Escape);
    set.Pump();
    EXPECT_FALSE(set.closeRequested());
    EXPECT_FALSE(set.visible());
    EXPECT_TRUE(set.mainRunning());
}

TEST(SettingTime, PauseSettingsOfZeroAndBelow) {
    SimPlatform zero;
    zero.settingsText = "[Timer]\r\nTimePause=0\r\n";
    zero.Start();
    zero.Input(UserInput::StepUp);
    zero.Pump();
    // With a pause of 0 the first tick after the input commits.
    zero.Advance(1);
    EXPECT_FALSE(zero.visible()); // committed on the first tick after the input

    SimPlatform negative;
    negative.settingsText = "[Timer]\r\nTimePause=-1\r\n";
    negative.Start();
    negative.Input(UserInput::StepUp);
    negative.Pump();
    // A negative pause never runs out by ticks: 600 ticks later the window is still up.
    negative.Advance(600);
    EXPECT_TRUE(negative.visible()); // only Escape commits
    negative.Input(UserInput::Escape);
    negative.Pump();
    EXPECT_FALSE(negative.visible());
}

TEST(SettingTime, TheSmallestPauseCountsDownWithoutOverflow) {
    SimPlatform sim;
    sim.settingsText = "[Timer]\r\nTimePause=-2147483648\r\n";
    sim.Start();
    // Three ticks from -2147483648 first wrap to 2147483647, then reach 2147483645, far from zero,
    // so the window stays visible.
    sim.Advance(3);
    EXPECT_EQ(sim.label1(), "2147483645"); // counted on from the largest value
    EXPECT_TRUE(sim.visible());
}

} // namespace
