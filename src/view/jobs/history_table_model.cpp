/*
 * Turns a list of runs into table cells, tooltips and highlight colours, and keeps the rows in the
 * order the user chose. setRows() and sort() both pass the rows through sortedRows(), so a fresh
 * read comes in with the remembered sort already applied. text() supplies both the shown cells
 * and, except for start times, the sort keys, so a change to its format also changes the order.
 * The highlighted run is remembered by id, apart from the rows.
 */
#include "view/jobs/history_table_model.h"

#include "l10n/localization_notifier.h"
#include "model/bisync_outcome.h"
#include "model/theme_color_scheme.h"
#include "util/file_size_formatter.h"

#include <algorithm>
#include <vector>

QString formatDuration(qint64 seconds)
{
    // Negative durations count as zero. 3725 seconds give "01:02:05"; hours are not wrapped into
    // days and may take more than two digits, as in "100:00:00" for 360000.
    const qint64 s = std::max<qint64>(seconds, 0);
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(s / 3600) + QLatin1Char(':') + two(s / 60 % 60) + QLatin1Char(':') + two(s % 60);
}

QString HistoryTableModel::columnId(int column)
{
    // Indexed by column like m_headers, so a new column must go into both lists at the same place.
    // The delete column has an empty id.
    static const QStringList ids { QStringLiteral("startTime"), QStringLiteral("elapsedTime"), QStringLiteral("status"),
        QStringLiteral("numBytes"), QStringLiteral("Speed"), QStringLiteral("numFiles"), QStringLiteral("jobType"),
        QString() };
    return column >= 0 && column < ids.size() ? ids[column] : QString();
}

HistoryTableModel::HistoryTableModel(bool bidirectional, QObject *parent)
    : QAbstractTableModel(parent)
    , m_bidirectional(bidirectional)
{
    retranslate();
}

void HistoryTableModel::retranslate()
{
    // The titles are the only translated texts kept here; tooltips look theirs up at each request.
    const auto t = localizationProvider().value();
    m_headers = { t->startTime(), t->timeSpent(), t->status(), t->totalSize(), t->speed(), t->files(), t->jobType(),
        t->deleteLabel() };
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void HistoryTableModel::setRows(QList<History> rows)
{
    beginResetModel();
    // m_selected is left alone, so the highlighted run stays highlighted if it is among the new
    // rows.
    m_rows = sortedRows(std::move(rows));
    endResetModel();
}

QString HistoryTableModel::text(const History &row, int column) const
{
    switch (column) {
    case startTime: return row.startTime.value().value_or(QStringLiteral("N/A"));
    case elapsedTime: {
        const std::optional<qint64> &elapsed = row.elapsedTime.value();
        // An unset duration gives "0", while a measured zero gives "00:00:00".
        return elapsed ? formatDuration(*elapsed) : QStringLiteral("0");
    }
    case status: return row.status.value().value_or(QString());
    case numBytes: return FileSizeFormatter::readableFileSize(std::int64_t(row.numBytes.valueOr(0)));
    case speed: {
        const qint64 elapsed = row.elapsedTime.valueOr(0);
        // Covers both an unset and a zero duration, which would otherwise be divided by. 10000
        // bytes in 4 seconds are formatted as 2500 bytes with "/s" added.
        if (elapsed == 0)
            return QStringLiteral("0");
        return FileSizeFormatter::readableFileSize(double(row.numBytes.valueOr(0)) / double(elapsed))
            + QStringLiteral("/s");
    }
    case numFiles: return QString::number(row.numFiles.valueOr(0));
    case jobType: return m_bidirectional ? QStringLiteral("Bisync") : QStringLiteral("Sync");
    default: return QString();
    }
}

QString HistoryTableModel::toolTip(const History &row, int column) const
{
    const History::RunNotes notes = row.runNotes();
    // The first line repeats the whole cell text, because the cell itself may be cut short with an
    // ellipsis.
    QStringList lines { text(row, column) };
    const auto t = localizationProvider().value();
    if (notes.end == History::RunEnd::stoppedWithEngine)
        lines.append(t->twoWayStoppedWithEngine());
    else if (notes.end == History::RunEnd::unknown)
        lines.append(t->twoWayEndUnknown());
    if (const QString kept = changedOnBothNote(notes.changedOnBoth); !kept.isEmpty())
        lines.append(kept);
    return lines.join(QLatin1Char('\n'));
}

int HistoryTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int HistoryTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant HistoryTableModel::data(const QModelIndex &index, int role) const
{
    const History *row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row)
        return {};
    switch (role) {
    // The delete column has neither text nor tooltip but does get the colours below, so the
    // highlight runs across the whole row.
    case Qt::DisplayRole: return index.column() == remove ? QVariant() : QVariant(text(*row, index.column()));
    case Qt::ToolTipRole: return index.column() == remove ? QVariant() : QVariant(toolTip(*row, index.column()));
    case Qt::TextAlignmentRole:
        return index.column() == startTime ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    case Qt::BackgroundRole:
        // m_selected is tested first because two empty optionals compare equal: without the test,
        // runs lacking an id would be highlighted while nothing is selected.
        return m_selected && row->id.value() == m_selected ? QVariant(m_selectedColor) : QVariant();
    case Qt::ForegroundRole:
        // On the highlight the text takes the colour that reads there.
        return m_selected && row->id.value() == m_selected ? QVariant(readableTextOn(m_selectedColor, Qt::black))
                                                           : QVariant();
    default: return {};
    }
}

void HistoryTableModel::setSelectedRun(std::optional<qint64> historyId, const QColor &color)
{
    m_selected = historyId;
    m_selectedColor = color;
    // Announces the whole table instead of searching for the rows that lost and gained the
    // highlight. An empty table has no last row to build the range from.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, kColumns - 1), { Qt::BackgroundRole });
}

QVariant HistoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return {};
    if (role == Qt::DisplayRole)
        return m_headers.value(section);
    if (role == Qt::TextAlignmentRole)
        return section == startTime ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    return {};
}

void HistoryTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0) {
        m_sort.reset(); // the rows read from now on come in the store's order
        return;
    }
    // The delete column has nothing to sort by, so the order in force stays.
    if (column >= remove)
        return;
    // Remembered before sorting, since sortedRows() reads it, both here and at the next setRows().
    m_sort = std::pair(column, order);
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_rows = sortedRows(std::move(m_rows));
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QList<History> HistoryTableModel::sortedRows(QList<History> rows) const
{
    if (!m_sort)
        return rows;
    const int column = m_sort->first;
    const Qt::SortOrder order = m_sort->second;
    // Each key is built once and paired with its row's position, so the sort compares and moves
    // these small pairs instead of formatting texts at every comparison.
    std::vector<std::pair<QString, qsizetype>> keys;
    keys.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // An unset start time sorts as the empty text, ahead of every time.
        const QString key = column == startTime ? rows[i].startTime.value().value_or(QString()) : text(rows[i], column);
        keys.emplace_back(key, i);
    }
    // Rows with equal keys keep their previous order. Descending swaps the operands rather than
    // reversing the result, so ties keep that order there too.
    std::stable_sort(keys.begin(), keys.end(), [order](const auto &a, const auto &b) {
        return order == Qt::AscendingOrder ? a.first < b.first : b.first < a.first;
    });
    QList<History> sorted;
    sorted.reserve(rows.size());
    // Each position occurs once in `keys`, so no row is moved out twice.
    for (const auto &key : keys)
        sorted.append(std::move(rows[key.second]));
    return sorted;
}
