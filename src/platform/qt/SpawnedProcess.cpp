#include "SpawnedProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace {

// The shell's way to tell an end by a signal from an exit status.
constexpr int SignalStatusBase = 128;

int StatusOf(int wait) {
    if (WIFEXITED(wait))
        return WEXITSTATUS(wait);
    return SignalStatusBase + WTERMSIG(wait);
}

// Attributes for a start like a detached one: its own session, every signal
// at its default and none blocked.
class SpawnAttributes {
public:
    SpawnAttributes() : ok_(posix_spawnattr_init(&attributes_) == 0) {
        if (!ok_)
            return;
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        ok_ = posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
              posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
              posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF |
                                                         POSIX_SPAWN_SETSIGMASK) == 0;
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return ok_ ? &attributes_ : nullptr; }

private:
    posix_spawnattr_t attributes_{};
    bool ok_;
};

} // namespace

std::unique_ptr<SpawnedProcess> SpawnedProcess::Start(const std::string& program,
                                                      const std::vector<std::string>& arguments) {
    const SpawnAttributes attributes;
    if (attributes.Get() == nullptr)
        return nullptr;
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // glibc reports a program that cannot be run (not found, no permission)
    // here, not as an exit status of the child.
    if (posix_spawn(&pid, program.c_str(), nullptr, attributes.Get(), argv.data(), environ) != 0)
        return nullptr;
    return std::make_unique<SpawnedProcess>(pid);
}

SpawnedProcess::~SpawnedProcess() {
    if (status_)
        return;
    std::thread([pid = pid_] {
        int wait = 0;
        while (waitpid(pid, &wait, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

std::optional<int> SpawnedProcess::ExitStatus() {
    if (status_)
        return status_;
    int wait = 0;
    pid_t ended = 0;
    do {
        ended = waitpid(pid_, &wait, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    if (ended == pid_)
        status_ = StatusOf(wait);
    // 0: still running; an error: not ours to reap (someone else did), so
    // its end cannot be told.
    return status_;
}
