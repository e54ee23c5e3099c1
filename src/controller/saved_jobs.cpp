/*
 * Passes calls on to the query functions of Job, History and SavedJobGroup, all on the one
 * database held by reference, which must therefore outlive this object and its unfinished tasks.
 * Plain forwarders hand back the callee's task as it is; jobsOfConnection awaits first because it
 * works on the result.
 */
#include "controller/saved_jobs.h"

#include "db/database.h"

SavedJobs::SavedJobs(Database &database)
    : m_database(database)
{
}

QString SavedJobs::filePath() const
{
    return m_database.filePath();
}

QCoro::Task<QList<Job>> SavedJobs::allJobs()
{
    return Job::getAll(m_database);
}

QCoro::Task<QList<Job>> SavedJobs::jobsOfConnection(QString displayName)
{
    QList<Job> jobs = co_await Job::getAll(m_database);
    // A job without a connection name compares as the empty string, so an empty displayName
    // selects those jobs.
    jobs.removeIf([&displayName](const Job &job) { return job.connectionName.valueOr({}) != displayName; });
    co_return jobs;
}

QCoro::Task<Job> SavedJobs::job(qint64 id)
{
    return Job::get(m_database, id);
}

QCoro::Task<SavedJobGroup::Ids> SavedJobs::save(SavedJobGroup group)
{
    // Awaited here: the store reads the group until it has written the last row.
    co_return co_await group.store(m_database);
}

QCoro::Task<> SavedJobs::remove(QList<qint64> ids)
{
    return Job::removeWithHistory(m_database, std::move(ids));
}

QCoro::Task<QList<History>> SavedJobs::historyOf(qint64 jobId)
{
    return History::getHistoryOfJob(m_database, jobId);
}

QCoro::Task<> SavedJobs::removeRun(qint64 historyId)
{
    return History::remove(m_database, historyId);
}

QCoro::Task<> SavedJobs::removeHistoryOf(qint64 jobId)
{
    return History::deleteAll(m_database, jobId);
}
