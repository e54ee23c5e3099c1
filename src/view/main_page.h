#pragma once

#include "model/connection_info.h"
#include "view/explorer/explorer_panel_view.h"
#include "view/frameless_resizer.h"
#include "view/pane_divider.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class DialogOverlay;
class JobsAreaDragHandle;
class JobsTabBarView;
class LogViewer;
class MainMenuBar;
class QHBoxLayout;
class QStackedWidget;
class StatusBar;
class TitleBar;

// What the page reaches outside itself; tests replace the clock, the update check and the
// engine services.
struct MainPageHooks {
    // Local time now.
    std::function<QDateTime()> now;
    // Asks the auto-updater to read the update feed; may throw.
    std::function<QCoro::Task<>()> checkForUpdates;
    // The remote list, the backend catalogue and the mount defaults, started together.
    std::function<QCoro::Task<>()> startEngineServices;
    // Once the selected connection was tested: the main window settles the runs an earlier
    // process left open; none: nothing is done.
    std::function<QCoro::Task<>(QPointer<QWidget> context)> settleRuns;
    // How long after the page starts the main window runs the monthly update check.
    std::chrono::milliseconds monthlyCheckDelay = std::chrono::seconds(300);
};

// The one page of every window: the title bar, the ribbon, one to three explorer panes side by
// side, the drag handle and the jobs area, and the status bar. While no connection has been
// selected it shows the application log instead of ribbon and panes. At its start it tests the
// selected connection and starts the engine services, or shows the no-connection dialog; it
// shows the global alert, resets every shown pane's tabs when another connection is selected,
// and in the main window runs the monthly update check.
class MainPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kInitialJobsAreaHeight = 240;
    static constexpr int kDaysBetweenUpdateChecks = 30;

    explicit MainPage(MainPageHooks hooks = {}, QWidget *parent = nullptr);
    ~MainPage() override;

    int viewCount() const { return m_viewCount; }
    double jobsAreaHeight() const { return m_jobsAreaHeight; }
    std::optional<ConnectionInfo> activeConnection() const { return m_activeConnection; }
    bool showsLogView() const;

    // The ribbon's pane-count button: 2 → 3 → 1 → 2, stored under "viewCount".
    void toggleViewCount();
    // The ribbon's layout button: horizontal ↔ vertical, through the settings.
    void updateExplorerLayout();
    // The transfer monitor's double click on a job row: two panes (not stored), the source's
    // tab in pane 0 and the destination's in pane 1. A side given as an engine fs string (a
    // saved job's run) opens its remote's or local root's tab at its folder.
    void updateViewCountAndAddTabs(const QString &sourceRemote, const QString &destinationRemote);
    // One movement of the drag handle, dy positive downwards.
    void dragJobsArea(double dy);
    // The jobs-area height after a movement of dy in a window `windowHeight` high; nothing
    // when the movement is ignored.
    static std::optional<double> nextJobsAreaHeight(double height, double dy, double windowHeight);

    // The main window's check, 300 s after the start: asks for an update when no check is
    // stored under "lastUpdateCheck" or the stored one is 30 whole days old or more, and then
    // stores the time. A failed check stores nothing and rethrows.
    QCoro::Task<> checkForMonthlyUpdate();
    static bool isUpdateCheckDue(const std::optional<QDateTime> &lastCheck, const QDateTime &now);

    // Whether the selected connection answers the engine's version request.
    static QCoro::Task<bool> testSelectedConnection();
    static DialogOverlay *showNoConnectionDialog(QWidget *context);

    TitleBar *titleBar() const { return m_titleBar; }
    // Null while the log view shows.
    MainMenuBar *menuBar() const { return m_menuBar; }
    StatusBar *statusBar() const { return m_statusBar; }
    JobsAreaDragHandle *dragHandle() const { return m_dragHandle; }
    JobsTabBarView *jobsView() const { return m_jobsView; }
    QWidget *jobsArea() const { return m_jobsArea; }
    LogViewer *logView() const { return m_logView; }
    // The shown pane of each index, null where none shows.
    ExplorerPanelView *pane(int index) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadSettings();
    void loadViewCount();
    void saveViewCount(int count);
    void setViewCount(int count);
    void onConnectionStoreChanged();
    // The engine is back after it ended or was restarted: every pane reads its tabs again.
    void onEngineStateChanged();
    // Nothing is selected any more: the log view and the no-connection dialog, as at a start
    // without a connection.
    void showNoConnectionState();
    void buildMainView();
    QWidget *buildMainViewContent();
    void buildExplorerPanelView();
    void applyJobsAreaHeight();
    static QCoro::Task<> initializeControllers(QPointer<MainPage> page);

    MainPageHooks m_hooks;
    int m_viewCount = 1;
    double m_jobsAreaHeight = kInitialJobsAreaHeight;
    std::optional<ConnectionInfo> m_activeConnection;
    bool m_engineSeenRunning = false;
    bool m_engineInterrupted = false;

    TitleBar *m_titleBar;
    QStackedWidget *m_body;
    LogViewer *m_logView = nullptr;
    QWidget *m_mainView = nullptr;
    MainMenuBar *m_menuBar = nullptr;
    QHBoxLayout *m_paneLayout = nullptr;
    std::array<QPointer<ExplorerPanelView>, 3> m_panes;
    std::array<QPointer<PaneDivider>, 2> m_dividers;
    JobsAreaDragHandle *m_dragHandle = nullptr;
    QWidget *m_jobsArea = nullptr;
    JobsTabBarView *m_jobsView = nullptr;
    StatusBar *m_statusBar;
    QPointer<FramelessResizer> m_resizer;
};
