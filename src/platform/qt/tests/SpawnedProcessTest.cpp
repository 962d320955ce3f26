// The watched start of a command on Linux: its exit status is read without
// waiting, and the process outlives its watch without being left unreaped.
#include "QtShell.h"
#include "QtTestApp.h"
#include "SpawnedProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Polls as the launcher does until the process has ended or `limit` passed.
std::optional<int> WaitForExit(ProcessWatch& process, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (const auto status = process.ExitStatus())
            return status;
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

// "Z" for a process that ended and was not reaped, "" for one that is gone.
std::string StateOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("State:", 0) == 0)
            return line.substr(7, 1);
    return "";
}

TEST(SpawnedProcess, TheExitStatusIsReadWithoutWaiting) {
    struct Case {
        const char* parameters; // to sh
        std::optional<int> status;
    };
    const Case cases[] = {
        {"-c 'exit 0'", 0},
        {"-c 'exit 1'", 1},
        {"-c 'exit 3'", 3},
        {"-c 'kill -TERM $$'", 128 + SIGTERM},
    };
    QtTestApp(); // the shell looks beside the running program first
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        QtShell shell;
        WatchedStart start = shell.OpenWatched("sh", c.parameters);
        ASSERT_TRUE(start.started);
        ASSERT_NE(start.process, nullptr);
        EXPECT_EQ(WaitForExit(*start.process), c.status);
        EXPECT_EQ(start.process->ExitStatus(), c.status) << "kept once read";
    }
}

TEST(SpawnedProcess, WhatCannotStartGivesNothingToWatch) {
    QtTestApp();
    QtShell shell;
    WatchedStart missing = shell.OpenWatched("/nonexistent/dormo-command", "");
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.process, nullptr);
    WatchedStart open = shell.OpenWatched("sh", "-c 'unclosed");
    EXPECT_FALSE(open.started);
    EXPECT_EQ(open.process, nullptr);
}

TEST(SpawnedProcess, ItRunsInASessionOfItsOwnAndOutlivesItsWatch) {
    QtTestApp();
    QtShell shell;
    WatchedStart start = shell.OpenWatched("sleep", "30");
    ASSERT_TRUE(start.started);
    const pid_t pid = dynamic_cast<SpawnedProcess&>(*start.process).Pid();
    EXPECT_EQ(getsid(pid), pid);
    EXPECT_EQ(start.process->ExitStatus(), std::nullopt);
    start.process.reset(); // the watch is over while it runs
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(kill(pid, 0), 0) << "the end of the watch ended the process";
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!StateOf(pid).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(StateOf(pid), "") << "its end was not reaped";
}

} // namespace
