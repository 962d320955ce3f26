// Bringing a window of the program to the foreground. Windows gives the
// foreground only to the process the user works in (or one it allowed), so a
// timer counting down in the background is refused while the user types in
// another program: its window still comes up on top, but the keyboard stays
// where it was. Where the foreground is refused, the window's taskbar button
// asks for attention until the user comes to it; nothing takes the focus
// against the system's rules. The system calls come in as a table, so that a
// test can make them refuse.
#pragma once

#include <windows.h>

struct ForegroundCalls {
    BOOL(WINAPI* setForegroundWindow)(HWND);
    HWND(WINAPI* getForegroundWindow)();
    BOOL(WINAPI* flashWindowEx)(PFLASHWINFO);
};

inline const ForegroundCalls SystemForegroundCalls{SetForegroundWindow, GetForegroundWindow,
                                                   FlashWindowEx};

// The flash of a refusal: the taskbar button only (the window has no caption
// to flash), until the window comes to the foreground, at the system's rate.
inline FLASHWINFO AttentionFlash(HWND window) {
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = window;
    flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
    return flash;
}

// Asks for the foreground for `window`; true when it has it. A refusal (the
// call fails, or another window is still the foreground one) flashes the
// window's taskbar button instead.
inline bool BringToForeground(HWND window, const ForegroundCalls& calls = SystemForegroundCalls) {
    if (calls.setForegroundWindow(window) != FALSE && calls.getForegroundWindow() == window)
        return true;
    FLASHWINFO flash = AttentionFlash(window);
    calls.flashWindowEx(&flash);
    return false;
}
