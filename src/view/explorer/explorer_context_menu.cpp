/*
 * Builds a styled pop-up menu from actions that the caller supplies, reading the theme's colour
 * once so that text and icons match.
 */
#include "view/explorer/explorer_context_menu.h"

#include "view/app_theme.h"
#include "view/tinted_icon.h"

#include <QAction>
#include <QMenu>

namespace explorerContextMenu
{

QMenu *build(QWidget *parent, const QString &objectName, const QList<Item> &items)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(objectName);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor color = appThemeProvider().value().colors().onSecondary;
    // name() yields #rrggbb, so any transparency of the theme colour is dropped from the text.
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0px 24px 0px 8px; color: %1; }"
                                       "QMenu::icon { padding-left: 12px; }")
                            .arg(color.name()));
    for (const Item &item : items) {
        // A glyph named "copy" becomes ":/assets/images/explorer/copy.svg".
        const QString resource = QStringLiteral(":/assets/images/explorer/") + item.glyph + QStringLiteral(".svg");
        // Tinted now: the theme may have changed since the action was last shown.
        item.action->setIcon(tintedSvgIcon(resource, color, QSize(24, 24)));
        // The icon was set on the action itself, so other widgets that show the action display it
        // too.
        menu->addAction(item.action);
    }
    return menu;
}

} // namespace explorerContextMenu
