// The line a later copy sends to the running one, as the running copy reads it.
#include "ComeBackRequest.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ComeBackRequest, ReadsTheLinesOfLaterCopies) {
    const QByteArray longValue(ComeBackRequest::MaxValueLength + 1, 'x');
    struct Case {
        QByteArray line;
        std::optional<ComeBackRequest> expected;
    };
    const Case cases[] = {
        {"activate", ComeBackRequest{}},
        {"activate XDG_ACTIVATION_TOKEN=kwin-12_ab", ComeBackRequest{"kwin-12_ab", {}}},
        {"activate DESKTOP_STARTUP_ID=dormo-2_TIME77", ComeBackRequest{{}, "dormo-2_TIME77"}},
        {"activate XDG_ACTIVATION_TOKEN=t=1 DESKTOP_STARTUP_ID=s", ComeBackRequest{"t=1", "s"}},
        {"activate DESKTOP_STARTUP_ID=s XDG_ACTIVATION_TOKEN=t", ComeBackRequest{"t", "s"}},
        // A copy of an earlier version sends the Wayland token alone.
        {"activate kwin-12_ab", ComeBackRequest{"kwin-12_ab", {}}},
        // What cannot be used is left out; the request still counts.
        {"activate LANG=C DESKTOP_STARTUP_ID=s", ComeBackRequest{{}, "s"}},
        {"activate DESKTOP_STARTUP_ID=", ComeBackRequest{}},
        {"activate DESKTOP_STARTUP_ID=s\x01", ComeBackRequest{}},
        {"activate XDG_ACTIVATION_TOKEN=" + longValue, ComeBackRequest{}},
        {"activate a b", ComeBackRequest{}},
        // Not requests.
        {"", std::nullopt},
        {"activated", std::nullopt},
        {" activate", std::nullopt},
        {"hello DESKTOP_STARTUP_ID=s", std::nullopt},
        {"activate " + QByteArray(ComeBackRequest::MaxLineLength, 'x'), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComeBackRequest::Parse(c.line), c.expected) << c.line.left(60).data();
}

// What a later copy sends is read back as it was sent, and only what can
// travel on the line is sent.
TEST(ComeBackRequest, SendsWhatTheRunningCopyReads) {
    const ComeBackRequest cases[] = {
        {},
        {"token-1", {}},
        {{}, "launcher-5_TIME9"},
        {"token-1", "launcher-5_TIME9"},
    };
    for (const ComeBackRequest& request : cases)
        EXPECT_EQ(ComeBackRequest::Parse(request.Line()), request) << request.Line().data();
    EXPECT_EQ(ComeBackRequest({"two words", "\n"}).Line(), "activate");
}

} // namespace
