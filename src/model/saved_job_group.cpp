/*
 * Saves a parent job and its children as rows that refer to each other in both directions. Since
 * ids are known only after an insert, the children go in first, the parent then takes their id
 * list, and a last pass writes the parent's id into each child. When a stored job is replaced, its
 * parent row keeps its id while the children get new rows.
 */
#include "model/saved_job_group.h"

#include "db/database.h"

#include <QStringList>

QString jobIdListText(const QList<qint64> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QCoro::Task<SavedJobGroup::Ids> SavedJobGroup::store(Database &database) const
{
    // The whole save is one piece of database work: nothing else can run between its
    // statements, and the transaction undoes them all when one fails.
    return database.run<Ids>([group = *this](QSqlDatabase &db) {
        Ids ids;
        sql::transaction(db, [&] {
            if (group.storedId)
                sql::execute(db, QStringLiteral("DELETE FROM job WHERE isChildJob = ? AND parentId = ?"),
                    { QStringLiteral("true"), QString::number(*group.storedId) });
            for (qsizetype i = 0; i < group.children.size(); ++i) {
                const qint64 childId
                    = sql::insertOrReplace(db, QStringLiteral("job"), Job::columns(), group.children[i].toRow());
                ids.childIds.append(childId);
                // value(i) gives nothing past the end, so previousChildIds may be shorter than
                // children; the remaining children take over no history.
                const std::optional<qint64> previous = group.previousChildIds.value(i);
                if (group.storedId && previous)
                    sql::execute(
                        db, QStringLiteral("UPDATE history SET jobId = ? WHERE jobId = ?"), { childId, *previous });
            }
            Job parent = group.parent;
            // Children stored as 12 and 13 give "[12,13]", in destination order.
            parent.anotherAddTargetList = jobIdListText(ids.childIds);
            if (group.storedId) {
                parent.id = *group.storedId;
                sql::updateById(db, QStringLiteral("job"), Job::columns(), parent.toRow(), *group.storedId);
                ids.parentId = *group.storedId;
            } else {
                // An id left in the record could make the insert replace an existing row.
                parent.id.unset();
                ids.parentId = sql::insertOrReplace(db, QStringLiteral("job"), Job::columns(), parent.toRow());
            }
            for (qint64 childId : std::as_const(ids.childIds))
                sql::execute(db, QStringLiteral("UPDATE job SET parentId = ? WHERE id = ?"),
                    { QString::number(ids.parentId), childId });
        });
        return ids;
    });
}
