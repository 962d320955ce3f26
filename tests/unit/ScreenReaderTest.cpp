// What a screen reader is told: the big label's name as the timer runs, and
// the one alert at the start of each final minute.
#include "sim/SimPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Ten minutes in test mode, committed with Escape: the countdown starts from
// 600 seconds, so tick 541 finds 60 and tick 601 finds 0.
void StartTenMinutes(SimPlatform& sim) {
    sim.settingsText = "[Timer]\r\nTest=1\r\n";
    sim.Start();
    for (int i = 0; i < 10; ++i)
        sim.Input(UserInput::StepUp);
    sim.Input(UserInput::Escape);
    sim.Pump();
    ASSERT_TRUE(sim.mainRunning());
}

std::vector<std::string> Names(const SimPlatform& sim) {
    std::vector<std::string> names;
    for (const auto& r : sim.RecordsOf("name"))
        names.push_back(r.detail);
    return names;
}

TEST(ScreenReader, TheNameFollowsWhatTheLabelShows) {
    SimPlatform sim;
    sim.Start();
    EXPECT_EQ(sim.spoken(), "Timer off");
    sim.Input(UserInput::StepUp);
    sim.Pump();
    EXPECT_EQ(sim.spoken(), "10 minutes set");
    sim.Input(UserInput::StepDown);
    sim.Input(UserInput::StepDown);
    sim.Pump();
    EXPECT_EQ(sim.spoken(), "120 minutes set");
    EXPECT_EQ(Names(sim), (std::vector<std::string>{"Timer off", "10 minutes set", "Timer off",
                                                    "120 minutes set"}));
}

TEST(ScreenReader, ACountdownNamesEachNewNumberOnce) {
    SimPlatform sim;
    StartTenMinutes(sim);
    sim.ClearRecords();
    sim.Advance(601);
    ASSERT_TRUE(sim.ended());
    const auto names = Names(sim);
    // 601 ticks redraw the label, but the name changes 70 times: 10 down to 2
    // minutes (9 names), 60 down to 1 second (60), then "Time is up".
    ASSERT_EQ(names.size(), 70u);
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "a name repeated";
    EXPECT_EQ(names.front(), "10 minutes left");
    EXPECT_EQ(names[8], "2 minutes left");
    EXPECT_EQ(names[9], "60 seconds left");
    EXPECT_EQ(names[10], "59 seconds left");
    EXPECT_EQ(names.back(), "Time is up");
}

TEST(ScreenReader, TheFinalMinuteIsAnnouncedWhenTheWindowComesBack) {
    SimPlatform sim;
    StartTenMinutes(sim);
    sim.Advance(540);
    EXPECT_TRUE(sim.RecordsOf("alert").empty());
    sim.ClearRecords();
    sim.NextTick(); // tick 541 finds 60
    const auto& r = sim.records();
    const auto alert =
        std::find_if(r.begin(), r.end(), [](const SimRecord& x) { return x.what == "alert"; });
    ASSERT_NE(alert, r.end());
    EXPECT_EQ(alert->detail, "One minute left");
    // Said once the window is back and the label names the first second.
    EXPECT_NE(std::find(r.begin(), alert, SimRecord{"show", ""}), alert);
    EXPECT_NE(std::find(r.begin(), alert, SimRecord{"name", "59 seconds left"}), alert);
}

struct AlertCase {
    const char* name;
    std::function<void(SimPlatform&)> script; // from a ten-minute countdown
    int alerts;                               // once the program has ended
};

TEST(ScreenReader, EachFinalMinuteIsAnnouncedOnce) {
    const AlertCase cases[] = {
        {"counting down to zero", [](SimPlatform&) {}, 1},
        {"handed over while counting, then the idle commit",
         [](SimPlatform& s) {
             s.Advance(100);
             s.Activate();
             s.Advance(11);
         },
         1},
        {"handed over with exactly 60 left (the next tick begins it)",
         [](SimPlatform& s) {
             s.Advance(540);
             s.Activate();
             s.Pump();
             EXPECT_TRUE(s.RecordsOf("alert").empty());
         },
         1},
        {"handed over in the final minute",
         [](SimPlatform& s) {
             s.Advance(545);
             s.Activate();
             s.Pump();
         },
         1},
        {"a step out of the final minute and a new countdown",
         [](SimPlatform& s) {
             s.Advance(545);
             s.Input(UserInput::StepDown); // nine minutes set: a final minute again
             s.Input(UserInput::Escape);
             s.Pump();
         },
         2},
        {"a step out of the final minute to OFF",
         [](SimPlatform& s) {
             s.Advance(545);
             s.Input(UserInput::StepUp); // past the test-mode limit: "OFF"
             s.Input(UserInput::Escape);
         },
         1},
        {"Escape in the last second",
         [](SimPlatform& s) {
             s.Advance(600);
             s.Input(UserInput::Escape);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimPlatform sim;
        StartTenMinutes(sim);
        c.script(sim);
        sim.Advance(2000);
        EXPECT_TRUE(sim.ended());
        EXPECT_EQ(sim.RecordsOf("alert").size(), static_cast<std::size_t>(c.alerts));
    }
}

TEST(ScreenReader, ARefusedCommandOneDoesNotRepeatTheAlert) {
    // While its message is open the countdown goes on through more ticks.
    SimPlatform sim;
    sim.shellRefuses.insert("warn.exe");
    sim.settingsText = "[Timer]\r\nTest=1\r\n[AppStart]\r\nFileName1=warn.exe\r\n";
    sim.WhileDialogOpen([&sim] { sim.Advance(5); });
    sim.Start();
    sim.Input(UserInput::StepUp);
    sim.Input(UserInput::Escape);
    sim.Advance(61);
    EXPECT_EQ(sim.dialogs().size(), 1u);
    EXPECT_EQ(sim.RecordsOf("alert").size(), 1u);
}

} // namespace
