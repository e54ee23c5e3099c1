// ctest-labels: engine;gui
// The transfer monitor over Debian's real engine, slowed with core/bwlimit where a job must
// stay running: a copy handed to the watcher as the explorer hands it shows in Transfer
// with its file, moves to Completed with its transfers, and the Log shows its start; the
// throttle, the cancel confirmation and the panel's tab rules.
#include "../../controller/call_test_helpers.h"
#include "controller/api_job_calls.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "model/preferences.h"
#include "model/transferring_table_model.h"
#include "support/log_capture.h"
#include "support/open_dialogs.h"
#include "support/real_engine.h"
#include "util/json.h"
#include "view/components/custom_tab_item.h"
#include "view/components/dialog_overlay.h"
#include "view/jobs/job_table_delegate.h"
#include "view/jobs/jobs_tab_bar_view.h"
#include "view/jobs/jobs_tab_view_content.h"
#include "view/jobs/jobs_table_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QCoroTask>

using namespace testing;
using namespace std::chrono_literals;

namespace
{

// The other timing fields keep their defaults. The throttle test needs polls this close together,
// to see several list changes while its clock stands still.
const JobWatchTiming kFast { .pollInterval = 40ms };

// A clock the test moves by hand.
struct ManualClock {
    // Shared, so that a change through *now reaches the copies of the clock that were handed to a
    // panel.
    std::shared_ptr<qint64> now = std::make_shared<qint64>(1000000);
    MonotonicClock clock() const
    {
        // The lambda holds the pointer itself and not the struct. The throttle test's ManualClock
        // is a local that ends with the test function, while the panel with its clock lives on
        // until cleanup().
        return [now = now] { return *now; };
    }
};

// Clicks the button glyph of a cell.
void clickCell(JobsTableView *table, const QModelIndex &index, int glyph = 18)
{
    // The point is in viewport coordinates, as visualRect() gives them. The glyph size has to fit
    // the column: the expand and cancel cells use the default of 18, the delete cell of Completed
    // is clicked with 15.
    const QPoint at = JobTableDelegate::glyphRect(table->visualRect(index), glyph).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
}

// A running copy of two files, one of them past its half, as a row of the running list.
JobStatsItemJobId runningCopy(qint64 jobId)
{
    auto group = std::make_shared<JobGroupInfo>();
    group->groupName = jobGroupName(jobId);
    group->srcRemote = QStringLiteral("/home/ana/Pictures/2024/Holidays in the mountains");
    group->dstRemote = QStringLiteral("/media/backup/Pictures");
    JobStatsItemJobId row;
    row.jobId = jobId;
    row.group = group;
    // The job's figures are the sums of its files: speed 30000 + 18000 = 48000, bytes 5 + 4 = 9
    // MiB, size 8 + 16 = 24 MiB. Keep them in step when a file changes.
    row.speed = 48000;
    row.stats.bytes = 9 * 1024 * 1024;
    row.stats.totalBytes = 24 * 1024 * 1024;
    QList<TransferringItem> files(2);
    // The id makes this name differ between jobs, lake-7.jpg and lake-8.jpg, while ridge.jpg and
    // both folders repeat, which gives the table texts that come back within one paint.
    files[0].name = QStringLiteral("lake-%1.jpg").arg(jobId);
    files[0].size = 8 * 1024 * 1024;
    files[0].bytes = 5 * 1024 * 1024;
    files[0].speed = 30000;
    files[1].name = QStringLiteral("ridge.jpg");
    files[1].size = 16 * 1024 * 1024;
    files[1].bytes = 4 * 1024 * 1024;
    files[1].speed = 18000;
    row.stats.transferring = files;
    return row;
}

// The largest difference of a colour channel between two images of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    // The size of a bounds both loops, so b must be at least as large; the caller compares the
    // sizes first. Alpha is left out. For example, (10, 20, 30) against (12, 20, 29) gives 2, and
    // empty images give 0.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    return largest;
}

} // namespace

// One engine serves the whole run, while the lists, the watcher and the panel are made anew for
// each test. Data flows from the engine through the polling watcher into m_running and
// m_completed, which the panel's tabs show together with the process-wide log. Tests that copy use
// a folder name of their own, since the engine's data folder is shared.
class TestTransferMonitor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void copyShowsInTransferThenCompletedWithItsTransfers();
    void throttleRebuildsOncePerInterval();
    void cancelAsksFirst();
    void failedJobWithoutTransfersShowsAsAnError();
    void logTabFollowsTheSetting();
    void narrowPanelSharesItsWidth();
    void clearButtonsEmptyTheirLists();
    void logSortsByTimeOnly();
    void keptTextsReadAsDrawnInPlace();

private:
    QString dir(const QString &name) const { return m_engine.dataDir() + QLatin1Char('/') + name; }
    // Starts operations/copyfile of <name>/src/f.bin to <name>/dst and hands it to the
    // watcher as the explorer's file copy does; returns the job id.
    qint64 startCopy(const QString &name, int bytes);
    // The limit belongs to the engine and not to one job, so it lasts until the next call; init()
    // and cleanup() both lift it. Set it before startCopy(), or a small file may be through before
    // the limit applies.
    void slow(const char *rate) { m_engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", rate } }); }
    JobsTabBarView *makePanel(MonotonicClock clock = steadyClock());

    QTemporaryDir m_prefs;
    RealEngine m_engine;
    // The order of these four matters: the watcher refers to both lists and the panel shows them,
    // so they are declared first and destroyed last. cleanup() resets them in that same reverse
    // order.
    std::unique_ptr<JobStatsByJobIdNotifier> m_running;
    std::unique_ptr<CoreTransferredNotifier> m_completed;
    std::unique_ptr<JobStatusNotifier> m_watcher;
    std::unique_ptr<JobsTabBarView> m_panel;
};

void TestTransferMonitor::initTestCase()
{
    setPreferencesFile(m_prefs.filePath(QStringLiteral("Tarnwick.conf")));
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
}

void TestTransferMonitor::init()
{
    m_engine.select();
    slow("off");
    // The log outlives a single test, and some tests depend on starting without entries: the copy
    // test expects the "No logs" text and the sorting test compares the full list.
    clearLogs();
    // Two tests end with or pass through this setting switched off. Without the reset the next
    // panel would have two tabs and contents().at(2) would be out of range.
    settingsControllerProvider().updateShowJobStateLog(true);
    m_running = std::make_unique<JobStatsByJobIdNotifier>();
    m_completed = std::make_unique<CoreTransferredNotifier>();
    m_watcher = std::make_unique<JobStatusNotifier>(*m_running, *m_completed, kFast);
}

void TestTransferMonitor::cleanup()
{
    // The panel is null when a test makes none, as the pixmap test does, or stops before
    // makePanel().
    if (m_panel)
        for (DialogOverlay *overlay : DialogOverlay::openOn(m_panel.get()))
            overlay->dismiss();
    m_panel.reset();
    m_watcher.reset();
    m_completed.reset();
    m_running.reset();
    // A job that a failed test left running is no longer held back, so it ends soon instead of
    // staying in the engine during the tests that follow.
    slow("off");
}

// The returned pointer is borrowed: m_panel owns the panel, which lives until cleanup() or the
// next call. The panel is shown because the tests click into it and ask for isVisible(), which is
// false for a widget whose window is hidden.
JobsTabBarView *TestTransferMonitor::makePanel(MonotonicClock clock)
{
    JobsTabBarView::Sources sources;
    // The lists must be set already, so init() has to run first. The tests count on the resulting
    // tab order: Transfer at 0, Completed at 1, Log at 2.
    sources.lists = { m_running.get(), m_completed.get(), &jobStateLogProvider() };
    sources.clock = std::move(clock);
    m_panel = std::make_unique<JobsTabBarView>(nullptr, sources);
    m_panel->resize(1400, 320);
    m_panel->show();
    return m_panel.get();
}

// Both waits end once the job is started and registered, not when the file is copied, so callers
// can watch it run. An id of 0 or less means that the job did not start; it is then not
// registered, and callers check for it.
qint64 TestTransferMonitor::startCopy(const QString &name, int bytes)
{
    writeFile(dir(name + QStringLiteral("/src/f.bin")), QByteArray(bytes, 'x'));
    QDir().mkpath(dir(name + QStringLiteral("/dst")));
    // A local root's paths carry no leading "/", as the explorer's entries do.
    const QString srcFolder = dir(name + QStringLiteral("/src")).mid(1);
    const QString dstFolder = dir(name + QStringLiteral("/dst")).mid(1);
    // The destination is a full file path, name included, while the registration below gets the
    // folders. A data folder /tmp/x would give the source tmp/x/copy/src/f.bin here and the
    // watched destination /:tmp/x/copy/dst there.
    const qint64 id = QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), srcFolder + QStringLiteral("/f.bin"),
        QStringLiteral("/"), dstFolder + QStringLiteral("/f.bin"), JobGroupType::copy));
    if (id > 0)
        QCoro::waitFor(m_watcher->addJobStatusFetch(id, { QStringLiteral("/:") + dstFolder }, QStringLiteral("/"),
            JobGroupType::copy, QStringLiteral("/"), { .dstPath = dstFolder, .srcPath = srcFolder }));
    return id;
}

void TestTransferMonitor::copyShowsInTransferThenCompletedWithItsTransfers()
{
    JobsTabBarView *panel = makePanel();
    JobsTabView *transfer = panel->contents().at(0)->view();
    JobsTabView *completed = panel->contents().at(1)->view();
    JobsTabView *log = panel->contents().at(2)->view();
    QVERIFY(!transfer->showsTable());
    QCOMPARE(transfer->emptyLabel()->text(), QStringLiteral("No jobs"));
    QCOMPARE(completed->emptyLabel()->text(), QStringLiteral("No jobs completed"));
    QCOMPARE(log->emptyLabel()->text(), QStringLiteral("No logs"));

    // At 150 KiB a second the 600 KiB file needs about four seconds, long enough for several polls
    // to see it in flight.
    slow("150k");
    const int size = 600 * 1024;
    const qint64 id = startCopy(QStringLiteral("copy"), size);
    QVERIFY(id > 0);

    // Running: a job row and, expanded, the file row, with progress and a speed.
    TransferringTableModel *running = transfer->state()->transferringModel();
    // The second row is the file, as a running job starts out expanded. Waiting for bytes above
    // zero as well keeps the progress check below from reading a job that has just begun.
    QTRY_VERIFY_WITH_TIMEOUT(running->rowCount() == 2 && running->rowAt(0).bytes > 0, 15000);
    QVERIFY(transfer->showsTable());
    using T = TransferringTableModel;
    const auto cell = [&](int row, int column) { return running->index(row, column).data().toString(); };
    QCOMPARE(cell(0, T::jobColumn), QStringLiteral("Copy"));
    QCOMPARE(cell(0, T::jobIdColumn), QString::number(id));
    // startCopy() registered the folders without their leading slash; the table joins them with
    // the root and shows the full path again.
    QCOMPARE(cell(0, T::sourceColumn), dir(QStringLiteral("copy/src")));
    QCOMPARE(cell(0, T::destinationColumn), dir(QStringLiteral("copy/dst")));
    QCOMPARE(cell(1, T::sourceColumn), QStringLiteral("f.bin"));
    QCOMPARE(cell(1, T::destinationColumn), QStringLiteral("(New)"));
    // 600 * 1024 bytes read as 600 KB, so the units step by 1024.
    QVERIFY2(cell(1, T::receivedSizeColumn).endsWith(QLatin1String("/ 600 KB")), qPrintable(cell(1, 4)));
    QVERIFY(cell(1, T::percentageColumn).endsWith(QLatin1Char('%')));
    // The role gives a fraction of 1 and not the percentage in the text. Both bounds are strict,
    // as the file must be under way but not done.
    const double progress = running->index(1, T::progressColumn).data(ProgressRole).toDouble();
    QVERIFY2(progress > 0 && progress < 1, qPrintable(QString::number(progress)));
    // The single file's own speed, on both rows.
    QTRY_VERIFY_WITH_TIMEOUT(running->rowAt(0).speed > 0, 10000);
    QCOMPARE(cell(0, T::speedColumn), cell(1, T::speedColumn));
    QVERIFY2(cell(0, T::speedColumn).endsWith(QLatin1String("B/s")), qPrintable(cell(0, T::speedColumn)));
    // Polls have to update the rows in place. A model reset makes a view drop its selection and
    // current cell, here up to 25 times a second.
    QCOMPARE(running->resetCount(), 0);

    // Finished: "No jobs" at once; the job with its transfer in Completed.
    QTRY_VERIFY_WITH_TIMEOUT(m_running->value().isEmpty(), 30000);
    // Checked without a retry on purpose: the tab has to be empty as soon as the list is, whatever
    // the throttle says.
    QVERIFY(!transfer->showsTable());
    QTRY_VERIFY_WITH_TIMEOUT(completed->showsTable(), 10000);
    CompletedTableModel *done = completed->state()->completedModel();
    // A single row, since a completed job starts collapsed, unlike a running one; the click on the
    // expand cell below adds the file row.
    QCOMPARE(done->rowCount(), 1);
    using C = CompletedTableModel;
    const auto doneCell = [&](int row, int column) { return done->index(row, column).data().toString(); };
    QCOMPARE(doneCell(0, C::statusColumn), QStringLiteral("Success"));
    QCOMPARE(doneCell(0, C::filesColumn), QStringLiteral("1/1"));
    QCOMPARE(doneCell(0, C::sizeColumn), QStringLiteral("600 KB"));
    // Debian's engine reports no transfer time; the job's run time stands in for it.
    QVERIFY2(doneCell(0, C::timeSpentColumn) != QLatin1String("00:00:00"), qPrintable(doneCell(0, C::timeSpentColumn)));
    QVERIFY2(doneCell(0, C::speedColumn) != QLatin1String("0.00 B/s"), qPrintable(doneCell(0, C::speedColumn)));
    clickCell(completed->table(), done->index(0, C::expandColumn));
    QTRY_COMPARE(done->rowCount(), 2);
    QCOMPARE(doneCell(1, C::sourceColumn), QStringLiteral("f.bin"));
    QCOMPARE(doneCell(1, C::destinationColumn), QStringLiteral("(New)"));
    QCOMPARE(doneCell(1, C::statusColumn), QStringLiteral("Success"));
    QCOMPARE(doneCell(1, C::filesColumn), QStringLiteral("1/1"));
    QCOMPARE(doneCell(1, C::sizeColumn), QStringLiteral("600 KB"));
    // File rows leave the id blank, so the id marks the row of the job.
    QVERIFY(doneCell(1, C::jobIdColumn).isEmpty());
    // Looks at the disk as well, so that the test does not rest on the engine's report alone.
    QCOMPARE(readFile(dir(QStringLiteral("copy/dst/f.bin"))).size(), size);

    // The Log has the copy's row.
    QVERIFY(log->showsTable());
    JobStateLogTableModel *logModel = log->state()->logModel();
    QVERIFY(logModel->rowCount() >= 1);
    // The log lists its newest entry first, so the last row is the oldest, which stands for the
    // request that started the copy.
    QCOMPARE(logModel->index(logModel->rowCount() - 1, JobStateLogTableModel::jobTypeColumn).data().toString(),
        QStringLiteral("Copy"));
    QCOMPARE(logModel->index(logModel->rowCount() - 1, JobStateLogTableModel::messageColumn).data().toString(),
        QStringLiteral("Copy request completed successfully."));

    // The row's delete button removes the job at once.
    clickCell(completed->table(), done->index(0, C::deleteColumn), 15);
    QTRY_VERIFY(!completed->showsTable());
    QVERIFY(m_completed->value().isEmpty());
}

// The panel reads a clock that moves only when the test moves it, so the count of refreshes
// depends on the steps below and not on the speed of the machine. They pin the interval at 400: no
// refresh after 399, one after 400.
void TestTransferMonitor::throttleRebuildsOncePerInterval()
{
    ManualClock clock;
    JobsTabBarView *panel = makePanel(clock.clock());
    JobsTabViewState *state = panel->contents().at(0)->view()->state();
    // 800 KiB at 100 KiB a second keep the job alive for about eight seconds, which the waits up
    // to the lifting of the limit have to fit into.
    slow("100k");
    const qint64 id = startCopy(QStringLiteral("throttle"), 800 * 1024);
    QVERIFY(id > 0);
    // The first change is shown at once, with the clock at 1000000; the interval counts from here.
    QTRY_COMPARE_WITH_TIMEOUT(state->refreshCount(), 1, 15000);
    QVERIFY(state->showsTable());
    // The watcher replaces the list every few tens of milliseconds; the clock stands still.
    QSignalSpy replaced(m_running.get(), &JobStatsByJobIdNotifier::changed);
    QTRY_VERIFY_WITH_TIMEOUT(replaced.count() >= 3, 10000);
    QCOMPARE(state->refreshCount(), 1);
    *clock.now += 399;
    // Cleared after the clock has moved, so the two changes waited for are ones that came at
    // 1000399 and were still held back.
    replaced.clear();
    QTRY_VERIFY_WITH_TIMEOUT(replaced.count() >= 2, 10000);
    QCOMPARE(state->refreshCount(), 1);
    *clock.now += 1;
    // At 1000400 the interval is full and the next change refreshes. The changes after it meet the
    // same clock value and are held back again.
    QTRY_COMPARE_WITH_TIMEOUT(state->refreshCount(), 2, 10000);
    replaced.clear();
    QTRY_VERIFY_WITH_TIMEOUT(replaced.count() >= 2, 10000);
    QCOMPARE(state->refreshCount(), 2);

    // The last job ending shows "No jobs" the moment the list is empty, the clock still.
    bool noJobsAtOnce = false;
    // Qt calls slots in the order in which they were connected, and this one is added after the
    // panel was built, so it looks at the panel after the panel's own handling of the same signal.
    // A later check could not tell an immediate change from a delayed one.
    connect(m_running.get(), &JobStatsByJobIdNotifier::changed, this, [&] {
        if (m_running->value().isEmpty())
            noJobsAtOnce = !state->showsTable() && !panel->contents().at(0)->view()->showsTable();
    });
    slow("off");
    QTRY_VERIFY_WITH_TIMEOUT(m_running->value().isEmpty(), 30000);
    QVERIFY(noJobsAtOnce);
    // Emptying the tab goes past the throttle and does not count as a refresh.
    QCOMPARE(state->refreshCount(), 2);
}

void TestTransferMonitor::cancelAsksFirst()
{
    JobsTabBarView *panel = makePanel();
    JobsTabView *transfer = panel->contents().at(0)->view();
    // 1 MiB at 50 KiB a second takes about 20 seconds, so the job is still there after both
    // declined dialogs.
    slow("50k");
    const qint64 id = startCopy(QStringLiteral("cancel"), 1024 * 1024);
    QVERIFY(id > 0);
    TransferringTableModel *model = transfer->state()->transferringModel();
    QTRY_VERIFY_WITH_TIMEOUT(model->jobRow(id) == 0, 15000);
    LogCapture log;
    // Counts the debug lines logged for a cancelJob call with this job's id, which shows what was
    // asked of the engine and not just what the dialog did.
    const auto stopRequests = [&] {
        return log.messages(QStringLiteral("debug")).count(QStringLiteral(">>> API: cancelJob: jobId=%1").arg(id));
    };

    // Cancel and a click beside the dialog leave the job running.
    clickCell(transfer->table(), model->index(0, TransferringTableModel::cancelColumn));
    QTRY_VERIFY(innermostDialog(panel));
    DialogOverlay *dialog = innermostDialog(panel);
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("confirmMessage")));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("confirmMessage"))->text(),
        QStringLiteral("Cancelling the job will cancel all tasks associated with the same Job ID. Do you wish to "
                       "proceed?"));
    QPushButton *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"));
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY(!innermostDialog(panel));
    clickCell(transfer->table(), model->index(0, TransferringTableModel::cancelColumn));
    QTRY_VERIFY(innermostDialog(panel));
    // Two pixels from the corner of the overlay lie outside the dialog's box, so this is a click
    // beside it.
    QTest::mouseClick(innermostDialog(panel), Qt::LeftButton, {}, QPoint(2, 2));
    QTRY_VERIFY(!innermostDialog(panel));
    // An absence is checked next, so a wrongly sent request gets time to appear in the log first.
    QTest::qWait(300);
    QCOMPARE(stopRequests(), 0);
    QCOMPARE(model->jobRow(id), 0);
    QVERIFY(!m_running->value().isEmpty());

    // Proceed sends one stop; the job ends, and Completed says it failed.
    clickCell(transfer->table(), model->index(0, TransferringTableModel::cancelColumn));
    QTRY_VERIFY(innermostDialog(panel));
    QPushButton *proceed = innermostDialog(panel)->findChild<QPushButton *>(QStringLiteral("proceedButton"));
    QCOMPARE(proceed->text(), QStringLiteral("Proceed"));
    QTest::mouseClick(proceed, Qt::LeftButton);
    QTRY_VERIFY(!innermostDialog(panel));
    QTRY_VERIFY_WITH_TIMEOUT(m_running->value().isEmpty(), 15000);
    // Exactly one request: the two declined rounds added none, and Proceed must not send it twice.
    QCOMPARE(stopRequests(), 1);
    CompletedTableModel *done = panel->contents().at(1)->view()->state()->completedModel();
    QTRY_VERIFY_WITH_TIMEOUT(done->jobRow(id) == 0, 10000);
    const QModelIndex status = done->index(0, CompletedTableModel::statusColumn);
    // The row can appear before its final status is known, hence the second wait. The cell shows
    // the short word, and FullTextRole carries the engine's reason.
    QTRY_COMPARE_WITH_TIMEOUT(status.data().toString(), QStringLiteral("Error"), 10000);
    QCOMPARE(status.data(FullTextRole).toString(), QStringLiteral("context canceled"));
    // The group stays available by name after the job has ended and holds its final status.
    QVERIFY(m_watcher->jobGroups().getJobGroupInfo(jobGroupName(id))->finalStatus);
}

void TestTransferMonitor::failedJobWithoutTransfersShowsAsAnError()
{
    JobsTabBarView *panel = makePanel();
    // The source folder is not created, so the engine accepts the job and returns an id, and the
    // failure comes when the job runs.
    const qint64 id = QCoro::waitFor(
        API::syncCopyJob(dir(QStringLiteral("missing")), dir(QStringLiteral("out")), JobGroupType::sync));
    QVERIFY(id > 0);
    QCoro::waitFor(m_watcher->addJobStatusFetch(
        id, {}, dir(QStringLiteral("out")), JobGroupType::sync, dir(QStringLiteral("missing"))));
    // Waits for the polling to end and not for an empty running list, which is empty before the
    // job as well and would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 15000);
    // The engine lists no transfer for it, yet the user learns that it failed and why.
    CompletedTableModel *done = panel->contents().at(1)->view()->state()->completedModel();
    QTRY_COMPARE_WITH_TIMEOUT(done->jobRow(id), 0, 10000);
    const QModelIndex status = done->index(0, CompletedTableModel::statusColumn);
    QCOMPARE(status.data().toString(), QStringLiteral("Error"));
    QCOMPARE(status.data(FullTextRole).toString(), QStringLiteral("directory not found"));
    // With no transfers there is no count such as 1/1 to show, so a dash stands in its place.
    QCOMPARE(done->index(0, CompletedTableModel::filesColumn).data().toString(), QStringLiteral("-"));
    // Nothing to expand into.
    m_completed->toggleExpand(id);
    QCOMPARE(done->rowCount(), 1);
}

void TestTransferMonitor::logTabFollowsTheSetting()
{
    JobsTabBarView *panel = makePanel();
    QCOMPARE(panel->tabItems().size(), 3);
    QCOMPARE(panel->tabItems().at(2)->label(), QStringLiteral("Log"));
    panel->selectTab(2);
    JobsTabViewContent *firstLog = panel->contents().at(2);
    QVERIFY(firstLog->isVisible());
    QCOMPARE(panel->clearButton()->toolTip(), QStringLiteral("Clear All Logs"));

    // Off while the Log is selected: two tabs, none selected, no content shown, the button stays.
    settingsControllerProvider().updateShowJobStateLog(false);
    QCOMPARE(panel->tabItems().size(), 2);
    QCOMPARE(panel->contents().size(), 2);
    // The selection keeps the index 2 although the valid indexes are now 0 and 1. Code that looks
    // up a tab or content by selectedIndex() has to check the range first.
    QCOMPARE(panel->selectedIndex(), 2);
    for (JobsTabViewContent *content : panel->contents())
        QVERIFY(!content->isVisible());
    QVERIFY(panel->clearButton());
    QCOMPARE(panel->clearButton()->toolTip(), QStringLiteral("Clear All Logs"));
    QTest::mouseClick(panel->tabItems().at(0), Qt::LeftButton);
    QCOMPARE(panel->selectedIndex(), 0);
    QVERIFY(panel->contents().at(0)->isVisible());
    // Transfer has no clear button, so clearButton() is null while that tab is selected.
    QVERIFY(!panel->clearButton());
    QTest::mouseClick(panel->tabItems().at(1), Qt::LeftButton);
    QCOMPARE(panel->clearButton()->toolTip(), QStringLiteral("Clear All Completed Jobs"));

    // On again: a Log content built anew over the same log.
    addJobStateLog(jobStateLogProvider(), QStringLiteral("INFO"), QStringLiteral("Mount"), OperationStatus::success,
        QStringLiteral("{}"));
    settingsControllerProvider().updateShowJobStateLog(true);
    QCOMPARE(panel->contents().size(), 3);
    QVERIFY(panel->contents().at(2) != firstLog);
    QVERIFY(panel->contents().at(2)->view()->showsTable());
    // The tab that comes back does not take over the selection; Completed, clicked above, stays in
    // view.
    QVERIFY(panel->contents().at(1)->isVisible());
    QVERIFY(!panel->contents().at(2)->isVisible());
}

void TestTransferMonitor::narrowPanelSharesItsWidth()
{
    JobsTabBarView *panel = makePanel();
    // The width is (panel - 32) / tabs, rounded down and capped at 150. 482 is the narrowest panel
    // with three full tabs: 450 / 3 = 150, while 481 gives 449 / 3 = 149. Two tabs in 300 get 268
    // / 2 = 134.
    QCOMPARE(JobsTabBarView::tabWidth(3, 1400), 150);
    QCOMPARE(JobsTabBarView::tabWidth(3, 482), 150);
    QCOMPARE(JobsTabBarView::tabWidth(3, 481), 149);
    QCOMPARE(JobsTabBarView::tabWidth(2, 300), 134);
    for (CustomTabItem *item : panel->tabItems())
        QCOMPARE(item->sizeHint().width(), 150);
    panel->resize(300, 320);
    // 268 / 3 rounds down to 89. Once the Log is switched off below, the two tabs left widen to
    // 134 without a resize.
    QTRY_COMPARE(panel->tabItems().first()->sizeHint().width(), (300 - 32) / 3);
    settingsControllerProvider().updateShowJobStateLog(false);
    for (CustomTabItem *item : panel->tabItems())
        QCOMPARE(item->sizeHint().width(), (300 - 32) / 2);
}

void TestTransferMonitor::clearButtonsEmptyTheirLists()
{
    JobsTabBarView *panel = makePanel();
    const qint64 id = startCopy(QStringLiteral("clear"), 4096);
    QVERIFY(id > 0);
    // The watcher must be idle as well: a poll still under way could put data of the job back into
    // a list that was just cleared.
    QTRY_VERIFY_WITH_TIMEOUT(!m_completed->value().isEmpty() && !m_watcher->isPolling(), 15000);
    JobsTabView *completed = panel->contents().at(1)->view();
    QTRY_VERIFY(completed->showsTable());
    // The clear button belongs to the selected tab, so the tab is chosen first; on Transfer there
    // would be none to click.
    panel->selectTab(1);
    QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
    QVERIFY(m_completed->value().isEmpty());
    QVERIFY(!completed->showsTable());
    QVERIFY(completed->emptyLabel()->isVisible());

    panel->selectTab(2);
    JobsTabView *log = panel->contents().at(2)->view();
    // The copy started above has left its entry, so there is something to clear.
    QVERIFY(log->showsTable());
    QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
    QVERIFY(jobStateLogProvider().value().isEmpty());
    QVERIFY(!log->showsTable());
    QCOMPARE(log->emptyLabel()->text(), QStringLiteral("No logs"));
}

void TestTransferMonitor::logSortsByTimeOnly()
{
    JobsTabBarView *panel = makePanel();
    const QDateTime base(QDate(2024, 3, 5), QTime(14, 7, 9));
    const auto add = [&](int second, const char *details) {
        jobStateLogProvider().addLog({ base.addSecs(second), QStringLiteral("INFO"), QStringLiteral("Copy"),
            OperationStatus::success, QLatin1String(details) });
    };
    // Added in the order 1, 3, 2, so that arrival, ascending and descending order all differ and
    // one cannot pass for another.
    add(1, "first");
    add(3, "third");
    add(2, "second");
    panel->selectTab(2);
    JobsTabView *log = panel->contents().at(2)->view();
    // The rows are read through the proxy, as the table shows them; the model below keeps the
    // order of arrival.
    QSortFilterProxyModel *shown = log->sortedLog();
    const auto details = [shown] {
        QStringList out;
        for (int r = 0; r < shown->rowCount(); ++r)
            out.append(shown->index(r, JobStateLogTableModel::detailsColumn).data().toString());
        return out;
    };
    // Newest entry first, as they came.
    QCOMPARE(details(), (QStringList { QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("first") }));
    QHeaderView *header = log->table()->horizontalHeader();
    const auto clickHeader = [header](int section) {
        // 20 pixels into the section, as a press close to its edge would grab the resize handle
        // instead of sorting.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 20, header->height() / 2));
    };
    // Other columns do not sort.
    clickHeader(JobStateLogTableModel::jobTypeColumn);
    QCOMPARE(details(), (QStringList { QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("first") }));
    // The first click on the time column sorts upwards, the second one further down turns the
    // order round.
    clickHeader(JobStateLogTableModel::timeColumn);
    QCOMPARE(details(), (QStringList { QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third") }));
    // The order holds for entries that come later.
    add(0, "zeroth");
    QCOMPARE(details().first(), QStringLiteral("zeroth"));
    clickHeader(JobStateLogTableModel::timeColumn);
    QCOMPARE(details(),
        (QStringList {
            QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first"), QStringLiteral("zeroth") }));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestTransferMonitor::keptTextsReadAsDrawnInPlace()
{
    // A text that comes back is copied from a pixmap the table's delegate keeps: the table
    // must read as when every text is drawn where it stands, and the rows leave the rest of
    // the table to its base shade.
    TransferringTableModel model(localizationProvider().value());
    model.setEntries({ runningCopy(7), runningCopy(8) });
    // Both tables show the same model, so a difference between the images comes from the painting
    // and not from the data.
    JobsTableView kept(&model, &TransferringTableModel::column);
    kept.resize(1400, 320);
    // The last of four paints is compared, when the texts have been drawn before and can come from
    // kept pixmaps. The second table is painted just once.
    QImage keptImage;
    for (int paint = 0; paint < 4; ++paint)
        keptImage = kept.viewport()->grab().toImage();
    JobsTableView drawn(&model, &TransferringTableModel::column);
    drawn.resize(1400, 320);
    const QImage drawnImage = drawn.viewport()->grab().toImage();
    QCOMPARE(keptImage.size(), drawnImage.size());
    // Two steps of 255 in a channel allow for rounding when a pixmap is blended; a shifted or
    // missing text would differ by far more.
    QVERIFY(largestDifference(keptImage, drawnImage) <= 2);
    const QColor base = kept.viewport()->palette().color(kept.viewport()->backgroundRole());
    // Two jobs with two files each, expanded, make 2 * (1 + 2) = 6 rows, and the point lies 10
    // pixels below the last. The viewport was grabbed without the header, so rows start at 0.
    const int belowRows = 6 * JobsTableView::kRowHeight + 10;
    QVERIFY(belowRows < keptImage.height());
    QCOMPARE(keptImage.pixelColor(keptImage.width() / 2, belowRows), base);
    // Two pixels from the right edge, at half the height of the first row: the row's own painting
    // must stop short of the edge.
    QCOMPARE(keptImage.pixelColor(keptImage.width() - 2, JobsTableView::kRowHeight / 2), base);
}

QTEST_MAIN(TestTransferMonitor)
#include "tst_transfer_monitor.moc"
