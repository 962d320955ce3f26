// The X11 connection Qt made for this program, and the number of the screen
// it was made to (DISPLAY's): what the calls Qt does not offer start from;
// with the two things each such call needs, a reply's owner and an atom.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

struct X11Display {
    xcb_connection_t* connection;
    int screen;
};

// None where the program does not run on X11.
std::optional<X11Display> ThisProgramsX11Display();

// An xcb reply, freed with the pointer (null where the request failed).
template <typename Reply> using X11Reply = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> X11Reply<Reply> Owned(Reply* reply) {
    return X11Reply<Reply>(reply, &std::free);
}

// The atom of `name`, made where the server has none yet; XCB_ATOM_NONE
// where the request failed.
xcb_atom_t X11Atom(xcb_connection_t* connection, std::string_view name);
