// The Win32 input hook's translation of queued messages into the timer's
// inputs, built into the unit tests of the Windows build.
#include "platform/win32/Win32Input.h"

#include <gtest/gtest.h>

namespace {

// wParam of a wheel message: the distance (positive away from the user) in
// the high half, the buttons held in the low half.
WPARAM Wheel(int distance, WORD buttons = 0) {
    return MAKEWPARAM(buttons, static_cast<WORD>(static_cast<short>(distance)));
}

struct MessageCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    UserInput input;
};

TEST(Win32Input, QueuedMessagesBecomeTheTimersInputs) {
    const MessageCase cases[] = {
        {"up arrow", WM_KEYDOWN, VK_UP, UserInput::StepUp},
        {"right arrow", WM_KEYDOWN, VK_RIGHT, UserInput::StepUp},
        {"down arrow", WM_KEYDOWN, VK_DOWN, UserInput::StepDown},
        {"left arrow", WM_KEYDOWN, VK_LEFT, UserInput::StepDown},
        {"escape", WM_KEYDOWN, VK_ESCAPE, UserInput::Escape},
        {"other key", WM_KEYDOWN, 'A', UserInput::OtherKey},
        {"alt+up is a system key", WM_SYSKEYDOWN, VK_UP, UserInput::SystemKey},
        {"F10 is a system key", WM_SYSKEYDOWN, VK_F10, UserInput::SystemKey},
        {"mouse move", WM_MOUSEMOVE, 0, UserInput::Pointer},
        {"left button down", WM_LBUTTONDOWN, MK_LBUTTON, UserInput::Pointer},
        {"middle double click", WM_MBUTTONDBLCLK, 0, UserInput::Pointer},
        {"extra button", WM_XBUTTONDOWN, 0, UserInput::Other},
        {"wheel away", WM_MOUSEWHEEL, Wheel(120), UserInput::WheelUp},
        {"wheel away with a button held", WM_MOUSEWHEEL, Wheel(120, MK_LBUTTON),
         UserInput::WheelUp},
        {"wheel towards", WM_MOUSEWHEEL, Wheel(-120), UserInput::WheelDown},
        {"wheel zero counts as towards", WM_MOUSEWHEEL, 0, UserInput::WheelDown},
        {"wheel far away", WM_MOUSEWHEEL, Wheel(960), UserInput::WheelUp},
        {"other message", WM_PAINT, 0, UserInput::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InputFor(c.message, c.wParam), c.input) << c.name;
}

} // namespace
