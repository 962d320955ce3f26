// The timer's behaviour over `TimerState`: the display, setting the time with
// keys and wheel, the idle commit, the countdown with its final minute, and
// bringing the window back. Handlers are called by `TForm1` on the event
// loop's one thread.
#pragma once

#include "launch/Launcher.h"
#include "services/Platform.h"
#include "settings/SettingsLoader.h"
#include "timer/TimerState.h"
#include "timer/UserInput.h"

#include <cstdint>
#include <string>

class TimerLogic {
public:
    TimerLogic(TimerState& state, Launcher& launcher, const Platform& platform,
               CommandDefaults defaults);

    // Start-up after the hooks are in place: settings, then the Setting phase.
    // An error in the settings file is thrown once what was read before it
    // has been applied.
    void FormCreate();
    // Draws `Seconds` on the big label in the current display mode.
    void ShowTime(std::int32_t Seconds);
    // The application-wide input hook: arrows and the wheel step the time,
    // keys and the mouse restart the idle count, Escape commits.
    void AppOnMessage(UserInput input);
    // One step around the ring, down when `Decrease`.
    void ChangeTime(bool Decrease);
    void tmUserTimer();
    // Accepts the setting: ends the program at "OFF" or at zero, else hides
    // the window and counts down.
    void CommitTime();
    void tmMainTimer();
    // Brings the window back, pausing the countdown above one minute.
    void ShowTimer();
    void AppOnActivate();

private:
    // The loaded values, the big label's font (name before size) and the
    // window's place, in the order the file gave them.
    void ApplySettings(const LoadedSettings& loaded);

    TimerState& state_;
    Launcher& launcher_;
    Platform platform_;
    CommandDefaults defaults_;
    std::string spokenCaption_; // the big label's accessible name, as last set
};
