#include "model/forgotten_job.h"

ForgottenJobOutcome judgeForgottenJob(const StatsItem &stats, const QList<TransferredItem> &items)
{
    // A stopped or broken transfer is listed with its error, while the group's error
    // counter may stay 0.
    for (const TransferredItem &item : items)
        if (!item.error.value_or(QString()).isEmpty())
            return { ForgottenJobOutcome::Kind::failed, *item.error };
    if (stats.errors.value_or(0) > 0 || stats.fatalError.value_or(false))
        return { ForgottenJobOutcome::Kind::failed,
            QStringLiteral("%1 errors while the job ran").arg(stats.errors.value_or(0)) };

    const bool workDone = !items.isEmpty() || stats.transfers.value_or(0) > 0 || stats.checks.value_or(0) > 0
        || stats.deletes.value_or(0) > 0 || stats.deletedDirs.value_or(0) > 0 || stats.renames.value_or(0) > 0;
    // Everything the job started was finished: nothing in flight, no retry pending.
    const bool settled = stats.errors.has_value() && !stats.retryError.value_or(false)
        && (!stats.transferring || stats.transferring->isEmpty())
        && stats.transfers.value_or(0) == stats.totalTransfers.value_or(0)
        && stats.checks.value_or(0) == stats.totalChecks.value_or(0);
    if (workDone && settled)
        return { ForgottenJobOutcome::Kind::succeeded, QString() };
    return { ForgottenJobOutcome::Kind::unknown,
        QStringLiteral("Outcome unknown: the engine no longer knows this job and kept no trace of its work") };
}

JobStatus forgottenJobStatus(qint64 jobId, std::optional<JobStatus> last, const ForgottenJobOutcome &outcome)
{
    JobStatus status = last.value_or(JobStatus {});
    status.id = jobId;
    status.finished = true;
    // The engine's end time is not kept; a running job's answer holds a placeholder.
    status.endTime = std::nullopt;
    switch (outcome.kind) {
    case ForgottenJobOutcome::Kind::succeeded:
        status.success = true;
        status.error = QString();
        break;
    case ForgottenJobOutcome::Kind::failed:
        status.success = false;
        status.error = outcome.error;
        break;
    case ForgottenJobOutcome::Kind::unknown:
        status.success = std::nullopt;
        status.error = outcome.error;
        break;
    }
    return status;
}
