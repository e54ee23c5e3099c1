#include "controller/provider/job_status_notifier.h"

#include "controller/api_job_calls.h"
#include "controller/api_status_calls.h"
#include "model/speed_calculator.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"

#include <QCoroTimer>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

JobStatusNotifier::JobStatusNotifier(
    JobStatsByJobIdNotifier &running, CoreTransferredNotifier &completed, Timing timing, QObject *parent)
    : QObject(parent)
    , m_running(&running)
    , m_completed(&completed)
    , m_timing(timing)
    , m_lookTimer(new QTimer(this))
{
    m_lookTimer->setSingleShot(true);
    m_idleCheckTimer = new QTimer(this);
    m_idleCheckTimer->setInterval(m_timing.idleCheckInterval);
    connect(m_idleCheckTimer, &QTimer::timeout, this,
        [this] { fireAndForget(roundWhenFilesStop(), QStringLiteral("roundWhenFilesStop")); });
    connect(m_lookTimer, &QTimer::timeout, this,
        [this] { fireAndForget(fetchDueJobsStatus(), QStringLiteral("fetchDueJobsStatus")); });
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

QStringList JobStatusNotifier::unfollow(qint64 jobId, bool finished)
{
    const auto it = m_followedPaths.find(jobId);
    if (it == m_followedPaths.end())
        return {};
    const QStringList paths = it.value();
    m_followedPaths.erase(it);
    m_lastStatus.remove(jobId);
    m_stopAsked.remove(jobId);
    m_looks.remove(jobId);
    // Once per job, so the scan of the order list is no cost per poll.
    m_followOrder.removeOne(jobId);
    QStringList due;
    for (const QString &path : paths) {
        const auto holders = m_pathHolders.find(path);
        if (holders != m_pathHolders.end()) {
            holders.value().removeAll(jobId);
            if (holders.value().isEmpty())
                m_pathHolders.erase(holders);
        }
        if (m_pathHolders.contains(path)) {
            // Another job still changes the folder: it is listed once that one has ended too.
            if (finished)
                m_owedPaths.insert(path);
        } else if (finished || m_owedPaths.contains(path)) {
            m_owedPaths.remove(path);
            due.append(path);
        }
    }
    return due;
}

QCoro::Task<> JobStatusNotifier::addJobStatusFetch(qint64 jobId, QStringList paths, QString dstRemote,
    JobGroupType jobGroupType, QString srcRemote, FetchOptions options)
{
    QPointer<JobStatusNotifier> self(this);
    // Started, not awaited: with the registry lock free the entry is stored before this
    // call first suspends.
    fireAndForget(m_jobGroups.addJobGroupInfo({ .groupName = jobGroupName(jobId),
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
            // Every job that changes a folder holds it; it is published when the last ends.
            for (const QString &path : std::as_const(set))
                m_pathHolders[path].append(jobId);
            m_followedPaths.insert(jobId, set);
            m_followOrder.append(jobId);
            const Clock::time_point now = Clock::now();
            const std::chrono::milliseconds firstLook
                = options.othersWait ? m_timing.waitedLookInterval : m_timing.firstLookDelay;
            m_looks.insert(jobId, Look { now, now, now + firstLook, options.othersWait });
            if (options.onJobFinished)
                m_callbacks.insert(jobId, std::move(options.onJobFinished));
        }
    }
    if (m_running)
        m_running->addActiveJobId(jobId);
    appLogDebug(QStringLiteral("Adding job: %1 for path: [%2]").arg(jobId).arg(paths.join(QStringLiteral(", "))));
    scheduleLooks();
    co_await startFetchJobStatus();
}

void JobStatusNotifier::scheduleLooks()
{
    if (m_roundOut || m_looks.isEmpty())
        return;
    Clock::time_point earliest = Clock::time_point::max();
    for (const Look &look : std::as_const(m_looks))
        earliest = std::min(earliest, look.due);
    const auto wait
        = std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(earliest - Clock::now()));
    if (!m_lookTimer->isActive() || m_lookTimer->remainingTimeAsDuration() > wait)
        m_lookTimer->start(wait);
}

void JobStatusNotifier::looked(qint64 jobId)
{
    const auto it = m_looks.find(jobId);
    if (it == m_looks.end())
        return;
    Look &look = it.value();
    look.refreshRows = false;
    const Clock::time_point now = Clock::now();
    look.lastAsked = now;
    const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(now - look.handedOver);
    if (look.othersWait) {
        look.due = now + std::clamp(age / 4, m_timing.waitedLookInterval, m_timing.pollInterval / 4);
        return;
    }
    const std::chrono::milliseconds gap = std::max(age, m_timing.firstLookDelay);
    if (age + gap >= m_timing.pollInterval)
        m_looks.erase(it);
    else
        look.due = now + gap;
}

void JobStatusNotifier::lookSoonerAfterAnEnd(qint64 endedJobId)
{
    for (auto it = m_looks.begin(); it != m_looks.end(); ++it) {
        Look &look = it.value();
        if (look.othersWait || it.key() == endedJobId)
            continue; // already asked about often
        const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(look.lastAsked - look.handedOver);
        look.due = std::min(look.due, look.lastAsked + std::max(age / 4, m_timing.firstLookDelay));
    }
}

QCoro::Task<> JobStatusNotifier::roundWhenFilesStop()
{
    if (m_idleCheckOut || m_roundOut || m_idleRoundTaken || m_followedPaths.isEmpty())
        co_return;
    QPointer<JobStatusNotifier> self(this);
    m_idleCheckOut = true;
    const bool moving = co_await API::engineIsTransferring();
    if (!self)
        co_return;
    m_idleCheckOut = false;
    // Only the moment the files stop: jobs that move none (a folder being made, a check)
    // would otherwise get a round of their own between every two ticks.
    const bool stopped = std::exchange(m_filesWereMoving, moving) && !moving;
    if (!stopped || m_roundOut || m_idleRoundTaken || m_followedPaths.isEmpty())
        co_return;
    m_idleRoundTaken = true;
    if (m_timer)
        m_timer->start();
    co_await runRound(RoundKind::everyJob);
}

void JobStatusNotifier::stopIdleChecks()
{
    m_idleCheckTimer->stop();
    m_filesWereMoving = false;
    m_idleRoundTaken = false;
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
    // A tick that finds the previous round still out starts none.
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
    stopIdleChecks();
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
    // A job no longer followed changes nothing more; what earlier jobs changed is due.
    for (const QString &path : unfollow(jobId, false))
        publish(path);
    m_callbacks.remove(jobId);
}

QCoro::Task<bool> JobStatusNotifier::stopJob(qint64 jobId)
{
    // Marked before the request goes out: its answer may come after the job's end is seen.
    if (isFollowed(jobId) && !m_finishing.contains(jobId))
        m_stopAsked.insert(jobId);
    co_return co_await API::cancelJob(jobId);
}

QCoro::Task<> JobStatusNotifier::fetchJobStatus()
{
    m_idleRoundTaken = false;
    // The previous round is still out: asking again now would only queue behind it. A
    // short round is short, and the jobs it leaves out are due now.
    if (m_roundOut) {
        if (m_roundKind == RoundKind::dueJobs)
            m_everyJobRoundDue = true;
        if (++m_missedTicks >= m_timing.missedTicksBeforeSilence)
            setEngineSilent(true);
        co_return;
    }
    co_await runRound(RoundKind::tick);
}

void JobStatusNotifier::setEngineSilent(bool silent)
{
    if (!silent)
        m_missedTicks = 0;
    if (m_engineSilent == silent)
        return;
    m_engineSilent = silent;
    if (silent)
        appLogWarning(QStringLiteral("The engine has not answered the job watcher for %1 ticks").arg(m_missedTicks));
    else
        appLogInfo(QStringLiteral("The engine answers the job watcher again"));
    Q_EMIT engineSilentChanged();
}

QCoro::Task<> JobStatusNotifier::fetchDueJobsStatus()
{
    // A round that is out sets the looks again when it ends.
    if (m_roundOut || m_looks.isEmpty())
        co_return;
    co_await runRound(RoundKind::dueJobs);
}

QCoro::Task<> JobStatusNotifier::runRound(RoundKind kind)
{
    QPointer<JobStatusNotifier> self(this);
    m_roundOut = true;
    m_roundHeard = false;
    m_roundKind = kind;
    m_lookTimer->stop();
    auto snapshot = std::make_shared<QList<RoundJob>>();
    bool leftToLooks = false;
    {
        const std::shared_ptr<AsyncMutex> lock = m_mapLock;
        auto guard = co_await lock->lock();
        if (!self)
            co_return;
        if (kind != RoundKind::dueJobs) {
            const Clock::time_point now = Clock::now();
            snapshot->reserve(m_followOrder.size());
            for (const qint64 jobId : std::as_const(m_followOrder)) {
                // A job in its first second is asked by its own looks, more often than by
                // the ticks; asked by a tick as well, each of a thousand jobs just handed
                // over would cost the engine a status and a statistics read while it still
                // runs, as much as its copy. When its next look comes within half a tick,
                // that look refreshes its rows instead.
                const auto look = m_looks.find(jobId);
                if (kind == RoundKind::tick && look != m_looks.end() && !look->othersWait
                    && look->due - now <= m_timing.pollInterval / 2) {
                    look->refreshRows = true;
                    leftToLooks = true;
                    continue;
                }
                snapshot->append({ jobId, true });
            }
        } else {
            // Looks due within a few milliseconds share this round rather than start one
            // of their own right after it.
            const Clock::time_point now = Clock::now();
            const Clock::time_point dueBy = now + std::chrono::milliseconds(5);
            for (const qint64 jobId : std::as_const(m_followOrder)) {
                const auto look = m_looks.find(jobId);
                if (look == m_looks.end() || look->due > dueBy)
                    continue;
                // A job's rows are refreshed by its first look past the rows' delay, at its
                // end and by the ticks: the looks between ask its status alone. Each
                // statistics read costs the engine as much as the status, and a paste of a
                // thousand files that asks both at every look takes the engine's time from
                // the copies themselves.
                const bool rows
                    = look->refreshRows || (!look->rowsRead && now - look->handedOver >= m_timing.firstRowsDelay);
                look->rowsRead = look->rowsRead || rows;
                snapshot->append({ jobId, rows });
            }
        }
    }
    // The workers share one cursor over the snapshot; each is already running (tasks start
    // eagerly), so waiting for them in turn waits for the slowest.
    const auto next = std::make_shared<qsizetype>(0);
    const auto refreshes = std::make_shared<Refreshes>();
    const qsizetype workers = std::min<qsizetype>(std::max(1, m_timing.roundConcurrency), snapshot->size());
    std::vector<QCoro::Task<>> running;
    running.reserve(std::size_t(workers));
    for (qsizetype i = 0; i < workers; ++i)
        running.push_back(roundWorker(snapshot, next, refreshes));
    for (QCoro::Task<> &worker : running)
        co_await worker;
    // Every worker is done, so no refresh is added any more.
    for (QCoro::Task<> &refresh : *refreshes) {
        try {
            co_await refresh;
        } catch (const std::exception &e) {
            appLogDebug(QStringLiteral("Error refreshing the job lists: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    if (!self)
        co_return;
    m_roundOut = false;
    // A round whose every request went unanswered (refused, timed out) is no sign of life
    // but one more missed round.
    // A tick that left every job to its looks asked nothing: it tells neither.
    if (std::exchange(m_roundHeard, false) || (snapshot->isEmpty() && !leftToLooks))
        setEngineSilent(false);
    else if (!snapshot->isEmpty() && ++m_missedTicks >= m_timing.missedTicksBeforeSilence)
        setEngineSilent(true);
    if (m_followedPaths.isEmpty()) {
        m_everyJobRoundDue = false;
        co_await stopFetchJobStatus();
        co_return;
    }
    if (std::exchange(m_everyJobRoundDue, false))
        fireAndForget(fetchJobStatus(), QStringLiteral("fetchJobStatus"));
    else
        scheduleLooks();
}

QCoro::Task<> JobStatusNotifier::roundWorker(
    std::shared_ptr<const QList<RoundJob>> jobs, std::shared_ptr<qsizetype> next, std::shared_ptr<Refreshes> refreshes)
{
    QPointer<JobStatusNotifier> self(this);
    while (*next < jobs->size()) {
        const RoundJob job = jobs->at((*next)++);
        const qint64 jobId = job.jobId;
        // Completed since the snapshot, or being completed: nothing to ask.
        if (!isFollowed(jobId) || m_finishing.contains(jobId))
            continue;
        // Whatever the answer, its next look counts from now: a failing request is not
        // asked again at once.
        looked(jobId);
        QString failure;
        try {
            co_await pollJob(jobId, job.refreshRows, refreshes);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown exception");
        }
        if (!self)
            co_return;
        if (!failure.isNull())
            appLogDebug(QStringLiteral("Error fetching job status for job %1: %2").arg(jobId).arg(failure));
    }
}

QCoro::Task<> JobStatusNotifier::pollJob(qint64 jobId, bool refreshRows, std::shared_ptr<Refreshes> refreshes)
{
    QPointer<JobStatusNotifier> self(this);
    const API::JobStatusAnswer answer = co_await API::getJobStatusAnswer(jobId);
    if (!self)
        co_return;
    if (answer.httpStatus != 0)
        m_roundHeard = true;
    Ending ending { answer.status };
    if (answer.jobNotFound()) {
        // Following an id the engine no longer knows for ever would keep "jobs running" set.
        const auto judged = co_await judgeForgottenJob(jobId);
        if (!self || !judged)
            co_return;
        ending.status = judged->first;
        ending.outcomeUnknown = judged->second.kind == ForgottenJobOutcome::Kind::unknown;
    } else if (answer.httpStatus == 200) {
        if (isFollowed(jobId))
            m_lastStatus.insert(jobId, ending.status);
        // An end is always refreshed: its counters are the job's last.
        if (!refreshRows && !ending.status.finished.value_or(false))
            co_return;
        // Only an engine that just answered for the job is asked for its statistics: one
        // that restarted answers zeros for a group it does not know, which would be
        // written over the job's counters. Started, not awaited, so the worker asks the
        // next job meanwhile; the round waits for them, so the next round never queues
        // behind this one.
        if (m_running)
            refreshes->push_back(
                m_running->fetchJobStatusById(jobId, m_jobGroups.getJobGroupInfo(jobGroupName(jobId))));
        if (m_completed)
            refreshes->push_back(m_completed->fetchTransferredByJob(jobId,
                m_jobGroups.getJobGroupInfo(jobGroupName(jobId)), CoreTransferredNotifier::Source::sharedAnswer));
    }
    if (!ending.status.finished.value_or(false) || !isFollowed(jobId) || m_finishing.contains(jobId))
        co_return;
    // Beside the round: a completion callback may take its time, and the other jobs are
    // asked about meanwhile.
    m_finishing.insert(jobId);
    lookSoonerAfterAnEnd(jobId);
    if (m_timing.idleCheckInterval > std::chrono::milliseconds(0) && !m_idleCheckTimer->isActive())
        m_idleCheckTimer->start();
    fireAndForget(finishJobInBackground(jobId, std::move(ending)), QStringLiteral("finishJob"));
}

QCoro::Task<std::optional<std::pair<JobStatus, ForgottenJobOutcome>>> JobStatusNotifier::judgeForgottenJob(qint64 jobId)
{
    QPointer<JobStatusNotifier> self(this);
    const StatsItem stats = co_await API::coreStatsJob(jobId);
    if (!self || stats == StatsItem {})
        co_return std::nullopt;
    const QList<TransferredItem> items = co_await API::fetchTransferredJob(jobId);
    if (!self)
        co_return std::nullopt;
    const ForgottenJobOutcome outcome = ::judgeForgottenJob(stats, items);
    const auto last = m_lastStatus.constFind(jobId);
    const JobStatus status = forgottenJobStatus(
        jobId, last == m_lastStatus.cend() ? std::nullopt : std::optional<JobStatus>(*last), outcome);
    switch (outcome.kind) {
    case ForgottenJobOutcome::Kind::succeeded:
        appLogInfo(QStringLiteral("Job %1 is no longer known to the engine; its group's transfers show it succeeded")
                       .arg(jobId));
        // Its last counters, as a poll beside its "finished" status would have copied them.
        if (const JobGroupInfoPtr info = m_jobGroups.getJobGroupInfo(jobGroupName(jobId))) {
            info->figures.take(stats);
            setJobGroupCounters(*info, info->figures.shown());
        }
        break;
    case ForgottenJobOutcome::Kind::failed:
        appLogWarning(
            QStringLiteral("Job %1 is no longer known to the engine; its group's transfers show it failed: %2")
                .arg(jobId)
                .arg(outcome.error));
        break;
    case ForgottenJobOutcome::Kind::unknown:
        appLogWarning(QStringLiteral("Job %1 is no longer known to the engine; its outcome is unknown").arg(jobId));
        break;
    }
    co_return std::make_pair(status, outcome);
}

QCoro::Task<> JobStatusNotifier::finishJobInBackground(qint64 jobId, Ending ending)
{
    QPointer<JobStatusNotifier> self(this);
    QString failure;
    try {
        co_await finishJob(jobId, std::move(ending));
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown exception");
    }
    if (!self)
        co_return;
    // After a failure the job stays followed; a later round that sees it finished again
    // publishes its paths (its callback is gone by then).
    m_finishing.remove(jobId);
    if (!failure.isNull())
        appLogDebug(QStringLiteral("Error fetching job status for job %1: %2").arg(jobId).arg(failure));
}

QCoro::Task<> JobStatusNotifier::endAllFollowedJobs(QString reason)
{
    QPointer<JobStatusNotifier> self(this);
    const QList<qint64> ids = followedJobIds();
    for (const qint64 jobId : ids) {
        if (!self)
            co_return;
        // Seen finished before the engine went: it ends as it did, on its own way.
        if (m_finishing.contains(jobId))
            continue;
        Ending ending { .engineGone = true };
        ending.status.finished = true;
        ending.status.success = false;
        ending.status.error = reason;
        appLogWarning(QStringLiteral("Job %1 ends with the error \"%2\"").arg(jobId).arg(reason));
        co_await finishJob(jobId, std::move(ending));
    }
}

QCoro::Task<> JobStatusNotifier::finishJob(qint64 jobId, Ending ending)
{
    QPointer<JobStatusNotifier> self(this);
    const std::shared_ptr<AsyncMutex> lock = m_mapLock;
    // The statistics asked beside the status that said finished are the job's last: the
    // callback and the completed row read them from the registry.
    if (m_running && !ending.engineGone) {
        co_await m_running->refreshed(jobId);
        if (!self)
            co_return;
    }
    // A sync stopped before it got past listing its folders drops the cancellation and
    // says it succeeded; it ended because it was stopped.
    if (m_stopAsked.remove(jobId) && ending.status.success.value_or(false)
        && ending.status.error.value_or(QString()).isEmpty()) {
        appLogInfo(QStringLiteral("Job %1 was stopped; the engine reports it a success").arg(jobId));
        ending.status.success = false;
        ending.status.error = JobStatus::stoppedError();
    }
    const JobGroupInfoPtr info = m_jobGroups.getJobGroupInfo(jobGroupName(jobId));
    if (info) {
        info->finalStatus = ending.status;
        info->outcomeUnknown = ending.outcomeUnknown;
        info->engineGone = ending.engineGone;
        // The files lost in flight with a dropped group arrived when the job succeeded.
        settleJobGroupCounters(*info);
    }
    if (ending.engineGone && m_completed)
        m_completed->endWithoutEngine(jobId, info, unfinishedTransfers(jobId, ending.status.error.value_or(QString())));
    OnJobFinished callback;
    {
        auto guard = co_await lock->lock();
        if (!self)
            co_return;
        // Taken out under the lock: each callback runs at most once, also when the
        // engine's end and its own come together.
        const auto it = m_callbacks.find(jobId);
        if (it != m_callbacks.end()) {
            callback = std::move(it.value());
            m_callbacks.erase(it);
        }
    }
    // Outside the lock: a callback waits for engine calls and database writes, and every
    // other job's polling and hand-over would wait with it.
    if (callback) {
        co_await callback(info);
        if (!self)
            co_return;
    }
    {
        auto guard = co_await lock->lock();
        if (!self)
            co_return;
        // Published and unfollowed under one hold: another finish of the same job that
        // came meanwhile finds no set left and publishes nothing twice.
        if (isFollowed(jobId)) {
            for (const QString &path : unfollow(jobId, true))
                publish(path);
        }
    }
    co_await removeJobStatusFetch(jobId);
    if (!self)
        co_return;
    if (m_running)
        fireAndForget(m_running->removeFetchJobStatusById(jobId), QStringLiteral("removeFetchJobStatusById"));
    // A forgotten job's group still holds its transfers in a running engine.
    if (m_completed && !ending.engineGone)
        fireAndForget(
            m_completed->fetchTransferredByJob(jobId, info, CoreTransferredNotifier::Source::laterSharedAnswer),
            QStringLiteral("fetchTransferredByJob"));
    // The round that saw the job end may be over already; with nothing left to follow the
    // timer goes now, not at a tick that finds nothing.
    if (m_followedPaths.isEmpty() && !m_roundOut)
        co_await stopWhenIdle();
}

QCoro::Task<> JobStatusNotifier::stopWhenIdle()
{
    QPointer<JobStatusNotifier> self(this);
    const std::shared_ptr<AsyncMutex> lock = m_timerLock;
    auto guard = co_await lock->lock();
    // A hand-over adds its job before it asks for the timer: seen here, the timer stays.
    if (!self || !m_timer || !m_followedPaths.isEmpty() || m_roundOut)
        co_return;
    m_timer->stop();
    stopIdleChecks();
    m_timer->deleteLater();
    m_timer = nullptr;
}

QList<TransferredItem> JobStatusNotifier::unfinishedTransfers(qint64 jobId, const QString &error) const
{
    QList<TransferredItem> out;
    const JobStatsItemJobId *row = m_running ? m_running->row(jobId) : nullptr;
    if (!row || !row->stats.transferring)
        return out;
    for (const TransferringItem &file : *row->stats.transferring) {
        TransferredItem item;
        item.name = file.name;
        item.size = file.size;
        item.bytes = file.bytes;
        item.checked = false;
        item.error = error;
        item.group = jobGroupName(jobId);
        out.append(std::move(item));
    }
    return out;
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
