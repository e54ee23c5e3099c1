#pragma once

#include "db/column_field.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

class Database;

// One run of a saved job, one row of the table "history". A new record has no field set.
struct History {
    ColumnField<qint64> id;
    ColumnField<qint64> jobId;
    ColumnField<QString> startTime; // ISO-8601 local time
    ColumnField<qint64> elapsedTime; // whole seconds
    ColumnField<QString> status; // "running", "completed" or "error"
    ColumnField<qint64> numFiles;
    ColumnField<qint64> numBytes;
    // What else is known of the run's end, as a JSON object (RunNotes); nothing when there is
    // nothing to add.
    ColumnField<QString> notes;

    enum class RunEnd {
        seen, // the engine said how it ended
        stoppedWithEngine, // its engine ended, and the run's own process was ended with it
        unknown, // its engine lost it, and its own process may still run where it runs
    };
    struct RunNotes {
        // A two-way run's files changed on both sides, which the engine kept under both names.
        QStringList changedOnBoth;
        RunEnd end = RunEnd::seen;
        bool isEmpty() const { return changedOnBoth.isEmpty() && end == RunEnd::seen; }
        friend bool operator==(const RunNotes &, const RunNotes &) = default;
    };

    // The columns in table order, each as (name, field): the record's one column mapping.
    template <typename Self, typename F> static void forEachColumn(Self &record, F &&f)
    {
        f("id", record.id);
        f("jobId", record.jobId);
        f("startTime", record.startTime);
        f("elapsedTime", record.elapsedTime);
        f("status", record.status);
        f("numFiles", record.numFiles);
        f("numBytes", record.numBytes);
        f("notes", record.notes);
    }

    static const QStringList &columns();
    QVariantMap toRow() const;
    static History fromRow(const QVariantMap &row);
    QString toString() const;
    // What `notes` holds; nothing of what cannot be read.
    RunNotes runNotes() const;
    void setRunNotes(const RunNotes &value);

    friend bool operator==(const History &, const History &) = default;

    static QCoro::Task<qint64> insert(Database &database, History record);
    static QCoro::Task<> update(Database &database, History record);
    static QCoro::Task<std::optional<History>> getHistory(Database &database, qint64 id);
    // The run with the highest id; no field set when the job has none.
    static QCoro::Task<History> getLatestHistoryOfJob(Database &database, qint64 jobId);
    static QCoro::Task<QList<History>> getHistoryOfJob(Database &database, qint64 jobId);
    // Every row whose status is "running", oldest first.
    static QCoro::Task<QList<History>> getRunning(Database &database);
    static QCoro::Task<> remove(Database &database, qint64 id);
    static QCoro::Task<> deleteAll(Database &database, qint64 jobId);
    static QCoro::Task<> updateJobId(Database &database, qint64 oldJobId, qint64 newJobId);
};

size_t qHash(const History &history, size_t seed = 0);
