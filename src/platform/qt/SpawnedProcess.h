// A program started as a child of Dormo, so that its exit status can be read:
// in a session of its own, as a detached start makes it, with the signals at
// their defaults, the environment and working folder of Dormo. Dormo's end
// neither ends it nor waits for it. The object is the launcher's watch of it;
// when it goes while the program still runs, a thread of its own waits for
// the end, so that no finished child is left behind unreaped.
#pragma once

#include "services/ProcessWatch.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class SpawnedProcess final : public ProcessWatch {
public:
    // Starts `program` (a path) with `arguments`; nothing when it cannot run.
    static std::unique_ptr<SpawnedProcess> Start(const std::string& program,
                                                 const std::vector<std::string>& arguments);

    explicit SpawnedProcess(pid_t pid) : pid_(pid) {}
    ~SpawnedProcess() override;
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    // The status it exited with; 128 plus the signal's number for a process
    // that a signal ended, as a shell reports it.
    std::optional<int> ExitStatus() override;
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_;
    std::optional<int> status_; // once reaped
};
