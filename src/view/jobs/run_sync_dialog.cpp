/*
 * Runs a job and its children in fixed steps: plan them all, send all the starts, await the
 * answers, then show one dialog for the result. A configuration error ends it in the planning
 * step, before a request has gone out. The lists of jobs, plans and starts match by position. Runs
 * that fail early are noticed by a local watcher while the answers are awaited, and by
 * closeWhenARunFails() once the notice is open.
 */
#include "view/jobs/run_sync_dialog.h"

#include "controller/engine_services.h"
#include "controller/saved_jobs.h"
#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "view/components/dialogs.h"

#include <QDir>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

bool RunSyncOutcome::anyStarted() const
{
    return std::any_of(starts.cbegin(), starts.cend(), [](const RunStart &start) { return start.started(); });
}

// all_of() is true for an empty range; the first test keeps an outcome without starts from
// counting as a success.
bool RunSyncOutcome::allStarted() const
{
    return !starts.isEmpty()
        && std::all_of(starts.cbegin(), starts.cend(), [](const RunStart &start) { return start.started(); });
}

QString syncJobConfigErrorText(const SyncJobConfigError &error)
{
    const auto texts = localizationProvider().value();
    // The three limits have translated texts that quote the offending value; a format error falls
    // through to the error's own words.
    switch (error.kind()) {
    case SyncJobConfigError::Kind::invalidMaxAge: return texts->invalidMaxAge(error.value());
    case SyncJobConfigError::Kind::invalidMaxSize: return texts->invalidMaxSize(error.value());
    case SyncJobConfigError::Kind::invalidMaxDepth: return texts->invalidMaxDepth(error.value());
    case SyncJobConfigError::Kind::format: break;
    }
    return error.text();
}

QString runRefusalText(const RunStart &start)
{
    if (start.databaseRefused)
        return localizationProvider().value()->jobDatabaseUnusable(
            QDir::toNativeSeparators(savedJobs().filePath()), start.refusal);
    return start.refusal;
}

// The job, its children and the guarded context pointer are taken by value, so they live in the
// coroutine's frame across the awaits. `runner` is a reference and must outlive the task.
QCoro::Task<RunSyncOutcome> runSyncAndShowDialog(
    QPointer<QWidget> context, JobRunner &runner, std::optional<Job> job, QList<Job> childJobs, bool withResync)
{
    RunSyncOutcome outcome;
    if (!job)
        co_return outcome;
    const auto texts = localizationProvider().value();
    QList<Job> all { *job };
    all.append(childJobs);
    std::vector<SyncRunPlan> plans;
    plans.reserve(std::size_t(all.size()));
    try {
        for (const Job &each : std::as_const(all))
            plans.push_back(runner.planOf(each, withResync));
    } catch (const SyncJobConfigError &e) {
        appLogError(QStringLiteral("runSync - Error: ") + e.text());
        outcome.dialog = showAlertDialog(texts->ok(), syncJobConfigErrorText(e), context, texts->error());
        co_return outcome;
    }
    // A run the engine ends at once, failed, may be over before every start has answered:
    // its alert says why, and a "Job started" shown after it would say the opposite.
    QSet<qint64> ids;
    // A job without an id enters the set as -1.
    for (const Job &each : std::as_const(all))
        ids.insert(each.id.valueOr(-1));
    // The watcher is connected before the first start is sent, so an end reported during the
    // awaits is seen. `watching` lives in the coroutine's frame and takes the connection with it
    // when the function ends. The lambda captures by value, hence the shared flag.
    auto failedEarly = std::make_shared<bool>(false);
    QObject watching;
    QObject::connect(
        &runner, &JobRunner::runFinished, &watching, [ids, failedEarly](qint64 jobId, qint64, const History &row) {
            if (ids.contains(jobId) && row.status.valueOr(QString()) == QLatin1String("error"))
                *failedEarly = true;
        });
    // Every request goes out before the first answer is awaited: the engine runs them side by
    // side.
    std::vector<QCoro::Task<RunStart>> pending;
    pending.reserve(plans.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        pending.push_back(runner.startRun(all.at(i), plans.at(std::size_t(i))));
    // Awaiting in the order of `all` puts the answer of job i at position i, whichever comes
    // first; the refusals below rely on this to name the right destination.
    for (QCoro::Task<RunStart> &start : pending)
        outcome.starts.append(co_await std::move(start));

    QStringList refusals;
    for (qsizetype i = 0; i < outcome.starts.size(); ++i) {
        const RunStart &start = outcome.starts.at(i);
        if (start.started())
            continue;
        const Job &refused = all.at(i);
        // Remote "backup" with path "photos" reads "backup:photos"; an unset part is left empty
        // around the colon.
        const QString destination
            = refused.dstRemote.valueOr(QString()) + QLatin1Char(':') + refused.dstPath.valueOr(QString());
        refusals.append(texts->jobNotStartedFor(destination, runRefusalText(start)));
    }
    const QString title = job->title.valueOr(QString());
    if (refusals.isEmpty()) {
        // All starts were accepted but a run has already failed: the outcome then has its starts
        // and a null dialog.
        if (*failedEarly)
            co_return outcome;
        outcome.dialog = showAlertDialog(texts->close(), texts->jobStartedMessage(title), context, texts->jobStarted());
        // The local watcher ends with this function, so the open notice needs connections of its
        // own.
        closeWhenARunFails(outcome.dialog, runner, all);
        co_return outcome;
    }
    QString message = refusals.join(QStringLiteral("\n\n"));
    // With three jobs and the second refused, the dialog says first that the job started, then,
    // after a blank line, why that one did not.
    if (outcome.anyStarted())
        message = texts->jobStartedMessage(title) + QStringLiteral("\n\n") + message;
    outcome.dialog = showAlertDialog(texts->ok(), message, context, texts->error());
    co_return outcome;
}

void closeWhenARunFails(DialogOverlay *notice, JobRunner &runner, const QList<Job> &jobs)
{
    if (!notice)
        return;
    QSet<qint64> ids;
    for (const Job &job : jobs)
        ids.insert(job.id.valueOr(-1));
    // A run the engine stops at once ends within moments: its alert says why, and a
    // "Job started" standing over it would say the opposite.
    const QPointer<DialogOverlay> overlay(notice);
    // The user may have closed the notice already, or two runs may fail in turn: the pointer is
    // null once the overlay is deleted, and isFinished() keeps finish() from running twice.
    const auto close = [overlay] {
        if (overlay && !overlay->isFinished())
            overlay->finish(false);
    };
    // With the notice as context object, both connections end when it is destroyed. They match by
    // job id, not by run.
    QObject::connect(&runner, &JobRunner::runRefused, notice, [ids, close](qint64 jobId) {
        if (ids.contains(jobId))
            close();
    });
    QObject::connect(&runner, &JobRunner::runFinished, notice, [ids, close](qint64 jobId, qint64, const History &row) {
        if (ids.contains(jobId) && row.status.valueOr(QString()) == QLatin1String("error"))
            close();
    });
}
