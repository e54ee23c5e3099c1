/*
 * Carries out the explorer commands of one tab as coroutines. The usual path is to check the
 * input, open a dialog and wait for its answer, emit handled(), and then run the file operation on
 * a copy of the window's FileOperation. The tab can close during the wait, so a handler that opens
 * a dialog holds a guarded pointer to this object and tests it before it goes on. The paths that
 * stop early for lack of input or by the user's choice emit handled() too; only a destroyed object
 * ends without it.
 */
#include "view/explorer/explorer_commands.h"

#include "controller/file_operation.h"
#include "controller/provider/copy_paste_provider.h"
#include "controller/settings_controller.h"
#include "model/drop_rule.h"
#include "model/file_table_model.h"
#include "model/folder_tree_model.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"
#include "view/components/dialog_overlay.h"
#include "view/explorer/explorer_dialogs.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_tree_view.h"
#include "view/explorer/file_operation_prompts.h"

namespace
{

bool sameFolder(const FileItem &a, const FileItem &b)
{
    // The path alone does not identify a folder: "docs" on one remote and "docs" on another are
    // different places.
    return a.Remote == b.Remote && a.Path == b.Path;
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

ExplorerCommands::ExplorerCommands(QWidget *view, std::function<void()> reloadTable, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_reloadTable(std::move(reloadTable))
{
}

DialogOverlay *ExplorerCommands::openDialog() const
{
    return m_openDialog;
}

void ExplorerCommands::setViews(ExplorerListView *table, ExplorerTreeView *tree)
{
    // Both are kept as guarded pointers: a view may be destroyed before this object, and the
    // handlers test them before each use.
    m_table = table;
    m_tree = tree;
}

ExplorerCallbacks ExplorerCommands::callbacks(std::function<void(FileItemPtr)> onFolderSelected)
{
    ExplorerCallbacks out;
    out.onFolderSelected = std::move(onFolderSelected);
    // The callbacks are copied into the views and may outlive this object; through the guarded
    // pointer they then do nothing.
    const QPointer<ExplorerCommands> self(this);
    out.onCreateDirectory = [self](QWidget *context, FileItemPtr folder) {
        if (self)
            fireAndForget(self->onCreateDirectory(context, std::move(folder)), QStringLiteral("onCreateDirectory"));
    };
    out.onDelete = [self](QWidget *context, FileItemList items) {
        if (self)
            fireAndForget(self->onDelete(context, std::move(items)), QStringLiteral("onDelete"));
    };
    out.onPaste = [self](QWidget *context, FileItemPtr target) {
        if (self)
            fireAndForget(self->onPaste(context, std::move(target)), QStringLiteral("onPaste"));
    };
    out.onRename = [self](QWidget *context, FileItemPtr item) {
        if (self)
            fireAndForget(self->onRename(context, std::move(item)), QStringLiteral("onRename"));
    };
    out.onReload = [self](QWidget *context, FileItemPtr folder) {
        if (self)
            self->onReload(context, std::move(folder));
    };
    out.onDrop = [self](FileItemList items, FileItemPtr target, bool ctrl, bool isKeyPaste, bool isCut) {
        if (self)
            fireAndForget(
                self->onDrop(std::move(items), std::move(target), ctrl, isKeyPaste, isCut), QStringLiteral("onDrop"));
    };
    return out;
}

FileOperation &ExplorerCommands::operation() const
{
    return windowFileOperation();
}

QCoro::Task<> ExplorerCommands::perform(FileItemList items, FileItemPtr folder, bool copy)
{
    // The operation is a value sharing its environment: it outlives this tab if need be.
    FileOperation op = operation();
    if (copy)
        co_await op.copyFileItems(std::move(items), std::move(folder));
    else
        co_await op.moveFileItems(std::move(items), std::move(folder));
}

// One decision covers the whole list. A keyboard paste copies unless the items were cut, and ctrl
// plays no part in it. For any other drop the drop rule decides from the remote of the first item,
// the remote of the target folder and ctrl; a missing remote is passed as an empty string.
QCoro::Task<> ExplorerCommands::onDrop(FileItemList items, FileItemPtr target, bool ctrl, bool isKeyPaste, bool isCut)
{
    const QPointer<ExplorerCommands> self(this);
    // Null entries go first, because items.first() and the confirmation table dereference what is
    // left.
    items.removeAll(nullptr);
    const FileItemPtr folder = dropRule::targetFolderOf(target);
    if (!folder || items.isEmpty()) {
        Q_EMIT handled();
        co_return;
    }
    // Decided before the confirmation opens; it does not change while it is open.
    const bool copy = isKeyPaste
        ? !isCut
        : dropRule::isCopy(items.first()->Remote.value_or(QString()), folder->Remote.value_or(QString()), ctrl);
    // With the setting off, the drop starts without a question.
    if (settingsControllerProvider().state()->confirmDragAndDrop) {
        QPointer<DialogOverlay> overlay = explorerDialogs::openDropConfirmation(m_view, items, *folder, copy);
        m_openDialog = overlay;
        const QVariant answer = co_await DialogOverlay::result(overlay);
        // After the wait this object may be gone, so no member may be touched and no signal
        // emitted before this test.
        if (!self)
            co_return;
        // Only OK answers true; Cancel and a dismissal both answer false.
        if (!answer.toBool()) {
            Q_EMIT handled();
            co_return;
        }
    }
    FileItemList chosen = items;
    FileItemPtr into = folder;
    // Sent before the operation is awaited, so a listener does not wait for the transfer to end.
    Q_EMIT handled();
    co_await perform(std::move(chosen), std::move(into), copy);
}

QCoro::Task<> ExplorerCommands::onPaste(QWidget *, FileItemPtr target)
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    FileItemPtr folder = dropRule::targetFolderOf(target);
    // Taken as a copy before clearItems() below empties the clipboard; the paste works on this
    // list.
    FileItemList items = clipboard.items();
    if (!folder || items.isEmpty()) {
        Q_EMIT handled();
        co_return;
    }
    const bool cut = clipboard.isCut();
    // Cut items move away with this paste; a second paste would move them again from a
    // place they no longer are.
    if (cut)
        clipboard.clearItems();
    Q_EMIT handled();
    co_await perform(std::move(items), std::move(folder), !cut);
}

// Looks in the table first and then under the tree's roots of the same remote. It reads what the
// views already hold and fetches nothing, so a folder that neither has loaded gives an empty list.
FileItemList ExplorerCommands::shownEntriesOf(const FileItemPtr &folder) const
{
    if (!folder)
        return {};
    if (m_table && m_table->currentFolder() && sameFolder(*m_table->currentFolder(), *folder))
        return m_table->model()->entriesWithoutSyntheticRow();
    if (m_tree) {
        FolderTreeModel *tree = m_tree->model();
        for (const FileItemPtr &root : tree->rootFolders()) {
            if (root->Remote != folder->Remote)
                continue;
            const FileItemPtr node = tree->findNode(root, folder->Path);
            // A root without the node, or a node whose children are not cached, does not end the
            // search: the next root of that remote is tried.
            if (const FileItemList *children = node ? tree->cachedChildren(*node) : nullptr)
                return *children;
        }
    }
    return {};
}

QCoro::Task<> ExplorerCommands::onCreateDirectory(QWidget *context, FileItemPtr folder)
{
    const QPointer<ExplorerCommands> self(this);
    if (!folder) {
        Q_EMIT handled();
        co_return;
    }
    explorerDialogs::NameDialog spec;
    spec.title = QStringLiteral("Create Directory under ") + quoted(folder->Name);
    spec.hint = QStringLiteral("Directory Name");
    spec.actionText = QStringLiteral("Create");
    // Runs when the user confirms a name, not when the dialog opens, so it compares with the
    // entries shown at that moment. It calls windowFileOperation() directly because `self` may be
    // gone by then.
    spec.check = [self, folder](const QString &typed) {
        const FileItemList shown = self ? self->shownEntriesOf(folder) : FileItemList();
        return windowFileOperation().checkNewName(typed, shown);
    };
    // A command raised without a context widget opens its dialog over the tab's view.
    QPointer<DialogOverlay> overlay = explorerDialogs::openNameDialog(context ? context : m_view, spec);
    m_openDialog = overlay;
    const QVariant name = co_await DialogOverlay::result(overlay);
    if (!self)
        co_return;
    Q_EMIT handled();
    // An invalid value means that the dialog was cancelled, dismissed or confirmed with an empty
    // name; an accepted name arrives as a string.
    if (!name.isValid())
        co_return;
    FileOperation op = operation();
    co_await op.createDirectory(folder, name.toString());
}

QCoro::Task<> ExplorerCommands::onRename(QWidget *context, FileItemPtr item)
{
    const QPointer<ExplorerCommands> self(this);
    // The "." row stands for the listed root, which is never renamed.
    if (!item || FileOperation::isListedRoot(*item)) {
        Q_EMIT handled();
        co_return;
    }
    explorerDialogs::NameDialog spec;
    spec.title = QStringLiteral("Rename ") + quoted(item->Name);
    spec.titleFontSize = 25;
    spec.hint = QStringLiteral("New Name");
    spec.actionText = QStringLiteral("Rename");
    spec.check = [self, item](const QString &typed) {
        // The new name must fit among the item's siblings, so the parent folder's entries are
        // compared. An item without a parent is checked against an empty list.
        const FileItemList shown = self ? self->shownEntriesOf(item->Parent) : FileItemList();
        return windowFileOperation().checkNewName(typed, shown);
    };
    QPointer<DialogOverlay> overlay = explorerDialogs::openNameDialog(context ? context : m_view, spec);
    m_openDialog = overlay;
    const QVariant name = co_await DialogOverlay::result(overlay);
    if (!self)
        co_return;
    Q_EMIT handled();
    if (!name.isValid())
        co_return;
    // Set only once a name is accepted: a cancelled rename leaves the table as it was.
    if (m_table)
        m_table->setLoading();
    FileOperation op = operation();
    co_await op.renameFileItem(item, name.toString());
}

QCoro::Task<> ExplorerCommands::onDelete(QWidget *context, FileItemList items)
{
    const QPointer<ExplorerCommands> self(this);
    // The "." row stands for the listed root: a selection is never deleted through it.
    FileItemList kept;
    for (const FileItemPtr &item : items)
        if (item && !FileOperation::isListedRoot(*item))
            kept.append(item);
    // A selection of nothing but the "." row ends here, without a dialog.
    if (kept.isEmpty()) {
        Q_EMIT handled();
        co_return;
    }
    QPointer<DialogOverlay> overlay = explorerDialogs::openDeleteDialog(context ? context : m_view, kept.size());
    m_openDialog = overlay;
    const QVariant answer = co_await DialogOverlay::result(overlay);
    if (!self)
        co_return;
    appLogDebug(QStringLiteral("onDelete: value=") + answer.toString());
    Q_EMIT handled();
    // The text must match the answer of the dialog's Delete button exactly. Cancel and a dismissal
    // answer "Cancel" and end here.
    if (answer.toString() != QLatin1String("Delete"))
        co_return;
    FileOperation op = operation();
    co_await op.deleteFileItems(kept);
}

// Runs to its end without waiting. The table reloads its own listed folder, whichever `folder` is
// given, while the tree reloads the given path; a null folder skips the tree alone.
void ExplorerCommands::onReload(QWidget *, FileItemPtr folder)
{
    if (m_reloadTable)
        m_reloadTable();
    if (m_tree && folder)
        m_tree->reloadRequired(folder->Path);
    Q_EMIT handled();
}
