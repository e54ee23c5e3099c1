/*
 * Turns mouse movement into steps along the split and paints the grip. A press records the pointer
 * position, and each move emits the distance since the last one, so the listener adds up small
 * steps.
 */
#include "view/explorer/explorer_split_handle.h"

#include <QMouseEvent>
#include <QPainter>

ExplorerSplitHandle::ExplorerSplitHandle(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::SplitHCursor);
}

void ExplorerSplitHandle::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    setCursor(orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    update();
}

void ExplorerSplitHandle::paintEvent(QPaintEvent *)
{
    // A grip of three dots across the handle, turned with the split.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Mid));
    const QPointF centre = rect().center();
    for (int i = -1; i <= 1; ++i) {
        // Dots sit at -4, 0 and 4 pixels from the centre.
        const QPointF offset = m_orientation == Qt::Horizontal ? QPointF(0, i * 4) : QPointF(i * 4, 0);
        painter.drawEllipse(centre + offset, 1.5, 1.5);
    }
}

void ExplorerSplitHandle::mousePressEvent(QMouseEvent *event)
{
    // Global coordinates, because the handle itself moves during a drag and a position relative to
    // it would shift with it.
    m_last = event->globalPosition();
}

void ExplorerSplitHandle::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF now = event->globalPosition();
    const QPointF step = now - m_last;
    m_last = now;
    Q_EMIT dragged(m_orientation == Qt::Horizontal ? step.x() : step.y());
}
