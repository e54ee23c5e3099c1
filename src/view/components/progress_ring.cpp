/*
 * Draws a three-quarter arc and turns it by a timer that runs between the show and hide events.
 * Each tick advances the angle and asks for a repaint; paintEvent then hands a centred square to
 * paintRing, which is static and keeps no state, so other painters can pass their own angle.
 */
#include "view/components/progress_ring.h"

#include "view/app_theme.h"

#include <QPainter>
#include <QTimer>

ProgressRing::ProgressRing(int strokeWidth, int diameter, QWidget *parent)
    : QWidget(parent)
    , m_strokeWidth(strokeWidth)
    , m_diameter(diameter)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 6 degrees every 16 ms make a full turn in 60 ticks, roughly a second.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void ProgressRing::paintRing(QPainter &painter, const QRectF &rect, qreal strokeWidth, int angle, const QColor &color)
{
    // The pen straddles its path, so half a stroke is kept free on each side.
    const qreal side = std::min(rect.width(), rect.height()) - strokeWidth;
    const QRectF ring(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus sign makes a growing
    // angle turn clockwise.
    painter.drawArc(ring, -angle * 16, 270 * 16);
    painter.restore();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF area(
        QPointF((width() - m_diameter) / 2.0, (height() - m_diameter) / 2.0), QSizeF(m_diameter, m_diameter));
    paintRing(painter, area, m_strokeWidth, m_angle, appThemeProvider().value().colors().primary);
}

void ProgressRing::showEvent(QShowEvent *)
{
    m_timer->start();
}

void ProgressRing::hideEvent(QHideEvent *)
{
    m_timer->stop();
}
