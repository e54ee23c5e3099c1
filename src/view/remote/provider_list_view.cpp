/*
 * Shows backends as rows with a radio button and reports which one the user picks. The model holds
 * pointers to the backends and the number of the selected row; the delegate reads both through
 * roles and paints from them. The view pairs press and release and emits rowPicked(), but leaves
 * the selection as it is: the receiver has to call setSelectedRow() or setRows() for the radio to
 * move. The delegate's radioRect() serves painting and hit testing alike.
 */
#include "view/remote/provider_list_view.h"

#include "model/remote_item.h"
#include "view/app_theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace
{
constexpr int kPadding = 8;
constexpr int kRadio = 20;
constexpr int kProviderIconBox = 30;
constexpr int kProviderIconSize = 25;
// 8 + 20 + 5 + 30 + 10 = 73: the text starts 73 px from the row's left edge. paint() places the
// radio and the icon by the same parts, so they must change together.
constexpr int kTextLeft = kPadding + kRadio + 5 + kProviderIconBox + 10;

QFont boldFont(QFont font)
{
    font.setBold(true);
    return font;
}
} // namespace

// The model keeps the pointers and does not own the items, which must outlive their stay here.
// `selected` counts in the new rows, not in the old ones.
void ProviderListModel::setRows(QList<const ProviderItem *> rows, std::optional<int> selected)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_selected = selected;
    endResetModel();
}

void ProviderListModel::setSelectedRow(std::optional<int> selected)
{
    if (selected == m_selected)
        return;
    const std::optional<int> previous = m_selected;
    m_selected = selected;
    // Just the row that loses the mark and the one that gains it are repainted: from 3 to 5, rows
    // 3 and 5. Either may be empty, or point outside the rows, and is then skipped.
    for (const std::optional<int> &row : { previous, selected })
        if (row && *row >= 0 && *row < m_rows.size())
            Q_EMIT dataChanged(index(*row), index(*row), { selectedRole });
}

int ProviderListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ProviderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ProviderItem &backend = *m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case nameRole: return backend.Name;
    case descriptionRole:
    case Qt::ToolTipRole: return backend.Description;
    // With nothing selected the optional is empty and equals no row number.
    case selectedRole: return m_selected == index.row();
    case iconRole: {
        // Named after the backend: an item without a name would get the local disk's icon.
        const std::optional<QImage> icon = RemoteItem(backend.Name, backend.Name).getIconImage(kProviderIconSize);
        // An invalid value tells the delegate to draw the question mark.
        return icon ? QVariant(*icon) : QVariant();
    }
    default: return {};
    }
}

QRect ProviderRowDelegate::radioRect(const QRect &rowRect)
{
    return QRect(rowRect.left() + kPadding, rowRect.center().y() - kRadio / 2, kRadio, kRadio);
}

QSize ProviderRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Uses the width the view offers, 560 when there is none yet, and at least 200.
    const int width = std::max(200, option.rect.width() > 0 ? option.rect.width() : 560);
    const QFontMetrics name(boldFont(option.font));
    const QFontMetrics description(option.font);
    // Measures the description wrapped to the width that paint() gives it: 560 - 73 - 8 = 479. If
    // the two widths differ, lines get cut or leave a gap.
    const QRect text = description.boundingRect(QRect(0, 0, width - kTextLeft - kPadding, 1000), Qt::TextWordWrap,
        index.data(ProviderListModel::descriptionRole).toString());
    // The taller of icon box and text, plus padding: a name of 17 and a description of 34 give 17
    // + 2 + 34 = 53, and a row of 69.
    return { width, std::max(kProviderIconBox, name.height() + 2 + text.height()) + 2 * kPadding };
}

void ProviderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppColorScheme &colors = appThemeProvider().value().colors();
    // The view paints its rows with one painter, so pen, font and render hint are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    if (option.state & QStyle::State_MouseOver) {
        QColor tint = colors.secondary;
        tint.setAlphaF(0.2);
        painter->fillRect(row, tint);
    }

    QStyleOptionButton radio;
    radio.rect = radioRect(row);
    radio.state = QStyle::State_Enabled
        | (index.data(ProviderListModel::selectedRole).toBool() ? QStyle::State_On : QStyle::State_Off);
    radio.palette = option.palette;
    const QWidget *widget = option.widget;
    // The widget's own style draws the radio, so it looks like the others there; without a widget
    // the application's style steps in.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, painter, widget);

    // QRect::right() is the last pixel inside, hence the + 1 before the gap of 5. In a row at x =
    // 0 the radio covers 8 to 27 and the box starts at 33.
    const QRect iconBox(
        radio.rect.right() + 1 + 5, row.center().y() - kProviderIconBox / 2, kProviderIconBox, kProviderIconBox);
    const QVariant icon = index.data(ProviderListModel::iconRole);
    if (icon.isValid()) {
        const QImage image = icon.value<QImage>();
        // Size in logical pixels: an image of 50 x 50 with a ratio of 2 is drawn at 25 x 25.
        const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
        // QRect::center() rounds down, so a box from 0 to 29 has its centre at 14. For an icon of
        // 25 the half pixel gives 14 - 12.5 + 0.5 = 2, a whole pixel, which keeps the icon sharp.
        painter->drawImage(QRectF(QPointF(iconBox.center().x() - size.width() / 2 + 0.5,
                                      iconBox.center().y() - size.height() / 2 + 0.5),
                               size),
            image);
    } else {
        painter->setPen(QPen(QColor(Qt::gray), 2));
        QFont mark = option.font;
        mark.setBold(true);
        mark.setPixelSize(kProviderIconSize - 4);
        painter->setFont(mark);
        painter->drawText(iconBox, Qt::AlignCenter, QStringLiteral("?"));
    }

    const QRect textArea(
        row.left() + kTextLeft, row.top() + kPadding, row.width() - kTextLeft - kPadding, row.height() - 2 * kPadding);
    const QFont nameFont = boldFont(option.font);
    const int nameHeight = QFontMetrics(nameFont).height();
    painter->setPen(colors.onSurface);
    painter->setFont(nameFont);
    painter->drawText(QRect(textArea.left(), textArea.top(), textArea.width(), nameHeight),
        Qt::AlignLeft | Qt::AlignVCenter, index.data(ProviderListModel::nameRole).toString());
    painter->setFont(option.font);
    painter->drawText(
        QRect(textArea.left(), textArea.top() + nameHeight + 2, textArea.width(), textArea.height() - nameHeight - 2),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, index.data(ProviderListModel::descriptionRole).toString());
    painter->restore();
}

ProviderListView::ProviderListView(QWidget *parent)
    : QListView(parent)
    , m_model(new ProviderListModel(this))
{
    setObjectName(QStringLiteral("providerList"));
    setModel(m_model);
    setItemDelegate(new ProviderRowDelegate(this));
    // Qt's own selection is off because the chosen row is the model's affair; otherwise the view
    // would highlight a second one.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again on a resize, as their heights depend on how the descriptions wrap.
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

void ProviderListView::scrollToRow(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        scrollTo(m_model->index(row), QAbstractItemView::PositionAtCenter);
}

void ProviderListView::mousePressEvent(QMouseEvent *event)
{
    // Any other button clears the remembered row, so its release cannot complete a pick.
    m_pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : QModelIndex();
    QListView::mousePressEvent(event);
}

void ProviderListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // The validity test matters: a press and a release both in the empty space below the rows give
    // two equal, invalid indexes.
    if (event->button() != Qt::LeftButton || !index.isValid() || index != m_pressed)
        return;
    // Forgotten before the signal goes out, since a receiver may reset the rows and make the index
    // stale.
    m_pressed = QModelIndex();
    // The radio of the chosen row is chosen already; the rest of that row picks it afresh.
    const bool onRadio = ProviderRowDelegate::radioRect(visualRect(index)).contains(at);
    if (onRadio && m_model->selectedRow() == index.row())
        return;
    Q_EMIT rowPicked(index.row());
}
