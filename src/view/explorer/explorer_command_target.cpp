/*
 * Keeps the hover and drag flags of one table or tree view and paints the view's border from them.
 * While a drag moves and again when it drops, the payload is read from the event and the landing
 * place is asked of the view, so a drop does not rely on what the last hover found. Each setter of
 * a flag asks for a repaint, as does a change of the copy and paste state.
 */
#include "view/explorer/explorer_command_target.h"

#include "controller/provider/cut_copy_paste.h"
#include "controller/provider/drag_target_notifier.h"
#include "view/explorer/explorer_drag.h"

#include <QDropEvent>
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
    // A drag that is not over the view cannot be accepted, so setDragState(false, true) stores
    // false here.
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
    // A 1 px pen draws one pixel beyond the rectangle's width and height. A 100 x 50 view is drawn
    // as 99 x 49, which keeps the right and bottom lines inside it.
    painter.drawRect(m_view->rect().adjusted(0, 0, -1, -1));
    painter.restore();
}

void ExplorerCommandTarget::weighExplorerDrag(QDropEvent *event)
{
    const FileItemList payload = explorerDrag::payloadOf(event->mimeData());
    // An empty payload never reaches dropTargetAt(); its null target counts as refused and turns
    // the border red.
    const FileItemPtr target = payload.isEmpty() ? nullptr : dropTargetAt(payload, event->position().toPoint());
    setDragState(true, bool(target));
    explorerDrag::answerOver(event, payload, target);
}

void ExplorerCommandTarget::explorerDragLeft()
{
    setDragState(false, false);
    dragTargetProvider().clear();
}

void ExplorerCommandTarget::dropExplorerDrag(QDropEvent *event, const std::function<void(ExplorerDrop)> &request)
{
    const FileItemList payload = explorerDrag::payloadOf(event->mimeData());
    const FileItemPtr target = payload.isEmpty() ? nullptr : dropTargetAt(payload, event->position().toPoint());
    // The hover ends before delivery, so the flags are already reset when `request` runs.
    setDragState(false, false);
    explorerDrag::deliverDrop(
        event, payload, target, [&request](FileItemList items, FileItemPtr on, bool ctrl, bool, bool) {
            request(ExplorerDrop { std::move(items), std::move(on), ctrl, false });
        });
}
