// What assistive technology sees of the timer window on Qt: a window named
// "Dormo" whose one content is the big number, a static text named in words
// (the status labels below the visible area are left out), and, while an
// announcement lasts, a notification that says it. The factory is installed
// once the application object exists and serves every timer window.
#pragma once

#include <QString>
#include <QWidget>

// The announcement: a widget that draws nothing and lies outside the
// window's visible area, whose only part is its accessible name. Showing it
// is what Qt 6.4's AT-SPI bridge passes on (its `QAccessible::Alert` events
// are dropped), and screen readers say a notification as it shows. Owned by
// the timer window.
class TimerNotice final : public QWidget {
public:
    explicit TimerNotice(QWidget& window);
    // Shows the notification named `words`, anew when one is up.
    void Say(const QString& words);
    // The announcement is over: the notification leaves the window.
    void End();
};

// Makes Qt ask this program first for the timer window's and its notice's
// accessible interfaces. Idempotent.
void InstallTimerAccessibility();
