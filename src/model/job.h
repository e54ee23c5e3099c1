#pragma once

#include "db/column_field.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoroTask>

class Database;

// A saved sync job, one row of the table "job". A new record has no field set; queries
// write only the fields that are set. The job editor decides what the texts hold.
struct Job {
    static constexpr qint64 kOneWaySync = 7;
    static constexpr qint64 kBidirectionalSync = 8;

    ColumnField<qint64> id;
    ColumnField<QString> title;
    ColumnField<qint64> type;
    ColumnField<QString> lastUpdated; // local "yyyy-MM-dd HH:mm:ss"
    ColumnField<QString> lastExecution; // local "yyyy-MM-dd HH:mm:ss"
    ColumnField<QString> created; // local "yyyy-MM-dd HH:mm:ss"
    ColumnField<QString> srcRemote;
    ColumnField<QString> srcPath;
    ColumnField<QString> dstRemote;
    ColumnField<QString> dstPath;
    ColumnField<QString> configJson;
    ColumnField<QString> anotherAddTargetList; // JSON array of child job ids
    ColumnField<QString> isChildJob; // "true" or "false"
    ColumnField<QString> parentId; // decimal text
    ColumnField<QString> connectionName;

    // The columns in table order, each as (name, field): the record's one column mapping.
    template <typename Self, typename F> static void forEachColumn(Self &record, F &&f)
    {
        f("id", record.id);
        f("title", record.title);
        f("type", record.type);
        f("lastUpdated", record.lastUpdated);
        f("lastExecution", record.lastExecution);
        f("created", record.created);
        f("srcRemote", record.srcRemote);
        f("srcPath", record.srcPath);
        f("dstRemote", record.dstRemote);
        f("dstPath", record.dstPath);
        f("configJson", record.configJson);
        f("anotherAddTargetList", record.anotherAddTargetList);
        f("isChildJob", record.isChildJob);
        f("parentId", record.parentId);
        f("connectionName", record.connectionName);
    }

    static const QStringList &columns();
    // The set fields only.
    QVariantMap toRow() const;
    // Every column present sets its field; missing ones stay unset.
    static Job fromRow(const QVariantMap &row);
    QString toString() const;

    friend bool operator==(const Job &, const Job &) = default;

    // Every query runs on the thread of the database it is given, in the order issued; a
    // failing statement throws DatabaseError to the awaiting caller.
    static QCoro::Task<Job> get(Database &database, qint64 id); // no field set when there is no such row
    static QCoro::Task<QList<Job>> getAll(Database &database);
    static QCoro::Task<qint64> insert(Database &database, Job job); // replaces a row that conflicts; the new id
    static QCoro::Task<> update(Database &database, Job job); // the set fields, where id is the job's id
    static QCoro::Task<> remove(Database &database, qint64 id);
    // Deletes the jobs and every run of theirs in one transaction: a database that refuses
    // any of it is left as it was.
    static QCoro::Task<> removeWithHistory(Database &database, QList<qint64> ids);
    static QCoro::Task<> updateParentId(Database &database, qint64 jobId, qint64 parentId);
    static QCoro::Task<> deleteChildJobs(Database &database, qint64 parentId);
    static QCoro::Task<> deleteJobByConnectionName(Database &database, QString name);
    static QCoro::Task<> updateConnectionName(Database &database, QString oldName, QString newName);
};

// By id only.
size_t qHash(const Job &job, size_t seed = 0);
