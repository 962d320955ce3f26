// The hand-over between copies: a later copy passes the tokens its launcher
// gave it to the running copy, which needs them to bring its window forward.
#include "SingleInstance.h"

#include "QtTestApp.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

TEST(SingleInstance, ALaterCopyHandsItsLaunchersTokensToTheRunningOne) {
    QtTestApp();
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The first copy claims the name with an empty request of its own and records every request
    // that a later copy hands over; the directory is fresh, so the claim must succeed.
    SingleInstance first(dir.path(), QStringLiteral("Dormo-test"));
    std::vector<ComeBackRequest> received;
    ASSERT_TRUE(first.Claim(
        {}, [&received](const ComeBackRequest& request) { received.push_back(request); }));

    struct Case {
        std::optional<QByteArray> token;     // XDG_ACTIVATION_TOKEN; nothing: not set
        std::optional<QByteArray> startupId; // DESKTOP_STARTUP_ID
        ComeBackRequest expected;
    };
    const QByteArray token = "kwin-4711_abc.DEF-9";
    const QByteArray startupId = "gnome-shell-2210-host-dormo-3_TIME123456";
    const Case cases[] = {
        {std::nullopt, std::nullopt, {}},
        {token, std::nullopt, {token, {}}},
        {std::nullopt, startupId, {{}, startupId}},
        {token, startupId, {token, startupId}},
        // Not a token: the request still comes, without it.
        {QByteArrayLiteral("two words\nactivate"), startupId, {{}, startupId}},
        {QByteArray(2000, 'x'), QByteArray(2000, 'y'), {}},
    };
    for (const Case& c : cases) {
        // Both variables are set or cleared on every pass, so nothing from the previous case
        // carries into the next.
        for (const auto& [name, value] : {std::pair{"XDG_ACTIVATION_TOKEN", c.token},
                                          std::pair{"DESKTOP_STARTUP_ID", c.startupId}}) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
        // Same directory and name as the first copy, so this one is a later copy: its claim fails
        // and hands its request over instead.
        SingleInstance later(dir.path(), QStringLiteral("Dormo-test"));
        // Each case waits for exactly one more request than were already received.
        const std::size_t before = received.size();
        EXPECT_FALSE(
            later.Claim(ComeBackRequest::FromEnvironment(), [](const ComeBackRequest&) {}));
        const QDeadlineTimer deadline(5000);
        // The hand-over arrives through the event loop, so events are run in 50 ms slices until
        // one request comes or 5000 ms pass.
        while (received.size() == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(received.size(), before + 1);
        // Each value is cut to 40 bytes so that the 2000-byte case stays readable.
        EXPECT_EQ(received.back(), c.expected) << c.token.value_or("(unset)").left(40).data() << " "
                                               << c.startupId.value_or("(unset)").left(40).data();
    }
    // Cleared so that later tests in the same program do not see the last case's values.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
}
