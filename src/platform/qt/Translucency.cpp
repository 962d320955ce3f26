/*
 * Reports whether translucent pixels will be blended. Every Wayland platform name counts; xcb
 * counts only when some client owns the compositing-manager selection for this program's screen;
 * any other platform does not.
 */
#include "Translucency.h"

#include "X11Display.h"

#include <QByteArray>
#include <QGuiApplication>

#include <optional>

namespace {

// An X11 compositing manager owns the selection _NET_WM_CM_S<screen>.
bool X11CompositorRuns() {
    const std::optional<X11Display> x11 = ThisProgramsX11Display();
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection;
    // For screen 0 this is "_NET_WM_CM_S0".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11->screen);
    const xcb_atom_t selection = X11Atom(connection, name.toStdString());
    if (selection == XCB_ATOM_NONE)
        return false;
    // A failed query yields no reply and counts as no compositor.
    const auto owner = Owned(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace

bool TranslucencyShown() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    return platform == QLatin1String("xcb") && X11CompositorRuns();
}
