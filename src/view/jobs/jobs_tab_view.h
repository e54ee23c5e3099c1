#pragma once

#include "controller/jobs_tab_view_state.h"

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class JobsTableView;
class QLabel;
class QSortFilterProxyModel;
class QStackedWidget;

// The table of one monitor tab (0 Transferring, 1 Completed, any other index Log), or its
// text while its list is empty. A double tap on a job row of the first two hands the job's
// registered source and destination to the panel's callback.
class JobsTabView : public QWidget
{
    Q_OBJECT
public:
    using OpenRemotes = std::function<void(const QString &sourceRemote, const QString &destinationRemote)>;

    JobsTabView(int index, OpenRemotes onOpenRemotes, TransferMonitorLists lists, MonotonicClock clock = steadyClock(),
        QWidget *parent = nullptr);

    int index() const { return m_state->index(); }
    JobsTabViewState *state() const { return m_state; }
    JobsTableView *table() const { return m_table; }
    QLabel *emptyLabel() const { return m_emptyLabel; }
    bool showsTable() const;
    // The Log's sorted view over its model; null for the other tabs.
    QSortFilterProxyModel *sortedLog() const { return m_sortedLog; }

    // The confirmation of a cancel: Proceed sends "job/stop" for the job without waiting for
    // its answer; Cancel, a click beside the dialog and Escape do nothing. Nothing for job 0.
    static QCoro::Task<> showCancellationDialog(qint64 jobId);

private:
    void onShowsTableChanged();
    void onRowDoubleTapped(const QModelIndex &index);
    void onLogHeaderClicked(int section);
    void retranslate();

    JobsTabViewState *m_state;
    OpenRemotes m_onOpenRemotes;
    QStackedWidget *m_stack;
    QLabel *m_emptyLabel;
    JobsTableView *m_table;
    QSortFilterProxyModel *m_sortedLog = nullptr;
};
