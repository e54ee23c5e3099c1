#pragma once

#include "model/file_item.h"
#include "model/file_list_sort.h"
#include "model/folder_listing.h"
#include "view/explorer/explorer_command_target.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class FileTableModel;
class FileTableView;
class QLabel;
class QStackedWidget;
class QTimer;

// The file table of one explorer tab: the entries of one folder under the columns Name,
// Date Modified, Type and Size, the synthetic "."/".." row first, a summary row below, and
// the loading and "No files found" states. Clicks follow the explorer's selection rules;
// navigation leaves through the folder callback, and the explorer's commands through the
// request signals, which ExplorerActions carries out. One QTableView over FileTableModel:
// no widget per row.
class ExplorerListView : public QWidget, public ExplorerCommandTarget
{
    Q_OBJECT
public:
    // Lists `folder` at once.
    // `onFolderSelected`: the user opened a folder (or the parent row).
    ExplorerListView(FileItemPtr folder, int paneIndex, int tabIndex,
        std::function<void(FileItemPtr)> onFolderSelected = {}, QWidget *parent = nullptr);
    ~ExplorerListView() override;

    // A new configuration from the tab view: nothing when `folder` has the Remote and Path of
    // the last configuration's folder and no reload is asked; otherwise the folder becomes
    // the current one, the selection empties and the folder is listed again.
    void setFolder(FileItemPtr folder, bool reloadRequest = false);
    FileItemPtr currentFolder() const;

    // Lists the current folder (without a sort) or reorders the shown rows (with one; the
    // engine is asked only when nothing is shown yet). Of listings that overlap, the one
    // started last is shown: rows of a folder the table has left never replace newer ones.
    QCoro::Task<> loadListChildren(std::optional<FileSort> sort = std::nullopt);
    // Shows `entries` as the current folder's listing at once, in one model reset.
    void setListing(FileItemList entries, std::optional<FileSort> sort = std::nullopt);
    // Shows the progress indicator until the next listing ends.
    void setLoading();
    bool isLoading() const { return m_loading; }

    // Whether this table's tab is the selected tab of its pane; the pane answers through
    // the check it installs (true when none is installed).
    bool isTabSelected() const;
    void setTabSelectedCheck(std::function<bool(int paneIndex, int tabIndex)> check);

    // Row gestures, by row of the model (0 is the synthetic row), with the modifiers of the
    // click (Ctrl toggles a row, Shift selects a range).
    void onDataRowSingleTap(int row, Qt::KeyboardModifiers modifiers = {});
    void onDataRowDoubleTap(int row);

    // What the explorer's commands act on: a copy takes the selection; a paste goes into the
    // first selected entry when that is a folder, else into the listed folder.
    FileItemList itemsToCopy() const override;
    FileItemPtr pasteTarget() const override;
    FileItemPtr shownFolder() const override { return m_currentFolder; }

    // A desktop drop of these local paths onto the table (only while the tab is selected).
    void dropDesktopPaths(const QStringList &paths);

    // The drop target at `pos` (this widget's coordinates) for an in-window drag of
    // `payload`: over a row's Name cell that row's entry when it accepts, else the listed
    // folder when it accepts; null when neither does.
    FileItemPtr dropTargetAt(const FileItemList &payload, QPoint pos) const override;
    // What a drag from row `row` carries: the selection when the row is part of it, else the
    // row alone (the drag then selects it). Empty for the "." and ".." rows.
    FileItemList dragPayloadFor(int row) const;

    FileTableModel *model() const { return m_model; }
    FileTableView *tableView() const { return m_table; }
    // The summary row's text, e.g. "3 files, 1 folder, Total file size: 1.5 MB"; after a
    // listing that failed, "Failed to load data: " and the reason.
    QString summaryText() const;
    // Why the last listing failed; none after one that succeeded.
    std::optional<QString> listingFailure() const { return m_listingFailure; }
    int paneIndex() const { return m_paneIndex; }
    int tabIndex() const { return m_tabIndex; }
    // The listing call; the default is the engine's listing of the folder (files too).
    using Lister = std::function<QCoro::Task<FolderListing>(FileItemPtr folder)>;
    void setLister(Lister lister) { m_lister = std::move(lister); }

Q_SIGNALS:
    // Hooks for the context menus: `row` is null for the background menu (opened 400 ms
    // after a secondary press on the table area); positions are global.
    void contextMenuRequested(QPoint globalPos, FileItemPtr row);
    // A double click on a file: the download of that one file.
    void fileActivated(FileItemPtr file);
    // A drop on a row, on the table's background or from the desktop.
    void dropRequested(const ExplorerDrop &drop);
    // A listing failed ("Failed to load data: " and the reason).
    void loadFailed(QString message);
    // A listing was shown (for the tab view and tests).
    void listingShown();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showState();
    void updateSummary();
    void updateTexts();
    void retranslate();
    void placeFailure();
    void fitColumns();
    void resetSort();
    void onHeaderClicked(int section);
    void startBackgroundMenuTimer(QPoint globalPos);
    void showFailure(const QString &text);
    void startDrag(int row, QPoint pressPos);

    FileItemPtr m_configFolder; // the folder of the last configuration
    FileItemPtr m_shownFolder; // the folder whose listing the table shows
    FileItemPtr m_currentFolder; // the folder listed
    int m_paneIndex;
    int m_tabIndex;
    std::function<void(FileItemPtr)> m_onFolderSelected;
    std::function<bool(int, int)> m_tabSelectedCheck;
    Lister m_lister;
    quint64 m_listingSerial = 0;
    FileTableModel *m_model;
    FileTableView *m_table;
    QStackedWidget *m_stack;
    QLabel *m_summary;
    // Beside a failed listing's reason: lists the folder again.
    QPushButton *m_reload;
    QLabel *m_emptyLabel = nullptr;
    QLabel *m_failure;
    QTimer *m_rightClickTimer;
    QPoint m_rightClickPos;
    std::optional<FileSort> m_sort; // the header's sort; none while the indicator shows its start
    std::optional<QString> m_listingFailure;
    bool m_loading = true;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
