// The monitor's table models follow their lists row by row: a refresh that changes a few
// numbers is one dataChanged, a new job one insertion, a finished job one removal; none of
// them resets the model. Checked with Qt's model tester and a record of the signals.
#include "controller/provider/job_group_registry.h"
#include "l10n/localization_notifier.h"
#include "model/completed_table_model.h"
#include "model/job_state_log_table_model.h"
#include "model/transferring_table_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTask>

namespace
{

// The groups these cases register, as the watcher keeps them.
JobGroupRegistry &groups()
{
    // Built on the first call and then shared by all cases of the process. Groups registered by
    // one case are still there in the next, which is why each case takes fresh ids from
    // registerJob().
    static JobGroupRegistry registry;
    return registry;
}

// Only ever counts up, so no two cases share a group; the first id handed out is 700001.
qint64 nextJobId = 700000;

// waitFor() runs an event loop until the coroutine has finished, so the group is in the registry
// when the id is returned. running() relies on that, as it looks the group up by the same name.
// Pass false for a job that must not get a row.
qint64 registerJob(bool visible = true)
{
    const qint64 id = ++nextJobId;
    QCoro::waitFor(groups().addJobGroupInfo({ .groupName = jobGroupName(id),
        .srcRemote = QStringLiteral("gdrive"),
        .srcPath = QStringLiteral("src"),
        .dstRemote = QStringLiteral("/"),
        .dstPath = QStringLiteral("tmp/dst"),
        .jobGroupType = JobGroupType::copy,
        .startTime = QDateTime::currentDateTime(),
        .visible = visible }));
    return id;
}

// The size is fixed at 1000, so `bytes` gives the progress directly: 250 is a quarter. Only name
// and bytes differ between two files of these cases.
TransferringItem file(const QString &name, qint64 bytes)
{
    TransferringItem t;
    t.name = name;
    t.size = 1000;
    t.bytes = bytes;
    t.speed = 10;
    return t;
}

// Builds one entry of the list given to setEntries(). The job must have been registered before, or
// its group is null. The total is fixed at 10000 bytes, so 5000 means half done.
JobStatsItemJobId running(qint64 id, qint64 bytes, QList<TransferringItem> files, bool expanded = true)
{
    StatsItem stats;
    stats.bytes = bytes;
    stats.totalBytes = 10000;
    stats.transferring = std::move(files);
    // As the running-jobs list makes the row: with its group and the speed sampled from it.
    const JobGroupInfoPtr group = groups().getJobGroupInfo(jobGroupName(id));
    // The null check has to come first, because both the visible flag and calculateSpeed() need
    // the group. A hidden job or one without a group keeps the speed 0. The stats are complete by
    // now, as calculateSpeed() receives them whole.
    const double speed = group && group->visible ? JobGroupRegistry::calculateSpeed(*group, stats) : 0.0;
    return { id, stats, expanded, false, group, speed };
}

// What the model told its views, in order: "reset", "insert a-b", "remove a-b", "change a-b".
struct ModelLog {
    // The lambdas capture `this`, so the log must stay at its address for as long as the model can
    // emit signals. Each signal becomes one text; both row numbers are inclusive, so "insert 0-1"
    // stands for two rows.
    explicit ModelLog(QAbstractItemModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] { events.append(QStringLiteral("reset")); });
        QObject::connect(model, &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex &, int a, int b) { events.append(QStringLiteral("insert %1-%2").arg(a).arg(b)); });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved,
            [this](const QModelIndex &, int a, int b) { events.append(QStringLiteral("remove %1-%2").arg(a).arg(b)); });
        // Only the rows are kept; columns and roles of the change are left out, so these cases do
        // not pin down which cells were reported.
        QObject::connect(model, &QAbstractItemModel::dataChanged, [this](const QModelIndex &a, const QModelIndex &b) {
            events.append(QStringLiteral("change %1-%2").arg(a.row()).arg(b.row()));
        });
    }
    // Hands out the events and leaves an empty list behind, so each check sees only what happened
    // since the previous take().
    QStringList take() { return std::exchange(events, {}); }
    QStringList events;
};

// Reads the display text of one column from top to bottom, job rows and file rows alike, which
// makes the row order easy to compare.
QStringList jobColumn(const QAbstractItemModel &model, int column)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out.append(model.index(r, column).data().toString());
    return out;
}

} // namespace

class TestJobTableModels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void transferringFollowsTheListRowByRow();
    void filesComeAndGoInsideTheirJob();
    void jobsThatChangeTheirOrderReset();
    void hiddenJobsHaveNoRows();
    void queuedJobShowsWhatItWillDo();
    void completedTakesOneJobAtATime();
    void logInsertsNewEntriesAtTheFront();
    void cellRoles();
};

void TestJobTableModels::transferringFollowsTheListRowByRow()
{
    TransferringTableModel model(localizationProvider().value());
    // The tester listens to the model's signals and checks the model's consistency at each change;
    // in QtTest mode a violation fails the running case. It is created before the first
    // setEntries() so that it sees every change.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(&model);
    const qint64 a = registerJob();
    const qint64 b = registerJob();

    model.setEntries({ running(a, 100, { file(QStringLiteral("src/x"), 100) }) });
    // One job with one file makes two rows: the job at 0 and its file at 1.
    QCOMPARE(log.take(), QStringList { QStringLiteral("insert 0-1") });
    model.setEntries({ running(a, 100, { file(QStringLiteral("src/x"), 100) }),
        running(b, 0, { file(QStringLiteral("src/y"), 0) }) });
    // Job b starts below the two rows of job a, and a itself is not reported because nothing in it
    // changed.
    QCOMPARE(log.take(), QStringList { QStringLiteral("insert 2-3") });

    // Three numbers of job b change: only its two rows are reported.
    model.setEntries({ running(a, 100, { file(QStringLiteral("src/x"), 100) }),
        running(b, 50, { file(QStringLiteral("src/y"), 50) }) });
    QCOMPARE(log.take(), QStringList { QStringLiteral("change 2-3") });
    // Rows are now a, x, b, y, so row 3 is the file of job b with its new 50 bytes.
    QCOMPARE(model.rowAt(3).bytes, 50);

    // An unchanged refresh says nothing.
    model.setEntries({ running(a, 100, { file(QStringLiteral("src/x"), 100) }),
        running(b, 50, { file(QStringLiteral("src/y"), 50) }) });
    // Not even an empty dataChanged may come: views would repaint for nothing at each refresh.
    QCOMPARE(log.take(), QStringList());

    // Job a finishes.
    model.setEntries({ running(b, 60, { file(QStringLiteral("src/y"), 60) }) });
    // The order matters: rows 0-1 of job a go first, which moves job b from 2-3 up to 0-1, and
    // only then is its change reported, in the new numbering.
    QCOMPARE(log.take(), (QStringList { QStringLiteral("remove 0-1"), QStringLiteral("change 0-1") }));
    QCOMPARE(model.jobIds(), QList<qint64> { b });
    QCOMPARE(model.jobRow(b), 0);
    QCOMPARE(model.resetCount(), 0);

    // Collapsing hides the file rows; expanding shows them again.
    model.setEntries({ running(b, 60, { file(QStringLiteral("src/y"), 60) }, false) });
    // The file row goes, and the job row is reported as well because its expanded flag is
    // different now.
    QCOMPARE(log.take(), (QStringList { QStringLiteral("remove 1-1"), QStringLiteral("change 0-0") }));
    model.setEntries({ running(b, 60, { file(QStringLiteral("src/y"), 60) }, true) });
    QCOMPARE(log.take(), (QStringList { QStringLiteral("insert 1-1"), QStringLiteral("change 0-0") }));
    model.setEntries({});
    // An emptied list is one removal of the remaining rows, not a reset.
    QCOMPARE(log.take(), QStringList { QStringLiteral("remove 0-1") });
    QCOMPARE(model.resetCount(), 0);
}

void TestJobTableModels::filesComeAndGoInsideTheirJob()
{
    TransferringTableModel model(localizationProvider().value());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(&model);
    const qint64 a = registerJob();
    const qint64 b = registerJob();
    // Captures the model by reference and reads it at each call, so it gives the rows as they are
    // at that moment.
    const auto names = [&] { return jobColumn(model, TransferringTableModel::sourceColumn); };
    model.setEntries({ running(a, 0, { file(QStringLiteral("src/1"), 0), file(QStringLiteral("src/2"), 0) }),
        running(b, 0, { file(QStringLiteral("src/9"), 0) }) });
    // Drops the events of the first filling; rows are now a, 1, 2, b, 9.
    log.take();
    // File 1 finished, file 3 started: one removal and one insertion inside job a; job b moves
    // down without a word.
    model.setEntries({ running(a, 0, { file(QStringLiteral("src/2"), 0), file(QStringLiteral("src/3"), 0) }),
        running(b, 0, { file(QStringLiteral("src/9"), 0) }) });
    // Removing file 1 at row 1 moves file 2 up to row 1, so file 3 comes in at row 2. Job b slips
    // to row 2 in between and ends at row 3 again.
    QCOMPARE(log.take(), (QStringList { QStringLiteral("remove 1-1"), QStringLiteral("insert 2-2") }));
    // A job row shows remote and path, while a file row drops the job's source folder: "src/2"
    // under "src" is shown as "2".
    QCOMPARE(names(),
        (QStringList { QStringLiteral("gdrive:src"), QStringLiteral("2"), QStringLiteral("3"),
            QStringLiteral("gdrive:src"), QStringLiteral("9") }));
    // Two files of one name keep one row each; the second is another file than file 3.
    model.setEntries({ running(a, 0, { file(QStringLiteral("src/2"), 0), file(QStringLiteral("src/2"), 5) }),
        running(b, 0, { file(QStringLiteral("src/9"), 0) }) });
    // Row 2 was file 3, so it is removed and the second "src/2" is inserted in its place. A model
    // that matched by name alone would take both for the same file and lose one row.
    QCOMPARE(log.take(), (QStringList { QStringLiteral("remove 2-2"), QStringLiteral("insert 2-2") }));
    model.setEntries({ running(a, 0, { file(QStringLiteral("src/2"), 0), file(QStringLiteral("src/2"), 7) }),
        running(b, 0, { file(QStringLiteral("src/9"), 0) }) });
    // Equal names are told apart by their order: the first "src/2" is unchanged and the second
    // goes from 5 to 7 bytes, so only row 2 is reported.
    QCOMPARE(log.take(), (QStringList { QStringLiteral("change 2-2") }));
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.resetCount(), 0);
}

void TestJobTableModels::jobsThatChangeTheirOrderReset()
{
    TransferringTableModel model(localizationProvider().value());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const qint64 a = registerJob();
    const qint64 b = registerJob();
    model.setEntries({ running(a, 0, {}), running(b, 0, {}) });
    // The same two jobs swap places. This is the case in which the model gives up following row by
    // row and starts anew with a single reset.
    model.setEntries({ running(b, 0, {}), running(a, 0, {}) });
    QCOMPARE(model.resetCount(), 1);
    QCOMPARE(model.jobIds(), (QList<qint64> { b, a }));
    // The lookup from job id to row must follow the new order too, or actions on job a would hit
    // job b's row.
    QCOMPARE(model.jobRow(a), 1);
}

void TestJobTableModels::hiddenJobsHaveNoRows()
{
    TransferringTableModel model(localizationProvider().value());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const qint64 shown = registerJob();
    const qint64 hidden = registerJob(false);
    // The hidden job comes first in the list and even has a file, so the case shows that list
    // positions and rows can differ: the visible job still gets row 0.
    model.setEntries({ running(hidden, 0, { file(QStringLiteral("src/h"), 0) }), running(shown, 0, {}) });
    QCOMPARE(model.rowCount(), 1);
    // -1 tells the caller that a job has no row, here although it is in the list.
    QCOMPARE(model.jobRow(hidden), -1);
    QCOMPARE(model.jobRow(shown), 0);
    model.setEntries({ running(hidden, 0, {}) });
    QCOMPARE(model.rowCount(), 0);
}

void TestJobTableModels::completedTakesOneJobAtATime()
{
    CompletedTableModel model(localizationProvider().value());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(&model);
    const qint64 a = registerJob();
    const qint64 b = registerJob();
    // These pointers lead to the groups kept by the registry, so a change made through them later
    // is one the model can meet without a new entry being built.
    const JobGroupInfoPtr infoA = groups().getJobGroupInfo(jobGroupName(a));
    const JobGroupInfoPtr infoB = groups().getJobGroupInfo(jobGroupName(b));
    TransferredItem one;
    one.name = QStringLiteral("src/one");
    one.size = 10;
    TransferredItem two = one;
    two.name = QStringLiteral("src/two");

    model.setEntries({ { a, { one }, infoA, true } });
    // The entry is expanded, so its one transfer gets a row below the job.
    QCOMPARE(log.take(), QStringList { QStringLiteral("insert 0-1") });
    // A new job comes in front.
    model.setEntry(0, { b, { one }, infoB, false });
    // Job b has a transfer too, but it is collapsed and so adds a single row.
    QCOMPARE(log.take(), QStringList { QStringLiteral("insert 0-0") });
    // Job a gets a second finished transfer.
    model.setEntry(1, { a, { two, one }, infoA, true });
    // Rows were b, a, one. The new transfer stands before the old one, so it comes in at row 2,
    // right below its job. The 1 given to setEntry() is the place in the job list, which only
    // happens to equal the row here.
    QCOMPARE(log.take(), QStringList { QStringLiteral("insert 2-2") });
    // Its counters changed in the registry: the job row alone is reported.
    infoA->transfers = 2;
    // The entry carries the same group pointer and the same transfers as before. Comparing
    // pointers would find no difference, so the model has to notice the changed counter itself.
    model.setEntry(1, { a, { two, one }, infoA, true });
    QCOMPARE(log.take(), QStringList { QStringLiteral("change 1-1") });
    model.removeEntry(a);
    // removeEntry() takes the job id, not a position. Job a had row 1 and its transfers rows 2 and
    // 3, so all three leave together.
    QCOMPARE(log.take(), QStringList { QStringLiteral("remove 1-3") });
    QCOMPARE(model.rowCount(), 1);
    // An emptied list (Clear All Completed Jobs) is one removal of every row.
    model.setEntries({ { b, { one }, infoB, true }, { a, { two, one }, infoA, true } });
    log.take();
    model.setEntries({});
    // Five rows were there: b with one transfer and a with two.
    QCOMPARE(log.take(), QStringList { QStringLiteral("remove 0-4") });
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.jobRow(a), -1);
    // After the removal the same id can be entered again, and position 0 is valid in an empty
    // list.
    model.setEntry(0, { a, { one }, infoA, false });
    QCOMPARE(log.take(), QStringList { QStringLiteral("insert 0-0") });
    QCOMPARE(model.resetCount(), 0);
}

void TestJobTableModels::logInsertsNewEntriesAtTheFront()
{
    JobStateLogTableModel model(localizationProvider().value());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelLog log(&model);
    // The number becomes both the second of the time and the details text, so entries differ by it
    // and can be recognised. It has to stay below 60 to give a valid QTime.
    const auto entry = [](int n) {
        return JobStateLogItem { QDateTime(QDate(2024, 1, 1), QTime(0, 0, n)), QStringLiteral("INFO"),
            QStringLiteral("Copy"), OperationStatus::success, QString::number(n) };
    };
    model.setLog({ entry(1) });
    model.setLog({ entry(3), entry(2), entry(1) });
    // The first log fills an empty model with one row. In the second, entries 3 and 2 stand before
    // the known entry 1, so only these two are inserted.
    QCOMPARE(log.take(), (QStringList { QStringLiteral("insert 0-0"), QStringLiteral("insert 0-1") }));
    QCOMPARE(model.index(0, JobStateLogTableModel::detailsColumn).data().toString(), QStringLiteral("3"));
    model.setLog({});
    QCOMPARE(log.take(), QStringList { QStringLiteral("remove 0-2") });
    // Its event is left in the log on purpose of the next check, which therefore starts with
    // "insert 0-0".
    model.setLog({ entry(5) });
    // Another list altogether resets.
    model.setLog({ entry(7), entry(6) });
    // Entry 5 is missing from the new list, so there is no known entry to insert in front of, and
    // the model resets.
    QCOMPARE(log.take(), (QStringList { QStringLiteral("insert 0-0"), QStringLiteral("reset") }));
}

void TestJobTableModels::cellRoles()
{
    TransferringTableModel model(localizationProvider().value());
    const qint64 a = registerJob();
    // Row 0 is the job with 5000 of 10000 bytes, row 1 its file with 250 of 1000; the progress
    // values below follow from these numbers.
    model.setEntries({ running(a, 5000, { file(QStringLiteral("src/x"), 250) }) });
    const auto cell = [&](int row, int column, int role) { return model.index(row, column).data(role); };
    using M = TransferringTableModel;
    // The buttons belong to job rows alone; a file row reports an empty cell in the same columns,
    // so a delegate has nothing to draw or click there. The enum is compared as int because the
    // role hands it out in a QVariant.
    QCOMPARE(cell(0, M::expandColumn, CellKindRole).toInt(), int(JobCellKind::expandButton));
    QCOMPARE(cell(1, M::expandColumn, CellKindRole).toInt(), int(JobCellKind::empty));
    QCOMPARE(cell(0, M::cancelColumn, CellKindRole).toInt(), int(JobCellKind::cancelButton));
    QCOMPARE(cell(1, M::cancelColumn, CellKindRole).toInt(), int(JobCellKind::empty));
    QCOMPARE(cell(0, M::jobColumn, Qt::DisplayRole).toString(), QStringLiteral("Copy"));
    QCOMPARE(cell(1, M::jobColumn, Qt::DisplayRole).toString(), QString());
    QCOMPARE(cell(0, M::jobIdColumn, Qt::DisplayRole).toString(), QString::number(a));
    QCOMPARE(cell(1, M::jobIdColumn, Qt::DisplayRole).toString(), QString());
    QCOMPARE(cell(0, M::progressColumn, ProgressRole).toDouble(), 0.5);
    // The role gives a fraction between 0 and 1 and not a percentage; the text of the percentage
    // column below is the one scaled to 100.
    QCOMPARE(cell(1, M::progressColumn, ProgressRole).toDouble(), 0.25);
    QCOMPARE(cell(0, M::percentageColumn, Qt::DisplayRole).toString(), QStringLiteral("50.0%"));
    QCOMPARE(Qt::Alignment(cell(0, M::receivedSizeColumn, Qt::TextAlignmentRole).toInt()),
        Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(Qt::Alignment(cell(0, M::sourceColumn, Qt::TextAlignmentRole).toInt()), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(model.headerData(M::timeLeftColumn, Qt::Horizontal).toString(), QStringLiteral("Time left"));
    QCOMPARE(model.headerData(M::expandColumn, Qt::Horizontal).toString(), QString());
    QCOMPARE(M::column(M::progressColumn).width, 130);

    CompletedTableModel completed(localizationProvider().value());
    QVERIFY(!CompletedTableModel::column(CompletedTableModel::expandColumn).resizable);
    QVERIFY(CompletedTableModel::column(CompletedTableModel::jobColumn).resizable);
    QCOMPARE(
        completed.headerData(CompletedTableModel::deleteColumn, Qt::Horizontal).toString(), QStringLiteral("Delete"));
    QVERIFY(JobStateLogTableModel::column(JobStateLogTableModel::detailsColumn).stretches);
}

// A job waiting for its place has moved nothing: its row names the job and its folders and
// says it is queued; when it starts, the same row fills with its figures.
void TestJobTableModels::queuedJobShowsWhatItWillDo()
{
    TransferringTableModel model(localizationProvider().value());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // registerJob() is used here for its fresh number; the group it registers has the positive id,
    // so the one with the negative id has to be registered separately.
    const qint64 queuedId = -registerJob(); // the queue's ids are below zero
    QCoro::waitFor(groups().addJobGroupInfo({ .groupName = jobGroupName(queuedId),
        .srcRemote = QStringLiteral("/"),
        .srcPath = QStringLiteral("home/me"),
        .dstRemote = QStringLiteral("sftp"),
        .dstPath = QStringLiteral("in"),
        .jobGroupType = JobGroupType::copy,
        .startTime = QDateTime::currentDateTime(),
        .visible = true }));
    // No stats are filled in: what the row can show must come from the group and the queued flag.
    JobStatsItemJobId queued;
    queued.jobId = queuedId;
    queued.queued = true;
    queued.group = groups().getJobGroupInfo(jobGroupName(queuedId));
    model.setEntries({ queued });
    QCOMPARE(model.rowCount(), 1);
    const auto cell = [&](int column) { return model.index(0, column).data(Qt::DisplayRole).toString(); };
    QVERIFY(!cell(TransferringTableModel::jobColumn).isEmpty());
    QVERIFY(cell(TransferringTableModel::destinationColumn).contains(QStringLiteral("sftp")));
    QCOMPARE(cell(TransferringTableModel::timeLeftColumn), QStringLiteral("Queued"));
    // Without figures these cells stay empty; a text such as "0.0%" would make the job look
    // started but stuck.
    for (const int column : { TransferringTableModel::receivedSizeColumn, TransferringTableModel::speedColumn,
             TransferringTableModel::percentageColumn })
        QCOMPARE(cell(column), QString());

    const qint64 started = registerJob();
    model.setEntries({ running(started, 100, { file(QStringLiteral("src/x"), 100) }) });
    // The started job has an id of its own, so the queued entry must be gone from the list and not
    // stand beside it.
    QCOMPARE(model.jobIds(), QList<qint64> { started });
    QVERIFY(model.index(0, TransferringTableModel::timeLeftColumn).data(Qt::DisplayRole).toString()
        != QStringLiteral("Queued"));
}

QTEST_GUILESS_MAIN(TestJobTableModels)
#include "tst_job_table_models.moc"
