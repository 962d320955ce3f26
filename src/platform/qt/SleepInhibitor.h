// Keeps the desktop from suspending on its idle timeout while the countdown
// runs, through the standard D-Bus interfaces: the XDG desktop portal's
// Inhibit (suspend only) where a portal answers, else logind's "idle" lock.
// Neither stops a sleep the user asks for (lid, menu, key), and the screen may
// still blank and lock. Asks are asynchronous so the event loop never waits;
// a missing interface costs only the inhibition. Owned by the countdown's
// ticker (AwakeTicker) and lives as long as the program.
#pragma once

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <optional>

class SleepInhibitor final : public QObject {
    Q_OBJECT

public:
    SleepInhibitor() = default;
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;
    ~SleepInhibitor() override;

    // Asks for the inhibition unless it is held or asked for already.
    void Take();
    // Lets go at once; an answer still on its way is let go when it comes.
    void Release();

private slots:
    void OnPortalReply(const QDBusMessage& reply);
    void OnPortalError(const QDBusError& error);
    void OnLogindReply(const QDBusMessage& reply);
    void OnLogindError(const QDBusError& error);

private:
    void AskPortal();
    void AskLogind();
    void Drop();
    void Unavailable(const QString& why);

    bool wanted_ = false;
    bool asking_ = false;
    bool reportedUnavailable_ = false;
    QString portalRequest_; // the portal's handle while it holds the inhibition
    std::optional<QDBusUnixFileDescriptor> logindLock_; // open while logind holds it
};
