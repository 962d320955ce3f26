// The countdown's ticker (`tmMain`) on Linux: a QtTicker that holds the
// SleepInhibitor exactly while it runs, so the computer does not suspend on
// its idle timeout before the end, and lets go the moment the countdown stops
// (the window brought back, a new setting, "OFF", the end). Owned by DormoApp.
#pragma once

#include "QtTicker.h"
#include "SleepInhibitor.h"
#include "services/Ticker.h"

#include <functional>
#include <utility>

class AwakeTicker final : public Ticker {
public:
    explicit AwakeTicker(std::function<void()> onTick) : ticker_(std::move(onTick), false) {}

    void Start() override {
        ticker_.Start();
        inhibitor_.Take();
    }
    void Stop() override {
        ticker_.Stop();
        inhibitor_.Release();
    }
    bool Running() const override { return ticker_.Running(); }

private:
    QtTicker ticker_;
    SleepInhibitor inhibitor_;
};
