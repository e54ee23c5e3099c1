#pragma once

#include "model/file_item.h"
#include "model/menu_action.h"
#include "view/explorer/explorer_callbacks.h"

#include <QPoint>

class ExplorerListView;
class QAction;
class ExplorerTreeView;
class QMenu;

// The pop-up menus of the file table and the folder tree: the entries of explorerMenus,
// each with its glyph, and the action each runs on the tab's commands, the clipboard and
// the file operations. A menu opens at the pointer without blocking and deletes itself
// when it closes; dismissing it does nothing.
namespace explorerContextMenu
{

// `row` is the right-clicked row, or null for the background menu.
QMenu *showTableMenu(ExplorerListView *table, QPoint globalPos, FileItemPtr row, const ExplorerCallbacks &callbacks);
// Sync and Mount act on the tab's selected folder, the rest on `node`.
QMenu *showTreeMenu(
    ExplorerTreeView *tree, QPoint globalPos, FileItemPtr node, const ExplorerCallbacks &callbacks, int paneIndex);

// The action an entry of one of these menus carries.
MenuAction actionOf(const QAction *action);

} // namespace explorerContextMenu
