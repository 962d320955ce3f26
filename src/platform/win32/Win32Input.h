// The Win32 input hook's translation: a message from the program's queue as
// the timer's own input. Arrow keys step, Escape commits, other key-down
// messages only keep the window open; the system key-down message (F10, or a
// key held with Alt) is ignored. Mouse messages from the move up to the middle
// button's double click keep the window open. The wheel's distance sits in
// the high half of wParam, so the sign of the whole word gives the direction;
// no distance counts as towards the user. Pure: no state, no system call.
#pragma once

#include "timer/UserInput.h"

#include <windows.h>

#include <cstdint>

inline UserInput InputFor(UINT message, WPARAM wParam) {
    if (message == WM_KEYDOWN) {
        switch (wParam) {
        case VK_UP:
        case VK_RIGHT:
            return UserInput::StepUp;
        case VK_DOWN:
        case VK_LEFT:
            return UserInput::StepDown;
        case VK_ESCAPE:
            return UserInput::Escape;
        default:
            return UserInput::OtherKey;
        }
    }
    if (message == WM_SYSKEYDOWN)
        return UserInput::SystemKey;
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK)
        return UserInput::Pointer;
    if (message == WM_MOUSEWHEEL)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(wParam)) > 0
                   ? UserInput::WheelUp
                   : UserInput::WheelDown;
    return UserInput::Other;
}
