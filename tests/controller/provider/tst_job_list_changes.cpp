// ctest-labels: engine
// The running, completed and job-state lists say what each replacement changed: a table
// model that follows only those changes, row by row, ends holding the whole list. The
// rows come from Debian's real engine (core/stats answers for any group; the completed
// rows need real finished copies).
#include "../call_test_helpers.h"
#include "controller/api_job_calls.h"
#include "controller/provider/core_transferred_notifier.h"
#include "controller/provider/job_group_registry.h"
#include "controller/provider/job_stats_by_job_id_notifier.h"
#include "support/fake_engine.h"
#include "support/real_engine.h"
#include "util/json.h"

#include <QAbstractItemModelTester>
#include <QAbstractTableModel>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTimer>

#include <thread>
#include <vector>

using namespace testing;
using namespace std::chrono_literals;

namespace
{

// The groups these cases register, as the watcher keeps them.
JobGroupRegistry &groups()
{
    // Created at first use and shared by all cases. Entries stay, so an id registered in one case
    // is still known in the next.
    static JobGroupRegistry registry;
    return registry;
}

using Kind = JobListChange::Kind;

// A transfer-monitor-like model: keeps its own copy of the list and takes only what the
// changes tell it, never the whole-list signal.
template <typename Notifier> class FollowingModel : public QAbstractTableModel
{
public:
    // Copies the list before connecting, so the model starts equal and needs only later changes.
    // It keeps a reference, so the notifier has to be declared before the model and outlive it.
    explicit FollowingModel(Notifier &list)
        : m_list(list)
        , m_rows(list.value())
    {
        QObject::connect(&list, &Notifier::rowsChanged, this, [this](const JobListChange &change) { apply(change); });
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        // Column 0 carries the row's identity and column 1 its position.
        return index.column() == 0 ? QVariant(rowKey(m_rows.at(index.row()))) : QVariant(index.row());
    }
    auto rows() const { return m_rows; }
    // Sum of the rows named by updated changes, which shows whether a refresh touched more than
    // its own row.
    int dataChangedRows = 0;

private:
    // Log rows are told apart by their time. For them overload resolution prefers this function to
    // the template, which needs a jobId.
    static qint64 rowKey(const JobStateLogItem &item) { return item.timestamp.toMSecsSinceEpoch(); }
    template <typename Row> static qint64 rowKey(const Row &row) { return row.jobId; }

    // Reads the notifier's list while the signal is being delivered, so the notifier must store
    // the new list before it emits and report each replacement on its own. Two replacements behind
    // one signal would leave the announced range and the row count in disagreement.
    void apply(const JobListChange &change)
    {
        switch (change.kind) {
        case Kind::inserted:
            // The begin call must come while m_rows still has the old size, since rowCount() reads
            // it. Qt takes an inclusive range: one row inserted at 2 is announced as 2 to 2.
            beginInsertRows({}, int(change.first), int(change.last()));
            m_rows = m_list.value();
            endInsertRows();
            break;
        case Kind::removed:
            beginRemoveRows({}, int(change.first), int(change.last()));
            m_rows = m_list.value();
            endRemoveRows();
            break;
        case Kind::updated:
            // The row count is unchanged here, so the copy is replaced first and views that react
            // to dataChanged read the new values.
            m_rows = m_list.value();
            dataChangedRows += int(change.count);
            Q_EMIT dataChanged(index(int(change.first), 0), index(int(change.last()), columnCount() - 1));
            break;
        }
    }

    Notifier &m_list;
    // The type follows value(), so one model serves lists with different row types.
    decltype(std::declval<Notifier>().value()) m_rows;
};

} // namespace

class TestJobListChanges : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void runningRowsComeAndGoOneByOne();
    void completedRowsArriveNewestFirst();
    void jobStateLogTellsNewAndClearedRows();
    void aThousandRunningJobsAreLookedUpByJobId();
    void oneSharedAnswerServesEveryFollowedJob();
    void sharedAnswerIsAskedOnceForManyJobs();
    void aLateSharedAnswerLeavesTheNewerRow();
    void twoSharedAnswersArrivingTogether();

private:
    // Copies a 1000-byte file through the engine, registers the job's group and waits for the end.
    // Returns the job id, or the engine call's non-positive result if no job started, which
    // callers check.
    qint64 finishedCopy(const QString &name);

    RealEngine m_engine;
};

void TestJobListChanges::initTestCase()
{
    // QSignalSpy stores the arguments as QVariant, which needs the type to be known to the
    // meta-type system.
    qRegisterMetaType<JobListChange>();
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
}

void TestJobListChanges::init()
{
    // Some cases point the process-wide selection at a fake engine, so the real one is selected
    // again before each case.
    m_engine.select();
    clearLogs();
}

qint64 TestJobListChanges::finishedCopy(const QString &name)
{
    const QString src = m_engine.dataDir() + QStringLiteral("/%1/src.bin").arg(name);
    // Each name gets a folder of its own, so copies made by different cases do not meet.
    writeFile(src, QByteArray(1000, 'x'));
    const qint64 id = QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), src, QStringLiteral("/"),
        m_engine.dataDir() + QStringLiteral("/%1/dst.bin").arg(name), JobGroupType::copy));
    if (id <= 0)
        return id;
    // The cases look this entry up and pass it with each fetch, so it has to be in place before
    // the id is returned.
    QCoro::waitFor(groups().addJobGroupInfo({ .groupName = jobGroupName(id), .jobGroupType = JobGroupType::copy }));
    QDeadlineTimer deadline(10000);
    for (;;) {
        const API::JobStatusAnswer answer = QCoro::waitFor(API::getJobStatusAnswer(id));
        // The status is asked at least once, even with the deadline gone. Running out of time is
        // not reported: the id is returned either way.
        if (answer.status.finished.value_or(false) || deadline.hasExpired())
            break;
        QTest::qWait(20);
    }
    return id;
}

void TestJobListChanges::runningRowsComeAndGoOneByOne()
{
    JobStatsByJobIdNotifier running;
    FollowingModel model(running);
    // Checks the model's begin and end calls against its row count at every change and reports a
    // mismatch as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changes(&running, &JobStatsByJobIdNotifier::rowsChanged);
    QSignalSpy whole(&running, &JobStatsByJobIdNotifier::changed);
    // Takes the signal out of the spy, so a later isEmpty() proves that each step emitted exactly
    // one change.
    auto last = [&] { return changes.takeLast().at(0).value<JobListChange>(); };

    // The engine answers statistics for any group, so ids need no real job.
    const QList<qint64> ids { 9001, 9002, 9003 };
    for (const qint64 id : ids) {
        // The id has to be active before the fetch; an answer for an inactive id is dropped, as
        // the end of this case shows.
        running.addActiveJobId(id);
        QCoro::waitFor(running.fetchJobStatusById(id, groups().getJobGroupInfo(jobGroupName(id))));
    }
    QCOMPARE(changes.size(), 3);
    // Running rows are appended: the three ids land at 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(changes.at(i).at(0).value<JobListChange>(), (JobListChange { Kind::inserted, i, 1, { ids.at(i) } }));
    changes.clear();

    QCoro::waitFor(running.fetchJobStatusById(9002, groups().getJobGroupInfo(jobGroupName(9002))));
    // A refresh is reported as an update at index 1 even though the job itself did nothing new.
    QCOMPARE(last(), (JobListChange { Kind::updated, 1, 1, { 9002 } }));

    running.toggleExpand(9002);
    QCOMPARE(last(), (JobListChange { Kind::updated, 1, 1, { 9002 } }));
    // Running rows start expanded, so the first toggle collapses.
    QVERIFY(!running.row(9002)->expanded);
    // A refresh keeps the collapsed row collapsed, in place.
    QCoro::waitFor(running.fetchJobStatusById(9002, groups().getJobGroupInfo(jobGroupName(9002))));
    QCOMPARE(last(), (JobListChange { Kind::updated, 1, 1, { 9002 } }));
    QVERIFY(!running.row(9002)->expanded);

    // An id without a row is ignored and emits nothing.
    running.toggleExpand(4242);
    QVERIFY(changes.isEmpty());

    QCoro::waitFor(running.removeFetchJobStatusById(9001));
    QCOMPARE(last(), (JobListChange { Kind::removed, 0, 1, { 9001 } }));
    QCoro::waitFor(running.removeFetchJobStatusById(9001));
    // Removing the same job twice is harmless: the second call finds no row and stays silent.
    QVERIFY(changes.isEmpty());
    // The removed job is no longer active: its refresh changes nothing.
    QCoro::waitFor(running.fetchJobStatusById(9001, groups().getJobGroupInfo(jobGroupName(9001))));
    QVERIFY(changes.isEmpty());
    QCOMPARE(running.row(9003)->jobId, 9003);
    QCOMPARE(running.row(9001), nullptr);

    QCOMPARE(model.rows(), running.value());
    QCOMPARE(model.rows().size(), 2);
    // Three inserts, two refreshes, one toggle and one removal make seven replacements, each of
    // which also emits the whole-list signal.
    QVERIFY(whole.size() >= 7);
}

void TestJobListChanges::completedRowsArriveNewestFirst()
{
    const qint64 first = finishedCopy(QStringLiteral("c1"));
    const qint64 second = finishedCopy(QStringLiteral("c2"));
    QVERIFY(first > 0 && second > 0);

    CoreTransferredNotifier completed;
    FollowingModel model(completed);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changes(&completed, &CoreTransferredNotifier::rowsChanged);
    auto last = [&] { return changes.takeLast().at(0).value<JobListChange>(); };

    QCoro::waitFor(completed.fetchTransferredByJob(first, groups().getJobGroupInfo(jobGroupName(first))));
    // Completed rows go in at the top: the first job takes index 0 and is pushed to 1 when the
    // second arrives there.
    QCOMPARE(last(), (JobListChange { Kind::inserted, 0, 1, { first } }));
    QCoro::waitFor(completed.fetchTransferredByJob(second, groups().getJobGroupInfo(jobGroupName(second))));
    QCOMPARE(last(), (JobListChange { Kind::inserted, 0, 1, { second } }));
    QCOMPARE(completed.value().at(1).jobId, first);

    QCoro::waitFor(completed.fetchTransferredByJob(first, groups().getJobGroupInfo(jobGroupName(first))));
    // A row that already exists is refreshed where it stands; it does not move back to the top.
    QCOMPARE(last(), (JobListChange { Kind::updated, 1, 1, { first } }));
    completed.toggleExpand(first);
    QCOMPARE(last(), (JobListChange { Kind::updated, 1, 1, { first } }));
    // Completed rows start collapsed, the reverse of running ones, so one toggle expands.
    QVERIFY(completed.row(first)->expanded);
    // The refresh and the toggle updated one row each; the two inserts do not count.
    QCOMPARE(model.dataChangedRows, 2);

    // A group with no finished transfer neither adds nor changes a row.
    QCoro::waitFor(completed.fetchTransferredByJob(987654, groups().getJobGroupInfo(jobGroupName(987654))));
    QVERIFY(changes.isEmpty());

    completed.removeTransferredItem(second);
    QCOMPARE(last(), (JobListChange { Kind::removed, 0, 1, { second } }));
    // Removing index 0 shifts the older job from 1 to 0, and the lookup by id has to follow.
    QCOMPARE(completed.row(first)->jobId, first);
    QCOMPARE(completed.countErrorsForJob(first), 0);

    QCOMPARE(model.rows(), completed.value());
    QCOMPARE(model.rows().size(), 1);

    // Clearing is one removal of every row.
    QCoro::waitFor(completed.fetchTransferredByJob(second, groups().getJobGroupInfo(jobGroupName(second))));
    QCOMPARE(last(), (JobListChange { Kind::inserted, 0, 1, { second } }));
    completed.clear();
    // The ids are given in row order, newest first, and the range covers both rows in a single
    // change.
    QCOMPARE(last(), (JobListChange { Kind::removed, 0, 2, { second, first } }));
    QVERIFY(completed.value().isEmpty());
    QVERIFY(!completed.row(first));
    // Clearing an empty list emits nothing; a removal of zero rows would have no valid range.
    completed.clear();
    QVERIFY(changes.isEmpty());
    QCOMPARE(model.rows().size(), 0);
}

void TestJobListChanges::jobStateLogTellsNewAndClearedRows()
{
    JobStateLogNotifier log;
    FollowingModel model(log);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changes(&log, &JobStateLogNotifier::rowsChanged);

    addJobStateLog(log, QStringLiteral("INFO"), QStringLiteral("Copy"), OperationStatus::success, QStringLiteral("{}"));
    addJobStateLog(log, QStringLiteral("ERROR"), QStringLiteral("Copy"), OperationStatus::failed, QStringLiteral("x"));
    QCOMPARE(changes.size(), 2);
    // Log entries belong to no job id, so the change carries an empty id list. The newer entry is
    // inserted at 0, above the first.
    QCOMPARE(changes.at(1).at(0).value<JobListChange>(), (JobListChange { Kind::inserted, 0, 1, {} }));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.rows().at(0).eventType, QStringLiteral("ERROR"));

    log.clear();
    QCOMPARE(changes.last().at(0).value<JobListChange>(), (JobListChange { Kind::removed, 0, 2, {} }));
    QCOMPARE(model.rowCount(), 0);
    log.clear();
    // Two inserts and one clear; the second clear adds no signal.
    QCOMPARE(changes.size(), 3);
}

void TestJobListChanges::aThousandRunningJobsAreLookedUpByJobId()
{
    // Rows the transfer monitor shows for a thousand followed jobs: each refresh is one
    // updated row at its own place, whatever the number of jobs.
    JobStatsByJobIdNotifier running;
    FollowingModel model(running);
    QSignalSpy changes(&running, &JobStatsByJobIdNotifier::rowsChanged);
    constexpr int kJobs = 1000;
    // All ids are made active first, then fetched in the same order, so job 20000 + i ends up in
    // row i.
    for (int i = 0; i < kJobs; ++i)
        running.addActiveJobId(20000 + i);
    for (int i = 0; i < kJobs; ++i)
        QCoro::waitFor(running.fetchJobStatusById(20000 + i, groups().getJobGroupInfo(jobGroupName(20000 + i))));
    QCOMPARE(running.value().size(), kJobs);
    // Discards the thousand insert signals so the next one taken is the refresh.
    changes.clear();
    QCoro::waitFor(running.fetchJobStatusById(20000 + 777, groups().getJobGroupInfo(jobGroupName(20000 + 777))));
    QCOMPARE(changes.takeLast().at(0).value<JobListChange>(), (JobListChange { Kind::updated, 777, 1, { 20777 } }));
    QCoro::waitFor(running.removeFetchJobStatusById(20000 + 10));
    QCOMPARE(changes.takeLast().at(0).value<JobListChange>(), (JobListChange { Kind::removed, 10, 1, { 20010 } }));
    // Rows after a removed one are found at their new places.
    QCoro::waitFor(running.fetchJobStatusById(20000 + 777, groups().getJobGroupInfo(jobGroupName(20000 + 777))));
    // With row 10 gone, job 20777 has moved from 777 to 776; an index kept from before the removal
    // would hit its neighbour.
    QCOMPARE(changes.takeLast().at(0).value<JobListChange>(), (JobListChange { Kind::updated, 776, 1, { 20777 } }));
    QCOMPARE(running.value().at(776).jobId, 20777);
    QCOMPARE(model.rows(), running.value());
}

void TestJobListChanges::oneSharedAnswerServesEveryFollowedJob()
{
    // The watcher's refreshes share one "core/transferred" for all groups: each job's row
    // holds exactly what its own group's request gives.
    const qint64 first = finishedCopy(QStringLiteral("s1"));
    const qint64 second = finishedCopy(QStringLiteral("s2"));
    QVERIFY(first > 0 && second > 0);
    using Source = CoreTransferredNotifier::Source;
    CoreTransferredNotifier own;
    CoreTransferredNotifier shared;
    // Both copies had finished before the first request, so any shared answer holds both groups,
    // whether the second refresh reuses it or asks again. Fetching in the same order also gives
    // both lists the same row order.
    for (const qint64 id : { first, second }) {
        QCoro::waitFor(own.fetchTransferredByJob(id, groups().getJobGroupInfo(jobGroupName(id))));
        QCoro::waitFor(
            shared.fetchTransferredByJob(id, groups().getJobGroupInfo(jobGroupName(id)), Source::sharedAnswer));
    }
    QCOMPARE(shared.value().size(), 2);
    QCOMPARE(shared.value(), own.value());
}

void TestJobListChanges::sharedAnswerIsAskedOnceForManyJobs()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    // One answer for all groups: job 31 succeeded, 32 carries an error, 99 is followed by nobody
    // here, and 33 is followed but absent.
    fake.script(QStringLiteral("core/transferred"), 200,
        R"({"transferred":[{"name":"a","size":1,"bytes":1,"error":"","checked":false,"group":"job/31"},)"
        R"({"name":"b","size":2,"bytes":2,"error":"boom","checked":false,"group":"job/32"},)"
        R"({"name":"c","size":3,"bytes":3,"error":"","checked":false,"group":"job/99"}]})");
    selectAddress(fake.url());
    for (const qint64 id : { 31, 32, 33 })
        QCoro::waitFor(groups().addJobGroupInfo({ .groupName = jobGroupName(id), .jobGroupType = JobGroupType::copy }));
    using Source = CoreTransferredNotifier::Source;
    CoreTransferredNotifier completed;
    // A minute is far longer than the case runs, so the answer cannot expire between the
    // refreshes.
    completed.sharedAnswerMaxAge = std::chrono::milliseconds(60000);
    // A std::vector, since QCoro tasks can be moved but not copied. All three refreshes are
    // started before any is awaited, so the later ones must join the request already under way.
    std::vector<QCoro::Task<>> refreshes;
    for (const qint64 id : { 31, 32, 33 })
        refreshes.push_back(
            completed.fetchTransferredByJob(id, groups().getJobGroupInfo(jobGroupName(id)), Source::sharedAnswer));
    for (QCoro::Task<> &refresh : refreshes)
        QCoro::waitFor(std::move(refresh));
    QCOMPARE(fake.requestsTo(QStringLiteral("core/transferred")).size(), 1);
    // The shared request has an empty body, which asks for every group at once.
    QVERIFY(json::parse(fake.requests().first().body) == Json::object());
    // A group without finished transfers gets no row; the others one each, newest first.
    QCOMPARE(completed.value().size(), 2);
    // Each refresh picks only the items of its own group out of the shared answer; the item of job
    // 99 produces no row.
    QCOMPARE(completed.row(31)->items.first().name, std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(completed.countErrorsForJob(32), 1);
    QCOMPARE(completed.row(33), nullptr);

    // Once the answer is older than allowed, the next refresh asks again; the last refresh
    // of a finished job always asks its own group.
    completed.sharedAnswerMaxAge = std::chrono::milliseconds(0);
    QTest::qWait(5);
    QCoro::waitFor(
        completed.fetchTransferredByJob(31, groups().getJobGroupInfo(jobGroupName(31)), Source::sharedAnswer));
    QCOMPARE(fake.requestsTo(QStringLiteral("core/transferred")).size(), 2);
    // The default source goes past the shared answer and names the group in its body, checked
    // below.
    QCoro::waitFor(completed.fetchTransferredByJob(31, groups().getJobGroupInfo(jobGroupName(31))));
    const auto asked = fake.requestsTo(QStringLiteral("core/transferred"));
    QCOMPARE(asked.size(), 3);
    QVERIFY(json::parse(asked.last().body) == (Json { { "group", "job/31" } }));
}

void TestJobListChanges::aLateSharedAnswerLeavesTheNewerRow()
{
    // A shared answer asked while the job still ran comes back after the job's last own
    // refresh (a large answer on another connection): the row keeps the newer items.
    FakeEngine fake;
    QVERIFY(fake.listen());
    // Answers are used in the order of the requests: the first holds one item and is delayed by
    // 400 ms, the next holds two and comes at once.
    fake.script(QStringLiteral("core/transferred"), 200,
        R"({"transferred":[{"name":"a","size":1,"bytes":1,"error":"","checked":false,"group":"job/41"}]})", 400);
    fake.script(QStringLiteral("core/transferred"), 200,
        R"({"transferred":[{"name":"a","size":1,"bytes":1,"error":"","checked":false,"group":"job/41"},)"
        R"({"name":"b","size":2,"bytes":2,"error":"","checked":false,"group":"job/41"}]})");
    selectAddress(fake.url());
    QCoro::waitFor(groups().addJobGroupInfo({ .groupName = jobGroupName(41), .jobGroupType = JobGroupType::copy }));
    CoreTransferredNotifier completed;
    // Started first and not awaited, so it takes the delayed answer while the job's own refresh
    // overtakes it.
    QCoro::Task<> late = completed.fetchTransferredByJob(
        41, groups().getJobGroupInfo(jobGroupName(41)), CoreTransferredNotifier::Source::sharedAnswer);
    QCoro::waitFor(completed.fetchTransferredByJob(41, groups().getJobGroupInfo(jobGroupName(41))));
    QCOMPARE(completed.row(41)->items.size(), 2);
    // The late answer lists one item for job 41. Applying it would shrink the row from two items
    // to one, so it has to be discarded.
    QCoro::waitFor(std::move(late));
    QCOMPARE(fake.requestsTo(QStringLiteral("core/transferred")).size(), 2);
    QCOMPARE(completed.row(41)->items.size(), 2);
}

void TestJobListChanges::twoSharedAnswersArrivingTogether()
{
    // Two shared answers come back in one turn of the event loop while refreshes wait on
    // the first: each waiting refresh is resumed once, and only for its own answer.
    const qint64 first = finishedCopy(QStringLiteral("t1"));
    const qint64 second = finishedCopy(QStringLiteral("t2"));
    QVERIFY(first > 0 && second > 0);
    using Source = CoreTransferredNotifier::Source;
    CoreTransferredNotifier completed;
    // Shorter than the 60 ms sleep below, so the third refresh finds the first answer too old to
    // share and sends a second request.
    completed.sharedAnswerMaxAge = std::chrono::milliseconds(40);
    std::vector<QCoro::Task<>> refreshes;
    refreshes.push_back(
        completed.fetchTransferredByJob(first, groups().getJobGroupInfo(jobGroupName(first)), Source::sharedAnswer));
    // Asked within the 40 ms, this refresh waits on the request the first one sent.
    refreshes.push_back(
        completed.fetchTransferredByJob(second, groups().getJobGroupInfo(jobGroupName(second)), Source::sharedAnswer));
    // Blocks the thread on purpose: qWait() would run the event loop and deliver the first answer
    // before the second request is sent.
    std::this_thread::sleep_for(60ms);
    refreshes.push_back(
        completed.fetchTransferredByJob(first, groups().getJobGroupInfo(jobGroupName(first)), Source::sharedAnswer));
    // The engine answers both while the event loop is busy.
    std::this_thread::sleep_for(500ms);
    // The first wait lets the event loop run again, with both answers ready. Resuming the
    // refreshes of one answer must not disturb those waiting on the other.
    for (QCoro::Task<> &refresh : refreshes)
        QCoro::waitFor(std::move(refresh));
    // Gives a stray second resumption a chance to run before the result is checked.
    QTest::qWait(50);
    // Three refreshes but two jobs: the repeated one updates its row and adds none.
    QCOMPARE(completed.value().size(), 2);
    // The second job only ever waited on the first answer, so its items show that this wait ended
    // with the right data.
    QVERIFY(completed.row(second) && !completed.row(second)->items.isEmpty());
}

QTEST_GUILESS_MAIN(TestJobListChanges)
#include "tst_job_list_changes.moc"
