#include "view/explorer/file_table_view.h"

#include "model/file_table_model.h"
#include "view/app_theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

FileTableView::FileTableView(QWidget *parent)
    : QTableView(parent)
    , m_tapTimer(new QTimer(this))
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false); // Tab leaves the table
    setShowGrid(false);
    setWordWrap(false);
    setMouseTracking(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new FileTableDelegate(this));
    // Fixed rows: 100,000 of them cost no per-row size query.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(32);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->viewport()->installEventFilter(this);

    m_tapTimer->setSingleShot(true);
    m_tapTimer->setInterval(QApplication::doubleClickInterval());
    connect(m_tapTimer, &QTimer::timeout, this, &FileTableView::flushPendingTap);
}

void FileTableView::flushPendingTap()
{
    m_tapTimer->stop();
    const int row = std::exchange(m_pendingTapRow, -1);
    if (row >= 0)
        Q_EMIT rowTapped(row, m_pendingModifiers);
}

QRect FileTableView::checkBoxRect(int row) const
{
    const QRect cell = visualRect(model()->index(row, FileTableModel::nameColumn));
    return QRect(cell.left(), cell.top(), FileTableDelegate::kCheckBoxWidth, cell.height());
}

void FileTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    Q_EMIT viewportResized();
}

void FileTableView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const int row = index.isValid() ? index.row() : -1;
    // A click that waits for a second one on its row counts at once when this press lands
    // elsewhere: a quick Shift-click after a click extends from the first row.
    if (m_pendingTapRow >= 0 && row != m_pendingTapRow)
        flushPendingTap();
    m_pressedRow = row;
    m_dragRow = -1;
    if (index.isValid() && event->button() == Qt::LeftButton) {
        setCurrentIndex(index); // the keys go on from the clicked row
        m_pressPos = event->position().toPoint();
        if (index.column() == FileTableModel::nameColumn && !checkBoxRect(row).contains(m_pressPos))
            m_dragRow = row;
    }
    if (event->button() == Qt::RightButton)
        Q_EMIT secondaryPressed(event->globalPosition().toPoint());
    event->accept();
}

void FileTableView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const int row = index.isValid() ? index.row() : -1;
    const int pressed = std::exchange(m_pressedRow, -1);
    m_dragRow = -1;
    event->accept();
    if (row < 0 || row != pressed)
        return;
    if (event->button() == Qt::RightButton) {
        Q_EMIT rowSecondaryReleased(row, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (checkBoxRect(row).contains(pos)) {
        Q_EMIT rowCheckToggled(row);
        return;
    }
    m_pendingTapRow = row;
    m_pendingModifiers = event->modifiers();
    m_tapTimer->start();
}

void FileTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const int row = index.isValid() ? index.row() : -1;
    // The press that makes a double click reaches a widget as this event alone. Only a second
    // press on the row of a waiting click is a double click; on another row, or on a check
    // box, it is a press of its own.
    const bool otherRow = m_pendingTapRow >= 0 && row != m_pendingTapRow;
    if (row < 0 || otherRow || checkBoxRect(row).contains(pos)) {
        mousePressEvent(event);
        return;
    }
    // The second click of a double click is no single click, and neither is the first.
    m_tapTimer->stop();
    m_pendingTapRow = -1;
    m_pressedRow = -1;
    setCurrentIndex(index);
    Q_EMIT rowDoubleTapped(index.row());
}

void FileTableView::mouseMoveEvent(QMouseEvent *event)
{
    // No rubber band and no drag of QAbstractItemView's own: a drag of the explorer's.
    event->accept();
    if (m_dragRow < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    const int row = std::exchange(m_dragRow, -1);
    // The press becomes the drag: its release is no click.
    m_pressedRow = -1;
    Q_EMIT dragStartRequested(row, m_pressPos);
}

void FileTableView::keyPressEvent(QKeyEvent *event)
{
    const int rows = model() ? model()->rowCount() : 0;
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    const int page = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) - 1);
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up: target = row < 0 ? rows - 1 : row - 1; break;
    case Qt::Key_Down: target = row + 1; break;
    case Qt::Key_PageUp: target = row < 0 ? 0 : row - page; break;
    case Qt::Key_PageDown: target = row < 0 ? 0 : row + page; break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = rows - 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0)
            Q_EMIT rowActivated(row);
        event->accept();
        return;
    case Qt::Key_Backspace:
        Q_EMIT parentRequested();
        event->accept();
        return;
    case Qt::Key_A:
        if (event->modifiers() == Qt::ControlModifier) {
            Q_EMIT selectAllRequested();
            event->accept();
            return;
        }
        [[fallthrough]];
    default:
        // No search by typing and no copy of a cell's text: other keys go on to the window.
        event->ignore();
        return;
    }
    event->accept();
    if (rows == 0)
        return;
    target = std::clamp(target, 0, rows - 1);
    const int column = current.isValid() ? current.column() : int(FileTableModel::nameColumn);
    const QModelIndex next = model()->index(target, column);
    setCurrentIndex(next);
    scrollTo(next);
    Q_EMIT currentRowMoved(target, row, event->modifiers());
}

void FileTableView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    updateRow(currentIndex().row());
}

void FileTableView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    updateRow(currentIndex().row());
}

void FileTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The frame of the current row lies in its Name cell, whatever cell is current.
    updateRow(previous.row());
    updateRow(current.row());
}

void FileTableView::updateRow(int row)
{
    if (row < 0 || !model())
        return;
    const QRect cell = visualRect(model()->index(row, FileTableModel::nameColumn));
    viewport()->update(QRect(0, cell.top(), viewport()->width(), cell.height()));
}

bool FileTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton)
            Q_EMIT secondaryPressed(mouse->globalPosition().toPoint());
    }
    return QTableView::eventFilter(watched, event);
}

void FileTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() != FileTableModel::nameColumn) {
        QStyleOptionViewItem plain = option;
        plain.state &= ~QStyle::State_HasFocus; // the row's one focus frame is the Name cell's
        QStyledItemDelegate::paint(painter, plain, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    painter->save();
    painter->setClipRect(option.rect);

    // Check box (the synthetic row's is the select-all box with a mixed state).
    QStyleOptionButton box;
    box.rect = QRect(option.rect.left() + 6, option.rect.center().y() - 8, 16, 16);
    box.state = QStyle::State_Enabled;
    switch (Qt::CheckState(index.data(Qt::CheckStateRole).toInt())) {
    case Qt::Checked: box.state |= QStyle::State_On; break;
    case Qt::PartiallyChecked: box.state |= QStyle::State_NoChange; break;
    default: box.state |= QStyle::State_Off; break;
    }
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);

    // Icon and name.
    const int iconLeft = option.rect.left() + kCheckBoxWidth;
    const QRect iconRect(iconLeft, option.rect.center().y() - kIconSize / 2, kIconSize, kIconSize);
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, iconRect);
    const QString name = index.data(Qt::DisplayRole).toString();
    const int textLeft = iconRect.right() + 1 + kIconGap;
    const QFontMetrics metrics(opt.font);
    const int available = std::max(0, option.rect.right() - textLeft - 4);
    const QString shown = metrics.elidedText(name, Qt::ElideNone, available);
    QRect textRect(textLeft, option.rect.top(), std::min(metrics.horizontalAdvance(shown) + 8, available + 4),
        option.rect.height());
    const auto &colors = appThemeProvider().value().colors();
    if (index.data(FileTableModel::SelectedRole).toBool()) {
        painter->fillRect(textRect.adjusted(0, 4, 0, -4), colors.secondary);
        painter->setPen(colors.textOnSecondary);
    } else {
        painter->setPen(opt.palette.color(QPalette::Text));
    }
    painter->setFont(opt.font);
    painter->drawText(textRect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
    const auto *view = qobject_cast<const QAbstractItemView *>(widget);
    if (view && view->hasFocus() && view->currentIndex().row() == index.row()) {
        QPen dotted(opt.palette.color(QPalette::Text), 1, Qt::DotLine);
        painter->setPen(dotted);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(textRect.adjusted(0, 4, -1, -5));
    }
    painter->restore();
}
