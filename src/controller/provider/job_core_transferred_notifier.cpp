#include "controller/provider/job_core_transferred_notifier.h"

#include "controller/api_status_calls.h"
#include "util/app_log.h"

#include <QPointer>

void CoreTransferredNotifier::publish(const std::optional<JobListChange> &change)
{
    if (change)
        Q_EMIT rowsChanged(*change);
    Q_EMIT changed();
}

QCoro::Task<> CoreTransferredNotifier::fetchTransferredByJob(qint64 jobId)
{
    appLogDebug(QStringLiteral("Fetching fetchTransferredByJob : jobId = %1").arg(jobId));
    QPointer<CoreTransferredNotifier> self(this);
    const std::shared_ptr<AsyncMutex> lock = m_lock;
    QList<TransferredItem> items = co_await API::fetchTransferredJob(jobId);
    if (!self)
        co_return;
    const JobGroupInfoPtr info = getJobGroupInfo(jobGroupName(jobId));
    // A job that failed as a whole before any file moved (a missing source, a stop) lists no
    // transfer; without a row of its own the user would never learn that it failed. Its
    // last refresh, once the watcher has its final status, gives it an empty one.
    const bool failedUnseen = items.isEmpty() && info && info->finalStatus && !info->finishedWithSuccess();
    if (items.isEmpty() && !failedUnseen)
        co_return;
    auto guard = co_await lock->lock();
    if (!self || (items.isEmpty() && m_rows.find(jobId)))
        co_return;
    if (!info) {
        appLogDebug(QStringLiteral("Error fetch transferred by job %1: the job group is not registered").arg(jobId));
        co_return;
    }
    TransferredJob fresh;
    fresh.jobId = jobId;
    fresh.items = std::move(items);
    fresh.jobGroupInfo = info;
    publish(m_rows.replaceOrInsert(std::move(fresh), JobRows<TransferredJob>::NewRowAt::front));
}

void CoreTransferredNotifier::removeTransferredItem(qint64 jobId)
{
    publish(m_rows.remove(jobId));
}

void CoreTransferredNotifier::clear()
{
    publish(m_rows.clear());
}

void CoreTransferredNotifier::toggleExpand(qint64 jobId)
{
    publish(m_rows.update(jobId, [](const TransferredJob &row) { return row.withExpanded(!row.expanded); }));
}

int CoreTransferredNotifier::countErrorsForJob(qint64 jobId) const
{
    const TransferredJob *row = m_rows.find(jobId);
    return row ? row->errorCount() : 0;
}

CoreTransferredNotifier &coreTransferredJobProvider()
{
    static CoreTransferredNotifier *instance = new CoreTransferredNotifier;
    return *instance;
}
