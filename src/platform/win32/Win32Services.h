// The system services behind the seam on Windows: the screens, the settings
// file through the profile functions, the shell's "open" with the watch of a
// started process, and the message boxes. Owned by WinMain for the whole run.
#pragma once

#include "platform/win32/Win32Handles.h"
#include "services/Dialogs.h"
#include "services/Screen.h"
#include "services/SettingsFile.h"
#include "services/Shell.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class Win32Screen final : public Screen {
public:
    int Width() const override;
    int Height() const override;
    int PixelsPerInch() const override;
    // Each display monitor's rectangle and work area, the primary first.
    std::vector<Monitor> Monitors() const override;
};

// "Dormo.INI" beside the executable, through GetPrivateProfileStringA and
// WritePrivateProfileStringA. The profile functions rewrite the whole file on
// every write, so a copy starting beside another could read it half-written
// and write defaults over the user's values: each read and each write holds
// the session-wide mutex "Dormo.Settings".
class Win32SettingsFile final : public SettingsFile {
public:
    Win32SettingsFile();
    std::string Path() const override { return path_; }
    std::string Read(const std::string& section, const std::string& key,
                     const std::string& fallback) const override;
    bool Write(const std::string& section, const std::string& key,
               const std::string& value) override;

private:
    std::string path_;
    UniqueHandle lock_;
};

// A process that ShellExecuteEx started, by its handle, which this closes.
class Win32ProcessWatch final : public ProcessWatch {
public:
    explicit Win32ProcessWatch(UniqueHandle process) : process_(std::move(process)) {}
    std::optional<int> ExitStatus() override;

private:
    UniqueHandle process_;
};

// The shell's "open" (ShellExecuteEx), in a normal window, with no message
// of the system's own when it refuses: Dormo says so itself.
class Win32Shell final : public Shell {
public:
    bool Open(const std::string& file, const std::string& parameters) override;
    WatchedStart OpenWatched(const std::string& file, const std::string& parameters) override;
    std::string TextEditor() const override { return "notepad.exe"; }
};

// Task-modal message boxes without an owner: centred on the screen, every
// window of the program disabled while one is open.
class Win32Dialogs final : public Dialogs {
public:
    void ShowMessage(const std::u16string& text) override;
    void ShowError(const std::string& text) override;
};
