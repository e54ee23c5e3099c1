/*
 * Settles the history rows still marked as running, one after another. A row whose record already
 * carries its end is closed with that. For the others lookAt asks the engine that gave the job its
 * id, and the answer decides whether the run is closed, handed to the runner to be followed, or
 * left as it is. The returned SettledRuns counts the outcomes.
 */
#include "controller/interrupted_runs.h"

#include "controller/api_status_calls.h"
#include "controller/job_runner.h"
#include "controller/rclone_manager.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "model/job.h"
#include "util/app_log.h"

#include <cmath>

InterruptedRunsEnvironment InterruptedRunsEnvironment::ofProcess()
{
    InterruptedRunsEnvironment env;
    const JobRunnerEnvironment runs = JobRunnerEnvironment::ofProcess();
    env.database = runs.database;
    env.records = runs.records;
    env.engine = runs.engine;
    env.runner = &jobRunner();
    return env;
}

namespace
{

enum class EngineJob { gone, finished, running, unknown };

struct Look {
    EngineJob state = EngineJob::unknown;
    JobStatus status;
};

QCoro::Task<Look> lookAt(const SyncRunRecord &record, const SyncRunRecord::Engine &now)
{
    Look look;
    // Job ids start again at 1 in every engine: an id is asked only of the engine that
    // gave it, and an embedded engine that was started anew is another engine.
    if (record.engine.pid != now.pid || (record.engine.pid == 0 && record.engine.address != now.address)) {
        // A recorded pid that no longer matches means the engine that held the job has ended.
        // Without a recorded pid, that engine may still be running the job elsewhere, so nothing
        // is concluded.
        look.state = record.engine.pid != 0 ? EngineJob::gone : EngineJob::unknown;
        co_return look;
    }
    const API::JobStatusAnswer answer = co_await API::getJobStatusAnswer(record.engineJobId);
    // An answer that fits neither branch leaves the state unknown, so a failed request does not
    // close the run.
    if (answer.jobNotFound()) {
        look.state = EngineJob::gone;
    } else if (answer.httpStatus == 200) {
        look.status = answer.status;
        look.state = answer.status.finished.value_or(false) ? EngineJob::finished : EngineJob::running;
    }
    co_return look;
}

} // namespace

QCoro::Task<SettledRuns> settleInterruptedRuns(InterruptedRunsEnvironment env)
{
    SettledRuns settled;
    const QList<History> running = co_await History::getRunning(*env.database);
    if (running.isEmpty())
        co_return settled;
    const QString database = env.database->filePath();
    const SyncRunRecord::Engine now = env.engine ? env.engine() : SyncRunRecord::Engine {};
    for (const History &row : running) {
        const qint64 historyId = row.id.valueOr(-1);
        std::optional<SyncRunRecord> record = env.records ? env.records->find(historyId) : std::nullopt;
        // Row ids are unique only within one database, so a record made for another file says
        // nothing about this row.
        if (record && record->database != database)
            record.reset();
        if (record && record->closedRow) {
            // The row is written before the record is removed: if the process stops in between,
            // the record is still there to close the row next time.
            co_await History::update(*env.database, *record->closedRow);
            env.records->remove(historyId);
            appLogInfo(QStringLiteral("Run %1 of job %2 closed as \"%3\", as it ended")
                           .arg(historyId)
                           .arg(row.jobId.valueOr(-1))
                           .arg(record->closedRow->status.valueOr(QString())));
            ++settled.closed;
            continue;
        }
        // Without a record there is no engine job id to ask about, so the run counts as gone.
        Look look;
        if (record)
            look = co_await lookAt(*record, now);
        else
            look.state = EngineJob::gone;

        // Row and record both stay, so a later call can look again.
        if (look.state == EngineJob::unknown) {
            ++settled.left;
            continue;
        }
        if (look.state == EngineJob::running && env.runner) {
            Job job = co_await Job::get(*env.database, record->jobId);
            // A job read back without an id gets the recorded one, so the run is still adopted
            // under its job.
            if (!job.id.value())
                job.id = record->jobId;
            co_await env.runner->adoptRun(std::move(job), record->engineJobId, historyId);
            ++settled.followed;
            continue;
        }
        History closed;
        closed.id = historyId;
        if (look.state == EngineJob::finished) {
            const StatsItem stats = co_await API::coreStatsJob(record->engineJobId);
            // One bad sign is enough: success true with no error text but 2 errors in the stats
            // still gives "error", and so does a missing success flag.
            const bool failed = !look.status.success.value_or(false) || !look.status.error.value_or(QString()).isEmpty()
                || stats.errors.value_or(0) > 0;
            closed.status = failed ? QStringLiteral("error") : QStringLiteral("completed");
            closed.elapsedTime = qint64(std::floor(look.status.duration.value_or(0.0)));
            // What arrived, not what the engine planned.
            closed.numBytes = stats.bytes.value_or(0);
            closed.numFiles = stats.transfers.value_or(0);
            ++settled.closed;
        } else {
            closed.status = QStringLiteral("error");
            ++settled.interrupted;
        }
        co_await History::update(*env.database, closed);
        if (env.records)
            env.records->remove(historyId);
        if (look.state != EngineJob::finished)
            appLogWarning(
                QStringLiteral("Run %1 of job %2 was interrupted: its engine job is gone; it ends as \"error\"")
                    .arg(historyId)
                    .arg(row.jobId.valueOr(-1)));
    }
    co_return settled;
}
