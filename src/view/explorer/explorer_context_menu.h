#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// The look of the explorer's pop-up menus: the commands' actions, each with its glyph and
// tinted in the theme's colour. What an action does is ExplorerActions'.
namespace explorerContextMenu
{

// One entry: a command's action and the name of its glyph.
struct Item {
    QAction *action;
    QString glyph;
};

// A menu over `parent` that deletes itself when it closes; it shows the actions and does not
// own them.
QMenu *build(QWidget *parent, const QString &objectName, const QList<Item> &items);

} // namespace explorerContextMenu
