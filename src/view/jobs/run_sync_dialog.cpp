#include "view/jobs/run_sync_dialog.h"

#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "view/components/dialogs.h"

#include <QPointer>
#include <QSet>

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
    DialogOverlay *notice = showAlertDialog(
        texts->close(), texts->jobStartedMessage(job->title.valueOr(QString())), context, texts->jobStarted());
    closeWhenARunFails(notice, runner, all);
    return notice;
}

void closeWhenARunFails(DialogOverlay *notice, JobRunner &runner, const QList<Job> &jobs)
{
    if (!notice)
        return;
    QSet<qint64> ids;
    for (const Job &job : jobs)
        ids.insert(job.id.valueOr(-1));
    // A two-way run the engine stops at once ends within moments: its alert says why, and a
    // "Job started" standing over it would say the opposite.
    const QPointer<DialogOverlay> overlay(notice);
    const auto close = [overlay] {
        if (overlay && !overlay->isFinished())
            overlay->finish(false);
    };
    QObject::connect(&runner, &JobRunner::runRefused, notice, [ids, close](qint64 jobId) {
        if (ids.contains(jobId))
            close();
    });
    QObject::connect(&runner, &JobRunner::runFinished, notice, [ids, close](qint64 jobId, qint64, const History &row) {
        if (ids.contains(jobId) && row.status.valueOr(QString()) == QLatin1String("error"))
            close();
    });
}
