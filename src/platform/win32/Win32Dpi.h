// The DPI a window actually has. A per-monitor-aware program is sized at the
// system DPI (GetDeviceCaps), the primary monitor's at sign-in; after the
// user changed the scale, or on another monitor, its window has another DPI
// from the start, and no WM_DPICHANGED tells it so. GetDpiForWindow says
// which (Windows 10 1607 and later); it is looked up at run time, so that
// older Windows still start the program.
#pragma once

#include <windows.h>

#include <optional>

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);

// GetDpiForWindow where the system has it; null on older Windows.
inline GetDpiForWindowCall GetDpiForWindowFound() {
    static const auto found = [] {
        HMODULE user32 = GetModuleHandleA("user32.dll");
        FARPROC call = user32 != nullptr ? GetProcAddress(user32, "GetDpiForWindow") : nullptr;
        // The system's own way to call what GetProcAddress found.
        return reinterpret_cast<GetDpiForWindowCall>(reinterpret_cast<void*>(call));
    }();
    return found;
}

// The window's DPI; 0 where the system cannot tell.
inline UINT WindowDpi(HWND window) {
    const GetDpiForWindowCall getDpiForWindow = GetDpiForWindowFound();
    return getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
}

// The DPI to rebuild a window at that was built at `builtAt` and has
// `windowDpi`; nothing when they agree or the window's DPI is not known.
inline std::optional<int> DpiToRebuildAt(int builtAt, UINT windowDpi) {
    if (windowDpi == 0 || static_cast<int>(windowDpi) == builtAt)
        return std::nullopt;
    return static_cast<int>(windowDpi);
}
