#include "model/completed_table_model.h"

#include "l10n/localization_notifier.h"
#include "model/job_type_icon.h"

#include <array>

namespace
{

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

const std::array<JobTableColumn, CompletedTableModel::columnCount_> kColumns { {
    { 50, kCentre, JobCellKind::expandButton, false },
    { 110, kCentre, JobCellKind::jobType },
    { 200, kLeft, JobCellKind::text },
    { 200, kLeft, JobCellKind::text },
    { 100, kCentre, JobCellKind::selectableText },
    { 165, kCentre, JobCellKind::text },
    { 110, kCentre, JobCellKind::text },
    { 80, kRight, JobCellKind::text },
    { 90, kRight, JobCellKind::text },
    { 100, kRight, JobCellKind::text },
    { 75, kCentre, JobCellKind::text },
    { 70, kCentre, JobCellKind::deleteButton },
} };

} // namespace

const JobTableColumn &CompletedTableModel::column(int column)
{
    return kColumns.at(column);
}

CompletedTableModel::CompletedTableModel(QObject *parent)
    : JobBlockTableModel(parent)
{
    connect(&localizationProvider(), &LocalizationNotifier::changed, this,
        [this] { Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1); });
}

void CompletedTableModel::setEntries(const QList<TransferredJob> &entries)
{
    QList<std::pair<qint64, QList<TransferredJobContent>>> blocks;
    blocks.reserve(entries.size());
    for (const TransferredJob &entry : entries)
        blocks.append({ entry.jobId, buildCompletedRows(entry) });
    setBlocks(std::move(blocks));
}

void CompletedTableModel::setEntry(qsizetype position, const TransferredJob &entry)
{
    if (hasJob(entry.jobId))
        updateJob(entry.jobId, buildCompletedRows(entry));
    else
        insertJob(position, entry.jobId, buildCompletedRows(entry));
}

QVariant CompletedTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TransferredJobContent &row = rowAt(index.row());
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        case jobColumn: return row.isChild ? QString() : row.jobTypeName;
        case sourceColumn: return row.getSrcRemotePath();
        case destinationColumn: return row.getDstRemotePath();
        case statusColumn: return row.statusText();
        case startedAtColumn: return row.getFormattedStartTime();
        case timeSpentColumn: return row.elapsedTime();
        case filesColumn: return row.getFiles();
        case sizeColumn: return row.displaySize();
        case speedColumn: return row.displaySpeed();
        case jobIdColumn: return row.isChild ? QString() : QString::number(row.jobId);
        default: return {};
        }
    case Qt::TextAlignmentRole: return int(kColumns.at(c).alignment);
    case CellKindRole: {
        const JobCellKind kind = kColumns.at(c).kind;
        const bool jobRowOnly
            = kind == JobCellKind::expandButton || kind == JobCellKind::jobType || kind == JobCellKind::deleteButton;
        return int(row.isChild && jobRowOnly ? JobCellKind::empty : kind);
    }
    case FullTextRole: return c == statusColumn ? row.statusToolTip() : QVariant();
    case JobIdRole: return row.jobId;
    case IsChildRole: return row.isChild;
    case ExpandedRole: return row.expanded;
    case IconRole: return c == jobColumn && !row.isChild ? getImagePathForJobType(row.jobTypeName) : QVariant();
    default: return {};
    }
}

QVariant CompletedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount_)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    const auto texts = localizationProvider().value();
    switch (section) {
    case jobColumn: return texts->job();
    case sourceColumn: return texts->source();
    case destinationColumn: return texts->destination();
    case statusColumn: return texts->status();
    case startedAtColumn: return texts->startedAt();
    case timeSpentColumn: return texts->timeSpent();
    case filesColumn: return texts->files();
    case sizeColumn: return texts->size();
    case speedColumn: return texts->speed();
    case jobIdColumn: return texts->jobId();
    case deleteColumn: return texts->deleteLabel();
    default: return QString();
    }
}
