#include "view/components/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace
{

// The value control a wheel event over `widget` would change: the widget itself, or the spin
// box or drop-down whose editor it is.
QWidget *valueControl(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QScrollBar *>(w))
            return nullptr; // scroll bars scroll; that is what the wheel is for
        if (qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractSlider *>(w))
            return w;
        if (w->isWindow() || w != widget)
            return nullptr; // only the control itself or its direct editor
    }
    return nullptr;
}

bool isValueControl(QObject *object)
{
    return (qobject_cast<QComboBox *>(object) || qobject_cast<QAbstractSpinBox *>(object)
               || qobject_cast<QAbstractSlider *>(object))
        && !qobject_cast<QScrollBar *>(object);
}

} // namespace

void WheelGuard::install()
{
    static WheelGuard *guard = nullptr;
    if (guard || !qApp)
        return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
    // Controls that exist already lose the wheel's focus too.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (isValueControl(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    }
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish && isValueControl(watched)) {
        auto *widget = static_cast<QWidget *>(watched);
        // A wheel turn over the control must not make it the focus (and so let it change).
        if ((widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    QWidget *control = valueControl(static_cast<QWidget *>(watched));
    if (!control || control->hasFocus())
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area)
            continue;
        QWidget *viewport = area->viewport();
        const QPointF position = viewport->mapFromGlobal(wheel->globalPosition());
        QWheelEvent forwarded(position, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
            wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
            wheel->pointingDevice());
        QCoreApplication::sendEvent(viewport, &forwarded);
        break;
    }
    return true;
}
