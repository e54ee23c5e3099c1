#pragma once

#include "model/history.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The runs of one job as the history viewer's table shows them: seven text columns and
// the Delete column. Sorting orders the rows by a column's text (an empty text first
// when ascending); rows come in the store's order until the user sorts, and a new list of
// rows (the re-read after a deletion) is shown in the order the user chose.
class HistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { startTime, elapsedTime, status, numBytes, speed, numFiles, jobType, remove, columnCount_ };
    static constexpr int kColumns = columnCount_;
    // The engine's column ids, in column order ("" for Delete).
    static QString columnId(int column);
    // The start widths and grow factors.
    static int startWidth(int column) { return column == remove ? 80 : 100; }
    static int growFactor(int column) { return column == startTime ? 2 : column == remove ? 0 : 1; }

    HistoryTableModel(bool bidirectional, QObject *parent = nullptr);

    // O(n) in the store's order, O(n log n) once sorted: one reset.
    void setRows(QList<History> rows);
    const QList<History> &rows() const { return m_rows; }
    const History *rowAt(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr; }
    // The text a row shows in a column ("" for Delete).
    QString text(const History &row, int column) const;
    // The cell's text and what else is known of the run's end (how a two-way run ended with
    // its engine, the files it kept under both names).
    QString toolTip(const History &row, int column) const;
    // The run the user tapped last, painted in `color`; none clears it.
    void setSelectedRun(std::optional<qint64> historyId, const QColor &color);
    std::optional<qint64> selectedRun() const { return m_selected; }
    // Rebuilds the header texts in the current language.
    void retranslate();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // O(n log n), texts made once per row.
    void sort(int column, Qt::SortOrder order) override;

private:
    QList<History> sortedRows(QList<History> rows) const;

    bool m_bidirectional;
    std::optional<std::pair<int, Qt::SortOrder>> m_sort;
    QList<History> m_rows;
    QStringList m_headers;
    std::optional<qint64> m_selected;
    QColor m_selectedColor;
};

// Whole hours (not wrapped at 24), minutes and seconds, each at least two digits: 3725 →
// "01:02:05", 360000 → "100:00:00".
QString formatDuration(qint64 seconds);
