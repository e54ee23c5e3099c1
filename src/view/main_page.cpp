#include "view/main_page.h"

#include "controller/api.h"
#include "controller/auto_updater.h"
#include "controller/connection_controller.h"
#include "controller/fetch_remote_list.h"
#include "controller/job_tab_target.h"
#include "controller/mount_controller.h"
#include "controller/new_remote_controller.h"
#include "controller/provider/engine_state_notifier.h"
#include "controller/selected_connection.h"
#include "controller/settings_controller.h"
#include "controller/sync_items_info.h"
#include "global.h"
#include "l10n/localization_notifier.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialogs.h"
#include "view/components/guarded_call.h"
#include "view/explorer/explorer_panel_view.h"
#include "view/frameless_resizer.h"
#include "view/jobs/jobs_tab_bar_view.h"
#include "view/jobs_area_drag_handle.h"
#include "view/log_viewer.h"
#include "view/main_menu_bar.h"
#include "view/pane_divider.h"
#include "view/status_bar.h"
#include "view/title_bar.h"
#include "view/view_openers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace
{

QCoro::Task<> startEngineServices()
{
    // The three load at the same time; the page waits for all of them.
    QCoro::Task<> remotes = fetchRemoteListProvider().init();
    QCoro::Task<> catalogue = NewRemoteController::instance().init();
    QCoro::Task<> mounts = MountController::instance().init();
    co_await std::move(remotes);
    co_await std::move(catalogue);
    co_await std::move(mounts);
}

MainPageHooks withDefaults(MainPageHooks hooks)
{
    if (!hooks.now)
        hooks.now = [] { return QDateTime::currentDateTime(); };
    if (!hooks.checkForUpdates)
        hooks.checkForUpdates = [] { return AutoUpdater::instance().checkForUpdates(); };
    if (!hooks.startEngineServices)
        hooks.startEngineServices = startEngineServices;
    return hooks;
}

// Touches no page, so it may outlive the one that started it.
QCoro::Task<> runMonthlyUpdateCheck(std::function<QDateTime()> now, std::function<QCoro::Task<>()> check)
{
    std::optional<QDateTime> last;
    const QVariant stored = preferences().value(PreferenceKeys::lastUpdateCheck);
    if (stored.isValid()) {
        const QString text = stored.toString();
        const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (parsed.isValid())
            last = parsed;
        else
            appLogError(QStringLiteral("Failed to parse last update check date: Invalid date format: ") + text);
    }
    if (!MainPage::isUpdateCheckDue(last, now()))
        co_return;
    co_await check();
    const QDateTime checked = now();
    preferences().setValue(PreferenceKeys::lastUpdateCheck, checked.toString(Qt::ISODateWithMs));
    preferences().sync();
}

} // namespace

MainPage::MainPage(MainPageHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_hooks(withDefaults(std::move(hooks)))
    , m_titleBar(new TitleBar(Global::windowId == 0, this))
    , m_body(new QStackedWidget(this))
    , m_statusBar(new StatusBar(this))
{
    setObjectName(QStringLiteral("MainPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The title bar stays in the log view too: a frameless window needs it to be moved or closed.
    layout->addWidget(m_titleBar);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_statusBar);

    fireAndForget(initializeControllers(this), QStringLiteral("initializeControllers"));
    m_activeConnection = connectionControllerProvider().currentConnection();

    // The preference store answers at once, so the first frame already has the stored count.
    loadSettings();
    loadViewCount();

    if (m_activeConnection)
        buildMainView();
    else {
        m_logView = new LogViewer(appLogger(), m_body);
        m_body->addWidget(m_logView);
    }

    watchGlobalAlert(this);
    connect(&connectionControllerProvider(), &ConnectionController::changed, this, &MainPage::onConnectionStoreChanged);
    connect(&engineStateProvider(), &EngineStateNotifier::changed, this, &MainPage::onEngineStateChanged);
    m_engineSeenRunning = engineStateProvider().value().phase == EngineState::Phase::running;

    if (Global::windowId == 0) {
        QTimer::singleShot(m_hooks.monthlyCheckDelay, this,
            [this] { fireAndForget(checkForMonthlyUpdate(), QStringLiteral("checkForMonthlyUpdate")); });
    }
}

MainPage::~MainPage() = default;

void MainPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_resizer || m_resizer->parent() != window())
        m_resizer = new FramelessResizer(window());
}

bool MainPage::showsLogView() const
{
    return m_body->currentWidget() == m_logView && m_logView;
}

ExplorerPanelView *MainPage::pane(int index) const
{
    if (index < 0 || index >= int(m_panes.size()))
        return nullptr;
    return m_panes[index];
}

void MainPage::loadSettings()
{
    // Reading the holder makes it load the settings from the store.
    settingsControllerProvider().state();
}

void MainPage::loadViewCount()
{
    const int stored = preferences().value(PreferenceKeys::viewCount, 2).toInt();
    setViewCount(stored >= 1 && stored <= 3 ? stored : 2);
}

void MainPage::saveViewCount(int count)
{
    preferences().setValue(PreferenceKeys::viewCount, count);
    preferences().sync();
}

void MainPage::setViewCount(int count)
{
    m_viewCount = count;
    SyncItemsInfo::instance().viewCount = count;
    if (m_menuBar)
        m_menuBar->setViewCount(count);
    if (m_paneLayout)
        buildExplorerPanelView();
}

void MainPage::toggleViewCount()
{
    const int next = m_viewCount == 2 ? 3 : m_viewCount == 3 ? 1 : 2;
    setViewCount(next);
    saveViewCount(next);
}

void MainPage::updateExplorerLayout()
{
    SettingsController &settings = settingsControllerProvider();
    const bool vertical = settings.state()->explorerViewLayout == ExplorerViewLayout::vertical;
    settings.updateExplorerViewLayout(vertical ? ExplorerViewLayout::horizontal : ExplorerViewLayout::vertical);
}

void MainPage::updateViewCountAndAddTabs(const QString &sourceRemote, const QString &destinationRemote)
{
    if (m_viewCount == 1 || m_viewCount == 3)
        setViewCount(2);
    // A saved job's run registers fs strings ("box:Photos", "/home/ann"): its tab is that
    // remote's or the local root's, opened at the job's folder.
    const bool windows = connectionControllerProvider().isWindows();
    const auto open = [windows](ExplorerPanelView *target, const QString &side) {
        if (side.isEmpty() || !target)
            return;
        const JobTabTarget where = jobTabTarget(side, windows);
        target->selectJobTab(where.remote);
        if (!where.folder.isEmpty())
            target->openFolderInSelectedTab(where.remote, where.folder);
    };
    open(pane(0), sourceRemote);
    open(pane(1), destinationRemote);
}

std::optional<double> MainPage::nextJobsAreaHeight(double height, double dy, double windowHeight)
{
    if (height <= 110 && dy > 0)
        return std::nullopt;
    if (height >= windowHeight - 400 && dy < 0)
        return std::nullopt;
    // A window under 300 high leaves no range; the floor wins.
    return std::max(100.0, std::min(height - dy, windowHeight - 200));
}

void MainPage::dragJobsArea(double dy)
{
    const std::optional<double> next = nextJobsAreaHeight(m_jobsAreaHeight, dy, window()->height());
    if (!next)
        return;
    m_jobsAreaHeight = *next;
    applyJobsAreaHeight();
}

void MainPage::applyJobsAreaHeight()
{
    if (m_jobsArea)
        m_jobsArea->setFixedHeight(int(std::lround(m_jobsAreaHeight)));
}

bool MainPage::isUpdateCheckDue(const std::optional<QDateTime> &lastCheck, const QDateTime &now)
{
    if (!lastCheck)
        return true;
    // Whole days, truncated toward zero: a check stored in the future counts as recent.
    const qint64 days = lastCheck->msecsTo(now) / (24LL * 60 * 60 * 1000);
    return days >= kDaysBetweenUpdateChecks;
}

QCoro::Task<> MainPage::checkForMonthlyUpdate()
{
    return runMonthlyUpdateCheck(m_hooks.now, m_hooks.checkForUpdates);
}

QCoro::Task<bool> MainPage::testSelectedConnection()
{
    const std::optional<ConnectionInfo> selected = SelectedConnection::instance().value();
    if (!selected)
        co_return false;
    const std::pair<ConnectionProbe, ConnectionInfo> tested = co_await ConnectionController::probeCopy(*selected);
    const bool answered = tested.first.ok();
    const ConnectionInfo *probe = &tested.second;
    if (probe->isInternal())
        connectionControllerProvider().saveRcloneVersionInternalConnection(ConnectionInfo::copy(*probe));
    // The selected record carries what its engine reported (version, operating system), as
    // when the store itself probes it; only while nothing else was selected meanwhile.
    const std::optional<ConnectionInfo> now = SelectedConnection::instance().value();
    if (answered && now && *now == *selected && !(*probe == *selected)) {
        SelectedConnection::instance().set(ConnectionInfo::copy(*probe));
        API::updateConnectionInfo();
    }
    co_return answered;
}

QCoro::Task<> MainPage::initializeControllers(QPointer<MainPage> page)
{
    bool answered = false;
    try {
        // The page shows at once; what it tests is the connection the start-up settles on.
        co_await engineStateProvider().settled();
        if (!page)
            co_return;
        answered = co_await testSelectedConnection();
        if (!page)
            co_return;
        if (page->m_hooks.settleRuns)
            fireAndForget(page->m_hooks.settleRuns(page.data()), QStringLiteral("settleRuns"));
        if (answered) {
            co_await page->m_hooks.startEngineServices();
            co_return;
        }
    } catch (const std::exception &e) {
        // Whatever an engine answered, the user is never left on the log alone: without a
        // connection to show, the way out is the connection manager.
        appLogError(QStringLiteral("initializeControllers - Error: ") + QString::fromUtf8(e.what()));
        if (!page || (answered && page->m_activeConnection))
            co_return;
    }
    if (page)
        QTimer::singleShot(0, page, guardedCall(page.data(), &MainPage::showNoConnectionDialog));
}

DialogOverlay *MainPage::showNoConnectionDialog(QWidget *context)
{
    const auto texts = localizationProvider().value();
    auto *title = new QLabel(texts->noConnection());
    title->setTextFormat(Qt::PlainText);
    auto *content = new QLabel(texts->noValidConnection());
    content->setTextFormat(Qt::PlainText);
    content->setWordWrap(true);
    content->setMaximumWidth(460);
    content->setObjectName(QStringLiteral("noValidConnectionText"));
    QPushButton *manager = dialogTextButton(texts->connectionManager(), "connectionManagerButton");
    QPushButton *log = dialogTextButton(texts->applicationLog(), "applicationLogButton");
    QPushButton *close = dialogTextButton(texts->close(), "closeButton");
    auto *dialog = new StandardDialog(title, content, { manager, log, close });
    DialogOverlay *overlay = DialogOverlay::open(context, dialog);
    if (!overlay)
        return nullptr;
    // Enter takes the way out of the state: the connection manager.
    overlay->setDefaultButton(manager);
    dialog->setObjectName(QStringLiteral("noConnectionDialog"));
    QPointer<QWidget> where(context);
    QObject::connect(manager, &QPushButton::clicked, overlay, [overlay, where] {
        overlay->finish(false);
        if (where)
            viewOpeners::showConnectionManager(where);
    });
    // The application log opens over this dialog, which stays.
    QObject::connect(log, &QPushButton::clicked, overlay, guardedCall(context, &openLogView));
    QObject::connect(close, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    return overlay;
}

namespace
{
// The same engine as seen by the panes: what a probe or a self-update refreshes (version,
// operating system) is no change of connection and must not reset the user's tabs, nor is
// the embedded engine started again on another port.
bool sameEndpoint(const ConnectionInfo &a, const ConnectionInfo &b)
{
    if (a.isInternal() && b.isInternal())
        return a.displayName() == b.displayName();
    return a.isInternal() == b.isInternal() && a.displayName() == b.displayName()
        && a.remoteAddress() == b.remoteAddress() && a.userName() == b.userName();
}
} // namespace

void MainPage::onEngineStateChanged()
{
    if (engineStateProvider().value().phase != EngineState::Phase::running) {
        m_engineInterrupted = m_engineInterrupted || m_engineSeenRunning;
        return;
    }
    m_engineSeenRunning = true;
    if (!std::exchange(m_engineInterrupted, false))
        return;
    for (const QPointer<ExplorerPanelView> &shown : m_panes)
        if (shown)
            shown->reloadTabs();
}

void MainPage::onConnectionStoreChanged()
{
    const std::optional<ConnectionInfo> selected = connectionControllerProvider().currentConnection();
    if (!selected) {
        // The connection in use was removed: nothing of its engine may stay on show.
        if (m_activeConnection)
            showNoConnectionState();
        return;
    }
    if (m_activeConnection && sameEndpoint(*selected, *m_activeConnection)) {
        m_activeConnection = selected;
        return;
    }
    const bool hadConnection = m_activeConnection.has_value();
    m_activeConnection = selected;
    if (!hadConnection) {
        // The log view gives way to the normal view with fresh panes; it never returns.
        buildMainView();
        return;
    }
    for (const QPointer<ExplorerPanelView> &shown : m_panes)
        if (shown)
            shown->resetTabs();
}

void MainPage::showNoConnectionState()
{
    // Empty tabs are stored, so that the removed engine's remotes do not come back as tabs of
    // the next connection; the panes themselves go with the normal view.
    for (const QPointer<ExplorerPanelView> &shown : m_panes)
        if (shown)
            shown->resetTabs();
    m_activeConnection.reset();
    m_logView = new LogViewer(appLogger(), m_body);
    m_body->addWidget(m_logView);
    m_body->setCurrentWidget(m_logView);
    if (m_mainView) {
        m_body->removeWidget(m_mainView);
        m_mainView->deleteLater();
    }
    m_mainView = nullptr;
    m_menuBar = nullptr;
    m_paneLayout = nullptr;
    m_panes = {};
    m_dividers = {};
    m_dragHandle = nullptr;
    m_jobsArea = nullptr;
    m_jobsView = nullptr;
    showNoConnectionDialog(this);
}

void MainPage::buildMainView()
{
    if (m_mainView)
        return;
    m_mainView = new QWidget(m_body);
    m_mainView->setObjectName(QStringLiteral("mainView"));
    auto *column = new QVBoxLayout(m_mainView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_menuBar = new MainMenuBar(
        m_viewCount, [this] { toggleViewCount(); }, [this] { updateExplorerLayout(); }, m_mainView);
    column->addWidget(m_menuBar);
    column->addWidget(buildMainViewContent(), 1);
    m_body->addWidget(m_mainView);
    m_body->setCurrentWidget(m_mainView);
    if (m_logView) {
        m_body->removeWidget(m_logView);
        m_logView->deleteLater();
        m_logView = nullptr;
    }
}

QWidget *MainPage::buildMainViewContent()
{
    auto *content = new QWidget(m_mainView);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *panes = new QWidget(content);
    panes->setObjectName(QStringLiteral("paneArea"));
    m_paneLayout = new QHBoxLayout(panes);
    m_paneLayout->setContentsMargins(0, 0, 0, 0);
    m_paneLayout->setSpacing(0);
    column->addWidget(panes, 1);
    buildExplorerPanelView();

    m_dragHandle = new JobsAreaDragHandle(content);
    connect(m_dragHandle, &JobsAreaDragHandle::dragged, this, &MainPage::dragJobsArea);
    column->addWidget(m_dragHandle);

    m_jobsArea = new QWidget(content);
    m_jobsArea->setObjectName(QStringLiteral("jobsArea"));
    auto *jobsLayout = new QVBoxLayout(m_jobsArea);
    jobsLayout->setContentsMargins(0, 0, 0, 0);
    m_jobsView = new JobsTabBarView(
        [this](const QString &source, const QString &destination) { updateViewCountAndAddTabs(source, destination); },
        m_jobsArea);
    jobsLayout->addWidget(m_jobsView);
    column->addWidget(m_jobsArea);
    applyJobsAreaHeight();
    return content;
}

void MainPage::buildExplorerPanelView()
{
    QWidget *area = m_paneLayout->parentWidget();
    while (m_paneLayout->count() > 0)
        delete m_paneLayout->takeAt(0);
    // A pane keeps its state while its index stays shown.
    for (int i = 0; i < int(m_panes.size()); ++i) {
        if (i >= m_viewCount) {
            delete m_panes[i].data();
            continue;
        }
        if (!m_panes[i]) {
            m_panes[i] = new ExplorerPanelView(i == 0, i, area);
            m_panes[i]->setObjectName(QStringLiteral("explorerPane%1").arg(i));
        }
        // Equal shares of the width, whatever each pane would like.
        QSizePolicy policy = m_panes[i]->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        m_panes[i]->setSizePolicy(policy);
    }
    for (int i = 0; i < int(m_dividers.size()); ++i) {
        if (i + 1 >= m_viewCount)
            delete m_dividers[i].data();
        else if (!m_dividers[i])
            m_dividers[i] = new PaneDivider(area);
    }
    for (int i = 0; i < m_viewCount; ++i) {
        if (i > 0) {
            m_paneLayout->addWidget(m_dividers[i - 1]);
            m_dividers[i - 1]->show();
        }
        m_paneLayout->addWidget(m_panes[i], 1);
        m_panes[i]->show();
    }
}
