/*
 * Opens an address through the function set for tests, or through the desktop when none is set.
 */
#include "util/launch_url.h"

#include <QDesktopServices>

#include <stdexcept>

namespace
{
std::function<bool(const QUrl &)> &launcherOverride()
{
    static std::function<bool(const QUrl &)> launcher;
    return launcher;
}
} // namespace

QCoro::Task<> launchURL(QString address)
{
    const QUrl url(address, QUrl::StrictMode);
    bool launched = false;
    if (!address.isEmpty() && url.isValid())
        launched = launcherOverride() ? launcherOverride()(url) : QDesktopServices::openUrl(url);
    // Thrown inside the coroutine, so the error reaches whoever awaits the task and not the plain
    // caller.
    if (!launched)
        throw std::runtime_error(QStringLiteral("Could not launch %1").arg(address).toStdString());
    co_return;
}

void setUrlLauncherForTesting(std::function<bool(const QUrl &)> launcher)
{
    launcherOverride() = std::move(launcher);
}
