// Switching off through the desktop session, against a scripted bus: which
// requests are sent in which order, which answers lead to the next one, and
// which end the attempt with what exit status.
#include "PowerOff.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Service names as Ask records them in `asked`. Systemctl is not a service but the entry
// RunSystemctl records, so one list shows both paths in order.
const std::string Gnome = "org.gnome.SessionManager";
const std::string KdeShutdown = "org.kde.Shutdown";
const std::string Ksmserver = "org.kde.ksmserver";
const std::string Xfce = "org.xfce.SessionManager";
const std::string Logind = "org.freedesktop.login1";
const std::string Systemctl = "systemctl";

// An accepted answer carries no error name or message.
const BusAnswer Accepted{true, {}, {}};

// Whether this is a refusal or an absence depends on whether MeansNotThere knows `name`. The
// message defaults to empty, so RequestPowerOff adds no ": " part.
BusAnswer Error(const std::string& name, const std::string& message = "") {
    return {false, name, message};
}

// A bus where the named services answer as scripted and every other name is
// unknown; records the services asked, and "systemctl" when it is run.
class ScriptedBackend final : public PowerOffBackend {
public:
    // Whether Connected reports each bus; false makes RequestPowerOff skip that bus's requests
    // without asking them.
    bool session = true;
    bool system = true;
    // Names HasOwner reports as owned, on either bus. Only the KDE Plasma request in
    // PowerOffRequests has onlyWhileOwned, so this set matters only for that one; listing Gnome
    // changes nothing.
    std::set<std::string> owners;
    // Answers per service; a service missing here answers ServiceUnknown, which counts as not
    // there.
    std::map<std::string, BusAnswer> answers;
    Names asked;

    bool Connected(PowerOffBus bus) override {
        return bus == PowerOffBus::Session ? session : system;
    }
    bool HasOwner(PowerOffBus, std::string_view name) override {
        return owners.count(std::string(name)) != 0;
    }
    // Records the service before answering, so `asked` holds every request that reached Ask,
    // absent or not, but none skipped by Connected or HasOwner.
    BusAnswer Ask(const PowerOffRequest& request) override {
        asked.emplace_back(request.service);
        const auto found = answers.find(std::string(request.service));
        if (found == answers.end())
            return Error("org.freedesktop.DBus.Error.ServiceUnknown");
        return found->second;
    }
    // Records itself and returns a reason instead of replacing the process, so the NothingToAsk
    // result can be checked.
    std::string RunSystemctl() override {
        asked.push_back(Systemctl);
        return "No such file or directory";
    }
};

// One scenario: the backend's script, then the services expected in `asked` in order, the exit
// status, and a substring the message must contain.
struct Case {
    const char* what;
    bool session;
    bool system;
    std::set<std::string> owners;
    std::map<std::string, BusAnswer> answers;
    Names asked;
    int status;
    const char* inMessage;
};

// Trace of "Plasma installed but not running": owners is empty, so the KDE Plasma request is
// skipped before Ask even though its answer is Accepted. GNOME answers ServiceUnknown and is
// passed over, as are the KDE and Xfce session managers. Logind's Accepted then ends the run with
// status 0 and "logind" in the message.
const Case Cases[] = {
    {"GNOME (or MATE, Cinnamon) takes it",
     true,
     true,
     {Gnome},
     {{Gnome, Accepted}},
     {Gnome},
     PowerOffStatus::Accepted,
     "org.gnome.SessionManager"},
    {"Plasma starts its shutdown service while its session manager runs",
     true,
     true,
     {Ksmserver},
     {{KdeShutdown, Accepted}, {Ksmserver, Accepted}},
     {Gnome, KdeShutdown},
     PowerOffStatus::Accepted,
     "org.kde.Shutdown"},
    {"older Plasma without the shutdown service: its session manager",
     true,
     true,
     {Ksmserver},
     {{Ksmserver, Accepted}},
     {Gnome, KdeShutdown, Ksmserver},
     PowerOffStatus::Accepted,
     "org.kde.ksmserver"},
    {"Plasma's shutdown service failing to start counts as absent",
     true,
     true,
     {Ksmserver},
     {{KdeShutdown, Error("org.freedesktop.DBus.Error.Spawn.ChildExited")}, {Ksmserver, Accepted}},
     {Gnome, KdeShutdown, Ksmserver},
     PowerOffStatus::Accepted,
     "org.kde.ksmserver"},
    {"Plasma installed but not running: its shutdown service is not started",
     true,
     true,
     {},
     {{KdeShutdown, Accepted}, {Logind, Accepted}},
     {Gnome, Ksmserver, Xfce, Logind},
     PowerOffStatus::Accepted,
     "logind"},
    {"a GNOME name without the method, then Xfce",
     true,
     true,
     {Gnome},
     {{Gnome, Error("org.freedesktop.DBus.Error.UnknownMethod")}, {Xfce, Accepted}},
     {Gnome, Ksmserver, Xfce},
     PowerOffStatus::Accepted,
     "org.xfce.SessionManager"},
    {"no object or interface there either",
     true,
     true,
     {},
     {{Gnome, Error("org.freedesktop.DBus.Error.UnknownObject")},
      {Ksmserver, Error("org.freedesktop.DBus.Error.UnknownInterface")},
      {Xfce, Error("org.freedesktop.DBus.Error.NameHasNoOwner")},
      {Logind, Accepted}},
     {Gnome, Ksmserver, Xfce, Logind},
     PowerOffStatus::Accepted,
     "logind"},
    {"a session that refuses: nobody else is asked",
     true,
     true,
     {Gnome},
     {{Gnome, Error("org.gnome.SessionManager.LockedDown", "Logout has been locked down")},
      {Xfce, Accepted},
      {Logind, Accepted}},
     {Gnome},
     PowerOffStatus::Refused,
     "org.gnome.SessionManager.LockedDown: Logout has been locked down"},
    {"a session that does not answer in time: nobody else is asked",
     true,
     true,
     {Ksmserver},
     {{KdeShutdown, Error("org.freedesktop.DBus.Error.NoReply", "Did not receive a reply")},
      {Ksmserver, Accepted},
      {Logind, Accepted}},
     {Gnome, KdeShutdown},
     PowerOffStatus::Refused,
     "org.freedesktop.DBus.Error.NoReply"},
    {"an error without a name still refuses",
     true,
     true,
     {},
     {{Xfce, Error("")}},
     {Gnome, Ksmserver, Xfce},
     PowerOffStatus::Refused,
     "no answer"},
    {"no session bus: logind",
     false,
     true,
     {Gnome},
     {{Gnome, Accepted}, {Logind, Accepted}},
     {Logind},
     PowerOffStatus::Accepted,
     "logind"},
    {"logind refuses: systemctl is not run behind its back",
     true,
     true,
     {},
     {{Logind, Error("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired")}},
     {Gnome, Ksmserver, Xfce, Logind},
     PowerOffStatus::Refused,
     "InteractiveAuthorizationRequired"},
    {"no logind on the system bus: systemctl",
     true,
     true,
     {},
     {},
     {Gnome, Ksmserver, Xfce, Logind, Systemctl},
     PowerOffStatus::NothingToAsk,
     "No such file or directory"},
    {"no bus at all: systemctl",
     false,
     false,
     {},
     {},
     {Systemctl},
     PowerOffStatus::NothingToAsk,
     "systemctl could not start"},
};

// Each case gets a fresh backend, so nothing recorded in `asked` carries over from one case to the
// next; SCOPED_TRACE names the failing case.
TEST(PowerOff, AsksTheFirstSessionThereAndStopsAtItsAnswer) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        ScriptedBackend backend;
        backend.session = c.session;
        backend.system = c.system;
        backend.owners = c.owners;
        backend.answers = c.answers;
        const PowerOffResult result = RequestPowerOff(backend);
        EXPECT_EQ(backend.asked, c.asked);
        EXPECT_EQ(result.status, c.status);
        // A substring check. For example, an Xfce error with an empty name gives "... did not take
        // the request: no answer", which contains "no answer".
        EXPECT_NE(result.message.find(c.inMessage), std::string::npos) << result.message;
    }
}

} // namespace
