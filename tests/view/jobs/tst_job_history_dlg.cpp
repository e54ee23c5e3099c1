// ctest-labels: gui
// The job history viewer over a temporary job database: the texts of each column, the
// tabs of a job and its children, deleting one run and deleting all runs of one tab.
#include "db/database.h"
#include "model/history.h"
#include "model/job.h"
#include "support/process_state.h"
#include "view/components/custom_tab_item.h"
#include "view/components/dialog_overlay.h"
#include "view/jobs/history_tab_content.h"
#include "view/jobs/history_table_model.h"
#include "view/jobs/job_history_dlg.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// Opens the history dialog over a job database in a temporary folder and compares what its tables
// show with what the database holds. Each test starts from the same two jobs and three runs, which
// are inserted before it and deleted after it, while the folder is chosen once for the whole
// class. The dialog reads its rows asynchronously, so the tests first wait on the read counters of
// the tabs and only then look at the models. Formatting and sorting are tested without the dialog,
// on a HistoryTableModel or a plain function.
Q_DECLARE_METATYPE(History)

namespace
{

// Builds a run in memory, without an id. The optional arguments can be left unset with
// std::nullopt, which is not the same as 0: an unset duration is shown as "0", a duration of 0 as
// "00:00:00".
History run(qint64 jobId, std::optional<QString> start, std::optional<qint64> elapsed, QString status,
    std::optional<qint64> bytes, std::optional<qint64> files)
{
    History h;
    h.jobId = jobId;
    h.startTime.set(std::move(start));
    h.elapsedTime.set(elapsed);
    h.status = std::move(status);
    h.numBytes.set(bytes);
    h.numFiles.set(files);
    return h;
}

QStringList textsOfRow(HistoryTableModel *model, int row)
{
    QStringList out;
    // remove is the last column and holds the delete button, so using it as the limit yields the
    // seven text columns before it.
    for (int c = 0; c < HistoryTableModel::remove; ++c)
        out.append(model->index(row, c).data().toString());
    return out;
}

// Reads the cells in the model's current row order, which makes the result show how the model is
// sorted.
QStringList column(HistoryTableModel *model, int c)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out.append(model->index(r, c).data().toString());
    return out;
}

} // namespace

// QtTest calls init() and cleanup() around each test function and around each data row, so the
// tests that need no dialog get a window and jobs too.
class TestJobHistoryDlg : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void formatsDurations_data();
    void formatsDurations();
    void rowTexts_data();
    void rowTexts();
    void sortsByTextUnsetFirst();
    void opensWithTabsOfParentAndChildren();
    void columnsShareTheSpareWidthByGrowFactor();
    void deleteOneRunRereadsThatTab();
    void theRereadKeepsTheUsersSort();
    void deleteAllOnTheSecondTabOnly();
    void cancelKeepsEveryRun();

private:
    qint64 addJob(const QString &title, qint64 type, const QString &dstPath);
    JobHistoryDlg *open(const QList<Job> &jobs, int tab);
    static void waitRead(JobHistoryDlg *dlg, int reads = 1);

    // Deletes its folder when destroyed. It is declared before the window, so the window goes
    // first.
    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_window;
    // The jobs of the current test with their ids filled in: the parent at index 0, the child at
    // index 1.
    QList<Job> m_jobs;
};

void TestJobHistoryDlg::initTestCase()
{
    useDatabaseFolder(m_dir.path());
}

void TestJobHistoryDlg::init()
{
    m_window = std::make_unique<QWidget>();
    // The table must have width to spare at this size, or columnsShareTheSpareWidthByGrowFactor()
    // has nothing to measure.
    m_window->resize(1400, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_jobs.clear();
    // Both jobs have the same title and source. Only the destination path differs, and it is what
    // tells the tabs apart.
    const qint64 parent = addJob(QStringLiteral("Photos"), Job::kOneWaySync, QStringLiteral("/backup"));
    const qint64 child = addJob(QStringLiteral("Photos"), Job::kOneWaySync, QStringLiteral("/copy"));
    // The parent gets two runs and the child one, so a row count is enough to see which job a tab
    // shows. Each insert is waited for before the next one starts.
    for (const History &h : { run(parent, QStringLiteral("2024-05-01T10:00:00.000"), 3725, "completed", 7200, 3),
             run(parent, QStringLiteral("2024-05-02T10:00:00.000"), 10, "error", 0, 0),
             run(child, QStringLiteral("2024-05-03T10:00:00.000"), 1, "completed", 1024, 1) })
        QCoro::waitFor(History::insert(Database::instance(), h));
}

void TestJobHistoryDlg::cleanup()
{
    // Closes the dialogs before their rows are deleted from the database.
    m_window.reset();
    for (const Job &job : std::as_const(m_jobs)) {
        // Deleting by job and not by run also catches runs that a test has added itself.
        QCoro::waitFor(History::deleteAll(Database::instance(), *job.id.value()));
        QCoro::waitFor(Job::remove(Database::instance(), *job.id.value()));
    }
}

qint64 TestJobHistoryDlg::addJob(const QString &title, qint64 type, const QString &dstPath)
{
    Job job;
    job.title = title;
    job.type = type;
    job.srcRemote = QStringLiteral("/");
    job.srcPath = QStringLiteral("/photos");
    job.dstRemote = QStringLiteral("nas");
    job.dstPath = dstPath;
    job.configJson = QStringLiteral("{}");
    const qint64 id = QCoro::waitFor(Job::insert(Database::instance(), job));
    // The stored copy needs the id: cleanup() and several tests dereference it without a check.
    job.id = id;
    m_jobs.append(job);
    return id;
}

// Returns null if no overlay was opened or if it holds no history dialog.
JobHistoryDlg *TestJobHistoryDlg::open(const QList<Job> &jobs, int tab)
{
    DialogOverlay *overlay = JobHistoryDlg::show(m_window.get(), jobs, tab);
    return overlay ? overlay->findChild<JobHistoryDlg *>() : nullptr;
}

// Waits for one tab after the other until each has finished at least the given number of reads. On
// a timeout the macro returns from this helper only, and the calling test goes on with a failure
// recorded.
void TestJobHistoryDlg::waitRead(JobHistoryDlg *dlg, int reads)
{
    for (HistoryTabContent *tab : dlg->tabs())
        QTRY_VERIFY(tab->readCount() >= reads);
}

void TestJobHistoryDlg::formatsDurations_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // 3725 s is 1 * 3600 + 2 * 60 + 5, hence 01:02:05.
    QTest::newRow("an hour and more") << qint64(3725) << "01:02:05";
    QTest::newRow("nothing") << qint64(0) << "00:00:00";
    // 360000 s is exactly 100 hours. Hours are not carried over into days, and the field grows to
    // three digits.
    QTest::newRow("hours past a day") << qint64(360000) << "100:00:00";
    QTest::newRow("59 s") << qint64(59) << "00:00:59";
}

void TestJobHistoryDlg::formatsDurations()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(formatDuration(seconds), text);
}

void TestJobHistoryDlg::rowTexts_data()
{
    // A History can be a data column because it is declared as a metatype above.
    QTest::addColumn<History>("row");
    QTest::addColumn<bool>("bidirectional");
    QTest::addColumn<QStringList>("texts");
    // Sizes count in steps of 1024: 7450000 / 1048576 is about 7.1 MB. The speed is 7450000 / 3725
    // = 2000 bytes a second, about 1.95 KB, shown as 2 KB/s.
    QTest::newRow("completed run") << run(1, QStringLiteral("2024-05-01T10:00:00.000"), 3725, "completed", 7450000, 12)
                                   << false
                                   << QStringList { "2024-05-01T10:00:00.000", "01:02:05", "completed", "7.1 MB",
                                          "2 KB/s", "12", "Sync" };
    // A run without end values shows zeros in place of blanks, and the bidirectional flag of the
    // model turns the job type into "Bisync".
    QTest::newRow("still running") << run(1, QStringLiteral("2024-05-01T10:00:00.000"), std::nullopt, "running",
        std::nullopt,
        std::nullopt) << true << QStringList { "2024-05-01T10:00:00.000", "0", "running", "0 B", "0", "0", "Bisync" };
    // A duration of 0 would mean a division by zero for the speed, which is shown as "0". The 5000
    // bytes are about 4.9 KB, rounded to 5.
    QTest::newRow("bytes in no time") << run(1, std::nullopt, 0, "completed", 5000, 2) << false
                                      << QStringList { "N/A", "00:00:00", "completed", "5 KB", "0", "2", "Sync" };
}

void TestJobHistoryDlg::rowTexts()
{
    QFETCH(History, row);
    QFETCH(bool, bidirectional);
    QFETCH(QStringList, texts);
    HistoryTableModel model(bidirectional);
    model.setRows({ row });
    QCOMPARE(textsOfRow(&model, 0), texts);
}

void TestJobHistoryDlg::sortsByTextUnsetFirst()
{
    HistoryTableModel model(false);
    model.setRows({ run(1, QStringLiteral("2024-05-02T00:00:00.000"), 1, "completed", 1, 1),
        run(1, std::nullopt, 1, "error", 1, 1),
        run(1, QStringLiteral("2024-05-01T00:00:00.000"), 1, "running", 1, 1) });
    model.sort(HistoryTableModel::startTime, Qt::AscendingOrder);
    // The unset start comes first although its shown text "N/A" would sort after the digits, so it
    // is not ordered by that text. The others have one fixed format, in which text order is time
    // order.
    QCOMPARE(column(&model, HistoryTableModel::startTime),
        QStringList({ "N/A", "2024-05-01T00:00:00.000", "2024-05-02T00:00:00.000" }));
    model.sort(HistoryTableModel::status, Qt::DescendingOrder);
    QCOMPARE(column(&model, HistoryTableModel::status), QStringList({ "running", "error", "completed" }));
}

void TestJobHistoryDlg::opensWithTabsOfParentAndChildren()
{
    JobHistoryDlg *dlg = open(m_jobs, 1);
    QVERIFY(dlg);
    waitRead(dlg);
    QCOMPARE(dlg->selectedTabIndex(), 1);
    QCOMPARE(dlg->tabLabels(), QStringList({ "nas:/backup", "nas:/copy" }));
    const QList<CustomTabItem *> headers = dlg->findChildren<CustomTabItem *>(QStringLiteral("historyTab"));
    QCOMPARE(headers.size(), 2);
    auto *title = dlg->window()->findChild<QLabel *>(QStringLiteral("historyTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("History of Photos"));
    auto *stack = dlg->findChild<QStackedWidget *>();
    QCOMPARE(stack->currentWidget(), dlg->tabs()[1]);
    QCOMPARE(dlg->tabs()[0]->model()->rowCount(), 2);
    QCOMPARE(dlg->tabs()[1]->model()->rowCount(), 1);
    QCOMPARE(column(dlg->tabs()[1]->model(), HistoryTableModel::elapsedTime), QStringList { "00:00:01" });
    // No further wait is needed, since waitRead() has waited for every tab and not just the
    // selected one.
    dlg->selectTab(0);
    QCOMPARE(stack->currentWidget(), dlg->tabs()[0]);
    QCOMPARE(column(dlg->tabs()[0]->model(), HistoryTableModel::elapsedTime), QStringList({ "01:02:05", "00:00:10" }));
    QHeaderView *header = dlg->tabs()[0]->table()->horizontalHeader();
    QStringList headerTexts;
    for (int c = 0; c < HistoryTableModel::kColumns; ++c)
        headerTexts.append(dlg->tabs()[0]->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    QCOMPARE(headerTexts,
        QStringList({ "Start Time", "Time Spent", "Status", "Total Size", "Speed", "Files", "Job Type", "Delete" }));
    QVERIFY(header->sectionSize(0) > 0);
}

void TestJobHistoryDlg::columnsShareTheSpareWidthByGrowFactor()
{
    JobHistoryDlg *dlg = open(m_jobs, 0);
    waitRead(dlg);
    QTableView *table = dlg->tabs()[0]->table();
    // Each column starts at its width, or wider where its title needs more.
    const auto start = [table](int c) {
        return std::max(HistoryTableModel::startWidth(c), table->horizontalHeader()->sectionSizeHint(c));
    };
    // The widths are shared out once the table has its final size, so this waits until column 1
    // has grown.
    QTRY_VERIFY(table->columnWidth(1) > start(1));
    const int one = table->columnWidth(1) - start(1);
    // Column 0 takes two shares and whatever is left from dividing into whole pixels. With 803
    // spare pixels and eight shares, a share is 100 and column 0 grows by 203, which is 3 off and
    // within the tolerance.
    QVERIFY(qAbs(table->columnWidth(0) - start(0) - 2 * one) <= 8);
    for (int c = 2; c < HistoryTableModel::remove; ++c)
        QCOMPARE(table->columnWidth(c) - start(c), one);
    QCOMPARE(table->columnWidth(HistoryTableModel::remove), start(HistoryTableModel::remove));
    int sum = 0;
    for (int c = 0; c < HistoryTableModel::kColumns; ++c)
        sum += table->columnWidth(c);
    // Together the columns fill the viewport exactly, leaving neither a gap nor anything to scroll
    // sideways.
    QCOMPARE(sum, table->viewport()->width());
}

void TestJobHistoryDlg::deleteOneRunRereadsThatTab()
{
    JobHistoryDlg *dlg = open(m_jobs, 0);
    waitRead(dlg);
    HistoryTabContent *first = dlg->tabs()[0];
    // The id is copied out first, because the reread replaces the rows of the model.
    const qint64 doomed = *first->model()->rowAt(0)->id.value();
    first->deleteRun(doomed);
    QTRY_COMPARE(first->readCount(), 2);
    QCOMPARE(first->model()->rowCount(), 1);
    QVERIFY(*first->model()->rowAt(0)->id.value() != doomed);
    // deleteRun() rereads its own tab only; the other one stays at its first read.
    QCOMPARE(dlg->tabs()[1]->readCount(), 1);
    QCOMPARE(QCoro::waitFor(History::getHistory(Database::instance(), doomed)), std::nullopt);
}

void TestJobHistoryDlg::theRereadKeepsTheUsersSort()
{
    // Inserted before the dialog opens, so the first read includes it. Three runs allow the middle
    // one to be deleted with two left to show the order.
    QCoro::waitFor(History::insert(Database::instance(),
        run(*m_jobs[0].id.value(), QStringLiteral("2024-05-04T10:00:00.000"), 5, "completed", 1, 1)));
    JobHistoryDlg *dlg = open(m_jobs, 0);
    waitRead(dlg);
    HistoryTabContent *first = dlg->tabs()[0];
    QHeaderView *header = first->table()->horizontalHeader();
    // Two clicks on Start Time: newest first.
    const QPoint startTime(header->sectionViewportPosition(0) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, startTime);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, startTime);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    const QStringList newestFirst { "2024-05-04T10:00:00.000", "2024-05-02T10:00:00.000", "2024-05-01T10:00:00.000" };
    QCOMPARE(column(first->model(), HistoryTableModel::startTime), newestFirst);
    // Row 1 is counted in the sorted order, so this is the run of May 2.
    first->deleteRun(*first->model()->rowAt(1)->id.value());
    QTRY_COMPARE(first->readCount(), 2);
    // In the order of insertion May 1 would come before May 4, so this fails if the reread drops
    // the sort.
    QCOMPARE(column(first->model(), HistoryTableModel::startTime), QStringList({ newestFirst[0], newestFirst[2] }));
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestJobHistoryDlg::deleteAllOnTheSecondTabOnly()
{
    JobHistoryDlg *dlg = open(m_jobs, 0);
    waitRead(dlg);
    dlg->selectTab(1);
    auto *deleteAll = dlg->window()->findChild<QPushButton *>(QStringLiteral("historyDeleteAllButton"));
    QVERIFY(deleteAll);
    QCOMPARE(deleteAll->text(), QStringLiteral("Delete all"));
    deleteAll->click();
    // The history dialog is one overlay and the confirmation the second; the newest is last in the
    // list.
    QTRY_COMPARE(DialogOverlay::openOn(m_window.get()).size(), 2);
    DialogOverlay *confirm = DialogOverlay::openOn(m_window.get()).last();
    QCOMPARE(
        confirm->findChild<QLabel *>(QStringLiteral("confirmDeleteTitle"))->text(), QStringLiteral("Confirm Delete"));
    QCOMPARE(confirm->findChild<QLabel *>(QStringLiteral("confirmDeleteMessage"))->text(),
        QStringLiteral("Are you sure you want to delete all history of nas:/copy?"));
    confirm->findChild<QPushButton *>(QStringLiteral("confirmDeleteButton"))->click();
    // Both tabs have to reach a second read, so deleting all rereads every tab, unlike
    // deleteRun().
    waitRead(dlg, 2);
    QTRY_COMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);
    QCOMPARE(dlg->tabs()[1]->model()->rowCount(), 0);
    QCOMPARE(dlg->tabs()[0]->model()->rowCount(), 2);
    // Asks the database as well, since an empty table alone would not prove that the runs were
    // deleted, and of this job only.
    QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), *m_jobs[1].id.value())).size(), 0);
    QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), *m_jobs[0].id.value())).size(), 2);
}

void TestJobHistoryDlg::cancelKeepsEveryRun()
{
    JobHistoryDlg *dlg = open(m_jobs, 0);
    waitRead(dlg);
    DialogOverlay *confirm = dlg->confirmDeleteAll();
    QVERIFY(confirm);
    confirm->findChild<QPushButton *>(QStringLiteral("confirmDeleteCancelButton"))->click();
    QTRY_COMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);
    // Something that must not happen cannot be waited for. This gives an unwanted delete or reread
    // time to show up before the checks, which would otherwise pass too early.
    QTest::qWait(100);
    QCOMPARE(dlg->tabs()[0]->readCount(), 1);
    QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), *m_jobs[0].id.value())).size(), 2);
}

QTEST_MAIN(TestJobHistoryDlg)
#include "tst_job_history_dlg.moc"
