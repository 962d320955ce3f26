#include "LabelFont.h"

#include "services/BigLabel.h"

#include <QFontDatabase>

#include <algorithm>

namespace {

// The face that stands in for a missing one, drawn bold.
constexpr QLatin1String Substitute("DejaVu Sans Condensed");

} // namespace

QString DrawableFamily(const QString& family) {
    if (QFontDatabase::hasFamily(family))
        return family;
    if (QFontDatabase::hasFamily(Substitute))
        return Substitute;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont LabelFont(const QString& family, int pixels) {
    const QString drawn = DrawableFamily(family);
    QFont font(drawn);
    // The substitute is bold like the design's face, also when a later call
    // asks for it by its own family name.
    if (drawn != family || drawn == Substitute)
        font.setBold(true);
    // A height of 0 (or less) keeps the desktop's default size.
    if (pixels > 0)
        font.setPixelSize(std::min(pixels, LargestFontHeight));
    return font;
}
