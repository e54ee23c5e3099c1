#pragma once

#include "controller/provider/job_list_change.h"
#include "controller/provider/job_rows.h"
#include "model/transferred_job.h"
#include "util/async_mutex.h"

#include <QList>
#include <QObject>

#include <QCoroTask>

#include <memory>

// The completed-jobs list: one row of finished transfers per job, newest job first.
// One immutable list, replaced whole on every change. Beside changed(), rowsChanged()
// tells which rows were added, removed or updated (see JobListChange); a job's row is
// found in O(1).
class CoreTransferredNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QList<TransferredJob> value() const { return m_rows.rows(); }
    // O(1); null without a row.
    const TransferredJob *row(qint64 jobId) const { return m_rows.find(jobId); }

    // The "core/transferred" request runs outside the lock; only the list update is inside.
    QCoro::Task<> fetchTransferredByJob(qint64 jobId);
    void removeTransferredItem(qint64 jobId);
    // Every job's rows at once, as one removal.
    void clear();
    void toggleExpand(qint64 jobId);
    // Errors among the items of the job's row; 0 without a row. O(items).
    int countErrorsForJob(qint64 jobId) const;

Q_SIGNALS:
    // Right after value() changed, before changed().
    void rowsChanged(const JobListChange &change);
    void changed();

private:
    void publish(const std::optional<JobListChange> &change);

    JobRows<TransferredJob> m_rows;
    std::shared_ptr<AsyncMutex> m_lock = std::make_shared<AsyncMutex>();
};

// The process's completed-jobs list, created on first use.
CoreTransferredNotifier &coreTransferredJobProvider();
