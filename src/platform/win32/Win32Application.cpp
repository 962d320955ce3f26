#include "platform/win32/Win32Application.h"

#include "platform/win32/Win32Failure.h"
#include "platform/win32/Win32Foreground.h"
#include "platform/win32/Win32Input.h"
#include "platform/win32/Win32Ticker.h"

#include <string>

namespace {

constexpr UINT ActivationMessage = WM_APP + 1;

// Hook procedures carry no context of their own: the thread's one
// application object is found here while it lives.
thread_local Win32Application* threadApplication = nullptr;

std::string Title() {
    return std::string(TForm1Definition::ApplicationTitle);
}

bool IsInput(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSEWHEEL);
}

BOOL CALLBACK DismissMessageBox(HWND window, LPARAM) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) == "#32770")
        EndDialog(window, IDOK);
    return TRUE;
}

} // namespace

Win32Application::Win32Application(HINSTANCE instance)
    : instance_(instance),
      handOverMessage_(RegisterWindowMessageA((Title() + ".HandOver").c_str())) {
    threadApplication = this;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, "MAINICON");
    windowClass.lpszClassName = ClassName;
    Required(RegisterClassA(&windowClass), "Dormo cannot register its application window");
    // Never shown, and a tool window so that it never has a taskbar entry.
    window_.reset(Required(CreateWindowExA(WS_EX_TOOLWINDOW, ClassName, Title().c_str(), WS_POPUP,
                                           0, 0, 0, 0, nullptr, nullptr, instance, this),
                           "Dormo cannot create its application window"));
    // Without it, keys pressed while a message box is open would not reach
    // the timer.
    filter_.reset(
        Required(SetWindowsHookExA(WH_MSGFILTER, MessageFilter, nullptr, GetCurrentThreadId()),
                 "Dormo cannot watch its message boxes' input"));
}

Win32Application::~Win32Application() {
    filter_.reset();
    window_.reset();
    threadApplication = nullptr;
}

bool Win32Application::ClaimInstance() {
    // No "Global\" prefix: the name lives in this session's own namespace.
    const std::string name = Title() + ".SingleInstance";
    mutex_.reset(CreateMutexA(nullptr, FALSE, name.c_str()));
    const DWORD error = GetLastError();
    return mutex_ && error != ERROR_ALREADY_EXISTS;
}

void Win32Application::HandOver() const {
    HWND other = nullptr;
    while ((other = FindWindowExA(nullptr, other, ClassName, Title().c_str())) != nullptr) {
        if (other != window_.get())
            break;
    }
    if (other == nullptr)
        return;
    // This copy was just started by the user, so it may take the foreground;
    // it passes that right to the running copy, which brings its window back
    // itself. Where the right cannot be passed the window still comes up
    // (always on top), only without the keyboard.
    DWORD process = 0;
    GetWindowThreadProcessId(other, &process);
    AllowSetForegroundWindow(process);
    PostMessageA(other, handOverMessage_, 0, 0);
}

void Win32Application::Attach(TForm1& form, HWND mainWindow, bool firstCopy) {
    form_ = &form;
    mainWindow_ = mainWindow;
    firstCopy_ = firstCopy;
}

void Win32Application::AddTicker(Win32Ticker& ticker) {
    for (auto& slot : tickers_) {
        if (slot == nullptr) {
            slot = &ticker;
            return;
        }
    }
}

void Win32Application::SetWatchTicker(Win32Ticker& ticker) {
    watchTicker_ = &ticker;
    gate_.HoldWhile([&ticker] { return ticker.Running(); });
}

int Win32Application::Run() {
    if (gate_.Closing() || !firstCopy_)
        return 0;
    gate_.Started();
    ShowWindow(mainWindow_, SW_SHOW);
    BringToForeground(mainWindow_);
    MSG message{};
    while (!gate_.Ended() && GetMessageA(&message, nullptr, 0, 0) > 0) {
        Hook(message);
        if (gate_.Ended())
            break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

void Win32Application::RequestClose() {
    if (gate_.Closing())
        return;
    gate_.RequestClose();
    for (auto* ticker : tickers_) {
        if (ticker != nullptr)
            ticker->Stop();
    }
    EnumThreadWindows(GetCurrentThreadId(), DismissMessageBox, 0);
}

void Win32Application::Hook(const MSG& message) {
    if (Delivers())
        gate_.Run(
            [this, &message] { form_->AppOnMessage(InputFor(message.message, message.wParam)); });
}

void Win32Application::DialogMessage(const MSG& message) {
    // A message box's loop may offer the same message to the filter more
    // than once; the hook sees it once.
    const MSG& last = lastDialogMessage_;
    if (message.hwnd == last.hwnd && message.message == last.message &&
        message.wParam == last.wParam && message.lParam == last.lParam &&
        message.time == last.time && message.pt.x == last.pt.x && message.pt.y == last.pt.y)
        return;
    lastDialogMessage_ = message;
    if (IsInput(message.message))
        Hook(message);
}

void Win32Application::ActivateApp(bool active) {
    if (!active) {
        active_ = false;
        return;
    }
    if (active_)
        return;
    active_ = true;
    PostActivation();
}

void Win32Application::PostActivation() {
    if (activationPosted_)
        return;
    activationPosted_ = true;
    PostMessageA(window_.get(), ActivationMessage, 0, 0);
}

void Win32Application::Tick(const std::function<void(TForm1&)>& handler) {
    if (Delivers())
        gate_.RunOnceStarted([this, &handler] { handler(*form_); });
}

void Win32Application::WatchTick() {
    if (Delivers())
        gate_.RunHeld([this] { form_->tmWatchTimer(); });
}

void Win32Application::MenuClick(TForm1Definition::MenuItem item) {
    if (Delivers())
        gate_.Run([this, item] { form_->MenuClick(item); });
}

LRESULT Win32Application::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ActivationMessage) {
        activationPosted_ = false;
        // Like a tick, only once the loop runs: an activation while start-up
        // waits in a settings error's box is dropped.
        if (Delivers())
            gate_.RunOnceStarted([this] { form_->AppOnActivate(); });
        return 0;
    }
    if (message == handOverMessage_) {
        // A minimised window comes back first; showing it and taking the
        // foreground follow from the activation.
        if (mainWindow_ != nullptr && IsIconic(mainWindow_))
            ShowWindow(mainWindow_, SW_RESTORE);
        // A copy whose window is hidden is not the application the user is
        // in, whatever the window system's bookkeeping says.
        const bool shown = mainWindow_ != nullptr && IsWindowVisible(mainWindow_);
        if (!(active_ && shown)) {
            active_ = true;
            PostActivation();
        }
        return 0;
    }
    switch (message) {
    case WM_ACTIVATEAPP:
        ActivateApp(wParam != FALSE);
        return 0;
    case WM_QUERYENDSESSION:
        // At once, allowing the end: Dormo never holds up a shutdown, least
        // of all the one its command 2 started while it watches that command.
        return TRUE;
    case WM_TIMER:
        for (auto* ticker : tickers_) {
            if (ticker != nullptr && ticker->Id() == wParam)
                ticker->Fired();
        }
        if (watchTicker_ != nullptr && watchTicker_->Id() == wParam)
            watchTicker_->Fired();
        return 0;
    default:
        return DefWindowProcA(window_.get(), message, wParam, lParam);
    }
}

LRESULT CALLBACK Win32Application::WindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Application*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr || self->window_.get() != window)
        return DefWindowProcA(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT CALLBACK Win32Application::MessageFilter(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_DIALOGBOX && threadApplication != nullptr) {
        threadApplication->DialogMessage(*reinterpret_cast<const MSG*>(lParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
