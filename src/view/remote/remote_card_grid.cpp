/*
 * Lays out square cards for the remotes in columns and creates the cards bit by bit, so that a
 * long list does not block the window. setRemotes() reuses cards whose key is unchanged, drops the
 * others and makes a first batch; a zero timer then makes the rest in slices. Until that is done a
 * cell may have no card, which isComplete() tells, but its place is reserved already.
 */
#include "view/remote/remote_card_grid.h"

#include "view/remote/remote_panel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTimer>

namespace
{

// A screenful is made at once; the rest in slices of a few milliseconds.
constexpr int kFirstCards = 12;
constexpr qint64 kSliceMs = 6;

// Type and provider belong to the key, so a remote that keeps its name but changes either gets a
// new card. The line breaks keep the parts apart: "ab" + "c" and "a" + "bc" stay different.
QString cardKey(const RemoteItem &remote)
{
    return remote.remoteName + QLatin1Char('\n') + remote.type + QLatin1Char('\n')
        + remote.provider.value_or(QString());
}

} // namespace

RemoteCardGrid::RemoteCardGrid(bool compact, int panelIndex, std::function<void()> cardChanged, QWidget *parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_panelIndex(panelIndex)
    , m_cardChanged(std::move(cardChanged))
    , m_maker(new QTimer(this))
{
    setObjectName(QStringLiteral("remoteCardGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_maker->setSingleShot(true);
    // An interval of 0 fires when the event loop comes round again, so input and painting get
    // their turn between slices.
    m_maker->setInterval(0);
    connect(m_maker, &QTimer::timeout, this, [this] { makeCards(1); });
}

void RemoteCardGrid::setTrailingTile(QWidget *tile)
{
    m_tile = tile;
    m_tile->setParent(this);
    m_tile->show();
    placeCells();
}

void RemoteCardGrid::setColumnCount(int columns)
{
    // At least 1, as cell size, rows and columns are all divided by it.
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    updateGeometry();
    placeCells();
}

void RemoteCardGrid::setRemotes(const QList<RemoteItem> &remotes)
{
    QHash<QString, RemotePanel *> made;
    for (const Cell &cell : std::as_const(m_cells))
        if (cell.card)
            made.insert(cell.key, cell.card);
    QList<Cell> next;
    next.reserve(remotes.size());
    QSet<QString> keys;
    for (const RemoteItem &remote : remotes) {
        const QString key = cardKey(remote);
        if (keys.contains(key))
            continue; // the engine lists a name once; a double would share its card
        keys.insert(key);
        // take() moves a reusable card out of `made` and gives null for a new remote. What is left
        // in `made` after the loop belongs to remotes that are gone.
        next.append({ key, remote, made.take(key) });
    }
    for (RemotePanel *gone : std::as_const(made)) {
        // Hidden at once, because deleteLater() leaves the card in place until the event loop
        // runs.
        gone->hide();
        gone->deleteLater();
    }
    m_cells = std::move(next);
    updateGeometry();
    placeCells();
    makeCards(kFirstCards);
}

// Walks the cells from the start and fills those without a card. It pauses once `atLeast` cards
// are made and 6 ms have passed, so the first batch of 12 may take longer, and a timer call makes
// one card however slow that is. The timer is not started again when no cell is left.
void RemoteCardGrid::makeCards(int atLeast)
{
    QElapsedTimer clock;
    clock.start();
    const int cell = cellSizeFor(width());
    int madeNow = 0;
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells.at(i).card)
            continue;
        if (madeNow >= atLeast && clock.elapsed() >= kSliceMs) {
            m_maker->start();
            return;
        }
        auto *card = new RemotePanel(m_cells.at(i).remote, m_cardChanged, m_compact, m_panelIndex, this);
        m_cells[i].card = card;
        placeCell(i, card, cell);
        // Shown with the grid, or now when the grid shows already; showing asks for the usage.
        card->show();
        ++madeNow;
    }
}

QList<RemotePanel *> RemoteCardGrid::cards() const
{
    QList<RemotePanel *> out;
    out.reserve(m_cells.size());
    for (const Cell &cell : m_cells)
        if (cell.card)
            out.append(cell.card);
    return out;
}

// Null for an unknown name, and also for a remote whose card is still to be made.
RemotePanel *RemoteCardGrid::card(const QString &remoteName) const
{
    for (const Cell &cell : m_cells)
        if (cell.card && cell.remote.remoteName == remoteName)
            return cell.card;
    return nullptr;
}

bool RemoteCardGrid::isComplete() const
{
    // A grid without remotes counts as complete.
    for (const Cell &cell : m_cells)
        if (!cell.card)
            return false;
    return true;
}

int RemoteCardGrid::cellSizeFor(int width) const
{
    return std::max(1, (width - kSpacing * (m_columns - 1)) / m_columns);
}

int RemoteCardGrid::heightForWidth(int width) const
{
    // Rounds up: 7 cells in 3 columns need (7 + 2) / 3 = 3 rows.
    const int rows = (cellCount() + m_columns - 1) / m_columns;
    // Without this an empty grid would get a negative height, minus one spacing.
    if (rows == 0)
        return 0;
    return rows * cellSizeFor(width) + (rows - 1) * kSpacing;
}

QSize RemoteCardGrid::sizeHint() const
{
    const int width = 800;
    return { width, heightForWidth(width) };
}

void RemoteCardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCells();
}

void RemoteCardGrid::placeCell(int index, QWidget *widget, int cell)
{
    // Filled row by row: index 7 in 3 columns lands in row 2, column 1, both counted from 0.
    const int row = index / m_columns;
    const int column = index % m_columns;
    widget->setGeometry(column * (cell + kSpacing), row * (cell + kSpacing), cell, cell);
}

void RemoteCardGrid::placeCells()
{
    const int cell = cellSizeFor(width());
    for (int i = 0; i < m_cells.size(); ++i)
        if (RemotePanel *card = m_cells.at(i).card)
            placeCell(i, card, cell);
    // The tile takes the index after the last remote, counting cells still without a card, so it
    // does not move while cards are being made.
    if (m_tile)
        placeCell(int(m_cells.size()), m_tile, cell);
}
