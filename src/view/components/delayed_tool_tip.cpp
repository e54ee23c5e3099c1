/*
 * Replaces Qt's tooltip on one widget with an event filter that swallows the ToolTip event and
 * runs a single-shot timer instead. Pointer events lead to rest(), which stores the point and
 * restarts the timer; the timeout leads to show(), which asks the text callback about that stored
 * point. Leaving, pressing, hiding and deactivation lead to end(), which stops the timer.
 */
#include "view/components/delayed_tool_tip.h"

#include <QEnterEvent>
#include <QEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

DelayedToolTip *DelayedToolTip::install(QWidget *widget)
{
    // The callback holds a guarded pointer, as a raw one would dangle if the callback ran after
    // the widget is gone.
    QPointer<QWidget> guarded(widget);
    return install(widget, [guarded](QPoint) { return guarded ? guarded->toolTip() : QString(); });
}

DelayedToolTip *DelayedToolTip::install(QWidget *widget, TextAt textAt)
{
    return new DelayedToolTip(widget, std::move(textAt));
}

DelayedToolTip::DelayedToolTip(QWidget *widget, TextAt textAt)
    : QObject(widget)
    , m_widget(widget)
    , m_textAt(std::move(textAt))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(int(kDelay.count()));
    connect(&m_timer, &QTimer::timeout, this, &DelayedToolTip::show);
    // Hover events come without mouse tracking, also to a widget that takes no clicks.
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
}

bool DelayedToolTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_widget)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ToolTip: return true; // Qt's own, sooner than ours
    case QEvent::HoverEnter:
    case QEvent::HoverMove: rest(static_cast<QHoverEvent *>(event)->position().toPoint()); break;
    case QEvent::Enter: rest(static_cast<QEnterEvent *>(event)->position().toPoint()); break;
    case QEvent::MouseMove: rest(static_cast<QMouseEvent *>(event)->position().toPoint()); break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
    case QEvent::WindowDeactivate: end(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void DelayedToolTip::rest(QPoint at)
{
    // A move within what the tooltip already names leaves it up; elsewhere it waits anew.
    if (QToolTip::isVisible() && m_textAt(at) == QToolTip::text())
        return;
    if (QToolTip::isVisible())
        QToolTip::hideText();
    m_at = at;
    m_timer.start();
}

void DelayedToolTip::end()
{
    m_timer.stop();
    // QToolTip is shared by the whole application, so the tip is hidden only when its text is the
    // one for the last point.
    if (QToolTip::isVisible() && m_widget && !m_textAt(m_at).isEmpty() && m_textAt(m_at) == QToolTip::text())
        QToolTip::hideText();
}

void DelayedToolTip::show()
{
    if (!m_widget || !m_widget->isVisible())
        return;
    const QString text = m_textAt(m_at);
    // An empty text must not reach showText(), which would take it as a request to hide the
    // current tip.
    if (!text.isEmpty())
        QToolTip::showText(m_widget->mapToGlobal(m_at), text, m_widget);
}
