/*
 * Shows the job list in a table whose expand, job name and history cells are painted by a
 * delegate, while the other columns use the standard drawing. The delegate takes what it needs
 * from the model's roles, and it shares centredSquare() with the click test so that glyph and
 * click area coincide. A left release on a cell becomes one of three signals with the row number:
 * expand, history or a plain tap. Tool tips run on two timers, one that delays the tip and one
 * that hides it a while after the pointer moves on. Theme and language changes refit the columns
 * to the header titles.
 */
#include "view/jobs/job_list_table.h"

#include "controller/fetch_remote_list.h"
#include "model/job.h"
#include "view/app_theme.h"
#include "view/components/tree_glyphs.h"
#include "view/jobs/job_list_model.h"
#include "view/tinted_icon.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace
{

constexpr int kCellPadding = 6;
constexpr int kTitleHeight = 22;

QColor inkOf(const AppTheme &theme)
{
    const AppColorScheme &c = theme.colors();
    return readableTextOn(c.panel, c.onSurface);
}

QRect centredSquare(const QRect &cell, int size)
{
    // QRect::center() rounds down for even sizes, which the + 1 makes up for: in a cell from x 0
    // with width 50 the centre is 24, so a square of 20 starts at 15 and leaves 15 on either side.
    return QRect(cell.center().x() - size / 2 + 1, cell.center().y() - size / 2 + 1, size, size);
}

// The drawn cells: the expand chevron, the title over the endpoint icons, the clock.
class JobListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int column = index.column();
        if (column != JobListModel::expand && column != JobListModel::jobName && column != JobListModel::history) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell's background only: the base class would draw the text again.
        QStyleOptionViewItem plain = option;
        // Fills the option from the model, including the background colour of the selected job.
        // The text must be cleared after this call, which would otherwise set it again.
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.state &= ~QStyle::State_HasFocus;
        QStyle *style = plain.widget ? plain.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        const QColor ink = inkOf(appThemeProvider().value());
        if (column == JobListModel::expand) {
            const auto state = JobListModel::ExpandState(index.data(JobListModel::ExpandStateRole).toInt());
            if (state == JobListModel::ExpandState::none)
                return;
            const QString glyph = state == JobListModel::ExpandState::expand
                ? QStringLiteral(":/assets/images/jobs/expand_more.svg")
                : QStringLiteral(":/assets/images/jobs/expand_less.svg");
            const QSize size(JobListTable::kGlyphSize, JobListTable::kGlyphSize);
            tintedSvgIcon(glyph, ink, size).paint(painter, centredSquare(option.rect, JobListTable::kGlyphSize));
            return;
        }
        if (column == JobListModel::history) {
            const QSize size(JobListTable::kGlyphSize, JobListTable::kGlyphSize);
            tintedSvgIcon(QStringLiteral(":/assets/images/jobs/history.svg"), ink, size)
                .paint(painter, centredSquare(option.rect, JobListTable::kGlyphSize));
            return;
        }
        paintJobName(painter, option, index, ink);
    }

private:
    static void paintJobName(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, const QColor &ink)
    {
        const QStringList remotes = index.data(JobListModel::EndpointRemotesRole).toStringList();
        const QString title = index.data(Qt::DisplayRole).toString();
        if (remotes.isEmpty() && title.isEmpty())
            return;
        const QRect inner = option.rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
        const int icon = JobListTable::kEndpointIconSize;
        // Centres title and icons as one block: in a row 60 high with icons of 20, top is (60 - 22
        // - 20) / 2 = 9 and the icons begin at 31.
        const int top = option.rect.top() + (option.rect.height() - kTitleHeight - icon) / 2;
        painter->save();
        // Many children can need more width than the column has; the clip keeps their icons out of
        // the next cell, and restore() lifts it for the cells painted later.
        painter->setClipRect(option.rect);
        painter->setPen(ink);
        painter->setFont(option.font);
        const QRect titleRect(inner.left(), top, inner.width(), kTitleHeight);
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
            option.fontMetrics.elidedText(title, Qt::ElideRight, titleRect.width()));

        const QColor grey(0x9E, 0x9E, 0x9E);
        const qint64 type = index.data(JobListModel::JobTypeRole).toLongLong();
        int x = inner.left();
        const int y = top + kTitleHeight;
        // Draws at x and moves x on, so the call order is the order on screen. With icons of 20
        // the source stands at offset 0, the arrow at 22 and the destination at 44.
        auto drawRemote = [&](const QString &name) {
            remoteIconOrQuestionMark(fetchRemoteListProvider().getRemoteItem(name), icon)
                .paint(painter, QRect(x, y, icon, icon));
            x += icon + 2;
        };
        for (int i = 0; i < remotes.size(); ++i) {
            drawRemote(remotes[i]);
            // The arrow belongs between source and destination, so it follows the first icon only.
            // Another job type, or an unset one read as 0, draws none and leaves no space for it.
            if (i == 0) {
                QString arrow;
                if (type == Job::kOneWaySync)
                    arrow = QStringLiteral(":/assets/images/explorer/arrow_right.svg");
                else if (type == Job::kBidirectionalSync)
                    arrow = QStringLiteral(":/assets/images/jobs/arrows_left_right.svg");
                if (!arrow.isEmpty()) {
                    tintedSvgIcon(arrow, grey, QSize(icon, icon)).paint(painter, QRect(x, y, icon, icon));
                    x += icon + 2;
                }
            }
        }
        painter->restore();
    }
};

} // namespace

JobListTable::JobListTable(JobListModel *model, QWidget *parent)
    : QTableView(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("jobListTable"));
    setModel(model);
    setItemDelegate(new JobListDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setCornerButtonEnabled(false);
    // Without tracking, moves arrive only while a button is held, and the tool tips start from
    // moves.
    setMouseTracking(true);
    viewport()->setCursor(Qt::PointingHandCursor);
    viewport()->setAutoFillBackground(false);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView *header = horizontalHeader();
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setMinimumSectionSize(30);
    header->setSortIndicatorShown(false);
    header->setSectionsClickable(true);
    fitColumns();
    // Only the five text columns sort; the others take no header click.
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
        if (!JobListModel::isSortable(column))
            return;
        // A first click on a column sorts ascending, the next one descending, then ascending
        // again; a click on a different column starts over with ascending.
        const Qt::SortOrder order = m_model->sortColumn() == column && m_model->sortOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
        m_model->sort(column, order);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
    });

    m_toolTipTimer.setSingleShot(true);
    m_toolTipTimer.setInterval(kToolTipDelayMs);
    connect(&m_toolTipTimer, &QTimer::timeout, this, &JobListTable::showPendingToolTip);
    m_toolTipLinger.setSingleShot(true);
    m_toolTipLinger.setInterval(kToolTipLingerMs);
    connect(&m_toolTipLinger, &QTimer::timeout, this, [] { QToolTip::hideText(); });

    auto applyTheme = [this] {
        const AppColorScheme &c = appThemeProvider().value().colors();
        const QColor ink = inkOf(appThemeProvider().value());
        QPalette p = palette();
        p.setColor(QPalette::Base, Qt::transparent);
        p.setColor(QPalette::Window, Qt::transparent);
        p.setColor(QPalette::Text, ink);
        p.setColor(QPalette::WindowText, ink);
        setPalette(p);
        setStyleSheet(QStringLiteral("QTableView { background: transparent; border: none; }"));
        horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView { background: transparent; border: none; }"
                           " QHeaderView::section { background: transparent; color: %1; border: none;"
                           " border-bottom: 1px solid %2; padding: 0 6px; font-weight: bold; }")
                .arg(ink.name(), legibleOn(c.panel, c.outline).name()));
        // The header's style sheet makes titles bold and padded, which changes their size hints,
        // so the columns are fitted after it.
        fitColumns();
        viewport()->update();
    };
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, applyTheme);
    applyTheme();
}

void JobListTable::fitColumns()
{
    // Each column at its width, or as wide as its title in the current language needs.
    QHeaderView *header = horizontalHeader();
    // The history column is 70 wide by default, so a title that needs 95 makes it 95. Widths the
    // user dragged are replaced as well.
    for (int c = 0; c < JobListModel::kColumns; ++c)
        header->resizeSection(c, std::max(JobListModel::columnWidth(c), header->sectionSizeHint(c)));
}

void JobListTable::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // The size hints come from the model's current titles, so its retranslate() must have run
    // before this event for the new texts to count.
    if (event->type() == QEvent::LanguageChange)
        fitColumns();
}

QRect JobListTable::expandButtonRect(int row) const
{
    return centredSquare(visualRect(m_model->index(row, JobListModel::expand)), kGlyphSize);
}

QRect JobListTable::historyButtonRect(int row) const
{
    return centredSquare(visualRect(m_model->index(row, JobListModel::history)), kGlyphSize);
}

void JobListTable::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (!index.isValid())
        return;
    const int row = index.row();
    // The buttons answer a little beyond their glyph, as a finger expects.
    if (index.column() == JobListModel::expand && expandButtonRect(row).adjusted(-6, -6, 6, 6).contains(at)
        && JobListModel::ExpandState(index.data(JobListModel::ExpandStateRole).toInt())
            != JobListModel::ExpandState::none) {
        Q_EMIT expandPressed(row);
        return;
    }
    if (index.column() == JobListModel::history && historyButtonRect(row).adjusted(-6, -6, 6, 6).contains(at)) {
        Q_EMIT historyPressed(row);
        return;
    }
    // A release on the expand cell of a job without children, or beside a glyph, counts as a tap
    // on the row.
    Q_EMIT rowTapped(row);
}

bool JobListTable::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: return true; // shown by our own timer, above the cell
    case QEvent::MouseMove: {
        const QModelIndex index = indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        // Moves within one cell leave the timer running; only a new cell restarts the wait. A tip
        // still showing is left to the linger timer rather than hidden at once.
        if (index != m_toolTipIndex) {
            m_toolTipIndex = index;
            m_toolTipTimer.stop();
            if (index.isValid() && !index.data(Qt::ToolTipRole).toString().isEmpty())
                m_toolTipTimer.start();
            if (QToolTip::isVisible())
                m_toolTipLinger.start();
        }
        break;
    }
    case QEvent::Leave:
        m_toolTipTimer.stop();
        // Forgetting the cell makes a return to it count as new, so its tip can appear again.
        m_toolTipIndex = QModelIndex();
        if (QToolTip::isVisible())
            m_toolTipLinger.start();
        break;
    default: break;
    }
    return QTableView::viewportEvent(event);
}

void JobListTable::showPendingToolTip()
{
    if (!m_toolTipIndex.isValid())
        return;
    const QString text = m_toolTipIndex.data(Qt::ToolTipRole).toString();
    if (text.isEmpty())
        return;
    // A tip from the previous cell may have left this timer running, which would hide the new tip
    // too early.
    m_toolTipLinger.stop();
    const QRect cell = visualRect(m_toolTipIndex);
    // QToolTip puts the tip below and right of the point it gets; lift it so that its
    // bottom edge stands the gap above the cell.
    const int tipHeight = fontMetrics().height() + 8;
    // With a font height of 16 tipHeight is 24, so a cell whose top is 100 gives 76 minus the gap,
    // then mapped to screen coordinates as showText() expects.
    const QPoint at = viewport()->mapToGlobal(QPoint(cell.left(), cell.top() - kToolTipGap - tipHeight));
    // The empty rectangle ties the tip to no area, so leaving the cell is handled by the linger
    // timer; -1 lets Qt choose the time from the text's length.
    QToolTip::showText(at, text, viewport(), QRect(), -1);
}
