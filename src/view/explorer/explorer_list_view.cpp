#include "view/explorer/explorer_list_view.h"

#include "controller/api_listing.h"
#include "controller/provider/cut_copy_paste.h"
#include "l10n/localization_notifier.h"
#include "model/desktop_drop.h"
#include "model/drop_rule.h"
#include "model/file_table_model.h"
#include "util/app_log.h"
#include "util/file_size_formatter.h"
#include "util/fire_and_forget.h"
#include "view/app_theme.h"
#include "view/components/progress_ring.h"
#include "view/explorer/explorer_drag.h"
#include "view/explorer/file_table_view.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <l10n/app_localizations.h>

namespace
{

constexpr int kNameWidth = 450;
constexpr int kDateWidth = 150;
constexpr int kTypeWidth = 100;
constexpr int kSizeWidth = 100;
constexpr auto kBackgroundMenuDelay = std::chrono::milliseconds(400);
constexpr auto kListFailureShown = std::chrono::seconds(5);

enum Page { tablePage, loadingPage, emptyPage };

ColumnId columnIdOf(int section)
{
    switch (section) {
    case FileTableModel::dateModifiedColumn: return ColumnId::dateModified;
    case FileTableModel::typeColumn: return ColumnId::type;
    case FileTableModel::sizeColumn: return ColumnId::size;
    default: return ColumnId::name;
    }
}

// A drop from another program is always taken as a copy, whatever it proposes: told "move",
// a file manager may delete the originals itself while our job waits or still copies.
void acceptAsCopy(QDropEvent *event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

bool sameLocation(const FileItemPtr &a, const FileItemPtr &b)
{
    return a && b && a->Remote == b->Remote && a->Path == b->Path;
}

// "No files found" answers a secondary press with the background menu as the table does.
class EmptyListLabel : public QLabel
{
public:
    using QLabel::QLabel;
    std::function<void(QPoint)> onSecondaryPress;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::RightButton && onSecondaryPress)
            onSecondaryPress(event->globalPosition().toPoint());
        QLabel::mousePressEvent(event);
    }
};

} // namespace

ExplorerListView::ExplorerListView(
    FileItemPtr folder, int paneIndex, int tabIndex, std::function<void(FileItemPtr)> onFolderSelected, QWidget *parent)
    : QWidget(parent)
    , ExplorerCommandTarget(this)
    , m_configFolder(folder)
    , m_paneIndex(paneIndex)
    , m_tabIndex(tabIndex)
    , m_onFolderSelected(std::move(onFolderSelected))
    , m_model(new FileTableModel(localizationProvider().value(), this))
    , m_table(new FileTableView(this))
    , m_stack(new QStackedWidget(this))
    , m_summary(new QLabel(this))
    , m_reload(new QPushButton(QStringLiteral("Reload"), this))
    , m_failure(new QLabel(this))
    , m_rightClickTimer(new QTimer(this))
{
    m_currentFolder = std::move(folder);
    setAcceptDrops(true);
    m_table->setModel(m_model);

    auto *loading = new ProgressRing(4, 36, this);
    auto *empty = new EmptyListLabel(this);
    empty->setAlignment(Qt::AlignCenter);
    empty->setAutoFillBackground(true);
    empty->onSecondaryPress = [this](QPoint pos) { startBackgroundMenuTimer(pos); };
    m_emptyLabel = empty;
    m_stack->addWidget(m_table);
    m_stack->addWidget(loading);
    m_stack->addWidget(empty);

    m_summary->setFixedHeight(40);
    m_summary->setContentsMargins(10, 0, 10, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1); // room for the border
    layout->setSpacing(0);
    layout->addWidget(m_stack, 1);
    auto *summaryRow = new QHBoxLayout;
    summaryRow->setContentsMargins(0, 0, 10, 0);
    summaryRow->addWidget(m_summary, 1);
    summaryRow->addWidget(m_reload);
    layout->addLayout(summaryRow);
    m_reload->hide();
    connect(m_reload, &QPushButton::clicked, this, [this] {
        if (m_currentFolder)
            setFolder(m_currentFolder, true);
    });

    m_failure->hide();
    m_failure->setWordWrap(true);
    m_failure->setContentsMargins(12, 8, 12, 8);
    m_failure->setStyleSheet(QStringLiteral("background-color: #D32F2F; color: white; border-radius: 4px;"));

    QHeaderView *header = m_table->horizontalHeader();
    header->resizeSection(FileTableModel::nameColumn, kNameWidth);
    header->resizeSection(FileTableModel::dateModifiedColumn, kDateWidth);
    header->resizeSection(FileTableModel::typeColumn, kTypeWidth);
    header->resizeSection(FileTableModel::sizeColumn, kSizeWidth);
    // The rows come in the default order, under a Name ascending indicator.
    header->setSortIndicator(FileTableModel::nameColumn, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, &ExplorerListView::onHeaderClicked);
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int) {
        if (section == FileTableModel::nameColumn || section == FileTableModel::dateModifiedColumn)
            fitColumns();
    });

    connect(m_table, &FileTableView::viewportResized, this, &ExplorerListView::fitColumns);
    connect(m_table, &FileTableView::rowTapped, this, &ExplorerListView::onDataRowSingleTap);
    connect(m_table, &FileTableView::rowDoubleTapped, this, &ExplorerListView::onDataRowDoubleTap);
    connect(m_table, &FileTableView::rowActivated, this, &ExplorerListView::onDataRowDoubleTap);
    connect(m_table, &FileTableView::currentRowMoved, this, [this](int row, int from, Qt::KeyboardModifiers modifiers) {
        // Ctrl moves the current row alone; Shift extends the selection to it.
        if (modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::ShiftModifier))
            return;
        m_model->keyboardMove(row, from, modifiers.testFlag(Qt::ShiftModifier));
    });
    connect(m_table, &FileTableView::parentRequested, this, [this] {
        // The ".." row leads to the parent; at the root (".") there is none.
        if (const FileItemPtr first = m_model->itemAt(0); first && first->Name == QLatin1String(".."))
            onDataRowSingleTap(0);
    });
    connect(m_table, &FileTableView::selectAllRequested, this, [this] { m_model->setSelectAll(Qt::Checked); });
    connect(m_table, &FileTableView::rowCheckToggled, this, [this](int row) {
        if (row == 0 && m_model->data(m_model->index(0, 0), FileTableModel::SyntheticRole).toBool()) {
            // The three-state cycle: unchecked to checked, checked to mixed, mixed to unchecked.
            const Qt::CheckState now = m_model->selectAllState();
            const Qt::CheckState next = now == Qt::Unchecked ? Qt::Checked
                : now == Qt::Checked                         ? Qt::PartiallyChecked
                                                             : Qt::Unchecked;
            appLogDebug(QStringLiteral("onChanged: ")
                + (next == Qt::Checked          ? QStringLiteral("true")
                        : next == Qt::Unchecked ? QStringLiteral("false")
                                                : QStringLiteral("null")));
            m_model->setSelectAll(next);
            return;
        }
        m_model->setRowChecked(row, !m_model->isSelected(row));
    });
    connect(m_table, &FileTableView::dragStartRequested, this, &ExplorerListView::startDrag);
    connect(m_table, &FileTableView::secondaryPressed, this, &ExplorerListView::startBackgroundMenuTimer);
    connect(m_table, &FileTableView::rowSecondaryReleased, this, [this](int row, QPoint pos) {
        m_rightClickTimer->stop();
        const FileItemPtr item = m_model->itemAt(row);
        if (!item || item->Name == QLatin1String(".."))
            return;
        // A right click outside the selection selects that row alone first, so the menu acts
        // on the row the user sees under the pointer; inside the selection it keeps it. The
        // "." row is never selected: it stands alone for the listed root.
        if (!m_model->isSelected(row)) {
            if (m_model->data(m_model->index(row, 0), FileTableModel::SyntheticRole).toBool())
                m_model->clearSelection();
            else
                m_model->singleTap(row, false, false);
        }
        Q_EMIT contextMenuRequested(pos, item);
    });

    m_rightClickTimer->setSingleShot(true);
    m_rightClickTimer->setInterval(kBackgroundMenuDelay);
    connect(
        m_rightClickTimer, &QTimer::timeout, this, [this] { Q_EMIT contextMenuRequested(m_rightClickPos, nullptr); });

    connect(m_model, &FileTableModel::selectionChanged, this, [this] { m_table->viewport()->update(); });
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, &ExplorerListView::retranslate);
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &ExplorerListView::retranslate);

    updateTexts();
    showState();
    fireAndForget(loadListChildren(), QStringLiteral("ExplorerListView.loadListChildren"));
}

ExplorerListView::~ExplorerListView()
{
    *m_alive = false;
}

void ExplorerListView::setFolder(FileItemPtr folder, bool reloadRequest)
{
    if (!folder)
        return;
    if (sameLocation(folder, m_configFolder) && !reloadRequest)
        return;
    m_configFolder = folder;
    m_currentFolder = std::move(folder);
    m_model->clearSelection();
    // A listing comes in the default order, which the header must then show.
    resetSort();
    fireAndForget(loadListChildren(), QStringLiteral("ExplorerListView.loadListChildren"));
}

QCoro::Task<> ExplorerListView::loadListChildren(std::optional<FileSort> sort)
{
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 serial = ++m_listingSerial;
    m_loading = true;
    showState();
    const FileItemPtr folder = m_currentFolder;
    // A header sort reorders the rows shown without asking the engine.
    const bool reorder = sort && !m_model->rows().isEmpty();
    FolderListing listing;
    if (reorder) {
        // Shared, not copied: the worker copies the list it orders.
        listing.items = m_model->listingOrder();
    } else {
        // A statement each: GCC 12 mishandles co_await inside a conditional expression.
        if (m_lister)
            listing = co_await m_lister(folder);
        else
            listing = co_await API::fetchFolderListing(folder, false);
    }
    // A listing overtaken by a newer one (the user moved on meanwhile) is dropped: its rows
    // would stand under the newer folder's name, and pastes would land in the wrong place.
    if (!*alive || serial != m_listingSerial)
        co_return;
    // The listing's own order stays with the table, for the header sorts (shared, not copied).
    FileItemList listingOrder = reorder ? FileItemList() : listing.items;
    // Ordered on a worker: 100,000 entries take tens of milliseconds, which the window
    // would otherwise stand still for. The synthetic row is put in front there too.
    const FileItemPtr leading = reorder ? m_model->rows().constFirst() : FileTableModel::makeSyntheticRow(*folder);
    FileItemList ordered = co_await sortFileItemsOffThread(std::move(listing.items), sort, leading);
    if (!*alive || serial != m_listingSerial)
        co_return;
    try {
        if (reorder) {
            m_model->showOrderedRows(std::move(ordered));
        } else {
            // A folder that could not be listed shows its own synthetic row alone, so ".."
            // still leads up and nothing of the folder left behind stands under its name.
            m_model->setOrderedListing(folder, std::move(ordered), std::move(listingOrder));
            // Another folder starts at its top; a reload of the same one keeps the reader's place.
            if (!sameLocation(folder, m_shownFolder))
                m_table->scrollToTop();
            m_shownFolder = folder;
            m_listingFailure = listing.failure;
            if (m_listingFailure) {
                const QString text = QStringLiteral("Failed to load data: ") + *m_listingFailure;
                appLogDebug(text);
                Q_EMIT loadFailed(text);
            }
        }
    } catch (const std::exception &e) {
        showFailure(QStringLiteral("Failed to load data: ") + QString::fromUtf8(e.what()));
    }
    m_loading = false;
    showState();
    updateSummary();
    Q_EMIT listingShown();
}

void ExplorerListView::setListing(FileItemList entries, std::optional<FileSort> sort)
{
    ++m_listingSerial; // a listing still under way is older than these rows
    m_model->setListing(m_currentFolder, std::move(entries), sort);
    if (!sameLocation(m_currentFolder, m_shownFolder))
        m_table->scrollToTop();
    m_shownFolder = m_currentFolder;
    m_listingFailure.reset();
    m_loading = false;
    showState();
    updateSummary();
}

void ExplorerListView::setLoading()
{
    m_loading = true;
    showState();
}

bool ExplorerListView::isTabSelected() const
{
    return !m_tabSelectedCheck || m_tabSelectedCheck(m_paneIndex, m_tabIndex);
}

void ExplorerListView::setTabSelectedCheck(std::function<bool(int, int)> check)
{
    m_tabSelectedCheck = std::move(check);
}

FileItemPtr ExplorerListView::currentFolder() const
{
    return m_currentFolder;
}

void ExplorerListView::onDataRowSingleTap(int row, Qt::KeyboardModifiers modifiers)
{
    const FileItemPtr item = m_model->itemAt(row);
    if (!item)
        return;
    switch (m_model->singleTap(row, modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier))) {
    case FileTableModel::TapOutcome::navigate:
        m_currentFolder = item;
        if (m_onFolderSelected)
            m_onFolderSelected(item);
        break;
    case FileTableModel::TapOutcome::selectionChanged:
    case FileTableModel::TapOutcome::nothing: break;
    }
}

void ExplorerListView::onDataRowDoubleTap(int row)
{
    const FileItemPtr item = m_model->itemAt(row);
    if (!item)
        return;
    if (item->IsDir) {
        m_currentFolder = item;
        if (m_onFolderSelected)
            m_onFolderSelected(item);
        return;
    }
    Q_EMIT fileActivated(item);
}

FileItemList ExplorerListView::itemsToCopy() const
{
    return m_model->selectedItems();
}

FileItemPtr ExplorerListView::pasteTarget() const
{
    const FileItemPtr first = m_model->selection().first();
    return first && first->IsDir ? first : m_currentFolder;
}

void ExplorerListView::dropDesktopPaths(const QStringList &paths)
{
    if (paths.isEmpty() || !isTabSelected())
        return;
    const FileItemList entries = desktopDrop::entriesFor(paths);
    setDragState(false, false);
    if (entries.isEmpty())
        return;
    Q_EMIT dropRequested(ExplorerDrop { entries, m_currentFolder, false, true });
}

QString ExplorerListView::summaryText() const
{
    if (m_listingFailure)
        return QStringLiteral("Failed to load data: ") + *m_listingFailure;
    const auto texts = localizationProvider().value();
    return texts->nFiles(m_model->numFiles()) + QStringLiteral(", ") + texts->nFolders(m_model->numFolders())
        + QStringLiteral(", ") + texts->totalFileSize() + QStringLiteral(": ")
        + FileSizeFormatter::readableFileSize(std::int64_t(m_model->totalSize()));
}

void ExplorerListView::enterEvent(QEnterEvent *event)
{
    pointerEntered();
    QWidget::enterEvent(event);
}

void ExplorerListView::leaveEvent(QEvent *event)
{
    pointerLeft();
    QWidget::leaveEvent(event);
}

FileItemList ExplorerListView::dragPayloadFor(int row) const
{
    const FileItemPtr item = m_model->itemAt(row);
    if (!item || m_model->data(m_model->index(row, 0), FileTableModel::SyntheticRole).toBool())
        return {};
    // A row outside the selection is taken alone: the user grabbed that row, and a move of
    // rows out of sight that nothing names would be a move the user never asked for.
    if (!m_model->isSelected(row))
        return { item };
    return m_model->selectedItems();
}

FileItemPtr ExplorerListView::dropTargetAt(const FileItemList &payload, QPoint pos) const
{
    // Nearest first: the row under the pointer's Name cell, then the listed folder.
    const QPoint inViewport = m_table->viewport()->mapFrom(this, pos);
    if (m_table->isVisible() && m_table->viewport()->rect().contains(inViewport)) {
        const QModelIndex index = m_table->indexAt(inViewport);
        if (index.isValid() && index.column() == FileTableModel::nameColumn) {
            const FileItemPtr row = m_model->itemAt(index.row());
            if (row && dropRule::checkDropAcceptance(payload, *row))
                return row;
        }
    }
    if (m_currentFolder && dropRule::checkDropAcceptance(payload, *m_currentFolder))
        return m_currentFolder;
    return nullptr;
}

void ExplorerListView::startDrag(int row, QPoint pressPos)
{
    const FileItemList payload = dragPayloadFor(row);
    if (payload.isEmpty())
        return;
    // As a right click does: the grabbed row becomes the selection, so that what moves is
    // what the table shows selected.
    if (!m_model->isSelected(row))
        m_model->singleTap(row, false, false);
    // The drag takes the pointer; the view it ends over is entered again.
    pointerLeft();
    explorerDrag::Start drag;
    drag.payload = payload;
    drag.grabbed = m_model->itemAt(row);
    drag.initialTarget = m_currentFolder;
    const QRect cell = m_table->visualRect(m_model->index(row, FileTableModel::nameColumn));
    drag.grabOffset = pressPos - cell.topLeft() - QPoint(FileTableDelegate::kCheckBoxWidth, 0);
    drag.grabbedAt = m_table->viewport()->mapToGlobal(pressPos);
    explorerDrag::start(this, drag);
}

void ExplorerListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (explorerDrag::isExplorerDrag(event->mimeData())) {
        // Entered always, so that every move over the table is weighed again.
        weighExplorerDrag(event);
        event->accept();
        return;
    }
    if (!isTabSelected() || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    setDragState(true, true);
    acceptAsCopy(event);
}

void ExplorerListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (explorerDrag::isExplorerDrag(event->mimeData())) {
        weighExplorerDrag(event);
        return;
    }
    if (isTabSelected() && event->mimeData()->hasUrls())
        acceptAsCopy(event);
    else
        event->ignore();
}

void ExplorerListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    explorerDragLeft();
    QWidget::dragLeaveEvent(event);
}

void ExplorerListView::dropEvent(QDropEvent *event)
{
    if (explorerDrag::isExplorerDrag(event->mimeData())) {
        dropExplorerDrag(event, [this](ExplorerDrop drop) { Q_EMIT dropRequested(drop); });
        return;
    }
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    acceptAsCopy(event);
    dropDesktopPaths(paths);
    setDragState(false, false);
}

void ExplorerListView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    paintBorder(painter);
}

void ExplorerListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_failure->isVisible())
        placeFailure();
}

void ExplorerListView::showState()
{
    // Loading first; then "No files found" (no listing stored yet); then the table.
    if (m_loading)
        m_stack->setCurrentIndex(loadingPage);
    else if (m_model->rows().isEmpty())
        m_stack->setCurrentIndex(emptyPage);
    else
        m_stack->setCurrentIndex(tablePage);
    m_summary->setVisible(!m_loading && !m_model->rows().isEmpty());
    m_reload->setVisible(!m_loading && m_listingFailure.has_value());
}

void ExplorerListView::updateSummary()
{
    m_summary->setText(summaryText());
    // The failure stays in sight in place of the counts, in the theme's error red.
    const bool dark = appThemeProvider().value().isDark();
    const QString color = !m_listingFailure ? appThemeProvider().value().colors().mutedText.name()
        : dark                              ? QStringLiteral("#EF9A9A")
                                            : QStringLiteral("#C62828");
    m_summary->setStyleSheet(QStringLiteral("color: %1; border-top: 1px solid #E0E0E0;").arg(color));
}

void ExplorerListView::updateTexts()
{
    m_emptyLabel->setText(localizationProvider().value()->noFilesFound());
    QPalette emptyPalette = m_emptyLabel->palette();
    emptyPalette.setColor(
        QPalette::Window, appThemeProvider().value().isDark() ? QColor(0x42, 0x42, 0x42) : QColor(0xEE, 0xEE, 0xEE));
    m_emptyLabel->setPalette(emptyPalette);
    updateSummary();
}

void ExplorerListView::retranslate()
{
    // The header texts follow the language; the indicator starts again at Name ascending.
    m_model->setTexts(localizationProvider().value());
    resetSort();
    updateTexts();
}

void ExplorerListView::fitColumns()
{
    QHeaderView *header = m_table->horizontalHeader();
    const int fixed
        = header->sectionSize(FileTableModel::nameColumn) + header->sectionSize(FileTableModel::dateModifiedColumn);
    const int spare = m_table->viewport()->width() - fixed - kTypeWidth - kSizeWidth;
    const int extra = std::max(0, spare);
    const QSignalBlocker block(header);
    header->resizeSection(FileTableModel::typeColumn, kTypeWidth + extra / 2);
    header->resizeSection(FileTableModel::sizeColumn, kSizeWidth + extra - extra / 2);
}

void ExplorerListView::resetSort()
{
    m_table->horizontalHeader()->setSortIndicator(FileTableModel::nameColumn, Qt::AscendingOrder);
    m_sort.reset();
}

void ExplorerListView::onHeaderClicked(int section)
{
    // Ascending, or descending when that column is sorted ascending; never unsorted.
    const ColumnId column = columnIdOf(section);
    const bool wasAscendingHere = m_sort ? (m_sort->column == column && m_sort->ascending)
                                         : column == ColumnId::name; // the indicator starts at Name ascending
    m_sort = FileSort { column, !wasAscendingHere };
    m_table->horizontalHeader()->setSortIndicator(
        section, m_sort->ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    fireAndForget(loadListChildren(m_sort), QStringLiteral("ExplorerListView.loadListChildren"));
}

void ExplorerListView::startBackgroundMenuTimer(QPoint globalPos)
{
    m_rightClickPos = globalPos;
    m_rightClickTimer->start();
}

void ExplorerListView::showFailure(const QString &text)
{
    appLogDebug(text);
    Q_EMIT loadFailed(text);
    m_failure->setText(text);
    m_failure->show();
    m_failure->raise();
    placeFailure();
    QTimer::singleShot(kListFailureShown, m_failure, &QWidget::hide);
}

void ExplorerListView::placeFailure()
{
    const int width = std::min(this->width() - 20, 600);
    m_failure->setFixedWidth(std::max(width, 100));
    m_failure->adjustSize();
    m_failure->move((this->width() - m_failure->width()) / 2, height() - m_failure->height() - 10);
}
