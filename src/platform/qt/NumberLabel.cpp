#include "NumberLabel.h"

#include <QPainter>
#include <QStyle>

NumberLabel::NumberLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void NumberLabel::paintEvent(QPaintEvent*) {
    // The background is filled before this is called; the label has no frame.
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), text(), foregroundRole());
}
