#include "settings/ProfileStore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profile {
namespace {

// Fresh names tried for the new file before a write gives up.
constexpr int TempNameAttempts = 100;
// The bytes read from the file at a time.
constexpr std::size_t ReadChunk = std::size_t{64} * 1024;
// A UTF-8 byte-order mark, which Linux editors and files copied from Windows
// editors put first. The store reads past one leading mark and writes it back,
// so the file's first section is not lost behind it.
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

std::string_view WithoutMark(std::string_view text) {
    if (text.substr(0, Utf8Mark.size()) == Utf8Mark)
        text.remove_prefix(Utf8Mark.size());
    return text;
}

// Links followed to the file, as the system's own limit on a path's links.
constexpr int MaxLinkDepth = 40;

// ---------------------------------------------------------------------------
// The file: native resources and the steps of a write.

// Owns an open file descriptor and closes it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    void Reset(int fd) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now and tells whether the close succeeded (it can report a
    // delayed write error).
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// A new file beside the target that is removed again unless it was renamed
// over the target.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (!path_.empty() && !renamed_)
            ::unlink(path_.c_str());
    }

    // Creates the file in `dir` under a fresh hidden name made from `base`.
    bool Create(const std::filesystem::path& dir, const std::string& base, mode_t mode) {
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < TempNameAttempts; ++attempt) {
            const std::string name =
                "." + base + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(random());
            const std::string candidate = (dir / name).string();
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                path_ = candidate;
                fd_.Reset(fd);
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    const std::string& Path() const { return path_; }
    int Fd() const { return fd_.Get(); }
    bool Close() { return fd_.Close(); }
    bool RenameOver(const std::string& target) {
        renamed_ = ::rename(path_.c_str(), target.c_str()) == 0;
        return renamed_;
    }

private:
    std::string path_;
    FileDescriptor fd_;
    bool renamed_ = false;
};

enum class FileState { Missing, Loaded, Unreadable };

struct LoadedFile {
    FileState state = FileState::Unreadable;
    std::string text;
    struct stat info {};
};

// Reads a regular file whole. Opening does not block, so a FIFO in the file's
// place is reported as unreadable instead of hanging the program.
LoadedFile LoadFile(const std::string& path) {
    LoadedFile file;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsOpen()) {
        file.state = errno == ENOENT ? FileState::Missing : FileState::Unreadable;
        return file;
    }
    if (::fstat(fd.Get(), &file.info) != 0 || !S_ISREG(file.info.st_mode))
        return file;
    file.text.reserve(static_cast<std::size_t>(file.info.st_size));
    std::vector<char> buffer(ReadChunk);
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return file;
        if (n == 0)
            break;
        file.text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    file.state = FileState::Loaded;
    return file;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The file a write goes to: a symlink is followed to its target, so the link
// itself stays in place. Nothing for a loop of links.
std::optional<std::filesystem::path> FollowLinks(std::filesystem::path path) {
    for (int depth = 0; depth < MaxLinkDepth; ++depth) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::error_code ec;
        std::filesystem::path target = std::filesystem::read_symlink(path, ec);
        if (ec)
            return std::nullopt;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt;
}

bool IsDirectory(const std::filesystem::path& dir) {
    struct stat info {};
    return ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void SyncDirectory(const std::filesystem::path& dir) {
    FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen())
        ::fsync(fd.Get());
}

// Holds an advisory lock on the file's directory from a write's read to its
// rename, so that two copies writing at once do not lose one of the writes.
// The wait is bounded: a copy stopped while holding the lock delays a write by
// at most `wait`, after which the write goes ahead unguarded and says so on
// standard error, as it does when the lock cannot be taken at all.
class DirectoryLock {
public:
    DirectoryLock(const std::filesystem::path& dir, const std::string& target,
                  std::chrono::milliseconds wait)
        : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (!fd_.IsOpen()) {
            Unguarded(target, std::strerror(errno));
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) == 0)
                return;
            if (errno != EWOULDBLOCK && errno != EINTR) {
                Unguarded(target, std::strerror(errno));
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(PollInterval);
        }
        Unguarded(target, "another copy held the lock for " + std::to_string(wait.count()) + " ms");
    }

private:
    static constexpr std::chrono::milliseconds PollInterval{10};

    static void Unguarded(const std::string& target, const std::string& why) {
        // One line, written in one call so that lines of several copies do not mix.
        const std::string line = "Dormo: writing " + target + " without the lock: " + why + "\n";
        std::fputs(line.c_str(), stderr);
    }

    // Closing the descriptor releases the lock.
    FileDescriptor fd_;
};

// Gives the new file the old one's owner and group. Where that is not allowed
// (a user writing a file that another user owns), the owner may still match
// already; otherwise the write is refused rather than hand the file to the
// writer, who would then decide who else may write it.
bool KeepOwner(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) == 0)
        return true;
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid;
}

} // namespace

namespace detail {

bool WriteStringWith(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view value, const WriteSteps& steps) {
    const std::optional<std::filesystem::path> resolved = FollowLinks(path);
    if (!resolved || resolved->filename().empty())
        return false;
    const std::filesystem::path dir =
        resolved->has_parent_path() ? resolved->parent_path() : std::filesystem::path(".");
    if (!IsDirectory(dir))
        return false;
    const std::string target = resolved->string();

    const DirectoryLock lock(dir, target, steps.lockWait);
    const LoadedFile old = LoadFile(target);
    if (old.state == FileState::Unreadable)
        return false;
    const bool exists = old.state == FileState::Loaded;
    if (::access(exists ? target.c_str() : dir.c_str(), exists ? W_OK : W_OK | X_OK) != 0)
        return false;

    const std::string_view body = WithoutMark(old.text);
    std::optional<std::string> text = WriteToText(body, section, key, value);
    if (!text)
        return false;
    if (body.size() != old.text.size())
        text->insert(0, Utf8Mark);

    // A replacement starts private until it takes the old file's bits; a new
    // file gets read and write for all, less the umask, as any new file does.
    constexpr mode_t PrivateMode = S_IRUSR | S_IWUSR;
    constexpr mode_t NewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    constexpr mode_t PermissionBits = 07777; // set-id, sticky and the nine access bits
    TempFile temp;
    if (!temp.Create(dir, resolved->filename().string(), exists ? PrivateMode : NewFileMode))
        return false;
    if (exists) {
        // Keep the owner (root editing a user's file), then the permission
        // bits exactly, which the umask would otherwise trim.
        if (!KeepOwner(temp.Fd(), old.info))
            return false;
        if (::fchmod(temp.Fd(), old.info.st_mode & PermissionBits) != 0)
            return false;
    }
    if (!WriteAll(temp.Fd(), *text) || ::fsync(temp.Fd()) != 0 || !temp.Close())
        return false;
    if (steps.beforeRename)
        steps.beforeRename(temp.Path());
    if (!temp.RenameOver(target))
        return false;
    SyncDirectory(dir);
    return true;
}

} // namespace detail

std::string ReadString(const std::string& path, std::string_view section, std::string_view key,
                       std::string_view fallback) {
    const LoadedFile file = LoadFile(path);
    return ReadFromText(file.state == FileState::Loaded ? WithoutMark(file.text) : "", section, key,
                        fallback);
}

bool WriteString(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value) {
    return detail::WriteStringWith(path, section, key, value, {});
}

} // namespace profile
