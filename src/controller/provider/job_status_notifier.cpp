#include "controller/provider/job_status_notifier.h"

#include "controller/api_status_calls.h"
#include "model/speed_calculator.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"

#include <QCoroTimer>

#include <exception>

JobStatusNotifier::JobStatusNotifier(
    JobStatsByJobIdNotifier &running, CoreTransferredNotifier &completed, Timing timing, QObject *parent)
    : QObject(parent)
    , m_running(&running)
    , m_completed(&completed)
    , m_timing(timing)
{
}

JobStatusNotifier::~JobStatusNotifier()
{
    delete m_timer;
}

QStringList JobStatusNotifier::paths() const
{
    QStringList out;
    out.reserve(m_value.size());
    for (const FinishedPath &entry : m_value)
        out.append(entry.path);
    return out;
}

QList<qint64> JobStatusNotifier::followedJobIds() const
{
    return m_followOrder;
}

QStringList JobStatusNotifier::followedPaths(qint64 jobId) const
{
    return m_followedPaths.value(jobId);
}

QStringList JobStatusNotifier::unfollow(qint64 jobId)
{
    const auto it = m_followedPaths.find(jobId);
    if (it == m_followedPaths.end())
        return {};
    const QStringList paths = it.value();
    m_followedPaths.erase(it);
    // Once per job, so the scan of the order list is no cost per poll.
    m_followOrder.removeOne(jobId);
    for (const QString &path : paths) {
        const auto holders = m_pathHolders.find(path);
        if (holders == m_pathHolders.end())
            continue;
        holders.value().removeAll(jobId);
        if (holders.value().isEmpty())
            m_pathHolders.erase(holders);
    }
    return paths;
}

QCoro::Task<> JobStatusNotifier::addJobStatusFetch(qint64 jobId, QStringList paths, QString dstRemote,
    JobGroupType jobGroupType, QString srcRemote, FetchOptions options)
{
    QPointer<JobStatusNotifier> self(this);
    // Started, not awaited: with the registry lock free the entry is stored before this
    // call first suspends.
    fireAndForget(addJobGroupInfo({ .groupName = jobGroupName(jobId),
                      .srcRemote = srcRemote,
                      .srcPath = options.srcPath,
                      .dstRemote = dstRemote,
                      .dstPath = options.dstPath,
                      .jobGroupType = jobGroupType,
                      .startTime = SpeedCalculator::processClock()(),
                      .visible = options.jobGroupVisible }),
        QStringLiteral("addJobGroupInfo"));
    {
        const std::shared_ptr<AsyncMutex> lock = m_mapLock;
        auto guard = co_await lock->lock();
        if (!self)
            co_return;
        const auto existing = m_followedPaths.find(jobId);
        if (existing != m_followedPaths.end()) {
            QStringList &set = existing.value();
            for (const QString &path : std::as_const(paths)) {
                if (!set.contains(path)) {
                    set.append(path);
                    m_pathHolders[path].append(jobId);
                }
            }
        } else {
            QStringList set;
            for (const QString &path : std::as_const(paths))
                if (!set.contains(path))
                    set.append(path);
            // A path belongs to the job handed over last.
            for (const QString &path : std::as_const(set)) {
                QList<qint64> &holders = m_pathHolders[path];
                for (const qint64 other : std::as_const(holders))
                    m_followedPaths[other].removeAll(path);
                holders = { jobId };
            }
            m_followedPaths.insert(jobId, set);
            m_followOrder.append(jobId);
            if (options.onJobFinished)
                m_callbacks.insert(jobId, std::move(options.onJobFinished));
        }
    }
    if (m_running)
        m_running->addActiveJobId(jobId);
    appLogDebug(QStringLiteral("Adding job: %1 for path: [%2]").arg(jobId).arg(paths.join(QStringLiteral(", "))));
    co_await startFetchJobStatus();
}

QCoro::Task<> JobStatusNotifier::startFetchJobStatus()
{
    QPointer<JobStatusNotifier> self(this);
    const std::shared_ptr<AsyncMutex> lock = m_timerLock;
    auto guard = co_await lock->lock();
    if (!self || m_timer)
        co_return;
    m_timer = new QTimer(this);
    m_timer->setInterval(m_timing.pollInterval);
    // Passes are not awaited by the timer: they overlap, each at a different job.
    connect(
        m_timer, &QTimer::timeout, this, [this] { fireAndForget(fetchJobStatus(), QStringLiteral("fetchJobStatus")); });
    m_timer->start();
}

QCoro::Task<> JobStatusNotifier::stopFetchJobStatus()
{
    QPointer<JobStatusNotifier> self(this);
    const std::shared_ptr<AsyncMutex> lock = m_timerLock;
    auto guard = co_await lock->lock();
    if (!self || !m_timer)
        co_return;
    m_timer->stop();
    // A pass may be stopping the timer from inside one of its own ticks.
    m_timer->deleteLater();
    m_timer = nullptr;
}

QCoro::Task<> JobStatusNotifier::removeJobStatusFetch(qint64 jobId)
{
    QPointer<JobStatusNotifier> self(this);
    const std::shared_ptr<AsyncMutex> lock = m_mapLock;
    auto guard = co_await lock->lock();
    if (!self)
        co_return;
    unfollow(jobId);
    m_callbacks.remove(jobId);
}

QCoro::Task<> JobStatusNotifier::fetchJobStatus()
{
    QPointer<JobStatusNotifier> self(this);
    QList<qint64> snapshot;
    {
        const std::shared_ptr<AsyncMutex> lock = m_mapLock;
        auto guard = co_await lock->lock();
        if (!self)
            co_return;
        snapshot = followedJobIds();
    }
    const std::chrono::milliseconds pause = m_timing.pauseAfterJob;
    for (const qint64 jobId : std::as_const(snapshot)) {
        // Another pass may have completed the job since the snapshot. Asking about it again
        // would keep up to one request a second per pass going after the last job ended
        // (a pass over N jobs lasts N pauses), so the watcher would not go idle.
        if (!isFollowed(jobId))
            continue;
        QString failure;
        try {
            co_await pollJob(jobId);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown exception");
        }
        if (!failure.isNull())
            appLogDebug(QStringLiteral("Error fetching job status for job %1: %2").arg(jobId).arg(failure));
        co_await QCoro::sleepFor(pause);
        if (!self)
            co_return;
    }
    if (m_followedPaths.isEmpty())
        co_await stopFetchJobStatus();
}

QCoro::Task<> JobStatusNotifier::pollJob(qint64 jobId)
{
    QPointer<JobStatusNotifier> self(this);
    const API::JobStatusAnswer answer = co_await API::getJobStatusAnswer(jobId);
    if (!self)
        co_return;
    JobStatus status = answer.status;
    // An id the engine no longer knows (restarted, or the finished job expired) will never
    // report finished; following it for ever would keep "jobs running" set.
    const bool lost = answer.jobNotFound();
    if (lost) {
        status.finished = true;
        status.success = false;
        status.error = answer.engineError;
        appLogWarning(QStringLiteral("Job %1 is unknown to the engine: it ends with the error \"%2\"")
                          .arg(jobId)
                          .arg(answer.engineError));
    } else if (answer.httpStatus == 200) {
        // Only an engine that just answered for the job is asked for its statistics: one
        // that restarted answers zeros for a group it does not know, which would be
        // written over the job's counters.
        if (m_running)
            fireAndForget(m_running->fetchJobStatusById(jobId), QStringLiteral("fetchJobStatusById"));
        if (m_completed)
            fireAndForget(m_completed->fetchTransferredByJob(jobId), QStringLiteral("fetchTransferredByJob"));
    }
    if (!status.finished.value_or(false))
        co_return;
    co_await finishJob(jobId, status, lost);
}

QCoro::Task<> JobStatusNotifier::endAllFollowedJobs(QString reason)
{
    QPointer<JobStatusNotifier> self(this);
    const QList<qint64> ids = followedJobIds();
    for (const qint64 jobId : ids) {
        if (!self)
            co_return;
        JobStatus status;
        status.finished = true;
        status.success = false;
        status.error = reason;
        appLogWarning(QStringLiteral("Job %1 ends with the error \"%2\"").arg(jobId).arg(reason));
        co_await finishJob(jobId, status, true);
    }
}

QCoro::Task<> JobStatusNotifier::finishJob(qint64 jobId, JobStatus status, bool lost)
{
    QPointer<JobStatusNotifier> self(this);
    const std::shared_ptr<AsyncMutex> lock = m_mapLock;
    {
        auto guard = co_await lock->lock();
        if (!self)
            co_return;
        const JobGroupInfoPtr info = getJobGroupInfo(jobGroupName(jobId));
        if (info)
            info->finalStatus = status;
        const auto it = m_callbacks.find(jobId);
        if (it != m_callbacks.end()) {
            // Taken out before it runs: overlapping passes see the same job finished, and
            // each callback runs at most once.
            const OnJobFinished callback = std::move(it.value());
            m_callbacks.erase(it);
            co_await callback(info);
            if (!self)
                co_return;
        }
    }
    {
        auto guard = co_await lock->lock();
        if (!self)
            co_return;
        // Published and unfollowed under one hold: another pass that saw the job finished
        // meanwhile finds no set left and publishes nothing twice.
        if (isFollowed(jobId)) {
            const QStringList set = unfollow(jobId);
            for (const QString &path : set)
                publish(path);
        }
    }
    co_await removeJobStatusFetch(jobId);
    if (!self)
        co_return;
    if (m_running)
        fireAndForget(m_running->removeFetchJobStatusById(jobId), QStringLiteral("removeFetchJobStatusById"));
    if (m_completed && !lost)
        fireAndForget(m_completed->fetchTransferredByJob(jobId), QStringLiteral("fetchTransferredByJob"));
}

void JobStatusNotifier::publish(const QString &path)
{
    QList<FinishedPath> next = m_value;
    next.append({ ++m_lastSequence, path });
    // Entries for folders that no tab shows are never removed by a consumer.
    if (next.size() > m_timing.finishedPathLimit) {
        const qsizetype drop = next.size() - m_timing.finishedPathLimit;
        appLogDebug(QStringLiteral("Dropping %1 finished paths nobody consumed").arg(drop));
        next.remove(0, drop);
    }
    m_value = std::move(next);
    Q_EMIT changed();
}

void JobStatusNotifier::removePath(const QString &path)
{
    QList<FinishedPath> next;
    next.reserve(m_value.size());
    for (const FinishedPath &entry : std::as_const(m_value))
        if (entry.path != path)
            next.append(entry);
    m_value = std::move(next);
    Q_EMIT changed();
}

void JobStatusNotifier::removePathAfterDelay(const QString &path)
{
    QTimer::singleShot(m_timing.removePathDelay, this, [this, path] { removePath(path); });
}

void JobStatusNotifier::dispose()
{
    fireAndForget(stopFetchJobStatus(), QStringLiteral("stopFetchJobStatus"));
}

JobStatusNotifier &jobStatusProvider()
{
    static JobStatusNotifier *instance = new JobStatusNotifier(jobStatsByJobIdProvider(), coreTransferredJobProvider());
    return *instance;
}
