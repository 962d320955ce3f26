/*
 * Queue and Await set the pending flag and arm one single-shot timer; the timeout or BeforeInput
 * runs the handler through RunNow, which clears the flag first.
 */
#include "PendingActivation.h"

#include <utility>

PendingActivation::PendingActivation(std::function<void()> run, std::function<void()> refused)
    : run_(std::move(run)), refused_(std::move(refused)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // Read before RunNow clears it: only a wait armed by Await ends in refused.
        const bool noActivation = awaiting_;
        RunNow();
        if (noActivation)
            refused_();
    });
}

void PendingActivation::Queue() {
    pending_ = true;
    awaiting_ = false;
    timer_.start(0);
}

void PendingActivation::Await(int waitMs) {
    pending_ = true;
    awaiting_ = true;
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
    awaiting_ = false;
    run_();
}
