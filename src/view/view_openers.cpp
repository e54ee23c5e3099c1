/*
 * Forwards each request to the dialog or pane that handles it, so callers need this header alone
 * and none of the dialog classes. The functions keep no state and hand nothing back. All but
 * openRemoteInPane() open a dialog; that one acts on a pane that already exists.
 */
#include "view/view_openers.h"

#include "l10n/localization_notifier.h"
#include "view/about/tarnwick_about_dialog.h"
#include "view/explorer/explorer_panel_view.h"
#include "view/jobs/job_manager.h"
#include "view/jobs/sync_job_dlg.h"
#include "view/mount_and_sync/mount_dialog.h"
#include "view/mount_and_sync/mount_manager_dlg.h"
#include "view/remote/new_remote_dialog.h"
#include "view/remote/remote_manager_dialog.h"
#include "view/settings/connection_manager_dialog.h"
#include "view/settings/settings_dialog.h"

namespace viewOpeners
{

void showNewRemoteDialog(QWidget *context, const QString &title)
{
    NewRemoteDialog::show(context, {}, title);
}

void showRemoteManager(QWidget *context)
{
    RemoteManagerDialog::show(context);
}

void showMountManager(QWidget *context)
{
    MountManagerDlg::show(context);
}

void showMountDialog(QWidget *context, int paneIndex)
{
    MountDialog::show(context, paneIndex);
}

void showJobManager(QWidget *context)
{
    JobManager::show(context);
}

// The pane is looked up at the time of the call. If the lookup gives null the request is dropped,
// and the caller is not told.
void openRemoteInPane(int paneIndex, const QString &remoteName)
{
    if (const QPointer<ExplorerPanelView> panel = explorerPanel(paneIndex))
        panel->addTab(remoteName);
}

void showSyncJobEditor(QWidget *context, int tabIndex)
{
    SyncJobDlg::show(context, SyncJobDlgType::standalone, std::nullopt, {}, tabIndex);
}

void showConnectionManager(QWidget *context)
{
    ConnectionManagerDialog::show(context);
}

void showSettingsDialog(QWidget *context)
{
    // The returned overlay can be ignored, because show() has already connected the close button
    // to it.
    SettingsDialog::show(context);
}

void showAboutDialog(QWidget *context)
{
    TarnwickAboutDialog::showAboutDialog(context);
}

} // namespace viewOpeners
