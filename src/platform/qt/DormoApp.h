// The Linux program: owns the Qt window, its tickers and the other services
// of the seam, the single-instance guard and the one `TForm1`, and wires the
// application's input, activation and ticks to the form. Created in main()
// after the QApplication and kept until the program ends.
#pragma once

#include "AwakeTicker.h"
#include "InputHook.h"
#include "PendingActivation.h"
#include "QtBigLabel.h"
#include "QtClock.h"
#include "QtDialogs.h"
#include "QtScreen.h"
#include "QtShell.h"
#include "QtStatusLabel.h"
#include "QtTicker.h"
#include "QtTimerWindow.h"
#include "SingleInstance.h"
#include "form/HandlerGate.h"
#include "form/TForm1.h"
#include "settings/ProfileStore.h"

#include <QApplication>

class DormoApp {
public:
    // `ownRequest`: what this copy hands to a running one, read from the
    // environment before Qt started.
    DormoApp(QApplication& application, ComeBackRequest ownRequest);
    DormoApp(const DormoApp&) = delete;
    DormoApp& operator=(const DormoApp&) = delete;
    ~DormoApp();

    // The program entry after the window exists: the single-instance check,
    // `FormCreate`, then the event loop for the first copy. The exit code.
    int Run();

private:
    void OnApplicationState(Qt::ApplicationState state);
    void OnComeBackRequest(const ComeBackRequest& request);
    void Close();

    QApplication& application_;
    HandlerGate gate_;
    QtScreen screen_;
    QtDialogs dialogs_;
    QtShell shell_;
    PortableSettingsFile settings_;
    QtTimerWindow window_;
    QtBigLabel LMDLabel1_;
    QtStatusLabel Label1_;
    QtStatusLabel Label2_;
    QtTicker tmUser_;
    AwakeTicker tmMain_; // holds the sleep inhibitor while the countdown runs
    QtTicker tmWatch_;   // holds the loop open past the close while it runs
    QtClock clock_;
    TForm1 form_;
    InputHook hook_;
    PendingActivation activation_;
    SingleInstance instance_;
    ComeBackRequest ownRequest_;
    Qt::ApplicationState lastState_ = Qt::ApplicationInactive;
    // Another copy runs: this one takes no input and no activation.
    bool secondCopy_ = false;
};
