#pragma once

#include "model/job_block_table_model.h"
#include "model/job_table_column.h"
#include "model/transferred_job_content.h"

#include <QList>

// The Completed table: a job row per job with finished transfers (newest first) and, under
// an expanded job, a row per finished transfer. Follows the completed-jobs list job by job.
class CompletedTableModel : public JobBlockTableModel<TransferredJobContent>
{
public:
    enum Column {
        expandColumn,
        jobColumn,
        sourceColumn,
        destinationColumn,
        statusColumn,
        startedAtColumn,
        timeSpentColumn,
        filesColumn,
        sizeColumn,
        speedColumn,
        jobIdColumn,
        deleteColumn,
        columnCount_
    };
    static const JobTableColumn &column(int column);

    CompletedTableModel(std::shared_ptr<const AppLocalizations> texts, QObject *parent = nullptr);

    // The whole list: every job's rows built and the difference applied. O(rows).
    void setEntries(const QList<TransferredJob> &entries);
    // One job's entry changed (or its registry entry did: counters, final status); rebuilds
    // that job's rows only. An entry without a block is inserted at `position`.
    void setEntry(qsizetype position, const TransferredJob &entry);
    void removeEntry(qint64 jobId) { removeJob(jobId); }

    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : columnCount_; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};
