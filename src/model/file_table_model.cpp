/*
 * Feeds a Qt view from two lists of the same entries: the display order with the synthetic row in
 * front, and the listing's own order, from which re-sorts start. A new listing goes through
 * setListing to setOrderedListing, which counts, swaps both lists and prunes the selection; a
 * re-sort ends in showOrderedRows, which swaps the display order alone. Clicks, keys and check
 * boxes change the model's own selection and then report it through the two notify methods. Code
 * that replaces the display order must also clear the row index, which rowOf rebuilds on demand.
 */
#include "model/file_table_model.h"

#include "l10n/app_localizations.h"
#include "model/file_type_display.h"
#include "util/engine_paths.h"
#include "util/file_size_formatter.h"

#include <QDateTime>
#include <QThreadPool>

#include <utility>

namespace
{

bool isSyntheticName(const QString &name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}

// Big listings go away on a worker: a hundred thousand items take the GUI thread tens of
// milliseconds to free. Their texts are shared with nothing the GUI thread changes.
void releaseRows(FileItemList rows)
{
    // Below this count the by-value parameter is freed on return, in the calling thread; from
    // 10,000 entries on, a pool job owns the list and drops it.
    constexpr qsizetype kReleaseOffThreadFrom = 10000;
    if (rows.size() < kReleaseOffThreadFrom)
        return;
    QThreadPool::globalInstance()->start([rows = std::move(rows)]() mutable { rows.clear(); });
}

} // namespace

FileTableModel::FileTableModel(std::shared_ptr<const AppLocalizations> texts, QObject *parent)
    : QAbstractTableModel(parent)
{
    setTexts(std::move(texts));
}

FileItemPtr FileTableModel::makeSyntheticRow(const FileItem &currentFolder)
{
    const bool root = currentFolder.Path.isEmpty();
    return FileItem::create(QString(), true, QString(), QString(), root ? QStringLiteral(".") : QStringLiteral(".."),
        enginePaths::getParentPath(currentFolder.Path), -1, currentFolder.Remote);
}

void FileTableModel::setListing(FileItemPtr currentFolder, FileItemList entries, std::optional<FileSort> sort)
{
    FileItemList rows = entries;
    sortFileItems(rows, sort, makeSyntheticRow(*currentFolder));
    setOrderedListing(std::move(currentFolder), std::move(rows), std::move(entries));
}

void FileTableModel::setOrderedListing(FileItemPtr currentFolder, FileItemList rows, FileItemList listingOrder)
{
    qint64 files = 0, folders = 0, total = 0;
    // Row 0 is the synthetic row, which is a folder itself and would add one to the folder count.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const FileItem &item = *rows.at(i);
        if (item.IsDir) {
            ++folders;
        } else {
            ++files;
            total += item.Size;
        }
    }
    beginResetModel();
    m_currentFolder = std::move(currentFolder);
    std::swap(m_rows, rows);
    releaseRows(std::move(rows));
    std::swap(m_listingOrder, listingOrder);
    releaseRows(std::move(listingOrder));
    // Must be empty before the rowOf calls below: rowOf rebuilds it from the new rows only when it
    // finds it empty, otherwise entries that are gone would still seem shown.
    m_rowIndex.clear();
    m_numFiles = files;
    m_numFolders = folders;
    m_totalSize = total;
    if (!m_selection.isEmpty()) {
        // Keep what is still shown, in selection order: a sort reorders the same objects.
        FileItemList kept;
        for (const FileItemPtr &item : m_selection.items())
            if (rowOf(item.get()) >= 0)
                kept.append(item);
        m_selection.assign(kept);
    }
    endResetModel();
    // Emitted even when the selection is unchanged, and after the reset ends, so that listeners
    // read the new rows and counts.
    Q_EMIT selectionChanged();
}

void FileTableModel::sortShownRows(std::optional<FileSort> sort)
{
    if (m_rows.isEmpty() || !isSyntheticName(m_rows.constFirst()->Name))
        return;
    FileItemList rows = m_listingOrder;
    // The synthetic row shown now is reused as the leading entry, because showOrderedRows accepts
    // the result only if it starts with that very object.
    sortFileItems(rows, sort, m_rows.constFirst());
    showOrderedRows(std::move(rows));
}

void FileTableModel::showOrderedRows(FileItemList rows)
{
    // Drops a result sorted for another listing: the count must match and the first entry must be
    // the same object, not just another row named "..". The entries behind it are not compared, so
    // callers must pass the same ones.
    if (m_rows.isEmpty() || !isSyntheticName(m_rows.constFirst()->Name) || rows.size() != m_rows.size()
        || rows.constFirst() != m_rows.constFirst())
        return;
    beginResetModel();
    std::swap(m_rows, rows);
    // The list shown until now goes on a worker: freeing 100,000 entries' references is a
    // write far off in memory for each.
    releaseRows(std::move(rows));
    m_rowIndex.clear();
    endResetModel();
}

void FileTableModel::clearRows()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    releaseRows(std::exchange(m_rows, {}));
    releaseRows(std::exchange(m_listingOrder, {}));
    m_rowIndex.clear();
    endResetModel();
}

FileItemList FileTableModel::entriesWithoutSyntheticRow() const
{
    FileItemList entries = m_rows;
    if (!entries.isEmpty() && isSyntheticName(entries.constFirst()->Name))
        entries.removeFirst();
    return entries;
}

FileItemPtr FileTableModel::itemAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row] : nullptr;
}

int FileTableModel::rowOf(const FileItem *item) const
{
    // An empty index means not built yet, so the first lookup after a change of rows costs O(n)
    // and later ones are a single hash lookup. With the rows "..", a, b it maps a to 1 and b to 2.
    if (m_rowIndex.isEmpty() && !m_rows.isEmpty()) {
        m_rowIndex.reserve(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            m_rowIndex.insert(m_rows[i].get(), i);
    }
    return m_rowIndex.value(item, -1);
}

bool FileTableModel::isSelected(int row) const
{
    const FileItemPtr item = itemAt(row);
    return item && m_selection.contains(item);
}

FileTableModel::TapOutcome FileTableModel::singleTap(int row, bool ctrl, bool shift)
{
    const FileItemPtr item = itemAt(row);
    if (!item)
        return TapOutcome::nothing;
    // The item itself is renamed before the caller opens it: the Path "docs/work" gives the Name
    // "work", and "docs", having no slash, gives "docs".
    if (item->Name == QLatin1String("..")) {
        const qsizetype slash = item->Path.lastIndexOf(QLatin1Char('/'));
        item->Name = slash < 0 ? item->Path : item->Path.mid(slash + 1);
        return TapOutcome::navigate;
    }
    if (item->Name == QLatin1String("."))
        return TapOutcome::nothing;
    // Ctrl wins over Shift when both are held, and toggles one row without moving the anchor.
    if (ctrl) {
        if (!m_selection.remove(item))
            m_selection.add(item);
        notifySelectionRows(row, row);
        return TapOutcome::selectionChanged;
    }
    // The anchor stays put, so further Shift-clicks pivot on the same row: with anchor 5, clicking
    // row 2 selects rows 2 to 5, then clicking row 8 selects 5 to 8.
    if (shift) {
        if (!m_anchor)
            return TapOutcome::nothing;
        selectRangeTo(row);
        return TapOutcome::selectionChanged;
    }
    // An earlier selection may sit in any row, so then the whole table is reported; from an empty
    // one only this row changes.
    const bool wasSelected = !m_selection.isEmpty();
    m_selection.clear();
    m_selection.add(item);
    m_anchor = row;
    if (wasSelected)
        notifyAllSelection();
    else
        notifySelectionRows(row, row);
    return TapOutcome::selectionChanged;
}

void FileTableModel::selectRangeTo(int row)
{
    // An anchor of an earlier, longer listing is held to the rows shown now.
    const int last = int(m_rows.size()) - 1;
    // With four rows shown, anchor 9 and row 2, last is 3, from is 2 and to is 3. The lower limit
    // 1 keeps the synthetic row out; with that row alone, from is 1 and to is 0, so the range is
    // empty. Callers look up the row's item first, so at least one row exists and clamp gets its
    // limits in order.
    const int from = std::clamp(std::min(row, *m_anchor), 1, std::max(last, 1));
    const int to = std::clamp(std::max(row, *m_anchor), 0, last);
    FileItemList range;
    for (int i = from; i <= to; ++i)
        range.append(m_rows.at(i));
    m_selection.assign(range);
    notifyAllSelection();
}

void FileTableModel::keyboardMove(int row, int from, bool extend)
{
    const FileItemPtr item = itemAt(row);
    if (!item)
        return;
    if (extend) {
        // The first extended move starts at the row the keyboard left, so moving from 3 to 4
        // selects both; with no previous row it starts at the target.
        if (!m_anchor)
            m_anchor = from >= 0 ? from : row;
        selectRangeTo(row);
        return;
    }
    m_selection.clear();
    if (!data(index(row, 0), SyntheticRole).toBool()) {
        m_selection.add(item);
        m_anchor = row;
    }
    notifyAllSelection();
}

void FileTableModel::setRowChecked(int row, bool checked)
{
    const FileItemPtr item = itemAt(row);
    if (!item)
        return;
    if (row == 0 && isSyntheticName(item->Name)) {
        setSelectAll(checked ? Qt::Checked : Qt::Unchecked);
        return;
    }
    // add and remove return false when nothing changed, so setting a box to the state it already
    // has emits nothing.
    if (checked ? m_selection.add(item) : m_selection.remove(item))
        notifySelectionRows(row, row);
}

Qt::CheckState FileTableModel::selectAllState() const
{
    // Holds the selection count against the rows less the synthetic one: 5 rows with 4 selected is
    // Checked. The size test keeps a table showing just that row from counting as fully selected,
    // as 0 would equal 0.
    if (m_rows.size() > 1 && m_selection.size() == m_rows.size() - 1)
        return Qt::Checked;
    return m_selection.isEmpty() ? Qt::Unchecked : Qt::PartiallyChecked;
}

void FileTableModel::setSelectAll(Qt::CheckState state)
{
    if (state == Qt::Checked) {
        // Appends to what is selected already, in table order.
        m_selection.reserve(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            if (!(i == 0 && isSyntheticName(m_rows.at(i)->Name)))
                m_selection.add(m_rows.at(i));
    } else {
        m_selection.clear();
    }
    notifyAllSelection();
}

void FileTableModel::clearSelection()
{
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    notifyAllSelection();
}

void FileTableModel::setTexts(std::shared_ptr<const AppLocalizations> texts)
{
    m_texts = std::move(texts);
    m_folderText = QStringLiteral("Folder");
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1);
}

int FileTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FileTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QString FileTableModel::formatModTime(const QString &modTime)
{
    if (modTime.isEmpty())
        return QString();
    // An offset in the text is applied: 23:30 at offset -02:00 shows as 01:30 of the next day.
    QDateTime time = QDateTime::fromString(modTime, Qt::ISODateWithMs);
    if (!time.isValid())
        return QString();
    // A time with a zone or offset shows in UTC; one without shows as written.
    if (time.timeSpec() != Qt::LocalTime)
        time = time.toUTC();
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QVariant FileTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const FileItemPtr &item = m_rows[index.row()];
    // These three roles describe the row, so they answer the same in each column; the roles
    // further down depend on the column.
    switch (role) {
    case ItemRole: return QVariant::fromValue(item);
    case SelectedRole: return m_selection.contains(item);
    case SyntheticRole: return index.row() == 0 && isSyntheticName(item->Name);
    default: break;
    }
    switch (index.column()) {
    case nameColumn:
        if (role == Qt::DisplayRole)
            return item->Name;
        if (role == Qt::DecorationRole)
            return getDisplayIcon(*item);
        if (role == Qt::CheckStateRole) {
            if (index.row() == 0 && isSyntheticName(item->Name))
                return int(selectAllState());
            return int(m_selection.contains(item) ? Qt::Checked : Qt::Unchecked);
        }
        break;
    case dateModifiedColumn:
        if (role == Qt::DisplayRole)
            return formatModTime(item->ModTime.toString());
        break;
    case typeColumn:
        if (role == Qt::DisplayRole) {
            if (item->Name == QLatin1String("..") && index.row() == 0)
                return QString();
            if (item->IsDir)
                return m_folderText;
            return getDisplayFileType(fileExtensionOf(item->Name), item->MimeType.text());
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        break;
    case sizeColumn:
        // A negative Size, such as the synthetic row's -1, shows as blank rather than as a number.
        if (role == Qt::DisplayRole)
            return item->IsDir || item->Size < 0 ? QString()
                                                 : FileSizeFormatter::readableFileSize(std::int64_t(item->Size));
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default: break;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

bool FileTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != nameColumn || role != Qt::CheckStateRole)
        return false;
    const auto state = Qt::CheckState(value.toInt());
    if (index.row() == 0 && isSyntheticName(m_rows.constFirst()->Name)) {
        setSelectAll(state);
        return true;
    }
    setRowChecked(index.row(), state == Qt::Checked);
    return true;
}

Qt::ItemFlags FileTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Leaves out ItemIsSelectable, so Qt's own selection model selects no rows here; m_selection
    // is what counts.
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (index.column() == nameColumn) {
        f |= Qt::ItemIsUserCheckable;
        if (index.row() == 0)
            f |= Qt::ItemIsUserTristate;
    }
    return f;
}

QVariant FileTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case nameColumn: return m_texts->name();
        case dateModifiedColumn: return m_texts->dateModified();
        case typeColumn: return m_texts->type();
        case sizeColumn: return m_texts->size();
        default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        if (section == typeColumn)
            return int(Qt::AlignCenter);
        if (section == sizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

void FileTableModel::notifySelectionRows(int first, int last)
{
    Q_EMIT dataChanged(index(first, 0), index(last, columnCount_ - 1), { Qt::CheckStateRole, SelectedRole });
    // The select-all box of the synthetic row follows every change.
    if (first > 0 && !m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, nameColumn), index(0, nameColumn), { Qt::CheckStateRole });
    Q_EMIT selectionChanged();
}

void FileTableModel::notifyAllSelection()
{
    // With no rows there is no valid index range to report, but selectionChanged still goes out,
    // since the selection outlives clearRows and can be cleared after it.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(
            index(0, 0), index(int(m_rows.size()) - 1, columnCount_ - 1), { Qt::CheckStateRole, SelectedRole });
    Q_EMIT selectionChanged();
}
