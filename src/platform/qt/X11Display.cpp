/*
 * Gets the xcb connection Qt opened, paired with the screen number DISPLAY names, or nothing when
 * Qt is not on X11. It also interns an atom by name, waiting for the server's reply.
 */
#include "X11Display.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>

std::optional<X11Display> ThisProgramsX11Display() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // With a null name this parses DISPLAY; when it returns zero (failure), screen falls back to
    // 0. The parsed host is not needed, only freed.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    return X11Display{connection, screen};
}

xcb_atom_t X11Atom(xcb_connection_t* connection, std::string_view name) {
    const auto reply = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
        nullptr));
    // A failed request yields a null reply, which maps to XCB_ATOM_NONE.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}
