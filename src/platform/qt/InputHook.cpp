#include "InputHook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include <utility>

namespace {

// F10, Alt itself and any key held with Alt open the system's menu on other
// desktops: the timer ignores them.
UserInput KeyInput(const QKeyEvent& key) {
    const int code = key.key();
    if (key.modifiers().testFlag(Qt::AltModifier) || code == Qt::Key_F10 || code == Qt::Key_Alt)
        return UserInput::SystemKey;
    return InputForKey(code);
}

// The left, right and middle buttons keep the window open; extra buttons do
// not, as the system reports them apart.
std::optional<UserInput> ButtonInput(const QMouseEvent& mouse) {
    switch (mouse.button()) {
    case Qt::LeftButton:
    case Qt::RightButton:
    case Qt::MiddleButton:
        return UserInput::Pointer;
    default:
        return std::nullopt;
    }
}

} // namespace

UserInput InputForKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        return UserInput::StepUp;
    case Qt::Key_Down:
    case Qt::Key_Left:
        return UserInput::StepDown;
    case Qt::Key_Escape:
        return UserInput::Escape;
    default:
        return UserInput::OtherKey;
    }
}

std::optional<UserInput> InputFor(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
        return KeyInput(static_cast<const QKeyEvent&>(event));
    case QEvent::MouseMove:
        return UserInput::Pointer;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return ButtonInput(static_cast<const QMouseEvent&>(event));
    case QEvent::Wheel: {
        // Only the vertical wheel; a horizontal turn is not a step.
        const int distance = static_cast<const QWheelEvent&>(event).angleDelta().y();
        if (distance == 0)
            return std::nullopt;
        return distance > 0 ? UserInput::WheelUp : UserInput::WheelDown;
    }
    default:
        return std::nullopt;
    }
}

InputHook::InputHook(std::function<void(UserInput)> deliver) : deliver_(std::move(deliver)) {}

bool InputHook::eventFilter(QObject* receiver, QEvent* event) {
    if (!receiver->isWindowType() || static_cast<QWindow*>(receiver)->type() == Qt::Popup)
        return false;
    // An open menu takes the keys even where they reach the timer's window
    // first (Wayland leaves the keyboard focus there).
    if (QApplication::activePopupWidget() != nullptr)
        return false;
    if (const auto input = InputFor(*event))
        deliver_(*input);
    return false;
}
