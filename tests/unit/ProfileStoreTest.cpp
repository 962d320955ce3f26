// The profile file on disk: the shared table of cases run on real files, then
// what the table cannot say: refused writes, links,
// permission bits, a large file, a write cut short before the rename
// and two writes at once.
#include "settings/ProfileStore.h"

#include "profile/ProfileCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace profile_cases {
// Cases print as their name in test lists instead of as raw bytes.
inline void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}
} // namespace profile_cases

namespace {

namespace fs = std::filesystem;
using profile_cases::Case;
using profile_cases::Escaped;
using profile_cases::OperationKind;

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "dormo-profile-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

void PutFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

std::optional<std::string> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names in a directory, to show that no temporary file was left behind.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<Case> TableOrNothing() {
    try {
        return profile_cases::LoadCases(DORMO_TEST_DATA "/profile-cases.txt");
    } catch (const std::exception&) {
        return {}; // ProfileCaseTable.Parses reports why
    }
}

class ProfileCaseTest : public testing::TestWithParam<Case> {};

std::string Where(int line) {
    return "profile-cases.txt:" + std::to_string(line);
}

TEST_P(ProfileCaseTest, OnDisk) {
    const Case c = profile_cases::ForStore(GetParam(), profile_cases::Store::Posix);
    const TempDir dir;
    const std::string path = dir.File("Dormo.INI");
    if (c.initial)
        PutFile(path, *c.initial);
    for (const profile_cases::Operation& op : c.operations) {
        SCOPED_TRACE(Where(op.line));
        if (op.kind == OperationKind::Read) {
            EXPECT_EQ(Escaped(profile::ReadString(path, op.section, op.key, op.text)),
                      Escaped(op.expectedValue));
        } else {
            EXPECT_EQ(profile::WriteString(path, op.section, op.key, op.text), op.expectedResult);
        }
    }
    SCOPED_TRACE(Where(c.line));
    if (c.checkFinal) {
        const std::optional<std::string> bytes = FileBytes(path);
        ASSERT_EQ(bytes.has_value(), c.final.has_value());
        if (bytes) {
            EXPECT_EQ(Escaped(*bytes), Escaped(*c.final));
        }
    }
    const bool fileThere = fs::exists(path);
    EXPECT_EQ(Entries(dir.Path()),
              fileThere ? std::vector<std::string>{"Dormo.INI"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileCaseTest, testing::ValuesIn(TableOrNothing()),
                         [](const testing::TestParamInfo<Case>& param) {
                             return param.param.name;
                         });

// --- Refused writes ------------------------------------------------------------

const std::string Original = "[Timer]\r\nTimePause=10\r\n";

TEST(ProfileStoreRefusal, MissingDirectory) {
    const TempDir dir;
    const std::string path = dir.File("missing/Dormo.INI");
    EXPECT_FALSE(profile::WriteString(path, "Timer", "TimePause", "10"));
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));
    EXPECT_EQ(profile::ReadString(path, "Timer", "TimePause", "Error"), "Error");
}

TEST(ProfileStoreRefusal, ParentIsARegularFile) {
    const TempDir dir;
    PutFile(dir.Path() / "plain", Original);
    EXPECT_FALSE(profile::WriteString(dir.File("plain/Dormo.INI"), "Timer", "TimePause", "20"));
    EXPECT_EQ(FileBytes(dir.Path() / "plain"), Original);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"plain"});
}

// A directory or a FIFO where the file should be: nothing that can be read as
// the settings, so it is neither replaced nor waited on.
TEST(ProfileStoreRefusal, PathIsNotARegularFile) {
    const TempDir dir;
    const std::string asDir = dir.File("AsDir.INI");
    const std::string asFifo = dir.File("AsFifo.INI");
    fs::create_directory(asDir);
    ASSERT_EQ(::mkfifo(asFifo.c_str(), 0644), 0);

    for (const std::string& path : {asDir, asFifo}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(profile::ReadString(path, "Timer", "TimePause", "Error"), "Error");
        EXPECT_FALSE(profile::WriteString(path, "Timer", "TimePause", "10"));
    }
    EXPECT_TRUE(fs::is_directory(asDir));
    EXPECT_TRUE(fs::is_empty(asDir));
    EXPECT_TRUE(fs::is_fifo(asFifo));
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"AsDir.INI", "AsFifo.INI"}));
}

// --- Where and how the file is replaced ----------------------------------------

TEST(ProfileStoreWrite, WritesThroughASymlinkAndKeepsIt) {
    const TempDir dir;
    fs::create_directory(dir.Path() / "conf");
    PutFile(dir.Path() / "conf/real.ini", Original);
    const std::string link = dir.File("Dormo.INI");
    fs::create_symlink("conf/real.ini", link);

    EXPECT_TRUE(profile::WriteString(link, "Timer", "Test", "0"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("conf/real.ini"));
    EXPECT_EQ(FileBytes(dir.Path() / "conf/real.ini"), Original + "Test=0\r\n");
    EXPECT_EQ(Entries(dir.Path() / "conf"), std::vector<std::string>{"real.ini"});

    // A link whose target does not exist yet: the target is created.
    const std::string dangling = dir.File("New.INI");
    fs::create_symlink("conf/new.ini", dangling);
    EXPECT_TRUE(profile::WriteString(dangling, "Timer", "Test", "1"));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(FileBytes(dir.Path() / "conf/new.ini"), "[Timer]\r\nTest=1\r\n");
}

TEST(ProfileStoreWrite, KeepsPermissionBits) {
    const TempDir dir;
    const std::string path = dir.File("Dormo.INI");
    PutFile(path, Original);
    // Group write would be cleared by the usual umask if the new file's mode
    // came from it.
    fs::permissions(path, fs::perms(0664));
    const mode_t oldMask = ::umask(022);
    const bool written = profile::WriteString(path, "Timer", "Test", "0");
    const bool created = profile::WriteString(dir.File("New.INI"), "Timer", "Test", "0");
    ::umask(oldMask);
    ASSERT_TRUE(written);
    ASSERT_TRUE(created);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0664));
    // A new file gets the mode of any newly created file, not a private one.
    EXPECT_EQ(fs::status(dir.File("New.INI")).permissions(), fs::perms(0644));
}

// About 10 MB in 1000 sections of 100 keys; a read or write there must find
// the right line and keep all the rest.
TEST(ProfileStoreWrite, LargeFile) {
    const TempDir dir;
    const std::string path = dir.File("Dormo.INI");
    const std::string filler(80, 'v');
    std::vector<std::string> lines;
    for (int s = 0; s < 1000; ++s) {
        lines.push_back("[S" + std::to_string(s) + "]");
        for (int k = 0; k < 100; ++k)
            lines.push_back("Key" + std::to_string(k) + " = " + filler + std::to_string(s));
    }
    const auto join = [](const std::vector<std::string>& ls) {
        std::string text;
        for (const std::string& l : ls)
            text += l + "\r\n";
        return text;
    };
    PutFile(path, join(lines));
    ASSERT_GT(fs::file_size(path), 9'000'000u);

    EXPECT_EQ(profile::ReadString(path, "S999", "Key99", "Error"), filler + "999");
    EXPECT_EQ(profile::ReadString(path, "s0", "key0", "Error"), filler + "0");
    EXPECT_EQ(profile::ReadString(path, "S500", "Key100", "Error"), "Error");
    ASSERT_TRUE(profile::WriteString(path, "S500", "Key50", "changed"));
    ASSERT_TRUE(profile::WriteString(path, "S999", "Added", "1"));
    ASSERT_TRUE(profile::WriteString(path, "Timer", "Test", "0"));
    EXPECT_EQ(profile::ReadString(path, "S500", "Key50", "Error"), "changed");

    lines[500 * 101 + 1 + 50] = "Key50 = changed";
    lines.insert(lines.end(), {"Added=1", "[Timer]", "Test=0"});
    const std::optional<std::string> bytes = FileBytes(path);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_TRUE(*bytes == join(lines)); // not EXPECT_EQ: no 10 MB message
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"Dormo.INI"});
}

// A write whose process dies after the new file is complete but before it
// replaces the old one leaves the old file as it was.
TEST(ProfileStoreWrite, DeathBeforeTheRenameKeepsTheOriginal) {
    const TempDir dir;
    const std::string path = dir.File("Dormo.INI");
    PutFile(path, Original);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        profile::detail::WriteStringWith(path, "Timer", "TimePause", "20",
                                         {.beforeRename = [](const std::string&) { ::_exit(0); }});
        ::_exit(1); // the hook was not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(FileBytes(path), Original);
    // The complete new file is what the dead write left beside it.
    std::vector<std::string> names = Entries(dir.Path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "Dormo.INI");
    const std::string temp = names[0];
    EXPECT_EQ(temp.rfind(".Dormo.INI.tmp", 0), 0u) << temp;
    EXPECT_EQ(FileBytes(dir.Path() / temp), "[Timer]\r\nTimePause=20\r\n");
}

// Runs `body` in a new process and returns its id; the process exits with
// what `body` returns.
pid_t Spawn(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    return child;
}

// The exit status of a process started by Spawn, or -1 when it did not exit.
int ExitCode(pid_t child) {
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// One byte through a pipe: a process says it has reached a point.
class Signal {
public:
    Signal() {
        if (::pipe(fds_) != 0)
            throw std::runtime_error("pipe failed");
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    void Raise() const { (void)!::write(fds_[1], "!", 1); }
    bool Await() const {
        char c = 0;
        return ::read(fds_[0], &c, 1) == 1;
    }

private:
    int fds_[2] = {-1, -1};
};

// Two copies writing at once, each a process of its own: the second starts
// while the first is between its read and its rename, waits for it, and then
// adds its key to the first one's file, so neither key is lost.
TEST(ProfileStoreWrite, ConcurrentWritesTakeTurns) {
    const TempDir dir;
    const std::string path = dir.File("Dormo.INI");
    PutFile(path, Original);
    const Signal firstHolds;
    // The first write holds the lock long enough for the second to read,
    // write and rename, were it not made to wait.
    profile::detail::WriteSteps holdBeforeRename;
    holdBeforeRename.beforeRename = [&](const std::string&) {
        firstHolds.Raise();
        ::usleep(200'000);
    };
    const pid_t first = Spawn([&] {
        return profile::detail::WriteStringWith(path, "Timer", "TimePause", "20", holdBeforeRename)
                   ? 0
                   : 1;
    });
    ASSERT_GT(first, 0);
    ASSERT_TRUE(firstHolds.Await());
    const pid_t second =
        Spawn([&] { return profile::WriteString(path, "Position", "PositionTop", "50") ? 0 : 1; });
    ASSERT_GT(second, 0);
    EXPECT_EQ(ExitCode(first), 0);
    EXPECT_EQ(ExitCode(second), 0);
    EXPECT_EQ(FileBytes(path), "[Timer]\r\nTimePause=20\r\n[Position]\r\nPositionTop=50\r\n");
}

// Standard error goes to a file while this lives; Text() stops that and
// returns what was written.
class StderrCapture {
public:
    explicit StderrCapture(const std::string& file) : file_(file), saved_(::dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (saved_ < 0 || fd < 0 || ::dup2(fd, STDERR_FILENO) < 0)
            throw std::runtime_error("cannot redirect standard error");
        ::close(fd);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    ~StderrCapture() { Restore(); }
    std::string Text() {
        Restore();
        return FileBytes(file_).value_or("");
    }

private:
    void Restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    std::string file_;
    int saved_;
};

// A copy that holds the lock and never lets go (stopped, say) delays a write
// only for the bounded wait; the write then goes ahead and says so in one line.
TEST(ProfileStoreWrite, LockHeldTooLongIsPassedWithOneLineOnStandardError) {
    const TempDir dir;
    const TempDir logDir;
    const std::string path = dir.File("Dormo.INI");
    PutFile(path, Original);
    // A lock of its own on the directory, as another copy's write would take.
    const int holder = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    StderrCapture capture(logDir.File("stderr"));
    const bool written = profile::detail::WriteStringWith(
        path, "Timer", "Test", "1",
        {.beforeRename = {}, .lockWait = std::chrono::milliseconds(50)});
    const std::string said = capture.Text();
    ::close(holder);

    EXPECT_TRUE(written);
    EXPECT_EQ(FileBytes(path), Original + "Test=1\r\n");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_NE(said.find("without the lock"), std::string::npos) << said;
}

// A user who may write a file that another user owns cannot give the new file
// that owner: the write is refused instead of handing the file to the writer.
// Needs root, to make the file of another user and to become that user.
TEST(ProfileStoreWrite, RefusedWhenTheOwnerCannotBeKept) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    const TempDir dir;
    const std::string path = dir.File("Dormo.INI");
    PutFile(path, Original);
    fs::permissions(dir.Path(), fs::perms(0777));
    fs::permissions(path, fs::perms(0666));
    const uid_t nobody = 65534;
    const pid_t writer = Spawn([&] {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            return 2;
        return profile::WriteString(path, "Timer", "Test", "1") ? 0 : 1;
    });
    EXPECT_EQ(ExitCode(writer), 1);
    EXPECT_EQ(FileBytes(path), Original);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"Dormo.INI"});
}

// When the last step fails, the new file is removed and the write reports it.
TEST(ProfileStoreWrite, FailedRenameLeavesNoTempFile) {
    const TempDir dir;
    const std::string path = dir.File("Dormo.INI");
    PutFile(path, Original);
    const bool written = profile::detail::WriteStringWith(
        path, "Timer", "TimePause", "20", {.beforeRename = [&](const std::string&) {
            // Something puts a non-empty directory in the file's place.
            fs::remove(path);
            fs::create_directories(dir.Path() / "Dormo.INI/inside");
        }});
    EXPECT_FALSE(written);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"Dormo.INI"});
}

} // namespace
