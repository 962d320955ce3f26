#include "form/HandlerGate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Whether a handler runs, by what the program did before it and how the
// front end hands it over: as a tick, or as any other handler (input,
// activation, a menu item).
struct GateCase {
    const char* name;
    bool started; // the start-up handler is done and the loop runs
    bool closed;  // a handler before it closed the window
    bool tick;
    bool runs;
};

TEST(HandlerGate, NoHandlerAfterTheCloseAndNoTickBeforeTheLoop) {
    const GateCase cases[] = {
        {"input while start-up waits in a box", false, false, false, true},
        {"a tick while start-up waits in a box", false, false, true, false},
        {"input in the loop", true, false, false, true},
        {"a tick in the loop", true, false, true, true},
        {"input after the close", true, true, false, false},
        {"a tick after the close", true, true, true, false},
        {"input after a close during start-up", false, true, false, false},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        int loopEnds = 0;
        HandlerGate gate{[&loopEnds] { ++loopEnds; }};
        if (c.started)
            gate.Started();
        if (c.closed)
            gate.Run([&gate] { gate.RequestClose(); });
        bool ran = false;
        const auto handler = [&ran] { ran = true; };
        if (c.tick)
            gate.RunOnceStarted(handler);
        else
            gate.Run(handler);
        EXPECT_EQ(ran, c.runs);
        EXPECT_EQ(gate.Closing(), c.closed);
        EXPECT_EQ(gate.Ended(), c.closed);
        // Told once, when the handler that closed returned.
        EXPECT_EQ(loopEnds, c.closed ? 1 : 0);
    }
}

// A handler waits in a message box whose loop delivers a tick that closes the
// window: the waiting handler still finishes its steps, nothing else runs,
// and the loop ends only once the waiting handler has returned.
TEST(HandlerGate, TheLoopEndsOnceTheOutermostHandlerReturns) {
    std::vector<std::string> steps;
    HandlerGate gate{[&steps] { steps.emplace_back("end the loop"); }};
    gate.Started();
    gate.Run([&] {
        steps.emplace_back("waits in a box");
        gate.RunOnceStarted([&] {
            steps.emplace_back("a tick closes");
            gate.RequestClose();
        });
        gate.Run([&] { steps.emplace_back("input after the close"); });
        EXPECT_TRUE(gate.Closing());
        EXPECT_FALSE(gate.Ended());
        steps.emplace_back("goes on after the box");
    });
    EXPECT_TRUE(gate.Ended());
    EXPECT_EQ(steps, (std::vector<std::string>{"waits in a box", "a tick closes",
                                               "goes on after the box", "end the loop"}));
}

// A watch holds the loop open past the close: only its ticks run, and the
// loop ends when the tick that ends the watch returns, also when that tick
// waits in a box first.
TEST(HandlerGate, AWatchHoldsTheLoopOpenPastTheClose) {
    std::vector<std::string> steps;
    bool watching = true;
    HandlerGate gate{[&steps] { steps.emplace_back("end the loop"); }};
    gate.HoldWhile([&watching] { return watching; });
    gate.Started();
    gate.Run([&] {
        steps.emplace_back("command 2 started, the window closed");
        gate.RequestClose();
    });
    EXPECT_FALSE(gate.Ended());
    gate.Run([&] { steps.emplace_back("input"); });
    gate.RunOnceStarted([&] { steps.emplace_back("a countdown tick"); });
    gate.RunHeld([&] { steps.emplace_back("the watch: still running"); });
    gate.RunHeld([&] {
        steps.emplace_back("the watch: failed");
        watching = false;
        EXPECT_FALSE(gate.Ended());
        steps.emplace_back("its message dismissed");
    });
    EXPECT_TRUE(gate.Ended());
    gate.RunHeld([&] { steps.emplace_back("a late tick of the watch"); });
    EXPECT_EQ(steps, (std::vector<std::string>{"command 2 started, the window closed",
                                               "the watch: still running", "the watch: failed",
                                               "its message dismissed", "end the loop"}));
}

// A loop that asks after each message needs no call.
TEST(HandlerGate, ALoopThatAsksNeedsNoCallToEnd) {
    HandlerGate gate;
    gate.Started();
    gate.Run([&gate] { gate.RequestClose(); });
    EXPECT_TRUE(gate.Ended());
}

} // namespace
