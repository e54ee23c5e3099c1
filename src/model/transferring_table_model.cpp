#include "model/transferring_table_model.h"

#include "l10n/localization_notifier.h"
#include "model/job_type_icon.h"

#include <array>

namespace
{

constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

const std::array<JobTableColumn, TransferringTableModel::columnCount_> kColumns { {
    { 50, kCentre, JobCellKind::expandButton },
    { 110, kCentre, JobCellKind::jobType },
    { 190, kLeft, JobCellKind::text },
    { 190, kLeft, JobCellKind::text },
    { 140, kRight, JobCellKind::text },
    { 90, kRight, JobCellKind::text },
    { 130, kLeft, JobCellKind::progress },
    { 100, kCentre, JobCellKind::text },
    { 80, kCentre, JobCellKind::text },
    { 70, kCentre, JobCellKind::text },
    { 70, kCentre, JobCellKind::cancelButton },
} };

} // namespace

const JobTableColumn &TransferringTableModel::column(int column)
{
    return kColumns.at(column);
}

TransferringTableModel::TransferringTableModel(QObject *parent)
    : JobBlockTableModel(parent)
{
    connect(&localizationProvider(), &LocalizationNotifier::changed, this,
        [this] { Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1); });
}

void TransferringTableModel::setEntries(const QList<JobStatsItemJobId> &entries)
{
    QList<std::pair<qint64, QList<JobStatsItemContent>>> blocks;
    blocks.reserve(entries.size());
    for (const JobStatsItemJobId &entry : entries)
        blocks.append({ entry.jobId, buildTransferringRows(entry) });
    setBlocks(std::move(blocks));
}

QVariant TransferringTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const JobStatsItemContent &row = rowAt(index.row());
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        case jobColumn: return row.isChild ? QString() : row.jobTypeName;
        case sourceColumn: return row.getSrcRemotePath();
        case destinationColumn: return row.getDstRemotePath();
        case receivedSizeColumn: return row.receivedOfTotal();
        case speedColumn: return row.displaySpeed();
        case percentageColumn: return row.displayPercentage();
        case timeLeftColumn: return row.getRemainingTime();
        case jobIdColumn: return row.isChild ? QString() : QString::number(row.jobId);
        default: return {};
        }
    case Qt::TextAlignmentRole: return int(kColumns.at(c).alignment);
    case CellKindRole: {
        const JobCellKind kind = kColumns.at(c).kind;
        const bool jobRowOnly
            = kind == JobCellKind::expandButton || kind == JobCellKind::jobType || kind == JobCellKind::cancelButton;
        return int(row.isChild && jobRowOnly ? JobCellKind::empty : kind);
    }
    case JobIdRole: return row.jobId;
    case IsChildRole: return row.isChild;
    case ExpandedRole: return row.expanded;
    case ProgressRole: return row.getProgress();
    case IconRole: return c == jobColumn && !row.isChild ? getImagePathForJobType(row.jobTypeName) : QVariant();
    default: return {};
    }
}

QVariant TransferringTableModel::headerData(int section, Qt::Orientation orientation, int role) const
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
    case receivedSizeColumn: return texts->receivedSize();
    case speedColumn: return texts->speed();
    case progressColumn: return texts->progress();
    case percentageColumn: return texts->percentage();
    case timeLeftColumn: return texts->timeLeft();
    case jobIdColumn: return texts->jobId();
    case cancelColumn: return texts->cancel();
    default: return QString();
    }
}
