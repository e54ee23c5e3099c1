#pragma once

#include "controller/api_job_calls.h"
#include "controller/provider/alert_notifier.h"
#include "controller/provider/job_state_log_notifier.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/sync_run_records.h"
#include "model/bisync_outcome.h"
#include "model/history.h"
#include "model/job.h"
#include "model/settings_state.h"
#include "model/sync_job_config.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Database;

// Everything a sync run reads of the rest of the process; tests give their own.
struct JobRunnerEnvironment {
    // Where each run's history row is kept and its job's last execution stamped; never null.
    Database *database = nullptr;
    // Where started runs are followed; none: a run starts and its history row stays
    // "running".
    QPointer<JobStatusNotifier> watcher;
    std::function<SettingsStatePtr()> settings;
    // Raised when a bidirectional run fails.
    QPointer<AlertNotifier> alert;
    // (fs string, local flag) of a job's endpoint on the engine the run goes to.
    std::function<std::pair<QString, bool>(const QString &remote, const QString &path)> fsString;
    // Where the runs under way are noted beside their rows, so that a later start can
    // settle a row whose run was cut off; none: nothing is noted.
    std::shared_ptr<SyncRunRecords> records;
    // The engine a run starts on, as its record names it.
    std::function<SyncRunRecord::Engine()> engine;
    // The waits before each new attempt at closing a run's row that could not be written.
    QList<std::chrono::milliseconds> closeRetryDelays { std::chrono::seconds(1), std::chrono::seconds(5),
        std::chrono::seconds(15), std::chrono::seconds(60) };
    // The version that engine's connection recorded ("v1.60.1-DEV"); empty when unknown.
    std::function<QString()> engineVersion;
    // Where a failed run is written down for the Log tab; none: nowhere.
    QPointer<JobStateLogNotifier> log;
    // The process that holds a two-way lock file (its pid, as bisync writes it), when the
    // engine is on this machine and that process still lives; none otherwise.
    std::function<std::optional<qint64>(const QString &lockFile)> lockHolder;
    // Ends that process (a run that went on alone after its engine ended); none: it is only
    // named.
    std::function<void(qint64 pid)> stopLockHolder;
    // Whether the engine that was lost last took the processes it had started with it (a
    // two-way run's command line among them); none: it cannot be told, as of an engine
    // elsewhere.
    std::function<bool()> childrenEndedWithEngine;

    // The process's job database, watcher, settings, global alert and selected engine.
    static JobRunnerEnvironment ofProcess();
};

// A saved job's endpoints and run values, checked and converted before anything is sent.
struct SyncRunPlan {
    QString srcFs;
    QString dstFs;
    bool srcLocal = false;
    bool dstLocal = false;
    bool bidirectional = false;
    // The limits already in the engine's forms; resync and force set only on a
    // bidirectional job.
    SyncOptions options;
    // A bidirectional run goes through the engine's command line, where the deletion limit
    // holds (over rc engines before 1.63 allow no deletion at all).
    bool viaCommandLine = false;

    // Throws SyncJobConfigError: a missing endpoint column or configJson (format), an
    // unusable configJson for `reader`, or an enabled limit the engine would refuse
    // (invalidMaxAge, invalidMaxSize, invalidMaxDepth).
    static SyncRunPlan of(const Job &job, SyncConfigReader reader,
        const std::function<std::pair<QString, bool>(const QString &, const QString &)> &fsString,
        bool withResync = false);
};

// What the engine's JSON log of a run says about errors.
struct RunLogResult {
    bool error = false;
    QStringList details; // the "msg" of each line of level "error", in log order
};
// Reads the output of core/command: a part that is no JSON ends the reading with an error.
RunLogResult collectRunResult(const QString &output);

// How one start went.
struct RunStart {
    qint64 jobId = -1; // the saved job's id
    qint64 engineJobId = -1; // -1: not started
    qint64 historyId = -1; // the run's history row; -1 when none could be written
    // Why it did not start, in the engine's or the database's words.
    QString refusal;
    // The refusal came from the job database (it cannot be written), before anything ran.
    bool databaseRefused = false;
    bool started() const { return engineJobId >= 0; }
};

// Starts saved sync jobs on the engine and keeps their run history: each run opens a
// "running" history row before its request goes out (a database that cannot be written
// refuses the start: a run nobody records could neither be followed nor stopped), is
// followed by the watcher (and so shown in the transfer monitor when "showSyncJobs" is on),
// and when the engine reports it finished its row is closed with the run's time, result
// and counters (tried again while the database refuses it) and the job's last execution
// is stamped. A start the engine refuses closes its row as "error". Every run that fails
// raises the global alert and writes a Log row naming its destination and the engine's
// reason; a bidirectional one offers after a safety abort a run with force that names the
// side and files it will delete, after a loss of the pair's listings a run with resync
// (nothing else ever suggests a resync), and after a lock left behind by a run that did not
// end the lock's removal. Files changed on both sides are named with the run's end.
//
// Interface for the job editor and the job manager:
// - One runner serves every run (jobRunner() for the process); it keeps nothing between
//   runs and any number of runs may overlap.
// - runSync() checks the job and issues the engine request; it returns at once and the
//   rest happens when the engine answers. It throws SyncJobConfigError for a job it
//   cannot run, before anything is sent.
// - The signals say when a run's row is opened and closed (tests, benchmarks, views that
//   want to refresh).
class JobRunner : public QObject
{
    Q_OBJECT
public:
    explicit JobRunner(JobRunnerEnvironment environment, QObject *parent = nullptr);

    // False without a job. `withResync` forces resync, `withForce` force, on a
    // bidirectional job.
    bool runSync(const std::optional<Job> &job, bool withResync = false, bool withForce = false);
    // Checks every job as runSync would, sending nothing; throws the first job's error.
    void checkRunnable(const QList<Job> &jobs) const;
    // The run values of `job`; throws SyncJobConfigError as runSync does.
    SyncRunPlan planOf(const Job &job, bool withResync = false, bool withForce = false) const;
    // Starts one run and says, once the engine answered, how the start went.
    QCoro::Task<RunStart> startRun(Job job, SyncRunPlan plan);
    // Follows a run that an earlier process of the application started and could not see to
    // its end (its engine job still runs): its row is closed as any run's.
    QCoro::Task<> adoptRun(Job job, qint64 engineJobId, qint64 historyId);

Q_SIGNALS:
    // The engine refused the start, the request failed (already logged), or the job
    // database could not be written.
    void runRefused(qint64 jobId);
    // A started run: its engine job id and the history row opened for it.
    void runStarted(qint64 jobId, qint64 engineJobId, qint64 historyId);
    // The run ended and its row was closed (`row` as stored; no id set when it was gone).
    void runFinished(qint64 jobId, qint64 engineJobId, History row);

private:
    // Hands the run to the watcher with its completion.
    QCoro::Task<> follow(Job job, std::optional<SyncRunPlan> plan, qint64 engineJobId, qint64 historyId);
    // Runs as the watcher's completion callback, also after the runner is gone. No plan: a
    // run adopted from an earlier process, whose values are not known.
    static QCoro::Task<> finish(QPointer<JobRunner> self, JobRunnerEnvironment environment, Job job,
        std::optional<SyncRunPlan> plan, qint64 engineJobId, qint64 historyId, JobGroupInfoPtr info);
    // Updates the row, trying again after each of the environment's delays while the
    // database refuses it; what could not be written stays in the run's record.
    static QCoro::Task<bool> closeRow(JobRunnerEnvironment environment, History row);
    // Tells the user and the Log which destination failed and why, and for a two-way run
    // the run it offers instead: force after a safety abort (naming the side it deletes
    // on), resync where the engine asks for it, the lock's removal where a run that did not
    // end left its lock behind.
    static void tellFailure(QPointer<JobRunner> self, const JobRunnerEnvironment &environment, const Job &job,
        const std::optional<SyncRunPlan> &plan, const JobGroupInfoPtr &info, const BisyncOutcome &outcome,
        History::RunEnd end);
    // Removes the lock through the engine, then runs the job again.
    static QCoro::Task<> removeLockAndRun(
        QPointer<JobRunner> self, JobRunnerEnvironment environment, Job job, QString lockFile, QString destination);

    JobRunnerEnvironment m_environment;
    // Runs of each saved job that started and have not ended, by job id.
    QHash<qint64, int> m_live;
};

// The process's runner, on JobRunnerEnvironment::ofProcess(); created on first use.
JobRunner &jobRunner();
