#pragma once

#include "model/job_table_column.h"
#include "view/jobs/job_table_palette.h"

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QTimer>

#include <functional>

class JobTableDelegate;

// One table of the transfer monitor: rows 32 pixels high, bold centred header titles,
// columns at their widths (scrolling sideways when they are wider than the panel), rows
// shaded by index. A cut text shows in full in a tooltip once the pointer rests on its cell
// for a second; Ctrl+C copies the current cell.
class JobsTableView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 32;
    static constexpr int kToolTipDelayMs = 1000;

    using ColumnOf = std::function<const JobTableColumn &(int)>;
    JobsTableView(QAbstractItemModel *model, ColumnOf columnOf, QWidget *parent = nullptr);

    JobTableDelegate *delegate() const { return m_delegate; }
    // Widths and resize modes of the columns, as the model's column table gives them (wider
    // where a title needs more).
    void applyColumns();
    // The width a column starts at.
    int columnWidth(int column) const;

Q_SIGNALS:
    // A double click on a text cell of a row (not on one of its buttons).
    void rowDoubleTapped(const QModelIndex &index);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme();
    // The growing column takes what the others leave of the width, never less than its own.
    void fitStretchColumn();
    void showPendingToolTip();

    ColumnOf m_columnOf;
    JobTableDelegate *m_delegate;
    QTimer m_toolTipTimer;
    QPersistentModelIndex m_toolTipIndex;
    QPoint m_toolTipAt;
    int m_stretchColumn = -1;
    bool m_fitting = false;
};
