// The X11 connection Qt made for this program, and the number of the screen
// it was made to (DISPLAY's): what the calls Qt does not offer start from.
#pragma once

#include <xcb/xcb.h>

#include <optional>

struct X11Display {
    xcb_connection_t* connection;
    int screen;
};

// None where the program does not run on X11.
std::optional<X11Display> ThisProgramsX11Display();
