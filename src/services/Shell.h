// The operating system's shell: carries out "open" on a file with parameters.
#pragma once

#include "services/ProcessWatch.h"

#include <memory>
#include <string>

// What a watched start gave: whether the shell started the file, and the
// process it started, where there is one to watch (none for a document that
// an application already running opened).
struct WatchedStart {
    bool started = false;
    std::unique_ptr<ProcessWatch> process;
};

class Shell {
public:
    virtual ~Shell() = default;

    // Opens a program or document, parameters passed as one string, in a
    // normal window; does not wait. True when it started, false when the
    // shell refused.
    virtual bool Open(const std::string& file, const std::string& parameters) = 0;
    // Opens as Open does and hands back the process started, to be watched
    // for its end. The process outlives the watch and the program.
    virtual WatchedStart OpenWatched(const std::string& file, const std::string& parameters) {
        return {Open(file, parameters), nullptr};
    }
    // Opens a file as a document in the desktop's application for it, even
    // when the file could also be run as a program. True when it opened.
    virtual bool OpenDocument(const std::string& file) { return Open(file, {}); }
    // The text editor that opens the settings file, given the file's path in
    // double quotes as its parameters. Empty: open the settings file itself with the desktop's
    // default application.
    virtual std::string TextEditor() const = 0;
};
