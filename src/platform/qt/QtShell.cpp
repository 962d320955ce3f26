/*
 * Open and OpenWatched resolve the file through ProgramFor; a file that names no program goes to
 * OpenDocument instead. Parameters are split into words first, and a split that fails returns
 * false before anything starts.
 */
#include "QtShell.h"

#include "SpawnedProcess.h"
#include "launch/ShellWords.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <utility>

QString ProgramFor(const QString& file, const QString& ownDirectory) {
    // A name with a slash is a path: it is taken as given, relative to the working directory, and
    // must be an executable regular file.
    if (file.contains(QLatin1Char('/'))) {
        const QFileInfo info(file);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    // Beside Dormo first, as Windows looks in a program's own folder first:
    // the tools that come with it are found from a build tree too.
    const QString beside = QStandardPaths::findExecutable(file, {ownDirectory});
    return beside.isEmpty() ? QStandardPaths::findExecutable(file) : beside;
}

namespace {

QString ProgramNamed(const std::string& file) {
    return ProgramFor(QString::fromStdString(file), QCoreApplication::applicationDirPath());
}

} // namespace

bool QtShell::Open(const std::string& file, const std::string& parameters) {
    const QString program = ProgramNamed(file);
    // This also covers a path that exists but cannot run, such as a text file, which then opens as
    // a document.
    if (program.isEmpty())
        return OpenDocument(file);
    const auto words = SplitShellWords(parameters);
    if (!words)
        return false;
    QStringList arguments;
    for (const std::string& word : *words)
        arguments.append(QString::fromStdString(word));
    // No working directory: the program inherits the timer's own.
    return QProcess::startDetached(program, arguments);
}

WatchedStart QtShell::OpenWatched(const std::string& file, const std::string& parameters) {
    const QString program = ProgramNamed(file);
    if (program.isEmpty())
        return {OpenDocument(file), nullptr};
    const auto words = SplitShellWords(parameters);
    if (!words)
        return {false, nullptr};
    // The path goes over in the file system's local encoding; when no process comes back, the
    // start failed and the result says so.
    auto process = SpawnedProcess::Start(QFile::encodeName(program).toStdString(), *words);
    const bool started = process != nullptr;
    return {started, std::move(process)};
}

bool QtShell::OpenDocument(const std::string& file) {
    const QFileInfo document(QString::fromStdString(file));
    if (!document.exists())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(document.absoluteFilePath()));
}
