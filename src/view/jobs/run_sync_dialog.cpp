#include "view/jobs/run_sync_dialog.h"

#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "view/components/dialogs.h"

QString syncJobConfigErrorText(const SyncJobConfigError &error)
{
    const auto texts = localizationProvider().value();
    if (error.kind() == SyncJobConfigError::Kind::invalidMaxAge)
        return texts->invalidMaxAge(error.value());
    return error.text();
}

DialogOverlay *runSyncAndShowDialog(
    QWidget *context, JobRunner &runner, const std::optional<Job> &job, const QList<Job> &childJobs, bool withResync)
{
    if (!job)
        return nullptr;
    const auto texts = localizationProvider().value();
    QList<Job> all { *job };
    all.append(childJobs);
    try {
        runner.checkRunnable(all);
    } catch (const SyncJobConfigError &e) {
        appLogError(QStringLiteral("runSync - Error: ") + e.text());
        showAlertDialog(texts->ok(), syncJobConfigErrorText(e), context, texts->error());
        return nullptr;
    }
    for (const Job &each : std::as_const(all))
        runner.runSync(each, withResync);
    return showAlertDialog(
        texts->close(), texts->jobStartedMessage(job->title.valueOr(QString())), context, texts->jobStarted());
}
