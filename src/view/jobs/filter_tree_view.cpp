/*
 * Draws the rows of the rule tree by hand and turns mouse input on them into model calls and
 * delayed tooltips. The delegate paints a row and handles clicks on its check box and remove
 * button; the view draws the expand button and runs the tooltip timer. Painting, hit testing and
 * the view's public rectangles share the same two geometry helpers, so what is drawn and what
 * reacts stay in the same place. Check marks are not stored here: each paint reads them from the
 * model, and a click asks the model to change them.
 */
#include "view/jobs/filter_tree_view.h"

#include "model/filter_tree_model.h"
#include "model/theme_color_scheme.h"
#include "view/tinted_icon.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace
{

constexpr int kFilterGap = 6;

const QString kIconFolder = QStringLiteral(":/assets/images/filter/");

// The grey of the boxes and the red of the remove buttons, made to read on the tree's ground.
QColor greyColor(const QPalette &palette)
{
    return legibleOn(palette.color(QPalette::Base), QColor(0x75, 0x75, 0x75));
}
QColor removeColor(const QPalette &palette)
{
    return legibleOn(palette.color(QPalette::Base), QColor(0xd3, 0x2f, 0x2f));
}

QPixmap filterGlyph(const QString &name, const QColor &color, int size, qreal ratio)
{
    return tintedSvgPixmap(kIconFolder + name + QStringLiteral(".svg"), color, QSize(size, size), ratio);
}

QRect checkBoxRectIn(const QRect &row)
{
    // In a row 26 pixels high the 20-pixel box starts 3 pixels below the row's top, and 2 pixels
    // in from its left edge.
    const int size = FilterTreeView::kCheckBoxSize;
    return QRect(row.left() + 2, row.top() + (row.height() - size) / 2, size, size);
}

QRect removeButtonRectIn(const QRect &row)
{
    // QRect::right() is the last pixel inside the row. For a row from 0 to 299 the 18-pixel button
    // starts at 299 - 18 - 4 = 277 and ends at 294.
    const int size = FilterTreeView::kRemoveButtonSize;
    return QRect(row.right() - size - 4, row.top() + (row.height() - size) / 2, size, size);
}

// Paints a row's check box, filter icon, name and remove button and turns clicks on the box
// and the button into taps on the model.
class FilterTreeDelegate : public QStyledItemDelegate
{
public:
    explicit FilterTreeDelegate(FilterTreeView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    // Draws the row without the base class, so a new element of a row must be drawn here and given
    // room in sizeHint().
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // A row without a check state reads as Qt::Unchecked and gets the empty box.
        const auto state = index.data(Qt::CheckStateRole).value<Qt::CheckState>();
        const QString checkIcon = state == Qt::PartiallyChecked ? QStringLiteral("check_box_indeterminate")
            : state == Qt::Checked                              ? QStringLiteral("check_box_checked")
                                                                : QStringLiteral("check_box_empty");
        const QRect row = option.rect;
        const QRect box = checkBoxRectIn(row);
        painter->drawPixmap(box, filterGlyph(checkIcon, greyColor(option.palette), box.width(), ratio));

        const int iconSize = FilterTreeView::kIconSize;
        // The + 1 steps past the last pixel of the box. For a row starting at 0 the box covers 2
        // to 21, the icon 28 to 43, and the name starts at 50.
        const QRect icon(box.right() + 1 + kFilterGap, row.top() + (row.height() - iconSize) / 2, iconSize, iconSize);
        const QColor text = option.palette.color(QPalette::Text);
        painter->drawPixmap(icon, filterGlyph(QStringLiteral("filter"), text, iconSize, ratio));

        const bool removable = index.data(FilterTreeModel::IsRemovableRole).toBool();
        QRect nameRect(icon.right() + 1 + kFilterGap, row.top(), 0, row.height());
        // The name ends before the remove button if there is one; otherwise it may run almost to
        // the row's edge. In a row from 0 to 299 its last pixel is 271 or 297.
        nameRect.setRight(removable ? removeButtonRectIn(row).left() - kFilterGap : row.right() - 2);
        const QString name
            = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRect.width());
        // The painter is shared with the rows drawn next, so the pen and font must not stay
        // changed.
        painter->save();
        painter->setPen(text);
        painter->setFont(option.font);
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
        painter->restore();

        if (removable) {
            const QRect remove = removeButtonRectIn(row);
            painter->drawPixmap(remove,
                filterGlyph(QStringLiteral("remove_circle"), removeColor(option.palette), remove.width(), ratio));
        }
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int nameWidth = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
        // Mirrors the distances used in paint() and reserves the button's place in each row,
        // removable or not. A name 100 pixels wide gives 178, which leaves the name of a removable
        // row exactly its 100 pixels.
        const int width = 2 + FilterTreeView::kCheckBoxSize + kFilterGap + FilterTreeView::kIconSize + kFilterGap
            + nameWidth + kFilterGap + FilterTreeView::kRemoveButtonSize + 4;
        return QSize(width, FilterTreeView::kRowHeight);
    }

    bool editorEvent(
        QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        if (event->type() != QEvent::MouseButtonRelease) {
            // A press or double click on the box must neither expand the row nor select it.
            return (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
                && hitsControl(static_cast<QMouseEvent *>(event)->position().toPoint(), option.rect, index);
        }
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Releases of other buttons are left to the view.
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        const QPoint point = mouse->position().toPoint();
        if (checkBoxRectIn(option.rect).contains(point)) {
            m_view->filterModel()->toggleChecked(index);
            return true;
        }
        // The role is asked as well as the place, because in a row without a button the name can
        // reach into this area.
        if (index.data(FilterTreeModel::IsRemovableRole).toBool() && removeButtonRectIn(option.rect).contains(point)) {
            // The row may be gone after this call, so nothing here uses `index` afterwards.
            m_view->filterModel()->removeRule(index);
            return true;
        }
        return false;
    }

private:
    bool hitsControl(const QPoint &point, const QRect &row, const QModelIndex &index) const
    {
        // Does not ask which mouse button was used, so a right press on a control is claimed too.
        return checkBoxRectIn(row).contains(point)
            || (index.data(FilterTreeModel::IsRemovableRole).toBool() && removeButtonRectIn(row).contains(point));
    }

    FilterTreeView *m_view;
};

} // namespace

FilterTreeView::FilterTreeView(FilterTreeModel *model, QWidget *parent)
    : QTreeView(parent)
    , m_model(model)
{
    setModel(model);
    // The view does not own a delegate by being given one; having the view as parent ties its life
    // to it.
    setItemDelegate(new FilterTreeDelegate(this));
    setHeaderHidden(true);
    setIndentation(kIndentation);
    setRootIsDecorated(true);
    // Allowed because sizeHint() gives every row the same height; a row of varying height would
    // need this turned off.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
    setMouseTracking(true);
    // Without tracking, moves arrive only while a button is held, and the tooltip timer would not
    // start on hovering.
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setObjectName(QStringLiteral("filterTree"));

    m_tooltipTimer.setSingleShot(true);
    m_tooltipTimer.setInterval(kTooltipDelayMs);
    connect(&m_tooltipTimer, &QTimer::timeout, this, &FilterTreeView::showPendingTooltip);
}

QRect FilterTreeView::checkBoxRect(const QModelIndex &index) const
{
    // visualRect() leaves out the indentation, as the rectangle given to the delegate does, so
    // both calculations meet. It is empty for a row under a collapsed parent.
    return checkBoxRectIn(visualRect(index));
}

QRect FilterTreeView::removeButtonRect(const QModelIndex &index) const
{
    return removeButtonRectIn(visualRect(index));
}

void FilterTreeView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    if (!m_model->hasChildren(index)) {
        return;
    }
    // The button sits in the last indentation step, next to the row's check box.
    const int size = kIconSize;
    // With an indentation of 22 and a 16-pixel icon, 3 pixels stay free on each side: a branch
    // area from 0 to 43 puts the button at 25.
    const QRect button(rect.right() - kIndentation + 1 + (kIndentation - size) / 2,
        rect.top() + (rect.height() - size) / 2, size, size);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QString name = isExpanded(index) ? QStringLiteral("arrow_downward") : QStringLiteral("chevron_right");
    painter->drawPixmap(button, filterGlyph(name, palette().color(QPalette::Text), size, ratio));
}

bool FilterTreeView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        // The tooltip comes from the timer, after a longer rest than Qt's own.
        return true;
    case QEvent::MouseMove: {
        const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = indexAt(position);
        // The timer restarts only when the pointer reaches another row; moves within a row let it
        // run on.
        if (index != m_hoveredIndex) {
            QToolTip::hideText();
            // Kept as a persistent index, so it turns invalid if the row is removed before the
            // timer fires.
            m_hoveredIndex = index;
            if (index.isValid()) {
                m_tooltipTimer.start();
            } else {
                m_tooltipTimer.stop();
            }
        }
        m_hoverPosition = position;
        break;
    }
    case QEvent::Leave:
        m_tooltipTimer.stop();
        // Forgetting the row makes a return to it count as a new hover.
        m_hoveredIndex = QPersistentModelIndex();
        break;
    default: break;
    }
    return QTreeView::viewportEvent(event);
}

void FilterTreeView::showPendingTooltip()
{
    if (!m_hoveredIndex.isValid()) {
        return;
    }
    // The row's rectangle bounds the tooltip: it closes once the pointer leaves that row.
    QToolTip::showText(viewport()->mapToGlobal(m_hoverPosition), m_hoveredIndex.data(Qt::ToolTipRole).toString(),
        viewport(), visualRect(m_hoveredIndex));
}
