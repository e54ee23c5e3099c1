/*
 * Runs two coroutines for the user interface, one that launches an address and one that checks for
 * updates, and turns their outcome into a message box. Both hold the widget as a QPointer, since
 * it may be destroyed while they wait, and test it again before opening a box. A failure is logged
 * before that test, so the log line is written even when the widget has gone.
 */
#include "view/components/address_opener.h"

#include "controller/auto_updater.h"
#include "l10n/localization_notifier.h"
#include "model/app_links.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"
#include "util/launch_url.h"
#include "view/components/dialogs.h"

#include <exception>

namespace
{

// Both parameters are taken by value because the coroutine can outlive the caller's arguments.
QCoro::Task<> openOrTell(QPointer<QWidget> context, QString address)
{
    try {
        co_await launchURL(address);
        co_return;
    } catch (const std::exception &e) {
        appLogError(QString::fromUtf8(e.what()));
    }
    if (!context)
        co_return;
    const auto texts = localizationProvider().value();
    showAlertDialog(texts->ok(),
        address.isEmpty() ? texts->noAddressInThisBuild() : texts->couldNotOpenAddress(address), context,
        texts->error());
}

} // namespace

void openAddress(QWidget *context, const QString &address)
{
    fireAndForget(openOrTell(context, address), QStringLiteral("openAddress"));
}

QCoro::Task<> checkForUpdatesAndTell(QPointer<QWidget> context)
{
    AutoUpdater &updater = AutoUpdater::instance();
    // A feed already set is kept. If the build names none either, the feed stays empty, and the
    // first branch after the check reports that ahead of any error caught here.
    if (updater.feedURL().isEmpty() && !AppLinks::updateFeedUrl().isEmpty())
        updater.setFeedURL(QUrl(AppLinks::updateFeedUrl()));
    QString failure;
    try {
        co_await updater.checkForUpdates();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        appLogError(QStringLiteral("checkForUpdates - Error: ") + failure);
    }
    if (!context)
        co_return;
    const auto texts = localizationProvider().value();
    if (updater.feedURL().isEmpty())
        showAlertDialog(texts->ok(), texts->noUpdateFeed(), context, texts->checkForUpdates());
    else if (!failure.isEmpty())
        showAlertDialog(texts->ok(), texts->updateCheckFailed(failure), context, texts->error());
    else if (updater.updateAvailable())
        showAlertDialog(texts->ok(), texts->updateAvailable(updater.lastFound()->displayVersion), context,
            texts->checkForUpdates());
    else
        showAlertDialog(texts->ok(), texts->upToDate(), context, texts->checkForUpdates());
}
