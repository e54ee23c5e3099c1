#pragma once

#include "controller/jobs_tab_view_state.h"
#include "view/jobs/jobs_tab_view.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class CustomTabItem;
class JobsTabViewContent;
class QHBoxLayout;
class QScrollArea;
class QToolButton;
class SettingsController;

// The transfer monitor below the explorer panes: the tabs Transfer (running jobs and their
// files), Completed (finished transfers) and, while the setting is on, Log (the job-state
// log), the clear button of the selected tab, and the tab contents stacked in one place.
// Hidden contents stay built. A double tap on a job row hands the job's source and
// destination, as registered, to the callback (the main page's updateViewCountAndAddTabs).
class JobsTabBarView : public QWidget
{
    Q_OBJECT
public:
    using OpenRemotes = JobsTabView::OpenRemotes;
    static constexpr int kTabWidth = 150;
    static constexpr int kButtonRoom = 32;
    static constexpr int kTopRowHeight = 32;

    // What the panel watches; the process's own unless a test gives others.
    struct Sources {
        TransferMonitorLists lists = TransferMonitorLists::processLists();
        SettingsController *settings = nullptr; // null: the process's settings
        MonotonicClock clock = steadyClock();
    };

    explicit JobsTabBarView(OpenRemotes onOpenRemotes, QWidget *parent = nullptr);
    JobsTabBarView(OpenRemotes onOpenRemotes, Sources sources, QWidget *parent = nullptr);

    // What a double tap on a job row of these remotes does.
    void openJobRemotes(const QString &sourceRemote, const QString &destinationRemote);

    int selectedIndex() const { return m_selectedIndex; }
    void selectTab(int index);
    // Empties the completed-jobs list, unconfirmed.
    void clearCompleted();
    // Empties the job-state log, unconfirmed.
    void clearJobStateLogs();

    // The contents in the panel, by position (two without the Log tab).
    QList<JobsTabViewContent *> contents() const;
    QList<CustomTabItem *> tabItems() const { return m_tabItems; }
    // The selected tab's clear button; null on the Transfer tab.
    QToolButton *clearButton() const { return m_clearButton; }
    // 150, or the panel's width less the button's 32 pixels shared by the tabs.
    static int tabWidth(int tabCount, int panelWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void rebuildTopRow(int tabCount);
    bool showsLog() const;

    OpenRemotes m_onOpenRemotes;
    Sources m_sources;
    int m_selectedIndex = 0;
    QPointer<JobsTabViewContent> m_transferring;
    QPointer<JobsTabViewContent> m_completed;
    QPointer<JobsTabViewContent> m_log;
    QScrollArea *m_strip = nullptr;
    QHBoxLayout *m_stripRow = nullptr;
    QList<CustomTabItem *> m_tabItems;
    QToolButton *m_clearButton = nullptr;
    QWidget *m_stack = nullptr;
};
