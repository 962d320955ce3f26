#include "PendingActivation.h"

#include <utility>

PendingActivation::PendingActivation(std::function<void()> run) : run_(std::move(run)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { RunNow(); });
}

void PendingActivation::Queue() {
    pending_ = true;
    timer_.start(0);
}

void PendingActivation::Await(int waitMs) {
    pending_ = true;
    timer_.start(waitMs);
}

void PendingActivation::BeforeInput() {
    if (pending_)
        RunNow();
}

void PendingActivation::RunNow() {
    timer_.stop();
    if (!pending_)
        return;
    pending_ = false;
    run_();
}
