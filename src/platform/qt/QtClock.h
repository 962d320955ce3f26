// The monotonic clock on Linux: Qt's elapsed timer, started with the front
// end. Owned by the front end's main object.
#pragma once

#include "services/Clock.h"

#include <QElapsedTimer>

#include <chrono>

class QtClock final : public Clock {
public:
    QtClock() { timer_.start(); }
    std::chrono::milliseconds Now() const override {
        return std::chrono::milliseconds{timer_.elapsed()};
    }

private:
    QElapsedTimer timer_;
};
