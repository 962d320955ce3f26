#include "DBusPowerOffBackend.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QString>
#include <QVariant>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// Long enough for a busy desktop; the session managers answer at once and
// show their dialogs afterwards.
constexpr int AnswerTimeoutMs = 25000;

QDBusConnection Connection(PowerOffBus bus) {
    return bus == PowerOffBus::Session ? QDBusConnection::sessionBus()
                                       : QDBusConnection::systemBus();
}

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

bool DBusPowerOffBackend::Connected(PowerOffBus bus) {
    return Connection(bus).isConnected();
}

bool DBusPowerOffBackend::HasOwner(PowerOffBus bus, std::string_view name) {
    const QDBusConnection connection = Connection(bus);
    const QDBusConnectionInterface* daemon = connection.interface();
    if (daemon == nullptr)
        return false;
    const QDBusReply<bool> owned = daemon->isServiceRegistered(Text(name));
    return owned.isValid() && owned.value();
}

BusAnswer DBusPowerOffBackend::Ask(const PowerOffRequest& request) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        Text(request.service), Text(request.path), Text(request.interface), Text(request.method));
    // A desktop's session manager installed but not running must not be
    // started by the request.
    call.setAutoStartService(request.startService);
    for (std::size_t i = 0; i < request.signature.size(); ++i) {
        const std::int32_t value = request.values.at(i);
        if (request.signature[i] == 'b')
            call << QVariant(value != 0);
        else
            call << QVariant(value);
    }
    const QDBusMessage reply = Connection(request.bus).call(call, QDBus::Block, AnswerTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {true, {}, {}};
    return {false, reply.errorName().toStdString(), reply.errorMessage().toStdString()};
}

std::string DBusPowerOffBackend::RunSystemctl() {
    // Found on PATH, as the command "systemctl poweroff" always was.
    execlp("systemctl", "systemctl", "poweroff", static_cast<char*>(nullptr));
    return std::strerror(errno);
}
