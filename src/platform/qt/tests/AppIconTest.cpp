// The program's icon is drawn from the drawing built into the program.
#include "AppIcon.h"
#include "QtTestApp.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

TEST(AppIcon, IsDrawnFromTheBuiltInDrawing) {
    QtTestApp();
    const QIcon icon = AppIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(64, 64).toImage();
    ASSERT_EQ(image.size(), QSize(64, 64));
    // The black panel in the middle, nothing drawn in the corner.
    EXPECT_EQ(image.pixelColor(32, 48), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}
