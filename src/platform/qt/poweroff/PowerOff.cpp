/*
 * Walks the constant request list in order, skipping requests whose bus is down and those whose
 * guard name has no owner. Each answer is sorted into accepted, absent or refused. Only when every
 * request is skipped or absent does it fall to the backend's systemctl, and that call returning at
 * all means the exec failed.
 */
#include "PowerOff.h"

#include <array>

namespace {

// A prefix, so every Spawn error, such as Spawn.ChildExited, counts as not there.
constexpr std::string_view SpawnErrors = "org.freedesktop.DBus.Error.Spawn.";

constexpr std::array<std::string_view, 5> NotThereErrors{
    "org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
    "org.freedesktop.DBus.Error.UnknownObject",  "org.freedesktop.DBus.Error.UnknownInterface",
    "org.freedesktop.DBus.Error.UnknownMethod",
};

std::string Named(const PowerOffRequest& request) {
    return std::string(request.who) + " (" + std::string(request.service) + ")";
}

} // namespace

bool MeansNotThere(std::string_view errorName) {
    for (std::string_view name : NotThereErrors) {
        if (errorName == name)
            return true;
    }
    // Started on demand but failed to start: the request never arrived.
    return errorName.starts_with(SpawnErrors);
}

PowerOffResult RequestPowerOff(PowerOffBackend& backend) {
    for (const PowerOffRequest& request : PowerOffRequests) {
        if (!backend.Connected(request.bus))
            continue;
        // In PowerOffRequests only the KDE Plasma entry sets this: org.kde.Shutdown is asked only
        // while org.kde.ksmserver has an owner, because its startService would otherwise let the
        // bus launch it.
        if (!request.onlyWhileOwned.empty() &&
            !backend.HasOwner(request.bus, request.onlyWhileOwned))
            continue;
        const BusAnswer answer = backend.Ask(request);
        if (answer.accepted)
            return {PowerOffStatus::Accepted, "asked " + Named(request) + " to switch off"};
        if (MeansNotThere(answer.errorName))
            continue;
        // Refused, or no answer in time: it may still act on the request, so
        // nobody else is asked.
        const std::string error = answer.errorName.empty() ? "no answer" : answer.errorName;
        // Example: LockedDown with the message "Logout has been locked down" gives "... did not
        // take the request: org.gnome.SessionManager.LockedDown: Logout has been locked down". The
        // ": " is added only when there is a message.
        return {PowerOffStatus::Refused, Named(request) + " did not take the request: " + error +
                                             (answer.errorMessage.empty() ? "" : ": ") +
                                             answer.errorMessage};
    }
    // The returned text (errno's reason) ends the message.
    const std::string why = backend.RunSystemctl();
    return {PowerOffStatus::NothingToAsk,
            "no session manager or logind to ask, and systemctl could not start: " + why};
}
