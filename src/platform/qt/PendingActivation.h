// The application's activation handler, run on a later turn of the event loop
// than the activation itself, yet before any input that arrives after it: the
// window system hands Qt an activation and the key pressed next in one batch,
// and a key must not be undone by the activation's "show the timer" that runs
// after it. A hand-over waits a while for the window system's activation and
// runs the handler itself if none comes, and then says that it was refused.
// Owned by the front end's main object.
#pragma once

#include <QTimer>

#include <functional>

class PendingActivation {
public:
    // `refused` follows `run` when a hand-over's wait ends without the
    // window system's activation.
    PendingActivation(std::function<void()> run, std::function<void()> refused);

    // The program became the active application: run on the next turn.
    void Queue();
    // A later copy asked the program back: run when the activation arrives,
    // or after `waitMs` (then refused) if the window system does not give it.
    void Await(int waitMs);
    // Input is about to be handled: an activation still to run runs first.
    void BeforeInput();

private:
    void RunNow();

    std::function<void()> run_;
    std::function<void()> refused_;
    QTimer timer_;
    bool pending_ = false;
    bool awaiting_ = false; // a hand-over waits for the activation
};
