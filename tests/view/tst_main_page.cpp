// ctest-labels: engine
#include "controller/api.h"
#include "controller/connection_controller.h"
#include "controller/provider/alert_notifier.h"
#include "controller/provider/engine_state_notifier.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/secret_store.h"
#include "controller/selected_connection.h"
#include "controller/settings_controller.h"
#include "controller/sync_items_info.h"
#include "db/database.h"
#include "global.h"
#include "l10n/localization_notifier.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "support/fake_engine.h"
#include "support/log_capture.h"
#include "support/open_dialogs.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "util/fire_and_forget.h"
#include "util/json.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_panel_view.h"
#include "view/explorer/explorer_view.h"
#include "view/jobs/jobs_tab_bar_view.h"
#include "view/jobs_area_drag_handle.h"
#include "view/log_viewer.h"
#include "view/main_menu_bar.h"
#include "view/main_page.h"
#include "view/ribbon_button.h"
#include "view/status_bar.h"
#include "view/title_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QCoroTask>

#include <memory>
#include <stdexcept>

namespace
{

// Runs the main page against a real engine, a scripted fake one or an address where nothing
// listens, and checks what the window then shows. Most tests select a connection first and then
// build the page through PageFixture, whose engine services only count their starts; two use the
// default services instead. Selection, preferences, settings and the real engine are shared by the
// whole process, so init() clears the selection and resets the preferences and the layout.
// Replies, dialogs and deletions arrive through the event loop, which is why many checks wait.
ConnectionInfo unreachableConnection()
{
    ConnectionInfo::Fields f;
    f.displayName = QStringLiteral("Nobody");
    f.remoteAddress = QStringLiteral("http://127.0.0.1:%1").arg(RealEngine::freePort());
    return ConnectionInfo(f);
}

// Sets the selection without going through the connection controller. The API has to be told as
// well, or its requests would not follow the new selection. Passing nullopt clears it.
void selectDirectly(std::optional<ConnectionInfo> connection)
{
    setSelectedConnection(std::move(connection));
    API::updateConnectionInfo();
}

// Returns null when the dialog is not open, which callers use as a yes or no. The cast relies on
// the object name, so a body with that name has to be a StandardDialog.
StandardDialog *noConnectionDialog(QWidget *window)
{
    for (DialogOverlay *overlay : DialogOverlay::openOn(window))
        if (overlay->body()->objectName() == QLatin1String("noConnectionDialog"))
            return static_cast<StandardDialog *>(overlay->body());
    return nullptr;
}

// Whether the task fails with std::runtime_error; QCoro::waitFor would hang on a task that
// fails before it first suspends.
QCoro::Task<bool> failsWithRuntimeError(QCoro::Task<> task)
{
    // Awaiting inside the try block turns the failure into a return value, so the caller's
    // waitFor() gets a task that ends normally. Other exception types pass through.
    try {
        co_await std::move(task);
    } catch (const std::runtime_error &) {
        co_return true;
    }
    co_return false;
}

// Dismisses the dialogs and then carries out pending deferred deletions, so that none is left half
// closed when the test goes on or the page is destroyed.
void closeAllDialogs(QWidget *window)
{
    for (DialogOverlay *overlay : DialogOverlay::openOn(window))
        overlay->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A page whose engine services only count their starts.
struct PageFixture {
    // Shared with the hook below, so the counter stays valid for as long as either the fixture or
    // the page's copy of the hook exists.
    std::shared_ptr<int> serviceStarts = std::make_shared<int>(0);
    std::unique_ptr<MainPage> page;

    explicit PageFixture(MainPageHooks hooks = {})
    {
        // A local copy lets the lambda capture the counter itself; capturing the member would tie
        // the hook to this fixture's address.
        auto starts = serviceStarts;
        // Replaces whatever the caller set. The co_return makes it a coroutine that finishes at
        // once, so the start counts as done without any engine being asked.
        hooks.startEngineServices = [starts]() -> QCoro::Task<> {
            ++*starts;
            co_return;
        };
        // The hooks go in through the constructor, so they have to be complete by now.
        page = std::make_unique<MainPage>(hooks);
        // Wide enough for three panes and tall enough for the jobs area to be dragged in both
        // directions.
        page->resize(1280, 1000);
        page->show();
    }
};

} // namespace

// The tests share one real engine. One of them stops it and starts it again, so address and
// credentials are asked for anew in each test instead of being kept.
class TestMainPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void statusShowsTheEngine_data();
    void statusShowsTheEngine();
    void unreachableConnectionShowsTheDialog();
    void noConnectionDialogButtons_data();
    void noConnectionDialogButtons();
    void noSelectionShowsTheLogViewUntilOneIsSelected();
    void defaultServicesStartAgainstTheEngine();
    void engineWithoutTheMountBlockStillOpensThePage();
    void statusSaysWhileTheEngineDoesNotAnswer();
    void anotherSelectionKeepsThePanes();
    void panesLoadAgainWhenTheEngineIsBack();
    void removingTheConnectionInUseShowsTheNoConnectionState();
    void globalAlertShowsOnceOverThePage();

    void jobsAreaDragLimits_data();
    void jobsAreaDragLimits();
    void draggingTheHandleResizesTheJobsArea();
    void storedPaneCount_data();
    void storedPaneCount();
    void paneCountCycleStoresEachValue();
    void jobRowDoubleClickShowsTwoPanesWithoutStoring();
    void ribbonButtonsDriveThePage();

    void scheduledUpdateCheckOnlyInTheMainWindow_data();
    void scheduledUpdateCheckOnlyInTheMainWindow();
    void monthlyUpdateCheck_data();
    void monthlyUpdateCheck();

private:
    QTemporaryDir m_dir;
    RealEngine m_engine;
    // Read from the engine at the start, so the expected texts fit whichever version is installed.
    QString m_version;
    QString m_os;
};

void TestMainPage::initTestCase()
{
    // Comes first, so that the preferences and other state go to the temporary directory before
    // the engine or a page uses them.
    resetProcessState(m_dir.path());
    // A failure here ends the whole run, with the engine's own error as the message.
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    const Json version = m_engine.rc(QStringLiteral("core/version"));
    m_version = QString::fromStdString(version.at("version").get<std::string>());
    m_os = QString::fromStdString(version.at("os").get<std::string>());
}

void TestMainPage::init()
{
    // Without this the connection of the previous test would still be selected when the next page
    // is built.
    selectDirectly(std::nullopt);
    // Removed rather than set, so that a page built next takes its defaults: two panes and a
    // pinned ribbon.
    for (const QString &key : { PreferenceKeys::viewCount, PreferenceKeys::isMenuVisible,
             PreferenceKeys::lastUpdateCheck, PreferenceKeys::internalConnection })
        preferences().remove(key);
    settingsControllerProvider().updateExplorerViewLayout(ExplorerViewLayout::horizontal);
}

void TestMainPage::statusShowsTheEngine_data()
{
    QTest::addColumn<bool>("embedded");
    QTest::newRow("external connection") << false;
    QTest::newRow("embedded connection stores what the engine reported") << true;
}

void TestMainPage::statusShowsTheEngine()
{
    QFETCH(bool, embedded);
    ConnectionInfo connection = m_engine.connection();
    // The engine is the same in both rows; only this flag decides whether the reported details are
    // stored.
    connection.setIsInternal(embedded);
    selectDirectly(connection);
    PageFixture fixture;
    MainPage &page = *fixture.page;
    // Version, address and system must all appear, as in "Connected to rclone <version>
    // (<address>, <os>)".
    const QString expected = QStringLiteral("Connected to rclone %1 (%2, %3)").arg(m_version, m_engine.url(), m_os);
    QTRY_COMPARE(page.statusBar()->connectionLabel()->text(), expected);
    QCOMPARE(page.statusBar()->versionLabel()->text(), QStringLiteral("Tarnwick v") + Global::appVersion);
    // Exactly one start, and only after the engine answered; the unreachable case expects none.
    QTRY_COMPARE(*fixture.serviceStarts, 1);
    QVERIFY(!page.showsLogView());
    QVERIFY(page.menuBar());
    // The dialog could also open late, so the check for its absence first gives the event loop a
    // little time.
    QTest::qWait(50);
    QVERIFY(!noConnectionDialog(&page));
    if (embedded) {
        // What is stored has to name the version that the engine reported, but must not contain
        // its password.
        const QString stored = preferences().value(PreferenceKeys::internalConnection).toString();
        QVERIFY2(stored.contains(m_version), qPrintable(stored));
        QVERIFY(!stored.contains(m_engine.password()));
    }
}

void TestMainPage::unreachableConnectionShowsTheDialog()
{
    selectDirectly(unreachableConnection());
    PageFixture fixture;
    MainPage &page = *fixture.page;
    // Finding out that nobody answers can take a while, so the wait is far longer than the usual
    // one.
    QTRY_VERIFY_WITH_TIMEOUT(noConnectionDialog(&page), 15000);
    const auto texts = localizationProvider().value();
    StandardDialog *dialog = noConnectionDialog(&page);
    QCOMPARE(qobject_cast<QLabel *>(dialog->title())->text(), texts->noConnection());
    QCOMPARE(qobject_cast<QLabel *>(dialog->content())->text(), texts->noValidConnection());
    QStringList labels;
    // Collected in the dialog's order, so the comparison also fixes the order of the three
    // buttons.
    for (QWidget *action : dialog->actions())
        labels << qobject_cast<QPushButton *>(action)->text();
    QCOMPARE(labels, QStringList({ texts->connectionManager(), texts->applicationLog(), texts->close() }));
    // Starting services without an engine would only produce failures, so the count has to stay at
    // 0.
    QCOMPARE(*fixture.serviceStarts, 0);
    // A selected connection that does not answer still shows the normal view.
    QVERIFY(!page.showsLogView());
    QVERIFY(page.pane(0));
    if (const QString dir = qEnvironmentVariable("TARNWICK_GRAB_DIR"); !dir.isEmpty())
        QVERIFY(page.grab().save(dir + QStringLiteral("/no_connection.png")));
}

// Each row names a button, says whether the dialog survives the press and gives the text of a
// dialog opened by it.
void TestMainPage::noConnectionDialogButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("dialogStays");
    QTest::addColumn<QString>("opened"); // what a further dialog says; empty for none
    QTest::newRow("close") << "closeButton" << false << QString();
    QTest::newRow("application log opens over the dialog")
        << "applicationLogButton" << true << localizationProvider().value()->applicationLog();
    QTest::newRow("connection manager replaces the dialog")
        << "connectionManagerButton" << false << localizationProvider().value()->connectionManager();
}

void TestMainPage::noConnectionDialogButtons()
{
    QFETCH(QString, button);
    QFETCH(bool, dialogStays);
    QFETCH(QString, opened);
    selectDirectly(std::nullopt);
    PageFixture fixture;
    MainPage &page = *fixture.page;
    // The dialog does not open while the page is being built but a moment later.
    QTRY_VERIFY(noConnectionDialog(&page));
    auto *pressed = noConnectionDialog(&page)->findChild<QPushButton *>(button);
    QVERIFY(pressed);
    QTest::mouseClick(pressed, Qt::LeftButton);
    QTRY_COMPARE(bool(noConnectionDialog(&page)), dialogStays);
    // Counts the dialogs besides this one. For the log, two are open and one of them stayed, which
    // gives 1; for the connection manager the old one is gone and the new one remains, again 1;
    // for close it is 0.
    const int further = DialogOverlay::openOn(&page).size() - (dialogStays ? 1 : 0);
    QCOMPARE(further, opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QVERIFY(dialogSays(&page, opened));
    // The list ends with the dialog opened last, so the log must lie over the one it was opened
    // from.
    if (button == QLatin1String("applicationLogButton"))
        QVERIFY(DialogOverlay::openOn(&page).last()->findChild<LogViewer *>());
    closeAllDialogs(&page);
}

void TestMainPage::noSelectionShowsTheLogViewUntilOneIsSelected()
{
    // init() left nothing selected, so the page starts in its reduced state: the log view, but
    // neither ribbon nor panes.
    PageFixture fixture;
    MainPage &page = *fixture.page;
    QVERIFY(page.showsLogView());
    QVERIFY(page.logView());
    QVERIFY(!page.menuBar());
    QVERIFY(!page.pane(0));
    QVERIFY(page.statusBar()->connectionLabel()->text().isEmpty());
    QTRY_VERIFY(noConnectionDialog(&page));
    closeAllDialogs(&page);

    const ConnectionInfo connection = m_engine.connection();
    // Goes through the controller this time, because the open page has to learn of the change by
    // itself.
    QCoro::waitFor(connectionControllerProvider().selectConnection(connection));
    QVERIFY(!page.showsLogView());
    QVERIFY(page.menuBar());
    // The view is replaced by the time the selection is complete, so these checks do not wait.
    QVERIFY(page.pane(0));
    QCOMPARE(page.pane(0)->isFirstPanel(), true);
    QVERIFY(page.activeConnection());
    QCOMPARE(page.activeConnection()->remoteAddress(), m_engine.url());
    // Selected at run time, not at the start: the page leaves the services to the store.
    QCOMPARE(*fixture.serviceStarts, 0);
}

void TestMainPage::defaultServicesStartAgainstTheEngine()
{
    // The test builds the page without PageFixture, so the default services run and talk to the
    // real engine.
    m_engine.select();
    // Set up before the page, so that messages from its construction are caught too.
    LogCapture log;
    MainPage page;
    page.show();
    QTRY_VERIFY(page.statusBar()->connectionLabel()->text().contains(m_version));
    // A failing service would report a little after the version appears, hence the pause before
    // checking that there is no dialog and no error.
    QTest::qWait(300);
    QVERIFY(!noConnectionDialog(&page));
    QVERIFY2(!log.mentions(QStringLiteral("initializeControllers - Error")), qPrintable(log.messages().join('\n')));
}

void TestMainPage::engineWithoutTheMountBlockStillOpensThePage()
{
    // Another engine than Debian's: its options/get has no mount block at all.
    FakeEngine engine;
    QVERIFY(engine.listen());
    // The default services send several requests, and the fake engine may keep one connection open
    // for them.
    engine.setKeepAlive(true);
    // Gives the page the answer it needs to count the engine as connected.
    engine.script(QStringLiteral("core/version"), 200, R"({"version":"v1.60.1","os":"linux","arch":"amd64"})");
    engine.script(QStringLiteral("config/listremotes"), 200, R"({"remotes":[]})");
    engine.script(QStringLiteral("config/providers"), 200, R"({"providers":[]})");
    // Only the blocks "main" and "vfs" are in this reply; whoever looks for "mount" has to cope
    // with its absence.
    engine.script(QStringLiteral("options/get"), 200,
        R"({"main":{"Transfers":4},"vfs":{"ReadOnly":false,"DirCacheTime":300000000000,"DirPerms":511,)"
        R"("FilePerms":438,"CacheMode":0,"CacheMaxAge":3600000000000,"CacheMaxSize":-1}})");
    engine.script(QStringLiteral("mount/types"), 200, R"({"mountTypes":["mount"]})");
    engine.script(QStringLiteral("mount/listmounts"), 200, R"({"mountPoints":[]})");
    engine.select();
    LogCapture log;
    // Default services again, since they are what reads the options; the fixture would skip that
    // step.
    MainPage page;
    page.show();
    QTRY_VERIFY(!engine.requestsTo(QStringLiteral("options/get")).isEmpty());
    // The missing block must be noted in the log under this name, which also shows that the reply
    // has been handled.
    QTRY_VERIFY(log.mentions(QStringLiteral("fetchMountOptions")));
    QTest::qWait(300);
    // The ribbon and the panes, not the log alone.
    QVERIFY(!page.showsLogView());
    QVERIFY(page.menuBar());
    QVERIFY(!noConnectionDialog(&page));
    // The gap may be logged, but it must not grow into a failure of the whole start.
    QVERIFY2(!log.mentions(QStringLiteral("initializeControllers - Error")), qPrintable(log.messages().join('\n')));
}

void TestMainPage::statusSaysWhileTheEngineDoesNotAnswer()
{
    FakeEngine engine;
    QVERIFY(engine.listen());
    engine.script(QStringLiteral("core/version"), 200, R"({"version":"v1.60.1","os":"linux"})");
    // The first look at the job gets its answer only after several ticks of the watcher,
    // as from an engine stopped for a while; then the job ends.
    const QByteArray running
        = R"({"id":7,"finished":false,"success":false,"error":"","group":"job/7","startTime":"2026-12-16T09:00:00Z"})";
    // The first answer is held back for 6000 ms. The next scripted one, which says that the job is
    // finished, is used for the following request.
    engine.script(QStringLiteral("job/status"), 200, running, 6000);
    engine.script(QStringLiteral("job/status"), 200,
        R"({"id":7,"finished":true,"success":true,"error":"","group":"job/7","duration":1})");
    engine.script(QStringLiteral("core/stats"), 200, R"({"errors":0,"transfers":0,"totalTransfers":1})");
    engine.script(QStringLiteral("core/transferred"), 200, R"({"transferred":[]})");
    engine.select();
    PageFixture fixture;
    StatusBar *bar = fixture.page->statusBar();
    QTRY_VERIFY(bar->connectionLabel()->text().contains(QStringLiteral("v1.60.1")));
    // Kept so that the end of the test can tell that the very same text came back, not just some
    // text.
    const QString connected = bar->connectionLabel()->text();

    // Not awaited, because the test has to watch the status bar while the delayed answer is still
    // pending.
    fireAndForget(jobStatusProvider().addJobStatusFetch(
                      7, { QStringLiteral("/:frozen") }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")),
        QStringLiteral("addJobStatusFetch"));
    const QString silent = localizationProvider().value()->rcloneNotAnswering();
    // The limit of 15 seconds leaves ample room for the 6-second delay, both for the notice to
    // appear and for it to go.
    QTRY_COMPARE_WITH_TIMEOUT(bar->connectionLabel()->text(), silent, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(bar->connectionLabel()->text(), connected, 15000);
    // Ends only when job 7 is no longer followed, so no watcher goes on asking the fake engine
    // after it is destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(jobStatusProvider().followedJobIds().isEmpty(), 15000);
}

void TestMainPage::anotherSelectionKeepsThePanes()
{
    QCoro::waitFor(connectionControllerProvider().selectConnection(m_engine.connection()));
    PageFixture fixture;
    MainPage &page = *fixture.page;
    // A QPointer turns null if the pane is destroyed, so a pane that was replaced cannot pass for
    // the old one.
    QPointer<ExplorerPanelView> first = page.pane(0);
    QVERIFY(first);
    // The same connection again is no change.
    QCoro::waitFor(connectionControllerProvider().selectConnection(m_engine.connection()));
    // Selecting the connection in use leaves the page as it is; the next step selects one with
    // another address.
    QCOMPARE(page.activeConnection()->remoteAddress(), m_engine.url());
    const ConnectionInfo other = unreachableConnection();
    QCoro::waitFor(connectionControllerProvider().selectConnection(other));
    QCOMPARE(page.activeConnection()->remoteAddress(), other.remoteAddress());
    // The panes stay and have their tabs reset; the page does not go back to the log view.
    QCOMPARE(page.pane(0), first.data());
    QVERIFY(!page.showsLogView());
    // The new address does not answer, so the page may have opened its dialog by now.
    closeAllDialogs(&page);
}

void TestMainPage::panesLoadAgainWhenTheEngineIsBack()
{
    // Builds the connection afresh on each call, because the address and the credentials read from
    // the engine change when it starts again.
    const auto embedded = [this] {
        ConnectionInfo::Fields f;
        f.isInternal = true;
        f.displayName = ConnectionInfo::kEmbeddedDisplayName;
        f.remoteAddress = m_engine.url();
        f.userName = m_engine.user();
        f.password = m_engine.password();
        f.useAccount = true;
        f.os = m_os;
        return ConnectionInfo(f);
    };
    QCoro::waitFor(connectionControllerProvider().selectConnection(embedded()));
    // Sets the phase by hand, since the test itself starts and stops the engine.
    engineStateProvider().set({ EngineState::Phase::running, {} });
    PageFixture fixture;
    MainPage &page = *fixture.page;
    QPointer<ExplorerPanelView> pane = page.pane(0);
    QVERIFY(pane);
    // Tab and view appear only after the page has been shown, so both have to be awaited before
    // they are used.
    QTRY_VERIFY(pane->tabContent(0) && pane->tabContent(0)->view());
    // A second tab makes the later count meaningful: a page that rebuilt its tabs from scratch
    // might end up with fewer.
    pane->addTab(QStringLiteral("/"));
    QTRY_VERIFY(pane->tabHeaders().size() >= 2);
    const int tabs = int(pane->tabHeaders().size());
    // Guards the view in the same way as the pane, so the comparison at the end proves that this
    // object survived.
    QPointer<ExplorerView> view = pane->tabContent(0)->view();
    ExplorerListView *table = view->listView();

    // The engine ends: what the tab reads meanwhile fails.
    m_engine.stop();
    engineStateProvider().set({ EngineState::Phase::restarting, {} });
    // Created before the reload, as a failure that is reported quickly would otherwise be missed.
    QSignalSpy failed(table, &ExplorerListView::loadFailed);
    view->reload();
    QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 1, 10000);

    // It is back, on another port and with its new credential, as after a restart: the tabs
    // stay as they were (the same views, so their splits too) and read their folders again.
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    // Counts only listings shown from here on, so the one from before the stop cannot satisfy the
    // wait.
    QSignalSpy shown(table, &ExplorerListView::listingShown);
    // The new address is selected before the phase returns to running, so that tabs which read
    // again on that change already reach the right engine.
    QCoro::waitFor(connectionControllerProvider().selectConnection(embedded()));
    engineStateProvider().set({ EngineState::Phase::running, {} });
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 1, 10000);
    // Same pane, same number of tabs and same view: the folders were read again without anything
    // being rebuilt.
    QCOMPARE(page.pane(0), pane.data());
    QCOMPARE(int(pane->tabHeaders().size()), tabs);
    QCOMPARE(pane->tabContent(0)->view(), view.data());
    QCOMPARE(page.activeConnection()->remoteAddress(), m_engine.url());
    closeAllDialogs(&page);
}

void TestMainPage::removingTheConnectionInUseShowsTheNoConnectionState()
{
    ConnectionController &store = connectionControllerProvider();
    // Given its own display name, so that the entry to be removed can be told from the others.
    const ConnectionInfo connection = m_engine.connection(QStringLiteral("Going Away"));
    // Only a stored connection can be removed again, so it is added before it is selected.
    QCoro::waitFor(store.addConnection(connection));
    QCoro::waitFor(store.selectConnection(connection));
    PageFixture fixture;
    MainPage &page = *fixture.page;
    QPointer<ExplorerPanelView> first = page.pane(0);
    QVERIFY(first);
    // Waits for tabs to exist; without them the check on stored tabs further down would prove
    // nothing.
    QTRY_VERIFY(!first->tabHeaders().isEmpty());

    QCoro::waitFor(store.removeConnection(connection));
    // Nothing of the removed engine stays on show: no panes, no ribbon, the log view and the
    // dialog with its three buttons.
    QVERIFY(!page.activeConnection());
    QVERIFY(page.showsLogView());
    QVERIFY(!page.menuBar());
    QVERIFY(!page.pane(0));
    // The page lets go of the pane at once, but the object itself may be deleted only when events
    // are processed, hence the wait.
    QTRY_VERIFY(!first);
    QVERIFY(noConnectionDialog(&page));
    QCOMPARE(noConnectionDialog(&page)->actions().size(), 3);
    QVERIFY(page.statusBar()->connectionLabel()->text().isEmpty());
    // Its remotes do not come back as tabs of the next connection.
    QCOMPARE(preferences().value(QStringLiteral("tabs_0")).toStringList(), QStringList());
    closeAllDialogs(&page);

    // The page has to recover from this state: another selection brings back the normal view with
    // fresh tabs.
    QCoro::waitFor(store.selectConnection(m_engine.connection()));
    QVERIFY(!page.showsLogView());
    QVERIFY(page.pane(0));
    QTRY_VERIFY(!page.pane(0)->tabHeaders().isEmpty());
}

void TestMainPage::globalAlertShowsOnceOverThePage()
{
    selectDirectly(m_engine.connection());
    PageFixture fixture;
    MainPage &page = *fixture.page;
    // The text carries terminal colour codes, as the output of a command line program may.
    globalAlertProvider().showAlert(QStringLiteral("\x1b[31mdisk full\x1b[0m"));
    // The page resets the flag once it has taken the alert, which is what keeps it from being
    // shown twice.
    QTRY_VERIFY(!globalAlertProvider().value().show);
    QCOMPARE(DialogOverlay::openOn(&page).size(), 1);
    closeAllDialogs(&page);
}

// The new height is the old one minus dy, so moving up, with a negative dy, enlarges the area. For
// example, 240 minus -10 gives 250.
void TestMainPage::jobsAreaDragLimits_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("windowHeight");
    QTest::addColumn<double>("expected"); // -1: the movement is ignored
    QTest::newRow("drag up grows the area") << 240.0 << -10.0 << 1000.0 << 250.0;
    QTest::newRow("drag down shrinks the area") << 240.0 << 10.0 << 1000.0 << 230.0;
    // An area of 110 refuses to shrink, while the row with 111 still may; growing from 110 is
    // allowed.
    QTest::newRow("small area does not shrink further") << 110.0 << 5.0 << 1000.0 << -1.0;
    QTest::newRow("small area still grows") << 110.0 << -5.0 << 1000.0 << 115.0;
    // 111 minus 40 would be 71, so the result is raised to the lower limit of 100.
    QTest::newRow("shrinking stops at 100") << 111.0 << 40.0 << 1000.0 << 100.0;
    // Growth ends once the area is within 400 of the window's height: 1000 minus 400 is 600, which
    // is reached here.
    QTest::newRow("tall area does not grow further") << 600.0 << -5.0 << 1000.0 << -1.0;
    QTest::newRow("tall area still shrinks") << 600.0 << 5.0 << 1000.0 << 595.0;
    // 590 is still below 600, so the step is accepted. It would lead to 890 and is held at 1000
    // minus 200, which is 800.
    QTest::newRow("growing stops 200 below the window's height") << 590.0 << -300.0 << 1000.0 << 800.0;
}

void TestMainPage::jobsAreaDragLimits()
{
    QFETCH(double, height);
    QFETCH(double, dy);
    QFETCH(double, windowHeight);
    QFETCH(double, expected);
    const std::optional<double> next = MainPage::nextJobsAreaHeight(height, dy, windowHeight);
    // A movement that is ignored gives no value at all, which differs from a result equal to the
    // old height.
    if (expected < 0)
        QVERIFY(!next);
    else
        QCOMPARE(next.value_or(-1), expected);
}

void TestMainPage::draggingTheHandleResizesTheJobsArea()
{
    selectDirectly(unreachableConnection());
    PageFixture fixture;
    MainPage &page = *fixture.page;
    QTRY_VERIFY_WITH_TIMEOUT(noConnectionDialog(&page), 15000);
    closeAllDialogs(&page);
    QCOMPARE(page.jobsAreaHeight(), MainPage::kInitialJobsAreaHeight);
    // The layout applies the height only when events are processed, so the real widget is awaited
    // while the page's own number is checked at once.
    QTRY_COMPARE(page.jobsArea()->height(), 240);
    JobsAreaDragHandle *handle = page.dragHandle();
    const QPoint middle = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    // Two moves of 30 pixels each, to show that the steps add up: 240 plus 60 gives 300.
    QTest::mouseMove(handle, middle - QPoint(0, 30));
    QTest::mouseMove(handle, middle - QPoint(0, 60));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle - QPoint(0, 60));
    QCOMPARE(page.jobsAreaHeight(), 300.0);
    QTRY_COMPARE(page.jobsArea()->height(), 300);
    // Far down: the area stops at 100.
    for (int i = 0; i < 10; ++i)
        page.dragJobsArea(40);
    // Steps of 40 lead from 300 over 260, 220, 180 and 140 to 100; the remaining calls are
    // ignored.
    QCOMPARE(page.jobsAreaHeight(), 100.0);
    // Far up: the area stops within 400 of the window's height (one step past it at most).
    for (int i = 0; i < 40; ++i)
        page.dragJobsArea(-40);
    // In a window 1000 high the steps run from 100 to 580, which is still below 600, so one more
    // is accepted and the area stops at 620.
    QVERIFY(page.jobsAreaHeight() >= page.window()->height() - 400);
    QVERIFY(page.jobsAreaHeight() <= page.window()->height() - 200);
}

void TestMainPage::storedPaneCount_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("panes");
    // Two panes are the default, and a number out of range falls back to the same value.
    QTest::newRow("nothing stored") << QVariant() << 2;
    QTest::newRow("one") << QVariant(1) << 1;
    QTest::newRow("three") << QVariant(3) << 3;
    QTest::newRow("out of range") << QVariant(7) << 2;
}

void TestMainPage::storedPaneCount()
{
    QFETCH(QVariant, stored);
    QFETCH(int, panes);
    // Stored before the page is built, because the page reads it at its start.
    if (stored.isValid())
        preferences().setValue(PreferenceKeys::viewCount, stored);
    selectDirectly(m_engine.connection());
    PageFixture fixture;
    MainPage &page = *fixture.page;
    QCOMPARE(page.viewCount(), panes);
    // The number of panes is also kept outside the page, and the two must agree.
    QCOMPARE(SyncItemsInfo::instance().viewCount, panes);
    // Panes beyond the count must not exist at all; the lookup then gives null.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(bool(page.pane(i)), i < panes);
    // Equal shares of the width.
    QTRY_VERIFY(page.pane(panes - 1)->width() > 0);
    // The width rarely divides evenly, so the panes may differ by one pixel.
    for (int i = 1; i < panes; ++i)
        QVERIFY(std::abs(page.pane(i)->width() - page.pane(0)->width()) <= 1);
}

void TestMainPage::paneCountCycleStoresEachValue()
{
    selectDirectly(m_engine.connection());
    PageFixture fixture;
    MainPage &page = *fixture.page;
    QPointer<ExplorerPanelView> first = page.pane(0);
    QCOMPARE(page.viewCount(), 2);
    // Starts at the default of 2 and runs through the whole cycle, including the step from 3 back
    // to 1.
    for (int expected : { 3, 1, 2, 3 }) {
        page.toggleViewCount();
        // Each step must reach the page, the preference, the shared count and the ribbon, or the
        // next start or the button would show another number.
        QCOMPARE(page.viewCount(), expected);
        QCOMPARE(preferences().value(PreferenceKeys::viewCount).toInt(), expected);
        QCOMPARE(SyncItemsInfo::instance().viewCount, expected);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(bool(page.pane(i)), i < expected);
        QCOMPARE(page.menuBar()->viewCount(), expected);
    }
    // The first pane lives through every count.
    QCOMPARE(page.pane(0), first.data());
}

void TestMainPage::jobRowDoubleClickShowsTwoPanesWithoutStoring()
{
    // Stores 1 so that the job has to add a pane, and so that the stored number differs from the
    // one shown afterwards.
    preferences().setValue(PreferenceKeys::viewCount, 1);
    selectDirectly(m_engine.connection());
    PageFixture fixture;
    MainPage &page = *fixture.page;
    QCOMPARE(page.viewCount(), 1);
    // Calls what the double click leads to; the two names stand for the remotes of a job.
    page.jobsView()->openJobRemotes(QStringLiteral("source"), QStringLiteral("destination"));
    QCOMPARE(page.viewCount(), 2);
    QVERIFY(page.pane(1));
    QCOMPARE(SyncItemsInfo::instance().viewCount, 2);
    // The second pane is only for looking at this job. The user's own choice stays stored and
    // applies at the next start.
    QCOMPARE(preferences().value(PreferenceKeys::viewCount).toInt(), 1);
}

void TestMainPage::ribbonButtonsDriveThePage()
{
    // Begins at the highest count, so a single click shows the step back to 1.
    preferences().setValue(PreferenceKeys::viewCount, 3);
    selectDirectly(m_engine.connection());
    PageFixture fixture;
    MainPage &page = *fixture.page;
    MainMenuBar *menu = page.menuBar();
    RibbonButton *count = menu->button(QStringLiteral("viewCount"));
    QVERIFY(count);
    QCOMPARE(count->glyph(), MainMenuBar::viewCountGlyph(3));
    QTest::mouseClick(count->iconButton(), Qt::LeftButton);
    QCOMPARE(page.viewCount(), 1);
    QCOMPARE(preferences().value(PreferenceKeys::viewCount).toInt(), 1);
    // The same button is asked again: its picture has to change in place, without a new ribbon
    // being built.
    QCOMPARE(count->glyph(), MainMenuBar::viewCountGlyph(1));

    // init() set the horizontal layout, so the icon starts unrotated; each click switches the
    // setting and turns the icon with it.
    RibbonButton *layout = menu->button(QStringLiteral("layout"));
    QVERIFY(!layout->isIconRotated());
    QTest::mouseClick(layout->iconButton(), Qt::LeftButton);
    QCOMPARE(settingsControllerProvider().state()->explorerViewLayout, ExplorerViewLayout::vertical);
    QVERIFY(layout->isIconRotated());
    QTest::mouseClick(layout->iconButton(), Qt::LeftButton);
    QCOMPARE(settingsControllerProvider().state()->explorerViewLayout, ExplorerViewLayout::horizontal);
    QVERIFY(!layout->isIconRotated());
}

void TestMainPage::scheduledUpdateCheckOnlyInTheMainWindow_data()
{
    QTest::addColumn<int>("windowId");
    QTest::addColumn<int>("checks");
    QTest::newRow("main window") << 0 << 1;
    QTest::newRow("client window") << 1 << 0;
}

void TestMainPage::scheduledUpdateCheckOnlyInTheMainWindow()
{
    QFETCH(int, windowId);
    QFETCH(int, checks);
    // Set before the page is built, since its title bar and its scheduled check both depend on the
    // window's number.
    Global::windowId = windowId;
    auto calls = std::make_shared<int>(0);
    MainPageHooks hooks;
    // Shortens the delay so that the check, if there is one, falls well inside the 200 ms waited
    // below.
    hooks.monthlyCheckDelay = std::chrono::milliseconds(20);
    hooks.checkForUpdates = [calls]() -> QCoro::Task<> {
        ++*calls;
        co_return;
    };
    selectDirectly(m_engine.connection());
    PageFixture fixture(hooks);
    QCOMPARE(bool(fixture.page->titleBar()->mainWindowMark()), windowId == 0);
    QTest::qWait(200);
    // Put back before the checks, because a failing one leaves the function and later tests would
    // run as a client window.
    Global::windowId = 0;
    QCOMPARE(*calls, checks);
    // A check that took place also leaves its date behind; the client window writes nothing.
    QCOMPARE(preferences().contains(PreferenceKeys::lastUpdateCheck), checks > 0);
}

void TestMainPage::monthlyUpdateCheck_data()
{
    // A fixed time keeps the distances in the rows exact, whenever the test runs.
    const QDateTime now(QDate(2026, 12, 15), QTime(12, 0));
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::addColumn<bool>("checkerThrows");
    QTest::addColumn<bool>("checks");
    QTest::addColumn<bool>("storesNow");
    QTest::addColumn<bool>("logsParseFailure");
    const auto iso = [](const QDateTime &t) { return QVariant(t.toString(Qt::ISODateWithMs)); };
    QTest::newRow("never checked") << now << QVariant() << false << true << true << false;
    QTest::newRow("checked 10 days ago") << now << iso(now.addDays(-10)) << false << false << false << false;
    // Going back 30 days and then one hour forward gives 29 days and 23 hours, just short of the
    // limit.
    QTest::newRow("checked 29 days 23 hours ago")
        << now << iso(now.addDays(-30).addSecs(3600)) << false << false << false << false;
    // Exactly 30 days is enough, so the limit itself counts as due.
    QTest::newRow("checked 30 days ago") << now << iso(now.addDays(-30)) << false << true << true << false;
    QTest::newRow("checked 40 days ago") << now << iso(now.addDays(-40)) << false << true << true << false;
    // A date ahead of the clock is not due, and the stored value is left alone.
    QTest::newRow("checked in the future") << now << iso(now.addDays(5)) << false << false << false << false;
    // An unreadable date is treated as if there were none, but is logged; the check then replaces
    // it with a proper one.
    QTest::newRow("unparsable date") << now << QVariant(QStringLiteral("last tuesday")) << false << true << true
                                     << true;
    // The checker is called, but the old date stays because the call failed, so the check is still
    // due the next time.
    QTest::newRow("checker throws") << now << iso(now.addDays(-40)) << true << true << false << false;
}

void TestMainPage::monthlyUpdateCheck()
{
    QFETCH(QDateTime, now);
    QFETCH(QVariant, stored);
    QFETCH(bool, checkerThrows);
    QFETCH(bool, checks);
    QFETCH(bool, storesNow);
    QFETCH(bool, logsParseFailure);
    if (stored.isValid())
        preferences().setValue(PreferenceKeys::lastUpdateCheck, stored);
    auto calls = std::make_shared<int>(0);
    MainPageHooks hooks;
    // Replaces the clock, so that the page measures the distance from the same moment as the rows.
    hooks.now = [now] { return now; };
    hooks.checkForUpdates = [calls, checkerThrows]() -> QCoro::Task<> {
        ++*calls;
        // Thrown after the call was counted, so the row can expect one call and a failure
        // together.
        if (checkerThrows)
            throw std::runtime_error("feed unreadable");
        co_return;
    };
    selectDirectly(m_engine.connection());
    PageFixture fixture(hooks);
    LogCapture log;
    // The exception has to reach the caller of checkForMonthlyUpdate(); the helper reports it as
    // true.
    QCOMPARE(QCoro::waitFor(failsWithRuntimeError(fixture.page->checkForMonthlyUpdate())), checkerThrows);
    QCOMPARE(*calls, checks ? 1 : 0);
    const QVariant after = preferences().value(PreferenceKeys::lastUpdateCheck);
    if (storesNow) {
        // The date must survive the round trip through its stored text, down to the millisecond.
        QCOMPARE(QDateTime::fromString(after.toString(), Qt::ISODateWithMs), now);
    } else {
        // Compares with the starting value, which covers rows with a kept date as well as a failed
        // check.
        QCOMPARE(after, stored);
    }
    QCOMPARE(log.mentions(QStringLiteral("Failed to parse last update check date: ")), logsParseFailure);
}

QTEST_MAIN(TestMainPage)
#include "tst_main_page.moc"
