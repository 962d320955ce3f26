#include "timer/TimerLogic.h"

#include "services/FontHeight.h"
#include "settings/SettingsError.h"
#include "timer/ShowTime.h"
#include "timer/WindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace {
// In test mode the ring ends at ten minutes, whatever the maximum says.
constexpr std::int32_t TestModeLimit = 10 * SecondsPerMinute;
constexpr std::int32_t FinalMinute = SecondsPerMinute;
} // namespace

TimerLogic::TimerLogic(TimerState& state, Launcher& launcher, const Platform& platform,
                       CommandDefaults defaults)
    : state_(state), launcher_(launcher), platform_(platform), defaults_(std::move(defaults)) {}

void TimerLogic::FormCreate() {
    const LoadedSettings loaded = LoadSettings(platform_.settings, defaults_);
    ApplySettings(loaded);
    if (loaded.error)
        throw SettingsError(*loaded.error);
    state_.Running = false;
    state_.LastMinute = false;
    state_.SetSeconds = 0;
    state_.PauseLeft = state_.TimePause;
    ShowTime(state_.SetSeconds);
}

void TimerLogic::ApplySettings(const LoadedSettings& loaded) {
    static_cast<SettingsValues&>(state_) = loaded.values;
    if (loaded.fontName)
        platform_.LMDLabel1.SetFontName(*loaded.fontName);
    if (loaded.fontSize) {
        // A negative size asks for the same height as its positive one.
        const std::int64_t pixels =
            FontPointsToPixels(*loaded.fontSize, platform_.screen.PixelsPerInch());
        platform_.LMDLabel1.SetFontHeight(static_cast<int>(std::min<std::int64_t>(
            pixels < 0 ? -pixels : pixels, std::numeric_limits<int>::max())));
    }
    if (!loaded.place)
        return;
    const WindowPlace& place = *loaded.place;
    if (place.centred) {
        platform_.window.SetLeft(platform_.screen.Width() / 2 - platform_.window.Width() / 2);
        platform_.window.SetTop(platform_.screen.Height() / 2 - platform_.window.Height() / 2);
    } else {
        // A place on no monitor (one unplugged since) moves onto the nearest.
        const WindowPosition placed =
            PlaceOnAMonitor({place.left, place.top}, platform_.window.Width(),
                            platform_.window.Height(), platform_.screen.Monitors());
        platform_.window.SetTop(placed.top);
        platform_.window.SetLeft(placed.left);
    }
}

void TimerLogic::ShowTime(std::int32_t Seconds) {
    const bool countdown = state_.Running || state_.LastMinute;
    const TimeDisplay display = DisplayFor(Seconds, countdown);
    platform_.LMDLabel1.SetCaption(display.caption);
    platform_.LMDLabel1.SetFontColor(display.color);
    // A screen reader hears of new words only: most countdown ticks redraw
    // the same minute.
    std::string words = SpokenCaption(Seconds, countdown);
    if (words != spokenCaption_) {
        spokenCaption_ = std::move(words);
        platform_.LMDLabel1.SetAccessibleName(spokenCaption_);
    }
}

void TimerLogic::AppOnMessage(UserInput input) {
    switch (input) {
    case UserInput::StepUp:
    case UserInput::StepDown:
    case UserInput::Escape:
    case UserInput::OtherKey:
        if (input == UserInput::StepUp)
            ChangeTime(false);
        else if (input == UserInput::StepDown)
            ChangeTime(true);
        // Every ordinary key press keeps the window open, Escape too: it
        // commits after the idle count is restarted.
        state_.PauseLeft = state_.TimePause;
        if (input == UserInput::Escape)
            CommitTime();
        return;
    case UserInput::Pointer:
        state_.PauseLeft = state_.TimePause;
        return;
    case UserInput::WheelUp:
    case UserInput::WheelDown:
        // One step per turn, whatever its distance.
        ChangeTime(input == UserInput::WheelDown);
        state_.PauseLeft = state_.TimePause;
        return;
    case UserInput::SystemKey:
    case UserInput::Other:
        return;
    }
}

void TimerLogic::ChangeTime(bool Decrease) {
    const std::int32_t delta = Decrease ? -SecondsPerMinute : SecondsPerMinute;
    std::int32_t limit = 0;
    if (state_.TestMode) {
        limit = TestModeLimit;
        state_.SetSeconds += delta;
    } else {
        limit = state_.TimeMaximum * SecondsPerMinute;
        state_.SetSeconds += state_.TimeStep * delta;
    }
    if (state_.SetSeconds > limit)
        state_.SetSeconds = 0;
    if (state_.SetSeconds < 0)
        state_.SetSeconds = limit;
    state_.LeftSeconds = state_.SetSeconds;
    if (state_.LastMinute) {
        platform_.tmUser.Start();
        state_.LastMinute = false;
        platform_.tmMain.Stop();
    }
    ShowTime(state_.SetSeconds);
}

void TimerLogic::tmUserTimer() {
    if (state_.PauseLeft == 0)
        CommitTime();
    state_.PauseLeft = WrappingDecrement(state_.PauseLeft);
    platform_.Label1.SetCaption(std::to_string(state_.PauseLeft));
}

void TimerLogic::CommitTime() {
    if (state_.SetSeconds == 0 || state_.LeftSeconds == 0)
        platform_.window.Close();
    if (state_.LeftSeconds < FinalMinute)
        return;
    state_.Running = true;
    platform_.tmUser.Stop();
    state_.PauseLeft = state_.TimePause;
    platform_.tmMain.Start();
    platform_.window.Hide();
}

void TimerLogic::tmMainTimer() {
    // A refused start is reported only once this tick has counted its second:
    // while the message is open the countdown goes on with the next ticks, and
    // none of them finds this tick's value again.
    bool refused = false;
    const bool finalMinuteBegins = state_.LeftSeconds == FinalMinute;
    if (finalMinuteBegins) {
        state_.LastMinute = true;
        ShowTimer();
        refused = !launcher_.Launch(CommandKind::Command1);
    }
    if (state_.LeftSeconds == 0) {
        refused = !launcher_.Launch(CommandKind::Command2) || refused;
        CommitTime();
    } else {
        // The countdown ends at zero: while the program closes (and a refused
        // command 2's message is open) the timer reads "OFF" in red, not "-1".
        state_.LeftSeconds = WrappingDecrement(state_.LeftSeconds);
    }
    platform_.Label2.SetCaption(MinutesSecondsText(state_.LeftSeconds));
    ShowTime(state_.LeftSeconds);
    // Said once the window is back and names the first second of the minute.
    if (finalMinuteBegins)
        platform_.LMDLabel1.Announce(std::string(FinalMinuteAlert));
    if (refused)
        launcher_.ReportFailure();
}

void TimerLogic::ShowTimer() {
    state_.Running = false;
    state_.PauseLeft = state_.TimePause;
    if (state_.LeftSeconds > FinalMinute) {
        platform_.tmUser.Start();
        platform_.tmMain.Stop();
    }
    platform_.window.Show();
}

void TimerLogic::AppOnActivate() {
    if (!platform_.window.IsVisible())
        platform_.window.Show();
    ShowTimer();
}
