/*
 * Shows the folders of a FolderPickerState as a tree and turns mouse clicks into calls on that
 * state. A press on an expander goes to the state, and the row opens or closes when
 * expandedChanged comes back; a release on the icon or name selects the folder, and
 * selectionChanged repaints the viewport. The delegate paints rows from the model's roles and
 * takes sizes and the ring's angle from the view. The view's hit rectangles and the delegate's
 * drawing use the same constants, so the two must change together.
 */
#include "view/mount_and_sync/picker_folder_tree.h"

#include "controller/folder_picker_state.h"
#include "model/folder_tree_model.h"
#include "view/app_theme.h"
#include "view/components/delayed_tool_tip.h"
#include "view/explorer/chevron.h"
#include "view/explorer/progress_ring.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

PickerFolderTree::PickerFolderTree(FolderPickerState *state, Look look, QWidget *parent)
    : QTreeView(parent)
    , m_state(state)
    , m_look(look)
    , m_spinner(new QTimer(this))
{
    setObjectName(QStringLiteral("pickerFolderTree"));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(m_look.indentation);
    // Equal heights may be promised to the view only when the look fixes one; otherwise sizeHint
    // measures each row by its font.
    setUniformRowHeights(m_look.rowHeight.has_value());
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new PickerFolderDelegate(this));
    // A name cut with an ellipsis shows whole once the pointer rests on it for a second.
    DelayedToolTip::install(viewport(), [this](QPoint at) {
        const QModelIndex index = indexAt(at);
        return index.isValid() && nameRect(index).contains(at) ? index.data(Qt::ToolTipRole).toString() : QString();
    });
    // A step of 6 degrees each 16 ms makes a full turn in 60 ticks, a little under a second.
    m_spinner->setInterval(16);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        viewport()->update();
    });
    // The model present now is bound directly; treeReplaced brings in later ones.
    bindTree();
    connect(state, &FolderPickerState::treeReplaced, this, &PickerFolderTree::bindTree);
    connect(state, &FolderPickerState::expandedChanged, this, [this](const FileItemPtr &folder, bool expanded) {
        const QModelIndex index = indexOfItem(folder);
        // A folder that the bound model does not hold gives an invalid index and is passed over.
        if (index.isValid())
            setExpanded(index, expanded);
    });
    connect(state, &FolderPickerState::selectionChanged, viewport(), qOverload<>(&QWidget::update));
}

// Attaches the view to the state's current model. With the state gone or without a model the view
// is left empty, and there is nothing to connect.
void PickerFolderTree::bindTree()
{
    FolderTreeModel *model = m_state ? m_state->model() : nullptr;
    setModel(model);
    if (!model)
        return;
    connect(model, &FolderTreeModel::loadingChanged, this, [this, model] {
        // The rings turn only while some folder is read.
        if (model->isAnyLoading())
            m_spinner->start();
        else
            m_spinner->stop();
        // Needed on stopping too: the timer no longer repaints, and the last ring must give way to
        // a chevron or an empty space.
        viewport()->update();
    });
}

QModelIndex PickerFolderTree::indexOfItem(const FileItemPtr &item) const
{
    auto *tree = qobject_cast<FolderTreeModel *>(model());
    return tree ? tree->indexOfItem(item) : QModelIndex();
}

// QRect::center() rounds down for an even height, hence the + 1. A row at y 100 and 24 high has
// its center at 111, and 111 - 12 + 1 puts the box back at 100.
QRect PickerFolderTree::expanderRect(const QModelIndex &index) const
{
    const QRect row = visualRect(index);
    return QRect(row.left(), row.center().y() - kExpanderSize / 2 + 1, kExpanderSize, kExpanderSize);
}

// Covers icon, gap and name box as one target, starting right after the expander. The default look
// makes it 20 + 6 + 300 = 326 wide, however short the name is.
QRect PickerFolderTree::nameRect(const QModelIndex &index) const
{
    const QRect row = visualRect(index);
    return QRect(row.left() + kExpanderSize, row.top(), kIconSize + kIconGap + m_look.nameWidth, row.height());
}

void PickerFolderTree::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // m_state is a QPointer, so it turns null if the state is destroyed before the view.
    if (event->button() != Qt::LeftButton || !index.isValid() || !m_state)
        return;
    if (expanderRect(index).contains(pos))
        m_state->pressExpander(index.data(FolderTreeModel::ItemRole).value<FileItemPtr>());
}

void PickerFolderTree::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() == Qt::LeftButton && index.isValid() && m_state && nameRect(index).contains(pos))
        m_state->selectFolder(index.data(FolderTreeModel::ItemRole).value<FileItemPtr>());
}

void PickerFolderTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click counts as a click of its own.
    mousePressEvent(event);
}

void PickerFolderDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *tree = qobject_cast<const PickerFolderTree *>(option.widget);
    // The view supplies the angle, the look and the expansion, so under any other widget the
    // standard painting takes over.
    if (!tree)
        return QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const auto &colors = appThemeProvider().value().colors();
    const QColor text = opt.palette.color(QPalette::Text);
    painter->save();

    // Same arithmetic as expanderRect(), which decides where a press counts.
    const QRect expander(option.rect.left(), option.rect.center().y() - PickerFolderTree::kExpanderSize / 2 + 1,
        PickerFolderTree::kExpanderSize, PickerFolderTree::kExpanderSize);
    const bool expanded = tree->isExpanded(index);
    if (index.data(FolderTreeModel::LoadingRole).toBool())
        ProgressRing::paintRing(
            *painter, QRectF(expander).adjusted(5, 5, -5, -5), 2, tree->spinnerAngle(), colors.primary);
    else if (!index.data(FolderTreeModel::ListedRole).toBool() || tree->model()->hasChildren(index))
        drawChevron(*painter, expander, expanded, text);

    // QRect::right() is the last pixel inside the box, so + 1 gives the first one beyond it.
    const int iconLeft = expander.right() + 1;
    const QRect iconRect(iconLeft, option.rect.center().y() - PickerFolderTree::kIconSize / 2 + 1,
        PickerFolderTree::kIconSize, PickerFolderTree::kIconSize);
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, iconRect);

    const QRect nameBox(iconRect.right() + 1 + PickerFolderTree::kIconGap, option.rect.top() + 2,
        tree->look().nameWidth, option.rect.height() - 4);
    const bool chosen = index.data(FolderTreeModel::SelectedFolderRole).toBool();
    if (chosen) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colors.secondary);
        painter->drawRoundedRect(nameBox, 4, 4);
    }
    painter->setPen(chosen ? colors.onSecondary : text);
    painter->setFont(opt.font);
    // Four pixels of padding on each side leave 292 of a 300 wide box for the text, and the name
    // is cut to that width.
    const QRect textRect = nameBox.adjusted(4, 0, -4, 0);
    const QString name
        = opt.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->restore();
}

QSize PickerFolderDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index);
    const auto *tree = qobject_cast<const PickerFolderTree *>(option.widget);
    const int nameWidth = tree ? tree->look().nameWidth : 300;
    const int width
        = PickerFolderTree::kExpanderSize + PickerFolderTree::kIconSize + PickerFolderTree::kIconGap + nameWidth;
    if (tree && tree->look().rowHeight)
        return { width, *tree->look().rowHeight };
    // A font 20 high gives a row of 28; one 14 high would give 22, so the expander's 24 applies.
    return { width, std::max(PickerFolderTree::kExpanderSize, option.fontMetrics.height() + 8) };
}
