// The application object: a hidden top-level window titled "Dormo" that is
// the instance's identity, the single-instance guard, the event loop that
// hands every queued message to the form's input hook before dispatching it,
// the activation event, and the request to end. One per process, created
// first in WinMain and kept until the process ends.
#pragma once

#include "form/HandlerGate.h"
#include "form/TForm1.h"
#include "platform/win32/Win32Handles.h"

#include <windows.h>

#include <array>
#include <functional>

class Win32Ticker;

class Win32Application {
public:
    explicit Win32Application(HINSTANCE instance);
    ~Win32Application();
    Win32Application(const Win32Application&) = delete;
    Win32Application& operator=(const Win32Application&) = delete;

    HINSTANCE Instance() const { return instance_; }
    HWND Handle() const { return window_.get(); }

    // Claims the identity for this session; false for a second copy, and
    // also when the claim could not be made.
    bool ClaimInstance();
    // A second copy: brings the running copy's window back.
    void HandOver() const;

    // From now on events go to `form`; a second copy delivers none.
    void Attach(TForm1& form, HWND mainWindow, bool firstCopy);
    void AddTicker(Win32Ticker& ticker);
    // The ticker of the launcher's watch: it holds the loop open past the
    // close while it runs, and is not stopped by the close.
    void SetWatchTicker(Win32Ticker& ticker);
    // Shows the main window and runs the loop until the window is closed.
    int Run();
    // Asks the loop to end once the running handler returns; dismisses the
    // message boxes that are open now.
    void RequestClose();

    // Called by the windows' procedures.
    void ActivateApp(bool active);
    // A ticker's tick: `handler` runs on the form while the loop delivers.
    void Tick(const std::function<void(TForm1&)>& handler);
    // A tick of the watch, delivered also after the close while it runs.
    void WatchTick();
    void MenuClick(TForm1Definition::MenuItem item);
    // A message taken from the queue of a message box's own loop.
    void DialogMessage(const MSG& message);

    static constexpr const char* ClassName = "DormoApplication";

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK MessageFilter(int code, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void PostActivation();
    // Events go to the form once it is attached, in the first copy only;
    // which handlers run is then the gate's to say.
    bool Delivers() const { return form_ != nullptr && firstCopy_; }
    void Hook(const MSG& message);

    HINSTANCE instance_;
    UniqueWindow window_;
    UniqueHandle mutex_;
    UniqueHook filter_;
    UINT handOverMessage_;
    TForm1* form_ = nullptr;
    HWND mainWindow_ = nullptr;
    std::array<Win32Ticker*, 2> tickers_{};
    Win32Ticker* watchTicker_ = nullptr;
    HandlerGate gate_; // the loop asks it after each message
    bool firstCopy_ = false;
    bool active_ = false;
    bool activationPosted_ = false;
    MSG lastDialogMessage_{};
};
