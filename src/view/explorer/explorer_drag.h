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
    QPoint grabbedAt; // where the press was, in global coordinates
};
// Runs the drag through the platform's drag protocol and returns when it ends. The
// floating label (DragFeedback) follows the pointer over the application's windows: it is
// a child of the window the drag is over, placed from the drag events the platform sends
// that window, so it never needs a place on the screen (which a Wayland client cannot
// choose) and never stands between the pointer and the pane (an X11 window under the
// pointer takes every XdndPosition). Over no window of the application it hides: nothing
// can be dropped there.
void start(QWidget *source, const Start &drag);

// Answers a drag over a table row or tree node: the drag target holder learns `target`,
// and the event is taken as the copy or move a drop there would make, or refused when
// there is no target.
void answerOver(QDropEvent *event, const FileItemList &payload, const FileItemPtr &target);

// Takes a drop of `payload` on `target`: refused without a target, otherwise accepted and
// handed to `onDrop` with the Ctrl key of the event.
void deliverDrop(QDropEvent *event, const FileItemList &payload, const FileItemPtr &target,
    const std::function<void(FileItemList, FileItemPtr, bool, bool, bool)> &onDrop);

} // namespace explorerDrag
