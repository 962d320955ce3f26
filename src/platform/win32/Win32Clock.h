// The monotonic clock on Windows: the performance counter, which never goes
// back, in milliseconds. Used by the tickers' schedules and by the launcher's
// watch of a started command; owned by WinMain.
#pragma once

#include "services/Clock.h"

#include <windows.h>

#include <chrono>

inline std::chrono::milliseconds MonotonicNow() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    const long long perSecond = frequency.QuadPart;
    const long long ticks = counter.QuadPart;
    return std::chrono::milliseconds{ticks / perSecond * 1000 +
                                     ticks % perSecond * 1000 / perSecond};
}

class Win32Clock final : public Clock {
public:
    std::chrono::milliseconds Now() const override { return MonotonicNow(); }
};
