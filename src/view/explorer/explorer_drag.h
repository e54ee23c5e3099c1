#pragma once

#include "model/file_item.h"

#include <QPoint>

#include <functional>

class QDropEvent;
class QMimeData;
class QWidget;

// In-window drags of table rows and tree nodes. The dragged items stay in this process;
// the mime data names the drag by this process and a serial number, so a drag from another
// window process, or one that has ended, carries no items here. A drop from one pane onto
// another goes through Qt's drag and drop like a drop from the desktop.
namespace explorerDrag
{

// The payload of `mime` when it is this process's current drag; otherwise empty.
FileItemList payloadOf(const QMimeData *mime);
bool isExplorerDrag(const QMimeData *mime);

struct Start {
    FileItemList payload; // never empty
    FileItemPtr grabbed; // the row or node the pointer grabbed
    FileItemPtr initialTarget; // shown until a target reports
    QPoint grabOffset; // where the pointer holds the label, from its top left
};
// Runs the drag with the floating label (DragFeedback) following the pointer and returns
// when it ends.
void start(QWidget *source, const Start &drag);

// Answers a drag over a table row or tree node: the drag target holder learns `target`,
// and the event is taken as the copy or move a drop there would make, or refused when
// there is no target.
void answerOver(QDropEvent *event, const FileItemList &payload, const FileItemPtr &target);

// Takes a drop of `payload` on `target`: refused without a target, otherwise accepted and
// handed to `onDrop` with the Ctrl key of the event.
void deliverDrop(QDropEvent *event, const FileItemList &payload, const FileItemPtr &target,
    const std::function<void(FileItemList, FileItemPtr, bool, bool, bool)> &onDrop);

// Tests: in place of the platform's drag, hands the mime data (owned by the caller from
// then on) to `runner`, which sends the drag events and returns when it is done. The
// offscreen platform ends every real drag at once.
using Runner = std::function<void(QMimeData *mime)>;
void setRunner(Runner runner);

} // namespace explorerDrag
