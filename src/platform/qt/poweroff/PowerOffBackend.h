// What switching off needs from the system: the two D-Bus buses, and
// `systemctl poweroff` where no bus can be used. `DBusPowerOffBackend` is the
// real one; the tests use a scripted one. Owned by the caller of
// `RequestPowerOff` for the length of that call.
#pragma once

#include "PowerOffRequest.h"

#include <string>
#include <string_view>

// A bus's answer to a request: accepted, or the error it named.
struct BusAnswer {
    bool accepted = false;
    std::string errorName;
    std::string errorMessage;
};

class PowerOffBackend {
public:
    PowerOffBackend() = default;
    PowerOffBackend(const PowerOffBackend&) = delete;
    PowerOffBackend& operator=(const PowerOffBackend&) = delete;
    virtual ~PowerOffBackend() = default;

    virtual bool Connected(PowerOffBus bus) = 0;
    virtual bool HasOwner(PowerOffBus bus, std::string_view name) = 0;
    // Sends the request once and waits for its answer.
    virtual BusAnswer Ask(const PowerOffRequest& request) = 0;
    // Runs `systemctl poweroff` in place of this process; returns only when
    // it could not, with the reason.
    virtual std::string RunSystemctl() = 0;
};
