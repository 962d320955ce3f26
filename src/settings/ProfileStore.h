// The profile file on disk for POSIX systems, which have no profile
// functions: reads and writes one key at a time with the text rules of
// ProfileText. A missing or unreadable file reads as empty. Unlike Windows, it
// skips one leading UTF-8 byte-order mark when reading and keeps it when writing. A write keeps the
// file's owner and permission bits and replaces the file in one step, so a
// write cut short never leaves a half-written file. Writes from several
// processes at once take turns under a lock on the file's folder, so none is
// lost. Nothing is kept between calls; PortableSettingsFile only holds a path.
#pragma once

#include "services/SettingsFile.h"
#include "settings/ProfileText.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace profile {

// ReadFromText and WriteToText over a file on disk.
std::string ReadString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view fallback);
// False when refused: the directory is missing or not writable, the file
// exists but cannot be read or written, or the path is not a regular file.
bool WriteString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value);

namespace detail {
// How long a write waits for another copy's write before it goes ahead anyway.
inline constexpr std::chrono::milliseconds LockWait{5000};

// What a test can change in a write: how long it waits for the lock, and a
// call-out just before the new file is renamed over the old one, where a test
// can stop the process or disturb the target.
struct WriteSteps {
    std::function<void(const std::string& tempPath)> beforeRename;
    std::chrono::milliseconds lockWait = LockWait;
};
bool WriteStringWith(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view value, const WriteSteps& steps);
} // namespace detail

} // namespace profile

// The settings file of a front end that uses the portable store.
class PortableSettingsFile final : public SettingsFile {
public:
    explicit PortableSettingsFile(std::string path) : path_(std::move(path)) {}
    std::string Path() const override { return path_; }
    std::string Read(const std::string& section, const std::string& key,
                     const std::string& fallback) const override {
        return profile::ReadString(path_, section, key, fallback);
    }
    bool Write(const std::string& section, const std::string& key,
               const std::string& value) override {
        return profile::WriteString(path_, section, key, value);
    }

private:
    std::string path_;
};
