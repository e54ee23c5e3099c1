#pragma once

#include "model/file_item.h"
#include "view/explorer/explorer_callbacks.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class DialogOverlay;
class ExplorerListView;
class ExplorerTreeView;
class FileOperation;
class QWidget;

// The handlers of the explorer's commands for one tab: drop (an in-window drop, a desktop
// drop or a keyboard paste), paste from a menu, new folder, rename, delete and reload. They
// decide copy or move, ask the user where the commands ask, and start the file operations,
// which run as engine jobs that the watcher follows. The tab view owns one per tab.
class ExplorerCommands : public QObject
{
    Q_OBJECT
public:
    // `reloadTable` makes one reload request of the table's unchanged folder.
    ExplorerCommands(QWidget *view, std::function<void()> reloadTable, QObject *parent = nullptr);

    void setViews(ExplorerListView *table, ExplorerTreeView *tree);

    // The callbacks that reach these handlers (onFolderSelected is the caller's).
    ExplorerCallbacks callbacks(std::function<void(FileItemPtr)> onFolderSelected);

    QCoro::Task<> onDrop(FileItemList items, FileItemPtr target, bool ctrl, bool isKeyPaste, bool isCut);
    QCoro::Task<> onPaste(QWidget *context, FileItemPtr target);
    QCoro::Task<> onCreateDirectory(QWidget *context, FileItemPtr folder);
    QCoro::Task<> onRename(QWidget *context, FileItemPtr item);
    QCoro::Task<> onDelete(QWidget *context, FileItemList items);
    void onReload(QWidget *context, FileItemPtr folder);

    // The dialog a handler opened last and still waits on (for tests); null when none.
    DialogOverlay *openDialog() const;

Q_SIGNALS:
    // A handler finished its work: the dialog closed and any operation was started.
    void handled();

private:
    FileOperation &operation() const;
    // The entries the explorer shows in `folder`: the table's rows when it lists that
    // folder, else the tree's subfolders of that node; empty when neither shows it.
    FileItemList shownEntriesOf(const FileItemPtr &folder) const;
    QCoro::Task<> perform(FileItemList items, FileItemPtr folder, bool copy);

    QWidget *m_view;
    std::function<void()> m_reloadTable;
    QPointer<ExplorerListView> m_table;
    QPointer<ExplorerTreeView> m_tree;
    QPointer<DialogOverlay> m_openDialog;
};
