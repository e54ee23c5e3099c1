#include "controller/provider/job_stats_by_job_id_notifier.h"

#include "controller/api_status_calls.h"
#include "controller/provider/job_group_registry.h"
#include "util/app_log.h"

#include <QPointer>

#include <algorithm>

void JobStatsByJobIdNotifier::publish(const std::optional<JobListChange> &change)
{
    if (change)
        Q_EMIT rowsChanged(*change);
    Q_EMIT changed();
}

void JobStatsByJobIdNotifier::addActiveJobId(qint64 jobId)
{
    if (!m_activeJobIds.contains(jobId))
        m_activeJobIds.insert(jobId, ++m_activations);
}

void JobStatsByJobIdNotifier::addActiveJobIdAt(qint64 jobId, quint64 activation)
{
    if (!m_activeJobIds.contains(jobId))
        m_activeJobIds.insert(jobId, activation);
}

std::shared_ptr<AsyncMutex> JobStatsByJobIdNotifier::lockOf(qint64 jobId)
{
    std::shared_ptr<AsyncMutex> &lock = m_jobLocks[jobId];
    if (!lock)
        lock = std::make_shared<AsyncMutex>();
    return lock;
}

QCoro::Task<> JobStatsByJobIdNotifier::fetchJobStatusById(qint64 jobId, JobGroupInfoPtr group)
{
    if (!m_activeJobIds.contains(jobId))
        co_return;
    QPointer<JobStatsByJobIdNotifier> self(this);
    const std::shared_ptr<AsyncMutex> lock = lockOf(jobId);
    auto guard = co_await lock->lock();
    if (!self || !m_activeJobIds.contains(jobId))
        co_return;
    const StatsItem answer = co_await API::coreStatsJob(jobId);
    if (!self)
        co_return;
    // A failed request gives the empty statistics: they would show 0 B of 0 B where the
    // last answer had the job's real figures.
    if (answer == StatsItem {} && m_rows.find(jobId)) {
        appLogDebug(QStringLiteral("Error fetching job status for job %1: no statistics; the row keeps its figures")
                        .arg(jobId));
        co_return;
    }
    const JobGroupInfoPtr info = std::move(group);
    // The job's figures over every life of its group; a job nobody registered keeps them
    // here.
    JobFigures &figures = info ? info->figures : m_figures[jobId];
    if (figures.take(answer))
        appLogDebug(QStringLiteral("The engine's statistics group of job %1 started over (the engine dropped it); "
                                   "its earlier figures are kept")
                        .arg(jobId));
    const StatsItem stats = answer == StatsItem {} ? answer : figures.shown();
    JobStatsItemJobId fresh;
    fresh.jobId = jobId;
    fresh.stats = stats;
    if (stats != StatsItem {})
        for (const TransferringItem &file : figures.lostInFlight())
            fresh.unseenFiles.append(file.name);
    fresh.group = info;
    // Sampled once per answer: rebuilding the rows (a toggle, a new view) never feeds it. A
    // group the monitor hides shows no speed.
    if (info && info->visible)
        fresh.speed = JobGroupRegistry::calculateSpeed(*info, stats);
    insertByActivation(std::move(fresh));
    if (!info)
        co_return;
    // A failed request gives the empty statistics; copying them would write 0 s, 0 bytes
    // and 0 files over the last real counters (and into the run history).
    if (stats == StatsItem {}) {
        appLogDebug(
            QStringLiteral("Error fetching job status for job %1: no statistics; the counters keep their values")
                .arg(jobId));
        co_return;
    }
    setJobGroupCounters(*info, stats);
    if (!stats.errors)
        appLogDebug(QStringLiteral("Error fetching job status for job %1: the statistics have no 'errors'").arg(jobId));
}

QCoro::Task<> JobStatsByJobIdNotifier::refreshed(qint64 jobId)
{
    // A copy: the removal of the job may drop the map's while this waits.
    const std::shared_ptr<AsyncMutex> lock = m_jobLocks.value(jobId);
    if (!lock)
        co_return;
    auto guard = co_await lock->lock();
}

QCoro::Task<> JobStatsByJobIdNotifier::removeFetchJobStatusById(qint64 jobId)
{
    QPointer<JobStatsByJobIdNotifier> self(this);
    const std::shared_ptr<AsyncMutex> lock = lockOf(jobId);
    auto guard = co_await lock->lock();
    if (!self)
        co_return;
    m_activeJobIds.remove(jobId);
    m_figures.remove(jobId);
    // A refresh still waiting holds the lock itself; it finds the job inactive.
    m_jobLocks.remove(jobId);
    if (const std::optional<JobListChange> change = m_rows.remove(jobId))
        publish(change);
}

void JobStatsByJobIdNotifier::insertByActivation(JobStatsItemJobId row)
{
    // Every row's job is active (a removal takes both), so the rows stay sorted by
    // activation.
    const quint64 activation = m_activeJobIds.value(row.jobId);
    publish(m_rows.replaceOrInsertWhere(std::move(row), [&](const QList<JobStatsItemJobId> &rows) {
        return std::partition_point(rows.cbegin(), rows.cend(), [&](const JobStatsItemJobId &other) {
            return m_activeJobIds.value(other.jobId) < activation;
        }) - rows.cbegin();
    }));
}

void JobStatsByJobIdNotifier::addQueuedJob(qint64 queuedId, JobGroupInfoPtr group)
{
    if (m_activeJobIds.contains(queuedId))
        return;
    m_activeJobIds.insert(queuedId, ++m_activations);
    JobStatsItemJobId row;
    row.jobId = queuedId;
    row.queued = true;
    row.group = std::move(group);
    insertByActivation(std::move(row));
}

void JobStatsByJobIdNotifier::startQueuedJob(qint64 queuedId, qint64 jobId)
{
    const auto it = m_activeJobIds.find(queuedId);
    if (it == m_activeJobIds.end())
        return;
    const quint64 activation = it.value();
    m_activeJobIds.erase(it);
    const JobStatsItemJobId *queued = m_rows.find(queuedId);
    JobStatsItemJobId row;
    row.jobId = jobId;
    row.expanded = queued ? queued->expanded : true;
    publish(m_rows.remove(queuedId));
    // The job takes the queued row's place among the others.
    m_activeJobIds.insert(jobId, activation);
    if (!m_rows.find(jobId))
        insertByActivation(std::move(row));
}

void JobStatsByJobIdNotifier::removeQueuedJob(qint64 queuedId)
{
    const auto it = m_activeJobIds.find(queuedId);
    if (it == m_activeJobIds.end() || !m_rows.find(queuedId) || !m_rows.find(queuedId)->queued)
        return;
    m_activeJobIds.erase(it);
    publish(m_rows.remove(queuedId));
}

void JobStatsByJobIdNotifier::toggleExpand(qint64 jobId)
{
    publish(m_rows.update(jobId, [](const JobStatsItemJobId &row) { return row.withExpanded(!row.expanded); }));
}

JobStatsByJobIdNotifier &jobStatsByJobIdProvider()
{
    static JobStatsByJobIdNotifier *instance = new JobStatsByJobIdNotifier;
    return *instance;
}
