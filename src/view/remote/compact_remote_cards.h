#pragma once

#include <QWidget>

class QScrollArea;
class RemoteCardGrid;

// What an explorer pane without tabs shows while the engine has remotes: a compact card per
// remote, in 2 columns in a pane narrower than 500, 3 narrower than 700 and 4 otherwise,
// centred in a square of at most 800 and only as tall as its cards. Open on a card adds a
// tab to this pane. It follows the remote list itself.
class CompactRemoteCards : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxSide = 800;

    explicit CompactRemoteCards(int panelIndex, QWidget *parent = nullptr);

    RemoteCardGrid *grid() const { return m_grid; }
    QScrollArea *scrollArea() const { return m_scroll; }
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    RemoteCardGrid *m_grid;
    QScrollArea *m_scroll;
};
