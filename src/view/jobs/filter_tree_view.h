#pragma once

#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>

class FilterTreeModel;

// The exclude-rule tree: per row an expand button (a chevron while collapsed, a downward
// arrow while expanded), a grey tri-state check box, the filter icon and the name, and for
// the user's own rules a red remove button. A name shows as a tooltip after the pointer has
// rested on it for a second.
class FilterTreeView : public QTreeView
{
    Q_OBJECT
public:
    static constexpr int kIndentation = 22;
    static constexpr int kRowHeight = 26;
    static constexpr int kCheckBoxSize = 20;
    static constexpr int kIconSize = 16;
    static constexpr int kRemoveButtonSize = 18;
    static constexpr int kTooltipDelayMs = 1000;

    explicit FilterTreeView(FilterTreeModel *model, QWidget *parent = nullptr);

    FilterTreeModel *filterModel() const { return m_model; }

    // Where a row's check box and remove button lie, in viewport coordinates.
    QRect checkBoxRect(const QModelIndex &index) const;
    QRect removeButtonRect(const QModelIndex &index) const;

protected:
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    bool viewportEvent(QEvent *event) override;

private:
    void showPendingTooltip();

    FilterTreeModel *m_model;
    QTimer m_tooltipTimer;
    QPersistentModelIndex m_hoveredIndex;
    QPoint m_hoverPosition;
};
