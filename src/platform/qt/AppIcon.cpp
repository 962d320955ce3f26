/*
 * Renders the built-in SVG onto transparent square pixmaps at six sizes and gathers them in one
 * icon; an unreadable drawing gives an empty icon.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon AppIcon() {
    QSvgRenderer drawing(QStringLiteral(":/dormo/dormo.svg"));
    QIcon icon;
    if (!drawing.isValid())
        return icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawing.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
