// Fonts for the window's labels. A face that is not installed (the window's
// "Impact" and "MS Sans Serif" on most Linux systems) becomes a bold,
// condensed sans face close to Impact's shape, DejaVu Sans Condensed Bold
// (Debian's fonts-dejavu-extra), or where that is missing too the desktop's
// general face in bold, instead of whatever fontconfig ranks first (a symbol
// font on some systems).
#pragma once

#include <QFont>
#include <QString>

// `family` if installed, else the substitute's family.
QString DrawableFamily(const QString& family);
// A font of `family` (bold when it is the substitute) with an em height of
// `pixels`, at most `LargestFontHeight`; 0 is the desktop's default size.
QFont LabelFont(const QString& family, int pixels);
