// Dormo on Linux: a sleep timer that switches the computer off.
#include "AppIcon.h"
#include "DormoApp.h"
#include "TimerAccessibility.h"

#include "form/TForm1Definition.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>

namespace {

// The platform Qt would otherwise choose for itself on a Wayland session.
constexpr const char* PlatformVariable = "QT_QPA_PLATFORM";

// Where an X server is reachable (XWayland on a Wayland session), Dormo is an
// X11 client: only there are its place and "always on top" its own to set.
// Wayland stays the fallback when that server cannot be reached. A platform
// the user chose is left alone. True when the choice was made here.
bool PreferX11() {
    if (qEnvironmentVariableIsSet(PlatformVariable) || qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    return qputenv(PlatformVariable, QByteArrayLiteral("xcb;wayland"));
}

} // namespace

int main(int argc, char* argv[]) {
    const bool choseX11 = PreferX11();
    QApplication application(argc, argv);
    // Before any window exists: Qt keeps the interface it first made for one.
    InstallTimerAccessibility();
    // The commands Dormo starts choose their own platform.
    if (choseX11)
        qunsetenv(PlatformVariable);
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        std::fputs("Dormo: running as a native Wayland client: placement and staying on top are "
                   "the compositor's to decide\n",
                   stderr);
    const auto& title = TForm1Definition::ApplicationTitle;
    const QString name = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    QApplication::setApplicationName(name);
    QApplication::setApplicationDisplayName(name);
    QApplication::setWindowIcon(AppIcon());
    DormoApp dormo(application);
    return dormo.Run();
}
