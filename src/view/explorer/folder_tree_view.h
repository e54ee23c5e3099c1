#pragma once

#include <QStyledItemDelegate>
#include <QTreeView>

class QTimer;

// The QTreeView of the explorer's folder tree: 22 px per level, no selection of its own
// (the model marks the selected folder), and a leading button per node drawn here: a ring
// while the node's path loads, a chevron while it is unread or has subfolders, nothing for
// a node read empty. It takes the keyboard focus on a click and keeps a current node that
// the arrow keys, Home, End, Page Up and Page Down move (Left and Right close and open).
class FolderTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit FolderTreeView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    // The leading button's area of a row.
    QRect leadingRect(const QModelIndex &index) const;
    QModelIndex hoveredIndex() const { return m_hovered; }

Q_SIGNALS:
    void leadingPressed(QModelIndex index);
    void nodeClicked(QModelIndex index);
    void nodeSecondaryPressed(QModelIndex index, QPoint globalPos);
    void hoveredChanged(QModelIndex index);
    // The pointer moved far enough with the left button down after a press on a node's
    // icon or label; `pressPos` is the press in viewport coordinates.
    void dragStartRequested(QModelIndex index, QPoint pressPos);
    // Enter on the current node.
    void nodeActivated(QModelIndex index);
    // Backspace.
    void parentRequested();

protected:
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPersistentModelIndex m_hovered;
    QPersistentModelIndex m_dragIndex; // a left press on a node, where a drag may start
    QPoint m_pressPos;
    QTimer *m_spinner;
    int m_angle = 0;
};

// A node: amber folder icon (20 px), 6 px, and the label on the theme's secondary colour for
// the selected folder, framed by it while the pointer hovers the node, and by a dotted line
// in the text colour while it is the current node of the focused tree.
class FolderTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
