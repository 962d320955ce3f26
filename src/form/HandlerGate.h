// When the form's handlers may run, the one rule every front end and the
// simulator follow: from the close on no handler runs, and the event loop ends
// once the outermost handler has returned (handlers nest when one waits in a
// message box, whose loop goes on delivering). Ticks are held back until the
// start-up handler is done and the loop runs, so that a settings error's box
// is not closed by an idle tick. While a started command is watched the loop
// is held open past the close, and only the watch's ticks still run, so that
// a failure can be reported before the program ends. Owned by the front end's
// main object beside the form, for the whole run.
#pragma once

#include <functional>
#include <utility>

class HandlerGate {
public:
    // `endLoop` asks the event loop to end; it is called when the outermost
    // handler returns after a close. A loop that asks `Ended()` after each
    // message it dispatches needs none.
    explicit HandlerGate(std::function<void()> endLoop = {}) : endLoop_(std::move(endLoop)) {}

    // What holds the loop open past the close: true while a command is
    // watched (the watch's ticker runs).
    void HoldWhile(std::function<bool()> held) { held_ = std::move(held); }

    // Runs `handler` unless the program is closing.
    void Run(const std::function<void()>& handler) {
        if (closing_)
            return;
        Enter(handler);
    }
    // A tick: runs only once the loop has started.
    void RunOnceStarted(const std::function<void()>& handler) {
        if (started_)
            Run(handler);
    }
    // A tick of the watch: runs also after the close, while the loop is held.
    void RunHeld(const std::function<void()>& handler) {
        if (closing_ && !Held())
            return;
        Enter(handler);
    }

    // The start-up handler is done; the loop starts.
    void Started() { started_ = true; }
    void RequestClose() { closing_ = true; }
    bool Closing() const { return closing_; }
    // Closed, no handler runs any more and nothing holds the loop: it is over.
    bool Ended() const { return closing_ && depth_ == 0 && !Held(); }

private:
    bool Held() const { return held_ && held_(); }
    void Enter(const std::function<void()>& handler) {
        ++depth_;
        handler();
        --depth_;
        // The handler may have closed the window, or ended what held the loop.
        if (Ended() && endLoop_)
            endLoop_();
    }

    std::function<void()> endLoop_;
    std::function<bool()> held_;
    int depth_ = 0;
    bool started_ = false;
    bool closing_ = false;
};
