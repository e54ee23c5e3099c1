#pragma once

#include "model/history.h"

#include <QList>
#include <QSettings>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What a sync run under way leaves beside its "running" history row: which engine job the
// row waits for, on which engine, and, once the run has ended but its row could not be
// written, the row as it should read. A later start of the application settles a row
// whose run was cut off (the application killed mid-run) or whose update the database
// kept refusing (settleInterruptedRuns).
struct SyncRunRecord {
    struct Engine {
        QString address; // the engine's address, "http://127.0.0.1:5582"
        qint64 pid = 0; // the embedded engine's process; 0 for an engine elsewhere
        friend bool operator==(const Engine &, const Engine &) = default;
    };
    qint64 historyId = -1;
    qint64 jobId = -1;
    qint64 engineJobId = -1;
    Engine engine;
    QString database; // the database file that holds the row
    std::optional<History> closedRow;

    QString toText() const;
    // None for a text that lacks the history row or the engine job.
    static std::optional<SyncRunRecord> fromText(const QString &text);
    friend bool operator==(const SyncRunRecord &, const SyncRunRecord &) = default;
};

// The records, in the preference store that every window of the installation shares, one
// entry per history row, so that windows writing at the same time do not overwrite one
// another's.
class SyncRunRecords
{
public:
    explicit SyncRunRecords(std::function<QSettings &()> store);

    void add(const SyncRunRecord &record);
    // Keeps the closed row of a run whose update failed; nothing without a record.
    void setClosedRow(qint64 historyId, const History &row);
    void remove(qint64 historyId);
    std::optional<SyncRunRecord> find(qint64 historyId) const;
    QList<SyncRunRecord> all() const;

    // On the process's preference store.
    static std::shared_ptr<SyncRunRecords> ofProcess();

private:
    QString keyOf(qint64 historyId) const;

    std::function<QSettings &()> m_store;
};
