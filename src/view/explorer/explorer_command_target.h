#pragma once

#include "model/file_item.h"

#include <QPoint>

#include <functional>

class QDropEvent;
class QPainter;
class QWidget;

// A drop on a file table or a folder tree: dragged rows or nodes of this window, or files
// from the desktop.
struct ExplorerDrop {
    FileItemList items;
    FileItemPtr target; // the row, node or listed folder the drop landed on
    bool ctrl = false; // held at the moment of the drop; never set for the desktop
    bool fromDesktop = false;
};

// A file table or folder tree as the explorer's commands see it: the items a copy takes,
// the folder a paste goes to and the folder the view shows. It keeps whether the pointer is
// over the view and whether a drag hovers it, and draws the view's 1 px border from both:
// green while a hovering drag is accepted, red while it is refused, otherwise green while a
// copy waits and the pointer is inside. The view calls pointerEntered()/pointerLeft() from
// its enter and leave events and paintBorder() at the end of its paint event, and hands an
// in-window drag of rows or nodes to weighExplorerDrag(), explorerDragLeft() and
// dropExplorerDrag(); the commands themselves are ExplorerActions'.
class ExplorerCommandTarget
{
public:
    explicit ExplorerCommandTarget(QWidget *view);
    virtual ~ExplorerCommandTarget() = default;
    ExplorerCommandTarget(const ExplorerCommandTarget &) = delete;
    ExplorerCommandTarget &operator=(const ExplorerCommandTarget &) = delete;

    QWidget *view() const { return m_view; }
    // What a copy or cut puts in the clipboard, in order; empty when nothing is selected.
    virtual FileItemList itemsToCopy() const = 0;
    // Where a keyboard paste goes.
    virtual FileItemPtr pasteTarget() const = 0;
    // The folder the view shows: the table's listed folder, the tree's selected folder.
    virtual FileItemPtr shownFolder() const = 0;
    // Where an in-window drag of `payload` at `pos` (the view's coordinates) would land;
    // null where it cannot.
    virtual FileItemPtr dropTargetAt(const FileItemList &payload, QPoint pos) const = 0;

    bool isPointerInside() const { return m_pointerInside; }
    void pointerEntered();
    void pointerLeft();
    bool isDragOver() const { return m_dragOver; }
    bool isDropAccepted() const { return m_dropAccepted; }
    // A drag entered (with the drop rule's answer) or left, or its drop ended.
    void setDragState(bool over, bool accepted);
    void paintBorder(QPainter &painter) const;

    // An in-window drag as it enters or moves over the view: the flags, the drag target
    // holder and the event's answer, from where it would land.
    void weighExplorerDrag(QDropEvent *event);
    // The drag left the view: no flags, and no target held.
    void explorerDragLeft();
    // A drop of an in-window drag: refused where it cannot land, otherwise handed to
    // `request` as the view's drop request.
    void dropExplorerDrag(QDropEvent *event, const std::function<void(ExplorerDrop)> &request);

private:
    QWidget *m_view;
    bool m_pointerInside = false;
    bool m_dragOver = false;
    bool m_dropAccepted = false;
};
