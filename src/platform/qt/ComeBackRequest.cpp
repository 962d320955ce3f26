#include "ComeBackRequest.h"

#include <QList>

namespace {

// "activate", then a field for each value: NAME=value, separated by blanks.
// A copy of an earlier version sends "activate TOKEN" for the Wayland token.
constexpr char Request[] = "activate";
constexpr char TokenName[] = "XDG_ACTIVATION_TOKEN";
constexpr char StartupIdName[] = "DESKTOP_STARTUP_ID";

// Printable ASCII without blanks: what a launcher's tokens are made of.
bool Travels(const QByteArray& value) {
    if (value.isEmpty() || value.size() > ComeBackRequest::MaxValueLength)
        return false;
    for (const char c : value) {
        if (c <= ' ' || c > '~')
            return false;
    }
    return true;
}

QByteArray IfItTravels(const QByteArray& value) {
    return Travels(value) ? value : QByteArray();
}

} // namespace

ComeBackRequest ComeBackRequest::FromEnvironment() {
    return {IfItTravels(qgetenv(TokenName)), IfItTravels(qgetenv(StartupIdName))};
}

QByteArray ComeBackRequest::Line() const {
    QByteArray line = Request;
    if (Travels(activationToken))
        line += ' ' + QByteArray(TokenName) + '=' + activationToken;
    if (Travels(startupId))
        line += ' ' + QByteArray(StartupIdName) + '=' + startupId;
    return line;
}

std::optional<ComeBackRequest> ComeBackRequest::Parse(const QByteArray& line) {
    if (line.size() > MaxLineLength)
        return std::nullopt;
    const QList<QByteArray> fields = line.split(' ');
    if (fields.front() != Request)
        return std::nullopt;
    ComeBackRequest request;
    const QByteArray tokenField = QByteArray(TokenName) + '=';
    const QByteArray startupIdField = QByteArray(StartupIdName) + '=';
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QByteArray& field = fields[i];
        if (field.startsWith(tokenField))
            request.activationToken = IfItTravels(field.mid(tokenField.size()));
        else if (field.startsWith(startupIdField))
            request.startupId = IfItTravels(field.mid(startupIdField.size()));
        else if (i == 1 && fields.size() == 2 && !field.contains('='))
            request.activationToken = IfItTravels(field); // an earlier version's line
    }
    return request;
}
