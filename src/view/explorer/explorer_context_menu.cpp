#include "view/explorer/explorer_context_menu.h"

#include "view/app_theme.h"
#include "view/tinted_icon.h"

#include <QAction>
#include <QMenu>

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

} // namespace

QMenu *build(QWidget *parent, const QString &objectName, const QList<MenuEntry> &entries)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(objectName);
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

MenuAction actionOf(const QAction *action)
{
    return MenuAction(action->data().toInt());
}

} // namespace explorerContextMenu
