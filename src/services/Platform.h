// Everything the timer logic, the settings and the launcher may call: the
// window and its components, the tickers and the clock, the screen, the
// settings file, the shell and the dialogs. A front end owns the services;
// this only refers to them.
#pragma once

#include "services/BigLabel.h"
#include "services/Clock.h"
#include "services/Dialogs.h"
#include "services/Screen.h"
#include "services/SettingsFile.h"
#include "services/Shell.h"
#include "services/StatusLabel.h"
#include "services/Ticker.h"
#include "services/TimerWindow.h"

struct Platform {
    TimerWindow& window;
    BigLabel& LMDLabel1;
    StatusLabel& Label1;
    StatusLabel& Label2;
    Ticker& tmUser;
    Ticker& tmMain;
    // Polls a started command while it is watched; its ticks keep coming
    // after the close, until the watch is over.
    Ticker& tmWatch;
    const Clock& clock;
    const Screen& screen;
    SettingsFile& settings;
    Shell& shell;
    Dialogs& dialogs;
};
