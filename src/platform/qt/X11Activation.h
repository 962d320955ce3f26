// Bringing the timer window forward under an X11 window manager (XWayland on
// GNOME and KDE included). Window managers that prevent focus stealing
// compare an activation request's time with the user's last input in the
// focused application, so the request carries the X server's time of now,
// read back from a property change on the window itself; a launcher's
// startup id is set on the window first, which some of them (GNOME's) honour
// as well. Also the window's urgency hint, for when the request is refused.
// Made by the timer window when the program runs on X11, and kept as long.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <xcb/xcb.h>

#include <memory>

class QWindow;

class X11Activation final : public QAbstractNativeEventFilter {
public:
    // Null unless the program is an X11 client.
    static std::unique_ptr<X11Activation> ForThisProgram();
    // On Qt's own connection to the server, whose events it watches.
    X11Activation(xcb_connection_t* connection, xcb_window_t root);
    X11Activation(const X11Activation&) = delete;
    X11Activation& operator=(const X11Activation&) = delete;
    ~X11Activation() override;

    // Asks the window manager to make `window` the active window as soon as
    // it is mapped, with `startupId` (when not empty) set on it first and the
    // launcher told that the start it stands for is complete.
    void Activate(QWindow& window, const QByteArray& startupId);
    // Sets or clears the urgency hint: the window asks for the user's attention.
    void SetUrgent(QWindow& window, bool urgent);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void Stamp();
    void RequestActivation(xcb_timestamp_t time);
    void CompleteStartup();

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_atom_t activeWindow_;
    xcb_atom_t startupIdAtom_;
    xcb_atom_t utf8String_;
    xcb_atom_t startupInfoBegin_;
    xcb_atom_t startupInfo_;
    xcb_atom_t stampAtom_; // the property whose change tells the time
    // The window waiting to be activated, and where it stands.
    xcb_window_t window_ = XCB_WINDOW_NONE;
    QByteArray startupId_;
    enum class Step { None, AwaitingMap, AwaitingStamp } step_ = Step::None;
};
