// The watch of a started command 2: for a few seconds after the start the
// launcher looks whether the process ended with a failure, which the shell's
// start cannot show (shutdown.exe refusing because a shutdown is already
// scheduled, a session refusing to power off). Owns the process's watch for
// as long as it watches; the clock's readings come from the caller, so the
// timing is plain arithmetic.
#pragma once

#include "services/ProcessWatch.h"

#include <chrono>
#include <memory>

class CommandWatch {
public:
    using Duration = std::chrono::milliseconds;

    // The tools that switch a computer off answer within a fraction of a
    // second, a refusal too; five seconds leave room for a slow start under
    // load, and are short enough that a command still running then (a
    // session asking its applications first) never keeps the timer waiting.
    static constexpr Duration WatchTime{5000};
    // How often the process is looked at while watched.
    static constexpr Duration PollInterval{100};

    enum class Verdict {
        Watching, // running, and the watch time has not passed
        Failed,   // ended with a status other than 0
        Over,     // ended with 0, or still running when the time passed
    };

    // `startedAt`: the clock's reading at the start.
    CommandWatch(std::unique_ptr<ProcessWatch> process, Duration startedAt)
        : process_(std::move(process)), startedAt_(startedAt) {}

    // Looks at the process at `now`. An end seen late (the loop stalled) still
    // counts: a failure is never passed over for being noticed after the time.
    Verdict Poll(Duration now) {
        if (const auto status = process_->ExitStatus())
            return *status == 0 ? Verdict::Over : Verdict::Failed;
        return now - startedAt_ >= WatchTime ? Verdict::Over : Verdict::Watching;
    }

private:
    std::unique_ptr<ProcessWatch> process_;
    Duration startedAt_;
};
