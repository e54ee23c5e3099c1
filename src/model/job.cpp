/*
 * Stores saved jobs in the job table and reads them back, mapping fields to columns through the
 * recordColumns helpers. Lookups build records with fromRow inside a closure run by the Database,
 * while single-statement changes go through recordColumns. Deleting jobs together with their runs
 * takes several statements, so that path opens a transaction.
 */
#include "model/job.h"

#include "db/database.h"
#include "db/record_columns.h"

#include <QHash>

namespace
{

const QString kJobTable = QStringLiteral("job");

} // namespace

const QStringList &Job::columns()
{
    return recordColumns::names<Job>();
}

QVariantMap Job::toRow() const
{
    return recordColumns::toRow(*this);
}

Job Job::fromRow(const QVariantMap &row)
{
    return recordColumns::fromRow<Job>(row);
}

QString Job::toString() const
{
    // Paths, remotes, configJson and connectionName are not part of this text.
    return QStringLiteral("Job{id: %1, title: %2, type: %3, lastUpdated: %4, created: %5}")
        .arg(id.text(), title.text(), type.text(), lastUpdated.text(), created.text());
}

size_t qHash(const Job &job, size_t seed)
{
    return qHashMulti(seed, job.id.isSet(), job.id.value().value_or(0));
}

// The queries return the database task itself: GCC 12 destroys a temporary of a
// co_await expression twice, so no closure is built inside a coroutine here.
QCoro::Task<Job> Job::get(Database &database, qint64 id)
{
    return database.run<Job>([id](QSqlDatabase &db) {
        const auto rows = sql::select(db, QStringLiteral("SELECT * FROM job WHERE id = ?"), { id });
        return rows.isEmpty() ? Job() : Job::fromRow(rows.first());
    });
}

QCoro::Task<QList<Job>> Job::getAll(Database &database)
{
    return database.run<QList<Job>>([](QSqlDatabase &db) {
        QList<Job> jobs;
        // No ORDER BY, so callers cannot rely on the order of the list.
        for (const QVariantMap &row : sql::select(db, QStringLiteral("SELECT * FROM job")))
            jobs.append(Job::fromRow(row));
        return jobs;
    });
}

QCoro::Task<qint64> Job::insert(Database &database, Job job)
{
    return recordColumns::insert(database, kJobTable, job);
}

QCoro::Task<> Job::update(Database &database, Job job)
{
    return recordColumns::update(database, kJobTable, job);
}

QCoro::Task<> Job::remove(Database &database, qint64 id)
{
    // The statement names only the job table; removeWithHistory is the call that deletes the runs
    // as well.
    return recordColumns::execute(database, QStringLiteral("DELETE FROM job WHERE id = ?"), { id });
}

QCoro::Task<> Job::removeWithHistory(Database &database, QList<qint64> ids)
{
    // The outer closure copies ids because it may outlive this call; the inner one can borrow that
    // copy. An empty list executes no DELETE.
    return database.run<void>([ids](QSqlDatabase &db) {
        sql::transaction(db, [&] {
            for (const qint64 id : ids) {
                sql::execute(db, QStringLiteral("DELETE FROM job WHERE id = ?"), { id });
                sql::execute(db, QStringLiteral("DELETE FROM history WHERE jobId = ?"), { id });
            }
        });
    });
}

QCoro::Task<> Job::updateParentId(Database &database, qint64 jobId, qint64 parentId)
{
    // parentId is a text column, so 12 is bound as "12", the same form deleteChildJobs compares
    // with. The id in WHERE stays a number.
    return recordColumns::execute(
        database, QStringLiteral("UPDATE job SET parentId = ? WHERE id = ?"), { QString::number(parentId), jobId });
}

QCoro::Task<> Job::deleteChildJobs(Database &database, qint64 parentId)
{
    // Both conditions must hold: a row with this parentId whose isChildJob is not exactly "true"
    // stays. Only direct children match, not children of those children.
    return recordColumns::execute(database, QStringLiteral("DELETE FROM job WHERE isChildJob = ? AND parentId = ?"),
        { QStringLiteral("true"), QString::number(parentId) });
}

QCoro::Task<> Job::deleteJobByConnectionName(Database &database, QString name)
{
    return recordColumns::execute(database, QStringLiteral("DELETE FROM job WHERE connectionName = ?"), { name });
}

QCoro::Task<> Job::updateConnectionName(Database &database, QString oldName, QString newName)
{
    // The new name is bound first, as SET precedes WHERE. Only connectionName changes; srcRemote
    // and dstRemote keep their text.
    return recordColumns::execute(
        database, QStringLiteral("UPDATE job SET connectionName = ? WHERE connectionName = ?"), { newName, oldName });
}
