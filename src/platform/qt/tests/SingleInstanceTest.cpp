// The hand-over between copies: a later copy passes its activation token
// (XDG_ACTIVATION_TOKEN, from the launcher that started it) to the running
// copy, which needs it on Wayland to bring its window forward.
#include "SingleInstance.h"

#include "QtTestApp.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

TEST(SingleInstance, ALaterCopyHandsItsActivationTokenToTheRunningOne) {
    QtTestApp();
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SingleInstance first(dir.path(), QStringLiteral("Dormo-test"));
    std::vector<QByteArray> received;
    ASSERT_TRUE(first.Claim([&received](const QByteArray& token) { received.push_back(token); }));

    struct Case {
        std::optional<QByteArray> environment; // nothing: not set
        QByteArray expected;
    };
    const Case cases[] = {
        {std::nullopt, ""},
        {QByteArrayLiteral("kwin-4711_abc.DEF-9"), QByteArrayLiteral("kwin-4711_abc.DEF-9")},
        // Not a token: the request still comes, without one.
        {QByteArrayLiteral("two words\nactivate"), ""},
        {QByteArray(2000, 'x'), ""},
    };
    for (const Case& c : cases) {
        if (c.environment)
            qputenv("XDG_ACTIVATION_TOKEN", *c.environment);
        else
            qunsetenv("XDG_ACTIVATION_TOKEN");
        SingleInstance later(dir.path(), QStringLiteral("Dormo-test"));
        const std::size_t before = received.size();
        EXPECT_FALSE(later.Claim([](const QByteArray&) {}));
        const QDeadlineTimer deadline(5000);
        while (received.size() == before && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(received.size(), before + 1);
        EXPECT_EQ(received.back(), c.expected) << c.environment.value_or("(unset)").left(40).data();
    }
    qunsetenv("XDG_ACTIVATION_TOKEN");
}
