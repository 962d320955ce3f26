// The Win32 front end's decisions about its window that Wine cannot show:
// the taskbar flash when the foreground is refused, and the rebuild at the
// window's own DPI. Built into the unit tests of the Windows build.
#include "platform/win32/Win32Dpi.h"
#include "platform/win32/Win32Foreground.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

HWND const Ours = reinterpret_cast<HWND>(0x1234);
HWND const Theirs = reinterpret_cast<HWND>(0x5678);

// What the faked system calls answer and what they were asked.
struct FakeSystem {
    BOOL granted = TRUE;
    HWND foreground = nullptr;
    std::vector<FLASHWINFO> flashes;
};
FakeSystem fake;

BOOL WINAPI FakeSetForegroundWindow(HWND window) {
    if (fake.granted != FALSE)
        fake.foreground = window;
    return fake.granted;
}
HWND WINAPI FakeGetForegroundWindow() {
    return fake.foreground;
}
// Another program's window took the foreground back at once.
HWND WINAPI TheirForegroundWindow() {
    return Theirs;
}
BOOL WINAPI FakeFlashWindowEx(PFLASHWINFO flash) {
    fake.flashes.push_back(*flash);
    return TRUE;
}
const ForegroundCalls Faked{FakeSetForegroundWindow, FakeGetForegroundWindow, FakeFlashWindowEx};

struct ForegroundCase {
    const char* name;
    BOOL granted;
    bool stolenBack; // another window is the foreground right after the call
    bool flashes;
};

TEST(Win32Foreground, ARefusedForegroundFlashesTheTaskbarButton) {
    const ForegroundCase cases[] = {
        {"granted", TRUE, false, false},
        {"refused: the call fails", FALSE, false, true},
        {"granted, but another window is the foreground after it", TRUE, true, true},
    };
    for (const ForegroundCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake = {c.granted, Theirs, {}};
        ForegroundCalls calls = Faked;
        if (c.stolenBack)
            calls.getForegroundWindow = TheirForegroundWindow;
        EXPECT_EQ(BringToForeground(Ours, calls), !c.flashes);
        ASSERT_EQ(fake.flashes.size(), c.flashes ? 1u : 0u);
        if (!c.flashes)
            continue;
        const FLASHWINFO& flash = fake.flashes[0];
        EXPECT_EQ(flash.cbSize, sizeof(FLASHWINFO));
        EXPECT_EQ(flash.hwnd, Ours);
        // The taskbar button, until the window comes to the foreground.
        EXPECT_EQ(flash.dwFlags, static_cast<DWORD>(FLASHW_TRAY | FLASHW_TIMERNOFG));
    }
}

TEST(Win32Dpi, TheWindowIsRebuiltAtItsOwnDpiWhereItDiffers) {
    struct Case {
        const char* name;
        int builtAt;
        UINT windowDpi;
        std::optional<int> rebuildAt;
    };
    const Case cases[] = {
        {"the same", 96, 96, std::nullopt},
        {"scale raised since sign-in", 96, 144, 144},
        {"scale lowered since sign-in", 144, 120, 120},
        {"older Windows cannot tell", 144, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DpiToRebuildAt(c.builtAt, c.windowDpi), c.rebuildAt);
    }
}

TEST(Win32Dpi, TheLookupFindsGetDpiForWindow) {
    // Loaded as in Dormo.exe, which imports it; this test program does not.
    ASSERT_NE(LoadLibraryA("user32.dll"), nullptr);
    // Windows 10 1607 and later have it, and so has Wine.
    EXPECT_NE(GetDpiForWindowFound(), nullptr);
}

} // namespace
