// Switching off through the desktop session: asks the first session manager
// on the session bus to power off as its own menu does, logind where there is
// none, and `systemctl poweroff` where no bus answers at all. A session or
// logind that answers with an error has refused: nothing else is asked, so
// that unsaved work is never lost behind the session's back. A pure procedure
// over a `PowerOffBackend`; `dormo-poweroff` is its program.
#pragma once

#include "PowerOffBackend.h"

#include <string>
#include <string_view>

// The program's exit statuses.
namespace PowerOffStatus {
inline constexpr int Accepted = 0;     // a session manager or logind took the request
inline constexpr int Refused = 1;      // one answered with an error, or not in time
inline constexpr int NothingToAsk = 2; // no session manager, no logind, no systemctl
inline constexpr int WrongUsage = 64;  // arguments it does not take
} // namespace PowerOffStatus

struct PowerOffResult {
    int status = PowerOffStatus::NothingToAsk;
    std::string message; // one line: what was asked, or why it failed
};

// Whether an error means that nobody was asked: no owner of the name, or no
// such object, interface or method, or a service that could not be started.
bool MeansNotThere(std::string_view errorName);

// Tries the requests in order. Returns only where `systemctl poweroff` could
// not take this process's place, or where a bus answered.
PowerOffResult RequestPowerOff(PowerOffBackend& backend);
