#pragma once

#include "model/file_item.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <optional>

class FolderPickerState;
class QTimer;

// The folder tree of the two pickers, drawn over a FolderPickerState: each row shows the
// expander (a ring while the folder is read, a chevron until it is listed or while it has
// subfolders, an empty space once it is listed without any), the amber folder icon and
// the name in a box of fixed width. A tap on the icon or the name chooses the folder; the
// expander goes to the state. The tree follows the state's expansion; the user cannot
// expand rows any other way.
class PickerFolderTree : public QTreeView
{
    Q_OBJECT
public:
    static constexpr int kExpanderSize = 24;
    static constexpr int kIconSize = 20;
    static constexpr int kIconGap = 6;

    struct Look {
        int indentation = 20;
        int nameWidth = 300;
        std::optional<int> rowHeight = 24; // none: as tall as the row's content
    };

    PickerFolderTree(FolderPickerState *state, Look look, QWidget *parent = nullptr);

    const Look &look() const { return m_look; }
    int spinnerAngle() const { return m_angle; }
    QModelIndex indexOfItem(const FileItemPtr &item) const;
    // Where a row's expander and its name box are, in viewport coordinates.
    QRect expanderRect(const QModelIndex &index) const;
    QRect nameRect(const QModelIndex &index) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // The delegate draws the expander; the style's own branch arrows would stand beside it.
    void drawBranches(QPainter *, const QRect &, const QModelIndex &) const override { }

private:
    void bindTree();

    QPointer<FolderPickerState> m_state;
    Look m_look;
    QTimer *m_spinner;
    int m_angle = 0;
};

// Paints one picker row: expander, icon, name box with the chosen folder's background.
class PickerFolderDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
