#include "QtBigLabel.h"

#include "LabelFont.h"

#include <QPalette>
#include <QString>

void QtBigLabel::SetCaption(const std::string& caption) {
    label_.setText(QString::fromStdString(caption));
}

void QtBigLabel::SetFontColor(Rgb color) {
    QPalette palette = label_.palette();
    palette.setColor(QPalette::WindowText, QColor(color.red, color.green, color.blue));
    label_.setPalette(palette);
}

void QtBigLabel::SetFontName(const std::string& name) {
    label_.setFont(LabelFont(QString::fromStdString(name), label_.font().pixelSize()));
}

void QtBigLabel::SetFontHeight(int pixels) {
    // The family as first asked for, so a later height keeps the substitute.
    label_.setFont(LabelFont(label_.font().family(), pixels));
}

void QtBigLabel::SetAccessibleName(const std::string& words) {
    // An announcement lasts until the number changes: a second in the final
    // minute, time enough for a screen reader to take it.
    notice_.End();
    // Qt tells assistive technology of the change itself.
    label_.setAccessibleName(QString::fromStdString(words));
}

void QtBigLabel::Announce(const std::string& words) {
    notice_.Say(QString::fromStdString(words));
}
