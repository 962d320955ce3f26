/*
 * Chooses where the settings file lives. A file already present beside the executable wins.
 * Otherwise the file goes in a "dormo" folder under the configuration home. PrepareSettingsFile
 * passes in Qt's generic config location and the running executable's path, then creates the
 * chosen file's folder.
 */
#include "SettingsLocation.h"

#include "settings/SettingsPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
constexpr char ConfigFolder[] = "dormo";
} // namespace

std::string SettingsFilePath(const std::string& executablePath, const std::string& configHome) {
    std::string beside = SettingsPathBeside(executablePath, "/");
    if (QFileInfo(QString::fromStdString(beside)).isFile())
        return beside;
    std::string path = configHome;
    // A missing trailing slash is added, so "/home/u/.config" and "/home/u/.config/" give the same
    // path, while an empty home gives a path under "/".
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + ConfigFolder + '/' + std::string(SettingsFileName);
}

std::string PrepareSettingsFile() {
    const QString configHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    std::string path = SettingsFilePath(QCoreApplication::applicationFilePath().toStdString(),
                                        configHome.toStdString());
    // A directory that cannot be made shows up as the settings' own write error.
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    return path;
}
