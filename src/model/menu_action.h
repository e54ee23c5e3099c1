#pragma once

#include "model/file_item.h"

#include <QList>
#include <QString>

// What an entry of the explorer's context menus does.
enum class MenuAction {
    copy,
    cut,
    delete_,
    download,
    mount,
    newFolder,
    openInExplorer,
    paste,
    reload,
    rename,
    sync,
    upload
};

// One entry of a context menu: its action and its label.
struct MenuEntry {
    MenuAction action;
    QString text;
    friend bool operator==(const MenuEntry &, const MenuEntry &) = default;
};

// What the file table's menu depends on.
struct TableMenuContext {
    FileItemPtr row; // the right-clicked row; none for the background menu
    qsizetype selectionCount = 0;
    bool listedFolderLocal = false;
    qsizetype clipboardCount = 0;
};

// What the folder tree's menu depends on.
struct TreeMenuContext {
    FileItemPtr node; // the right-clicked node
    bool firstRootLocal = false;
    qsizetype clipboardCount = 0;
};

namespace explorerMenus
{

// The entries in their order. A right-clicked row that is not part of a non-empty
// selection still acts on the selection (the labels count it); Rename, Open in Explorer
// and Paste use the row itself. The "." row stands for the listed root: it is never cut,
// deleted or renamed, so its menu leaves those entries out unless they act on a selection.
QList<MenuEntry> tableMenuEntries(const TableMenuContext &context);
// A root (an empty Path) offers neither Cut, Delete nor Rename.
QList<MenuEntry> treeMenuEntries(const TreeMenuContext &context);

// The table's "." row, which stands for the listed root.
bool isDotRow(const FileItemPtr &row);

} // namespace explorerMenus
