/*
 * Draws the folder tree and turns mouse and key input into node signals, leaving it to the
 * receivers to select or load a folder. A press is sorted by where it lands: the leading button
 * reports at once, while the icon and label wait for either a release (a click) or enough movement
 * (a drag). Loading, listed and selected states are read from the model's roles at paint time, and
 * a timer turns the loading rings. The delegate asks the view for the hovered and current node, so
 * a change of hover has to repaint the viewport.
 */
#include "view/explorer/folder_tree_view.h"

#include "model/folder_tree_model.h"
#include "view/app_theme.h"
#include "view/components/chevron.h"
#include "view/components/progress_ring.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace
{

// kLeading is 2 px wider than one indentation step. A top-level item starts at x = 22 when
// unscrolled, so its button spans -2 to 22; a child starts at 44 and its button spans 20 to 44.
constexpr int kIndent = 22;
constexpr int kLeading = 24;
constexpr int kFolderIconSize = 20;
constexpr int kIconGap = 6;

} // namespace

FolderTreeView::FolderTreeView(QWidget *parent)
    : QTreeView(parent)
    , m_spinner(new QTimer(this))
{
    setHeaderHidden(true);
    setIndentation(kIndent);
    // The view takes one row's height for all rows, which works because sizeHint() derives the
    // height from the font and not from the label.
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new FolderTreeDelegate(this));
    // 6 degrees every 16 ms makes a full turn in 60 ticks, a little under a second.
    m_spinner->setInterval(16);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        viewport()->update();
    });
}

void FolderTreeView::setModel(QAbstractItemModel *model)
{
    QTreeView::setModel(model);
    if (auto *tree = qobject_cast<FolderTreeModel *>(model)) {
        connect(tree, &FolderTreeModel::loadingChanged, this, [this, tree] {
            // The rings turn only while some path loads.
            if (tree->isAnyLoading())
                m_spinner->start();
            else
                m_spinner->stop();
            // Needed after a stop as well: no further tick comes, and the last ring must give way
            // to the chevron or to nothing.
            viewport()->update();
        });
    }
}

QRect FolderTreeView::leadingRect(const QModelIndex &index) const
{
    const QRect row = visualRect(index);
    // The branch area ends where the item starts; the button is its last indentation step.
    return QRect(row.left() - kLeading, row.top(), kLeading, row.height());
}

void FolderTreeView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    Q_UNUSED(rect);
    const QRect area = leadingRect(index);
    const QColor color = palette().color(QPalette::Text);
    if (index.data(FolderTreeModel::LoadingRole).toBool()) {
        ProgressRing::paintRing(*painter, QRectF(area).adjusted(6, 6, -6, -6).intersected(QRectF(area)), 2, m_angle,
            appThemeProvider().value().colors().primary);
        return;
    }
    // Whether an unread node has subfolders is not known yet, so it gets a chevron without asking
    // hasChildren(). Opening it is how the user finds out.
    if (!index.data(FolderTreeModel::ListedRole).toBool()) {
        drawChevron(*painter, area, isExpanded(index), color);
        return;
    }
    if (model()->hasChildren(index))
        drawChevron(*painter, area, isExpanded(index), color);
}

void FolderTreeView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    event->accept();
    // Every press starts afresh, so a press with another button or on empty space leaves no drag
    // or click pending from an earlier one.
    m_dragIndex = QModelIndex();
    if (!index.isValid())
        return;
    if (event->button() == Qt::RightButton) {
        if (visualRect(index).contains(pos))
            Q_EMIT nodeSecondaryPressed(index, event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        setCurrentIndex(index); // the keys go on from the clicked node
        if (leadingRect(index).contains(pos))
            Q_EMIT leadingPressed(index);
        else if (visualRect(index).contains(pos)) {
            // Only a press on the icon or label side arms m_dragIndex; the leading button has
            // already reported its press and must not also yield a click.
            m_dragIndex = index;
            m_pressPos = pos;
        }
    }
}

void FolderTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    event->accept();
    // m_dragIndex doubles as the mark of a pending click. It is invalid after a press on the
    // leading button or once a drag has begun, so neither ends in nodeClicked. It is cleared
    // before the signal goes out.
    const bool pressedHere = m_dragIndex.isValid();
    m_dragIndex = QModelIndex();
    if (event->button() == Qt::LeftButton && pressedHere && index.isValid() && visualRect(index).contains(pos))
        Q_EMIT nodeClicked(index);
}

void FolderTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Each click of a double click is a click of its own.
    mousePressEvent(event);
}

void FolderTreeView::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes: with a start distance of 10, a move of 6 px right and
    // 4 px down is enough.
    if (m_dragIndex.isValid() && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Copied first, since the member is cleared before the signal; a receiver may run the
        // whole drag inside it.
        const QModelIndex grabbed = m_dragIndex;
        // The press becomes the drag: its release is no click.
        m_dragIndex = QModelIndex();
        Q_EMIT dragStartRequested(grabbed, m_pressPos);
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // The branch area does not count as hovering, so the frame shows only where a click would
    // reach the node.
    const QModelIndex hovered
        = index.isValid() && visualRect(index).contains(event->position().toPoint()) ? index : QModelIndex();
    // Moves within one node stop here, which spares a signal and a repaint for each of them.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        Q_EMIT hoveredChanged(hovered);
        viewport()->update();
    }
    event->accept();
}

void FolderTreeView::leaveEvent(QEvent *event)
{
    // No move event arrives once the pointer is outside, so the hover has to be ended here.
    if (m_hovered.isValid()) {
        m_hovered = QModelIndex();
        Q_EMIT hoveredChanged({});
        viewport()->update();
    }
    QTreeView::leaveEvent(event);
}

void FolderTreeView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // Moving the current node selects no folder: that waits for Enter, so a walk through
        // the tree does not list every folder it passes.
        const QModelIndex before = currentIndex();
        QTreeView::keyPressEvent(event);
        // If there was no current node and the base class chose none, the first key press lands on
        // the first top-level node.
        if (!before.isValid() && !currentIndex().isValid() && model() && model()->rowCount() > 0)
            setCurrentIndex(model()->index(0, 0));
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentIndex().isValid())
            Q_EMIT nodeActivated(currentIndex());
        event->accept();
        return;
    case Qt::Key_Backspace:
        Q_EMIT parentRequested();
        event->accept();
        return;
    default:
        // No search by typing, no opening of every subfolder ("*"): other keys go on.
        event->ignore();
        return;
    }
}

// Paints from back to front: selection fill, hover frame, focus frame, then the label, so that no
// frame covers the text.
void FolderTreeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    painter->save();
    const QRect iconRect(
        option.rect.left(), option.rect.center().y() - kFolderIconSize / 2, kFolderIconSize, kFolderIconSize);
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, iconRect);
    const QString label = index.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics(opt.font);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1: an icon at 22 ends at
    // 41 and the label box starts at 48.
    const int textLeft = iconRect.right() + 1 + kIconGap;
    // The 10 extra pixels are 5 on each side of the text; drawText() below shifts by the left 5.
    QRect labelRect(textLeft, option.rect.top() + 3, metrics.horizontalAdvance(label) + 10, option.rect.height() - 6);
    const auto &colors = appThemeProvider().value().colors();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(FolderTreeModel::SelectedFolderRole).toBool()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colors.secondary);
        painter->drawRoundedRect(labelRect, 4, 4);
    }
    const auto *tree = qobject_cast<const FolderTreeView *>(option.widget);
    if (tree && tree->hoveredIndex() == index) {
        painter->setPen(QPen(colors.secondary, 1));
        painter->setBrush(Qt::NoBrush);
        // The half-pixel inset centres the 1 px pen on whole pixels, which keeps the antialiased
        // line sharp and inside the box.
        painter->drawRoundedRect(QRectF(labelRect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    if (tree && tree->hasFocus() && tree->currentIndex() == index) {
        painter->setPen(QPen(opt.palette.color(QPalette::Text), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(labelRect).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // Set again here because the fill and the frames above have changed the pen.
    painter->setPen(index.data(FolderTreeModel::SelectedFolderRole).toBool() ? colors.textOnSecondary
                                                                             : opt.palette.color(QPalette::Text));
    painter->setFont(opt.font);
    painter->drawText(labelRect.adjusted(5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    painter->restore();
}

QSize FolderTreeDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Uses the same icon, gap and text widths as paint(). Of the last 16 px, 10 are the label's
    // padding and 6 are spare. A font height of 16 gives the minimum of 30, one of 20 gives 32.
    const QFontMetrics metrics(option.font);
    const int width
        = kFolderIconSize + kIconGap + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 16;
    return QSize(width, std::max(30, metrics.height() + 12));
}
