// dormo-poweroff: switches the computer off through the desktop session, so
// that applications with unsaved work can ask to save it. Dormo's default
// command 2 on Linux.
#include "DBusPowerOffBackend.h"
#include "PowerOff.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* Usage =
    "Usage: dormo-poweroff\n"
    "Asks the desktop session to switch the computer off as its own menu does, so that\n"
    "applications can ask to save unsaved work (GNOME, MATE, Cinnamon, KDE Plasma, Xfce).\n"
    "Without a session manager it asks logind; without D-Bus it runs \"systemctl poweroff\".\n"
    "Exit status: 0 when the request was accepted, 1 when it was refused or not answered,\n"
    "2 when nothing could be asked.\n";

void Say(std::FILE* stream, const std::string& line) {
    std::fprintf(stream, "dormo-poweroff: %s\n", line.c_str());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Usage, stdout);
        return PowerOffStatus::Accepted;
    }
    if (argc > 1) {
        std::fputs(Usage, stderr);
        return PowerOffStatus::WrongUsage;
    }
    // QtDBus wants an application object, even for blocking calls.
    const QCoreApplication application(argc, argv);
    DBusPowerOffBackend backend;
    const PowerOffResult result = RequestPowerOff(backend);
    Say(result.status == PowerOffStatus::Accepted ? stdout : stderr, result.message);
    return result.status;
}
