#include "TimerAccessibility.h"

#include "QtTimerWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// The timer window as a window whose children are only what it says it
// shows to a screen reader.
class TimerWindowAccessible final : public QAccessibleWidget {
public:
    explicit TimerWindowAccessible(QtTimerWindow& window)
        : QAccessibleWidget(&window, QAccessible::Window) {}

    int childCount() const override { return static_cast<int>(Content().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> content = Content();
        if (index < 0 || index >= content.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(content[index]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr)
            return -1;
        return static_cast<int>(Content().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> Content() const {
        return static_cast<QtTimerWindow*>(widget())->AccessibleContent();
    }
};

QAccessibleInterface* TimerAccessibleFactory(const QString&, QObject* object) {
    if (auto* window = dynamic_cast<QtTimerWindow*>(object))
        return new TimerWindowAccessible(*window); // Qt keeps and deletes it
    if (auto* notice = dynamic_cast<TimerNotice*>(object))
        return new QAccessibleWidget(notice, QAccessible::Notification);
    return nullptr;
}

} // namespace

TimerNotice::TimerNotice(QWidget& window) : QWidget(&window) {
    hide();
}

void TimerNotice::Say(const QString& words) {
    // Hidden first, so that the same words shown again are a new notification.
    hide();
    setAccessibleName(words);
    show();
}

void TimerNotice::End() {
    hide();
}

void InstallTimerAccessibility() {
    // Factories installed later are asked first: this one comes after Qt
    // Widgets' own, which the application object installs.
    QAccessible::installFactory(TimerAccessibleFactory);
}
