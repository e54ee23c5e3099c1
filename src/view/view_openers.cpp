#include "view/view_openers.h"

#include "view/about/tarnwick_about_dialog.h"
#include "view/components/not_built_view.h"
#include "view/settings/connection_manager_dialog.h"
#include "view/settings/settings_dialog.h"

// The views of remotes, mounts and saved jobs are not in this build yet; their entries say so.
namespace viewOpeners
{

void showNewRemoteDialog(QWidget *context, const QString &)
{
    showNotBuiltYet(context, QStringLiteral("New Remote"));
}

void showRemoteManager(QWidget *context)
{
    showNotBuiltYet(context, QStringLiteral("Remote Manager"));
}

void showMountManager(QWidget *context)
{
    showNotBuiltYet(context, QStringLiteral("Mount Manager"));
}

void showJobManager(QWidget *context)
{
    showNotBuiltYet(context, QStringLiteral("Job Manager"));
}

void showSyncJobEditor(QWidget *context, int)
{
    showNotBuiltYet(context, QStringLiteral("Sync"));
}

void showMountDialog(QWidget *context, int)
{
    showNotBuiltYet(context, QStringLiteral("Mount"));
}

void showConnectionManager(QWidget *context)
{
    ConnectionManagerDialog::show(context);
}

void showSettingsDialog(QWidget *context)
{
    SettingsDialog::show(context);
}

void showAboutDialog(QWidget *context)
{
    TarnwickAboutDialog::showAboutDialog(context);
}

} // namespace viewOpeners
