// The requests `dormo-poweroff` may send to switch the computer off, in the
// order it tries them: the desktop sessions' own power-off, which lets their
// applications ask to save unsaved work, then logind. Each names its bus,
// service, object, interface, method and arguments. Constant, lives forever.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

enum class PowerOffBus { Session, System };

struct PowerOffRequest {
    std::string_view who; // for messages
    PowerOffBus bus;
    std::string_view service;
    std::string_view path;
    std::string_view interface;
    std::string_view method;
    // The arguments' D-Bus types, "b" (boolean) or "i" (32-bit integer), one
    // letter each, and their values in the same order.
    std::string_view signature = "";
    std::array<std::int32_t, 3> values = {};
    // Whether the bus may start the service to deliver the request.
    bool startService = false;
    // Asked only while this name has an owner (empty: always).
    std::string_view onlyWhileOwned = "";
};

inline constexpr std::array<PowerOffRequest, 5> PowerOffRequests{{
    // GNOME's session manager; MATE's and Cinnamon's take its name. It shows
    // the end-session dialog, which switches off by itself after a minute or
    // lists the applications that hold it up.
    {.who = "the GNOME session manager",
     .bus = PowerOffBus::Session,
     .service = "org.gnome.SessionManager",
     .path = "/org/gnome/SessionManager",
     .interface = "org.gnome.SessionManager",
     .method = "Shutdown"},
    // KDE Plasma 5.25 and later: the bus starts this service on demand, so it
    // is asked only while Plasma's session manager runs.
    {.who = "KDE Plasma",
     .bus = PowerOffBus::Session,
     .service = "org.kde.Shutdown",
     .path = "/Shutdown",
     .interface = "org.kde.Shutdown",
     .method = "logoutAndShutdown",
     .startService = true,
     .onlyWhileOwned = "org.kde.ksmserver"},
    // Older Plasma: no confirmation, halt, now.
    {.who = "the KDE session manager",
     .bus = PowerOffBus::Session,
     .service = "org.kde.ksmserver",
     .path = "/KSMServer",
     .interface = "org.kde.KSMServerInterface",
     .method = "logout",
     .signature = "iii",
     .values = {0, 2, 2}},
    // Xfce, saving the session as its own logout does unless told to be fast.
    {.who = "the Xfce session manager",
     .bus = PowerOffBus::Session,
     .service = "org.xfce.SessionManager",
     .path = "/org/xfce/SessionManager",
     .interface = "org.xfce.Session.Manager",
     .method = "Shutdown",
     .signature = "b",
     .values = {1}},
    // No session manager: logind, without asking for a password (nobody is
    // there to give one).
    {.who = "logind",
     .bus = PowerOffBus::System,
     .service = "org.freedesktop.login1",
     .path = "/org/freedesktop/login1",
     .interface = "org.freedesktop.login1.Manager",
     .method = "PowerOff",
     .signature = "b",
     .values = {0},
     .startService = true},
}};
