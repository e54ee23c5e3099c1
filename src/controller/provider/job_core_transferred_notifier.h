#pragma once

#include "model/transferred_job.h"
#include "util/async_mutex.h"

#include <QList>
#include <QObject>

#include <QCoroTask>

#include <memory>

// The completed-jobs list: one row of finished transfers per job, newest job first.
// One immutable list, replaced whole on every change.
class CoreTransferredNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QList<TransferredJob> value() const { return m_value; }

    // The "core/transferred" request runs outside the lock; only the list update is inside.
    QCoro::Task<> fetchTransferredByJob(qint64 jobId);
    void removeTransferredItem(qint64 jobId);
    void toggleExpand(qint64 jobId);
    // Errors among the items of the job's first row; 0 without a row.
    int countErrorsForJob(qint64 jobId) const;

Q_SIGNALS:
    void changed();

private:
    void replace(QList<TransferredJob> next);

    QList<TransferredJob> m_value;
    std::shared_ptr<AsyncMutex> m_lock = std::make_shared<AsyncMutex>();
};

// The process's completed-jobs list, created on first use.
CoreTransferredNotifier &coreTransferredJobProvider();
