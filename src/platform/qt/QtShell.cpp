#include "QtShell.h"

#include "launch/ShellWords.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

QString ProgramFor(const QString& file, const QString& ownDirectory) {
    if (file.contains(QLatin1Char('/'))) {
        const QFileInfo info(file);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    // Beside Dormo first, as Windows looks in a program's own folder first:
    // the tools that come with it are found from a build tree too.
    const QString beside = QStandardPaths::findExecutable(file, {ownDirectory});
    return beside.isEmpty() ? QStandardPaths::findExecutable(file) : beside;
}

bool QtShell::Open(const std::string& file, const std::string& parameters) {
    const QString name = QString::fromStdString(file);
    const QString program = ProgramFor(name, QCoreApplication::applicationDirPath());
    if (!program.isEmpty()) {
        const auto words = SplitShellWords(parameters);
        if (!words)
            return false;
        QStringList arguments;
        for (const std::string& word : *words)
            arguments.append(QString::fromStdString(word));
        // No working directory: the program inherits the timer's own.
        return QProcess::startDetached(program, arguments);
    }
    return OpenDocument(file);
}

bool QtShell::OpenDocument(const std::string& file) {
    const QFileInfo document(QString::fromStdString(file));
    if (!document.exists())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(document.absoluteFilePath()));
}
