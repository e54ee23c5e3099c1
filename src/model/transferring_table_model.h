#pragma once

#include "model/job_block_table_model.h"
#include "model/job_stats_item_content.h"
#include "model/job_table_column.h"

#include <QList>

// The Transferring table: a job row per running job and, under an expanded job, a row per
// file in transfer. setEntries() takes the running-jobs list and reports only what changed.
class TransferringTableModel : public JobBlockTableModel<JobStatsItemContent>
{
public:
    enum Column {
        expandColumn,
        jobColumn,
        sourceColumn,
        destinationColumn,
        receivedSizeColumn,
        speedColumn,
        progressColumn,
        percentageColumn,
        timeLeftColumn,
        jobIdColumn,
        cancelColumn,
        columnCount_
    };
    static const JobTableColumn &column(int column);

    TransferringTableModel(std::shared_ptr<const AppLocalizations> texts, QObject *parent = nullptr);

    // Builds every job's rows (sampling each job's speed once) and applies the difference.
    void setEntries(const QList<JobStatsItemJobId> &entries);

    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : columnCount_; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};
