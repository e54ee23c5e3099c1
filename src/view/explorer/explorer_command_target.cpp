#include "view/explorer/explorer_command_target.h"

#include "controller/provider/copy_paste_provider.h"

#include <QPainter>
#include <QWidget>

ExplorerCommandTarget::ExplorerCommandTarget(QWidget *view)
    : m_view(view)
{
    // The border follows the waiting state.
    QObject::connect(&CutCopyPaste::instance(), &CutCopyPaste::changed, view, [view] { view->update(); });
}

void ExplorerCommandTarget::pointerEntered()
{
    m_pointerInside = true;
    m_view->update();
}

void ExplorerCommandTarget::pointerLeft()
{
    m_pointerInside = false;
    m_view->update();
}

void ExplorerCommandTarget::setDragState(bool over, bool accepted)
{
    m_dragOver = over;
    m_dropAccepted = over && accepted;
    m_view->update();
}

void ExplorerCommandTarget::paintBorder(QPainter &painter) const
{
    QColor border = Qt::transparent;
    if (m_dragOver)
        border = m_dropAccepted ? QColor(Qt::green) : QColor(Qt::red);
    else if (m_pointerInside && CutCopyPaste::instance().state().isCopyWaiting)
        border = QColor(Qt::green);
    if (border.alpha() == 0)
        return;
    painter.save();
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_view->rect().adjusted(0, 0, -1, -1));
    painter.restore();
}
