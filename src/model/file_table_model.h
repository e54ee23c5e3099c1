#pragma once

#include "model/file_item.h"
#include "model/file_list_sort.h"
#include "model/file_selection.h"

#include <QAbstractTableModel>

#include <memory>
#include <optional>

class AppLocalizations;

// The rows of one explorer file table: the synthetic row ("." at the root of a remote,
// ".." elsewhere) first, then the listing in display order, with the selection, its
// anchor and the listing's counts. A listing arrives whole (setListing: one model reset),
// cells are formatted only when a view asks for them, and no per-row object is made, so
// 100,000 rows cost one sort and one reset.
class FileTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Table columns left to right.
    enum Column { nameColumn, dateModifiedColumn, typeColumn, sizeColumn, columnCount_ };
    enum Role {
        ItemRole = Qt::UserRole + 1, // FileItemPtr of the row
        SelectedRole, // bool
        SyntheticRole, // bool: the "." or ".." row
    };
    // What a single click did.
    enum class TapOutcome {
        nothing, // the "." row, or a Shift-click without anchor
        navigate, // the ".." row: open it (its Name is now the last segment of its Path)
        selectionChanged,
    };

    // The header titles come from `texts`.
    explicit FileTableModel(std::shared_ptr<const AppLocalizations> texts, QObject *parent = nullptr);

    // The folder the rows belong to (the synthetic row is made from it).
    FileItemPtr currentFolder() const { return m_currentFolder; }
    // Counts `entries` (folders, files, the files' total size), orders them (sortFileItems),
    // puts the synthetic row of `currentFolder` in front and shows them: one model reset.
    // The selection keeps only entries still shown (a sort keeps it whole); the anchor stays.
    void setListing(FileItemPtr currentFolder, FileItemList entries, std::optional<FileSort> sort = std::nullopt);
    // setListing of rows ordered already (off the GUI thread): the synthetic row of
    // `currentFolder` first (makeSyntheticRow), then the entries in display order;
    // `listingOrder` holds the same entries as the listing gave them, what header sorts start
    // from.
    void setOrderedListing(FileItemPtr currentFolder, FileItemList rows, FileItemList listingOrder);
    // Reorders the shown rows (the synthetic row stays first) without a new listing: the same
    // objects, so the counts, the selection and the anchor stay. One model reset. It sorts the
    // entries as the listing gave them, not as shown: entries of equal keys keep the
    // listing's order whatever was clicked before, and the entries are read in the order
    // they were made, which for 100,000 of them is several times faster than in another.
    void sortShownRows(std::optional<FileSort> sort);
    // sortShownRows with the rows already reordered (listingOrder() ordered off the GUI
    // thread behind the synthetic row shown now); nothing when they are not the rows shown.
    void showOrderedRows(FileItemList rows);
    // Shows no rows (the loading state); counts and selection stay.
    void clearRows();
    // The rows without the synthetic one, in the order shown.
    FileItemList entriesWithoutSyntheticRow() const;

    // `IsDir` true, `Name` "." for an empty Path else "..", `Path` the parent path, `Size` -1,
    // `ID` empty, `Remote` the folder's, no `Parent`.
    static FileItemPtr makeSyntheticRow(const FileItem &currentFolder);

    const FileItemList &rows() const { return m_rows; }
    // The shown entries (without the synthetic row) in the order the listing gave them.
    const FileItemList &listingOrder() const { return m_listingOrder; }
    FileItemPtr itemAt(int row) const;
    // O(1): the row of an item by identity, or -1.
    int rowOf(const FileItem *item) const;
    qint64 numFiles() const { return m_numFiles; }
    qint64 numFolders() const { return m_numFolders; }
    qint64 totalSize() const { return m_totalSize; }

    // Selection (the rules of plain, Ctrl and Shift clicks, check boxes and select-all).
    const FileSelection &selection() const { return m_selection; }
    FileItemList selectedItems() const { return m_selection.items(); }
    bool isSelected(int row) const;
    std::optional<int> anchor() const { return m_anchor; }
    void setAnchor(std::optional<int> anchor) { m_anchor = anchor; }
    TapOutcome singleTap(int row, bool ctrl, bool shift);
    // The keyboard moved the current row from `from` (-1: none) to `row`. Plainly, that row
    // alone is selected and becomes the anchor (the synthetic row selects nothing); with
    // `extend` (Shift) the rows from the anchor to it are, as by a Shift-click, the anchor
    // being `from` when none is set yet.
    void keyboardMove(int row, int from, bool extend);
    // A row's check box; the synthetic row's is select-all.
    void setRowChecked(int row, bool checked);
    // Checked when more than one row shows and all but the synthetic row are selected,
    // partially checked for any other non-empty selection, else unchecked.
    Qt::CheckState selectAllState() const;
    // Checked selects every row but the synthetic one (O(n)); any other state clears.
    void setSelectAll(Qt::CheckState state);
    void clearSelection();

    // Header texts and "Folder" follow the language; the view hands in the new catalogue on
    // a switch.
    void setTexts(std::shared_ptr<const AppLocalizations> texts);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The Date Modified cell: "dd/MM/yyyy HH:mm" in UTC, empty for an empty or unreadable time.
    static QString formatModTime(const QString &modTime);

Q_SIGNALS:
    // Any change of the selection (the view repaints the select-all box and the summary).
    void selectionChanged();

private:
    // Selects the rows from the anchor to `row`, never the synthetic one.
    void selectRangeTo(int row);
    void notifySelectionRows(int first, int last);
    void notifyAllSelection();

    FileItemPtr m_currentFolder;
    FileItemList m_rows;
    FileItemList m_listingOrder;
    mutable QHash<const FileItem *, int> m_rowIndex; // built on first lookup
    FileSelection m_selection;
    std::optional<int> m_anchor;
    qint64 m_numFiles = 0;
    qint64 m_numFolders = 0;
    qint64 m_totalSize = 0;
    std::shared_ptr<const AppLocalizations> m_texts;
    QString m_folderText;
};
