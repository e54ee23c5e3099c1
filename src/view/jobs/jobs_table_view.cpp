/*
 * Sets up the monitor's table and keeps its columns, colours and tooltips in step with its
 * surroundings. applyColumns() puts the columns back to their starting widths, then
 * fitStretchColumn() gives one column the room left over; changes of language, theme or font go
 * through the first, a resize of the panel or of another column through the second. Mouse moves
 * over the viewport start a one-shot timer that opens the tooltip. Double clicks are filtered by
 * the kind of cell before they leave as rowDoubleTapped.
 */
#include "view/jobs/jobs_table_view.h"

#include "l10n/localization_notifier.h"
#include "model/job_table_roles.h"
#include "view/jobs/job_table_delegate.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

JobsTableView::JobsTableView(QAbstractItemModel *model, ColumnOf columnOf, QWidget *parent)
    : QTableView(parent)
    , m_columnOf(std::move(columnOf))
    , m_delegate(new JobTableDelegate(this))
{
    // A view does not take ownership of its delegate; the parent given in the initializer list
    // frees it.
    setItemDelegate(m_delegate);
    setModel(model);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A click on the current cell opens the selectable text; Qt waits out the double-click
    // interval first, so a double tap on a row still reaches rowDoubleTapped.
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, mouse moves arrive only while a button is held, and viewportEvent could
    // not follow the pointer from cell to cell.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // Every cell paints its row's shade; paintEvent fills the rest, so a refresh, which
    // repaints the whole table, writes each pixel once instead of clearing it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::NoFrame);
    setCornerButtonEnabled(false);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    QHeaderView *header = horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setFixedHeight(kRowHeight);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    // Dragging another column changes the room left over, so the stretching column is fitted
    // again. Its own resizes are passed over, as they come from the fitting itself.
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (column != m_stretchColumn)
            fitStretchColumn();
    });
    // The titles of another language take their widths anew.
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, [this] {
        applyColumns();
        horizontalHeader()->viewport()->update();
    });
    applyColumns();

    m_toolTipTimer.setSingleShot(true);
    m_toolTipTimer.setInterval(kToolTipDelayMs);
    connect(&m_toolTipTimer, &QTimer::timeout, this, &JobsTableView::showPendingToolTip);

    // Two quick clicks on an expand, cancel or delete cell are presses of that button; without
    // this test they would open the job's remotes as well.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const auto kind = JobCellKind(index.data(CellKindRole).toInt());
        if (kind == JobCellKind::expandButton || kind == JobCellKind::cancelButton || kind == JobCellKind::deleteButton)
            return;
        Q_EMIT rowDoubleTapped(index);
    });
    connect(&appThemeProvider(), &AppThemeNotifier::changed, this, &JobsTableView::applyTheme);
    applyTheme();
}

void JobsTableView::applyColumns()
{
    QHeaderView *header = horizontalHeader();
    const int columns = model() ? model()->columnCount() : 0;
    // With -1 the fits set off by the resizing below return at once until the stretching column is
    // found; the call after the loop settles the final width. If several columns are marked as
    // stretching, the last one wins.
    m_stretchColumn = -1;
    for (int c = 0; c < columns; ++c) {
        const JobTableColumn &column = m_columnOf(c);
        header->resizeSection(c, columnWidth(c));
        header->setSectionResizeMode(c, column.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
        if (column.stretches)
            m_stretchColumn = c;
    }
    fitStretchColumn();
}

void JobsTableView::fitStretchColumn()
{
    if (m_stretchColumn < 0 || m_fitting)
        return;
    QHeaderView *header = horizontalHeader();
    int others = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != m_stretchColumn)
            others += header->sectionSize(c);
    // With a viewport of 900 pixels, other columns of 600 and an own width of 200, the column gets
    // 300. At 700 pixels only 100 would be left, so it keeps 200 and the table scrolls sideways.
    const int width = std::max(columnWidth(m_stretchColumn), viewport()->width() - others);
    // While the flag is set, a call that comes back here from resizeSection() returns at once.
    m_fitting = true;
    header->resizeSection(m_stretchColumn, width);
    m_fitting = false;
}

// The title's need comes from the header's size hint, which counts its font and padding: a column
// set to 80 whose title needs 112 starts at 112. An empty title counts as 0, so that padding alone
// does not widen a narrow button column.
int JobsTableView::columnWidth(int column) const
{
    // A column is never narrower than its title in the current language ("Geschwindigkeit").
    const int title = model() && !model()->headerData(column, Qt::Horizontal).toString().isEmpty()
        ? horizontalHeader()->sectionSizeHint(column)
        : 0;
    return std::max(m_columnOf(column).width, title);
}

void JobsTableView::resizeEvent(QResizeEvent *event)
{
    // For a scroll area this event carries the viewport's size, so a vertical scroll bar that
    // takes some of the width leads to a new fit too.
    QTableView::resizeEvent(event);
    fitStretchColumn();
}

void JobsTableView::applyTheme()
{
    const JobTablePalette colors = JobTablePalette::of(appThemeProvider().value());
    m_delegate->setPalette(colors);
    QPalette p = palette();
    // Base and Window share the even row's colour, so the area without cells, which paintEvent
    // fills, matches those rows.
    p.setColor(QPalette::Base, colors.evenRow);
    p.setColor(QPalette::AlternateBase, colors.oddRow);
    p.setColor(QPalette::Text, colors.text);
    p.setColor(QPalette::Window, colors.evenRow);
    p.setColor(QPalette::WindowText, colors.text);
    setPalette(p);
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView { background: %1; border: none; }"
                       " QHeaderView::section { background: %1; color: %2; border: none;"
                       " border-right: 1px solid %3; padding: 0 4px; font-weight: bold; }")
            .arg(colors.header.name(), colors.headerText.name(), colors.gridLine.name()));
    // The style sheet pads the titles: their widths follow it.
    applyColumns();
    viewport()->update();
}

void JobsTableView::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The header has a font of its own, so the table's new font is copied to it with bold put
        // back, and the titles are measured again.
        QFont bold = font();
        bold.setBold(true);
        horizontalHeader()->setFont(bold);
        applyColumns();
    }
}

void JobsTableView::paintEvent(QPaintEvent *event)
{
    // The part of the viewport covered by cells: columns 800 pixels long in all, scrolled by 100,
    // reach to x = 700, and five rows to y = 160. What the event asks for beyond that is filled
    // below. Without rows the height is 0 and the whole region is filled.
    const QRect cells(0, 0, horizontalHeader()->length() - horizontalOffset(),
        model() && model()->rowCount() > 0 ? verticalHeader()->length() - verticalOffset() : 0);
    const QRegion rest = event->region().subtracted(cells);
    if (!rest.isEmpty()) {
        // This painter must be gone before the base class opens its own on the same viewport; the
        // block's end sees to that.
        QPainter painter(viewport());
        const QBrush base = viewport()->palette().brush(viewport()->backgroundRole());
        for (const QRect &rect : rest)
            painter.fillRect(rect, base);
    }
    QTableView::paintEvent(event);
}

bool JobsTableView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = indexAt(at);
        // The timer restarts when the pointer enters another cell, not on moves within one, so the
        // second counts from entering the cell. A cell without full text stops it.
        if (index != m_toolTipIndex) {
            QToolTip::hideText();
            m_toolTipIndex = index;
            if (index.isValid() && !index.data(FullTextRole).toString().isEmpty())
                m_toolTipTimer.start();
            else
                m_toolTipTimer.stop();
        }
        // Kept up to date within the cell too, so the tooltip opens where the pointer is by then.
        m_toolTipAt = at;
        break;
    }
    case QEvent::Leave:
        m_toolTipTimer.stop();
        m_toolTipIndex = QModelIndex();
        break;
    case QEvent::ToolTip:
        // Our own tooltip waits a full second; Qt's would come sooner.
        return true;
    default: break;
    }
    return QTableView::viewportEvent(event);
}

void JobsTableView::showPendingToolTip()
{
    // The stored index is persistent: it follows its row when others are inserted or removed, and
    // turns invalid if its own row goes during the wait.
    if (!m_toolTipIndex.isValid())
        return;
    const QString text = m_toolTipIndex.data(FullTextRole).toString();
    // Given the cell's rectangle, Qt hides the tooltip once the pointer leaves it.
    if (!text.isEmpty())
        QToolTip::showText(viewport()->mapToGlobal(m_toolTipAt), text, viewport(), visualRect(m_toolTipIndex));
}

void JobsTableView::keyPressEvent(QKeyEvent *event)
{
    // The base class answers Copy itself with the display text; returning here keeps that from
    // replacing the full text on the clipboard.
    if (event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
        QString text = currentIndex().data(FullTextRole).toString();
        if (text.isEmpty())
            text = currentIndex().data(Qt::DisplayRole).toString();
        QGuiApplication::clipboard()->setText(text);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
