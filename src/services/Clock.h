// The front end's monotonic clock: time since a fixed moment of its own,
// never going back (a change of the wall clock does not move it).
#pragma once

#include <chrono>

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::milliseconds Now() const = 0;
};
