// A ticker (`tmUser`, `tmMain` each second, `tmWatch` faster) on a one-shot
// timer of a window, re-armed at each tick for the time left to the next due
// time of its fixed schedule; each due tick calls the callable it was given.
// The countdown ticker also keeps the system awake exactly while it runs.
// Owned by WinMain, lives as long as the form; the window's procedure hands
// it its WM_TIMER.
#pragma once

#include "form/TickSchedule.h"
#include "platform/win32/KeepAwake.h"
#include "services/Ticker.h"

#include <windows.h>

#include <functional>
#include <optional>

class Win32Ticker final : public Ticker {
public:
    enum class WhileRunning { Nothing, KeepSystemAwake };

    // Ticks come as timer `id` of `owner`, a window that outlives the ticker.
    Win32Ticker(HWND owner, UINT_PTR id, std::function<void()> onTick,
                WhileRunning whileRunning = WhileRunning::Nothing,
                TickSchedule::Duration period = TForm1Definition::TickerInterval);
    ~Win32Ticker() override;
    Win32Ticker(const Win32Ticker&) = delete;
    Win32Ticker& operator=(const Win32Ticker&) = delete;

    void Start() override;
    void Stop() override;
    bool Running() const override { return schedule_.has_value(); }

    UINT_PTR Id() const { return id_; }
    // The owner's timer `Id()` fired.
    void Fired();

private:
    void Arm();

    HWND owner_;
    UINT_PTR id_;
    std::function<void()> onTick_;
    WhileRunning whileRunning_;
    TickSchedule::Duration period_;
    std::optional<TickSchedule> schedule_;
    std::optional<KeepAwake> awake_;
};
