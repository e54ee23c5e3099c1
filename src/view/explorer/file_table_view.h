#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

class QTimer;

// The QTableView of the explorer's file table: 32 px rows, no selection of its own (the
// model holds it), and mouse and key gestures turned into row signals. A single click is
// reported once the double-click interval has passed without a second click on its row,
// or at once when the next press lands elsewhere; it carries the modifiers of the click.
// It takes the keyboard focus on a click and keeps a current row that the keys move.
class FileTableView : public QTableView
{
    Q_OBJECT
public:
    explicit FileTableView(QWidget *parent = nullptr);

    // Where a row's check box lies in its Name cell (the rest of the cell is icon and name).
    QRect checkBoxRect(int row) const;

Q_SIGNALS:
    // The pointer moved far enough with the left button down after a press on a row's icon
    // or name (not its check box); `pressPos` is the press in viewport coordinates.
    void dragStartRequested(int row, QPoint pressPos);
    void rowTapped(int row, Qt::KeyboardModifiers modifiers);
    void rowDoubleTapped(int row);
    void rowCheckToggled(int row);
    // A secondary press anywhere on the table area (rows, header, empty space).
    void secondaryPressed(QPoint globalPos);
    // The release of a secondary click on a row.
    void rowSecondaryReleased(int row, QPoint globalPos);
    // Up, Down, Home, End, Page Up or Page Down moved the current row from `from` (-1: there
    // was none) to `row`.
    void currentRowMoved(int row, int from, Qt::KeyboardModifiers modifiers);
    // Enter on the current row.
    void rowActivated(int row);
    // Backspace.
    void parentRequested();
    // Ctrl+A.
    void selectAllRequested();
    void viewportResized();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void flushPendingTap();
    void updateRow(int row);

    int m_pressedRow = -1;
    // A left press on a row's icon or name, where a drag may start.
    int m_dragRow = -1;
    QPoint m_pressPos;
    int m_pendingTapRow = -1;
    Qt::KeyboardModifiers m_pendingModifiers;
    QTimer *m_tapTimer;
};

// Paints the Name cell: check box, icon, 10 px, and the name on the theme's secondary colour
// while the row is selected, framed by a dotted line in the text colour on the current row
// while the table has the focus. Other cells paint as usual, without a focus frame.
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
