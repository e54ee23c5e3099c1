#pragma once

#include "model/job.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>

struct JobManagerState;

// The job manager's rows: the saved parent jobs of one connection, each expanded parent
// followed by its child jobs, in seven columns. The expand, job name and history cells
// are drawn by the table (JobListTable) from the roles below.
//
// Sorting: Last execution and Created At order the jobs by their text (an unset value first
// when ascending); Job Name, Source and Destination hold every job equal, so the rows keep
// the store's order. A parent moves with its child rows below it. The sort holds for later
// rows until another column is sorted.
class JobListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { expand, jobName, source, destination, lastExecution, created, history, columnCount_ };
    static constexpr int kColumns = columnCount_;

    enum Role {
        // ExpandState of the row's expand cell.
        ExpandStateRole = Qt::UserRole + 1,
        // The remote names of the job name cell's icons: source, destination, then each
        // child's destination ("" for an unset remote); empty for a row without the cell.
        EndpointRemotesRole,
        // The job's type (7 one-way, 8 bidirectional), for the arrow between the icons.
        JobTypeRole,
        JobIdRole,
    };
    enum class ExpandState { none, expand, collapse };

    static int columnWidth(int column);
    static bool isSortable(int column)
    {
        return column == jobName || column == source || column == destination || column == lastExecution
            || column == created;
    }
    // The column ids of the rows' fields ("" for the expand and history columns).
    static QString columnId(int column);

    explicit JobListModel(QObject *parent = nullptr);

    // The state's rows as shown, with their expansion and endpoints. When the same jobs are
    // shown in the same order, their cells are updated in place (a finished run's Last
    // execution) and the view keeps its scroll position; otherwise one reset. O(rows).
    void setRows(const JobManagerState &state);
    int rowOf(qint64 jobId) const { return m_rowOfId.value(jobId, -1); }
    const Job *rowAt(int row) const { return row >= 0 && row < m_rows.size() ? &jobOf(m_rows[row]) : nullptr; }
    QList<Job> rows() const;
    // The row of this job id is painted in `color`.
    void setSelectedJobId(qint64 jobId, const QColor &color);
    // Rebuilds the header texts in the current language.
    void retranslate();
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // O(n log n) over the parents.
    void sort(int column, Qt::SortOrder order) override;

private:
    struct Row {
        int index = 0; // in m_jobs
        ExpandState expand = ExpandState::none;
        QStringList endpointRemotes;
        bool isChild = false;
    };
    const Job &jobOf(const Row &row) const { return m_jobs.at(row.index); }
    QString text(const Row &row, int column) const;
    // The rows of `jobs` in the store's order, sorted by the current sort column.
    QList<Row> sorted(const QList<Job> &jobs, QList<Row> rows) const;
    void reindex();

    QList<Job> m_jobs; // the state's rows, in the store's order
    QList<Row> m_rows; // as shown
    QHash<qint64, int> m_rowOfId;
    QStringList m_headers;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QList<Row> m_storeOrder;
    qint64 m_selectedJobId = -1;
    QColor m_selectedColor;
};
