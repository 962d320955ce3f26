// The timer window `TForm1` on Qt: a frameless, always-on-top top-level widget
// of the definition's size scaled to the screen, with a rounded outline (drawn
// antialiased on a translucent background where the window system shows
// translucency, else a 1-bit mask), the
// big label covering it, the two status labels below its visible area and the
// context menu `PopupMenu1`. A press of the left button on the big label
// starts the window system's own move. Hidden, the window has no taskbar
// entry. The big label takes the keyboard focus, so that a screen reader
// follows it. Owned by the front end's main object for the whole run.
#pragma once

#include "TimerAccessibility.h"
#include "form/TForm1Definition.h"
#include "services/TimerWindow.h"

#include <QByteArray>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include <functional>

class QtTimerWindow final : public QWidget, public TimerWindow {
public:
    struct Handlers {
        std::function<void(TForm1Definition::MenuItem)> menuClick;
        std::function<void()> close; // TimerWindow::Close()
        // The window system asks the window to close (Alt+F4, a window
        // menu's "Close"): the program ends, as on the timer logic's close.
        std::function<void()> closeRequest;
    };

    // How the rounded outline is made: chosen by the window system (Auto),
    // or one of the two ways, for tests.
    enum class Outline { Auto, Mask, Drawn };

    QtTimerWindow(int pixelsPerInch, Handlers handlers, Outline outline = Outline::Auto);

    QLabel& LMDLabel1() { return LMDLabel1_; }
    QLabel& Label1() { return Label1_; }
    QLabel& Label2() { return Label2_; }
    TimerNotice& Notice() { return Notice_; }
    // What a screen reader finds in the window: the big label, and the
    // notice while it is up.
    QList<QWidget*> AccessibleContent();

    // Shows the window and asks the window system to make it the active one;
    // on Wayland with `activationToken` (a later copy's), which the
    // compositor may require before it lets the window take the focus.
    void ShowActive(const QByteArray& activationToken = {});

    void Show() override;
    void Hide() override;
    void Close() override;
    bool IsVisible() const override { return isVisible(); }
    void SetLeft(int left) override;
    void SetTop(int top) override;
    int Width() const override { return width(); }
    int Height() const override { return height(); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Scaled(int designPixels) const;
    void PlaceStatusLabel(QLabel& label, const TForm1Definition::LabelBox& box,
                          std::string_view fontName, int fontHeight);
    QRectF OutlineRect() const;
    qreal CornerRadius() const;
    void ApplyMask();

    int ppi_;
    Handlers handlers_;
    bool drawnOutline_;
    // Child widgets; each leaves its parent when destroyed, before the parent.
    QLabel LMDLabel1_;
    QLabel Label1_;
    QLabel Label2_;
    TimerNotice Notice_;
    QMenu PopupMenu1_;
};
