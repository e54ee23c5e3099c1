/*
 * Strokes a chevron as a three-point open path about the centre of an area, and offers a small
 * fixed-size widget that shows the right-pointing one.
 */
#include "view/components/chevron.h"

#include <QPainter>
#include <QPainterPath>

void drawChevron(QPainter &painter, const QRectF &area, bool down, const QColor &color)
{
    // Saved and restored so that the caller's pen, brush and render hints survive the call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // In a 16 by 16 area the centre is (8, 8): down runs (4, 6), (8, 10), (12, 6), and right runs
    // (6, 4), (10, 8), (6, 12).
    const QPointF c = area.center();
    QPainterPath path;
    if (down) {
        path.moveTo(c.x() - 4, c.y() - 2);
        path.lineTo(c.x(), c.y() + 2);
        path.lineTo(c.x() + 4, c.y() - 2);
    } else {
        path.moveTo(c.x() - 2, c.y() - 4);
        path.lineTo(c.x() + 2, c.y());
        path.lineTo(c.x() - 2, c.y() + 4);
    }
    painter.drawPath(path);
    painter.restore();
}

PathChevron::PathChevron(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void PathChevron::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawChevron(painter, rect(), false, palette().color(QPalette::WindowText));
}
