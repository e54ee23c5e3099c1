#pragma once

#include "model/menu_action.h"

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// The look of the explorer's pop-up menus: the entries of explorerMenus, each with its glyph
// and tinted in the theme's colour. What an entry does is ExplorerActions'.
namespace explorerContextMenu
{

// A menu over `parent` that deletes itself when it closes; each action carries its entry's
// MenuAction (see actionOf).
QMenu *build(QWidget *parent, const QString &objectName, const QList<MenuEntry> &entries);

// The action an entry of one of these menus carries.
MenuAction actionOf(const QAction *action);

} // namespace explorerContextMenu
