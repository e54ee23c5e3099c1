/*
 * Turns run records into rows of the history table and back, and runs the queries on that table.
 * Reads pass SQL through selectRows, which rebuilds each row with fromRow; writes and deletes hand
 * a record or a statement to the recordColumns helpers. The notes column needs a second step, in
 * which runNotes and setRunNotes translate its text between JSON and a struct and leave defaults
 * out.
 */
#include "model/history.h"

#include "db/database.h"
#include "db/record_columns.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>

namespace
{

const QString kHistoryTable = QStringLiteral("history");
// The stored names of History::RunEnd, in its order.
const char *const kEndNames[] = { "seen", "stoppedWithEngine", "unknown" };

// Needs the open connection, so the queries below call it from inside the closure they give to
// database.run.
QList<History> selectRows(QSqlDatabase &db, const QString &statement, const QVariantList &args)
{
    QList<History> out;
    for (const QVariantMap &row : sql::select(db, statement, args))
        out.append(History::fromRow(row));
    return out;
}

} // namespace

const QStringList &History::columns()
{
    return recordColumns::names<History>();
}

QVariantMap History::toRow() const
{
    return recordColumns::toRow(*this);
}

History History::fromRow(const QVariantMap &row)
{
    return recordColumns::fromRow<History>(row);
}

QString History::toString() const
{
    return QStringLiteral("History{id: %1, jobId: %2, startTime: %3, elapsedTime: %4, status: %5, numFiles: %6, "
                          "numBytes: %7}")
        .arg(id.text(), jobId.text(), startTime.text(), elapsedTime.text(), status.text(), numFiles.text(),
            numBytes.text());
}

History::RunNotes History::runNotes() const
{
    RunNotes out;
    const std::optional<QString> &stored = notes.value();
    if (!stored)
        return out;
    // Text that is not a JSON object yields an empty object here, so unreadable notes end as the
    // defaults instead of an error.
    const QJsonObject object = QJsonDocument::fromJson(stored->toUtf8()).object();
    for (const QJsonValue &name : object.value(QStringLiteral("changedOnBoth")).toArray())
        if (name.isString())
            out.changedOnBoth.append(name.toString());
    // The index of the matching name is the enum value: "unknown" stands at index 2 and becomes
    // RunEnd(2). A missing or unlisted name matches nothing and leaves RunEnd::seen.
    const QString end = object.value(QStringLiteral("end")).toString();
    for (int i = 0; i < int(std::size(kEndNames)); ++i)
        if (end == QLatin1String(kEndNames[i]))
            out.end = RunEnd(i);
    return out;
}

void History::setRunNotes(const RunNotes &value)
{
    // Defaults are stored as no value rather than as "{}"; runNotes reads that back as the same
    // defaults.
    if (value.isEmpty()) {
        notes.set(std::nullopt);
        return;
    }
    QJsonObject object;
    if (!value.changedOnBoth.isEmpty())
        object.insert(QStringLiteral("changedOnBoth"), QJsonArray::fromStringList(value.changedOnBoth));
    // RunEnd::seen is left out because a missing "end" already reads as seen. One file a.txt with
    // stoppedWithEngine gives {"changedOnBoth":["a.txt"],"end":"stoppedWithEngine"}.
    if (value.end != RunEnd::seen)
        object.insert(QStringLiteral("end"), QLatin1String(kEndNames[int(value.end)]));
    notes = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

size_t qHash(const History &history, size_t seed)
{
    // Equal records have equal ids, so this agrees with operator==, while records differing only
    // in other fields collide. isSet() keeps an unset id apart from a stored 0.
    return qHashMulti(seed, history.id.isSet(), history.id.value().value_or(0));
}

// The queries return the database task itself: GCC 12 destroys a temporary of a
// co_await expression twice, so no closure is built inside a coroutine here.
QCoro::Task<qint64> History::insert(Database &database, History record)
{
    return recordColumns::insert(database, kHistoryTable, record);
}

QCoro::Task<> History::update(Database &database, History record)
{
    return recordColumns::update(database, kHistoryTable, record);
}

QCoro::Task<std::optional<History>> History::getHistory(Database &database, qint64 id)
{
    // The closure holds its own copy of id, since it may run after this call has returned.
    return database.run<std::optional<History>>([id](QSqlDatabase &db) {
        const auto rows = selectRows(db, QStringLiteral("SELECT * FROM history WHERE id = ?"), { id });
        return rows.isEmpty() ? std::nullopt : std::optional<History>(rows.first());
    });
}

QCoro::Task<History> History::getLatestHistoryOfJob(Database &database, qint64 jobId)
{
    return database.run<History>([jobId](QSqlDatabase &db) {
        // The id decides, not startTime: of runs 4 and 9 this picks 9 even if 4 carries the later
        // start.
        const auto rows = selectRows(
            db, QStringLiteral("SELECT * FROM history WHERE jobId = ? ORDER BY id DESC LIMIT 1"), { jobId });
        return rows.isEmpty() ? History() : rows.first();
    });
}

QCoro::Task<QList<History>> History::getHistoryOfJob(Database &database, qint64 jobId)
{
    return database.run<QList<History>>([jobId](QSqlDatabase &db) {
        // Without ORDER BY the row order is not guaranteed, so a caller that needs one must sort.
        return selectRows(db, QStringLiteral("SELECT * FROM history WHERE jobId = ?"), { jobId });
    });
}

QCoro::Task<QList<History>> History::getRunning(Database &database)
{
    return database.run<QList<History>>([](QSqlDatabase &db) {
        return selectRows(
            db, QStringLiteral("SELECT * FROM history WHERE status = ? ORDER BY id"), { QStringLiteral("running") });
    });
}

QCoro::Task<> History::remove(Database &database, qint64 id)
{
    return recordColumns::execute(database, QStringLiteral("DELETE FROM history WHERE id = ?"), { id });
}

QCoro::Task<> History::deleteAll(Database &database, qint64 jobId)
{
    return recordColumns::execute(database, QStringLiteral("DELETE FROM history WHERE jobId = ?"), { jobId });
}

QCoro::Task<> History::updateJobId(Database &database, qint64 oldJobId, qint64 newJobId)
{
    // The new id comes first because SET precedes WHERE. If newJobId already has runs, both sets
    // merge and jobId no longer separates them.
    return recordColumns::execute(
        database, QStringLiteral("UPDATE history SET jobId = ? WHERE jobId = ?"), { newJobId, oldJobId });
}
