// Where the window goes when the settings place it: a window that meets any
// monitor, even by one pixel, stays exactly where the settings put it; one
// that meets none (a monitor unplugged since, a laptop undocked) goes onto
// the work area of the nearest monitor, moved no further than it takes to
// lie inside it. Pure arithmetic, in 64 bits: the settings may name any
// position that fits in 32.
#pragma once

#include "services/Screen.h"

#include <cstdint>
#include <vector>

struct WindowPosition {
    std::int32_t left = 0;
    std::int32_t top = 0;
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

// The position for a window of `width` by `height` asked for at `asked`.
// Without any monitor known the window stays where it was asked for.
WindowPosition PlaceOnAMonitor(WindowPosition asked, int width, int height,
                               const std::vector<Monitor>& monitors);
