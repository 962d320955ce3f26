// What a later copy hands to the running one when it asks it to come back:
// the tokens that a launcher gave the later copy, which a window system may
// require before it lets the running copy take the keyboard. On Wayland the
// activation token (XDG_ACTIVATION_TOKEN); on X11 the startup id
// (DESKTOP_STARTUP_ID). Read from the environment once, before Qt starts
// (Qt's X11 platform takes the startup id for itself), and sent as one line
// over the single-instance socket. A plain value, copied freely.
#pragma once

#include <QByteArray>

#include <optional>

struct ComeBackRequest {
    QByteArray activationToken; // empty: none
    QByteArray startupId;       // empty: none

    // This process's own, from its environment; a value that cannot travel
    // on the line (blanks, control characters, too long) is left out.
    static ComeBackRequest FromEnvironment();

    // The line a later copy sends, without its end of line.
    QByteArray Line() const;
    // The request on a received line, or nothing when the line is not one.
    // A value that cannot travel is left out; the request still counts.
    static std::optional<ComeBackRequest> Parse(const QByteArray& line);

    // Longer than any launcher's token or startup id.
    static constexpr qsizetype MaxValueLength = 1024;
    // No line of a request grows past this.
    static constexpr qsizetype MaxLineLength = 2 * MaxValueLength + 64;

    bool operator==(const ComeBackRequest&) const = default;
};
