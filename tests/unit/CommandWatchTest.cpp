// Command 2 watched for a few seconds after its start: a failure the shell's
// start could not show is reported, before the program ends at zero, or while
// the timer goes on after "Test Start Command 2".
#include "launch/CommandWatch.h"
#include "sim/SimPlatform.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using std::chrono::milliseconds;

struct FixedEnd final : ProcessWatch {
    std::optional<int> status; // nothing: still running
    explicit FixedEnd(std::optional<int> s) : status(s) {}
    std::optional<int> ExitStatus() override { return status; }
};

TEST(CommandWatch, AFailureWithinTheWatchIsReportedAndNothingElse) {
    struct Case {
        const char* name;
        std::optional<int> status; // as the process says at the poll
        milliseconds sinceStart;
        CommandWatch::Verdict verdict;
    };
    using V = CommandWatch::Verdict;
    const Case cases[] = {
        {"running", std::nullopt, milliseconds{100}, V::Watching},
        {"running, just before the time", std::nullopt, milliseconds{4999}, V::Watching},
        {"running when the time passes", std::nullopt, milliseconds{5000}, V::Over},
        {"succeeded", 0, milliseconds{100}, V::Over},
        {"failed", 1, milliseconds{100}, V::Failed},
        {"a shutdown already scheduled (1190)", 1190, milliseconds{300}, V::Failed},
        // Polled late after a stall: the failure still counts.
        {"a failure seen late", 2, milliseconds{9000}, V::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const milliseconds start{123456};
        CommandWatch watch(std::make_unique<FixedEnd>(c.status), start);
        EXPECT_EQ(watch.Poll(start + c.sinceStart), c.verdict);
    }
}

// A countdown of one minute in test mode with command 2 "off.exe", committed
// at once; its process ends as `end` says. Command 2 starts on the 61st tick.
constexpr long long Command2StartsAtMs = 61000;
void CountToZero(SimPlatform& sim, std::optional<SimPlatform::ProcessEnd> end) {
    sim.settingsText = "[Timer]\r\nTest=1\r\n[AppStart]\r\nFileName2=off.exe\r\nParam2=-s\r\n";
    if (end)
        sim.processes["off.exe"] = *end;
    sim.Start();
    sim.Input(UserInput::StepUp);
    sim.Input(UserInput::Escape);
    sim.Advance(60);
    ASSERT_EQ(sim.RecordsOf("open").size(), 0u);
    sim.NextTick(); // the tick that finds 0 starts command 2 and closes
    ASSERT_EQ(sim.RecordsOf("open").size(), 1u);
    ASSERT_TRUE(sim.closeRequested());
}

// Lets the loop turn until it ends, for at most a minute; the time it took.
long long RunToEnd(SimPlatform& sim) {
    const long long from = sim.nowMs();
    while (!sim.ended() && sim.nowMs() - from < 60000)
        sim.NextTick();
    return sim.nowMs() - from;
}

TEST(CommandWatch, AtZeroTheProgramEndsOnceTheWatchIsOver) {
    struct Case {
        const char* name;
        std::optional<SimPlatform::ProcessEnd> end; // nothing: no process to watch
        bool refused;                               // the shell refuses to start it
        long long messageAfterMs;                   // -1: no message
        long long endsAfterMs;                      // from command 2's start
    };
    const Case cases[] = {
        // The first look after the end, on the 100 ms polls.
        {"fails at once", SimPlatform::ProcessEnd{250, 1}, false, 300, 300},
        {"succeeds", SimPlatform::ProcessEnd{250, 0}, false, -1, 300},
        {"keeps running", SimPlatform::ProcessEnd{-1, 0}, false, -1, 5000},
        {"fails after the watch time", SimPlatform::ProcessEnd{7000, 1}, false, -1, 5000},
        {"no process to watch", std::nullopt, false, -1, 0},
        {"the shell refuses", std::nullopt, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimPlatform sim;
        if (c.refused)
            sim.shellRefuses.insert("off.exe");
        long long messageAt = -1;
        sim.WhileDialogOpen([&] {
            messageAt = sim.nowMs() - Command2StartsAtMs;
            // The message waits for the user, and the program with it.
            sim.Advance(3);
            EXPECT_FALSE(sim.ended());
        });
        CountToZero(sim, c.end);
        ASSERT_EQ(sim.nowMs(), Command2StartsAtMs + (c.refused ? 3000 : 0));
        const long long took = sim.nowMs() - Command2StartsAtMs + RunToEnd(sim);
        EXPECT_TRUE(sim.ended());
        EXPECT_EQ(messageAt, c.messageAfterMs);
        EXPECT_EQ(sim.dialogs().size(), c.messageAfterMs < 0 ? 0u : 1u);
        const long long waited = c.messageAfterMs < 0 ? 0 : 3000; // the message's time
        EXPECT_EQ(took - waited, c.endsAfterMs);
        EXPECT_FALSE(sim.watchRunning());
    }
}

TEST(CommandWatch, NothingButTheWatchRunsAfterTheClose) {
    SimPlatform sim;
    CountToZero(sim, SimPlatform::ProcessEnd{-1, 0});
    sim.ClearRecords();
    sim.Input(UserInput::StepUp);
    sim.Activate();
    sim.Advance(2);
    EXPECT_FALSE(sim.ended());
    for (const SimRecord& r : sim.records())
        EXPECT_EQ(r.what, "tmWatch") << r.detail; // no step, no show, no countdown
    EXPECT_EQ(sim.mainTicks(), 61);
    RunToEnd(sim);
    EXPECT_EQ(sim.RecordsOf("tmWatch"), (std::vector<SimRecord>{{"tmWatch", "stop"}}));
}

TEST(CommandWatch, TheMenusTestStartOfCommand2IsWatchedWhileTheTimerGoesOn) {
    for (const int status : {0, 1}) {
        SCOPED_TRACE(status);
        SimPlatform sim;
        sim.settingsText = "[AppStart]\r\nFileName2=off.exe\r\n";
        sim.processes["off.exe"] = {400, status};
        sim.Start();
        sim.Menu(TForm1Definition::MenuItem::StartCommand21);
        EXPECT_TRUE(sim.watchRunning());
        sim.Advance(1);
        EXPECT_EQ(sim.dialogs().size(), status == 0 ? 0u : 1u);
        EXPECT_FALSE(sim.watchRunning());
        EXPECT_FALSE(sim.closeRequested());
        EXPECT_TRUE(sim.userRunning()); // the idle count goes on
    }
}

} // namespace
