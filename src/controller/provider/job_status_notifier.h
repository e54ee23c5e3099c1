#pragma once

#include "controller/provider/job_core_transferred_notifier.h"
#include "controller/provider/job_stats_by_job_id_notifier.h"
#include "model/job_group_info.h"
#include "util/async_mutex.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

// One published finished path. `sequence` counts publications (1, 2, …) so that a
// consumer handles each entry once, also when a later job publishes the same text again.
struct FinishedPath {
    quint64 sequence = 0;
    QString path; // "<remote>:<folder>", "/" for the local file system; never parsed here
    friend bool operator==(const FinishedPath &, const FinishedPath &) = default;
};

// The watcher's clocks; tests shorten them.
struct JobWatchTiming {
    std::chrono::milliseconds pollInterval { 1000 };
    std::chrono::milliseconds pauseAfterJob { 1000 };
    std::chrono::milliseconds removePathDelay { 100 };
    // Entries no consumer removed are dropped oldest first beyond this many.
    qsizetype finishedPathLimit = 256;
};

// Receives the job's registry entry (its finalStatus set), or none; returns when done.
using JobFinishedCallback = std::function<QCoro::Task<>(JobGroupInfoPtr)>;

// The named arguments of a hand-over.
struct JobFetchOptions {
    QString dstPath;
    bool jobGroupVisible = true;
    JobFinishedCallback onJobFinished;
    QString srcPath;
};

// Follows engine jobs until the engine reports them finished: while at least one is
// followed, one periodic timer starts a poll pass per tick; each pass asks every followed
// job's status in turn, pausing after each, refreshes its rows in the running and
// completed lists, and for a finished job runs its completion callback and then
// publishes the folders it changed. With nothing followed the timer is gone and the
// watcher costs nothing.
//
// Locks: a timer lock and a map lock, never held together. A completion callback runs
// while the map lock is held: it must not wait for addJobStatusFetch or
// removeJobStatusFetch (start them with fireAndForget instead), or it waits for itself.
class JobStatusNotifier : public QObject
{
    Q_OBJECT
public:
    using Timing = JobWatchTiming;
    using OnJobFinished = JobFinishedCallback;
    using FetchOptions = JobFetchOptions;

    JobStatusNotifier(
        JobStatsByJobIdNotifier &running, CoreTransferredNotifier &completed, Timing timing, QObject *parent = nullptr);
    JobStatusNotifier(JobStatsByJobIdNotifier &running, CoreTransferredNotifier &completed)
        : JobStatusNotifier(running, completed, Timing {})
    {
    }
    ~JobStatusNotifier() override;

    // Oldest first; replaced whole on every change.
    QList<FinishedPath> value() const { return m_value; }
    QStringList paths() const;
    // The sequence number of the newest entry ever published (0: none yet). A new
    // consumer starts from here to skip what was published before it.
    quint64 lastSequence() const { return m_lastSequence; }

    // Callers hand over only jobs that started (a non-negative id). The registry entry is
    // in place before the call first suspends.
    QCoro::Task<> addJobStatusFetch(qint64 jobId, QStringList paths, QString dstRemote, JobGroupType jobGroupType,
        QString srcRemote, FetchOptions options = FetchOptions {});
    QCoro::Task<> startFetchJobStatus();
    QCoro::Task<> fetchJobStatus();
    QCoro::Task<> stopFetchJobStatus();
    QCoro::Task<> removeJobStatusFetch(qint64 jobId);
    // Every followed job ends now as failed with `reason` (its engine has gone): callbacks
    // run and folders are published as for a job the engine reported finished.
    QCoro::Task<> endAllFollowedJobs(QString reason);
    void removePath(const QString &path);
    void removePathAfterDelay(const QString &path);
    void dispose();

    bool isPolling() const { return m_timer != nullptr; }
    QList<qint64> followedJobIds() const;
    QStringList followedPaths(qint64 jobId) const;
    bool hasCallback(qint64 jobId) const { return m_callbacks.contains(jobId); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> pollJob(qint64 jobId);
    // `lost`: the engine no longer knows the job, so it has no finished transfers to read.
    QCoro::Task<> finishJob(qint64 jobId, JobStatus status, bool lost);
    void publish(const QString &path);
    bool isFollowed(qint64 jobId) const { return m_followedPaths.contains(jobId); }
    // Stops following the job and gives back its paths.
    QStringList unfollow(qint64 jobId);

    QPointer<JobStatsByJobIdNotifier> m_running;
    QPointer<CoreTransferredNotifier> m_completed;
    Timing m_timing;
    QList<FinishedPath> m_value;
    quint64 m_lastSequence = 0;
    // The followed jobs: their paths (each a set in insertion order) by job id, found in
    // O(1) on every poll, and the ids in hand-over order for the passes' snapshots.
    QHash<qint64, QStringList> m_followedPaths;
    QList<qint64> m_followOrder;
    // The followed jobs whose set holds a path, so that a hand-over takes a path from its
    // earlier holders without scanning every job.
    QHash<QString, QList<qint64>> m_pathHolders;
    QHash<qint64, OnJobFinished> m_callbacks;
    QTimer *m_timer = nullptr;
    // Shared with running passes, so one that resumes after this object is gone still
    // unlocks a live mutex.
    std::shared_ptr<AsyncMutex> m_timerLock = std::make_shared<AsyncMutex>();
    std::shared_ptr<AsyncMutex> m_mapLock = std::make_shared<AsyncMutex>();
};

// The process's watcher, on the process's running and completed lists; created on first use.
JobStatusNotifier &jobStatusProvider();
