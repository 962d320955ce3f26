// A process that the shell started, as the launcher sees it while it watches
// it: running, or ended with an exit status. Owned by whoever watches it;
// letting it go neither ends the process nor waits for it.
#pragma once

#include <optional>

class ProcessWatch {
public:
    virtual ~ProcessWatch() = default;
    // The exit status once the process has ended (0 for success), nothing
    // while it runs or where its end cannot be told. Never waits.
    virtual std::optional<int> ExitStatus() = 0;
};
