#include "view/components/draggable_dialog.h"

#include "view/components/dialog_overlay.h"

#include <QMouseEvent>

#include <algorithm>

DraggableDialog::DraggableDialog(QWidget *child, double width, double height, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_width(width)
    , m_height(height)
{
    setObjectName(QStringLiteral("DraggableDialog"));
    m_child->setParent(this);
}

DialogOverlay *DraggableDialog::open(
    QWidget *context, QWidget *child, double width, double height, bool barrierDismissible)
{
    return DialogOverlay::open(context, new DraggableDialog(child, width, height),
        { .barrierDismissible = barrierDismissible, .placement = DialogOverlay::Placement::fill });
}

QPointF DraggableDialog::initialOffset(QSizeF window, double width, double height)
{
    // Never above or left of the window: in a window smaller than the body with its margins,
    // the title row (and its close button) would start out of reach.
    return { std::max(0.0, (window.width() - (width + kHorizontalMargin)) / 2),
        std::max(0.0, (window.height() - (height + kVerticalMargin)) / 2) };
}

void DraggableDialog::resizeEvent(QResizeEvent *)
{
    // Placed once, from the first real size of the window; a later resize keeps the offset.
    if (!m_isInitialized && !size().isEmpty()) {
        const QWidget *window = this->window();
        m_offset = initialOffset(window ? QSizeF(window->size()) : QSizeF(size()), m_width, m_height);
        m_isInitialized = true;
    }
    placeChild();
}

bool DraggableDialog::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        placeChild();
    return QWidget::event(event);
}

void DraggableDialog::placeChild()
{
    const QSize size = m_child->sizeHint().expandedTo(m_child->minimumSize()).expandedTo(QSize(1, 1));
    m_child->setGeometry(QRect(m_offset.toPoint(), size));
}

void DraggableDialog::mousePressEvent(QMouseEvent *event)
{
    // A press beside the body belongs to the shade under it (dismiss on outside click).
    if (!m_child->geometry().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    m_dragging = event->button() == Qt::LeftButton;
    m_lastPointer = event->globalPosition();
    event->accept();
}

void DraggableDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // No clamping: the body may be dragged partly off the window.
    m_offset += event->globalPosition() - m_lastPointer;
    m_lastPointer = event->globalPosition();
    placeChild();
}

void DraggableDialog::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}
