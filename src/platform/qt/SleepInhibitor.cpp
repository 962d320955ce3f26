#include "SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <cstdio>

namespace {

constexpr QLatin1String Reason("Dormo counts down to switching the computer off");

// How long an ask may take before it counts as unanswered.
constexpr int AskTimeoutMs = 5000;
// How long the last release waits, as the program ends.
constexpr int LastReleaseTimeoutMs = 1000;

constexpr QLatin1String PortalService("org.freedesktop.portal.Desktop");
constexpr QLatin1String PortalPath("/org/freedesktop/portal/desktop");
constexpr QLatin1String PortalInhibit("org.freedesktop.portal.Inhibit");
constexpr QLatin1String PortalRequest("org.freedesktop.portal.Request");
// The portal's flag for suspending; "idle" (8) would also keep the screen on.
constexpr uint PortalSuspendFlag = 4;

constexpr QLatin1String LogindService("org.freedesktop.login1");
constexpr QLatin1String LogindPath("/org/freedesktop/login1");
constexpr QLatin1String LogindManager("org.freedesktop.login1.Manager");

QDBusMessage CloseRequest(const QString& request) {
    return QDBusMessage::createMethodCall(PortalService, request, PortalRequest,
                                          QStringLiteral("Close"));
}

} // namespace

SleepInhibitor::~SleepInhibitor() {
    wanted_ = false;
    // The portal also lets go when the connection ends; closing it here does
    // not depend on that.
    if (!portalRequest_.isEmpty())
        QDBusConnection::sessionBus().call(CloseRequest(portalRequest_), QDBus::Block,
                                           LastReleaseTimeoutMs);
}

void SleepInhibitor::Take() {
    wanted_ = true;
    if (asking_ || !portalRequest_.isEmpty() || logindLock_)
        return;
    asking_ = true;
    AskPortal();
}

void SleepInhibitor::Release() {
    wanted_ = false;
    Drop();
}

void SleepInhibitor::AskPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        AskLogind();
        return;
    }
    QDBusMessage ask =
        QDBusMessage::createMethodCall(PortalService, PortalPath, PortalInhibit, "Inhibit");
    ask << QString() << PortalSuspendFlag << QVariantMap{{QStringLiteral("reason"), Reason}};
    if (!bus.callWithCallback(ask, this, SLOT(OnPortalReply(QDBusMessage)),
                              SLOT(OnPortalError(QDBusError)), AskTimeoutMs))
        AskLogind();
}

void SleepInhibitor::OnPortalReply(const QDBusMessage& reply) {
    const QString request = reply.arguments().value(0).value<QDBusObjectPath>().path();
    if (request.isEmpty()) {
        AskLogind();
        return;
    }
    asking_ = false;
    portalRequest_ = request;
    if (!wanted_)
        Drop();
}

void SleepInhibitor::OnPortalError(const QDBusError&) {
    // No portal, or one without Inhibit: logind is the next way.
    AskLogind();
}

void SleepInhibitor::AskLogind() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        Unavailable(bus.lastError().message());
        return;
    }
    QDBusMessage ask =
        QDBusMessage::createMethodCall(LogindService, LogindPath, LogindManager, "Inhibit");
    // "idle" blocks only the automatic idle action; "sleep" would also refuse
    // a suspend the user asks for.
    ask << QStringLiteral("idle") << QStringLiteral("Dormo") << Reason << QStringLiteral("block");
    if (!bus.callWithCallback(ask, this, SLOT(OnLogindReply(QDBusMessage)),
                              SLOT(OnLogindError(QDBusError)), AskTimeoutMs))
        Unavailable(bus.lastError().message());
}

void SleepInhibitor::OnLogindReply(const QDBusMessage& reply) {
    asking_ = false;
    const auto lock = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
    if (!lock.isValid()) {
        Unavailable(QStringLiteral("logind returned no lock"));
        return;
    }
    logindLock_ = lock;
    if (!wanted_)
        Drop();
}

void SleepInhibitor::OnLogindError(const QDBusError& error) {
    Unavailable(error.message());
}

void SleepInhibitor::Drop() {
    if (!portalRequest_.isEmpty()) {
        // Sent without waiting for the answer; the connection's end would
        // let go as well.
        if (!QDBusConnection::sessionBus().send(CloseRequest(portalRequest_)))
            std::fputs("Dormo: could not ask the portal to end the sleep inhibition\n", stderr);
        portalRequest_.clear();
    }
    // Closing the descriptor ends logind's lock.
    logindLock_.reset();
}

void SleepInhibitor::Unavailable(const QString& why) {
    asking_ = false;
    if (reportedUnavailable_)
        return;
    reportedUnavailable_ = true;
    // Said once: the countdown goes on, only without the inhibition.
    const QByteArray line =
        "Dormo: cannot keep the computer from suspending while counting down: " + why.toUtf8() +
        "\n";
    std::fputs(line.constData(), stderr);
}
