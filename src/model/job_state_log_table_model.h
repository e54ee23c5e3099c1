#pragma once

#include "model/job_state_log_item.h"
#include "model/job_table_column.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>

#include <memory>

class AppLocalizations;

// "2024-03-05 14:07:09.123" in local time.
QString logTimeText(const QDateTime &timestamp);
// The Message cell: "<job type> request completed successfully." for a success, the
// failure text of the same form otherwise.
QString logMessageText(const JobStateLogItem &item, const AppLocalizations &texts);

// The Log table: one row per job-state log entry, newest first. New entries arrive at the
// front as row insertions and a cleared log as one removal, so a sorted view re-sorts only
// what came.
class JobStateLogTableModel : public QAbstractTableModel
{
public:
    enum Column { timeColumn, eventTypeColumn, jobTypeColumn, messageColumn, detailsColumn, columnCount_ };
    static const JobTableColumn &column(int column);

    // The header titles and the Message cells come from `texts`; the owner hands in a new
    // catalogue on a switch of language (setTexts).
    JobStateLogTableModel(std::shared_ptr<const AppLocalizations> texts, QObject *parent = nullptr);
    void setTexts(std::shared_ptr<const AppLocalizations> texts);

    // The log as it now stands. Entries put in front of the shown ones are inserted; a list
    // that is not the shown one with entries in front is reset. O(new entries).
    void setLog(const QList<JobStateLogItem> &log);
    const QList<JobStateLogItem> &rows() const { return m_rows; }
    int resetCount() const { return m_resetCount; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : columnCount_; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const AppLocalizations> m_texts;
    QList<JobStateLogItem> m_rows;
    int m_resetCount = 0;
};
