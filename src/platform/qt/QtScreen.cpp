/*
 * Each query reads the primary screen afresh; without one the size is 0 by 0 and the density is
 * the design's pixels per inch.
 */
#include "QtScreen.h"

#include "form/TForm1Definition.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {
const QScreen* Primary() {
    return QGuiApplication::primaryScreen();
}

ScreenRect RectOf(const QRect& r) {
    // The far edges are x plus width and y plus height: a screen at x 0 that is 1920 wide ends at
    // 1920, one past its last pixel.
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}
} // namespace

int QtScreen::Width() const {
    return Primary() ? Primary()->geometry().width() : 0;
}

int QtScreen::Height() const {
    return Primary() ? Primary()->geometry().height() : 0;
}

int QtScreen::PixelsPerInch() const {
    if (!Primary())
        return TForm1Definition::DesignPixelsPerInch;
    return static_cast<int>(std::lround(Primary()->logicalDotsPerInch()));
}

std::vector<Monitor> QtScreen::Monitors() const {
    std::vector<Monitor> monitors;
    for (const QScreen* screen : QGuiApplication::screens())
        monitors.push_back({RectOf(screen->geometry()), RectOf(screen->availableGeometry())});
    return monitors;
}
