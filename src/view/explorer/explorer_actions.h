#pragma once

#include "controller/file_operation.h"
#include "model/file_item.h"
#include "model/menu_action.h"
#include "view/explorer/explorer_command_target.h"
#include "view/explorer/explorer_dialogs.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <QCoroTask>

#include <map>
#include <optional>

class DialogOverlay;
class ExplorerListView;
class ExplorerTreeView;
class QAction;
class QMenu;

// The one handler of the explorer's commands in this window process, shared by the file
// table and the folder tree of every tab of every pane. The views raise requests (a context
// menu, a drop, a double click on a file) and the keyboard's copy, cut and paste arrive
// through the clipboard state; every command is carried out here: copy, cut, paste, delete,
// rename, new folder, upload, download, reload and drop. Each command of the context menus
// is one QAction, made from one table with its glyph and what it does; the menus show those
// actions, and the keyboard's copy, cut and paste trigger the same ones. The views keep
// what is theirs: their rows or nodes, their selection, navigation and the drag gesture.
//
// Keyboard requests are carried out by the view the pointer is over now, in the frame after
// the one in which the request came; a request that finds the pointer over no view waits
// for the next view the pointer enters. One view holds the pointer at a time: entering one
// takes it from the others, and a popup, a dialog or a drag takes it from all of them.
class ExplorerActions : public QObject
{
    Q_OBJECT
public:
    static ExplorerActions &instance();

    // Registers the table and the tree of one tab (either may be null): their requests reach
    // this handler from now on, and a command on one reaches the other where it must (Reload
    // marks the tree, Rename shows the table's progress). A view leaves with its widget.
    void addTab(ExplorerListView *table, ExplorerTreeView *tree);

    // The commands. `from` is the table or tree the command comes from (may be null): its
    // window holds the dialogs, its tab takes the reload. Each task ends once its dialogs
    // have closed and its operation has been started; none throws.
    // Copy and cut replace the clipboard with `items` (empty it when there are none).
    void copy(const FileItemList &items);
    void cut(const FileItemList &items);
    // Paste from a menu: the clipboard's items into `target` (a file row: its folder), moved
    // when they were cut. A copied clipboard keeps its items for another paste.
    QCoro::Task<> paste(ExplorerCommandTarget *from, FileItemPtr target);
    // A drop of dragged items or desktop files; copy or move as the drop rule decides.
    QCoro::Task<> drop(ExplorerCommandTarget *from, ExplorerDrop drop);
    QCoro::Task<> deleteItems(ExplorerCommandTarget *from, FileItemList items);
    QCoro::Task<> rename(ExplorerCommandTarget *from, FileItemPtr item);
    QCoro::Task<> newFolder(ExplorerCommandTarget *from, FileItemPtr folder);
    QCoro::Task<> upload(FileItemPtr folder);
    QCoro::Task<> download(FileItemList items);
    void reload(ExplorerCommandTarget *from, FileItemPtr folder);

    // The keyboard's commands on one view, whatever the pointer does. Copy and cut take the
    // view's items; paste hands the clipboard to the drop command as a keyboard paste and
    // empties it (nothing, the clipboard kept, when it is empty; the clipboard back as it
    // was when the items lie in the target already or cannot go there).
    void copySelectedItems(ExplorerCommandTarget &view);
    void cutSelectedItems(ExplorerCommandTarget &view);
    void pasteItems(ExplorerCommandTarget &view);

    // The context menus, opened at `globalPos` without blocking; each deletes itself when it
    // closes, and dismissing it does nothing. `row` null: the table's background menu.
    QMenu *showTableMenu(ExplorerListView *table, QPoint globalPos, FileItemPtr row);
    QMenu *showTreeMenu(ExplorerTreeView *tree, QPoint globalPos, FileItemPtr node);

    // The dialog a command opened last and still waits on (for tests); null when none.
    DialogOverlay *openDialog() const;

    // The one action of `command`; a menu that shows it gives it the entry's label.
    QAction *action(MenuAction command) const;

Q_SIGNALS:
    // A command finished its part: its dialog closed and any operation was started.
    void handled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Tab {
        QPointer<ExplorerListView> table;
        QPointer<ExplorerTreeView> tree;
    };
    // What a command acts on: a menu's row and selection, or the keyboard's view.
    struct Scope {
        ExplorerCommandTarget *from = nullptr;
        QPointer<QWidget> view; // `from` as a widget, to tell whether it is still there
        FileItemPtr row; // the right-clicked row or node; null for the background
        FileItemPtr renamed; // the row, else the one selected row
        FileItemList items; // the selection, else the row alone
        FileItemPtr listed; // the folder the view shows
        int paneIndex = 0;
        bool fromKeyboard = false;
    };

    using QObject::QObject;
    // The actions of the commands, made once.
    void makeActions();
    // Triggers the action of `command` on `scope`.
    void trigger(MenuAction command, const Scope &scope);
    static Scope keyboardScope(ExplorerCommandTarget &view);
    // The table's listed folder, the tree's node: what New Folder, Upload and Reload act on.
    static FileItemPtr folderOf(const Scope &scope);
    // The menu of `entries` over `view`, its actions acting on `scope` while it is open.
    QMenu *showMenu(
        QWidget *view, const QString &objectName, const QList<MenuEntry> &entries, Scope scope, QPoint globalPos);
    void pasteFromMenu(const Scope &scope);
    void openInExplorer(const Scope &scope);
    void showLocationDialog(const Scope &scope, bool sync);
    // Copy or move `items` into `folder`, asking first when `confirm` is set.
    QCoro::Task<FileOperationResult> transfer(
        QPointer<QWidget> context, FileItemList items, FileItemPtr folder, bool copy, bool confirm);
    // A keyboard paste of the clipboard's `items`, which it has emptied; given back to it when
    // the paste could not land.
    QCoro::Task<> keyPaste(QPointer<QWidget> context, FileItemList items, FileItemPtr folder, bool isCut);
    // The name typed into `dialog` over `context`, the command then handled; none when the
    // dialog was cancelled or this handler went meanwhile.
    QCoro::Task<std::optional<QString>> askName(QPointer<QWidget> context, explorerDialogs::NameDialog dialog);
    // A popup or a dialog opened: it takes the pointer from every view.
    static bool takesThePointer(const QObject *object);
    void releasePointer();
    Tab tabOf(const ExplorerCommandTarget *view) const;
    QList<ExplorerCommandTarget *> views() const;
    ExplorerCommandTarget *viewOf(const QObject *object) const;
    void scheduleRequest();
    void carryOutRequest();
    ExplorerCommandTarget *targetUnderPointer() const;

    QList<Tab> m_tabs;
    std::map<MenuAction, QAction *> m_actions;
    // What the actions act on when triggered: set by the menu that shows them, or by the
    // keyboard's request just before it triggers one.
    Scope m_scope;
    std::map<MenuAction, QString> m_glyphs;
    bool m_scheduled = false;
    QPointer<DialogOverlay> m_openDialog;
};
