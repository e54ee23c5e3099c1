/*
 * Supplies the cells and headers of the table of running jobs. setEntries() hands the job list and
 * the row builder to the base class; data() then reads the resulting rows, answering text, tooltip
 * and progress itself and leaving the remaining roles to the shared jobRowRole(). Queued rows and
 * rows whose figures can't be seen replace some of the usual texts. The Column enumeration ties
 * the column array, the cell texts and the headers together, so a change to it has to reach all
 * three.
 */
#include "model/transferring_table_model.h"

#include "l10n/app_localizations.h"
#include "model/job_type_icon.h"

#include <array>

namespace
{

// Looked up by position, so the entries must stand in the order of the Column enumeration: the
// seventh belongs to progressColumn, hence its progress cell.
const std::array<JobTableColumn, TransferringTableModel::columnCount_> kTransferringColumns { {
    { 50, kCellCentre, JobCellKind::expandButton },
    { 110, kCellCentre, JobCellKind::jobType },
    { 190, kCellLeft, JobCellKind::text },
    { 190, kCellLeft, JobCellKind::text },
    { 140, kCellRight, JobCellKind::text },
    { 90, kCellRight, JobCellKind::text },
    { 130, kCellLeft, JobCellKind::progress },
    { 100, kCellCentre, JobCellKind::text },
    { 80, kCellCentre, JobCellKind::text },
    { 70, kCellCentre, JobCellKind::text },
    { 70, kCellCentre, JobCellKind::cancelButton },
} };

} // namespace

const JobTableColumn &TransferringTableModel::column(int column)
{
    // at() checks the range: a number outside 0 to 10 throws std::out_of_range.
    return kTransferringColumns.at(column);
}

TransferringTableModel::TransferringTableModel(std::shared_ptr<const AppLocalizations> texts, QObject *parent)
    : JobBlockTableModel(std::move(texts), parent)
{
}

void TransferringTableModel::setEntries(const QList<JobStatsItemJobId> &entries)
{
    setBlocksOf(entries, buildTransferringRows);
}

QVariant TransferringTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const JobStatsItemContent &row = rowAt(index.row());
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Tested before figuresUnseen, so a row with both flags set reads as queued.
        if (row.queued) {
            // Nothing has moved yet, and the engine has given it no id.
            switch (c) {
            case jobColumn: return row.jobTypeName;
            case sourceColumn: return row.getSrcRemotePath();
            case destinationColumn: return row.getDstRemotePath();
            case timeLeftColumn: return texts().queued();
            default: return QString();
            }
        }
        // Replaces three columns only; the others break out and get their usual text from the
        // switch below.
        if (row.figuresUnseen) {
            // Neither a speed nor a share of the whole: nothing moves in what is shown.
            switch (c) {
            case speedColumn:
            case percentageColumn: return QString();
            case timeLeftColumn: return texts().figuresNotAvailableWhileRunning();
            default: break;
            }
        }
        // A file row leaves job type and job id blank, since its job row carries them. The expand,
        // progress and cancel columns have no text and end in the default.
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
    case Qt::ToolTipRole:
        // The tooltip is the same in every column of the row. Queued rows are left out, matching
        // the precedence in the cell texts.
        return row.figuresUnseen && !row.queued ? QVariant(texts().figuresNotAvailableWhileRunning()) : QVariant();
    // An invalid value rather than 0 keeps "not known" distinct from "nothing done yet".
    case ProgressRole: return row.figuresUnseen ? QVariant() : QVariant(row.getProgress());
    default:
        // When the shared code has no answer for a role, the view gets an invalid QVariant, which
        // Qt takes as no data.
        return jobRowRole(row, kTransferringColumns.at(c), c == jobColumn, role, getImagePathForJobType)
            .value_or(QVariant());
    }
}

QVariant TransferringTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // expandColumn has no case of its own, so its header text is empty.
    return jobTableHeader(
        section, columnCount_, orientation, role, texts(), [](const AppLocalizations &texts, int column) {
            switch (column) {
            case jobColumn: return texts.job();
            case sourceColumn: return texts.source();
            case destinationColumn: return texts.destination();
            case receivedSizeColumn: return texts.receivedSize();
            case speedColumn: return texts.speed();
            case progressColumn: return texts.progress();
            case percentageColumn: return texts.percentage();
            case timeLeftColumn: return texts.timeLeft();
            case jobIdColumn: return texts.jobId();
            case cancelColumn: return texts.cancel();
            default: return QString();
            }
        });
}
