/*
 * Shows the stored runs of one job in a table and lets the user highlight or delete them. Rows
 * arrive through the coroutine readHistory(), which hands them to the model; a click on a row's
 * bin goes from the delegate to deleteRun(), which asks the store to delete and then reads
 * everything again. Column widths follow the viewport until the user drags one, which
 * m_userResized remembers, while m_fitting marks the widths set by the code itself.
 */
#include "view/jobs/history_tab_content.h"

#include "controller/engine_services.h"
#include "controller/saved_jobs.h"
#include "model/history.h"
#include "util/fire_and_forget.h"
#include "view/app_theme.h"
#include "view/jobs/history_table_model.h"
#include "view/tinted_icon.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

constexpr int kHistoryRowHeight = 32;
constexpr int kBinSize = 18;

// The Delete column: a bin in the middle of the cell; a click on it deletes the row's run.
class DeleteButtonDelegate : public QStyledItemDelegate
{
public:
    DeleteButtonDelegate(HistoryTabContent *tab)
        : QStyledItemDelegate(tab)
        , m_tab(tab)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain = option;
        plain.text.clear();
        // The base class paints the cell's ground first, so the highlight of a selected run also
        // lies under the bin.
        QStyledItemDelegate::paint(painter, plain, index);
        // In the row's text colour: the theme's on-surface grey is lost on a dark table.
        const QVariant rowInk = index.data(Qt::ForegroundRole);
        // The model gives a row colour only for the highlighted run; other rows use the table's
        // palette.
        const QColor ink = rowInk.isValid() ? rowInk.value<QColor>() : option.palette.color(QPalette::Text);
        const QIcon icon = tintedSvgIcon(QStringLiteral(":/assets/images/delete.svg"), ink, QSize(kBinSize, kBinSize));
        icon.paint(painter, binRect(option.rect));
    }

    bool editorEvent(
        QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The clickable area reaches 4 pixels beyond the bin on each side: 26 by 26 for an
        // 18-pixel icon.
        if (mouse->button() != Qt::LeftButton || !binRect(option.rect).adjusted(-4, -4, 4, 4).contains(mouse->pos()))
            return false;
        const History *row = m_tab->model()->rowAt(index.row());
        // A run without an id cannot be named to the store, so the click is consumed without
        // deleting.
        if (row && row->id.value())
            m_tab->deleteRun(*row->id.value());
        return true;
    }

private:
    static QRect binRect(const QRect &cell)
    {
        // center() rounds down for even sizes, and the + 1 makes up for it. In a cell of 80 by 32
        // at the origin the center is (39, 15), so the bin starts at (31, 7) with equal margins on
        // opposite sides.
        return QRect(cell.center().x() - kBinSize / 2 + 1, cell.center().y() - kBinSize / 2 + 1, kBinSize, kBinSize);
    }

    HistoryTabContent *m_tab;
};

} // namespace

// `job` is moved into m_job first, so the model must take the job type from the member; this
// relies on m_job being declared before m_model. A job without a type counts as one-way.
HistoryTabContent::HistoryTabContent(Job job, QWidget *parent)
    : QWidget(parent)
    , m_job(std::move(job))
    , m_model(new HistoryTableModel(m_job.type.valueOr(Job::kOneWaySync) == Job::kBidirectionalSync, this))
    , m_table(new QTableView)
{
    setObjectName(QStringLiteral("HistoryTabContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_table->setObjectName(QStringLiteral("historyTable"));
    m_table->setModel(m_model);
    // The store's order until the user sorts: no indicator when sorting is turned on, which
    // sorts by the indicator's column at once.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setMinimumSectionSize(40);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(kHistoryRowHeight);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->viewport()->setCursor(Qt::PointingHandCursor);
    m_table->setItemDelegateForColumn(HistoryTableModel::remove, new DeleteButtonDelegate(this));
    m_fitting = true;
    for (int c = 0; c < HistoryTableModel::kColumns; ++c)
        m_table->setColumnWidth(c, startWidth(c));
    m_fitting = false;
    // The viewport narrows when the vertical scroll bar comes: fit to it, not to the tab.
    m_table->viewport()->installEventFilter(this);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // A drag by the user and setColumnWidth() both arrive here. Without the flag the first
        // automatic fit would pass for a drag and end all later fitting.
        if (!m_fitting)
            m_userResized = true;
    });
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // The highlight is held in the model by run id, not as a table selection, so it follows
        // the run through sorting and rereading. A run without an id clears it.
        const History *row = m_model->rowAt(index.row());
        if (row)
            m_model->setSelectedRun(row->id.value(), appThemeProvider().value().colors().secondary);
    });
    column->addWidget(m_table);
    fireAndForget(readHistory(), QStringLiteral("readHistory"));
}

QCoro::Task<> HistoryTabContent::readHistory()
{
    // The tab may be closed while the store works. The pointer lives in the coroutine's own frame,
    // so it can be checked after the wait, and no member may be touched before that check.
    QPointer<HistoryTabContent> self(this);
    // A job without an id asks for the runs of job -1.
    const qint64 jobId = m_job.id.valueOr(-1);
    QList<History> rows = co_await savedJobs().historyOf(jobId);
    if (!self)
        co_return;
    m_model->setRows(std::move(rows));
    // Counted before the signal, so that isRead() is already true for its receivers.
    ++m_reads;
    Q_EMIT historyRead();
}

void HistoryTabContent::reloadHistory()
{
    // Reads may overlap; each replaces all rows, so the one that arrives last stands.
    fireAndForget(readHistory(), QStringLiteral("readHistory"));
}

void HistoryTabContent::deleteRun(qint64 historyId)
{
    // Not awaited: the store runs the deletion before the read issued after it.
    fireAndForget(savedJobs().removeRun(historyId), QStringLiteral("History.delete"));
    // The row is not taken out of the model here: it stays visible until the new read replaces the
    // rows.
    reloadHistory();
}

bool HistoryTabContent::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport already has its new width when the event comes. The event is only watched and
    // still reaches the viewport.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void HistoryTabContent::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The titles must change first, because fitColumns() measures them for the least widths.
        m_model->retranslate();
        fitColumns();
    }
}

int HistoryTabContent::startWidth(int column) const
{
    // Never narrower than the column's title in the current language.
    return std::max(HistoryTableModel::startWidth(column), m_table->horizontalHeader()->sectionSizeHint(column));
}

void HistoryTabContent::fitColumns()
{
    if (m_userResized)
        return;
    const int available = m_table->viewport()->width();
    int used = 0;
    int grow = 0;
    for (int c = 0; c < HistoryTableModel::kColumns; ++c) {
        used += startWidth(c);
        grow += HistoryTableModel::growFactor(c);
    }
    // If the columns need more than the viewport offers, nothing is shared out: they keep their
    // start widths and the table scrolls sideways.
    const int spare = std::max(0, available - used);
    m_fitting = true;
    int given = 0;
    for (int c = 0; c < HistoryTableModel::remove; ++c) {
        // The rounding remainder goes to the first column.
        const int extra = spare * HistoryTableModel::growFactor(c) / grow;
        given += extra;
        m_table->setColumnWidth(c, startWidth(c) + extra);
    }
    if (spare > given)
        m_table->setColumnWidth(0, m_table->columnWidth(0) + spare - given);
    m_table->setColumnWidth(HistoryTableModel::remove, startWidth(HistoryTableModel::remove));
    m_fitting = false;
}
