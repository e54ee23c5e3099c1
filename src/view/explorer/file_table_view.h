#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

class QTimer;

// The QTableView of the explorer's file table: 32 px rows, no selection of its own (the
// model holds it), and mouse gestures turned into row signals. A single click is reported
// only once the double-click interval has passed without a second click.
class FileTableView : public QTableView
{
    Q_OBJECT
public:
    explicit FileTableView(QWidget *parent = nullptr);

    // Where a row's check box lies in its Name cell (the rest of the cell is icon and name).
    QRect checkBoxRect(int row) const;

Q_SIGNALS:
    void rowTapped(int row);
    void rowDoubleTapped(int row);
    void rowCheckToggled(int row);
    // A secondary press anywhere on the table area (rows, header, empty space).
    void secondaryPressed(QPoint globalPos);
    // The release of a secondary click on a row.
    void rowSecondaryReleased(int row, QPoint globalPos);
    void viewportResized();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_pressedRow = -1;
    int m_pendingTapRow = -1;
    QTimer *m_tapTimer;
};

// Paints the Name cell: check box, icon, 10 px, and the name on the theme's secondary colour
// while the row is selected. Other cells paint as usual.
class FileTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kCheckBoxWidth = 28;
    static constexpr int kIconSize = 20;
    static constexpr int kIconGap = 10;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
