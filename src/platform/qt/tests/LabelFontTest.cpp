// The number's face when the configured one is missing: a bold, condensed
// sans face close to the design's, not a thin regular one.
#include "LabelFont.h"

#include "QtTestApp.h"

#include <QFontInfo>

#include <gtest/gtest.h>

TEST(LabelFont, AMissingFaceBecomesABoldCondensedSans) {
    QtTestApp();
    for (const char* missing : {"Impact", "No Such Face 4711"}) {
        const QFontInfo drawn(LabelFont(QString::fromLatin1(missing), 160));
        EXPECT_EQ(drawn.family(), QStringLiteral("DejaVu Sans Condensed")) << missing;
        EXPECT_GE(drawn.weight(), QFont::Bold) << missing;
        EXPECT_EQ(drawn.pixelSize(), 160) << missing;
    }
    // The substitute keeps its weight when a new height is asked for by family.
    const QFont first = LabelFont(QStringLiteral("Impact"), 160);
    EXPECT_GE(QFontInfo(LabelFont(first.family(), 80)).weight(), QFont::Bold);
    // An installed face is used as it is.
    EXPECT_EQ(QFontInfo(LabelFont(QStringLiteral("DejaVu Sans"), 40)).family(),
              QStringLiteral("DejaVu Sans"));
    EXPECT_LT(QFontInfo(LabelFont(QStringLiteral("DejaVu Sans"), 40)).weight(), QFont::Bold);
}
