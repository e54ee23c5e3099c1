/*
 * Builds the manager's content, a scrolled grid of cards with a tile after the last one, and opens
 * it in an overlay over a given widget's window. The list provider's changed signal and the
 * callback given to the grid both lead to rebuild(), which hands the grid the list the provider
 * holds at that moment. show() opens the overlay before it starts the reload, so a change the
 * reload brings arrives through that same signal.
 */
#include "view/remote/remote_manager_dialog.h"

#include "controller/fetch_remote_list.h"
#include "l10n/localization_notifier.h"
#include "util/fire_and_forget.h"
#include "view/app_theme.h"
#include "view/components/card_scroll.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialog_title_row.h"
#include "view/components/guarded_call.h"
#include "view/remote/new_remote_tile.h"
#include "view/remote/remote_card_grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <l10n/app_localizations.h>

RemoteManagerDialog::RemoteManagerDialog(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RemoteManagerDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Full cards rather than compact ones, with pane 0 as the place where their Open adds a tab.
    m_grid = new RemoteCardGrid(false, 0, guardedCall(this, &RemoteManagerDialog::rebuild));
    m_grid->setColumnCount(3);
    m_tile = new NewRemoteTile;
    m_grid->setTrailingTile(m_tile);
    QScrollArea *scroll = cardScroll(m_grid);
    scroll->setObjectName(QStringLiteral("managerScroll"));
    // The cards stand on the dialog's panel; their pies cut their gaps in its colour.
    column->addWidget(new CustomContainerInDlg(std::nullopt, std::nullopt, QMargins(10, 10, 10, 10), scroll));
    // Window is the role RemoteUsageView reads for the borders between pie sections, so it has to
    // follow the theme. Setting the palette again also recolours pies already made, through their
    // changeEvent().
    const auto ground = [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, appThemeProvider().value().colors().panel);
        setPalette(palette);
    };
    ground();
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, ground);
    connect(&fetchRemoteListProvider(), &FetchRemoteList::changed, this, &RemoteManagerDialog::rebuild);
    rebuild();
}

void RemoteManagerDialog::rebuild()
{
    m_grid->setRemotes(fetchRemoteListProvider().remoteItems());
}

DialogOverlay *RemoteManagerDialog::show(QWidget *context)
{
    const auto texts = localizationProvider().value();
    auto *manager = new RemoteManagerDialog;

    const auto [titleRow, title, close]
        = makeDialogTitleRow(texts->remoteManager(), "managerTitle", "managerCloseIcon");

    auto *dialog = new CustomDialog(titleRow, manager, {});
    QPointer<DialogOverlay> overlay = DialogOverlay::open(context, dialog);
    // Without an overlay there is no dialog to close, and no reload is started.
    if (!overlay)
        return nullptr;
    QObject::connect(close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(false); });
    // The cards show the list as it stands at once; the reload redraws only what changed.
    fireAndForget(fetchRemoteListProvider().init(), QStringLiteral("RemoteManagerDialog init"));
    return overlay;
}
