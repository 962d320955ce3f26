// The screens: the primary one's size in pixels and its dots per inch, and
// every monitor's rectangle with its work area, in the units the window is
// placed in.
#pragma once

#include <vector>

// A rectangle on the desktop; `right` and `bottom` lie just outside it.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// A monitor: all of it, and its work area (without the taskbars and docks).
struct Monitor {
    ScreenRect area;
    ScreenRect workArea;
};

class Screen {
public:
    virtual ~Screen() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int PixelsPerInch() const = 0;
    // Every monitor of the desktop; empty where the system does not tell.
    virtual std::vector<Monitor> Monitors() const { return {}; }
};
