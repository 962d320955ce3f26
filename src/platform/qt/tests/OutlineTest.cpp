// The window's rounded outline, both ways: drawn antialiased on a
// translucent background, or cut by the 1-bit mask.
#include "QtTimerWindow.h"

#include "QtTestApp.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QtTimerWindow::Handlers NoHandlers() {
    return {[](TForm1Definition::MenuItem) {}, [] {}, [] {}};
}

} // namespace

TEST(Outline, DrawnIsAntialiasedWithTransparentCorners) {
    QtTestApp();
    QtTimerWindow window(96, NoHandlers(), QtTimerWindow::Outline::Drawn);
    window.LMDLabel1().setText(QString());
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(392, 166));
    EXPECT_TRUE(window.mask().isEmpty());
    const int w = image.width() - 1;
    const int h = image.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    // The middle and the straight edges are the label's opaque black.
    for (const QPoint inside : {QPoint(196, 83), QPoint(196, 0), QPoint(0, 83)})
        EXPECT_EQ(image.pixel(inside), qRgba(0, 0, 0, 255)) << inside.x() << "," << inside.y();
    // Along the curve of a corner some pixels are partly covered.
    int partial = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            partial += alpha > 0 && alpha < 255 ? 1 : 0;
        }
    }
    EXPECT_GE(partial, 4);
}

TEST(Outline, MaskCutsTheCorners) {
    QtTestApp();
    QtTimerWindow window(96, NoHandlers(), QtTimerWindow::Outline::Mask);
    const QRegion mask = window.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(391, 165)));
    EXPECT_TRUE(mask.contains(QPoint(196, 0)));
    EXPECT_TRUE(mask.contains(QPoint(196, 83)));
}
