// Keeps Windows from sleeping on its idle timeout while the countdown runs:
// the constructor asks for the system to stay awake, the destructor clears
// the request. The display may still turn off, and a sleep the user asks for
// still happens. Held by the countdown ticker exactly while it runs.
#pragma once

#include <windows.h>

class KeepAwake {
public:
    KeepAwake() { SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED); }
    ~KeepAwake() { SetThreadExecutionState(ES_CONTINUOUS); }
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;
};
