#pragma once

#include "model/file_item.h"
#include "view/explorer/explorer_command_target.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>

class FolderTreeModel;
class FolderTreeView;
class QLabel;
class QVariantAnimation;

// The folder tree of one explorer tab: the tab's roots with their subfolders, read from the
// engine the first time a node opens and cached until the node is reloaded. It highlights
// the tab's selected folder, opens the way to a folder the table navigated to and scrolls it
// into view, and reloads a node marked Dirty once the node shows. Navigation leaves through
// the folder callback, the explorer's commands through the request signals, which
// ExplorerActions carries out.
class ExplorerTreeView : public QWidget, public ExplorerCommandTarget
{
    Q_OBJECT
public:
    // Opens the way to `selectedFolder` after the current task. `onFolderSelected`: the user
    // selected a folder (or a reload moved the selection up).
    ExplorerTreeView(FileItemList rootFolders, FileItemPtr selectedFolder, int paneIndex,
        std::function<void(FileItemPtr)> onFolderSelected = {}, QWidget *parent = nullptr);
    ~ExplorerTreeView() override;

    // The tab's selected folder changed (the highlight follows; nothing is read).
    void setSelectedFolder(FileItemPtr folder);
    FileItemPtr selectedFolder() const;

    // The table navigated: after the current task, open the way to `folder` and scroll to it.
    void folderSelected(FileItemPtr folder);
    // Marks the first node, breadth-first, whose Path is `path` for reload; it is read again
    // as soon as it shows (at once when it shows already).
    void reloadRequired(const QString &path);
    // Reads again every shown node whose Dirty flag is set (for a flag set directly on an item).
    void reloadDirtyNodes();
    // Backspace: the tab goes to the parent of its selected folder (none above a root).
    void selectParentFolder();

    // Reads a node's subfolders (not again when listed, unless `force`) and opens it.
    QCoro::Task<> loadTreeChildren(FileItemPtr node, bool expand = true, bool force = false, bool updateState = true);
    // Reads and opens every folder above `folder` (not the folder itself), then scrolls it
    // into view 500 ms later with a 500 ms animation.
    QCoro::Task<> expandToFolder(FileItemPtr folder);

    // What the explorer's commands act on: copy, cut and paste all take the selected folder,
    // whatever node the pointer is over.
    FileItemList itemsToCopy() const override;
    FileItemPtr pasteTarget() const override;
    FileItemPtr shownFolder() const override { return selectedFolder(); }

    // The node at `pos` (this widget's coordinates) when it accepts an in-window drag of
    // `payload`; null otherwise.
    FileItemPtr dropTargetAt(const FileItemList &payload, QPoint pos) const override;
    // The node (icon and label) at `pos`, or null.
    FileItemPtr nodeAt(QPoint pos) const;

    bool isExpanded(const FileItemPtr &node) const;
    void setExpanded(const FileItemPtr &node, bool expanded);
    FolderTreeModel *model() const { return m_model; }
    FolderTreeView *treeView() const { return m_tree; }
    int paneIndex() const { return m_paneIndex; }

Q_SIGNALS:
    // Hook for the tree's context menu (global position), opened at once on a secondary press.
    void contextMenuRequested(QPoint globalPos, FileItemPtr node);
    // A drop on a node.
    void dropRequested(const ExplorerDrop &drop);
    // A node could not be read ("Failed to load data: " and the reason).
    void loadFailed(QString message);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QCoro::Task<> reloadDirtyNode(FileItemPtr node);
    void scrollToFolderLater(FileItemPtr node);
    void showFailure(const QString &text);
    void startDrag(const QModelIndex &index, QPoint pressPos);

    int m_paneIndex;
    std::function<void(FileItemPtr)> m_onFolderSelected;
    FolderTreeModel *m_model;
    FolderTreeView *m_tree;
    QLabel *m_failure;
    QVariantAnimation *m_scroll = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
