// "Open" on Linux: a file that names a program (a path with the run bit, or a
// name found beside the running program or on PATH) is started detached with
// its parameters split like shell words; anything else is opened with the
// desktop's default application, as `OpenDocument` opens any file. True when
// the program started or the document opened. A watched start starts the
// program as a child in a session of its own, to read its exit status.
// Owned by the front end.
#pragma once

#include "services/Shell.h"

#include <QString>

// The program that `file` names: a path that can run, or a bare name found in
// `ownDirectory` first (the tools that come with Dormo, as in a build tree),
// then on PATH. Empty when it names none.
QString ProgramFor(const QString& file, const QString& ownDirectory);

class QtShell final : public Shell {
public:
    bool Open(const std::string& file, const std::string& parameters) override;
    WatchedStart OpenWatched(const std::string& file, const std::string& parameters) override;
    bool OpenDocument(const std::string& file) override;
    // None of its own: the settings file is opened as a document.
    std::string TextEditor() const override { return {}; }
};
