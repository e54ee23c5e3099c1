#include "view/explorer/explorer_actions.h"

#include "controller/file_operation.h"
#include "controller/provider/cut_copy_paste.h"
#include "controller/settings_controller.h"
#include "controller/sync_items_info.h"
#include "l10n/localization_notifier.h"
#include "model/drop_rule.h"
#include "model/file_table_model.h"
#include "model/folder_tree_model.h"
#include "util/app_log.h"
#include "util/engine_paths.h"
#include "util/file_manager_launcher.h"
#include "util/fire_and_forget.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"
#include "view/components/snack_bar.h"
#include "view/explorer/explorer_context_menu.h"
#include "view/explorer/explorer_dialogs.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_tree_view.h"
#include "view/explorer/file_operation_prompts.h"
#include "view/view_openers.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <algorithm>

#include <l10n/app_localizations.h>

namespace
{

bool sameFolder(const FileItem &a, const FileItem &b)
{
    return a.Remote == b.Remote && a.Path == b.Path;
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QWidget *contextOf(ExplorerCommandTarget *from)
{
    return from ? from->view() : nullptr;
}

// A paste that could not land at all: nothing was transferred, so what was cut or copied is
// still to be pasted.
bool pasteDidNotLand(const FileOperationResult &result)
{
    return result.outcome == FileOperationResult::Outcome::alreadyThere
        || result.outcome == FileOperationResult::Outcome::refused;
}

// The check of a typed name against what the engine lists in `folder` now.
QCoro::Task<NameCheck> checkNameNow(QString typed, FileItemPtr folder)
{
    FileOperation op = windowFileOperation();
    co_return co_await op.checkNewNameNow(std::move(typed), std::move(folder));
}

} // namespace

ExplorerActions &ExplorerActions::instance()
{
    static auto *actions = [] {
        auto *created = new ExplorerActions;
        created->makeActions();
        connect(&CutCopyPaste::instance(), &CutCopyPaste::changed, created, [created] {
            if (CutCopyPaste::instance().state().hasRequest())
                created->scheduleRequest();
        });
        // Enter events of the views and the popups and dialogs that take the pointer.
        if (qApp)
            qApp->installEventFilter(created);
        return created;
    }();
    return *actions;
}

void ExplorerActions::addTab(ExplorerListView *table, ExplorerTreeView *tree)
{
    m_tabs.append(Tab { table, tree });
    if (table) {
        connect(table, &ExplorerListView::contextMenuRequested, this,
            [this, table](QPoint pos, FileItemPtr row) { showTableMenu(table, pos, std::move(row)); });
        connect(table, &ExplorerListView::dropRequested, this, [this, table](const ExplorerDrop &request) {
            fireAndForget(drop(table, request), QStringLiteral("drop"));
        });
        connect(table, &ExplorerListView::fileActivated, this,
            [this](FileItemPtr file) { fireAndForget(download({ std::move(file) }), QStringLiteral("download")); });
    }
    if (tree) {
        connect(tree, &ExplorerTreeView::contextMenuRequested, this,
            [this, tree](QPoint pos, FileItemPtr node) { showTreeMenu(tree, pos, std::move(node)); });
        connect(tree, &ExplorerTreeView::dropRequested, this,
            [this, tree](const ExplorerDrop &request) { fireAndForget(drop(tree, request), QStringLiteral("drop")); });
    }
    // A tab whose views are gone leaves the list.
    const auto forget = [this] { m_tabs.removeIf([](const Tab &tab) { return !tab.table && !tab.tree; }); };
    for (QObject *view : { static_cast<QObject *>(table), static_cast<QObject *>(tree) })
        if (view)
            connect(view, &QObject::destroyed, this, [forget] { QTimer::singleShot(0, forget); });
}

ExplorerActions::Tab ExplorerActions::tabOf(const ExplorerCommandTarget *view) const
{
    for (const Tab &tab : m_tabs) {
        if ((tab.table && static_cast<const ExplorerCommandTarget *>(tab.table.data()) == view)
            || (tab.tree && static_cast<const ExplorerCommandTarget *>(tab.tree.data()) == view))
            return tab;
    }
    return {};
}

QList<ExplorerCommandTarget *> ExplorerActions::views() const
{
    QList<ExplorerCommandTarget *> out;
    for (const Tab &tab : m_tabs) {
        if (tab.tree)
            out.append(tab.tree.data());
        if (tab.table)
            out.append(tab.table.data());
    }
    return out;
}

ExplorerCommandTarget *ExplorerActions::viewOf(const QObject *object) const
{
    for (ExplorerCommandTarget *view : views())
        if (view->view() == object)
            return view;
    return nullptr;
}

DialogOverlay *ExplorerActions::openDialog() const
{
    return m_openDialog;
}

bool ExplorerActions::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        if (ExplorerCommandTarget *entered = viewOf(watched)) {
            // One view holds the pointer: the one it entered last. A leave that never came
            // (a popup grabbed the pointer) leaves no other view claiming it.
            for (ExplorerCommandTarget *other : views())
                if (other != entered && other->isPointerInside())
                    other->pointerLeft();
            // The view's own enter handler has set its flag by the time the request runs.
            if (CutCopyPaste::instance().state().hasRequest())
                scheduleRequest();
        }
        break;
    case QEvent::Show:
        if (takesThePointer(watched))
            releasePointer();
        break;
    default: break;
    }
    return false;
}

bool ExplorerActions::takesThePointer(const QObject *object)
{
    const auto *widget = qobject_cast<const QWidget *>(object);
    if (!widget)
        return false;
    if (qobject_cast<const DialogOverlay *>(widget))
        return true;
    return widget->isWindow() && (widget->windowType() == Qt::Popup || widget->isModal());
}

void ExplorerActions::releasePointer()
{
    for (ExplorerCommandTarget *view : views())
        if (view->isPointerInside())
            view->pointerLeft();
}

// ---- Clipboard ----

void ExplorerActions::copy(const FileItemList &items)
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    clipboard.clearItems();
    if (!items.isEmpty())
        clipboard.setItems(items, false);
}

void ExplorerActions::cut(const FileItemList &items)
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    clipboard.clearItems();
    if (!items.isEmpty())
        clipboard.setItems(items, true);
}

void ExplorerActions::copySelectedItems(ExplorerCommandTarget &view)
{
    trigger(MenuAction::copy, keyboardScope(view));
}

void ExplorerActions::cutSelectedItems(ExplorerCommandTarget &view)
{
    trigger(MenuAction::cut, keyboardScope(view));
}

void ExplorerActions::pasteItems(ExplorerCommandTarget &view)
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    if (!clipboard.hasItems())
        return;
    const FileItemList items = clipboard.items();
    const bool isCut = clipboard.isCut();
    const FileItemPtr folder = dropRule::targetFolderOf(view.pasteTarget());
    clipboard.clearItems();
    if (!folder) {
        Q_EMIT handled();
        return;
    }
    fireAndForget(keyPaste(view.view(), items, folder, isCut), QStringLiteral("paste"));
}

QCoro::Task<> ExplorerActions::keyPaste(QPointer<QWidget> context, FileItemList items, FileItemPtr folder, bool isCut)
{
    const QPointer<ExplorerActions> self(this);
    const FileItemList pasted = items;
    // A keyboard paste ignores Ctrl: it moves what was cut and copies what was copied.
    const FileOperationResult result = co_await transfer(
        context, std::move(items), std::move(folder), !isCut, settingsControllerProvider().state()->confirmDragAndDrop);
    // Pasted where the items lie already, or refused: the clipboard is as it was, unless
    // something else was copied meanwhile.
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    if (self && pasteDidNotLand(result) && !clipboard.hasItems())
        clipboard.setItems(pasted, isCut);
}

// ---- Keyboard requests ----

void ExplorerActions::scheduleRequest()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        carryOutRequest();
    });
}

ExplorerCommandTarget *ExplorerActions::targetUnderPointer() const
{
    for (ExplorerCommandTarget *target : views())
        if (target->isPointerInside() && target->view()->isVisible())
            return target;
    return nullptr;
}

void ExplorerActions::carryOutRequest()
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    const CopyCutPasteState request = clipboard.state();
    ExplorerCommandTarget *target = targetUnderPointer();
    if (!request.hasRequest() || !target)
        return;
    if (request.isCopyPressed || request.isCutPressed) {
        // With nothing selected (a reload of the folder empties the selection) nothing is
        // copied, and the user is told: an older clipboard left in place would be pasted
        // next as if it had just been copied.
        if (target->itemsToCopy().isEmpty()) {
            clipboard.clearItems();
            clipboard.resetState();
            const auto texts = localizationProvider().value();
            showSnackBar(texts->notice(), texts->nothingSelectedToCopy(), target->view());
            return;
        }
        trigger(request.isCutPressed ? MenuAction::cut : MenuAction::copy, keyboardScope(*target));
        clipboard.resetState();
        clipboard.setCopyWaiting();
    } else if (request.isPastePressed) {
        trigger(MenuAction::paste, keyboardScope(*target));
        clipboard.resetState();
    }
}

// ---- Transfers ----

QCoro::Task<FileOperationResult> ExplorerActions::transfer(
    QPointer<QWidget> context, FileItemList items, FileItemPtr folder, bool copy, bool confirm)
{
    const QPointer<ExplorerActions> self(this);
    FileOperationResult cancelled;
    cancelled.outcome = FileOperationResult::Outcome::cancelled;
    // The top folder of a storage never moves: refused here, before a confirmation that
    // would otherwise lead to nothing.
    if (!copy) {
        for (const FileItemPtr &item : std::as_const(items)) {
            if (item && FileOperation::isListedRoot(*item)) {
                const auto texts = localizationProvider().value();
                const QString name = item->Name.isEmpty() ? item->Remote.value_or(QString()) : item->Name;
                m_openDialog = showAlertDialog(texts->ok(), texts->cannotMoveRoot(name), context, texts->notice());
                Q_EMIT handled();
                FileOperationResult refused;
                refused.outcome = FileOperationResult::Outcome::refused;
                co_return refused;
            }
        }
    }
    // A folder into itself, and items pasted where they lie: refused before a confirmation
    // that could lead to nothing (the drag's own rule refuses both while it hovers).
    std::optional<QString> refusal = FileOperation::refusalForTransfer(items, *folder);
    FileOperationResult notLanded;
    notLanded.outcome = FileOperationResult::Outcome::refused;
    const QStringList alreadyThere = FileOperation::namesAlreadyIn(items, *folder);
    if (!refusal && !items.isEmpty() && alreadyThere.size() == items.size()) {
        refusal = localizationProvider().value()->alreadyInFolder(
            FileOperation::folderNameOf(*folder), alreadyThere.join(QStringLiteral(", ")));
        notLanded.outcome = FileOperationResult::Outcome::alreadyThere;
    }
    if (refusal) {
        appLogInfo(*refusal);
        const auto texts = localizationProvider().value();
        m_openDialog = showAlertDialog(texts->ok(), *refusal, context, texts->notice());
        Q_EMIT handled();
        co_return notLanded;
    }
    if (confirm) {
        QPointer<DialogOverlay> overlay = explorerDialogs::openDropConfirmation(context, items, *folder, copy);
        m_openDialog = overlay;
        const QVariant answer = co_await DialogOverlay::result(overlay);
        if (!self)
            co_return cancelled;
        if (!answer.toBool()) {
            Q_EMIT handled();
            co_return cancelled;
        }
    }
    Q_EMIT handled();
    // The operation is a value sharing its environment: it outlives the tab if need be. It
    // asks about names the target holds already before it starts anything.
    FileOperation op = windowFileOperation();
    FileOperationResult result;
    if (copy)
        result = co_await op.copyFileItems(std::move(items), std::move(folder));
    else
        result = co_await op.moveFileItems(std::move(items), std::move(folder));
    co_return result;
}

QCoro::Task<> ExplorerActions::drop(ExplorerCommandTarget *from, ExplorerDrop request)
{
    const QPointer<QWidget> context(contextOf(from));
    request.items.removeAll(nullptr);
    const FileItemPtr folder = dropRule::targetFolderOf(request.target);
    if (!folder || request.items.isEmpty()) {
        Q_EMIT handled();
        co_return;
    }
    if (request.fromDesktop) {
        // Files of this machine mean nothing to an engine elsewhere.
        if (const std::optional<QString> refusal
            = windowFileOperation().refusalForLocalFiles(LocalFilesUse::desktopDrop)) {
            const auto texts = localizationProvider().value();
            showAlertDialog(texts->ok(), *refusal, context, texts->notice());
            Q_EMIT handled();
            co_return;
        }
    }
    // Decided before the confirmation opens; it does not change while it is open. What comes
    // from the desktop is copied: the program it comes from must never delete the originals,
    // and a move inside the application is the engine's to carry out.
    const bool copy = request.fromDesktop
        || dropRule::isCopy(
            request.items.first()->Remote.value_or(QString()), folder->Remote.value_or(QString()), request.ctrl);
    co_await transfer(
        context, std::move(request.items), folder, copy, settingsControllerProvider().state()->confirmDragAndDrop);
}

QCoro::Task<> ExplorerActions::paste(ExplorerCommandTarget *from, FileItemPtr target)
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    FileItemPtr folder = dropRule::targetFolderOf(target);
    FileItemList items = clipboard.items();
    if (!folder || items.isEmpty()) {
        Q_EMIT handled();
        co_return;
    }
    const bool cut = clipboard.isCut();
    // Cut items move away with this paste; a second paste would move them again from a
    // place they no longer are. A move that never started leaves them cut.
    if (cut)
        clipboard.clearItems();
    const FileItemList pasted = items;
    const FileOperationResult result
        = co_await transfer(contextOf(from), std::move(items), std::move(folder), !cut, false);
    const bool nothingMoved = result.outcome == FileOperationResult::Outcome::cancelled
        || result.outcome == FileOperationResult::Outcome::unreadable || pasteDidNotLand(result);
    if (cut && nothingMoved && !clipboard.hasItems())
        clipboard.setItems(pasted, true);
}

// ---- New folder, rename, delete, reload ----

QCoro::Task<std::optional<QString>> ExplorerActions::askName(
    QPointer<QWidget> context, explorerDialogs::NameDialog dialog)
{
    const QPointer<ExplorerActions> self(this);
    QPointer<DialogOverlay> overlay = explorerDialogs::openNameDialog(context, dialog);
    m_openDialog = overlay;
    const QVariant name = co_await DialogOverlay::result(overlay);
    if (!self)
        co_return std::nullopt;
    Q_EMIT handled();
    if (!name.isValid())
        co_return std::nullopt;
    co_return name.toString();
}

QCoro::Task<> ExplorerActions::newFolder(ExplorerCommandTarget *from, FileItemPtr folder)
{
    const QPointer<QWidget> fromView(contextOf(from));
    if (!folder) {
        Q_EMIT handled();
        co_return;
    }
    explorerDialogs::NameDialog spec;
    spec.title = QStringLiteral("Create Directory under ") + quoted(folder->Name);
    spec.hint = QStringLiteral("Directory Name");
    spec.actionText = QStringLiteral("Create");
    spec.check = [folder](QString typed) { return checkNameNow(std::move(typed), folder); };
    const std::optional<QString> name = co_await askName(fromView, std::move(spec));
    if (!name)
        co_return;
    FileOperation op = windowFileOperation();
    co_await op.createDirectory(folder, *name);
}

QCoro::Task<> ExplorerActions::rename(ExplorerCommandTarget *from, FileItemPtr item)
{
    const QPointer<QWidget> fromView(contextOf(from));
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
    // Asked of the engine when the user presses Rename, not of the listing on screen: a
    // file of that name may have appeared since, and a rename must not replace or merge.
    const FileItemPtr folder = item->Parent ? item->Parent
                                            : FileItem::create(QString(), true, QString(), QString(), QString(),
                                                enginePaths::getParentPath(item->Path), -1, item->Remote);
    spec.check = [folder](QString typed) { return checkNameNow(std::move(typed), folder); };
    const std::optional<QString> name = co_await askName(fromView, std::move(spec));
    if (!name)
        co_return;
    // The table shows its progress only where the rename's end reloads it: when it lists the
    // folder that holds the item. Renamed from the tree, the item may be anywhere else.
    QPointer<ExplorerListView> table;
    if (ExplorerListView *shown = fromView ? tabOf(from).table.data() : nullptr) {
        const bool fromTable = from == shown;
        const bool listsParent
            = shown->currentFolder() && item->Parent && sameFolder(*shown->currentFolder(), *item->Parent);
        if (fromTable || listsParent)
            table = shown;
    }
    if (table)
        table->setLoading();
    FileOperation op = windowFileOperation();
    const FileOperationResult result = co_await op.renameFileItem(item, *name);
    // No job to end and reload it: the table shows its rows again.
    const bool started = result.outcome == FileOperationResult::Outcome::started
        && std::any_of(result.jobIds.cbegin(), result.jobIds.cend(), [](qint64 id) { return id >= 0; });
    if (table && !started)
        table->setFolder(table->currentFolder(), true);
}

QCoro::Task<> ExplorerActions::deleteItems(ExplorerCommandTarget *from, FileItemList items)
{
    const QPointer<ExplorerActions> self(this);
    // The "." row stands for the listed root: a selection is never deleted through it.
    FileItemList kept;
    for (const FileItemPtr &item : items)
        if (item && !FileOperation::isListedRoot(*item))
            kept.append(item);
    if (kept.isEmpty()) {
        Q_EMIT handled();
        co_return;
    }
    QPointer<DialogOverlay> overlay = explorerDialogs::openDeleteDialog(contextOf(from), kept);
    m_openDialog = overlay;
    const QVariant answer = co_await DialogOverlay::result(overlay);
    if (!self)
        co_return;
    appLogDebug(QStringLiteral("onDelete: value=") + answer.toString());
    Q_EMIT handled();
    if (answer.toString() != QLatin1String("Delete"))
        co_return;
    FileOperation op = windowFileOperation();
    co_await op.deleteFileItems(kept);
}

void ExplorerActions::reload(ExplorerCommandTarget *from, FileItemPtr folder)
{
    const Tab tab = tabOf(from);
    if (tab.table)
        tab.table->setFolder(tab.table->currentFolder(), true);
    if (tab.tree && folder)
        tab.tree->reloadRequired(folder->Path);
    Q_EMIT handled();
}

// ---- Upload, download ----

QCoro::Task<> ExplorerActions::upload(FileItemPtr folder)
{
    FileOperation op = windowFileOperation();
    co_await op.uploadFilesLocalRclone(std::move(folder));
}

QCoro::Task<> ExplorerActions::download(FileItemList items)
{
    FileOperation op = windowFileOperation();
    co_await op.downloadFilesLocalRclone(std::move(items));
}

// ---- The commands' actions and the menus ----

void ExplorerActions::makeActions()
{
    using Run = void (*)(ExplorerActions &, const Scope &);
    struct Command {
        MenuAction command;
        const char *glyph; // an SVG of assets/images/explorer
        Run run;
    };
    static const Command commands[] = {
        { MenuAction::copy, "copy", [](ExplorerActions &self, const Scope &scope) { self.copy(scope.items); } },
        { MenuAction::cut, "cut", [](ExplorerActions &self, const Scope &scope) { self.cut(scope.items); } },
        { MenuAction::paste, "paste",
            [](ExplorerActions &self, const Scope &scope) {
                if (scope.fromKeyboard)
                    self.pasteItems(*scope.from);
                else
                    self.pasteFromMenu(scope);
            } },
        { MenuAction::delete_, "delete",
            [](ExplorerActions &self, const Scope &scope) {
                fireAndForget(self.deleteItems(scope.from, scope.items), QStringLiteral("delete"));
            } },
        { MenuAction::download, "download",
            [](ExplorerActions &self, const Scope &scope) {
                fireAndForget(self.download(scope.items), QStringLiteral("download"));
            } },
        { MenuAction::upload, "upload",
            [](ExplorerActions &self, const Scope &scope) {
                fireAndForget(self.upload(folderOf(scope)), QStringLiteral("upload"));
            } },
        { MenuAction::rename, "rename",
            [](ExplorerActions &self, const Scope &scope) {
                fireAndForget(self.rename(scope.from, scope.renamed), QStringLiteral("rename"));
            } },
        { MenuAction::newFolder, "new_folder",
            [](ExplorerActions &self, const Scope &scope) {
                fireAndForget(self.newFolder(scope.from, folderOf(scope)), QStringLiteral("newFolder"));
            } },
        { MenuAction::openInExplorer, "open_in_new",
            [](ExplorerActions &self, const Scope &scope) { self.openInExplorer(scope); } },
        { MenuAction::reload, "refresh",
            [](ExplorerActions &self, const Scope &scope) { self.reload(scope.from, folderOf(scope)); } },
        { MenuAction::sync, "sync",
            [](ExplorerActions &self, const Scope &scope) { self.showLocationDialog(scope, true); } },
        { MenuAction::mount, "add_to_drive",
            [](ExplorerActions &self, const Scope &scope) { self.showLocationDialog(scope, false); } },
    };
    for (const Command &command : commands) {
        auto *action = new QAction(this);
        m_actions[command.command] = action;
        m_glyphs[command.command] = QLatin1String(command.glyph);
        const Run run = command.run;
        connect(action, &QAction::triggered, this, [this, run] {
            // Taken first: a command may open a menu or trigger another action meanwhile.
            const Scope scope = m_scope;
            if (scope.view)
                run(*this, scope);
        });
    }
}

QAction *ExplorerActions::action(MenuAction command) const
{
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

void ExplorerActions::trigger(MenuAction command, const Scope &scope)
{
    m_scope = scope;
    if (QAction *found = action(command))
        found->trigger();
}

ExplorerActions::Scope ExplorerActions::keyboardScope(ExplorerCommandTarget &view)
{
    Scope scope;
    scope.from = &view;
    scope.view = view.view();
    scope.items = view.itemsToCopy();
    scope.fromKeyboard = true;
    return scope;
}

FileItemPtr ExplorerActions::folderOf(const Scope &scope)
{
    // In the tree a node's entries act on the node; New Folder, Upload and Reload of the
    // table act on the listed folder.
    const bool inTable = qobject_cast<ExplorerListView *>(scope.view.data()) != nullptr;
    return inTable ? scope.listed : scope.row;
}

void ExplorerActions::pasteFromMenu(const Scope &scope)
{
    CutCopyPaste::instance().toStringItems();
    fireAndForget(paste(scope.from, scope.row ? scope.row : scope.listed), QStringLiteral("paste"));
    if (auto *table = qobject_cast<ExplorerListView *>(scope.view.data()))
        table->model()->clearSelection();
}

void ExplorerActions::openInExplorer(const Scope &scope)
{
    if (!scope.row)
        return;
    const bool inTable = qobject_cast<ExplorerListView *>(scope.view.data()) != nullptr;
    const QString remote = scope.row->Remote.value_or(QString());
    const QString path = scope.row->Path;
    const QPointer<QWidget> context = scope.view;
    openInFileManager(remote, path, scope.row->IsDir || !inTable, [context, remote, path] {
        const auto texts = localizationProvider().value();
        showAlertDialog(texts->ok(), texts->noFileManager(remote + path), context, texts->notice());
    });
}

void ExplorerActions::showLocationDialog(const Scope &scope, bool sync)
{
    // Sync and Mount act on the tab's selected folder, which becomes the pane's location.
    if (const FileItemPtr selected = scope.listed)
        SyncItemsInfo::instance().setSyncInfo(
            scope.paneIndex, enginePaths::deleteColonInString(selected->Remote.value_or(QString())), selected->Path);
    if (sync)
        viewOpeners::showSyncJobEditor(scope.view, scope.paneIndex);
    else
        viewOpeners::showMountDialog(scope.view, scope.paneIndex);
}

QMenu *ExplorerActions::showMenu(
    QWidget *view, const QString &objectName, const QList<MenuEntry> &entries, Scope scope, QPoint globalPos)
{
    QList<explorerContextMenu::Item> items;
    for (const MenuEntry &entry : entries) {
        QAction *shown = action(entry.action);
        shown->setText(entry.text);
        items.append({ shown, m_glyphs[entry.action] });
    }
    QMenu *menu = explorerContextMenu::build(view, objectName, items);
    // The actions act on what this menu was opened on, taken now: later changes of the
    // selection do not change it. Only one popup is open at a time.
    m_scope = std::move(scope);
    menu->popup(globalPos);
    return menu;
}

QMenu *ExplorerActions::showTableMenu(ExplorerListView *table, QPoint globalPos, FileItemPtr row)
{
    if (!table)
        return nullptr;
    Scope scope;
    scope.from = table;
    scope.view = table;
    scope.row = row;
    scope.listed = table->currentFolder();
    scope.paneIndex = table->paneIndex();
    const FileItemList selection = table->model()->selectedItems();
    scope.items = selection.isEmpty() ? FileItemList { row } : selection;
    scope.items.removeAll(nullptr);
    // Rename with no row takes the one selected row.
    scope.renamed = row ? row : selection.value(0);
    TableMenuContext context;
    context.row = row;
    context.selectionCount = selection.size();
    context.listedFolderLocal = scope.listed && enginePaths::isLocalFs(scope.listed->Remote);
    context.clipboardCount = CutCopyPaste::instance().items().size();
    return showMenu(table, QStringLiteral("explorerTableMenu"), explorerMenus::tableMenuEntries(context),
        std::move(scope), globalPos);
}

QMenu *ExplorerActions::showTreeMenu(ExplorerTreeView *tree, QPoint globalPos, FileItemPtr node)
{
    if (!tree || !node)
        return nullptr;
    Scope scope;
    scope.from = tree;
    scope.view = tree;
    scope.row = node;
    scope.renamed = node;
    scope.items = { node };
    scope.listed = tree->selectedFolder();
    scope.paneIndex = tree->paneIndex();
    const FileItemList &roots = tree->model()->rootFolders();
    TreeMenuContext context;
    context.node = node;
    context.firstRootLocal = !roots.isEmpty() && enginePaths::isLocalFs(roots.first()->Remote);
    context.clipboardCount = CutCopyPaste::instance().items().size();
    return showMenu(
        tree, QStringLiteral("explorerTreeMenu"), explorerMenus::treeMenuEntries(context), std::move(scope), globalPos);
}
