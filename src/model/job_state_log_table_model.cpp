/*
 * Serves the job-state log to Qt views as a five-column table. The owner hands the whole log to
 * setLog, which compares it with the rows already shown and announces a removal, an insertion at
 * the front or a reset. Message texts and formatted times are not stored: data() makes them on
 * request from the entry and the catalogue in m_texts, so a language switch through setTexts
 * leaves the rows alone.
 */
#include "model/job_state_log_table_model.h"

#include "l10n/app_localizations.h"

#include <array>

namespace
{

// Indexed by the Column enum, so the order must follow it: time, event type, job type, message,
// details.
const std::array<JobTableColumn, JobStateLogTableModel::columnCount_> kLogColumns { {
    { 220, kCellLeft, JobCellKind::text },
    { 100, kCellCentre, JobCellKind::text },
    { 120, kCellCentre, JobCellKind::text },
    { 350, kCellCentre, JobCellKind::selectableText },
    { 100, kCellLeft, JobCellKind::selectableText, true, true },
} };

bool sameEntry(const JobStateLogItem &a, const JobStateLogItem &b)
{
    return a.timestamp == b.timestamp && a.eventType == b.eventType && a.jobType == b.jobType
        && a.operationStatus == b.operationStatus && a.details == b.details;
}

} // namespace

QString logTimeText(const QDateTime &timestamp)
{
    // QDateTime counts milliseconds, so the microseconds that would follow are always 0
    // and, as for any entry without them, not written.
    return timestamp.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString logMessageText(const JobStateLogItem &item, const AppLocalizations &texts)
{
    return item.operationStatus == OperationStatus::success ? texts.operationSuccess(item.jobType)
                                                            : texts.operationFailed(item.jobType);
}

const JobTableColumn &JobStateLogTableModel::column(int column)
{
    return kLogColumns.at(column);
}

JobStateLogTableModel::JobStateLogTableModel(std::shared_ptr<const AppLocalizations> texts, QObject *parent)
    : QAbstractTableModel(parent)
    , m_texts(std::move(texts))
{
}

void JobStateLogTableModel::setTexts(std::shared_ptr<const AppLocalizations> texts)
{
    // The catalogue is swapped before the signals, because a view may call headerData() or data()
    // while handling them and must then meet the new language.
    m_texts = std::move(texts);
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1);
    // Without rows the last index would be row -1, so no change is announced.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, messageColumn), index(int(m_rows.size()) - 1, messageColumn));
}

void JobStateLogTableModel::setLog(const QList<JobStateLogItem> &log)
{
    if (log.isEmpty()) {
        if (m_rows.isEmpty())
            return;
        // The range is taken from the old row count, before the list is cleared.
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
        return;
    }
    // The log only grows at its front: the shown rows are the new list's tail.
    const qsizetype added = log.size() - m_rows.size();
    // Only the two ends are compared, so the cost does not grow with the log. With 3 rows shown
    // and 5 in the new list, added is 2: log.at(2) must equal the first shown row, and the last
    // entries must match. A shorter list makes added negative and is never indexed with it.
    const bool prepended = added >= 0
        && (m_rows.isEmpty() || (sameEntry(log.at(added), m_rows.first()) && sameEntry(log.last(), m_rows.last())));
    if (!prepended) {
        beginResetModel();
        ++m_resetCount;
        m_rows = log;
        endResetModel();
        return;
    }
    if (added == 0)
        return;
    // Two new entries are announced as rows 0 to 1, and the shown ones move down by two.
    beginInsertRows({}, 0, int(added) - 1);
    m_rows = log;
    endInsertRows();
}

QVariant JobStateLogTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const JobStateLogItem &item = m_rows.at(index.row());
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case FullTextRole:
        // The full text is offered for the message and details columns alone, the two of
        // selectableText kind.
        if (role == FullTextRole && kLogColumns.at(c).kind != JobCellKind::selectableText)
            return {};
        switch (c) {
        case timeColumn: return logTimeText(item.timestamp);
        case eventTypeColumn: return item.eventType;
        case jobTypeColumn: return item.jobType;
        case messageColumn: return logMessageText(item, *m_texts);
        case detailsColumn: return item.details;
        default: return {};
        }
    case Qt::TextAlignmentRole: return int(kLogColumns.at(c).alignment);
    case CellKindRole: return int(kLogColumns.at(c).kind);
    // Time sorts by its number of milliseconds; the other columns give no sort value.
    case SortRole: return c == timeColumn ? QVariant(item.timestamp.toMSecsSinceEpoch()) : QVariant();
    default: return {};
    }
}

QVariant JobStateLogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return jobTableHeader(
        section, columnCount_, orientation, role, *m_texts, [](const AppLocalizations &texts, int column) {
            switch (column) {
            case timeColumn: return texts.time();
            case eventTypeColumn: return texts.eventType();
            case jobTypeColumn: return texts.jobType();
            case messageColumn: return texts.message();
            case detailsColumn: return texts.details();
            default: return QString();
            }
        });
}
