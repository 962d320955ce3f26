// The big number takes the keyboard focus (for screen readers) and is still
// drawn exactly where a label without focus draws it, at every font height.
#include "LabelFont.h"
#include "QtTimerWindow.h"

#include "QtTestApp.h"
#include "services/FontHeight.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

TEST(NumberLabel, TakesTheFocusAndDrawsAsALabelWithoutIt) {
    QtTestApp();
    // The design's height, a font taller than the label, and the tallest.
    for (const int pixels : {0, 300, LargestFontHeight}) {
        QtTimerWindow window(96, {[](TForm1Definition::MenuItem) {}, [] {}, [] {}},
                             QtTimerWindow::Outline::Mask);
        QLabel& number = window.LMDLabel1();
        if (pixels > 0)
            number.setFont(LabelFont(number.font().family(), pixels));
        number.setText(QStringLiteral("OFF"));
        EXPECT_NE(number.focusPolicy(), Qt::NoFocus);

        QLabel plain(number.text());
        plain.setGeometry(number.geometry());
        plain.setFont(number.font());
        plain.setPalette(number.palette());
        plain.setAlignment(number.alignment());
        plain.setAutoFillBackground(true);
        ASSERT_EQ(plain.focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(number.grab().toImage(), plain.grab().toImage()) << pixels << " pixels";
    }
}
