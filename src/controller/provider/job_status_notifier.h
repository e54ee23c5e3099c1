#pragma once

#include "controller/provider/core_transferred_notifier.h"
#include "controller/provider/job_group_registry.h"
#include "controller/provider/job_stats_by_job_id_notifier.h"
#include "model/forgotten_job.h"
#include "util/async_mutex.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One published finished path. `sequence` counts publications (1, 2, …) so that a
// consumer handles each entry once, also when a later job publishes the same text again.
struct FinishedPath {
    quint64 sequence = 0;
    QString path; // "<remote>:<folder>", "/" for the local file system; never parsed here
    friend bool operator==(const FinishedPath &, const FinishedPath &) = default;
};

// The watcher's clocks and bounds; tests shorten the clocks.
struct JobWatchTiming {
    std::chrono::milliseconds pollInterval { 1000 };
    // A job just handed over is asked about this soon, and again each time it has been
    // followed twice as long (at 50, 100, 200, 400 and 800 ms), before the rounds take it
    // over: most jobs (a file copied, a folder made) end within moments, and their folders
    // should reload then, not up to a second later. Once one job is seen ended, the others
    // in their first second are asked again after a quarter of their age (this delay at
    // least): jobs handed over together mostly end together, and a doubling gap would
    // leave the last of a paste's files unseen for up to as long as they have run. Looks
    // that fall due together share one short round.
    std::chrono::milliseconds firstLookDelay { 50 };
    // A job's rows (its statistics, which cost the engine as much as its status) are read
    // by its first look this long after it was handed over or later, then at its end and
    // by the ticks: most jobs of a paste end sooner, and read at the first look, each of a
    // thousand files still queued in the engine would cost a statistics read as well. A
    // long copy shows its figures within a fraction of a second all the same.
    std::chrono::milliseconds firstRowsDelay { 250 };
    // A job that others wait for (JobFetchOptions::othersWait) is asked about this soon
    // and then after a quarter of the time it has run, at most every quarter of the poll
    // interval, until it ends: its end lets the next one start. These looks ask its status
    // alone; the rounds refresh its rows. A small file reaches an SFTP server in 10 to 30 ms,
    // and each millisecond its end goes unseen holds the next file back: 200 files took 1.5
    // times as long at 20 ms as at 2 ms, while a status read costs tens of microseconds.
    std::chrono::milliseconds waitedLookInterval { 2 };
    // The jobs of one round asked about at once. The status reads go out back to back on a
    // few kept connections, which the engine serves one request after another each, so
    // many at once do not flood it; the more a burst holds, the fewer writes, reads and
    // wake-ups each request costs (at 1,000 followed jobs: 16 at once cost twice the
    // processor time of 256).
    int roundConcurrency = 256;
    // Once a followed job is seen ended, the engine's own list of moving files (one request
    // for the whole engine) is read this often while jobs remain followed: when the files
    // stop moving, the jobs still followed have most likely ended too, and one round asks
    // them at once instead of up to a tick later. Such a round comes at most once between
    // two ticks, and the next tick then comes a whole interval after it, so a running job is
    // still asked about about once a second. Zero: never.
    std::chrono::milliseconds idleCheckInterval { 50 };
    std::chrono::milliseconds removePathDelay { 100 };
    // Ticks in a row that find the previous round still out, or rounds that got no answer
    // at all, before the engine counts as not answering (a stopped engine leaves the rows at
    // their last figures).
    int missedTicksBeforeSilence = 3;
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
    // Another job waits for this one's end before it starts (the file operations' queue):
    // its end is looked for far more often than once a second.
    bool othersWait = false;
};

// Follows engine jobs until the engine reports them finished: while at least one is
// followed, one periodic timer starts a round per tick; a round asks every followed job's
// status, a few jobs at a time, refreshes its rows in the running and completed lists,
// and for a finished job runs its completion callback and then publishes the folders it
// changed. A tick that comes while the previous round is still out starts none, so each
// job is asked about once a second and a slow engine is never asked faster than it
// answers. A newly handed-over job gets looks of its own in its first second, and a job
// others wait for until it ends (short rounds over the jobs whose look is due, never
// beside another round); the rounds of the ticks take a job from then on. With nothing
// followed the timers are gone and the watcher costs nothing.
//
// A job the engine no longer knows ("job not found": it expired before its end was seen,
// or the engine restarted) is judged from what its group still shows (ForgottenJobOutcome);
// where that tells nothing, its outcome is reported unknown, not failed.
//
// Locks: a timer lock and a map lock, never held together. A completion callback runs
// outside both, so it may take its time and may hand over or remove jobs.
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
    // One round over every followed job (a tick).
    QCoro::Task<> fetchJobStatus();
    // One round over the followed jobs whose own look is due.
    QCoro::Task<> fetchDueJobsStatus();
    QCoro::Task<> stopFetchJobStatus();
    QCoro::Task<> removeJobStatusFetch(qint64 jobId);
    // Sends "job/stop" for the job (true when the engine took it) and, for a followed job
    // not yet seen ended, remembers the stop: the engine reports a sync stopped while it
    // still lists its folders as a success without error, and the job then ends stopped.
    QCoro::Task<bool> stopJob(qint64 jobId);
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
    // The groups of the jobs handed over, and of the rows others show beside them.
    JobGroupRegistry &jobGroups() { return m_jobGroups; }
    const JobGroupRegistry &jobGroups() const { return m_jobGroups; }
    // Whether a round is out now.
    bool isRoundOut() const { return m_roundOut; }
    // True while followed jobs wait for a round the engine has not answered for a few ticks.
    bool engineSilent() const { return m_engineSilent; }

Q_SIGNALS:
    void changed();
    void engineSilentChanged();

private:
    // The statistics and finished-transfer refreshes a round started; it ends once they have.
    using Refreshes = std::vector<QCoro::Task<>>;
    using Clock = std::chrono::steady_clock;
    // A tick's round leaves the jobs that have looks of their own in their first second to
    // those looks; the round when the files stop moving asks every job.
    enum class RoundKind { tick, everyJob, dueJobs };
    // A job's own looks, beside the rounds of the ticks.
    struct Look {
        Clock::time_point handedOver;
        Clock::time_point lastAsked;
        Clock::time_point due;
        bool othersWait = false;
        bool rowsRead = false;
        // A tick left the job to this look, which refreshes its rows in the tick's place.
        bool refreshRows = false;
    };
    // One job of a round, and whether its rows are refreshed with its status.
    struct RoundJob {
        qint64 jobId = 0;
        bool refreshRows = true;
    };
    QCoro::Task<> runRound(RoundKind kind);
    void setEngineSilent(bool silent);
    // Sets the look timer to the earliest due look; nothing while a round is out (its end
    // calls this again).
    void scheduleLooks();
    // The job was asked about now and goes on: its next look, or none (the ticks take it).
    void looked(qint64 jobId);
    // A job was seen ended: the others' looks in their first second come sooner.
    void lookSoonerAfterAnEnd(qint64 endedJobId);
    // Reads whether the engine still moves files; when they have just stopped, one round.
    QCoro::Task<> roundWhenFilesStop();
    void stopIdleChecks();
    // Takes the round's jobs one after another until none is left.
    QCoro::Task<> roundWorker(std::shared_ptr<const QList<RoundJob>> jobs, std::shared_ptr<qsizetype> next,
        std::shared_ptr<Refreshes> refreshes);
    QCoro::Task<> pollJob(qint64 jobId, bool refreshRows, std::shared_ptr<Refreshes> refreshes);
    // None: the engine did not answer for the job's group; it is asked again next round.
    QCoro::Task<std::optional<std::pair<JobStatus, ForgottenJobOutcome>>> judgeForgottenJob(qint64 jobId);
    struct Ending {
        JobStatus status;
        bool outcomeUnknown = false; // the engine forgot the job and kept no trace of it
        bool engineGone = false; // nothing is left to ask for its finished transfers
    };
    // Finishes the job beside the round; later rounds leave it alone meanwhile.
    QCoro::Task<> finishJobInBackground(qint64 jobId, Ending ending);
    QCoro::Task<> finishJob(qint64 jobId, Ending ending);
    // The files the job's last statistics showed moving, as failed transfers.
    QList<TransferredItem> unfinishedTransfers(qint64 jobId, const QString &error) const;
    // Stops the timer when nothing is followed and no round is out.
    QCoro::Task<> stopWhenIdle();
    void publish(const QString &path);
    bool isFollowed(qint64 jobId) const { return m_followedPaths.contains(jobId); }
    // Stops following the job and gives back those of its paths to publish now: each that
    // no other followed job holds any more, when this job `finished` or a job that held it
    // finished before. A finished job's path still held by another is owed until then.
    QStringList unfollow(qint64 jobId, bool finished);

    QPointer<JobStatsByJobIdNotifier> m_running;
    QPointer<CoreTransferredNotifier> m_completed;
    JobGroupRegistry m_jobGroups;
    Timing m_timing;
    int m_missedTicks = 0;
    bool m_engineSilent = false;
    bool m_roundHeard = false; // the round out got an answer of any kind
    QList<FinishedPath> m_value;
    quint64 m_lastSequence = 0;
    // The followed jobs: their paths (each a set in insertion order) by job id, found in
    // O(1) on every poll, and the ids in hand-over order for the passes' snapshots.
    QHash<qint64, QStringList> m_followedPaths;
    QList<qint64> m_followOrder;
    // The followed jobs whose set holds a path: a folder is published once the last job
    // that changes it has ended, so its listing then is the folder as those jobs left it.
    QHash<QString, QList<qint64>> m_pathHolders;
    // Folders that a finished job changed while another holder still ran.
    QSet<QString> m_owedPaths;
    QHash<qint64, OnJobFinished> m_callbacks;
    // The last status the engine gave for each followed job, for judging a forgotten one.
    QHash<qint64, JobStatus> m_lastStatus;
    // Followed jobs that stopJob() stopped before their end was seen.
    QSet<qint64> m_stopAsked;
    // Jobs seen finished whose callback or publication is still under way.
    QSet<qint64> m_finishing;
    bool m_roundOut = false;
    RoundKind m_roundKind = RoundKind::tick;
    // A tick came while a short round was out: its round follows that one at once.
    bool m_everyJobRoundDue = false;
    // The followed jobs that have looks of their own: new ones, and those others wait for.
    QHash<qint64, Look> m_looks;
    QTimer *m_lookTimer = nullptr;
    // Started by the first end seen while jobs are followed; see idleCheckInterval.
    QTimer *m_idleCheckTimer = nullptr;
    bool m_idleCheckOut = false;
    bool m_filesWereMoving = false;
    bool m_idleRoundTaken = false; // since the last tick
    QTimer *m_timer = nullptr;
    // Shared with running passes, so one that resumes after this object is gone still
    // unlocks a live mutex.
    std::shared_ptr<AsyncMutex> m_timerLock = std::make_shared<AsyncMutex>();
    std::shared_ptr<AsyncMutex> m_mapLock = std::make_shared<AsyncMutex>();
};

// The process's watcher, on the process's running and completed lists; created on first use.
JobStatusNotifier &jobStatusProvider();
