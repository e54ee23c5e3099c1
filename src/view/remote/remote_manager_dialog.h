#pragma once

#include <QWidget>

class DialogOverlay;
class NewRemoteTile;
class RemoteCardGrid;

// The remote manager: every remote of the selected engine as a card, in three columns of
// square cells, then the tile that opens the new-remote wizard. It reloads the remote list
// when it opens and follows the list while it is shown.
class RemoteManagerDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 800;

    explicit RemoteManagerDialog(QWidget *parent = nullptr);

    // Opens the manager over the window of `context`; a click beside it closes it.
    static DialogOverlay *show(QWidget *context);

    RemoteCardGrid *grid() const { return m_grid; }
    NewRemoteTile *newRemoteTile() const { return m_tile; }
    // Draws the grid from the remote list as it stands.
    void rebuild();

    QSize sizeHint() const override { return { kWidth, kHeight }; }

private:
    RemoteCardGrid *m_grid;
    NewRemoteTile *m_tile;
};
