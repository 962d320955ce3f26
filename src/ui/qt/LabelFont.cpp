#include "LabelFont.h"

#include "services/BigLabel.h"

#include <QFontDatabase>

#include <algorithm>

QString DrawableFamily(const QString& family) {
    if (QFontDatabase::hasFamily(family))
        return family;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont LabelFont(const QString& family, int pixels) {
    QFont font(DrawableFamily(family));
    // A height of 0 (or less) keeps the desktop's default size.
    if (pixels > 0)
        font.setPixelSize(std::min(pixels, LargestFontHeight));
    return font;
}
