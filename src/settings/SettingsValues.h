// The values the settings file gives the timer: the idle time, the ring of
// times, test mode and the two commands. Loading the settings fills them one
// by one, in the order the keys are read; the program's `TimerState` holds
// them for the whole run.
#pragma once

#include <cstdint>
#include <string>

struct SettingsValues {
    std::int32_t TimePause = 0;   // idle seconds allowed
    std::int32_t TimeMaximum = 0; // largest settable time in minutes
    std::int32_t TimeStep = 0;    // minutes per step
    bool TestMode = false;        // one-minute steps up to ten minutes
    std::string FileName1;        // command 1, started a minute before the end
    std::string FileName2;        // command 2, started at the end
    std::string Param1;
    std::string Param2;
};
