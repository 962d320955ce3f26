#include "platform/win32/Win32Ticker.h"

#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Failure.h"

#include <utility>

Win32Ticker::Win32Ticker(HWND owner, UINT_PTR id, std::function<void()> onTick,
                         WhileRunning whileRunning, TickSchedule::Duration period)
    : owner_(owner), id_(id), onTick_(std::move(onTick)), whileRunning_(whileRunning),
      period_(period) {}

Win32Ticker::~Win32Ticker() {
    Stop();
}

void Win32Ticker::Start() {
    if (schedule_)
        return;
    schedule_.emplace(MonotonicNow(), period_);
    if (whileRunning_ == WhileRunning::KeepSystemAwake)
        awake_.emplace();
    Arm();
}

void Win32Ticker::Stop() {
    if (!schedule_)
        return;
    schedule_.reset();
    awake_.reset();
    KillTimer(owner_, id_);
}

void Win32Ticker::Arm() {
    const auto delay = schedule_->DelayFrom(MonotonicNow()).count();
    // A new SetTimer on the same id replaces the timer: one shot per arming.
    // Without its ticks the timer would never commit or never reach the end.
    Required(SetTimer(owner_, id_, static_cast<UINT>(delay > 0 ? delay : 1), nullptr),
             "Dormo cannot run its one-second timer");
}

void Win32Ticker::Fired() {
    if (!schedule_)
        return;
    const bool due = schedule_->Fire(MonotonicNow());
    // Re-armed before the handler runs, so that ticks keep coming while the
    // handler waits on a message box.
    Arm();
    if (due)
        onTick_();
}
