// The operating system's shell: carries out "open" on a file with parameters.
#pragma once

#include <string>

class Shell {
public:
    virtual ~Shell() = default;

    // Opens a program or document, parameters passed as one string, in a
    // normal window; does not wait. True when it started, false when the
    // shell refused.
    virtual bool Open(const std::string& file, const std::string& parameters) = 0;
    // Opens a file as a document in the desktop's application for it, even
    // when the file could also be run as a program. True when it opened.
    virtual bool OpenDocument(const std::string& file) { return Open(file, {}); }
    // The text editor that opens the settings file, given the file's path in
    // double quotes as its parameters. Empty: open the settings file itself with the desktop's
    // default application.
    virtual std::string TextEditor() const = 0;
};
