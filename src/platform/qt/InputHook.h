// The application-wide input hook: an event filter on the QApplication that
// turns every key press, mouse press, release, double click, move and wheel
// turn into the timer's own input and hands it to `AppOnMessage` before Qt
// delivers the event. Input reaches a top-level QWindow once and is then
// passed on to its widgets, so the hook looks only at QWindow receivers and
// sees each input exactly once. Popup menus run their own input, as the
// system's menu loop does: while one is open the hook passes nothing on.
// Owned by the front end's main object.
#pragma once

#include "timer/UserInput.h"

#include <QObject>

#include <functional>
#include <optional>

// The timer's input for a key press without Alt held.
UserInput InputForKey(int qtKey);

// The timer's input for an event, or nothing when the hook does not see it.
std::optional<UserInput> InputFor(const QEvent& event);

class InputHook final : public QObject {
public:
    explicit InputHook(std::function<void(UserInput)> deliver);
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    std::function<void(UserInput)> deliver_;
};
