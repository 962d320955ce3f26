// The activation handler's turn: after the activation, before later input,
// exactly once.
#include "PendingActivation.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <string>

namespace {

struct PendingActivationTest : testing::Test {
    void SetUp() override { QtTestApp(); }
    // Lets the event loop run for `ms`.
    static void Turns(int ms) {
        QElapsedTimer clock;
        clock.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (clock.elapsed() < ms);
    }
    std::string log;
    PendingActivation activation{[this] { log += "activate "; }, [this] { log += "refused "; }};
    void Input() {
        activation.BeforeInput();
        log += "input ";
    }
};

TEST_F(PendingActivationTest, RunsOnALaterTurnOnce) {
    activation.Queue();
    EXPECT_EQ(log, "");
    Turns(50);
    EXPECT_EQ(log, "activate ");
}

// An activation and a key taken from the window system in one batch: the key
// is handled after the activation, as the activation came first.
TEST_F(PendingActivationTest, InputAfterTheActivationIsHandledAfterIt) {
    activation.Queue();
    Input();
    Turns(50);
    Input();
    EXPECT_EQ(log, "activate input input ");
}

TEST_F(PendingActivationTest, AHandOverRunsItselfWhenNoActivationComesAndSaysSo) {
    activation.Await(100);
    Turns(30);
    EXPECT_EQ(log, "");
    Turns(200);
    EXPECT_EQ(log, "activate refused ");
}

TEST_F(PendingActivationTest, AHandOverRunsOnceWhetherTheActivationOrInputComesFirst) {
    activation.Await(100);
    activation.Queue();
    Turns(200);
    EXPECT_EQ(log, "activate ");
    log.clear();
    activation.Await(100);
    Input();
    Turns(200);
    EXPECT_EQ(log, "activate input ");
}

TEST_F(PendingActivationTest, InputWithNothingPendingRunsNoActivation) {
    Input();
    Turns(30);
    EXPECT_EQ(log, "input ");
}

} // namespace
