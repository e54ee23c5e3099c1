#include "model/job.h"

#include "db/database.h"

#include <QHash>

namespace
{

const QString kTable = QStringLiteral("job");

template <typename Record, typename F> void forEachColumn(Record &job, F f)
{
    f("id", job.id);
    f("title", job.title);
    f("type", job.type);
    f("lastUpdated", job.lastUpdated);
    f("lastExecution", job.lastExecution);
    f("created", job.created);
    f("srcRemote", job.srcRemote);
    f("srcPath", job.srcPath);
    f("dstRemote", job.dstRemote);
    f("dstPath", job.dstPath);
    f("configJson", job.configJson);
    f("anotherAddTargetList", job.anotherAddTargetList);
    f("isChildJob", job.isChildJob);
    f("parentId", job.parentId);
    f("connectionName", job.connectionName);
}

QCoro::Task<> execute(const QString &statement, const QVariantList &args)
{
    return Database::instance().run<void>([statement, args](QSqlDatabase &db) { sql::execute(db, statement, args); });
}

} // namespace

const QStringList &Job::columns()
{
    static const QStringList names = [] {
        QStringList out;
        Job job;
        forEachColumn(job, [&](const char *name, auto &) { out.append(QString::fromLatin1(name)); });
        return out;
    }();
    return names;
}

QVariantMap Job::toRow() const
{
    QVariantMap row;
    forEachColumn(*this, [&](const char *name, const auto &field) {
        if (field.isSet())
            row.insert(QString::fromLatin1(name), field.toVariant());
    });
    return row;
}

Job Job::fromRow(const QVariantMap &row)
{
    Job job;
    forEachColumn(job, [&](const char *name, auto &field) {
        const auto it = row.constFind(QString::fromLatin1(name));
        if (it != row.constEnd())
            field.setFromVariant(*it);
    });
    return job;
}

QString Job::toString() const
{
    return QStringLiteral("Job{id: %1, title: %2, type: %3, lastUpdated: %4, created: %5}")
        .arg(id.text(), title.text(), type.text(), lastUpdated.text(), created.text());
}

size_t qHash(const Job &job, size_t seed)
{
    return qHashMulti(seed, job.id.isSet(), job.id.value().value_or(0));
}

// The queries return the database task itself: GCC 12 destroys a temporary of a
// co_await expression twice, so no closure is built inside a coroutine here.
QCoro::Task<Job> Job::get(qint64 id)
{
    return Database::instance().run<Job>([id](QSqlDatabase &db) {
        const auto rows = sql::select(db, QStringLiteral("SELECT * FROM job WHERE id = ?"), { id });
        return rows.isEmpty() ? Job() : Job::fromRow(rows.first());
    });
}

QCoro::Task<QList<Job>> Job::getAll()
{
    return Database::instance().run<QList<Job>>([](QSqlDatabase &db) {
        QList<Job> jobs;
        for (const QVariantMap &row : sql::select(db, QStringLiteral("SELECT * FROM job")))
            jobs.append(Job::fromRow(row));
        return jobs;
    });
}

QCoro::Task<qint64> Job::insert(Job job)
{
    return Database::instance().run<qint64>(
        [row = job.toRow()](QSqlDatabase &db) { return sql::insertOrReplace(db, kTable, Job::columns(), row); });
}

QCoro::Task<> Job::update(Job job)
{
    return Database::instance().run<void>([row = job.toRow(), id = job.id.toVariant()](QSqlDatabase &db) {
        sql::updateById(db, kTable, Job::columns(), row, id);
    });
}

QCoro::Task<> Job::remove(qint64 id)
{
    return execute(QStringLiteral("DELETE FROM job WHERE id = ?"), { id });
}

QCoro::Task<> Job::updateParentId(qint64 jobId, qint64 parentId)
{
    return execute(QStringLiteral("UPDATE job SET parentId = ? WHERE id = ?"), { QString::number(parentId), jobId });
}

QCoro::Task<> Job::deleteChildJobs(qint64 parentId)
{
    return execute(QStringLiteral("DELETE FROM job WHERE isChildJob = ? AND parentId = ?"),
        { QStringLiteral("true"), QString::number(parentId) });
}

QCoro::Task<> Job::deleteJobByConnectionName(QString name)
{
    return execute(QStringLiteral("DELETE FROM job WHERE connectionName = ?"), { name });
}

QCoro::Task<> Job::updateConnectionName(QString oldName, QString newName)
{
    return execute(QStringLiteral("UPDATE job SET connectionName = ? WHERE connectionName = ?"), { newName, oldName });
}
