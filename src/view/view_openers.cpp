#include "view/view_openers.h"

#include "view/components/not_built_view.h"

// The views below are not in this build yet; each entry says so until its view arrives.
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

void showConnectionManager(QWidget *context)
{
    showNotBuiltYet(context, QStringLiteral("Connect Manager"));
}

void showSettingsDialog(QWidget *context)
{
    showNotBuiltYet(context, QStringLiteral("General settings"));
}

void showAboutDialog(QWidget *context)
{
    showNotBuiltYet(context, QStringLiteral("About"));
}

} // namespace viewOpeners
