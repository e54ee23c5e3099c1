#include "view/explorer/file_table_view.h"

#include "model/file_table_model.h"
#include "view/app_theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

FileTableView::FileTableView(QWidget *parent)
    : QTableView(parent)
    , m_tapTimer(new QTimer(this))
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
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
    connect(m_tapTimer, &QTimer::timeout, this, [this] {
        const int row = std::exchange(m_pendingTapRow, -1);
        if (row >= 0)
            Q_EMIT rowTapped(row);
    });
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
    m_pressedRow = index.isValid() ? index.row() : -1;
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
    m_tapTimer->start();
}

void FileTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || checkBoxRect(index.row()).contains(pos))
        return;
    // The second click of a double click is no single click, and neither is the first.
    m_tapTimer->stop();
    m_pendingTapRow = -1;
    m_pressedRow = -1;
    Q_EMIT rowDoubleTapped(index.row());
}

void FileTableView::mouseMoveEvent(QMouseEvent *event)
{
    // No rubber band and no drag of QAbstractItemView's own.
    event->accept();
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
        QStyledItemDelegate::paint(painter, option, index);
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
    painter->restore();
}
