// The program entry of Dormo.exe: the application object, the window from its
// definition with its tickers (`tmUser` running), the single-instance guard,
// `FormCreate`, and the event loop of the copy that goes on.
#include "form/TForm1.h"
#include "launch/CommandWatch.h"
#include "platform/win32/Win32Application.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Form.h"
#include "platform/win32/Win32Services.h"
#include "platform/win32/Win32Ticker.h"

#include <objbase.h>
#include <windows.h>

namespace {

// The shell may use COM to open documents; it wants an apartment thread.
class ComApartment {
public:
    ComApartment()
        : ok_(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (ok_)
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool ok_;
};

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ComApartment com;
    Win32Application application(instance);
    Win32Screen screen;
    Win32Ticker tmUser(application.Handle(), 1, [&application] {
        application.Tick([](TForm1& form) { form.tmUserTimer(); });
    });
    Win32Ticker tmMain(
        application.Handle(), 2,
        [&application] { application.Tick([](TForm1& form) { form.tmMainTimer(); }); },
        Win32Ticker::WhileRunning::KeepSystemAwake);
    Win32Ticker tmWatch(
        application.Handle(), 3, [&application] { application.WatchTick(); },
        Win32Ticker::WhileRunning::Nothing, CommandWatch::PollInterval);
    application.AddTicker(tmUser);
    application.AddTicker(tmMain);
    application.SetWatchTicker(tmWatch);
    Win32Clock clock;
    Win32Form window(application, screen);
    tmUser.Start();

    const bool firstCopy = application.ClaimInstance();
    if (!firstCopy)
        application.HandOver();

    Win32SettingsFile settings;
    Win32Shell shell;
    Win32Dialogs dialogs;
    const Platform platform{window,          window.LMDLabel1(),
                            window.Label1(), window.Label2(),
                            tmUser,          tmMain,
                            tmWatch,         clock,
                            screen,          settings,
                            shell,           dialogs};
    TForm1 form(platform);
    application.Attach(form, window.Handle(), firstCopy);
    form.FormCreate();
    return application.Run();
}
