// SPDX-License-Identifier: MIT
#include "gui/widgets/KorvelLogo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// Paints the logo into a new square pixmap, back to front: tile, letter, trend line, arrow head.
// Coordinates and stroke widths are fractions of size, so the picture scales as a whole.
QPixmap korvelLogo(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents; clearing it first keeps the corners outside the rounded
    // tile transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    // Tile: deep navy to teal.
    QLinearGradient tile(0, 0, s, s);
    tile.setColorAt(0, QColor(16, 32, 72));
    tile.setColorAt(1, QColor(18, 110, 130));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    // At size 344 the tile is inset by 6.88 pixels on each side and its corner radius is 61.92.
    painter.drawRoundedRect(QRectF(0, 0, s, s).adjusted(s * 0.02, s * 0.02, -s * 0.02, -s * 0.02), s * 0.18, s * 0.18);

    // The letter K in three round-capped strokes.
    QPen letterPen(QColor(245, 248, 250), s * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(letterPen);
    painter.drawLine(QPointF(s * 0.30, s * 0.24), QPointF(s * 0.30, s * 0.76));
    painter.drawLine(QPointF(s * 0.34, s * 0.52), QPointF(s * 0.66, s * 0.24));
    painter.drawLine(QPointF(s * 0.42, s * 0.45), QPointF(s * 0.68, s * 0.76));

    // A rising price line crossing the tile, ending in an arrow head.
    QPainterPath trend;
    trend.moveTo(s * 0.14, s * 0.84);
    trend.lineTo(s * 0.38, s * 0.70);
    trend.lineTo(s * 0.52, s * 0.78);
    trend.lineTo(s * 0.84, s * 0.52);
    painter.setPen(QPen(QColor(244, 190, 60), s * 0.035, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(trend);
    QPainterPath head;
    // The tip lies past the line's end at (0.84, 0.52), so the filled head covers the line's round
    // cap.
    head.moveTo(s * 0.88, s * 0.48);
    head.lineTo(s * 0.77, s * 0.51);
    head.lineTo(s * 0.85, s * 0.59);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(244, 190, 60));
    painter.drawPath(head);
    return pixmap;
}
