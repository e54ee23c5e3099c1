#include "view/components/measurable_widget.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

MeasurableWidget::MeasurableWidget(
    std::function<void(QSize)> onChange, std::function<void()> onUnmount, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_onChange(std::move(onChange))
    , m_onUnmount(std::move(onUnmount))
    , m_child(child)
{
    Q_ASSERT(m_child);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_child);
    m_child->installEventFilter(this);
}

MeasurableWidget::~MeasurableWidget()
{
    unmount();
}

bool MeasurableWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child && event->type() == QEvent::Resize)
        measured(m_child->size());
    return QWidget::eventFilter(watched, event);
}

bool MeasurableWidget::event(QEvent *event)
{
    // Taken out of its parent: it has left the tree, even if it lives on.
    if (event->type() == QEvent::ParentChange && !parentWidget())
        unmount();
    return QWidget::event(event);
}

void MeasurableWidget::measured(QSize size)
{
    if (m_oldSize == size)
        return;
    m_oldSize = size;
    // After the round of events that laid the child out, never from inside the layout.
    QTimer::singleShot(0, this, [this, size] {
        if (m_onChange)
            m_onChange(size);
    });
}

void MeasurableWidget::unmount()
{
    if (m_unmounted)
        return;
    m_unmounted = true;
    if (m_onUnmount)
        m_onUnmount();
}
