/*
 * Drives one activation request through a small state machine fed by Qt's native event filter.
 * Activate records the window and startup id, makes sure the window reports property and structure
 * events, and reaches Stamp either at once or on the window's MapNotify. Stamp sets the startup id
 * and makes an empty property append, whose PropertyNotify carries the server's timestamp.
 * RequestActivation sends _NET_ACTIVE_WINDOW with that time, removes the property, and tells the
 * launcher the start is complete. Only one window is tracked: a later Activate replaces the
 * earlier one's state.
 */
#include "X11Activation.h"

#include "X11Display.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

// _NET_ACTIVE_WINDOW's source indication: a request from the application.
constexpr uint32_t FromApplication = 1;
// WM_HINTS: nine 32-bit fields, the first of them the flags.
constexpr uint32_t WmHintsFields = 9;
// Bit 8 of the WM_HINTS flags field is the ICCCM urgency hint.
constexpr uint32_t UrgencyHint = 1U << 8;
// A startup notification message travels in pieces of 20 bytes.
constexpr std::size_t StartupInfoPiece = 20;

} // namespace

// Null on a non-xcb platform, without Qt's X11 connection, or when the screen number exceeds the
// server's list of roots.
std::unique_ptr<X11Activation> X11Activation::ForThisProgram() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const std::optional<X11Display> x11 = ThisProgramsX11Display();
    if (!x11)
        return nullptr;
    xcb_connection_t* connection = x11->connection;
    // The root window of the screen the connection was made to.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Screen 1 advances once past the first root; an index past the end leaves rem at 0.
    for (int i = 0; i < x11->screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return nullptr;
    return std::make_unique<X11Activation>(connection, screens.data->root);
}

X11Activation::X11Activation(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root),
      activeWindow_(X11Atom(connection, "_NET_ACTIVE_WINDOW")),
      startupIdAtom_(X11Atom(connection, "_NET_STARTUP_ID")),
      utf8String_(X11Atom(connection, "UTF8_STRING")),
      startupInfoBegin_(X11Atom(connection, "_NET_STARTUP_INFO_BEGIN")),
      startupInfo_(X11Atom(connection, "_NET_STARTUP_INFO")),
      stampAtom_(X11Atom(connection, "_DORMO_ACTIVATION_TIME")) {
    // The filter is installed at construction, so an application object must already exist.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11Activation::~X11Activation() {
    // The application may already be gone when this object is destroyed.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

void X11Activation::Activate(QWindow& window, const QByteArray& startupId) {
    window_ = static_cast<xcb_window_t>(window.winId());
    startupId_ = startupId;
    // The window's property changes and its mapping must reach this program;
    // Qt asks for both, and whatever else it asks for is kept.
    const auto attributes = Owned(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window_), nullptr));
    // When the window's attributes cannot be read, the step goes to None, abandoning any
    // activation still pending.
    if (!attributes) {
        step_ = Step::None;
        return;
    }
    constexpr uint32_t needed = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if ((attributes->your_event_mask & needed) != needed) {
        // OR-ing in the needed bits keeps every bit Qt already selected.
        const uint32_t mask = attributes->your_event_mask | needed;
        xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
    }
    // A window manager activates only a window that it has mapped.
    if (attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
        Stamp();
    } else {
        // The flush sends the mask change before the map, so the MapNotify is not missed.
        step_ = Step::AwaitingMap;
        xcb_flush(connection_);
    }
}

void X11Activation::Stamp() {
    // Format 8 makes the length a count of bytes.
    if (!startupId_.isEmpty())
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, startupIdAtom_,
                            utf8String_, 8, static_cast<uint32_t>(startupId_.size()),
                            startupId_.constData());
    // Appending nothing changes nothing but still tells the server's time.
    xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, stampAtom_, XCB_ATOM_CARDINAL,
                        32, 0, nullptr);
    // The filter waits for the PropertyNotify that this append produces.
    step_ = Step::AwaitingStamp;
    xcb_flush(connection_);
}

void X11Activation::RequestActivation(xcb_timestamp_t time) {
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window_;
    request.type = activeWindow_;
    // data32[2] names no window as the requester's currently active one.
    request.data.data32[0] = FromApplication;
    request.data.data32[1] = time;
    request.data.data32[2] = XCB_WINDOW_NONE;
    // Sent to the root with the substructure masks, the way EWMH clients address the window
    // manager.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    // The deletion's own PropertyNotify has state Deleted and arrives after the step is None, so
    // the filter ignores it.
    xcb_delete_property(connection_, window_, stampAtom_);
    // CompleteStartup sends without flushing; the flush below sends its pieces too.
    if (!startupId_.isEmpty())
        CompleteStartup();
    step_ = Step::None;
    xcb_flush(connection_);
}

// The launcher shows the start as going on until it hears that it is
// complete; the later copy that it started ends without a window to say so.
void X11Activation::CompleteStartup() {
    // Quotes and backslashes are escaped: an id a"b becomes remove: ID=a\"b.
    QByteArray message = "remove: ID=";
    for (const char c : startupId_) {
        if (c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    // The terminating NUL is sent too. A 35-byte message goes as 20 bytes in a BEGIN piece and 15
    // in a following piece, the rest zero from the initialisation.
    message += '\0';
    for (qsizetype offset = 0; offset < message.size();
         offset += static_cast<qsizetype>(StartupInfoPiece)) {
        xcb_client_message_event_t piece{};
        piece.response_type = XCB_CLIENT_MESSAGE;
        piece.format = 8;
        piece.window = window_;
        piece.type = offset == 0 ? startupInfoBegin_ : startupInfo_;
        const qsizetype length =
            std::min(message.size() - offset, static_cast<qsizetype>(StartupInfoPiece));
        std::memcpy(piece.data.data8, message.constData() + offset,
                    static_cast<std::size_t>(length));
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&piece));
    }
}

void X11Activation::SetUrgent(QWindow& window, bool urgent) {
    const auto window_id = static_cast<xcb_window_t>(window.winId());
    const auto reply =
        Owned(xcb_get_property_reply(connection_,
                                     xcb_get_property(connection_, 0, window_id, XCB_ATOM_WM_HINTS,
                                                      XCB_ATOM_WM_HINTS, 0, WmHintsFields),
                                     nullptr));
    std::array<uint32_t, WmHintsFields> hints{};
    // A missing or non-32-bit property leaves every hint zero, so only the urgency flag ends up
    // set.
    if (reply && reply->format == 32) {
        // The value length is in bytes; fewer than nine fields leave the rest zero, and more are
        // cut at nine.
        const int fields = xcb_get_property_value_length(reply.get()) / 4;
        std::memcpy(hints.data(), xcb_get_property_value(reply.get()),
                    static_cast<std::size_t>(std::min<int>(fields, WmHintsFields)) * 4);
    }
    const uint32_t flags = urgent ? hints[0] | UrgencyHint : hints[0] & ~UrgencyHint;
    // Nothing is written when the flag already has the wanted value.
    if (flags == hints[0])
        return;
    hints[0] = flags;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_id, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, WmHintsFields, hints.data());
    xcb_flush(connection_);
}

bool X11Activation::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    // Nothing pending, or a non-X11 event, passes straight through.
    if (step_ == Step::None || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking off the high bit lets events delivered through SendEvent match as well.
    switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY:
        if (step_ == Step::AwaitingMap &&
            reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window_)
            Stamp();
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (step_ == Step::AwaitingStamp && change->window == window_ &&
            change->atom == stampAtom_ && change->state == XCB_PROPERTY_NEW_VALUE)
            RequestActivation(change->time);
        break;
    }
    default:
        break;
    }
    // Qt sees every event as well.
    return false;
}
