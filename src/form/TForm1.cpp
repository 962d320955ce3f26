/*
 * Passes each front-end event to one handler of the timer logic or the launcher, always inside
 * Run, so that an exception ends only that handler and becomes an error box instead of reaching
 * the event loop. Input and activation wait for FormCreate to set hooked_; ticks and menu clicks
 * are passed on from the start.
 */
#include "form/TForm1.h"

#include <exception>

// platform_ and state_ are declared before launcher_ and logic_, so both already exist when they
// are handed over here.
TForm1::TForm1(const Platform& platform, const CommandDefaults& defaults)
    : platform_(platform), launcher_(state_, platform_),
      logic_(state_, launcher_, platform_, defaults) {}

void TForm1::Run(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        platform_.dialogs.ShowError(std::string(error.what()) + ".");
    } catch (...) {
        platform_.dialogs.ShowError("Unexpected error.");
    }
}

void TForm1::FormCreate() {
    Run([this] {
        // Set before the logic's start-up, so it stays set even when that start-up throws.
        hooked_ = true;
        logic_.FormCreate();
    });
}

void TForm1::AppOnMessage(UserInput input) {
    if (hooked_)
        Run([&] { logic_.AppOnMessage(input); });
}

void TForm1::AppOnActivate() {
    if (hooked_)
        Run([this] { logic_.AppOnActivate(); });
}

void TForm1::tmUserTimer() {
    Run([this] { logic_.tmUserTimer(); });
}

void TForm1::tmMainTimer() {
    Run([this] { logic_.tmMainTimer(); });
}

void TForm1::tmWatchTimer() {
    Run([this] { launcher_.tmWatchTimer(); });
}

void TForm1::StartCommand11Click() {
    Run([this] { launcher_.StartCommand11Click(); });
}

void TForm1::StartCommand21Click() {
    Run([this] { launcher_.StartCommand21Click(); });
}

void TForm1::EditINIfile1Click() {
    Run([this] { launcher_.EditINIfile1Click(); });
}

void TForm1::MenuClick(TForm1Definition::MenuItem item) {
    switch (item) {
    case TForm1Definition::MenuItem::StartCommand11:
        return StartCommand11Click();
    case TForm1Definition::MenuItem::StartCommand21:
        return StartCommand21Click();
    case TForm1Definition::MenuItem::EditINIfile1:
        return EditINIfile1Click();
    }
}
