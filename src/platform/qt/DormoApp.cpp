#include "DormoApp.h"

#include "SettingsLocation.h"
#include "launch/CommandWatch.h"

#include <utility>

namespace {

// How long a request to come back waits for the window system's activation
// before the program runs it itself.
constexpr int ActivationWaitMs = 1000;

} // namespace

DormoApp::DormoApp(QApplication& application, ComeBackRequest ownRequest)
    : application_(application), gate_([] { QCoreApplication::quit(); }),
      settings_(PrepareSettingsFile()),
      window_(screen_.PixelsPerInch(),
              {[this](TForm1Definition::MenuItem item) {
                   gate_.Run([this, item] { form_.MenuClick(item); });
               },
               [this] { Close(); }, [this] { gate_.Run([this] { Close(); }); }}),
      LMDLabel1_(window_.LMDLabel1(), window_.Notice()), Label1_(window_.Label1()),
      Label2_(window_.Label2()),
      tmUser_([this] { gate_.RunOnceStarted([this] { form_.tmUserTimer(); }); }, true),
      tmMain_([this] { gate_.RunOnceStarted([this] { form_.tmMainTimer(); }); }),
      tmWatch_([this] { gate_.RunHeld([this] { form_.tmWatchTimer(); }); }, false,
               CommandWatch::PollInterval),
      form_(Platform{window_, LMDLabel1_, Label1_, Label2_, tmUser_, tmMain_, tmWatch_, clock_,
                     screen_, settings_, shell_, dialogs_},
            LinuxCommandDefaults()),
      hook_([this](UserInput input) {
          if (secondCopy_)
              return;
          activation_.BeforeInput();
          gate_.Run([this, input] { form_.AppOnMessage(input); });
      }),
      activation_([this] { gate_.Run([this] { form_.AppOnActivate(); }); },
                  [this] { window_.AskForAttention(); }),
      ownRequest_(std::move(ownRequest)) {
    gate_.HoldWhile([this] { return tmWatch_.Running(); });
    dialogs_.SetOwner(window_);
    application_.setQuitOnLastWindowClosed(false);
    application_.installEventFilter(&hook_);
    QObject::connect(&application_, &QGuiApplication::applicationStateChanged,
                     [this](Qt::ApplicationState state) { OnApplicationState(state); });
}

DormoApp::~DormoApp() {
    application_.removeEventFilter(&hook_);
}

int DormoApp::Run() {
    const bool first = instance_.Claim(
        ownRequest_, [this](const ComeBackRequest& request) { OnComeBackRequest(request); });
    // A second copy only completes the settings file and ends: its error box
    // must not bring up a timer window of its own through input or activation.
    secondCopy_ = !first;
    // Both copies load (and complete) the settings file; an error there is
    // shown by the form before a later copy ends.
    gate_.Run([this] { form_.FormCreate(); });
    if (!first)
        return 0;
    gate_.Started();
    if (gate_.Closing())
        return 0;
    window_.ShowAtStart();
    return QApplication::exec();
}

void DormoApp::OnApplicationState(Qt::ApplicationState state) {
    if (secondCopy_)
        return;
    const bool activated = state == Qt::ApplicationActive && lastState_ != Qt::ApplicationActive;
    lastState_ = state;
    if (activated)
        activation_.Queue();
}

void DormoApp::OnComeBackRequest(const ComeBackRequest& request) {
    if (gate_.Closing())
        return;
    // Already the active application: the hand-over raises no activation,
    // so the idle count and the countdown go on as they are. A hidden window
    // is never active, though Qt reports the change only some 400 ms after
    // the window hid, in case the focus comes back.
    const bool active = lastState_ == Qt::ApplicationActive && window_.IsVisible();
    // The window comes up and asks to be the active one; if the window system
    // refuses the activation, the program runs it itself after a while, and
    // the window asks for attention.
    window_.ShowActive(request);
    if (active)
        return;
    activation_.Await(ActivationWaitMs);
}

void DormoApp::Close() {
    gate_.RequestClose();
    dialogs_.DismissOpen();
}
