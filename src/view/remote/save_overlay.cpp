/*
 * Lays a dimming layer over a window that takes the mouse clicks meant for what lies below, and
 * reports a left release on the small circle through cancelPressed. Painting and hit testing both
 * ask cancelRect for the circle, so what is drawn is what reacts. Nothing here hides or deletes
 * the overlay after a cancel; that is left to its owner.
 */
#include "view/remote/save_overlay.h"

#include "view/components/progress_ring.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

SaveOverlay::SaveOverlay(QWidget *window)
    : QWidget(window)
    , m_ring(new ProgressRing(4, 40, this))
{
    setObjectName(QStringLiteral("saveOverlay"));
    // Nothing below is reachable while the overlay stands.
    setAttribute(Qt::WA_NoMousePropagation);
    // A child widget isn't told when its parent is resized, so the window itself is watched.
    window->installEventFilter(this);
    place();
    show();
    raise();
}

QRect SaveOverlay::cancelRect() const
{
    return QRect(width() / 2 + 30, height() / 2 - 30, kCancelDiameter, kCancelDiameter);
}

bool SaveOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            place();
        // A dialog opened later (an alert) goes above; anything else stays below.
    }
    return QWidget::eventFilter(watched, event);
}

void SaveOverlay::place()
{
    setGeometry(parentWidget()->rect());
    const QSize ring = m_ring->sizeHint();
    m_ring->setGeometry(QRect(QPoint((width() - ring.width()) / 2, (height() - ring.height()) / 2), ring));
}

void SaveOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
    const QRectF circle = cancelRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::gray));
    painter.drawEllipse(circle);
    // A cross of 9 in the 13 circle.
    const QPointF c = circle.center();
    // Works out to 2.8125, so each stroke spans 5.625 across and down, and its round ends stay
    // inside the circle.
    const qreal half = 9 / 2.0 / 1.6;
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(c.x() - half, c.y() - half), QPointF(c.x() + half, c.y() + half));
    painter.drawLine(QPointF(c.x() - half, c.y() + half), QPointF(c.x() + half, c.y() - half));
}

void SaveOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void SaveOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The whole 13 by 13 square counts, corners included: in a 400 by 300 window it starts at
    // (230, 120).
    if (event->button() == Qt::LeftButton && cancelRect().contains(event->position().toPoint()))
        Q_EMIT cancelPressed();
}
