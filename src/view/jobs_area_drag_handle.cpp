/*
 * Turns left-button drags into vertical steps and paints the grip in the theme's colours. A press
 * stores the pointer's height, each move emits the distance since the previous one, and a release
 * ends the drag.
 */
#include "view/jobs_area_drag_handle.h"

#include "view/app_theme.h"
#include "view/tinted_icon.h"

#include <QMouseEvent>
#include <QPainter>

JobsAreaDragHandle::JobsAreaDragHandle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("JobsAreaDragHandle"));
    setFixedHeight(kHeight);
    setCursor(Qt::SizeVerCursor);
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, qOverload<>(&QWidget::update));
}

void JobsAreaDragHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const AppColorScheme &c = appThemeProvider().value().colors();
    painter.fillRect(rect(), c.surface);
    const QSize glyph(24, kHeight);
    const QPixmap grip
        = tintedSvgPixmap(QStringLiteral(":/assets/images/grip.svg"), c.outline, QSize(24, 24), devicePixelRatioF());
    // The glyph's two strokes sit in its middle third; show just that band.
    const QRectF source(0, grip.height() * 7.0 / 24.0, grip.width(), grip.height() * 10.0 / 24.0);
    // The source is in pixmap pixels: a grip 48 pixels high is cut from 14 over 20, into a target
    // of 24 by 10.
    painter.drawPixmap(QRectF(QPointF((width() - glyph.width()) / 2.0, 0), QSizeF(glyph)), grip, source);
}

void JobsAreaDragHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // Global positions are used because local ones would shift if the drag moves this widget.
    m_lastY = event->globalPosition().y();
}

void JobsAreaDragHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const double y = event->globalPosition().y();
    const double dy = y - m_lastY;
    // Steps are relative to the previous move: from 300, moves to 304 and 301 report 4 and -3.
    m_lastY = y;
    if (dy != 0)
        Q_EMIT dragged(dy);
}

void JobsAreaDragHandle::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}
