// ctest-labels: unit
// The places of the file operations' jobs on a remote: who starts at once, who waits as a
// queued row of the running-jobs list, in which order they start, and what a cancel or a
// failed start leaves behind.
#include "controller/file_job_queue.h"
#include "controller/provider/job_group_registry.h"

#include <QTest>

#include <QCoroTask>

namespace
{

// The groups these cases register, as the watcher keeps them.
JobGroupRegistry &groups()
{
    static JobGroupRegistry registry;
    return registry;
}

JobGroupRegistration shownAs(const QString &dstPath)
{
    JobGroupRegistration shown;
    shown.srcRemote = QStringLiteral("/");
    shown.srcPath = QStringLiteral("home/me");
    shown.dstRemote = QStringLiteral("sftp");
    shown.dstPath = dstPath;
    shown.jobGroupType = JobGroupType::copy;
    return shown;
}

// One job's way through the queue: the place it got (none yet, or none for good).
struct Taker {
    FileJobQueue::PlacePtr place;
    bool resumed = false;
};

QCoro::Task<> takeInto(FileJobQueue &queue, QString remote, QString dstPath, std::shared_ptr<Taker> taker)
{
    taker->place = co_await queue.take(std::move(remote), shownAs(dstPath));
    taker->resumed = true;
}

std::shared_ptr<Taker> take(FileJobQueue &queue, const QString &remote, const QString &dstPath)
{
    auto taker = std::make_shared<Taker>();
    // Starts eagerly: a free place is taken before this returns.
    QCoro::Task<> task = takeInto(queue, remote, dstPath, taker);
    Q_UNUSED(task);
    return taker;
}

QList<qint64> rowIds(const JobStatsByJobIdNotifier &running)
{
    QList<qint64> ids;
    for (const JobStatsItemJobId &row : running.value())
        ids.append(row.jobId);
    return ids;
}

} // namespace

class TestFileJobQueue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aFewRunAndTheRestWaitInOrder();
    void remotesHavePlacesOfTheirOwn();
    void cancelledJobNeverStartsAndLeavesNoRow();
    void failedStartGivesThePlaceBackAndTheRowGoes();
    void completionStepGivesThePlaceBackFirst();
    void queueGoneEndsTheWaitingJobs();
};

void TestFileJobQueue::aFewRunAndTheRestWaitInOrder()
{
    JobStatsByJobIdNotifier running;
    FileJobQueue queue(running, groups(), 2);
    const auto a = take(queue, QStringLiteral("sftp"), QStringLiteral("a"));
    const auto b = take(queue, QStringLiteral("sftp"), QStringLiteral("b"));
    const auto c = take(queue, QStringLiteral("sftp"), QStringLiteral("c"));
    const auto d = take(queue, QStringLiteral("sftp"), QStringLiteral("d"));
    QVERIFY(a->place && b->place);
    QVERIFY(!c->resumed && !d->resumed);
    QCOMPARE(queue.running(QStringLiteral("sftp")), 2);
    QCOMPARE(queue.waiting(QStringLiteral("sftp")), 2);

    // The waiting ones show at once, in order, with what they will copy.
    const QList<JobStatsItemJobId> rows = running.value();
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows.at(0).queued && rows.at(1).queued);
    QVERIFY(FileJobQueue::isQueuedId(rows.at(0).jobId) && FileJobQueue::isQueuedId(rows.at(1).jobId));
    const JobGroupInfoPtr shown = groups().getJobGroupInfo(jobGroupName(rows.at(0).jobId));
    QVERIFY(shown);
    QCOMPARE(shown->dstPath, QStringLiteral("c"));
    QCOMPARE(shown->jobGroupType, JobGroupType::copy);

    // The first place back starts the first in line, and its row becomes the job's own.
    const qint64 queuedC = rows.at(0).jobId;
    a->place->started(101, true);
    a->place->release();
    QTRY_VERIFY(c->resumed);
    QVERIFY(c->place);
    QVERIFY(!d->resumed);
    c->place->started(103, true);
    QCOMPARE(rowIds(running), (QList<qint64> { 103, rows.at(1).jobId }));
    QVERIFY(!running.row(103)->queued);
    QVERIFY(!running.row(queuedC));
    // Active from its start, so the watcher's refreshes fill its row.
    QVERIFY(running.isActive(103));

    b->place->release();
    QTRY_VERIFY(d->resumed);
    QVERIFY(d->place);
    QCOMPARE(queue.running(QStringLiteral("sftp")), 2);
    QCOMPARE(queue.waiting(QStringLiteral("sftp")), 0);
}

void TestFileJobQueue::remotesHavePlacesOfTheirOwn()
{
    JobStatsByJobIdNotifier running;
    FileJobQueue queue(running, groups(), 1);
    const auto a = take(queue, QStringLiteral("sftp"), QStringLiteral("a"));
    const auto b = take(queue, QStringLiteral("sftp"), QStringLiteral("b"));
    const auto other = take(queue, QStringLiteral("drive"), QStringLiteral("x"));
    QVERIFY(a->place);
    QVERIFY(!b->resumed);
    QVERIFY(other->place);
    other->place->release();
    QTest::qWait(10);
    QVERIFY(!b->resumed);
}

void TestFileJobQueue::cancelledJobNeverStartsAndLeavesNoRow()
{
    JobStatsByJobIdNotifier running;
    FileJobQueue queue(running, groups(), 1);
    const auto a = take(queue, QStringLiteral("sftp"), QStringLiteral("a"));
    const auto b = take(queue, QStringLiteral("sftp"), QStringLiteral("b"));
    const auto c = take(queue, QStringLiteral("sftp"), QStringLiteral("c"));
    const qint64 queuedB = running.value().first().jobId;
    QVERIFY(queue.cancel(queuedB));
    QVERIFY(!queue.cancel(queuedB));
    QTRY_VERIFY(b->resumed);
    QVERIFY(!b->place);
    QCOMPARE(running.value().size(), 1);
    QVERIFY(!running.row(queuedB));
    // The next in line is not passed over: it starts when the running one ends.
    QVERIFY(!c->resumed);
    a->place->release();
    QTRY_VERIFY(c->resumed);
    QVERIFY(c->place);
    QVERIFY(!queue.cancel(12)); // an engine job's id is never the queue's
}

void TestFileJobQueue::failedStartGivesThePlaceBackAndTheRowGoes()
{
    JobStatsByJobIdNotifier running;
    FileJobQueue queue(running, groups(), 1);
    auto a = take(queue, QStringLiteral("sftp"), QStringLiteral("a"));
    const auto b = take(queue, QStringLiteral("sftp"), QStringLiteral("b"));
    const auto c = take(queue, QStringLiteral("sftp"), QStringLiteral("c"));
    a->place.reset(); // a job nobody follows lets go of its place
    QTRY_VERIFY(b->resumed);
    b->place->started(-1, false);
    QCOMPARE(running.value().size(), 1); // c's row alone
    b->place.reset();
    QTRY_VERIFY(c->resumed);
    QVERIFY(c->place);
    QCOMPARE(queue.running(QStringLiteral("sftp")), 1);
}

void TestFileJobQueue::completionStepGivesThePlaceBackFirst()
{
    JobStatsByJobIdNotifier running;
    FileJobQueue queue(running, groups(), 1);
    auto a = take(queue, QStringLiteral("sftp"), QStringLiteral("a"));
    const auto b = take(queue, QStringLiteral("sftp"), QStringLiteral("b"));
    int runningWhenNextRan = -1;
    const JobFinishedCallback step
        = FileJobQueue::Place::releasingBefore(a->place, [&](JobGroupInfoPtr) -> QCoro::Task<> {
              runningWhenNextRan = queue.running(QStringLiteral("sftp"));
              co_return;
          });
    a->place.reset(); // the step holds it now
    QVERIFY(!b->resumed);
    QCoro::waitFor(step(JobGroupInfoPtr()));
    // The count passed straight to the next in line; given back once only.
    QCOMPARE(runningWhenNextRan, 1);
    QTRY_VERIFY(b->resumed);
    QCoro::waitFor(step(JobGroupInfoPtr()));
    QCOMPARE(queue.running(QStringLiteral("sftp")), 1);
}

void TestFileJobQueue::queueGoneEndsTheWaitingJobs()
{
    JobStatsByJobIdNotifier running;
    auto queue = std::make_unique<FileJobQueue>(running, groups(), 1);
    const auto a = take(*queue, QStringLiteral("sftp"), QStringLiteral("a"));
    const auto b = take(*queue, QStringLiteral("sftp"), QStringLiteral("b"));
    queue.reset();
    QVERIFY(b->resumed);
    QVERIFY(!b->place);
    a->place->release(); // a place outliving its queue gives back nothing
}

QTEST_GUILESS_MAIN(TestFileJobQueue)
#include "tst_file_job_queue.moc"
