#pragma once

#include "view/jobs/jobs_tab_view.h"

#include <QString>
#include <QWidget>

// One tab's content in the monitor: a bordered box around the tab's table view. It lives
// while its tab exists, shown or hidden, so its rows and models survive a change of tab.
// The title only tells the Log content apart; the user sees the label of its position.
class JobsTabViewContent : public QWidget
{
    Q_OBJECT
public:
    JobsTabViewContent(const QString &title, int index, JobsTabView::OpenRemotes onOpenRemotes,
        TransferMonitorLists lists, MonotonicClock clock, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    int index() const { return m_view->index(); }
    JobsTabView *view() const { return m_view; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    QString m_title;
    JobsTabView *m_view;
};
