#include "view/explorer/explorer_context_menu.h"

#include "controller/file_operation.h"
#include "controller/provider/copy_paste_provider.h"
#include "model/file_table_model.h"
#include "model/folder_tree_model.h"
#include "model/sync_info.h"
#include "util/engine_paths.h"
#include "util/file_manager_launcher.h"
#include "util/fire_and_forget.h"
#include "view/app_theme.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_tree_view.h"
#include "view/explorer/file_operation_prompts.h"
#include "view/tinted_icon.h"
#include "view/view_openers.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace explorerContextMenu
{

namespace
{

QString glyphOf(MenuAction action)
{
    switch (action) {
    case MenuAction::copy: return QStringLiteral("copy");
    case MenuAction::cut: return QStringLiteral("cut");
    case MenuAction::delete_: return QStringLiteral("delete");
    case MenuAction::download: return QStringLiteral("download");
    case MenuAction::mount: return QStringLiteral("add_to_drive");
    case MenuAction::newFolder: return QStringLiteral("new_folder");
    case MenuAction::openInExplorer: return QStringLiteral("open_in_new");
    case MenuAction::paste: return QStringLiteral("paste");
    case MenuAction::reload: return QStringLiteral("refresh");
    case MenuAction::rename: return QStringLiteral("rename");
    case MenuAction::sync: return QStringLiteral("sync");
    case MenuAction::upload: return QStringLiteral("upload");
    }
    return QString();
}

QMenu *buildMenu(QWidget *parent, const QString &name, const QList<MenuEntry> &entries)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(name);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor color = appThemeProvider().value().colors().onSecondary;
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0px 24px 0px 8px; color: %1; }"
                                       "QMenu::icon { padding-left: 12px; }")
                            .arg(color.name()));
    for (const MenuEntry &entry : entries) {
        const QString resource
            = QStringLiteral(":/assets/images/explorer/") + glyphOf(entry.action) + QStringLiteral(".svg");
        QAction *action = menu->addAction(tintedSvgIcon(resource, color, QSize(24, 24)), entry.text);
        action->setData(int(entry.action));
    }
    return menu;
}

void fillClipboard(const FileItemList &selection, const FileItemPtr &row, bool cut)
{
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    clipboard.clearItems();
    if (!selection.isEmpty())
        clipboard.setItems(selection, cut);
    else if (row && cut)
        clipboard.cutItem(row);
    else if (row)
        clipboard.copyItem(row);
}

} // namespace

MenuAction actionOf(const QAction *action)
{
    return MenuAction(action->data().toInt());
}

QMenu *showTableMenu(ExplorerListView *table, QPoint globalPos, FileItemPtr row, const ExplorerCallbacks &callbacks)
{
    const FileItemPtr listed = table->currentFolder();
    // Taken now: later changes of the selection do not change what the entries act on.
    const FileItemList selection = table->model()->selectedItems();
    TableMenuContext context;
    context.row = row;
    context.selectionCount = selection.size();
    context.listedFolderLocal = listed && enginePaths::isLocalFs(listed->Remote);
    context.clipboardCount = CutCopyPaste::instance().items().size();
    QMenu *menu = buildMenu(table, QStringLiteral("explorerTableMenu"), explorerMenus::tableMenuEntries(context));
    const QPointer<ExplorerListView> view(table);
    QObject::connect(menu, &QMenu::triggered, table, [view, row, listed, selection, callbacks](QAction *action) {
        if (!view)
            return;
        const FileItemList items = selection.isEmpty() ? FileItemList { row } : selection;
        switch (actionOf(action)) {
        case MenuAction::download:
            fireAndForget(windowFileOperation().downloadFilesLocalRclone(items), QStringLiteral("download"));
            break;
        case MenuAction::upload:
            fireAndForget(windowFileOperation().uploadFilesLocalRclone(listed), QStringLiteral("upload"));
            break;
        case MenuAction::cut: fillClipboard(selection, row, true); break;
        case MenuAction::copy: fillClipboard(selection, row, false); break;
        case MenuAction::paste:
            CutCopyPaste::instance().toStringItems();
            if (callbacks.onPaste)
                callbacks.onPaste(view, row ? row : listed);
            view->model()->clearSelection();
            break;
        case MenuAction::delete_:
            if (callbacks.onDelete)
                callbacks.onDelete(view, items);
            break;
        case MenuAction::rename:
            if (callbacks.onRename)
                callbacks.onRename(view, row ? row : selection.value(0));
            break;
        case MenuAction::newFolder:
            if (callbacks.onCreateDirectory)
                callbacks.onCreateDirectory(view, listed);
            break;
        case MenuAction::openInExplorer:
            if (row)
                openInFileManager(row->Remote.value_or(QString()), row->Path, row->IsDir);
            break;
        case MenuAction::reload:
            if (callbacks.onReload)
                callbacks.onReload(view, listed);
            break;
        case MenuAction::sync:
        case MenuAction::mount: break;
        }
    });
    menu->popup(globalPos);
    return menu;
}

QMenu *showTreeMenu(
    ExplorerTreeView *tree, QPoint globalPos, FileItemPtr node, const ExplorerCallbacks &callbacks, int paneIndex)
{
    if (!node)
        return nullptr;
    const FileItemList &roots = tree->model()->rootFolders();
    TreeMenuContext context;
    context.node = node;
    context.firstRootLocal = !roots.isEmpty() && enginePaths::isLocalFs(roots.first()->Remote);
    context.clipboardCount = CutCopyPaste::instance().items().size();
    QMenu *menu = buildMenu(tree, QStringLiteral("explorerTreeMenu"), explorerMenus::treeMenuEntries(context));
    const QPointer<ExplorerTreeView> view(tree);
    QObject::connect(menu, &QMenu::triggered, tree, [view, node, callbacks, paneIndex](QAction *action) {
        if (!view)
            return;
        CutCopyPaste &clipboard = CutCopyPaste::instance();
        const MenuAction chosen = actionOf(action);
        if (chosen == MenuAction::sync || chosen == MenuAction::mount) {
            // Both act on the tab's selected folder, which becomes the pane's location.
            const FileItemPtr selected = view->selectedFolder();
            if (selected)
                SyncItemsInfo::instance().setSyncInfo(
                    paneIndex, enginePaths::deleteColonInString(selected->Remote.value_or(QString())), selected->Path);
            if (chosen == MenuAction::sync)
                viewOpeners::showSyncJobEditor(view, paneIndex);
            else
                viewOpeners::showMountDialog(view, paneIndex);
            return;
        }
        switch (chosen) {
        case MenuAction::download:
            fireAndForget(windowFileOperation().downloadFilesLocalRclone({ node }), QStringLiteral("download"));
            break;
        case MenuAction::upload:
            fireAndForget(windowFileOperation().uploadFilesLocalRclone(node), QStringLiteral("upload"));
            break;
        case MenuAction::cut:
            clipboard.clearItems();
            clipboard.cutItem(node);
            break;
        case MenuAction::copy:
            clipboard.clearItems();
            clipboard.copyItem(node);
            break;
        case MenuAction::paste:
            clipboard.toStringItems();
            if (callbacks.onPaste)
                callbacks.onPaste(view, node);
            break;
        case MenuAction::delete_:
            if (callbacks.onDelete)
                callbacks.onDelete(view, { node });
            break;
        case MenuAction::rename:
            if (callbacks.onRename)
                callbacks.onRename(view, node);
            break;
        case MenuAction::newFolder:
            if (callbacks.onCreateDirectory)
                callbacks.onCreateDirectory(view, node);
            break;
        case MenuAction::openInExplorer: openInFileManager(node->Remote.value_or(QString()), node->Path, true); break;
        case MenuAction::reload:
            if (callbacks.onReload)
                callbacks.onReload(view, node);
            break;
        case MenuAction::sync:
        case MenuAction::mount: break;
        }
    });
    menu->popup(globalPos);
    return menu;
}

} // namespace explorerContextMenu
