// The real `PowerOffBackend`: requests go over the session and system buses
// with QtDBus, blocking until answered, and `systemctl poweroff` replaces the
// process. Needs a QCoreApplication; lives as long as `dormo-poweroff` runs.
#pragma once

#include "PowerOffBackend.h"

class DBusPowerOffBackend final : public PowerOffBackend {
public:
    bool Connected(PowerOffBus bus) override;
    bool HasOwner(PowerOffBus bus, std::string_view name) override;
    BusAnswer Ask(const PowerOffRequest& request) override;
    std::string RunSystemctl() override;
};
