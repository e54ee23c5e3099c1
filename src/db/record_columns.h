#pragma once

#include "db/column_field.h"
#include "db/database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <QCoroTask>

// The one mapping between a record of the local database and the columns of its table. A
// record lists its fields once, in table order, as `Record::forEachColumn(record, f)`, which
// calls f(name, field) for each ColumnField; this gives it its column names, its row form
// and its row reading, and the insert and update of its set fields.
namespace recordColumns
{

template <typename Record> const QStringList &names()
{
    static const QStringList out = [] {
        QStringList list;
        Record record;
        Record::forEachColumn(record, [&](const char *name, auto &) { list.append(QString::fromLatin1(name)); });
        return list;
    }();
    return out;
}

// The set fields only: an unset field is left out of inserts and updates.
template <typename Record> QVariantMap toRow(const Record &record)
{
    QVariantMap row;
    Record::forEachColumn(record, [&](const char *name, const auto &field) {
        if (field.isSet())
            row.insert(QString::fromLatin1(name), field.toVariant());
    });
    return row;
}

// Every column present sets its field; missing ones stay unset.
template <typename Record> Record fromRow(const QVariantMap &row)
{
    Record record;
    Record::forEachColumn(record, [&](const char *name, auto &field) {
        const auto it = row.constFind(QString::fromLatin1(name));
        if (it != row.constEnd())
            field.setFromVariant(*it);
    });
    return record;
}

// These return the database task itself rather than awaiting it: GCC 12 destroys a
// temporary of a co_await expression twice, so no closure is built inside a coroutine.

// Inserts the set fields, replacing a row that conflicts; completes with the new id.
template <typename Record> QCoro::Task<qint64> insert(Database &database, const QString &table, const Record &record)
{
    return database.run<qint64>([table, row = toRow(record)](QSqlDatabase &db) {
        return sql::insertOrReplace(db, table, names<Record>(), row);
    });
}

// Writes the set fields into the row whose id is the record's.
template <typename Record> QCoro::Task<> update(Database &database, const QString &table, const Record &record)
{
    return database.run<void>([table, row = toRow(record), id = record.id.toVariant()](
                                  QSqlDatabase &db) { sql::updateById(db, table, names<Record>(), row, id); });
}

inline QCoro::Task<> execute(Database &database, const QString &statement, const QVariantList &args)
{
    return database.run<void>([statement, args](QSqlDatabase &db) { sql::execute(db, statement, args); });
}

} // namespace recordColumns
