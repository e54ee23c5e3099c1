#pragma once

#include "model/history.h"
#include "model/job.h"
#include "model/saved_job_group.h"

#include <QList>
#include <QString>

#include <QCoroTask>

class Database;

// The saved sync jobs and their runs, as the job views read and change them, on one job
// database. Every query runs on the database's thread in the order issued, so a read
// issued after a change that was not awaited sees it; a failing statement throws
// DatabaseError to the awaiting caller.
class SavedJobs
{
public:
    explicit SavedJobs(Database &database);

    // The file the jobs live in, for the messages that name it.
    QString filePath() const;

    QCoro::Task<QList<Job>> allJobs();
    // The jobs that carry the connection's display name (Job::connectionName).
    QCoro::Task<QList<Job>> jobsOfConnection(QString displayName);
    // No field set when there is no such job.
    QCoro::Task<Job> job(qint64 id);
    // The job's parent and child rows in one transaction (SavedJobGroup::store).
    QCoro::Task<SavedJobGroup::Ids> save(SavedJobGroup group);
    // The jobs and every run of theirs in one transaction: a database that refuses any of
    // it is left as it was.
    QCoro::Task<> remove(QList<qint64> ids);

    QCoro::Task<QList<History>> historyOf(qint64 jobId);
    QCoro::Task<> removeRun(qint64 historyId);
    QCoro::Task<> removeHistoryOf(qint64 jobId);

private:
    Database &m_database;
};
