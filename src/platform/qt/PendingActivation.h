// The application's activation handler, run on a later turn of the event loop
// than the activation itself, yet before any input that arrives after it: the
// window system hands Qt an activation and the key pressed next in one batch,
// and a key must not be undone by the activation's "show the timer" that runs
// after it. A hand-over waits a while for the window system's activation and
// runs the handler itself if none comes. Owned by the front end's main object.
#pragma once

#include <QTimer>

#include <functional>

class PendingActivation {
public:
    explicit PendingActivation(std::function<void()> run);

    // The program became the active application: run on the next turn.
    void Queue();
    // A later copy asked the program back: run when the activation arrives,
    // or after `waitMs` if the window system refuses it.
    void Await(int waitMs);
    // Input is about to be handled: an activation still to run runs first.
    void BeforeInput();

private:
    void RunNow();

    std::function<void()> run_;
    QTimer timer_;
    bool pending_ = false;
};
