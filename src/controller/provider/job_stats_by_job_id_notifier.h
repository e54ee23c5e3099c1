#pragma once

#include "controller/provider/job_list_change.h"
#include "controller/provider/job_rows.h"
#include "model/job_figures.h"
#include "model/job_stats_item_job_id.h"
#include "util/async_mutex.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <QCoroTask>

#include <memory>

// The running-jobs list: one row of engine statistics per running job, oldest job first.
// One immutable list, replaced whole on every change. A job's row appears with its first
// statistics, in the order the jobs were made active, whichever answer comes first. Non-empty means "jobs running" to
// the quit check and the window channel. Beside changed(), rowsChanged() tells which rows
// were added, removed or updated (see JobListChange); a job's row is found in O(1).
class JobStatsByJobIdNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QList<JobStatsItemJobId> value() const { return m_rows.rows(); }
    bool hasJobs() const { return !m_rows.isEmpty(); }
    // O(1); null without a row.
    const JobStatsItemJobId *row(qint64 jobId) const { return m_rows.find(jobId); }

    void addActiveJobId(qint64 jobId);
    bool isActive(qint64 jobId) const { return m_activeJobIds.contains(jobId); }
    // Holds the job's lock across the "core/stats" request, so a removal of the job asked
    // for meanwhile lands after this refresh. Each job has a lock of its own: the refreshes
    // of a thousand jobs run side by side instead of queueing behind one another.
    //
    // The row shows the job's figures (JobFigures): a failed request keeps the row as it
    // was, and a group the engine dropped and started over adds to what its earlier lives
    // counted, so they do not depend on how many groups the engine keeps. The row carries
    // `group`, the job's registry entry (none for a job nobody registered), with the speed
    // sampled from this answer.
    QCoro::Task<> fetchJobStatusById(qint64 jobId, JobGroupInfoPtr group);
    // Returns once the job's refresh under way, if any, has landed.
    QCoro::Task<> refreshed(qint64 jobId);
    QCoro::Task<> removeFetchJobStatusById(qint64 jobId);
    void toggleExpand(qint64 jobId);

    // A place in the order of the rows for a job whose start has not answered yet: the row
    // of a job made active with it (addActiveJobIdAt) stands where the job was asked for,
    // ahead of jobs queued after it.
    quint64 reserveActivation() { return ++m_activations; }
    // addActiveJobId at a reserved place; an id already active keeps its own.
    void addActiveJobIdAt(qint64 jobId, quint64 activation);
    // A job that waits for a place (FileJobQueue), under its queued id: its row, showing
    // `group`, goes after the rows of the jobs made active before it.
    void addQueuedJob(qint64 queuedId, JobGroupInfoPtr group);
    // The queued job started as the engine's `jobId`, followed by the watcher: its row is
    // that job's now, in the same place, with empty statistics and no group until the job's
    // first statistics.
    void startQueuedJob(qint64 queuedId, qint64 jobId);
    // The queued job's row goes (cancelled, or its start failed); nothing for another id.
    void removeQueuedJob(qint64 queuedId);

Q_SIGNALS:
    // Right after value() changed, before changed().
    void rowsChanged(const JobListChange &change);
    void changed();

private:
    void publish(const std::optional<JobListChange> &change);
    // Inserts a row of an active job (not listed yet) at its activation's place. O(n).
    void insertByActivation(JobStatsItemJobId row);

    // Made for an active job on its first refresh, dropped with its removal.
    std::shared_ptr<AsyncMutex> lockOf(qint64 jobId);

    JobRows<JobStatsItemJobId> m_rows;
    // The active jobs, each with the number of its activation: the rows' order.
    QHash<qint64, quint64> m_activeJobIds;
    quint64 m_activations = 0;
    // Shared with running tasks, so a task that resumes after this object is gone still
    // unlocks a live mutex.
    QHash<qint64, std::shared_ptr<AsyncMutex>> m_jobLocks;
    // The figures of active jobs that have no registry entry (registered jobs keep theirs
    // in it).
    QHash<qint64, JobFigures> m_figures;
};

// The process's running-jobs list, created on first use.
JobStatsByJobIdNotifier &jobStatsByJobIdProvider();
