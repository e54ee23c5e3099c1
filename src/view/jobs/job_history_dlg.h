#pragma once

#include "model/job.h"

#include <QList>
#include <QWidget>

class DialogOverlay;
class HistoryTabContent;
class QHBoxLayout;
class QStackedWidget;

// The recorded runs of a saved job and its child jobs, one tab per job (the parent
// first), in a modal dialog. The user deletes single runs or, after a confirmation, all
// runs of the selected tab's job.
class JobHistoryDlg : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBodyWidth = 1100;
    static constexpr int kBodyHeight = 400;
    static constexpr int kTabWidth = 150;
    static constexpr int kStripHeight = 32;

    // Opens over the window of `context` with tab `initialTabIndex` selected; returns at
    // once (null without a window or without jobs).
    static DialogOverlay *show(QWidget *context, QList<Job> jobs, int initialTabIndex);

    JobHistoryDlg(QList<Job> jobs, int initialTabIndex, QWidget *parent = nullptr);

    int selectedTabIndex() const { return m_selected; }
    void selectTab(int index);
    QList<HistoryTabContent *> tabs() const { return m_tabs; }
    // The header texts of the strip, in order.
    QStringList tabLabels() const;
    // Opens the confirmation; its Delete deletes all runs of the selected tab's job and
    // has every tab read its runs again.
    DialogOverlay *confirmDeleteAll();

private:
    void rebuildStrip();

    QList<Job> m_jobs;
    QList<HistoryTabContent *> m_tabs;
    int m_selected = 0;
    QWidget *m_strip;
    QHBoxLayout *m_stripRow;
    QStackedWidget *m_stack;
};

// "<dstRemote>:<dstPath>"
QString historyTabLabel(const Job &job);
