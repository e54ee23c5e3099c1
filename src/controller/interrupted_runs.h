#pragma once

#include "controller/sync_run_records.h"

#include <QPointer>

#include <QCoroTask>

#include <functional>
#include <memory>

class Database;
class JobRunner;

// What a start of the application needs to settle the runs an earlier process left open.
struct InterruptedRunsEnvironment {
    // The job database whose "running" rows are settled; never null.
    Database *database = nullptr;
    std::shared_ptr<SyncRunRecords> records;
    // The engine in use now, as a run's record names its engine.
    std::function<SyncRunRecord::Engine()> engine;
    // Follows a run whose engine job still runs; none: such a row stays as it is.
    QPointer<JobRunner> runner;

    // The process's job database, records, engine and runner.
    static InterruptedRunsEnvironment ofProcess();
};

struct SettledRuns {
    int interrupted = 0; // closed as "error": the engine job is gone
    int closed = 0; // closed as the run ended: the engine kept its outcome, or its record did
    int followed = 0; // still running on the engine: followed again
    int left = 0; // on an engine that is not in use now: nobody can tell yet
};

// Settles every "running" history row of the job database that no run of this process
// holds: a row whose engine job is gone (the application was killed mid-run, the engine
// restarted) becomes "error", reason "interrupted"; one whose run ended but could not be
// written gets the row its record kept; one whose engine still knows the job is closed as
// the job ended, or followed again while it runs. Throws DatabaseError when the database
// cannot be read or written; nothing is changed then.
QCoro::Task<SettledRuns> settleInterruptedRuns(InterruptedRunsEnvironment environment);
