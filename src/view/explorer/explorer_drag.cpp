#include "view/explorer/explorer_drag.h"

#include "controller/provider/cut_copy_paste.h"
#include "controller/provider/drag_target_notifier.h"
#include "model/drop_rule.h"
#include "view/explorer/drag_feedback.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QWindow>

namespace explorerDrag
{

namespace
{

const QString kMimeType = QStringLiteral("application/x-tarnwick-explorer-items");

struct Current {
    quint64 serial = 0;
    FileItemList payload;
};

Current &currentDrag()
{
    static Current drag;
    return drag;
}

QByteArray tagOf(quint64 serial)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(serial);
}

QWidget *widgetOf(const QWindow *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

// Carries the floating label through a drag. Every drag event the platform sends to one of
// the application's windows passes through here before the window hands it to the pane
// under the pointer: the label moves into that window, to the pointer, and takes the
// event's Ctrl state, which is the one the drop will use (the drag takes the keyboard's
// events for itself, so the window's held-key state does not change during it).
class LabelFollower : public QObject
{
public:
    LabelFollower(QPointer<DragFeedback> label, QPoint grabOffset)
        : m_label(std::move(label))
        , m_grabOffset(grabOffset)
    {
    }

    void place(QWidget *window, QPoint pointer)
    {
        if (!m_label || !window)
            return;
        if (m_label->parentWidget() != window)
            m_label->setParent(window);
        m_label->move(pointer - m_grabOffset);
        m_label->raise();
        m_label->show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window || !m_label)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *over = static_cast<QDragMoveEvent *>(event);
            if (payloadOf(over->mimeData()).isEmpty())
                break;
            place(widgetOf(window), over->position().toPoint());
            m_label->setControlKeyPressed(over->modifiers().testFlag(Qt::ControlModifier));
            break;
        }
        case QEvent::DragLeave:
        case QEvent::Drop:
            if (m_label->window() && m_label->window()->windowHandle() == window)
                m_label->hide();
            break;
        default: break;
        }
        return false;
    }

private:
    QPointer<DragFeedback> m_label;
    QPoint m_grabOffset;
};

} // namespace

bool isExplorerDrag(const QMimeData *mime)
{
    return mime && mime->hasFormat(kMimeType);
}

FileItemList payloadOf(const QMimeData *mime)
{
    if (!isExplorerDrag(mime) || currentDrag().payload.isEmpty())
        return {};
    if (mime->data(kMimeType) != tagOf(currentDrag().serial))
        return {};
    return currentDrag().payload;
}

void start(QWidget *source, const Start &drag)
{
    if (drag.payload.isEmpty() || !source)
        return;
    Current &state = currentDrag();
    ++state.serial;
    state.payload = drag.payload;
    auto *mime = new QMimeData;
    mime->setData(kMimeType, tagOf(state.serial));

    // The label starts in the source's window, where the row or node was grabbed.
    QWidget *window = source->window();
    QPointer<DragFeedback> label
        = new DragFeedback(drag.grabbed, drag.initialTarget, CutCopyPaste::instance().ctrlKeyHeld(), window);
    LabelFollower follower(label, drag.grabOffset);
    follower.place(window, window->mapFromGlobal(drag.grabbedAt));
    qApp->installEventFilter(&follower);

    auto *qdrag = new QDrag(source);
    qdrag->setMimeData(mime);
    // The label tells what a drop does; the platform's picture stays empty (a null one
    // would bring the platform's default image).
    QPixmap none(1, 1);
    none.fill(Qt::transparent);
    qdrag->setPixmap(none);
    qdrag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    qApp->removeEventFilter(&follower);
    delete label.data();
    state.payload.clear();
}

void answerOver(QDropEvent *event, const FileItemList &payload, const FileItemPtr &target)
{
    dragTargetProvider().set(target);
    if (!target) {
        event->ignore();
        return;
    }
    const bool copy = dropRule::isCopy(payload.first()->Remote.value_or(QString()), target->Remote.value_or(QString()),
        event->modifiers() & Qt::ControlModifier);
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void deliverDrop(QDropEvent *event, const FileItemList &payload, const FileItemPtr &target,
    const std::function<void(FileItemList, FileItemPtr, bool, bool, bool)> &onDrop)
{
    if (!target) {
        event->ignore();
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    event->acceptProposedAction();
    if (onDrop)
        onDrop(payload, target, ctrl, false, false);
}

} // namespace explorerDrag
