// How a number of seconds reads on the big label: the caption and its colour,
// in the Setting mode (whole minutes) or the countdown mode (minutes rounded
// up, the last minute in seconds and red), and the same in words for a screen
// reader.
#pragma once

#include "services/Rgb.h"

#include <cstdint>
#include <string>
#include <string_view>

struct TimeDisplay {
    std::string caption;
    Rgb color;
    friend bool operator==(const TimeDisplay&, const TimeDisplay&) = default;
};

TimeDisplay DisplayFor(std::int32_t seconds, bool countdown);

// The big label's accessible name: what its caption shows, in words, with
// the number as drawn ("30 minutes set", "59 seconds left", "Timer off").
std::string SpokenCaption(std::int32_t seconds, bool countdown);

// What a screen reader is told, once, as the final minute begins.
inline constexpr std::string_view FinalMinuteAlert = "One minute left";

// `LeftSeconds` as minutes and seconds for `Label2`: 4995 gives "83:15".
std::string MinutesSecondsText(std::int32_t seconds);
