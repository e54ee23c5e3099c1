#pragma once

#include <QPersistentModelIndex>
#include <QTableView>
#include <QTimer>

class JobListModel;

// The job manager's table: rows 70 pixels high, user-resizable columns at their fixed
// widths (scrolling sideways when wider than the dialog), a hand pointer over the rows.
// The expand cell draws its chevron, the job name cell the title over the endpoint icons,
// the history cell its clock button. A tooltip shows above its cell once the pointer has
// rested on it for half a second, and stays a second after the pointer leaves.
class JobListTable : public QTableView
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 70;
    static constexpr int kGlyphSize = 18;
    static constexpr int kEndpointIconSize = 30;
    static constexpr int kToolTipDelayMs = 500;
    static constexpr int kToolTipLingerMs = 1000;
    static constexpr int kToolTipGap = 24;

    explicit JobListTable(JobListModel *model, QWidget *parent = nullptr);

    JobListModel *jobModel() const { return m_model; }
    // Where the expand chevron and the history button of a row are drawn (viewport
    // coordinates).
    QRect expandButtonRect(int row) const;
    QRect historyButtonRect(int row) const;

Q_SIGNALS:
    // A click on a row outside its buttons.
    void rowTapped(int row);
    void expandPressed(int row);
    void historyPressed(int row);

protected:
    bool viewportEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showPendingToolTip();
    void fitColumns();

    JobListModel *m_model;
    QTimer m_toolTipTimer;
    QTimer m_toolTipLinger;
    QPersistentModelIndex m_toolTipIndex;
};
