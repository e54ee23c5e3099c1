/*
 * Feeds the Completed table from the list of transferred jobs. buildCompletedRows turns an entry
 * into its block of rows, the base class stores the blocks by job id, and data() and headerData()
 * answer the view from them. The Column enum ties it together: the column table, the cell texts
 * and the titles all go by its numbers.
 */
#include "model/completed_table_model.h"

#include "l10n/app_localizations.h"
#include "model/job_type_icon.h"

#include <array>

namespace
{

// One entry per Column value, in the enum's order, since entries are looked up by number: the
// selectableText entry at index 4 is statusColumn. A column added or moved in the enum has to be
// added or moved here as well.
const std::array<JobTableColumn, CompletedTableModel::columnCount_> kCompletedColumns { {
    { 50, kCellCentre, JobCellKind::expandButton, false },
    { 110, kCellCentre, JobCellKind::jobType },
    { 200, kCellLeft, JobCellKind::text },
    { 200, kCellLeft, JobCellKind::text },
    { 100, kCellCentre, JobCellKind::selectableText },
    { 165, kCellCentre, JobCellKind::text },
    { 110, kCellCentre, JobCellKind::text },
    { 80, kCellRight, JobCellKind::text },
    { 90, kCellRight, JobCellKind::text },
    { 100, kCellRight, JobCellKind::text },
    { 75, kCellCentre, JobCellKind::text },
    { 70, kCellCentre, JobCellKind::deleteButton },
} };

} // namespace

const JobTableColumn &CompletedTableModel::column(int column)
{
    // at() throws std::out_of_range for a number outside the table, columnCount_ included.
    return kCompletedColumns.at(column);
}

CompletedTableModel::CompletedTableModel(std::shared_ptr<const AppLocalizations> texts, QObject *parent)
    : JobBlockTableModel(std::move(texts), parent)
{
}

void CompletedTableModel::setEntries(const QList<TransferredJob> &entries)
{
    setBlocksOf(entries, buildCompletedRows);
}

void CompletedTableModel::setEntry(qsizetype position, const TransferredJob &entry)
{
    // A job that already has a block is updated where it stands and `position` goes unused; it
    // matters only for a new block.
    if (hasJob(entry.jobId))
        updateJob(entry.jobId, buildCompletedRows(entry));
    else
        insertJob(position, entry.jobId, buildCompletedRows(entry));
}

QVariant CompletedTableModel::data(const QModelIndex &index, int role) const
{
    // Refuses an index whose row no longer exists, for instance one kept from before rows were
    // removed.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TransferredJobContent &row = rowAt(index.row());
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (c) {
        // Rows of single transfers leave the job type blank, and the job id below, so that only
        // the job's own row shows them.
        case jobColumn: return row.isChild ? QString() : row.jobTypeName;
        case sourceColumn: return row.getSrcRemotePath();
        case destinationColumn: return row.getDstRemotePath();
        case statusColumn: return row.statusText();
        case startedAtColumn: return row.getFormattedStartTime();
        case timeSpentColumn: return row.elapsedTime();
        case filesColumn: return row.getFiles();
        case sizeColumn: return row.displaySize();
        case speedColumn: return row.displaySpeed();
        case jobIdColumn: return row.isChild ? QString() : QString::number(row.engineJobId);
        // The expand and delete columns hold buttons and have no text.
        default: return {};
        }
    case FullTextRole: return c == statusColumn ? row.statusToolTip() : QVariant();
    default:
        // The other roles depend on the column's entry in the table above; a role that jobRowRole
        // does not answer becomes an invalid QVariant, which Qt reads as "no data".
        return jobRowRole(row, kCompletedColumns.at(c), c == jobColumn, role, getImagePathForJobType)
            .value_or(QVariant());
    }
}

QVariant CompletedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return jobTableHeader(
        section, columnCount_, orientation, role, texts(), [](const AppLocalizations &texts, int column) {
            switch (column) {
            case jobColumn: return texts.job();
            case sourceColumn: return texts.source();
            case destinationColumn: return texts.destination();
            case statusColumn: return texts.status();
            case startedAtColumn: return texts.startedAt();
            case timeSpentColumn: return texts.timeSpent();
            case filesColumn: return texts.files();
            case sizeColumn: return texts.size();
            case speedColumn: return texts.speed();
            case jobIdColumn: return texts.jobId();
            case deleteColumn: return texts.deleteLabel();
            // Reached for expandColumn, whose header stays empty.
            default: return QString();
            }
        });
}
