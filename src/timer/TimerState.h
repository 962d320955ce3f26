// The one record of the running timer: the set time, the time left, the idle
// count and the phase flags, beside the values read from the settings file.
// The program has one, owned by its window `TForm1`; it is all zero, false
// and empty until `FormCreate` fills it.
#pragma once

#include "settings/SettingsValues.h"

#include <cstdint>

inline constexpr std::int32_t SecondsPerMinute = 60;

struct TimerState : SettingsValues {
    std::int32_t SetSeconds = 0;  // set time, a multiple of 60; 0 is "OFF"
    std::int32_t LeftSeconds = 0; // seconds left in the countdown
    std::int32_t PauseLeft = 0;   // idle seconds left before the setting is committed
    bool Running = false;         // counting down with the window hidden
    bool LastMinute = false;      // the final minute, window shown in red
};

// One second less. Below the smallest value the count goes on from the
// largest instead of overflowing, so any idle time read from the settings
// file (even the smallest number) keeps counting.
constexpr std::int32_t WrappingDecrement(std::int32_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) - 1u);
}
