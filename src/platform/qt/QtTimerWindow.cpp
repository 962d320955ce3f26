#include "QtTimerWindow.h"

#include "LabelFont.h"
#include "Translucency.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <utility>

namespace def = TForm1Definition;

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor Colour(Rgb rgb) {
    return {rgb.red, rgb.green, rgb.blue};
}

void SetColour(QWidget& widget, QPalette::ColorRole role, Rgb rgb) {
    QPalette palette = widget.palette();
    palette.setColor(role, Colour(rgb));
    widget.setPalette(palette);
}

} // namespace

QtTimerWindow::QtTimerWindow(int pixelsPerInch, Handlers handlers, Outline outline)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ppi_(pixelsPerInch), handlers_(std::move(handlers)),
      drawnOutline_(outline == Outline::Drawn || (outline == Outline::Auto && TranslucencyShown())),
      LMDLabel1_(Text(def::LMDLabel1::Caption), this), Label1_(Text(def::Label1::Caption), this),
      Label2_(Text(def::Label2::Caption), this), Notice_(*this), PopupMenu1_(this) {
    setWindowTitle(Text(def::Caption));
    setFixedSize(Scaled(def::ClientWidth), Scaled(def::ClientHeight));
    move(Scaled(def::DesignLeft), Scaled(def::DesignTop));
    SetColour(*this, QPalette::Window, def::Color);
    // A drawn outline: the window paints the label's black within the rounded
    // outline itself, and everything outside it stays transparent.
    if (drawnOutline_)
        setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(!drawnOutline_);

    const def::LabelBox& box = def::LMDLabel1::Box;
    LMDLabel1_.setGeometry(Scaled(box.left), Scaled(box.top), Scaled(box.width),
                           Scaled(box.height));
    LMDLabel1_.setAlignment(Qt::AlignCenter);
    LMDLabel1_.setWordWrap(false);
    LMDLabel1_.setAutoFillBackground(!drawnOutline_);
    SetColour(LMDLabel1_, QPalette::Window, def::LMDLabel1::Background);
    SetColour(LMDLabel1_, QPalette::WindowText, def::LMDLabel1::FontColor);
    LMDLabel1_.setFont(
        LabelFont(Text(def::LMDLabel1::FontName), Scaled(def::LMDLabel1::FontHeight)));
    LMDLabel1_.installEventFilter(this);
    LMDLabel1_.setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(&LMDLabel1_);

    PlaceStatusLabel(Label1_, def::Label1::Box, def::Label1::FontName, def::Label1::FontHeight);
    PlaceStatusLabel(Label2_, def::Label2::Box, def::Label2::FontName, def::Label2::FontHeight);
    // Named for what they hold: a label with a name of its own tells no
    // screen reader of each new text (the window leaves both out anyway).
    Label1_.setAccessibleName(QStringLiteral("Idle seconds"));
    Label2_.setAccessibleName(QStringLiteral("Time left"));
    // Below the visible area, as the status labels: a notice is never seen.
    Notice_.setGeometry(0, height(), 1, 1);

    for (const def::MenuEntry& entry : def::PopupMenu1) {
        const def::MenuItem item = entry.item;
        PopupMenu1_.addAction(Text(entry.caption), this,
                              [this, item] { handlers_.menuClick(item); });
    }
    if (!drawnOutline_)
        ApplyMask();
}

QList<QWidget*> QtTimerWindow::AccessibleContent() {
    QList<QWidget*> content{&LMDLabel1_};
    if (Notice_.isVisible())
        content.append(&Notice_);
    return content;
}

int QtTimerWindow::Scaled(int designPixels) const {
    return def::Scaled(designPixels, ppi_);
}

void QtTimerWindow::PlaceStatusLabel(QLabel& label, const def::LabelBox& box,
                                     std::string_view fontName, int fontHeight) {
    label.setGeometry(Scaled(box.left), Scaled(box.top), Scaled(box.width), Scaled(box.height));
    label.setFont(LabelFont(Text(fontName), Scaled(fontHeight)));
}

// A rounded rectangle one pixel larger than the window on every side.
QRectF QtTimerWindow::OutlineRect() const {
    const int inset = Scaled(def::OutlineInset);
    return QRectF(inset, inset, width() - 2 * inset, height() - 2 * inset);
}

qreal QtTimerWindow::CornerRadius() const {
    return Scaled(def::CornerEllipse) / 2.0;
}

void QtTimerWindow::ApplyMask() {
    // What lies outside the outline is not part of the window.
    QBitmap outline(size());
    outline.fill(Qt::color0);
    QPainter painter(&outline);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(OutlineRect(), CornerRadius(), CornerRadius());
    painter.end();
    setMask(outline);
}

void QtTimerWindow::paintEvent(QPaintEvent* event) {
    if (!drawnOutline_) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour(def::LMDLabel1::Background));
    painter.drawRoundedRect(OutlineRect(), CornerRadius(), CornerRadius());
}

void QtTimerWindow::ShowActive(const QByteArray& activationToken) {
    Show();
    // Qt's Wayland platform takes the token from the environment when the
    // window asks for activation, and clears it there once used.
    if (!activationToken.isEmpty() &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    activateWindow();
}

void QtTimerWindow::Show() {
    show();
    raise();
}

void QtTimerWindow::Hide() {
    hide();
}

void QtTimerWindow::Close() {
    handlers_.close();
}

void QtTimerWindow::SetLeft(int left) {
    move(left, y());
}

void QtTimerWindow::SetTop(int top) {
    move(x(), top);
}

void QtTimerWindow::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1_.popup(event->globalPos());
}

void QtTimerWindow::closeEvent(QCloseEvent* event) {
    // The close ends the program. Accepted, also when the loop's own end asks
    // every window to close: an ignored close would cancel that end.
    handlers_.closeRequest();
    event->accept();
}

bool QtTimerWindow::eventFilter(QObject* watched, QEvent* event) {
    // `LMDLabel1MouseDown`: the left button drags the window through the
    // window system's own move; the right button keeps the context menu.
    if (watched == &LMDLabel1_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
