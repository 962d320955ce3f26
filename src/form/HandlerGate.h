// When the form's handlers may run, the one rule every front end and the
// simulator follow: from the close on no handler runs, and the event loop ends
// once the outermost handler has returned (handlers nest when one waits in a
// message box, whose loop goes on delivering). Ticks are held back until the
// start-up handler is done and the loop runs, so that a settings error's box
// is not closed by an idle tick. Owned by the front end's main object beside
// the form, for the whole run.
#pragma once

#include <functional>
#include <utility>

class HandlerGate {
public:
    // `endLoop` asks the event loop to end; it is called when the outermost
    // handler returns after a close. A loop that asks `Ended()` after each
    // message it dispatches needs none.
    explicit HandlerGate(std::function<void()> endLoop = {}) : endLoop_(std::move(endLoop)) {}

    // Runs `handler` unless the program is closing.
    void Run(const std::function<void()>& handler) {
        if (closing_)
            return;
        ++depth_;
        handler();
        --depth_;
        // The handler may have closed the window.
        // cppcheck-suppress identicalConditionAfterEarlyExit
        if (closing_ && depth_ == 0 && endLoop_)
            endLoop_();
    }
    // A tick: runs only once the loop has started.
    void RunOnceStarted(const std::function<void()>& handler) {
        if (started_)
            Run(handler);
    }

    // The start-up handler is done; the loop starts.
    void Started() { started_ = true; }
    void RequestClose() { closing_ = true; }
    bool Closing() const { return closing_; }
    // Closed, and no handler runs any more: the loop is over.
    bool Ended() const { return closing_ && depth_ == 0; }

private:
    std::function<void()> endLoop_;
    int depth_ = 0;
    bool started_ = false;
    bool closing_ = false;
};
