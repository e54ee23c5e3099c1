#pragma once

#include "model/remote_item.h"

#include <QList>
#include <QWidget>

#include <functional>

class QTimer;
class RemotePanel;

// Remote cards in square cells, row by row, with an optional tile in the cell after the last
// card. The cards are kept by remote (name, type and provider): a reload of the remote list
// that brings the same remotes moves cards, and only a card new to the grid is made (and so
// asks for its usage). New cards beyond the first screenful are made a few at a time between
// other events, so that a hundred remotes never hold the window still. Height for width: as
// tall as its rows.
class RemoteCardGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 10;

    RemoteCardGrid(bool compact, int panelIndex, std::function<void()> cardChanged, QWidget *parent = nullptr);

    // Takes the tile, placed after the cards.
    void setTrailingTile(QWidget *tile);
    void setColumnCount(int columns);
    int columnCount() const { return m_columns; }
    // O(n) in the remotes; a kept remote keeps its card.
    void setRemotes(const QList<RemoteItem> &remotes);

    // The cards made so far, in the list's order.
    QList<RemotePanel *> cards() const;
    RemotePanel *card(const QString &remoteName) const;
    // Whether every remote has its card.
    bool isComplete() const;
    int cellSize() const { return cellSizeFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Cell {
        QString key;
        RemoteItem remote;
        RemotePanel *card = nullptr; // null until made
    };

    int cellSizeFor(int width) const;
    int cellCount() const { return int(m_cells.size()) + (m_tile ? 1 : 0); }
    void placeCells();
    void placeCell(int index, QWidget *widget, int cell);
    // Makes waiting cards, at least `atLeast` of them, then more while the time allows.
    void makeCards(int atLeast);

    bool m_compact;
    int m_panelIndex;
    std::function<void()> m_cardChanged;
    int m_columns = 3;
    QWidget *m_tile = nullptr;
    QList<Cell> m_cells;
    QTimer *m_maker;
};
