// ctest-labels: engine
// The job-status watcher and the running and completed lists against Debian's real
// engine, slowed with core/bwlimit so that a job is seen running; the watcher's one
// second is shortened to tens of milliseconds.
#include "../call_test_helpers.h"
#include "controller/api_job_calls.h"
#include "controller/api_status_calls.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/selected_engine_paths.h"
#include "l10n/localization_notifier.h"
#include "model/transferred_job_content.h"
#include "model/transferring_table_model.h"
#include "support/fake_engine.h"
#include "support/log_capture.h"
#include "support/real_engine.h"
#include "util/fire_and_forget.h"
#include "util/json.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTimer>

#include <algorithm>
#include <csignal>
#include <stdexcept>

using namespace testing;
using namespace std::chrono_literals;

namespace
{

const JobWatchTiming kFast { .pollInterval = 40ms };

// What an explorer tab does with the list: handle each published entry once, by its
// sequence number, and remove it 100 ms later.
struct ConsumingTab {
    explicit ConsumingTab(JobStatusNotifier &watcher)
        : watcher(watcher)
    {
        last = watcher.lastSequence();
        QObject::connect(&watcher, &JobStatusNotifier::changed, &watcher, [this] {
            for (const FinishedPath &entry : this->watcher.value()) {
                if (entry.sequence <= last)
                    continue;
                last = entry.sequence;
                consumed.append(entry.path);
                consumedAt.start();
                this->watcher.removePathAfterDelay(entry.path);
            }
        });
    }
    JobStatusNotifier &watcher;
    quint64 last = 0;
    QStringList consumed;
    QElapsedTimer consumedAt;
};

int pollsOf(const LogCapture &log, qint64 jobId)
{
    return log.messages(QStringLiteral("debug"))
        .count(QStringLiteral("Fetching fetchTransferredByJob : jobId = %1").arg(jobId));
}

// A fake engine, selected for the process, with one job that moves no file: running, or
// ended well once told so.
struct OneJobEngine {
    FakeEngine fake;
    bool listening = false;

    OneJobEngine()
    {
        listening = fake.listen();
        fake.setKeepAlive(true);
        answer(false);
        fake.select();
    }
    void answer(bool finished)
    {
        fake.clearScripts();
        fake.script(QStringLiteral("job/status"), 200,
            finished ? R"({"id":1,"finished":true,"success":true,"error":"","group":"job/1","duration":1})"
                     : R"({"id":1,"finished":false,"success":false,"error":"","group":"job/1"})");
        fake.script(QStringLiteral("core/stats"), 200, R"({"errors":0,"transfers":0,"totalTransfers":1})");
        fake.script(QStringLiteral("core/transferred"), 200, R"({"transferred":[]})");
    }
    // The requests at `endpoint` whose `key` holds `value`.
    int requestsWith(const QString &endpoint, const char *key, const Json &value) const
    {
        int count = 0;
        for (const FakeEngine::Request &request : fake.requestsTo(endpoint))
            count += Json::parse(request.body.toStdString()).value(key, Json()) == value;
        return count;
    }
    int looksAt(qint64 jobId) const { return requestsWith(QStringLiteral("job/status"), "jobid", jobId); }
    int rowReadsOf(qint64 jobId) const
    {
        return requestsWith(QStringLiteral("core/stats"), "group", jobGroupName(jobId).toStdString());
    }
};

} // namespace

class TestJobStatusNotifier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void oneSlowCopyFromHandOverToCompletedRow();
    void overlappingJobsAndRepeatedHandOvers();
    void callbackThatWaitsForAHandOverRunsOutsideTheLock();
    void failingCallbackLeavesTheJobToALaterPass();
    void removalDuringARefreshLandsAfterIt();
    void expandedSurvivesRefreshesInBothLists();
    void emptyAnswersNeverTouchTheCompletedList();

    void jobUnknownToTheEngineEndsWithItsOutcomeUnknown();
    void forgottenJobIsJudgedFromItsGroup_data();
    void forgottenJobIsJudgedFromItsGroup();
    void roundsWaitForASlowEngine();
    void stoppedEngineIsToldAfterAFewTicks();
    void engineThatDropsEveryRequestIsToldToo();
    void newJobsAreAskedAboutBeforeTheFirstTick();
    void waitedForJobEndIsSeenSoon();
    void anEndBringsTheOthersLooksSooner();
    void ticksLeaveNewJobsToTheirLooks();
    void aJobEndingInItsFirstMomentsHasItsRowsReadAtItsEnd();
    void lastEndIsSeenWhenTheFilesStop();
    void failedJobIsToldApartFromAFinishedOne();
    void stoppedJobThatTheEngineCallsASuccessEndsStopped_data();
    void stoppedJobThatTheEngineCallsASuccessEndsStopped();
    void engineRestartKeepsCountersThenFinishesTheJob();
    void jobOfAnEarlierEngineKeepsItsRow();
    void unconsumedFinishedPathsAreBounded();
    void droppedStatisticsGroupsKeepTheirFigures();
    void moreThanAThousandJobsKeepTrueFigures();
    void aReadCountedTwiceByTheEngineStaysOutOfTheRow();
    void smallGroupLimitKeepsEveryJobsFigures();
    void cancelledLimitedCopyShowsWhatArrived();
    void folderThatCannotBeReadEndsAsError();

private:
    QString dir(const QString &name) const { return m_engine.dataDir() + QLatin1Char('/') + name; }
    qint64 startCopy(const QString &name, int bytes);
    // Starts `count` copies of files `size` bytes long under <engine data>/<folder>, handed
    // over to the watcher when `follow`; the destination of each by job id.
    QHash<qint64, QString> startCopies(
        const RealEngine &engine, const QString &folder, int count, int size, bool follow);
    // Each job has its Completed row, a success, and its file arrived whole; with
    // `knownTotals` the row's total is the file's size.
    void everyCopyCompleted(const QHash<qint64, QString> &targets, int size, bool knownTotals);
    void slow(const char *rate) { m_engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", rate } }); }

    RealEngine m_engine;
    // Forgets a finished job after a second, as Debian's engine does after a minute.
    RealEngine m_forgetful;
    std::unique_ptr<JobStatsByJobIdNotifier> m_running;
    std::unique_ptr<CoreTransferredNotifier> m_completed;
    std::unique_ptr<JobStatusNotifier> m_watcher;
};

void TestJobStatusNotifier::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    QVERIFY2(m_forgetful.start({ .extraArgs
                 = { QStringLiteral("--rc-job-expire-duration=1s"), QStringLiteral("--rc-job-expire-interval=1s") } }),
        qPrintable(m_forgetful.error()));
}

void TestJobStatusNotifier::init()
{
    m_engine.select();
    slow("off");
    clearLogs();
    m_running = std::make_unique<JobStatsByJobIdNotifier>();
    m_completed = std::make_unique<CoreTransferredNotifier>();
    m_watcher = std::make_unique<JobStatusNotifier>(*m_running, *m_completed, kFast);
}

void TestJobStatusNotifier::cleanup()
{
    // Passes still pausing resume after the watcher is gone and end there.
    m_watcher.reset();
    m_completed.reset();
    m_running.reset();
    slow("off");
}

// Copies <name>/src/f.bin (bytes long) to <name>/dst/f.bin.
qint64 TestJobStatusNotifier::startCopy(const QString &name, int bytes)
{
    writeFile(dir(name + QStringLiteral("/src/f.bin")), QByteArray(bytes, 'x'));
    QDir().mkpath(dir(name + QStringLiteral("/dst")));
    return QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), dir(name + QStringLiteral("/src/f.bin")),
        QStringLiteral("/"), dir(name + QStringLiteral("/dst/f.bin")), JobGroupType::copy));
}

QHash<qint64, QString> TestJobStatusNotifier::startCopies(
    const RealEngine &engine, const QString &folder, int count, int size, bool follow)
{
    QHash<qint64, QString> targets;
    for (int i = 0; i < count; ++i) {
        const QString src = engine.dataDir() + QStringLiteral("/%1/src/f%2.bin").arg(folder).arg(i);
        const QString dst = engine.dataDir() + QStringLiteral("/%1/dst/f%2.bin").arg(folder).arg(i);
        writeFile(src, QByteArray(size, char('a' + i % 26)));
        const qint64 id
            = QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), src, QStringLiteral("/"), dst, JobGroupType::copy));
        if (id <= 0)
            continue;
        targets.insert(id, dst);
        if (follow)
            QCoro::waitFor(m_watcher->addJobStatusFetch(
                id, { QStringLiteral("/:copies") }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    }
    return targets;
}

void TestJobStatusNotifier::everyCopyCompleted(const QHash<qint64, QString> &targets, int size, bool knownTotals)
{
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        QTRY_VERIFY_WITH_TIMEOUT(m_completed->row(it.key()), 15000);
        const TransferredJobContent job = buildCompletedRows(*m_completed->row(it.key())).first();
        QCOMPARE(job.statusText(), QStringLiteral("Success"));
        if (knownTotals)
            QCOMPARE(job.totalBytes, qint64(size));
        QCOMPARE(readFile(it.value()).size(), size);
    }
}

void TestJobStatusNotifier::oneSlowCopyFromHandOverToCompletedRow()
{
    slow("100k");
    const int size = 300 * 1024;
    const qint64 id = startCopy(QStringLiteral("one"), size);
    QVERIFY(id > 0);
    const QString folder = QStringLiteral("/:") + dir(QStringLiteral("one/dst"));

    ConsumingTab tab(*m_watcher);
    QList<JobStatsItemJobId> runningRows;
    connect(m_running.get(), &JobStatsByJobIdNotifier::changed, this, [&] {
        if (!m_running->value().isEmpty())
            runningRows = m_running->value();
    });
    int calls = 0;
    JobGroupInfoPtr seen;
    int publishedWhenCalled = -1;
    auto onFinished = [&](JobGroupInfoPtr info) -> QCoro::Task<> {
        ++calls;
        seen = info;
        publishedWhenCalled = int(m_watcher->value().size());
        co_return;
    };
    QCoro::waitFor(
        m_watcher->addJobStatusFetch(id, { folder }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/"),
            { .dstPath = dir(QStringLiteral("one/dst/f.bin")),
                .onJobFinished = onFinished,
                .srcPath = dir(QStringLiteral("one/src/f.bin")) }));
    QVERIFY(m_watcher->isPolling());
    QVERIFY(m_running->isActive(id));
    QCOMPARE(m_watcher->jobGroups().getJobGroupInfo(jobGroupName(id))->jobGroupType, JobGroupType::copy);
    QCOMPARE(m_watcher->jobGroups().getJobGroupDstRemotePath(jobGroupName(id)),
        QStringLiteral("/") + dir(QStringLiteral("one/dst/f.bin")));

    // While it runs: one row of this job, the whole size as its total.
    QTRY_VERIFY_WITH_TIMEOUT(!runningRows.isEmpty(), 10000);
    QCOMPARE(runningRows.size(), 1);
    QCOMPARE(runningRows.first().jobId, id);
    QCOMPARE(runningRows.first().stats.totalBytes, std::optional<qint64>(size));
    QVERIFY(runningRows.first().expanded);
    QCOMPARE(calls, 0);

    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 30000);
    // The folder is published only after the callback returned.
    QCOMPARE(publishedWhenCalled, 0);
    QVERIFY(seen);
    QVERIFY(seen == m_watcher->jobGroups().getJobGroupInfo(jobGroupName(id)));
    QVERIFY(seen->finishedWithSuccess());
    QCOMPARE(seen->totalBytes, qint64(size));
    QTRY_COMPARE_WITH_TIMEOUT(tab.consumed, QStringList { folder }, 15000);
    QCOMPARE(m_watcher->paths(), QStringList { folder });
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->value().isEmpty(), 15000);
    QVERIFY2(tab.consumedAt.elapsed() >= 100, "removed before its 100 ms");

    QTRY_VERIFY_WITH_TIMEOUT(m_running->value().isEmpty(), 15000);
    QVERIFY(!m_running->isActive(id));
    QTRY_VERIFY_WITH_TIMEOUT(!m_completed->value().isEmpty(), 15000);
    QCOMPARE(m_completed->value().first().jobId, id);
    QCOMPARE(m_completed->value().first().items.size(), 1);
    // The engine names a single-file copy by its source.
    QVERIFY(
        m_completed->value().first().items.first().name.value_or(QString()).endsWith(QStringLiteral("one/src/f.bin")));
    QVERIFY(m_completed->value().first().jobGroupInfo == seen);
    QVERIFY(!m_completed->value().first().expanded);
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 15000);
    QVERIFY(m_watcher->followedJobIds().isEmpty());

    // Later passes may still ask about the finished job; nothing runs twice.
    QTest::qWait(150);
    QCOMPARE(calls, 1);
    QCOMPARE(tab.consumed.size(), 1);
    QCOMPARE(readFile(dir(QStringLiteral("one/dst/f.bin"))).size(), size);
}

void TestJobStatusNotifier::overlappingJobsAndRepeatedHandOvers()
{
    slow("150k");
    LogCapture log;
    ConsumingTab tab(*m_watcher);
    const QString shared = QStringLiteral("/:shared");
    QMap<qint64, int> calls;
    auto counting = [&](qint64 key) {
        return [&calls, key](JobGroupInfoPtr) -> QCoro::Task<> {
            ++calls[key];
            co_return;
        };
    };

    const qint64 a = startCopy(QStringLiteral("three/a"), 150 * 1024);
    const qint64 b = startCopy(QStringLiteral("three/b"), 150 * 1024);
    const qint64 c = startCopy(QStringLiteral("three/c"), 150 * 1024);
    QVERIFY(a > 0 && b > 0 && c > 0);
    QCoro::waitFor(m_watcher->addJobStatusFetch(a, { shared, QStringLiteral("/:a") }, QStringLiteral("/"),
        JobGroupType::copy, QStringLiteral("/"), { .onJobFinished = counting(a) }));
    QCoro::waitFor(m_watcher->addJobStatusFetch(b, { shared, QStringLiteral("/:b") }, QStringLiteral("/"),
        JobGroupType::copy, QStringLiteral("/"), { .onJobFinished = counting(b) }));
    QCoro::waitFor(m_watcher->addJobStatusFetch(c, { QStringLiteral("/:c") }, QStringLiteral("/"), JobGroupType::copy,
        QStringLiteral("/"), { .onJobFinished = counting(c) }));
    // The same id again: the paths join its set, the second callback is ignored.
    QCoro::waitFor(m_watcher->addJobStatusFetch(c, { QStringLiteral("/:c2"), QStringLiteral("/:c") },
        QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/"), { .onJobFinished = counting(-1) }));

    // Both jobs change the shared folder; it is published once, when the later of them ends.
    QCOMPARE(m_watcher->followedPaths(a), (QStringList { shared, QStringLiteral("/:a") }));
    QCOMPARE(m_watcher->followedPaths(b), (QStringList { shared, QStringLiteral("/:b") }));
    QCOMPARE(m_watcher->followedPaths(c), (QStringList { QStringLiteral("/:c"), QStringLiteral("/:c2") }));
    QCOMPARE(m_watcher->followedJobIds(), (QList<qint64> { a, b, c }));

    // Each job is asked about while all three run.
    QTRY_VERIFY_WITH_TIMEOUT(pollsOf(log, a) >= 2 && pollsOf(log, b) >= 2 && pollsOf(log, c) >= 2, 10000);
    QVERIFY(m_watcher->isPolling());
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 15000);
    QCOMPARE(calls.value(a), 1);
    QCOMPARE(calls.value(b), 1);
    QCOMPARE(calls.value(c), 1);
    QCOMPARE(calls.value(-1), 0);
    QStringList published = tab.consumed;
    published.sort();
    QCOMPARE(published,
        (QStringList {
            QStringLiteral("/:a"), QStringLiteral("/:b"), QStringLiteral("/:c"), QStringLiteral("/:c2"), shared }));
    QTRY_VERIFY_WITH_TIMEOUT(m_running->value().isEmpty(), 15000);

    // A hand-over after the timer stopped starts a new one; the same folder published
    // again is handled again.
    slow("off");
    const qint64 d = startCopy(QStringLiteral("three/d"), 10);
    QCoro::waitFor(
        m_watcher->addJobStatusFetch(d, { shared }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    QVERIFY(m_watcher->isPolling());
    QTRY_COMPARE_WITH_TIMEOUT(tab.consumed.count(shared), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 15000);
    // The newest completed job is on top.
    QTRY_COMPARE_WITH_TIMEOUT(m_completed->value().first().jobId, d, 15000);
    QCOMPARE(m_completed->value().size(), 4);
}

void TestJobStatusNotifier::failingCallbackLeavesTheJobToALaterPass()
{
    ConsumingTab tab(*m_watcher);
    const qint64 id = startCopy(QStringLiteral("throws"), 10);
    int calls = 0;
    QCoro::waitFor(m_watcher->addJobStatusFetch(id, { QStringLiteral("/:throws") }, QStringLiteral("/"),
        JobGroupType::copy, QStringLiteral("/"), { .onJobFinished = [&](JobGroupInfoPtr) -> QCoro::Task<> {
            ++calls;
            co_await QCoro::sleepFor(1ms);
            throw std::runtime_error("boom");
        } }));
    QTRY_COMPARE_WITH_TIMEOUT(tab.consumed, QStringList { QStringLiteral("/:throws") }, 10000);
    QCOMPARE(calls, 1);
    QVERIFY(logLines(QStringLiteral("debug"))
                .contains(QStringLiteral("Error fetching job status for job %1: boom").arg(id)));
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_running->value().isEmpty(), 15000);
}

void TestJobStatusNotifier::callbackThatWaitsForAHandOverRunsOutsideTheLock()
{
    ConsumingTab tab(*m_watcher);
    const qint64 first = startCopy(QStringLiteral("chain/first"), 10);
    QVERIFY(first > 0);
    writeFile(dir(QStringLiteral("chain/second/src/f.bin")), "second");
    qint64 second = -1;
    bool secondFinished = false;
    auto onSecond = [&](JobGroupInfoPtr) -> QCoro::Task<> {
        secondFinished = true;
        co_return;
    };
    // Like the job runner: the callback waits for engine calls and a hand-over, which takes
    // the watcher's lock; run under that lock it would wait for itself.
    bool handedOver = false;
    auto onFirst = [&](JobGroupInfoPtr) -> QCoro::Task<> {
        second = co_await API::copyFileJob(QStringLiteral("/"), dir(QStringLiteral("chain/second/src/f.bin")),
            QStringLiteral("/"), dir(QStringLiteral("chain/second/dst/f.bin")), JobGroupType::copy);
        QCoro::Task<> handOver = m_watcher->addJobStatusFetch(second, { QStringLiteral("/:second") },
            QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/"), { .onJobFinished = onSecond });
        co_await std::move(handOver);
        handedOver = true;
    };
    QCoro::waitFor(m_watcher->addJobStatusFetch(first, { QStringLiteral("/:first") }, QStringLiteral("/"),
        JobGroupType::copy, QStringLiteral("/"), { .onJobFinished = onFirst }));
    QTRY_VERIFY_WITH_TIMEOUT(handedOver, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(secondFinished, 10000);
    QVERIFY(second > 0);
    QTRY_COMPARE_WITH_TIMEOUT(
        tab.consumed, (QStringList { QStringLiteral("/:first"), QStringLiteral("/:second") }), 15000);
    QCOMPARE(readFile(dir(QStringLiteral("chain/second/dst/f.bin"))), QByteArray("second"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 15000);
}

void TestJobStatusNotifier::removalDuringARefreshLandsAfterIt()
{
    const qint64 id = startCopy(QStringLiteral("removal"), 10);
    QCoro::waitFor(m_watcher->jobGroups().addJobGroupInfo(
        { .groupName = jobGroupName(id), .startTime = QDateTime::currentDateTime() }));
    QList<int> sizes;
    connect(m_running.get(), &JobStatsByJobIdNotifier::changed, this,
        [&] { sizes.append(int(m_running->value().size())); });
    m_running->addActiveJobId(id);
    auto refresh = m_running->fetchJobStatusById(
        id, m_watcher->jobGroups().getJobGroupInfo(jobGroupName(id))); // now waiting for "core/stats"
    auto removal = m_running->removeFetchJobStatusById(id);
    QCoro::waitFor(removal);
    QCoro::waitFor(refresh);
    // The refresh's row came first, then the removal took it away.
    QCOMPARE(sizes, (QList<int> { 1, 0 }));
    QVERIFY(!m_running->isActive(id));
    // A refresh after the removal changes nothing.
    QCoro::waitFor(m_running->fetchJobStatusById(id, m_watcher->jobGroups().getJobGroupInfo(jobGroupName(id))));
    QCOMPARE(sizes, (QList<int> { 1, 0 }));

    // Never made active: nothing either.
    QCoro::waitFor(
        m_running->fetchJobStatusById(id + 1000, m_watcher->jobGroups().getJobGroupInfo(jobGroupName(id + 1000))));
    QCOMPARE(sizes, (QList<int> { 1, 0 }));
}

void TestJobStatusNotifier::expandedSurvivesRefreshesInBothLists()
{
    slow("60k");
    const qint64 first = startCopy(QStringLiteral("expand/first"), 200 * 1024);
    const qint64 second = startCopy(QStringLiteral("expand/second"), 200 * 1024);
    QCoro::waitFor(m_watcher->addJobStatusFetch(
        first, { QStringLiteral("/:e1") }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    QCoro::waitFor(m_watcher->addJobStatusFetch(
        second, { QStringLiteral("/:e2") }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    QTRY_COMPARE_WITH_TIMEOUT(m_running->value().size(), 2, 10000);
    // Running rows: the job followed first on top.
    QCOMPARE(m_running->value().at(0).jobId, first);
    QCOMPARE(m_running->value().at(1).jobId, second);

    m_running->toggleExpand(first);
    QVERIFY(!m_running->value().at(0).expanded);
    QVERIFY(m_running->value().at(1).expanded);
    const StatsItem before = m_running->value().at(0).stats;
    QTRY_VERIFY_WITH_TIMEOUT(m_running->value().at(0).stats != before, 10000);
    QVERIFY(!m_running->value().at(0).expanded);

    slow("off");
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().isEmpty(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_completed->value().size(), 2, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_running->value().isEmpty(), 15000);
    const qint64 top = m_completed->value().first().jobId;
    m_completed->toggleExpand(top);
    QVERIFY(m_completed->value().first().expanded);
    QCoro::waitFor(m_completed->fetchTransferredByJob(top, m_watcher->jobGroups().getJobGroupInfo(jobGroupName(top))));
    QCOMPARE(m_completed->value().first().jobId, top);
    QVERIFY(m_completed->value().first().expanded);
    QVERIFY(!m_completed->value().last().expanded);
    QCOMPARE(m_completed->countErrorsForJob(top), 0);

    m_completed->removeTransferredItem(top);
    QCOMPARE(m_completed->value().size(), 1);
    QCOMPARE(m_completed->countErrorsForJob(top), 0);
}

void TestJobStatusNotifier::emptyAnswersNeverTouchTheCompletedList()
{
    // A job with no file transfers (a new folder) answers an empty "core/transferred".
    const auto [fs, remote] = selectedEngine::getFsPath(QStringLiteral("/"), dir(QStringLiteral("empty/new")));
    const qint64 id = QCoro::waitFor(API::createDirectoryJob(fs, remote, JobGroupType::newFolder, true));
    QVERIFY(id > 0);
    QSignalSpy changes(m_completed.get(), &CoreTransferredNotifier::changed);
    QCoro::waitFor(m_watcher->addJobStatusFetch(
        id, { QStringLiteral("/:empty") }, QStringLiteral("/"), JobGroupType::newFolder, QStringLiteral("/")));
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 15000);
    QVERIFY(QFileInfo(dir(QStringLiteral("empty/new"))).isDir());
    QCOMPARE(changes.count(), 0);
    QVERIFY(m_completed->value().isEmpty());
}

void TestJobStatusNotifier::jobUnknownToTheEngineEndsWithItsOutcomeUnknown()
{
    const qint64 unknown = 987654321;
    ConsumingTab tab(*m_watcher);
    int calls = 0;
    JobGroupInfoPtr seen;
    QCoro::waitFor(m_watcher->addJobStatusFetch(unknown, { QStringLiteral("/:lost") }, QStringLiteral("/"),
        JobGroupType::sync, QStringLiteral("gdrive"), { .onJobFinished = [&](JobGroupInfoPtr info) -> QCoro::Task<> {
            ++calls;
            seen = info;
            co_return;
        } }));
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
    // Nothing the engine still has tells how it ended: neither success nor failure.
    QVERIFY(seen && seen->finalStatus);
    QVERIFY(seen->outcomeUnknown);
    QVERIFY(!seen->finishedWithSuccess());
    QCOMPARE(seen->finalStatus->success, std::optional<bool>());
    QVERIFY(seen->finalStatus->error.value_or(QString()).startsWith(QStringLiteral("Outcome unknown")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 15000);
    QCOMPARE(tab.consumed, QStringList { QStringLiteral("/:lost") });
    // "jobs running" clears: the job never got a row and is no longer active.
    QVERIFY(m_running->value().isEmpty());
    QVERIFY(!m_running->isActive(unknown));
    QVERIFY(logLines(QStringLiteral("error")).contains(QStringLiteral("Failed to get job status. Status Code: 500")));
    QVERIFY(
        logLines(QStringLiteral("warning"))
            .contains(QStringLiteral("Job %1 is no longer known to the engine; its outcome is unknown").arg(unknown)));
    QTest::qWait(100);
    QCOMPARE(calls, 1);
}

void TestJobStatusNotifier::forgottenJobIsJudgedFromItsGroup_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("statusText");
    QTest::newRow("copied") << QStringLiteral("copied") << QStringLiteral("Success");
    QTest::newRow("stopped halfway") << QStringLiteral("stopped") << QStringLiteral("Error");
    QTest::newRow("source missing") << QStringLiteral("missing") << QStringLiteral("Unknown");
}

// The job ended and the engine forgot it before the watcher saw its end (handed over late
// here; a round that came late, a machine that slept): what its group still shows decides.
void TestJobStatusNotifier::forgottenJobIsJudgedFromItsGroup()
{
    QFETCH(QString, ending);
    QFETCH(QString, statusText);
    RealEngine &engine = m_forgetful;
    engine.select();
    const QString base = engine.dataDir() + QStringLiteral("/forgotten/") + ending;
    const QString src = base + QStringLiteral("/src/f.bin");
    const QString dst = base + QStringLiteral("/dst/f.bin");
    const int size = ending == QLatin1String("stopped") ? 400 * 1024 : 100 * 1024;
    if (ending != QLatin1String("missing"))
        writeFile(src, QByteArray(size, 'x'));
    if (ending == QLatin1String("stopped"))
        engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "50k" } });
    const qint64 id
        = QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), src, QStringLiteral("/"), dst, JobGroupType::copy));
    QVERIFY(id > 0);
    const Json group { { "group", jobGroupName(id).toStdString() } };
    if (ending == QLatin1String("stopped")) {
        QTRY_VERIFY_WITH_TIMEOUT(engine.rc(QStringLiteral("core/stats"), group).value("bytes", 0) > 0, 10000);
        engine.rc(QStringLiteral("job/stop"), Json { { "jobid", id } });
        engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "off" } });
    }
    int status = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        (engine.rc(QStringLiteral("job/status"), Json { { "jobid", id } }, &status), status == 500), 15000);

    ConsumingTab tab(*m_watcher);
    JobGroupInfoPtr seen;
    const QString folder = QStringLiteral("/:") + base + QStringLiteral("/dst");
    QCoro::waitFor(m_watcher->addJobStatusFetch(id, { folder }, QStringLiteral("/"), JobGroupType::copy,
        QStringLiteral("/"), { .onJobFinished = [&](JobGroupInfoPtr info) -> QCoro::Task<> {
            seen = info;
            co_return;
        } }));
    QTRY_VERIFY_WITH_TIMEOUT(seen, 10000);
    QVERIFY(seen->finalStatus);
    QCOMPARE(seen->finalStatus->id, id);
    QCOMPARE(seen->finalStatus->finished, std::optional<bool>(true));
    if (ending == QLatin1String("copied")) {
        QVERIFY(seen->finishedWithSuccess());
        QCOMPARE(seen->totalBytes, qint64(size));
        QCOMPARE(seen->transfers, qint64(1));
        QCOMPARE(QFileInfo(dst).size(), qint64(size));
    } else if (ending == QLatin1String("stopped")) {
        QCOMPARE(seen->finalStatus->success, std::optional<bool>(false));
        QCOMPARE(seen->finalStatus->error, std::optional<QString>(QStringLiteral("context canceled")));
        QVERIFY(QFileInfo(dst).size() < size);
    } else {
        QVERIFY(seen->outcomeUnknown);
        QVERIFY(!QFileInfo::exists(dst));
    }
    QTRY_COMPARE_WITH_TIMEOUT(tab.consumed, QStringList { folder }, 10000);
    // The Completed table: the group's transfers, or an empty row that shows how it ended.
    QTRY_VERIFY_WITH_TIMEOUT(m_completed->row(id), 10000);
    const QList<TransferredJobContent> rows = buildCompletedRows(*m_completed->row(id));
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.first().statusText(), statusText);
    QCOMPARE(m_completed->row(id)->items.size(), ending == QLatin1String("missing") ? 0 : 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_running->value().isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 10000);
}

// An engine that takes its time: a round waits for every answer before the next one starts
// (the ticks in between start none), and asks every followed job once, a few at a time.
void TestJobStatusNotifier::stoppedEngineIsToldAfterAFewTicks()
{
    slow("10k");
    const qint64 id = startCopy(QStringLiteral("frozen"), 1024 * 1024);
    QVERIFY(id > 0);
    QSignalSpy told(m_watcher.get(), &JobStatusNotifier::engineSilentChanged);
    QCoro::waitFor(m_watcher->addJobStatusFetch(id, { QStringLiteral("/:") + dir(QStringLiteral("frozen/dst")) },
        QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    QTRY_VERIFY(!m_running->value().isEmpty());
    QVERIFY(!m_watcher->engineSilent());

    // The engine stops answering (SIGSTOP) and the running row would stay at its last figures.
    const qint64 pid = m_engine.pid();
    QVERIFY(pid > 0);
    const auto resume = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });
    QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->engineSilent(), 10000);
    QCOMPARE(told.size(), 1);
    QVERIFY(countStartingWith(logLines("warning"), "The engine has not answered the job watcher for ") == 1);

    // It answers again: the sign goes.
    QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->engineSilent(), 10000);
    QCOMPARE(told.size(), 2);
    slow("off");
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().isEmpty(), 30000);
}

void TestJobStatusNotifier::engineThatDropsEveryRequestIsToldToo()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    FakeEngine::Response dropped;
    dropped.dropConnection = true;
    fake.script(QStringLiteral("job/status"), dropped);
    fake.select();
    JobStatusNotifier watcher(*m_running, *m_completed, kFast);
    QCoro::waitFor(watcher.addJobStatusFetch(
        3, { QStringLiteral("/:dropped") }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    QTRY_VERIFY_WITH_TIMEOUT(watcher.engineSilent(), 10000);

    fake.clearScripts();
    fake.script(QStringLiteral("job/status"), 200,
        R"({"id":3,"finished":false,"success":false,"error":"","group":"job/3","startTime":"2026-12-16T09:00:00Z"})");
    fake.script(QStringLiteral("core/stats"), 200, R"({"errors":0,"transfers":0,"totalTransfers":1})");
    fake.script(QStringLiteral("core/transferred"), 200, R"({"transferred":[]})");
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.engineSilent(), 10000);
    QCoro::waitFor(watcher.removeJobStatusFetch(3));
}

void TestJobStatusNotifier::roundsWaitForASlowEngine()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.setKeepAlive(true);
    const int answerMs = 150;
    fake.script(QStringLiteral("job/status"), 200,
        R"({"id":1,"finished":false,"success":false,"error":"","group":"job/1","startTime":"2026-12-16T09:00:00Z"})",
        answerMs);
    fake.script(QStringLiteral("core/stats"), 200, R"({"errors":0,"transfers":0,"totalTransfers":1})");
    fake.script(QStringLiteral("core/transferred"), 200, R"({"transferred":[]})");
    fake.select();

    const int jobs = 12;
    const int concurrency = 4;
    JobStatusNotifier watcher(*m_running, *m_completed, { .pollInterval = 20ms, .roundConcurrency = concurrency });
    for (int id = 1; id <= jobs; ++id)
        QCoro::waitFor(watcher.addJobStatusFetch(
            id, { QStringLiteral("/:slow/%1").arg(id) }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(fake.requestsTo(QStringLiteral("job/status")).size() >= 3 * jobs, 20000);
    const qint64 elapsed = clock.elapsed();
    QMap<qint64, int> asked;
    for (const FakeEngine::Request &request : fake.requestsTo(QStringLiteral("job/status")))
        ++asked[Json::parse(request.body.toStdString()).value("jobid", qint64(-1))];
    QCOMPARE(asked.size(), jobs);
    const auto [fewest, most] = std::minmax_element(asked.cbegin(), asked.cend());
    QVERIFY2(*most - *fewest <= 1, "a round asks every job once");
    // A round lasts at least jobs / concurrency answers; rounds never overlap.
    const qint64 roundMs = (jobs / concurrency) * answerMs;
    const qint64 bound = jobs * (elapsed / roundMs + 1);
    QVERIFY2(fake.requestsTo(QStringLiteral("job/status")).size() <= bound,
        qPrintable(QStringLiteral("%1 status requests in %2 ms")
                       .arg(fake.requestsTo(QStringLiteral("job/status")).size())
                       .arg(elapsed)));
    // Every job got its running row in the first round.
    QCOMPARE(m_running->value().size(), jobs);

    fake.clearScripts();
    fake.script(QStringLiteral("job/status"), 200,
        R"({"id":1,"finished":true,"success":true,"error":"","group":"job/1","duration":1})");
    fake.script(QStringLiteral("core/stats"), 200, R"({"errors":0,"transfers":1,"totalTransfers":1})");
    fake.script(QStringLiteral("core/transferred"), 200, R"({"transferred":[]})");
    QTRY_VERIFY_WITH_TIMEOUT(watcher.followedJobIds().isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.isPolling(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_running->value().isEmpty(), 10000);
}

// A job just handed over is asked about within moments, not at the first tick: a short
// copy ends and its folder is published then; a long one shows its running row and is
// left to the ticks after that one look.
void TestJobStatusNotifier::newJobsAreAskedAboutBeforeTheFirstTick()
{
    JobStatusNotifier watcher(*m_running, *m_completed, { .pollInterval = 60s, .firstLookDelay = 50ms });
    ConsumingTab tab(watcher);
    LogCapture log;

    const qint64 quick = startCopy(QStringLiteral("quick"), 1024);
    QVERIFY(quick > 0);
    QTRY_VERIFY_WITH_TIMEOUT(QCoro::waitFor(API::getJobStatus(quick)).finished.value_or(false), 10000);
    const QString quickFolder = QStringLiteral("/:") + dir(QStringLiteral("quick/dst"));
    QCoro::waitFor(watcher.addJobStatusFetch(
        quick, { quickFolder }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    // Far sooner than the 60 s tick.
    QTRY_COMPARE_WITH_TIMEOUT(tab.consumed, QStringList { quickFolder }, 10000);
    QVERIFY(watcher.jobGroups().getJobGroupInfo(jobGroupName(quick))->finishedWithSuccess());
    QCOMPARE(readFile(dir(QStringLiteral("quick/dst/f.bin"))).size(), 1024);
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.isPolling(), 10000);

    slow("1k");
    const int size = 200 * 1024;
    const qint64 running = startCopy(QStringLiteral("long"), size);
    QVERIFY(running > 0);
    QCoro::waitFor(watcher.addJobStatusFetch(running, { QStringLiteral("/:") + dir(QStringLiteral("long/dst")) },
        QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    QElapsedTimer handedOver;
    handedOver.start();
    QTRY_VERIFY_WITH_TIMEOUT(m_running->row(running), 10000);
    QCOMPARE(m_running->row(running)->stats.totalBytes, std::optional<qint64>(size));
    // Asked again as it goes on (anEndBringsTheOthersLooksSooner counts those looks), its
    // status alone: its rows are refreshed by its first look a quarter second in and then by
    // the ticks.
    QTest::qWait(int(std::max<qint64>(0, 1000 - handedOver.elapsed())));
    QCOMPARE(pollsOf(log, running), 1);
    QCOMPARE(watcher.followedJobIds(), QList<qint64> { running });
    QVERIFY(QCoro::waitFor(API::cancelJob(running)));
}

// A job that others wait for has its end seen soon, though the tick is a minute away; its
// looks in between ask its status alone.
void TestJobStatusNotifier::waitedForJobEndIsSeenSoon()
{
    JobStatusNotifier watcher(*m_running, *m_completed, { .pollInterval = 60s, .firstLookDelay = 50ms });
    LogCapture log;
    slow("100k");
    const int size = 400 * 1024; // about four seconds
    const qint64 id = startCopy(QStringLiteral("waited"), size);
    QVERIFY(id > 0);
    QElapsedTimer clock;
    clock.start();
    qint64 endSeenMs = -1;
    QCoro::waitFor(watcher.addJobStatusFetch(id, { QStringLiteral("/:") + dir(QStringLiteral("waited/dst")) },
        QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/"),
        { .onJobFinished = [&](JobGroupInfoPtr) -> QCoro::Task<> {
             endSeenMs = clock.elapsed();
             co_return;
         },
            .othersWait = true }));
    QTRY_VERIFY_WITH_TIMEOUT(endSeenMs >= 0, 20000);
    QCOMPARE(readFile(dir(QStringLiteral("waited/dst/f.bin"))).size(), size);
    // Its end falls about four seconds in; a quarter of its age later at most, it is seen
    // (a job nobody waits for would be asked at 3.2 s, then at 6.4 s).
    QVERIFY2(endSeenMs >= 3000 && endSeenMs < 6000, qPrintable(QString::number(endSeenMs)));
    // Rows refreshed by its first look a quarter second in and at its end only.
    QVERIFY2(pollsOf(log, id) <= 3, qPrintable(QString::number(pollsOf(log, id))));
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.isPolling(), 10000);
}

// Jobs handed over together mostly end together: once one is seen ended, another in its
// first second is asked again after a quarter of its age, not after as long as it has run.
void TestJobStatusNotifier::anEndBringsTheOthersLooksSooner()
{
    OneJobEngine engine;
    QVERIFY(engine.listening);
    const auto statusAnswers = [&engine](bool finished) { engine.answer(finished); };
    const auto looksAt = [&engine](qint64 jobId) { return engine.looksAt(jobId); };
    JobStatusNotifier watcher(*m_running, *m_completed, { .pollInterval = 60s, .firstLookDelay = 100ms });
    QElapsedTimer clock;
    clock.start();
    QHash<qint64, qint64> endSeenMs;
    const auto handOver = [&](qint64 jobId) {
        QCoro::waitFor(watcher.addJobStatusFetch(jobId, { QStringLiteral("/:dst/%1").arg(jobId) }, QStringLiteral("/"),
            JobGroupType::copy, QStringLiteral("/"),
            { .onJobFinished = [&endSeenMs, &clock, jobId](JobGroupInfoPtr) -> QCoro::Task<> {
                endSeenMs.insert(jobId, clock.elapsed());
                co_return;
            } }));
    };
    handOver(1);
    // Its looks at 100, 200, 400, 800 and 1,600 ms, each after twice as long as the one
    // before, not one every few milliseconds; the next would come at 3,200. Its rows
    // (the statistics) are read at the first look a quarter second in alone.
    QTRY_COMPARE_WITH_TIMEOUT(looksAt(1), 5, 10000);
    const qint64 fifthLookMs = clock.elapsed();
    QVERIFY2(fifthLookMs >= 1500, qPrintable(QString::number(fifthLookMs)));
    QCOMPARE(engine.fake.requestsTo(QStringLiteral("core/stats")).size(), 1);
    statusAnswers(true);
    handOver(2);
    QTRY_VERIFY_WITH_TIMEOUT(endSeenMs.contains(1) && endSeenMs.contains(2), 10000);
    // Job 2 ends at its first look; job 1 is then asked a quarter of its 1.6 s after its
    // last look, not 1.6 s after.
    QVERIFY2(endSeenMs.value(1) - fifthLookMs < 1000,
        qPrintable(QStringLiteral("seen %1 ms after its last look").arg(endSeenMs.value(1) - fifthLookMs)));
    QVERIFY(endSeenMs.value(2) <= endSeenMs.value(1));
}

// A tick leaves a job in its first second to its own looks when the next one comes within
// half a tick, and that look reads the job's rows in the tick's place: a paste of a thousand
// files would otherwise cost the engine a status and a statistics read per running job at
// the tick, as much as the copies themselves.
void TestJobStatusNotifier::ticksLeaveNewJobsToTheirLooks()
{
    OneJobEngine engine;
    QVERIFY(engine.listening);
    const auto statusAnswers = [&engine](bool finished) { engine.answer(finished); };
    const auto looksAt = [&engine](qint64 jobId) { return engine.looksAt(jobId); };
    const auto rowReadsOf = [&engine](qint64 jobId) { return engine.rowReadsOf(jobId); };
    const auto handOver = [](JobStatusNotifier &watcher, qint64 jobId) {
        QCoro::waitFor(watcher.addJobStatusFetch(jobId, { QStringLiteral("/:dst/%1").arg(jobId) }, QStringLiteral("/"),
            JobGroupType::copy, QStringLiteral("/")));
    };
    // Ticks at 4 s and 8 s. Job 1's looks at 0.2, 0.4, 0.8, 1.6 and 3.2 s, then the ticks take
    // it; job 2, handed over at 1.6 s, is looked at 0.2, 0.4, 0.8 and 1.6 s after, and next
    // at 4.8 s, within half a tick of the first.
    JobStatusNotifier watcher(*m_running, *m_completed, { .pollInterval = 4s, .firstLookDelay = 200ms });
    handOver(watcher, 1);
    QTRY_COMPARE_WITH_TIMEOUT(looksAt(1), 4, 10000);
    handOver(watcher, 2);
    QTRY_COMPARE_WITH_TIMEOUT(looksAt(1), 6, 10000);
    QTest::qWait(100);
    QCOMPARE(looksAt(2), 4);
    QCOMPARE(rowReadsOf(2), 1);
    QTRY_COMPARE_WITH_TIMEOUT(looksAt(2), 5, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rowReadsOf(2), 2, 5000);
    QCOMPARE(rowReadsOf(1), 2); // its look a quarter second in and the tick
    statusAnswers(true);
    QTRY_VERIFY_WITH_TIMEOUT(watcher.followedJobIds().isEmpty(), 20000);
}

// Most files of a paste end within moments: such a job's rows are read once, at its end.
// Read at its first look as well, each of a thousand files still queued in the engine would
// cost a statistics read more.
void TestJobStatusNotifier::aJobEndingInItsFirstMomentsHasItsRowsReadAtItsEnd()
{
    OneJobEngine engine;
    QVERIFY(engine.listening);
    JobStatusNotifier watcher(
        *m_running, *m_completed, { .pollInterval = 60s, .firstLookDelay = 50ms, .firstRowsDelay = 1s });
    QCoro::waitFor(watcher.addJobStatusFetch(
        1, { QStringLiteral("/:dst/1") }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    QTRY_COMPARE_WITH_TIMEOUT(engine.looksAt(1), 2, 10000);
    QCOMPARE(engine.rowReadsOf(1), 0);
    engine.answer(true);
    QTRY_VERIFY_WITH_TIMEOUT(watcher.followedJobIds().isEmpty(), 10000);
    QCOMPARE(engine.rowReadsOf(1), 1);
}

// Once a job is seen ended, the end of the last one still moving a file is seen when the
// engine's files stop moving, not at the next tick (an hour away here, its looks too).
void TestJobStatusNotifier::lastEndIsSeenWhenTheFilesStop()
{
    JobStatusNotifier watcher(*m_running, *m_completed, { .pollInterval = 1h, .firstLookDelay = 1h });
    const qint64 quick = startCopy(QStringLiteral("stop_quick"), 1024);
    QVERIFY(quick > 0);
    QTRY_VERIFY_WITH_TIMEOUT(QCoro::waitFor(API::getJobStatusAnswer(quick)).status.finished.value_or(false), 10000);
    slow("1M");
    const int size = 3 * 1024 * 1024;
    const qint64 moving = startCopy(QStringLiteral("stop_moving"), size);
    QVERIFY(moving > 0);
    for (const qint64 id : { quick, moving })
        QCoro::waitFor(watcher.addJobStatusFetch(
            id, { QStringLiteral("/:stop/%1").arg(id) }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    // The test's one round: it sees the first job's end while the other's file moves.
    QCoro::waitFor(watcher.fetchJobStatus());
    QTRY_COMPARE_WITH_TIMEOUT(watcher.followedJobIds(), QList<qint64> { moving }, 10000);
    QVERIFY(QCoro::waitFor(API::engineIsTransferring()));

    QTRY_VERIFY_WITH_TIMEOUT(watcher.followedJobIds().isEmpty(), 20000);
    QVERIFY(m_completed->row(moving));
    QVERIFY(watcher.jobGroups().getJobGroupInfo(jobGroupName(moving))->finishedWithSuccess());
    QCOMPARE(readFile(dir(QStringLiteral("stop_moving/dst/f.bin"))).size(), size);
}

void TestJobStatusNotifier::stoppedJobThatTheEngineCallsASuccessEndsStopped_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("error");
    QTest::newRow("stopped here") << true << false << QStringLiteral("context canceled");
    QTest::newRow("not stopped") << false << true << QString();
}

void TestJobStatusNotifier::stoppedJobThatTheEngineCallsASuccessEndsStopped()
{
    QFETCH(bool, stopped);
    QFETCH(bool, success);
    QFETCH(QString, error);
    // What Debian's engine answers for a sync stopped while it still listed its folders:
    // the march's cancellation is dropped and the job says it succeeded.
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("job/stop"), 200, "{}");
    fake.script(QStringLiteral("job/status"), 200,
        R"({"id":7,"finished":true,"success":true,"error":"","group":"job/7","duration":0.004,"output":{}})");
    fake.script(QStringLiteral("core/stats"), 200, R"({"errors":0,"transfers":0,"totalTransfers":0})");
    fake.script(QStringLiteral("core/transferred"), 200, R"({"transferred":[]})");
    fake.select();
    JobGroupInfoPtr seen;
    QCoro::waitFor(m_watcher->addJobStatusFetch(7, { QStringLiteral("/:stopped") }, QStringLiteral("/"),
        JobGroupType::sync, QStringLiteral("/"), { .onJobFinished = [&](JobGroupInfoPtr info) -> QCoro::Task<> {
            seen = info;
            co_return;
        } }));
    // Before the first look: the stop is known when the end is seen.
    if (stopped)
        QVERIFY(QCoro::waitFor(m_watcher->stopJob(7)));
    QTRY_VERIFY_WITH_TIMEOUT(seen, 10000);
    QVERIFY(seen->finalStatus);
    QCOMPARE(seen->finalStatus->success, std::optional<bool>(success));
    QCOMPARE(seen->finalStatus->error.value_or(QString()), error);
    QCOMPARE(fake.requestsTo(QStringLiteral("job/stop")).size(), stopped ? 1 : 0);
}

void TestJobStatusNotifier::failedJobIsToldApartFromAFinishedOne()
{
    // The source is missing: the engine's error counter stays 0, job/status says it failed.
    const qint64 id = QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), dir(QStringLiteral("failed/missing.bin")),
        QStringLiteral("/"), dir(QStringLiteral("failed/dst/f.bin")), JobGroupType::copy));
    QVERIFY(id > 0);
    JobGroupInfoPtr seen;
    QCoro::waitFor(m_watcher->addJobStatusFetch(id, { QStringLiteral("/:failed") }, QStringLiteral("/"),
        JobGroupType::copy, QStringLiteral("/"), { .onJobFinished = [&](JobGroupInfoPtr info) -> QCoro::Task<> {
            seen = info;
            co_return;
        } }));
    QTRY_VERIFY_WITH_TIMEOUT(seen, 10000);
    QVERIFY(seen->finalStatus);
    QCOMPARE(seen->finalStatus->finished, std::optional<bool>(true));
    QCOMPARE(seen->finalStatus->success, std::optional<bool>(false));
    QVERIFY(!seen->finalStatus->error.value_or(QString()).isEmpty());
    QCOMPARE(seen->errors, qint64(0));
    QVERIFY(!seen->finishedWithSuccess());
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 15000);
}

void TestJobStatusNotifier::engineRestartKeepsCountersThenFinishesTheJob()
{
    RealEngine engine;
    QVERIFY2(engine.start(), qPrintable(engine.error()));
    engine.select();
    engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "20k" } });
    const QString src = engine.dataDir() + QStringLiteral("/restart/src/f.bin");
    writeFile(src, QByteArray(2 * 1024 * 1024, 'x'));
    const qint64 id = QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), src, QStringLiteral("/"),
        engine.dataDir() + QStringLiteral("/restart/dst/f.bin"), JobGroupType::copy));
    QVERIFY(id > 0);
    int calls = 0;
    QCoro::waitFor(m_watcher->addJobStatusFetch(id, { QStringLiteral("/:restart") }, QStringLiteral("/"),
        JobGroupType::copy, QStringLiteral("/"), { .onJobFinished = [&](JobGroupInfoPtr) -> QCoro::Task<> {
            ++calls;
            co_return;
        } }));
    const JobGroupInfoPtr info = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(id));
    QTRY_COMPARE_WITH_TIMEOUT(info->totalBytes, qint64(2 * 1024 * 1024), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(info->totalTransfers == 1, 10000);

    // The engine goes away: every request fails, the job stays followed.
    LogCapture log;
    const int port = engine.port();
    engine.stop();
    QTRY_VERIFY_WITH_TIMEOUT(
        countStartingWith(log.messages(QStringLiteral("error")), QStringLiteral("getJobStatus - Error: ")) >= 3, 10000);
    QCOMPARE(calls, 0);
    QVERIFY(m_watcher->isPolling());
    QCOMPARE(m_watcher->followedJobIds(), QList<qint64> { id });
    // A statistics request that fails leaves the row and the counters as they were.
    const StatsItem shown = m_running->value().first().stats;
    QCOMPARE(shown.totalBytes, std::optional<qint64>(2 * 1024 * 1024));
    QCoro::waitFor(m_running->fetchJobStatusById(id, m_watcher->jobGroups().getJobGroupInfo(jobGroupName(id))));
    QVERIFY(log.contains(
        QStringLiteral("Error fetching job status for job %1: no statistics; the row keeps its figures").arg(id)));
    QCOMPARE(m_running->value().first().stats, shown);
    QCOMPARE(info->totalBytes, qint64(2 * 1024 * 1024));
    QCOMPARE(info->totalTransfers, qint64(1));

    // Back on the same port, it no longer knows the id nor its group: the job ends, and
    // nobody can tell how.
    QVERIFY2(engine.start({ .port = port }), qPrintable(engine.error()));
    engine.select();
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 10000);
    QVERIFY(info->outcomeUnknown);
    QCOMPARE(info->totalBytes, qint64(2 * 1024 * 1024));
    QTRY_VERIFY_WITH_TIMEOUT(m_running->value().isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 15000);
}

void TestJobStatusNotifier::jobOfAnEarlierEngineKeepsItsRow()
{
    RealEngine engine;
    QVERIFY2(engine.start(), qPrintable(engine.error()));
    engine.select();
    const auto takeIdsUpTo = [&engine](qint64 last) {
        qint64 id = 0;
        while (id < last)
            id = engine.rc(QStringLiteral("rc/noop"), Json { { "_async", true } }).value("jobid", qint64(-1));
        return id;
    };
    // Past the ids the start of an engine takes for itself.
    const qint64 lastTaken = takeIdsUpTo(30);
    QString root = engine.dataDir() + QStringLiteral("/lives");
    writeFile(root + QStringLiteral("/src/first.bin"), QByteArray(1000, 'f'));
    const auto copy = [&](const QString &name) {
        return QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), root + QStringLiteral("/src/") + name,
            QStringLiteral("/"), root + QStringLiteral("/dst/") + name, JobGroupType::copy));
    };
    const auto follow = [&](qint64 id, const QString &name) {
        QCoro::waitFor(m_watcher->addJobStatusFetch(id, { QStringLiteral("/:lives") }, QStringLiteral("/"),
            JobGroupType::copy, QStringLiteral("/"), { .dstPath = root + QStringLiteral("/dst/") + name }));
    };
    const qint64 first = copy(QStringLiteral("first.bin"));
    QVERIFY(first > lastTaken);
    follow(first, QStringLiteral("first.bin"));
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_completed->row(first) && m_completed->row(first)->jobGroupInfo->bytes == 1000, 15000);

    // Started anew, the engine gives the same id to another job. The requests a copy makes
    // before its own take ids too, as may the client's own: the engine is started anew until
    // the copy gets the id.
    const qint64 before = first - lastTaken - 1;
    const int port = engine.port();
    qint64 second = -1;
    for (const qint64 shift : { 0, 0, 0, 1, -1 }) {
        engine.stop();
        QVERIFY2(engine.start({ .port = port }), qPrintable(engine.error()));
        engine.select();
        root = engine.dataDir() + QStringLiteral("/lives");
        writeFile(root + QStringLiteral("/src/second.bin"), QByteArray(3000, 's'));
        takeIdsUpTo(first - 1 - before - shift);
        if (copy(QStringLiteral("second.bin")) == first) {
            second = first;
            break;
        }
    }
    QCOMPARE(second, first);
    follow(second, QStringLiteral("second.bin"));
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().isEmpty(), 15000);
    // Both rows, the newer on top, each with its own job's figures and destination. The
    // newer row comes with the job's last finished-transfer read, after the watcher let go.
    QTRY_COMPARE_WITH_TIMEOUT(m_completed->value().size(), 2, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_completed->row(second) && m_completed->row(second)->jobGroupInfo->bytes == 3000, 15000);
    const QList<TransferredJob> rows = m_completed->value();
    QStringList shown;
    for (const TransferredJob &row : rows) {
        const TransferredJobContent job = buildCompletedRows(row).first();
        QCOMPARE(job.engineJobId, first);
        shown.append(
            job.getDstRemotePath().section(QLatin1Char('/'), -1) + QLatin1Char(' ') + QString::number(job.totalBytes));
    }
    QCOMPARE(shown, QStringList({ QStringLiteral("second.bin 3000"), QStringLiteral("first.bin 1000") }));
    QVERIFY(rows.at(1).jobId >= CoreTransferredNotifier::kEarlierJobKeys);
}

void TestJobStatusNotifier::unconsumedFinishedPathsAreBounded()
{
    JobStatusNotifier watcher(*m_running, *m_completed, { .pollInterval = 20ms, .finishedPathLimit = 3 });
    QList<qint64> ids;
    for (int i = 0; i < 5; ++i) {
        const qint64 id = startCopy(QStringLiteral("bound/%1").arg(i), 10);
        ids.append(id);
        QCoro::waitFor(watcher.addJobStatusFetch(
            id, { QStringLiteral("/:bound/%1").arg(i) }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(watcher.followedJobIds().isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!watcher.isPolling(), 15000);
    // No tab consumed them: only the newest three are kept, numbered in publishing order.
    const QList<FinishedPath> kept = watcher.value();
    QCOMPARE(kept.size(), 3);
    QCOMPARE(watcher.lastSequence(), quint64(5));
    QCOMPARE(kept.last().sequence, quint64(5));
    QCOMPARE(kept.first().sequence, quint64(3));

    // removePath removes every copy of an entry.
    watcher.removePath(kept.first().path);
    QCOMPARE(watcher.value().size(), 2);
}

void TestJobStatusNotifier::droppedStatisticsGroupsKeepTheirFigures()
{
    // An engine elsewhere keeps the statistics of few jobs and drops the oldest: asked
    // again, a dropped group answers as a new, empty one while its job runs on.
    RealEngine engine;
    QVERIFY2(engine.start({ .extraArgs = { QStringLiteral("--max-stats-groups=8") } }), qPrintable(engine.error()));
    engine.select();
    engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "500k" } });
    const int kJobs = 24;
    const int size = 60 * 1024;
    const QHash<qint64, QString> targets = startCopies(engine, QStringLiteral("groups"), kJobs, size, false);
    QCOMPARE(targets.size(), kJobs);
    // Every figure a running row showed, job by job: none may fall back.
    QHash<qint64, StatsItem> lastShown;
    QStringList fellBack;
    connect(m_running.get(), &JobStatsByJobIdNotifier::changed, this, [&] {
        for (const JobStatsItemJobId &row : m_running->value()) {
            const StatsItem &now = row.stats;
            const auto last = lastShown.constFind(row.jobId);
            if (last != lastShown.cend()
                && (now.bytes.value_or(0) < last->bytes.value_or(0)
                    || now.totalBytes.value_or(0) < last->totalBytes.value_or(0)
                    || now.transfers.value_or(0) < last->transfers.value_or(0)))
                fellBack.append(QStringLiteral("job %1: %2 of %3 bytes after %4 of %5")
                                    .arg(row.jobId)
                                    .arg(now.bytes.value_or(0))
                                    .arg(now.totalBytes.value_or(0))
                                    .arg(last->bytes.value_or(0))
                                    .arg(last->totalBytes.value_or(0)));
            lastShown.insert(row.jobId, now);
        }
    });
    for (auto it = targets.cbegin(); it != targets.cend(); ++it)
        QCoro::waitFor(m_watcher->addJobStatusFetch(
            it.key(), { QStringLiteral("/:copies") }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().isEmpty(), 60000);
    QVERIFY2(fellBack.isEmpty(), qPrintable(fellBack.join(QStringLiteral("; "))));

    // Every job reaches Completed as the success it was, also those whose transfers the
    // engine no longer holds (a group dropped before it was first asked showed nothing).
    everyCopyCompleted(targets, size, false);
}

void TestJobStatusNotifier::moreThanAThousandJobsKeepTrueFigures()
{
    // As the embedded engine runs: with room for the statistics of ten thousand jobs.
    RealEngine engine;
    QVERIFY2(engine.start({ .extraArgs = { QStringLiteral("--max-stats-groups=10000") } }), qPrintable(engine.error()));
    engine.select();
    // Slow enough that every job runs for a while after all of them are started: the
    // 150 MB of all jobs share 8 MB/s.
    engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "8M" } });
    const int kJobs = 1200;
    const int size = 128 * 1024;
    // A row's figures are the job's own: its file's size once known, never more, never back.
    QHash<qint64, StatsItem> lastShown;
    QSet<qint64> sized;
    QStringList untrue;
    connect(m_running.get(), &JobStatsByJobIdNotifier::rowsChanged, this, [&](const JobListChange &change) {
        for (const qint64 id : change.jobIds) {
            const JobStatsItemJobId *row = m_running->row(id);
            if (!row)
                continue;
            const StatsItem &now = row->stats;
            const qint64 total = now.totalBytes.value_or(0);
            const auto last = lastShown.constFind(id);
            if (total > size || now.bytes.value_or(0) > size
                || (last != lastShown.cend()
                    && (total < last->totalBytes.value_or(0) || now.bytes.value_or(0) < last->bytes.value_or(0))))
                untrue.append(
                    QStringLiteral("job %1: %2 of %3 bytes, file %4")
                        .arg(id)
                        .arg(now.bytes.value_or(0))
                        .arg(total)
                        .arg(now.transferring && !now.transferring->isEmpty() ? now.transferring->first().toString()
                                                                              : QStringLiteral("none")));
            if (total == size)
                sized.insert(id);
            lastShown.insert(id, now);
        }
    });
    const QHash<qint64, QString> targets = startCopies(engine, QStringLiteral("thousands"), kJobs, size, true);
    QCOMPARE(targets.size(), kJobs);
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().isEmpty(), 180000);
    // Every job showed its file's size while it ran.
    QCOMPARE(sized.size(), kJobs);
    QVERIFY2(untrue.isEmpty(), qPrintable(untrue.mid(0, 10).join(QStringLiteral("; "))));
    everyCopyCompleted(targets, size, true);
}

void TestJobStatusNotifier::aReadCountedTwiceByTheEngineStaysOutOfTheRow()
{
    // What a loaded engine answered for one 128 KB copy: its total read the file's progress
    // before a 32 KB read and its bytes after it, and came to 160 KB. The real engine gives
    // such an answer only when a read lands between its two readings.
    FakeEngine fake;
    QVERIFY(fake.listen());
    const int size = 128 * 1024;
    const auto answer = [](int bytes, int total) {
        return QStringLiteral(R"({"elapsedTime":%1,"bytes":%2,"transfers":0,"totalBytes":%3,"totalTransfers":1,)"
                              R"("errors":0,"transferring":[{"name":"f.bin","size":131072,"bytes":%2}]})")
            .arg(1.0 + bytes / 131072.0)
            .arg(bytes)
            .arg(total)
            .toUtf8();
    };
    fake.script(QStringLiteral("core/stats"), 200, answer(32768, size));
    fake.script(QStringLiteral("core/stats"), 200, answer(65536, size + 32768));
    fake.script(QStringLiteral("core/stats"), 200, answer(98304, size));
    fake.script(QStringLiteral("core/stats"), 200,
        R"({"elapsedTime":2.1,"bytes":131072,"transfers":1,"totalBytes":131072,"totalTransfers":1,"errors":0})");
    fake.select();
    const qint64 id = 5;
    const auto group = std::make_shared<JobGroupInfo>();
    group->groupName = jobGroupName(id);
    group->jobGroupType = JobGroupType::copy;
    m_running->addActiveJobId(id);
    QList<QList<qint64>> shown;
    for (int i = 0; i < 4; ++i) {
        QCoro::waitFor(m_running->fetchJobStatusById(id, group));
        const StatsItem &stats = m_running->row(id)->stats;
        shown.append({ stats.bytes.value_or(0), stats.totalBytes.value_or(0) });
    }
    const QList<QList<qint64>> expected { { 32768, size }, { 65536, size }, { 98304, size }, { size, size } };
    QCOMPARE(shown, expected);
    QCOMPARE(group->figures.endedLives(), 0);
    QCoro::waitFor(m_running->removeFetchJobStatusById(id));
}

void TestJobStatusNotifier::smallGroupLimitKeepsEveryJobsFigures()
{
    // The engine keeps the statistics of 50 jobs and drops the oldest group while its job
    // runs: the big copy's, once 50 small copies have come after it. The copies go four at
    // a time, as the file operations' queue sends them.
    RealEngine engine;
    QVERIFY2(engine.start({ .extraArgs = { QStringLiteral("--max-stats-groups=50") } }), qPrintable(engine.error()));
    engine.select();
    engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "4M" } });
    const int bigSize = 24 * 1024 * 1024;
    const QString bigSrc = engine.dataDir() + QStringLiteral("/limit/big/src.bin");
    const QString bigDst = engine.dataDir() + QStringLiteral("/limit/big/dst.bin");
    writeFile(bigSrc, QByteArray(bigSize, 'b'));
    const qint64 big = QCoro::waitFor(
        API::copyFileJob(QStringLiteral("/"), bigSrc, QStringLiteral("/"), bigDst, JobGroupType::copy));
    QVERIFY(big > 0);
    QCoro::waitFor(m_watcher->addJobStatusFetch(
        big, { QStringLiteral("/:limit/big") }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));

    // A row's figures are its job's own: never more than its file, never back.
    QHash<qint64, qint64> sizeOf { { big, bigSize } };
    QHash<qint64, StatsItem> lastShown;
    QStringList untrue;
    // The big row once the engine gives no figures of its file any more.
    std::optional<JobStatsItemJobId> unseen;
    bool unseenMoved = false;
    connect(m_running.get(), &JobStatsByJobIdNotifier::rowsChanged, this, [&](const JobListChange &change) {
        for (const qint64 id : change.jobIds) {
            const JobStatsItemJobId *row = m_running->row(id);
            if (!row || !sizeOf.contains(id))
                continue;
            if (id == big && !row->unseenFiles.isEmpty()) {
                unseenMoved = unseenMoved || (unseen && row->stats.bytes != unseen->stats.bytes);
                if (!unseen)
                    unseen = *row;
            }
            const StatsItem &now = row->stats;
            const qint64 size = sizeOf.value(id);
            const auto last = lastShown.constFind(id);
            if (now.totalBytes.value_or(0) > size || now.bytes.value_or(0) > size || now.transfers.value_or(0) > 1
                || (last != lastShown.cend()
                    && (now.bytes.value_or(0) < last->bytes.value_or(0)
                        || now.transfers.value_or(0) < last->transfers.value_or(0))))
                untrue.append(QStringLiteral("job %1: %2 of %3 bytes, %4 files")
                                  .arg(id)
                                  .arg(now.bytes.value_or(0))
                                  .arg(now.totalBytes.value_or(0))
                                  .arg(now.transfers.value_or(0)));
            lastShown.insert(id, now);
        }
    });

    const int kSmall = 200;
    const int smallSize = 32 * 1024;
    QHash<qint64, QString> small;
    for (int i = 0; i < kSmall; ++i) {
        // Four in flight, the big copy among them.
        QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().size() < 4, 30000);
        const QString src = engine.dataDir() + QStringLiteral("/limit/src/f%1.bin").arg(i);
        const QString dst = engine.dataDir() + QStringLiteral("/limit/dst/f%1.bin").arg(i);
        writeFile(src, QByteArray(smallSize, char('a' + i % 26)));
        const qint64 id
            = QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), src, QStringLiteral("/"), dst, JobGroupType::copy));
        QVERIFY(id > 0);
        small.insert(id, dst);
        sizeOf.insert(id, smallSize);
        QCoro::waitFor(m_watcher->addJobStatusFetch(
            id, { QStringLiteral("/:limit/dst") }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().isEmpty(), 120000);
    QVERIFY2(untrue.isEmpty(), qPrintable(untrue.mid(0, 10).join(QStringLiteral("; "))));

    // The big copy's group was dropped while it ran, and its file arrived whole all the same.
    const JobGroupInfoPtr info = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(big));
    QVERIFY(info->figures.endedLives() >= 1);
    QCOMPARE(readFile(bigDst).size(), bigSize);
    // While it ran unseen, its row said so instead of standing at its last figures as if
    // they moved: no speed, no share, no progress bar, and why.
    QVERIFY(unseen);
    QCOMPARE(unseen->unseenFiles.size(), 1);
    QVERIFY(!unseenMoved);
    TransferringTableModel shown(localizationProvider().value());
    shown.setEntries({ *unseen });
    QCOMPARE(shown.rowCount(), 2); // the job and its file
    const QString why = localizationProvider().value()->figuresNotAvailableWhileRunning();
    for (int row = 0; row < shown.rowCount(); ++row) {
        const auto cell = [&](int column, int role) { return shown.data(shown.index(row, column), role); };
        QCOMPARE(cell(TransferringTableModel::timeLeftColumn, Qt::DisplayRole).toString(), why);
        QCOMPARE(cell(TransferringTableModel::speedColumn, Qt::DisplayRole).toString(), QString());
        QCOMPARE(cell(TransferringTableModel::percentageColumn, Qt::DisplayRole).toString(), QString());
        QVERIFY(!cell(TransferringTableModel::progressColumn, ProgressRole).isValid());
        QCOMPARE(cell(TransferringTableModel::sourceColumn, Qt::ToolTipRole).toString(), why);
    }
    small.insert(big, bigDst);
    for (auto it = small.cbegin(); it != small.cend(); ++it) {
        QTRY_VERIFY_WITH_TIMEOUT(m_completed->row(it.key()), 15000);
        const TransferredJobContent job = buildCompletedRows(*m_completed->row(it.key())).first();
        const qint64 size = sizeOf.value(it.key());
        QCOMPARE(job.statusText(), QStringLiteral("Success"));
        QCOMPARE(job.getFiles(), QStringLiteral("1/1"));
        QCOMPARE(job.totalBytes, size);
        QCOMPARE(readFile(it.value()).size(), size);
    }
    // The file that arrived unseen is listed as it arrived.
    const QList<TransferredItem> bigItems = m_completed->row(big)->items;
    QCOMPARE(bigItems.size(), 1);
    QCOMPARE(bigItems.first().bytes, std::optional<qint64>(bigSize));
}

void TestJobStatusNotifier::cancelledLimitedCopyShowsWhatArrived()
{
    slow("1M");
    const int size = 20 * 1024 * 1024;
    const qint64 id = startCopy(QStringLiteral("cancelled"), size);
    QVERIFY(id > 0);
    QCoro::waitFor(m_watcher->addJobStatusFetch(
        id, { QStringLiteral("/:cancelled") }, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/")));
    const JobGroupInfoPtr info = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(id));
    QTRY_VERIFY_WITH_TIMEOUT(info->bytes >= 2 * 1024 * 1024, 15000);
    QVERIFY(QCoro::waitFor(API::cancelJob(id)));
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_completed->row(id), 15000);
    const TransferredJobContent job = buildCompletedRows(*m_completed->row(id)).first();
    QCOMPARE(job.statusText(), QStringLiteral("Error"));
    // What moved before the stop, under the 1 MB/s limit: not the file's 20 MB, and never
    // faster than the limit.
    QVERIFY2(job.totalBytes >= 2 * 1024 * 1024 && job.totalBytes < size / 2, qPrintable(job.displaySize()));
    QCOMPARE(job.totalBytes, info->bytes);
    QVERIFY2(job.speed > 0 && job.speed < 1.5 * 1024 * 1024, qPrintable(job.displaySpeed()));
    QCOMPARE(job.files, 0);
}

void TestJobStatusNotifier::folderThatCannotBeReadEndsAsError()
{
    // A subfolder the engine cannot list: run as root, the engine is kept from reading past
    // the folder's permissions, as any other user's engine is.
    RealEngine engine;
    QVERIFY2(engine.start({ .launcher = RealEngine::withoutReadOverride() }), qPrintable(engine.error()));
    engine.select();
    const QString src = engine.dataDir() + QStringLiteral("/locked/src");
    writeFile(src + QStringLiteral("/a.txt"), "readable");
    writeFile(src + QStringLiteral("/sub/b.txt"), "locked away");
    QVERIFY(QFile::setPermissions(src + QStringLiteral("/sub"), QFileDevice::Permissions()));
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(
            src + QStringLiteral("/sub"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    const QString dst = engine.dataDir() + QStringLiteral("/locked/dst");
    const qint64 id = QCoro::waitFor(API::syncCopyJob(src, dst, JobGroupType::copy));
    QVERIFY(id > 0);
    QCoro::waitFor(m_watcher->addJobStatusFetch(id, { QStringLiteral("/:locked") }, dst, JobGroupType::copy, src));
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_completed->row(id), 15000);
    // The engine calls the job a success; its group counted the folder it could not read.
    const JobGroupInfoPtr info = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(id));
    QVERIFY(info->finishedWithSuccess());
    QCOMPARE(info->errors, qint64(1));
    const TransferredJobContent job = buildCompletedRows(*m_completed->row(id)).first();
    QCOMPARE(job.statusText(), QStringLiteral("Error"));
    QVERIFY2(job.statusToolTip().contains(QStringLiteral("permission denied")), qPrintable(job.statusToolTip()));
    QCOMPARE(readFile(dst + QStringLiteral("/a.txt")), QByteArray("readable"));
    QVERIFY(!QFileInfo::exists(dst + QStringLiteral("/sub/b.txt")));
}

QTEST_GUILESS_MAIN(TestJobStatusNotifier)
#include "tst_job_status_notifier.moc"
