#include "controller/provider/job_core_transferred_notifier.h"

#include "controller/api_status_calls.h"
#include "util/app_log.h"

#include <QPointer>

void CoreTransferredNotifier::replace(QList<TransferredJob> next)
{
    m_value = std::move(next);
    Q_EMIT changed();
}

QCoro::Task<> CoreTransferredNotifier::fetchTransferredByJob(qint64 jobId)
{
    appLogDebug(QStringLiteral("Fetching fetchTransferredByJob : jobId = %1").arg(jobId));
    QPointer<CoreTransferredNotifier> self(this);
    const std::shared_ptr<AsyncMutex> lock = m_lock;
    QList<TransferredItem> items = co_await API::fetchTransferredJob(jobId);
    if (!self || items.isEmpty())
        co_return;
    const JobGroupInfoPtr info = getJobGroupInfo(jobGroupName(jobId));
    auto guard = co_await lock->lock();
    if (!self)
        co_return;
    if (!info) {
        appLogDebug(QStringLiteral("Error fetch transferred by job %1: the job group is not registered").arg(jobId));
        co_return;
    }
    const TransferredJob fresh { jobId, std::move(items), info, false };
    QList<TransferredJob> next = m_value;
    bool found = false;
    for (TransferredJob &row : next) {
        if (row.jobId == jobId) {
            row = fresh.withExpanded(row.expanded);
            found = true;
        }
    }
    if (!found)
        next.prepend(fresh);
    replace(std::move(next));
}

void CoreTransferredNotifier::removeTransferredItem(qint64 jobId)
{
    QList<TransferredJob> next;
    next.reserve(m_value.size());
    for (const TransferredJob &row : m_value)
        if (row.jobId != jobId)
            next.append(row);
    replace(std::move(next));
}

void CoreTransferredNotifier::toggleExpand(qint64 jobId)
{
    QList<TransferredJob> next = m_value;
    for (TransferredJob &row : next)
        if (row.jobId == jobId)
            row = row.withExpanded(!row.expanded);
    replace(std::move(next));
}

int CoreTransferredNotifier::countErrorsForJob(qint64 jobId) const
{
    for (const TransferredJob &row : m_value)
        if (row.jobId == jobId)
            return row.errorCount();
    return 0;
}

CoreTransferredNotifier &coreTransferredJobProvider()
{
    static CoreTransferredNotifier *instance = new CoreTransferredNotifier;
    return *instance;
}
