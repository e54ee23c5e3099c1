/*
 * Places a tree and a table in one widget with a draggable handle between them, side by side or
 * stacked. A drag goes from the handle to the view state, which keeps the ratios, and place() then
 * turns those ratios into pixel geometry. Resizing and a change of layout end in the same place(),
 * so it is the one spot where positions are set.
 */
#include "view/explorer/explorer_split_area.h"

#include "view/explorer/explorer_split_handle.h"

ExplorerSplitArea::ExplorerSplitArea(
    ExplorerViewState *state, QWidget *tree, QWidget *table, ExplorerViewLayout layout, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_tree(tree)
    , m_table(table)
    , m_handle(new ExplorerSplitHandle(this))
    , m_layout(layout)
{
    m_tree->setParent(this);
    m_table->setParent(this);
    m_handle->setOrientation(layout == ExplorerViewLayout::vertical ? Qt::Vertical : Qt::Horizontal);
    connect(m_handle, &ExplorerSplitHandle::dragged, this, [this](double delta) {
        // The state is held by a QPointer, which turns null when the state is destroyed, so a late
        // drag does nothing.
        if (!m_state)
            return;
        m_state->dragSplit(delta, splitExtent());
        place();
    });
}

void ExplorerSplitArea::setLayoutKind(ExplorerViewLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    m_handle->setOrientation(layout == ExplorerViewLayout::vertical ? Qt::Vertical : Qt::Horizontal);
    place();
}

int ExplorerSplitArea::splitExtent() const
{
    // A height of 610 leaves 600 to share out; below 10 the result is negative.
    return m_layout == ExplorerViewLayout::vertical ? height() - kHandle : width() - kHandle;
}

void ExplorerSplitArea::resizeEvent(QResizeEvent *)
{
    place();
}

void ExplorerSplitArea::place()
{
    const bool vertical = m_layout == ExplorerViewLayout::vertical;
    const int splitWidth = vertical ? width() : width() - kHandle;
    const int splitHeight = vertical ? height() - kHandle : height();
    const bool fits = splitWidth >= 0 && splitHeight >= 0 && m_state;
    m_tree->setVisible(fits);
    m_table->setVisible(fits);
    m_handle->setVisible(fits);
    if (!fits)
        return;
    if (vertical) {
        // Both lengths are cut to whole pixels: 501 at two ratios of 0.5 gives 250 and 250, with
        // one pixel left over at the end.
        const int treeHeight = int(splitHeight * m_state->firstRatio());
        const int tableHeight = int(splitHeight * m_state->secondRatio());
        m_tree->setGeometry(0, 0, splitWidth, treeHeight);
        m_handle->setGeometry(0, treeHeight, splitWidth, kHandle);
        m_table->setGeometry(0, treeHeight + kHandle, splitWidth, tableHeight);
    } else {
        const int treeWidth = int(splitWidth * m_state->firstRatio());
        const int tableWidth = int(splitWidth * m_state->secondRatio());
        m_tree->setGeometry(0, 0, treeWidth, splitHeight);
        m_handle->setGeometry(treeWidth, 0, kHandle, splitHeight);
        m_table->setGeometry(treeWidth + kHandle, 0, tableWidth, splitHeight);
    }
}
