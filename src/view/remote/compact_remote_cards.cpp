/*
 * Centers a scrolling grid of remote cards in its widget, filling it from the remote list and
 * placing it again whenever that list or the widget's size changes.
 */
#include "view/remote/compact_remote_cards.h"

#include "controller/explorer_panel_view_state.h"
#include "controller/fetch_remote_list.h"
#include "view/components/card_scroll.h"
#include "view/components/guarded_call.h"
#include "view/remote/remote_card_grid.h"

#include <QScrollArea>

CompactRemoteCards::CompactRemoteCards(int panelIndex, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("compactRemoteCards"));
    m_grid = new RemoteCardGrid(true, panelIndex, guardedCall(this, &CompactRemoteCards::rebuild));
    // The cards stand on the pane's own ground.
    m_scroll = cardScroll(m_grid, this);
    connect(&fetchRemoteListProvider(), &FetchRemoteList::changed, this, &CompactRemoteCards::rebuild);
    rebuild();
}

void CompactRemoteCards::rebuild()
{
    m_grid->setRemotes(fetchRemoteListProvider().remoteItems());
    // A different number of cards can change the grid's height.
    place();
}

void CompactRemoteCards::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void CompactRemoteCards::place()
{
    // The columns are set before the grid is asked for its height.
    m_grid->setColumnCount(explorerCardColumns(width()));
    const int side = std::min({ kMaxSide, width(), height() });
    const int fullHeight = m_grid->heightForWidth(side);
    // Taller than the square, the grid scrolls inside it.
    const int height = std::min(fullHeight, side);
    // With a side of 300 in a 400 by 360 widget, a grid 200 high lands at x 50, y 80.
    m_scroll->setGeometry((width() - side) / 2, (this->height() - height) / 2, side, height);
}
