// ctest-labels: engine;gui
// The monitor in the main page over Debian's real engine: a double tap on a job row shows
// two panes with the job's two sides; on a file row it does nothing. A saved job's run,
// registered with engine fs strings, opens each side's tab at the job's folder.
#include "../../controller/call_test_helpers.h"
#include "controller/api_job_calls.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/secret_store.h"
#include "db/database.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "util/json.h"
#include "view/explorer/explorer_panel_view.h"
#include "view/explorer/explorer_view.h"
#include "view/jobs/jobs_tab_bar_view.h"
#include "view/jobs/jobs_tab_view_content.h"
#include "view/jobs/jobs_table_view.h"
#include "view/main_page.h"

#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

using namespace testing;

namespace
{

void selectDirectly(const ConnectionInfo &connection)
{
    setSelectedConnection(connection);
    API::updateConnectionInfo();
}

// The label of the pane's selected tab.
QString selectedTab(ExplorerPanelView *pane)
{
    // The index may not match a tab while the pane is still loading. An empty label then makes a
    // retried comparison go on waiting instead of reading out of range.
    const int i = pane->selectedTabIndex();
    const QList<ExplorerTab> &tabs = pane->state()->tabs();
    return i >= 0 && i < tabs.size() ? tabs.at(i).tabLabel : QString();
}

// The folder the pane's selected tab shows.
QString selectedFolder(ExplorerPanelView *pane)
{
    ExplorerTabViewContent *content = pane->tabContent(pane->selectedTabIndex());
    if (!content || !content->view() || !content->view()->state()->selectedFolder())
        return QStringLiteral("<none>");
    const FileItemPtr folder = content->view()->state()->selectedFolder();
    return folder->Remote.value_or(QString()) + QLatin1Char('|') + folder->Path;
}

} // namespace

// The engine and its mem remote serve both tests, and each test builds its own page, which is
// destroyed when the test function ends.
class TestTransferMonitorPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void doubleTapOpensTheJobsSides();
    void savedJobRunOpensTheJobsFolders();

private:
    std::unique_ptr<MainPage> makePage();

    QTemporaryDir m_dir;
    RealEngine m_engine;
};

void TestTransferMonitorPage::initTestCase()
{
    resetProcessState(m_dir.path());
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    int status = 0;
    // A remote kept in the engine's memory gives the tests a second side that is not local and
    // needs no folder or account.
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "mem" }, { "type", "memory" }, { "parameters", Json::object() } }, &status);
    QCOMPARE(status, 200);
    selectDirectly(m_engine.connection());
}

std::unique_ptr<MainPage> TestTransferMonitorPage::makePage()
{
    // The preferences outlast a page, so the count and the stored tabs are reset; otherwise the
    // second test could begin with the panes or tabs of the first.
    preferences().setValue(PreferenceKeys::viewCount, 1);
    for (int i = 0; i < 3; ++i)
        preferences().remove(QStringLiteral("tabs_%1").arg(i));
    MainPageHooks hooks;
    // Replaces the start of the engine's services with a coroutine that ends at once, as the test
    // has already started and selected its own engine.
    hooks.startEngineServices = []() -> QCoro::Task<> { co_return; };
    auto page = std::make_unique<MainPage>(hooks);
    page->resize(1400, 1000);
    page->show();
    return page;
}

void TestTransferMonitorPage::doubleTapOpensTheJobsSides()
{
    std::unique_ptr<MainPage> page = makePage();
    QCOMPARE(page->viewCount(), 1);
    // The tabs arrive after the page is shown, so the label below can be read only once there is
    // one.
    QTRY_VERIFY_WITH_TIMEOUT(!page->pane(0)->state()->tabs().isEmpty(), 30000);
    const QString local = selectedTab(page->pane(0));

    const QString srcFolder = m_engine.dataDir().mid(1) + QStringLiteral("/tap");
    writeFile(m_engine.dataDir() + QStringLiteral("/tap/f.txt"), "tap");
    const qint64 id = QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), srcFolder + QStringLiteral("/f.txt"),
        QStringLiteral("mem"), QStringLiteral("box/f.txt"), JobGroupType::copy));
    QVERIFY(id > 0);
    // Registered with the process-wide watcher, which the page's monitor shows, so no notifiers
    // are built here. The copied file box/f.txt belongs to the folder mem:box.
    QCoro::waitFor(jobStatusProvider().addJobStatusFetch(id, { QStringLiteral("mem:box") }, QStringLiteral("mem"),
        JobGroupType::copy, QStringLiteral("/"), { .dstPath = QStringLiteral("box"), .srcPath = srcFolder }));

    JobsTabBarView *monitor = page->jobsView();
    // Completed has to be the visible tab, because the double taps below are sent to its table at
    // the positions of its rows.
    monitor->selectTab(1);
    JobsTabView *completed = monitor->contents().at(1)->view();
    CompletedTableModel *model = completed->state()->completedModel();
    QTRY_VERIFY_WITH_TIMEOUT(model->jobRow(id) == 0, 20000);
    completed->state()->toggleExpand(id);
    // The file row must exist before it can be tapped: row 0 is the job, row 1 its file.
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 2, 20000);
    JobsTableView *table = completed->table();
    // As a mouse does it: a click, then the second press that makes it a double click.
    const auto doubleTap = [table](const QModelIndex &index) {
        const QPoint at = table->visualRect(index).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    };

    // The file row comes first, while there is one pane: after the job row has opened the second,
    // a wrong reaction here would not show in the count.
    doubleTap(model->index(1, CompletedTableModel::sourceColumn));
    // A short wait gives a late reaction time to show, since the check is that nothing happens.
    QTest::qWait(50);
    QCOMPARE(page->viewCount(), 1);

    doubleTap(model->index(0, CompletedTableModel::sourceColumn));
    QTRY_COMPARE_WITH_TIMEOUT(page->viewCount(), 2, 20000);
    QVERIFY(page->pane(1));
    // The source is local, so the first pane keeps the tab it had; the destination side opens in
    // the new pane.
    QCOMPARE(selectedTab(page->pane(0)), local);
    QTRY_COMPARE_WITH_TIMEOUT(selectedTab(page->pane(1)), QStringLiteral("mem"), 20000);
    // The pane count is not stored.
    QCOMPARE(preferences().value(PreferenceKeys::viewCount).toInt(), 1);
}

void TestTransferMonitorPage::savedJobRunOpensTheJobsFolders()
{
    std::unique_ptr<MainPage> page = makePage();
    QTRY_VERIFY_WITH_TIMEOUT(!page->pane(0)->state()->tabs().isEmpty(), 30000);
    // Only the local side is created; the folder on mem does not exist, and its tab is still
    // expected to open there.
    QDir().mkpath(m_engine.dataDir() + QStringLiteral("/run/src"));
    // What the job runner registers: both sides as the engine's fs strings.
    page->updateViewCountAndAddTabs(
        m_engine.dataDir() + QStringLiteral("/run/src"), QStringLiteral("mem:backup/daily"));
    // The pane count changes within the call, while the folders are opened later and need the
    // waits below.
    QCOMPARE(page->viewCount(), 2);
    // The fs string is taken apart into root and path: /x/run/src becomes the root "/" with
    // x/run/src, and mem:backup/daily becomes mem with backup/daily.
    QTRY_COMPARE_WITH_TIMEOUT(selectedFolder(page->pane(0)),
        QStringLiteral("/|") + m_engine.dataDir().mid(1) + QStringLiteral("/run/src"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(selectedTab(page->pane(1)), QStringLiteral("mem"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(selectedFolder(page->pane(1)), QStringLiteral("mem|backup/daily"), 20000);
}

QTEST_MAIN(TestTransferMonitorPage)
#include "tst_transfer_monitor_page.moc"
