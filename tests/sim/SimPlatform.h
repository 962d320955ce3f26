// A simulated platform for the timer: a deterministic event loop with virtual
// time, and services that record what the program did. A test owns one
// `SimPlatform`, builds a `TForm1` on `platform()`, and drives it with key
// presses, mouse messages, activation and ticks, one turn of the loop at a
// time. Message dialogs run a scripted nested loop, then return; started
// processes end when the test says. Handlers run through the front ends' own
// `HandlerGate`.
#pragma once

#include "form/HandlerGate.h"
#include "form/TForm1.h"
#include "services/Platform.h"
#include "timer/UserInput.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class SimPlatform;

// One thing the program did, in the order it did it.
struct SimRecord {
    std::string what;   // "caption", "color", "show", "hide", "close", "left", "top",
                        // "font", "height", "name", "alert", "label1", "label2",
                        // "tmUser", "tmMain", "tmWatch", "open", "message", "error",
                        // "write"
    std::string detail; // the caption, "r,g,b", "start"/"stop", "file|params", ...
    friend bool operator==(const SimRecord&, const SimRecord&) = default;
};

// A dialog the program opened, and how it ended.
struct SimDialog {
    bool error = false;    // the error box rather than the plain message
    std::u16string text;   // the plain message's text
    std::string errorText; // the error box's text
    bool openedAfterClose = false;
    bool dismissedByClose = false;
};

class SimPlatform {
public:
    SimPlatform();
    ~SimPlatform();
    SimPlatform(const SimPlatform&) = delete;
    SimPlatform& operator=(const SimPlatform&) = delete;

    const Platform& platform() const { return platform_; }

    // Builds the program's window and runs start-up the way the program
    // entry does: `tmUser` runs from creation, then `FormCreate`, then the
    // window is shown when the loop starts (unless it was closed meanwhile).
    TForm1& Start(const CommandDefaults& defaults = {});
    TForm1& form() { return *form_; }

    // --- driving the loop -------------------------------------------------
    // Queues an input for the hook, as a front end's hook delivers it.
    void Input(UserInput input);
    void Activate(); // the program becomes the active application
    // Delivers what is queued, one message a turn; activation comes on the
    // turn after the one that queued it.
    void Pump();
    // Lets `seconds` of virtual time pass, delivering queued messages first
    // and then each tick when it falls due.
    void Advance(int seconds);
    // Advances to the next tick of any running ticker and delivers it.
    void NextTick();
    void Menu(TForm1Definition::MenuItem item);

    // What the next message dialogs do while open (in order of opening):
    // the script may drive the loop; when it returns the dialog is dismissed.
    void WhileDialogOpen(std::function<void()> script);

    // --- what the program did -------------------------------------------
    const std::vector<SimRecord>& records() const { return records_; }
    std::vector<SimRecord> RecordsOf(const std::string& what) const;
    void ClearRecords() { records_.clear(); }
    const std::vector<SimDialog>& dialogs() const { return dialogs_; }

    std::string caption() const { return caption_; }
    Rgb color() const { return color_; }
    // The big label's accessible name, as last set.
    std::string spoken() const { return spoken_; }
    std::string label1() const { return label1_; }
    std::string label2() const { return label2_; }
    bool visible() const { return visible_; }
    int left() const { return left_; }
    int top() const { return top_; }
    bool userRunning() const { return tickers_[0].running; }
    bool mainRunning() const { return tickers_[1].running; }
    bool closeRequested() const { return gate_.Closing(); }
    // The loop has ended: the window was closed and no handler still runs.
    bool ended() const { return gate_.Ended(); }
    long long nowMs() const { return nowMs_; }
    // Ticks that fell due for each ticker since the program started (those
    // held back during start-up too).
    int userTicks() const { return tickers_[0].delivered; }
    int mainTicks() const { return tickers_[1].delivered; }
    bool watchRunning() const { return tickers_[Watch].running; }

    // --- the environment ------------------------------------------------
    int screenWidth = 1920;
    int screenHeight = 1080;
    int pixelsPerInch = 96;
    // The desktop's monitors; unset, one monitor of the screen's size, all
    // of it work area.
    std::optional<std::vector<Monitor>> monitors;
    int windowWidth = 392;
    int windowHeight = 166;
    std::string settingsPath = "C:\\Program Files\\Dormo\\Dormo.INI";
    std::string settingsText; // the settings file's bytes
    bool refuseWrites = false;
    std::string textEditor = "notepad.exe";
    std::set<std::string> shellRefuses; // files the shell refuses to open; others start
    // How a started file's process ends, for the files named here: after so
    // many milliseconds with a status, or never (a negative time). A file not
    // named gives no process to watch.
    struct ProcessEnd {
        long long afterMs = -1;
        int status = 0;
    };
    std::map<std::string, ProcessEnd> processes;

private:
    struct SimTicker {
        long long periodMs = 0;
        bool running = false;
        long long nextDue = 0;
        int delivered = 0;
    };
    static constexpr int Watch = 2; // the index of `tmWatch`
    struct Queued {
        bool activation = false;
        UserInput input = UserInput::Other;
    };

public:
    class Services; // the recording services behind the seam

private:
    void Record(std::string what, std::string detail = {});
    void StartTicker(int index);
    void StopTicker(int index);
    // Ticks fall due from the start until the close, as the Windows front
    // end stops its tickers when it closes, and the watch's while it holds
    // the loop open; what runs is the gate's to say.
    bool Ticking(int index) const {
        return form_ != nullptr && (!gate_.Closing() || index == Watch);
    }
    int NextDue(long long until) const;
    void DeliverQueued();
    void DeliverTick(int index);
    void OpenDialog(SimDialog dialog);

    std::unique_ptr<Services> services_;
    Platform platform_;
    std::unique_ptr<TForm1> form_;

    std::vector<SimRecord> records_;
    std::vector<SimDialog> dialogs_;
    std::deque<std::function<void()>> dialogScripts_;
    std::deque<Queued> queue_;
    SimTicker tickers_[3];
    long long nowMs_ = 0;
    HandlerGate gate_;   // the loop asks it after each message
    int closeEpoch_ = 0; // dialogs opened before this many closes are dismissed

    std::string caption_;
    Rgb color_{};
    std::string spoken_;
    std::string label1_;
    std::string label2_;
    bool visible_ = false;
    int left_ = 0;
    int top_ = 0;
};
