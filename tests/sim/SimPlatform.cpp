/*
 * Implements the simulated platform behind the test seam. The nested Services class holds one
 * recording implementation per platform interface; each one writes into the owning SimPlatform's
 * fields and appends to its record log, and the constructor binds them into `platform_`. Time is
 * virtual: each ticker keeps a due time against `nowMs_`, and Advance and NextTick first drain
 * queued input, then deliver the earliest due tick, jumping `nowMs_` to that tick's due time.
 * Every call into a form handler passes through `gate_`, which decides whether it runs. A dialog
 * runs the next queued script synchronously as its nested loop, and a change in `closeEpoch_`
 * across that script shows the dialog was closed by a window close.
 */
#include "sim/SimPlatform.h"

#include "settings/ProfileText.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace {

// Decimal components joined by commas, e.g. {255, 128, 0} gives "255,128,0", matching the "color"
// record's detail.
std::string ColorText(Rgb c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// Both running tickers use this period, and Advance counts its `seconds` in units of it.
constexpr long long TickMs = TForm1Definition::TickerInterval.count();

// The index must be 0, 1 or Watch (2), the same slots as `tickers_`; any other value reads past
// the array.
const char* Name(int ticker) {
    constexpr const char* names[] = {"tmUser", "tmMain", "tmWatch"};
    return names[ticker];
}

} // namespace

// The services behind the seam, each forwarding to the simulation.
class SimPlatform::Services {
public:
    // The ticker indices 0, 1 and Watch line up with the slots of `tickers_`, and the status
    // labels are numbered 1 and 2 for Status to choose a field.
    explicit Services(SimPlatform& sim)
        : window(sim), label(sim), label1(sim, 1), label2(sim, 2), user(sim, 0), main(sim, 1),
          watch(sim, Watch), clock(sim), screen(sim), settings(sim), shell(sim), dialogs(sim) {}

    struct Window final : TimerWindow {
        explicit Window(SimPlatform& s) : sim(s) {}
        void Show() override {
            sim.visible_ = true;
            sim.Record("show");
        }
        void Hide() override {
            sim.visible_ = false;
            sim.Record("hide");
        }
        // Closing does not hide the window; it asks the gate to close and bumps `closeEpoch_` so a
        // dialog open at that moment can tell it was dismissed by the close.
        void Close() override {
            sim.gate_.RequestClose();
            ++sim.closeEpoch_;
            sim.Record("close");
        }
        bool IsVisible() const override { return sim.visible_; }
        void SetLeft(int left) override {
            sim.left_ = left;
            sim.Record("left", std::to_string(left));
        }
        void SetTop(int top) override {
            sim.top_ = top;
            sim.Record("top", std::to_string(top));
        }
        int Width() const override { return sim.windowWidth; }
        int Height() const override { return sim.windowHeight; }
        SimPlatform& sim;
    };

    struct Label final : BigLabel {
        explicit Label(SimPlatform& s) : sim(s) {}
        void SetCaption(const std::string& caption) override {
            sim.caption_ = caption;
            sim.Record("caption", caption);
        }
        void SetFontColor(Rgb color) override {
            sim.color_ = color;
            sim.Record("color", ColorText(color));
        }
        void SetFontName(const std::string& name) override { sim.Record("font", name); }
        void SetFontHeight(int pixels) override { sim.Record("height", std::to_string(pixels)); }
        void SetAccessibleName(const std::string& words) override {
            sim.spoken_ = words;
            sim.Record("name", words);
        }
        void Announce(const std::string& words) override { sim.Record("alert", words); }
        SimPlatform& sim;
    };

    struct Status final : StatusLabel {
        Status(SimPlatform& s, int n) : sim(s), number(n) {}
        // Number 1 writes `label1_`; any other number writes `label2_`.
        void SetCaption(const std::string& caption) override {
            (number == 1 ? sim.label1_ : sim.label2_) = caption;
            sim.Record(number == 1 ? "label1" : "label2", caption);
        }
        SimPlatform& sim;
        int number;
    };

    struct TickerImpl final : Ticker {
        TickerImpl(SimPlatform& s, int i) : sim(s), index(i) {}
        void Start() override { sim.StartTicker(index); }
        void Stop() override { sim.StopTicker(index); }
        bool Running() const override { return sim.tickers_[index].running; }
        SimPlatform& sim;
        int index;
    };

    struct ClockImpl final : Clock {
        explicit ClockImpl(SimPlatform& s) : sim(s) {}
        std::chrono::milliseconds Now() const override {
            return std::chrono::milliseconds{sim.nowMs_};
        }
        SimPlatform& sim;
    };

    // A started process that ends when the test's script says.
    struct Process final : ProcessWatch {
        // The start time is taken from virtual time at construction, so a script of afterMs 500
        // for a process started at 1000 reports its status from nowMs 1500 on; a negative afterMs
        // never reports one.
        Process(SimPlatform& s, ProcessEnd e) : sim(s), end(e), startedMs(s.nowMs_) {}
        std::optional<int> ExitStatus() override {
            if (end.afterMs < 0 || sim.nowMs_ < startedMs + end.afterMs)
                return std::nullopt;
            return end.status;
        }
        SimPlatform& sim;
        ProcessEnd end;
        long long startedMs;
    };

    struct ScreenImpl final : Screen {
        explicit ScreenImpl(SimPlatform& s) : sim(s) {}
        int Width() const override { return sim.screenWidth; }
        int Height() const override { return sim.screenHeight; }
        int PixelsPerInch() const override { return sim.pixelsPerInch; }
        // With no monitors set, a single monitor is reported whose bounds and work area both cover
        // the whole screen.
        std::vector<Monitor> Monitors() const override {
            if (sim.monitors)
                return *sim.monitors;
            const ScreenRect all{0, 0, sim.screenWidth, sim.screenHeight};
            return {{all, all}};
        }
        SimPlatform& sim;
    };

    // The settings file's bytes live in memory and go through the same store
    // as on disk.
    struct Settings final : SettingsFile {
        explicit Settings(SimPlatform& s) : sim(s) {}
        std::string Path() const override { return sim.settingsPath; }
        std::string Read(const std::string& section, const std::string& key,
                         const std::string& fallback) const override {
            return profile::ReadFromText(sim.settingsText, section, key, fallback);
        }
        // The attempt is recorded before the refusal check, so refused writes still show in the
        // log; `settingsText` changes only when WriteToText yields new text.
        bool Write(const std::string& section, const std::string& key,
                   const std::string& value) override {
            sim.Record("write", section + "|" + key + "|" + value);
            if (sim.refuseWrites)
                return false;
            auto text = profile::WriteToText(sim.settingsText, section, key, value);
            if (!text)
                return false;
            sim.settingsText = std::move(*text);
            return true;
        }
        SimPlatform& sim;
    };

    struct ShellImpl final : Shell {
        explicit ShellImpl(SimPlatform& s) : sim(s) {}
        bool Open(const std::string& file, const std::string& parameters) override {
            sim.Record("open", file + "|" + parameters);
            return sim.shellRefuses.count(file) == 0;
        }
        // Goes through Open, so the launch is recorded and `shellRefuses` applies; a process is
        // attached only when the file started and has a script in `processes`, otherwise it stays
        // null.
        WatchedStart OpenWatched(const std::string& file, const std::string& parameters) override {
            WatchedStart start{Open(file, parameters), nullptr};
            const auto scripted = sim.processes.find(file);
            if (start.started && scripted != sim.processes.end())
                start.process = std::make_unique<Process>(sim, scripted->second);
            return start;
        }
        std::string TextEditor() const override { return sim.textEditor; }
        SimPlatform& sim;
    };

    struct DialogsImpl final : Dialogs {
        explicit DialogsImpl(SimPlatform& s) : sim(s) {}
        void ShowMessage(const std::u16string& text) override {
            SimDialog dialog;
            dialog.text = text;
            sim.Record("message");
            sim.OpenDialog(std::move(dialog));
        }
        void ShowError(const std::string& text) override {
            SimDialog dialog;
            dialog.error = true;
            dialog.errorText = text;
            sim.Record("error", text);
            sim.OpenDialog(std::move(dialog));
        }
        SimPlatform& sim;
    };

    Window window;
    Label label;
    Status label1;
    Status label2;
    TickerImpl user;
    TickerImpl main;
    TickerImpl watch;
    ClockImpl clock;
    ScreenImpl screen;
    Settings settings;
    ShellImpl shell;
    DialogsImpl dialogs;
};

// `services_` is declared before `platform_`, so it is built first and the references handed to
// `platform_` point at live objects.
SimPlatform::SimPlatform()
    : services_(std::make_unique<Services>(*this)),
      platform_{services_->window, services_->label,    services_->label1, services_->label2,
                services_->user,   services_->main,     services_->watch,  services_->clock,
                services_->screen, services_->settings, services_->shell,  services_->dialogs} {
    tickers_[0].periodMs = TickMs;
    tickers_[1].periodMs = TickMs;
    tickers_[Watch].periodMs = CommandWatch::PollInterval.count();
    // The loop stays open past the close while a command is watched.
    gate_.HoldWhile([this] { return tickers_[Watch].running; });
}

SimPlatform::~SimPlatform() = default;

// The idle ticker is switched on directly rather than through StartTicker, so no "tmUser start"
// record appears for it.
TForm1& SimPlatform::Start(const CommandDefaults& defaults) {
    form_ = std::make_unique<TForm1>(platform_, defaults);
    // The window's idle ticker runs from the moment the window exists.
    tickers_[0].running = true;
    tickers_[0].nextDue = nowMs_ + tickers_[0].periodMs;
    gate_.Run([this] { form_->FormCreate(); });
    gate_.Started();
    if (!gate_.Closing()) {
        visible_ = true;
        Record("show");
    }
    return *form_;
}

void SimPlatform::Record(std::string what, std::string detail) {
    records_.push_back({std::move(what), std::move(detail)});
}

// Returns copies of the matching records in the order they were made.
std::vector<SimRecord> SimPlatform::RecordsOf(const std::string& what) const {
    std::vector<SimRecord> found;
    for (const auto& r : records_)
        if (r.what == what)
            found.push_back(r);
    return found;
}

// Starting a running ticker does nothing; a restart schedules the first tick one full period from
// now, ignoring any earlier schedule.
void SimPlatform::StartTicker(int index) {
    SimTicker& t = tickers_[index];
    if (t.running)
        return;
    t.running = true;
    t.nextDue = nowMs_ + t.periodMs;
    Record(Name(index), "start");
}

// Leaves `nextDue` as it was; a later StartTicker rebases it.
void SimPlatform::StopTicker(int index) {
    SimTicker& t = tickers_[index];
    if (!t.running)
        return;
    t.running = false;
    Record(Name(index), "stop");
}

// Only queues; nothing runs until Pump, Advance or NextTick drains the queue.
void SimPlatform::Input(UserInput input) {
    queue_.push_back({false, input});
}

void SimPlatform::Activate() {
    queue_.push_back({true, UserInput::Other});
}

// Loops until the queue is empty, so input queued by a handler during delivery is delivered in the
// same call. Messages queued before Start are dropped. The entry is copied before popping because
// the front element is destroyed by `pop_front`.
void SimPlatform::DeliverQueued() {
    while (!queue_.empty()) {
        const Queued q = queue_.front();
        queue_.pop_front();
        if (form_ == nullptr)
            continue;
        if (q.activation)
            gate_.Run([this] { form_->AppOnActivate(); });
        else
            gate_.Run([this, q] { form_->AppOnMessage(q.input); });
    }
}

void SimPlatform::Pump() {
    DeliverQueued();
}

// Time jumps to the due time, and the next due time is counted from the old due time, not from
// now, so ticks keep a fixed grid: with a period of 1000 and `nextDue` 3000, now becomes 3000 and
// `nextDue` 4000. `delivered` counts the tick even when the gate holds the handler back.
void SimPlatform::DeliverTick(int index) {
    SimTicker& t = tickers_[index];
    nowMs_ = t.nextDue;
    t.nextDue += t.periodMs;
    ++t.delivered;
    if (index == 0)
        gate_.RunOnceStarted([this] { form_->tmUserTimer(); });
    else if (index == 1)
        gate_.RunOnceStarted([this] { form_->tmMainTimer(); });
    else
        gate_.RunHeld([this] { form_->tmWatchTimer(); });
}

// The ticker whose tick falls due first (by `until` at the latest), the
// earlier one of a tie; -1 for none.
int SimPlatform::NextDue(long long until) const {
    int next = -1;
    for (int i = 0; i < 3; ++i) {
        const SimTicker& t = tickers_[i];
        // The strict comparison keeps the lower index when two tickers fall due together.
        if (t.running && Ticking(i) && t.nextDue <= until &&
            (next < 0 || t.nextDue < tickers_[next].nextDue))
            next = i;
    }
    return next;
}

// `until` is fixed before any handler runs. Ticks due exactly at `until` are still delivered, and
// queued input is drained again before each tick. With a 1000 ms period and `seconds` 2 from 0,
// `until` is 2000, and ticks due at 1000 and 2000 both arrive.
void SimPlatform::Advance(int seconds) {
    const long long until = nowMs_ + seconds * TickMs;
    for (;;) {
        DeliverQueued();
        const int next = NextDue(until);
        if (next < 0)
            break;
        DeliverTick(next);
    }
    nowMs_ = std::max(nowMs_, until); // a dialog's nested loop may have gone further
}

// With no running ticker this only drains the queue and time does not move.
void SimPlatform::NextTick() {
    DeliverQueued();
    const int next = NextDue(std::numeric_limits<long long>::max());
    if (next >= 0)
        DeliverTick(next);
}

// Menu choices before Start are ignored.
void SimPlatform::Menu(TForm1Definition::MenuItem item) {
    if (form_ != nullptr)
        gate_.Run([this, item] { form_->MenuClick(item); });
}

// Scripts are consumed first in, first out, one per dialog opened.
void SimPlatform::WhileDialogOpen(std::function<void()> script) {
    dialogScripts_.push_back(std::move(script));
}

// The dialog is kept by index because the script may open further dialogs, and growing `dialogs_`
// would invalidate a reference. A dialog with no script left is dismissed at once.
void SimPlatform::OpenDialog(SimDialog dialog) {
    dialog.openedAfterClose = gate_.Closing();
    const int epochAtOpen = closeEpoch_;
    const std::size_t index = dialogs_.size();
    dialogs_.push_back(std::move(dialog));
    if (!dialogScripts_.empty()) {
        auto script = std::move(dialogScripts_.front());
        dialogScripts_.pop_front();
        script();
    }
    // A close while the dialog was open dismissed it; otherwise the user did.
    if (closeEpoch_ != epochAtOpen)
        dialogs_[index].dismissedByClose = true;
}
