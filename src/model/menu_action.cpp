/*
 * Turns a snapshot of what was clicked, selected and on the clipboard into the ordered entries of
 * a context menu. The table and tree builders each start from an empty list and append entries
 * whose conditions hold, so the order of the appends is the order of the menu. They only read
 * their context and keep nothing between calls. Labels come from two small helpers, and the "."
 * row test decides which table entries are withheld.
 */
#include "model/menu_action.h"

namespace
{

// "Cut", or "Cut 3 item(s)" for a selection of two or more.
QString counted(const QString &verb, qsizetype selectionCount)
{
    // 0 means a clicked row with nothing selected, so it reads like a selection of one: plain
    // "Cut".
    if (selectionCount < 2)
        return verb;
    return verb + QLatin1Char(' ') + QString::number(selectionCount) + QStringLiteral(" item(s)");
}

QString pasteText(qsizetype clipboardCount)
{
    return QStringLiteral("Paste ") + QString::number(clipboardCount) + QStringLiteral(" item(s)");
}

} // namespace

namespace explorerMenus
{

bool isDotRow(const FileItemPtr &row)
{
    // A null row gives false, and a row named "." that has a Parent does not count.
    return row && !row->Parent && row->Name == QLatin1String(".");
}

QList<MenuEntry> tableMenuEntries(const TableMenuContext &context)
{
    const bool hasSelection = context.selectionCount > 0;
    // Either one gives the item actions a target; with neither, this is the background menu.
    const bool rowOrSelection = context.row || hasSelection;
    // Cut and Delete of the "." row alone would move or purge the listed root.
    const bool onlyTheRoot = !hasSelection && isDotRow(context.row);
    QList<MenuEntry> entries;
    if (rowOrSelection && !context.listedFolderLocal)
        entries.append({ MenuAction::download, QStringLiteral("Download") });
    if (!context.listedFolderLocal)
        entries.append({ MenuAction::upload, QStringLiteral("Upload") });
    if (rowOrSelection && !onlyTheRoot)
        entries.append({ MenuAction::cut, counted(QStringLiteral("Cut"), context.selectionCount) });
    if (rowOrSelection)
        entries.append({ MenuAction::copy, counted(QStringLiteral("Copy"), context.selectionCount) });
    if (context.clipboardCount > 0)
        entries.append({ MenuAction::paste, pasteText(context.clipboardCount) });
    if (rowOrSelection && !onlyTheRoot)
        entries.append({ MenuAction::delete_, counted(QStringLiteral("Delete"), context.selectionCount) });
    // A clicked row decides alone, whatever the selection: a normal row with 3 selected still
    // offers Rename. Without a row, exactly one item must be selected.
    const bool renameRow = context.row ? !isDotRow(context.row) : context.selectionCount == 1;
    if (renameRow)
        entries.append({ MenuAction::rename, QStringLiteral("Rename") });
    entries.append({ MenuAction::newFolder, QStringLiteral("New Folder") });
    if (context.listedFolderLocal && context.row)
        entries.append({ MenuAction::openInExplorer, QStringLiteral("Open in Explorer") });
    entries.append({ MenuAction::reload, QStringLiteral("Reload") });
    return entries;
}

QList<MenuEntry> treeMenuEntries(const TreeMenuContext &context)
{
    // A null node counts as a root, and testing it first keeps Path from being read through null.
    const bool root = !context.node || context.node->Path.isEmpty();
    QList<MenuEntry> entries;
    entries.append({ MenuAction::sync, QStringLiteral("Sync") });
    entries.append({ MenuAction::mount, QStringLiteral("Mount") });
    if (!context.firstRootLocal) {
        entries.append({ MenuAction::download, QStringLiteral("Download") });
        entries.append({ MenuAction::upload, QStringLiteral("Upload") });
    }
    if (!root)
        entries.append({ MenuAction::cut, QStringLiteral("Cut") });
    entries.append({ MenuAction::copy, QStringLiteral("Copy") });
    if (context.clipboardCount > 0)
        entries.append({ MenuAction::paste, pasteText(context.clipboardCount) });
    if (!root) {
        entries.append({ MenuAction::delete_, QStringLiteral("Delete") });
        entries.append({ MenuAction::rename, QStringLiteral("Rename") });
    }
    entries.append({ MenuAction::newFolder, QStringLiteral("New Folder") });
    if (context.firstRootLocal)
        entries.append({ MenuAction::openInExplorer, QStringLiteral("Open in Explorer") });
    entries.append({ MenuAction::reload, QStringLiteral("Reload") });
    return entries;
}

} // namespace explorerMenus
