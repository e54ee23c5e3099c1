#include "view/explorer/explorer_drag.h"

#include "controller/provider/copy_paste_provider.h"
#include "controller/provider/drag_target_notifier.h"
#include "model/drop_rule.h"
#include "view/explorer/drag_feedback.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace explorerDrag
{

namespace
{

const QString kMimeType = QStringLiteral("application/x-tarnwick-explorer-items");

struct Current {
    quint64 serial = 0;
    FileItemList payload;
};

Current &current()
{
    static Current drag;
    return drag;
}

Runner &runner()
{
    static Runner installed;
    return installed;
}

QByteArray tagOf(quint64 serial)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(serial);
}

} // namespace

bool isExplorerDrag(const QMimeData *mime)
{
    return mime && mime->hasFormat(kMimeType);
}

FileItemList payloadOf(const QMimeData *mime)
{
    if (!isExplorerDrag(mime) || current().payload.isEmpty())
        return {};
    if (mime->data(kMimeType) != tagOf(current().serial))
        return {};
    return current().payload;
}

void setRunner(Runner installed)
{
    runner() = std::move(installed);
}

void start(QWidget *source, const Start &drag)
{
    if (drag.payload.isEmpty() || !source)
        return;
    Current &state = current();
    ++state.serial;
    state.payload = drag.payload;
    auto *mime = new QMimeData;
    mime->setData(kMimeType, tagOf(state.serial));

    QPointer<DragFeedback> label
        = new DragFeedback(drag.grabbed, drag.initialTarget, CutCopyPaste::instance().ctrlKeyHeld());
    const QPoint offset = drag.grabOffset;
    // The platform's drag takes the keyboard from the window, so the label reads Ctrl
    // itself; only a change counts, so the window's held-key state is not overruled.
    auto lastCtrl = std::make_shared<bool>(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    const auto follow = [label, offset, lastCtrl] {
        if (!label)
            return;
        label->move(QCursor::pos() - offset);
        const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
        if (ctrl != *lastCtrl) {
            *lastCtrl = ctrl;
            label->setControlKeyPressed(ctrl);
        }
    };
    follow();
    label->show();
    QTimer timer;
    timer.setInterval(16);
    QObject::connect(&timer, &QTimer::timeout, label, follow);
    timer.start();

    if (runner()) {
        runner()(mime);
    } else {
        auto *qdrag = new QDrag(source);
        qdrag->setMimeData(mime);
        // The label is the drag's picture; the platform's own stays empty.
        QPixmap none(1, 1);
        none.fill(Qt::transparent);
        qdrag->setPixmap(none);
        qdrag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    }
    timer.stop();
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
