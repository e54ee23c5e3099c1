// ctest-labels: gui;engine
// The job runner against Debian's real engine on local folders: runs copy what the job
// says (files checked on disk), each started run opens a "running" history row that the
// watcher's completion closes with its result and counters; failures end as "error",
// and a failed bidirectional run raises the alert without being run a second time. Two-way
// runs keep the deletion limit on 1.60 (whose rc call ignores it): under it deletions cross
// over, over it the run stops with the engine's reason and offers force, never a resync.
#include "controller/api.h"
#include "controller/job_runner.h"
#include "controller/provider/alert_notifier.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/job_group_info.h"
#include "support/counting_proxy.h"
#include "support/real_engine.h"
#include "support/sync_job_fixture.h"
#include "util/engine_paths.h"
#include "view/components/dialog_overlay.h"
#include "view/jobs/run_sync_dialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace syncFixture;

namespace
{

// Passed to the watcher built in init(), so a finished engine job is noticed within tens of
// milliseconds and the tests that wait on runFinished stay short.
const JobWatchTiming kFast { .pollInterval = 40ms };

// What one runFinished signal carried. Both ids at 0 mean that no such signal was seen, which is
// what runAndWait() returns when a run is refused or times out.
struct FinishedRun {
    qint64 jobId = 0;
    qint64 engineJobId = 0;
    History row;
};

// A null root and a missing label both give an empty string, so a dialog that did not open shows
// up as a failed comparison and not as a crash.
QString labelText(QWidget *root, const char *name)
{
    auto *label = root ? root->findChild<QLabel *>(QLatin1String(name)) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

// The engine, the proxy and the database folder serve the whole test case, while the notifiers,
// the watcher, the runner and the window are rebuilt for each test function and data row. A
// typical test writes files, stores a job, starts it through the runner and waits for the watcher
// to report the end. It then checks the files on disk, the history row, the job group, the alert
// and, in some tests, the proxy's request counts.
class TestJobRunner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void oneWayRunCopiesWhatTheJobAllows();
    void unsavedJobRecordsItsRunUnderMinusOne();
    void runWithoutSourceClosesAsError();
    void parentWithTwoChildrenStartsThreeAndShowsOneNotice();
    void unusableJobStartsNothing_data();
    void unusableJobStartsNothing();
    void bidirectionalResyncThenNormalRun();
    void failedBisyncAlertsOnceWithoutARerun();
    void twoWayDeletionsUnderTheLimitCarryOver();
    void twoWayOverTheLimitStopsAndOffersForce();
    void twoWayFormFollowsTheRecordedVersion_data();
    void twoWayFormFollowsTheRecordedVersion();
    void collectRunResultReadsErrorLines_data();
    void collectRunResultReadsErrorLines();

private:
    // Gives a path below the engine's data folder and creates nothing; the name may hold
    // subfolders, as in "src/sub/b.txt".
    QString dir(const QString &name) const { return m_engine.dataDir() + QLatin1Char('/') + name; }
    JobRunnerEnvironment environment();
    // Runs the job and waits for its row to close.
    FinishedRun runAndWait(const Job &job, bool withResync = false);
    // Takes a copy, so the caller's job keeps its old id until the returned one is assigned to it.
    qint64 store(Job job);

    // Read through a lambda at the moment the runner asks, so a test may change it after init()
    // has already built the runner.
    QString m_engineVersion; // the version the test connection "recorded"
    QTemporaryDir m_dbDir;
    RealEngine m_engine;
    std::unique_ptr<CountingProxyThread> m_proxy;
    std::unique_ptr<JobStatsByJobIdNotifier> m_running;
    std::unique_ptr<CoreTransferredNotifier> m_completed;
    std::unique_ptr<JobStatusNotifier> m_watcher;
    std::unique_ptr<AlertNotifier> m_alert;
    std::unique_ptr<JobRunner> m_runner;
    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<SettingsState> m_settings;
};

// The order matters: the engine has to be up before the proxy is built on its port, and the proxy
// before the connection can name the proxy's port.
void TestJobRunner::initTestCase()
{
    Database::instance().setFolder(m_dbDir.path());
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    // Every request goes through the counter, so a test can tell what was sent.
    m_proxy = std::make_unique<CountingProxyThread>(m_engine.port());
    ConnectionInfo::Fields fields;
    fields.displayName = QStringLiteral("counted");
    // The connection names the proxy's port, not the engine's. Connecting straight to the engine
    // would leave the request counts unchanged, and the tests that compare them would prove
    // nothing.
    fields.remoteAddress = QStringLiteral("http://127.0.0.1:%1").arg(m_proxy->proxy().port());
    fields.userName = m_engine.user();
    fields.password = m_engine.password();
    fields.os = QStringLiteral("linux");
    SelectedConnection::instance().set(ConnectionInfo(fields));
    API::updateConnectionInfo();
}

// Qt Test calls this before each test function and again before each data row. The folders start
// empty, but the database and the engine process carry over, so job rows and the engine's own
// state from earlier tests are still there.
void TestJobRunner::init()
{
    m_engineVersion = QStringLiteral("v1.60.1-DEV");
    m_running = std::make_unique<JobStatsByJobIdNotifier>();
    m_completed = std::make_unique<CoreTransferredNotifier>();
    // The watcher takes the two notifiers by reference, so they have to exist first.
    m_watcher = std::make_unique<JobStatusNotifier>(*m_running, *m_completed, kFast);
    m_alert = std::make_unique<AlertNotifier>();
    m_settings = std::make_shared<SettingsState>();
    // environment() takes the raw pointers of the watcher and the alert at this moment. Building
    // the runner before them would hand it null pointers.
    m_runner = std::make_unique<JobRunner>(environment());
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    for (const QString &name : { QStringLiteral("src"), QStringLiteral("dst") }) {
        // The result is ignored because the folder may not exist yet; the mkpath() check on the
        // next line is the one that counts.
        QDir(dir(name)).removeRecursively();
        QVERIFY(QDir().mkpath(dir(name)));
    }
}

// Users go before what they use: the runner holds raw pointers to the watcher and the alert, and
// the watcher was built on the two notifiers. The settings stay until the next init() replaces
// them.
void TestJobRunner::cleanup()
{
    m_window.reset();
    m_runner.reset();
    m_watcher.reset();
    m_completed.reset();
    m_running.reset();
    m_alert.reset();
}

// The watcher and the alert are lent as raw pointers and must outlive the runner. Settings and
// engine version are callbacks instead, so the runner sees the values of the moment it asks.
JobRunnerEnvironment TestJobRunner::environment()
{
    JobRunnerEnvironment env;
    env.watcher = m_watcher.get();
    // Hands out the same shared object each time, so a test that changes a field of m_settings
    // changes what the runner reads.
    env.settings = [this] { return SettingsStatePtr(m_settings); };
    env.alert = m_alert.get();
    env.fsString = [](const QString &remote, const QString &path) {
        return enginePaths::makeFsString(remote, path, QStringLiteral("linux"), { QStringLiteral("/") });
    };
    env.engineVersion = [this] { return m_engineVersion; };
    return env;
}

// Blocks until the insert coroutine is done, while still running the event loop.
qint64 TestJobRunner::store(Job job)
{
    return QCoro::waitFor(Job::insert(std::move(job)));
}

// Turns the runner's signals into a blocking call. It takes the first runFinished that arrives
// without checking whose it is, so it suits tests with one run in flight.
FinishedRun TestJobRunner::runAndWait(const Job &job, bool withResync)
{
    FinishedRun out;
    bool done = false;
    // Connected before the run starts, so that even a very quick end is caught.
    const QMetaObject::Connection c = connect(
        m_runner.get(), &JobRunner::runFinished, this, [&](qint64 jobId, qint64 engineJobId, const History &row) {
            out = { jobId, engineJobId, row };
            done = true;
        });
    bool refused = false;
    const QMetaObject::Connection r
        = connect(m_runner.get(), &JobRunner::runRefused, this, [&refused] { refused = true; });
    if (!m_runner->runSync(job, withResync))
        return out;
    QDeadlineTimer deadline(60000);
    // qWait() keeps the event loop turning, which the watcher's polling and the signals depend on;
    // a plain sleep would stall the run it waits for. The deadline of 60 s turns a hang into a
    // result with zero ids, on which the caller's comparisons fail.
    while (!done && !refused && !deadline.hasExpired())
        QTest::qWait(20);
    // Both lambdas write to locals of this function, and a later run in the same test emits from
    // the same runner, so these connections must not outlast the call.
    disconnect(c);
    disconnect(r);
    return out;
}

// Each source file tests one rule, and two of them pass: a.txt with 1000 bytes and sub/b.txt with
// 2000. That gives the 2 files and 3000 bytes expected in the history row; the removal of
// stale.txt adds nothing to either counter.
void TestJobRunner::oneWayRunCopiesWhatTheJobAllows()
{
    const QDateTime now = QDateTime::currentDateTime();
    writeFile(dir("src/a.txt"), 1000);
    writeFile(dir("src/sub/b.txt"), 2000);
    writeFile(dir("src/big.bin"), 3 * 1024 * 1024); // over the 2 MB limit
    writeFile(dir("src/skip.tmp"), 10); // excluded
    writeFile(dir("src/cache/x.txt"), 10); // excluded folder
    // Three days are 72 hours, well past the limit of 36 hours that "1d12h" stands for.
    writeFile(dir("src/old.txt"), 10, now.addDays(-3)); // older than 1d12h
    writeFile(dir("dst/stale.txt"), 5); // not in the source: a sync removes it

    SyncJobConfig config;
    config.maxSize = QStringLiteral("2");
    config.maxSizeEnabled = true;
    config.maxAge = QStringLiteral("1d12h"); // refused by rclone 1.60 as typed
    config.maxAgeEnabled = true;
    // The value is set but its enabled flag is not. If the runner used it anyway, sub/b.txt would
    // be missing from the destination.
    config.maxDepth = QStringLiteral("1"); // off: sub/b.txt still goes
    config.excludeRulesEnabled = { QStringLiteral("*.tmp"), QStringLiteral("cache/**") };
    Job job = localJob(QStringLiteral("docs"), dir("src"), dir("dst"), config);
    const qint64 id = store(job);
    job.id = id;

    QSignalSpy started(m_runner.get(), &JobRunner::runStarted);
    bool wasRunning = false;
    // Reads the history row from inside the signal, which shows that the row is already stored as
    // "running" when runStarted is emitted. The check for 'T' tells an ISO timestamp from one with
    // a space between date and time.
    connect(m_runner.get(), &JobRunner::runStarted, this, [&](qint64, qint64, qint64 historyId) {
        const std::optional<History> row = QCoro::waitFor(History::getHistory(historyId));
        wasRunning = row && row->status.value() == QStringLiteral("running") && row->jobId.value() == id
            && row->startTime.value().value_or(QString()).contains(QLatin1Char('T'));
    });
    const FinishedRun run = runAndWait(job);
    QCOMPARE(started.size(), 1);
    QVERIFY(wasRunning);

    QCOMPARE(filesUnder(dir("dst")), QStringList({ "a.txt", "sub/b.txt" }));
    QCOMPARE(run.jobId, id);
    QCOMPARE(run.row.status.value(), QStringLiteral("completed"));
    QCOMPARE(run.row.numFiles.value(), 2);
    QCOMPARE(run.row.numBytes.value(), 3000);
    QVERIFY(run.row.elapsedTime.value().has_value());
    const JobGroupInfoPtr group = getJobGroupInfo(jobGroupName(run.engineJobId));
    QVERIFY(group);
    QCOMPARE(group->jobManagerJobId, std::optional<qint64>(id));
    QCOMPARE(group->jobGroupType, JobGroupType::sync);
    QCOMPARE(group->visible, true);
    // Read again from the database, because the local job is a copy that does not receive the time
    // of the run.
    const Job stored = QCoro::waitFor(Job::get(id));
    QVERIFY(!stored.lastExecution.valueOr(QString()).isEmpty());
    QCOMPARE(m_alert->value().show, false);
}

// A job with id -1 has no row of its own, yet its run is still recorded: the history row carries
// -1, while the job group carries no job id at all.
void TestJobRunner::unsavedJobRecordsItsRunUnderMinusOne()
{
    writeFile(dir("src/a.txt"), 10);
    // Turns the group's visible flag off; the one-way test above leaves the default settings and
    // expects the flag to be true.
    m_settings->showSyncJobs = false;
    Job job = localJob(QStringLiteral("editor run"), dir("src"), dir("dst"), SyncJobConfig {});
    job.id = -1;
    const FinishedRun run = runAndWait(job);
    QCOMPARE(run.jobId, -1);
    QCOMPARE(run.row.jobId.value(), -1);
    QCOMPARE(run.row.status.value(), QStringLiteral("completed"));
    QCOMPARE(filesUnder(dir("dst")), QStringList { "a.txt" });
    const JobGroupInfoPtr group = getJobGroupInfo(jobGroupName(run.engineJobId));
    QVERIFY(group);
    QCOMPARE(group->visible, false);
    QCOMPARE(group->jobManagerJobId, std::nullopt);
}

// The run does start, since its history row is opened and closed; the failure comes from the
// engine afterwards. This differs from an unusable configuration, which is stopped before anything
// is sent.
void TestJobRunner::runWithoutSourceClosesAsError()
{
    Job job = localJob(QStringLiteral("gone"), dir("no-such-folder"), dir("dst"), SyncJobConfig {});
    job.id = store(job);
    const FinishedRun run = runAndWait(job);
    // Debian's engine counts no error in the statistics for this; the job's status says it.
    QCOMPARE(run.row.status.value(), QStringLiteral("error"));
    QCOMPARE(run.row.numFiles.value(), 0);
    // A one-way run raises no alert.
    QCOMPARE(m_alert->value().show, false);
}

// Parent and children share the source and the name but write to separate folders, so each folder
// shows whether its own run took place.
void TestJobRunner::parentWithTwoChildrenStartsThreeAndShowsOneNotice()
{
    writeFile(dir("src/a.txt"), 10);
    const SyncJobConfig config;
    Job parent = localJob(QStringLiteral("fan out"), dir("src"), dir("dst/one"), config);
    parent.id = store(parent);
    QList<Job> children;
    for (const char *name : { "dst/two", "dst/three" }) {
        Job child = localJob(QStringLiteral("fan out"), dir("src"), dir(QLatin1String(name)), config);
        // The child flag and the parent's id are stored as text, hence the string "true" and the
        // number conversion on the next line.
        child.isChildJob = QStringLiteral("true");
        child.parentId = QString::number(*parent.id.value());
        child.id = store(child);
        children.append(child);
    }
    QList<FinishedRun> finished;
    connect(m_runner.get(), &JobRunner::runFinished, this, [&](qint64 jobId, qint64 engineJobId, const History &row) {
        finished.append({ jobId, engineJobId, row });
    });
    QPointer<DialogOverlay> notice = runSyncAndShowDialog(m_window.get(), *m_runner, parent, children);
    QVERIFY(notice);
    QCOMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);
    QCOMPARE(labelText(notice, "alertTitle"), QStringLiteral("Job started"));
    QCOMPARE(labelText(notice, "alertMessage"), QStringLiteral("Job fan out started."));
    // The runs may end in any order, so the test waits for the count and sorts the ids before
    // comparing them. The expected list is in order of insertion, parent first.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 60000);
    for (const char *name : { "dst/one", "dst/two", "dst/three" })
        QCOMPARE(filesUnder(dir(QLatin1String(name))), QStringList { "a.txt" });
    QList<qint64> jobIds;
    for (const FinishedRun &run : std::as_const(finished)) {
        jobIds.append(run.jobId);
        QCOMPARE(run.row.status.value(), QStringLiteral("completed"));
    }
    std::sort(jobIds.begin(), jobIds.end());
    QCOMPARE(jobIds, QList<qint64>({ *parent.id.value(), *children[0].id.value(), *children[1].id.value() }));
    // Checked again after the runs have ended: their completion must not open a second dialog.
    QCOMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);
}

// childBroken picks the job that gets the bad configuration: the parent, or the second child
// behind a good parent and a good first child. The message has to match in full.
void TestJobRunner::unusableJobStartsNothing_data()
{
    QTest::addColumn<QString>("configJson");
    QTest::addColumn<bool>("childBroken"); // the parent is fine, its second child is not
    QTest::addColumn<QString>("message");

    SyncJobConfig badAge;
    badAge.maxAge = QStringLiteral("3 weeks");
    badAge.maxAgeEnabled = true;
    QTest::newRow("maximum age that is no duration")
        << badAge.toConfigJson() << false
        << "The maximum age \"3 weeks\" is no duration: use whole numbers followed by y, d, h, m or s, such as 30d or "
           "12h30m.";
    // An empty object is valid JSON and gets past the parser, so this row reaches the check for
    // required keys; the "[1]" row below fails one step earlier, on the type of the top-level
    // value.
    QTest::newRow("no createEmptyDir") << "{}" << false << "configJson: 'createEmptyDir' is missing";
    QTest::newRow("not an object") << "[1]" << true << "configJson: not a JSON object but array";
}

// Shows that the whole family is checked before the first run starts. In the "not an object" row
// the parent and the first child could run, yet no request leaves and no file is copied because
// the second child is broken.
void TestJobRunner::unusableJobStartsNothing()
{
    QFETCH(QString, configJson);
    QFETCH(bool, childBroken);
    QFETCH(QString, message);
    writeFile(dir("src/a.txt"), 10);
    Job parent = localJob(QStringLiteral("bad"), dir("src"), dir("dst/one"), SyncJobConfig {});
    parent.id = 1;
    // Both children are copied while the parent's configuration is still good. Copying them after
    // the parent is given the broken one would spoil the good child as well.
    Job good = parent;
    good.dstPath = dir("dst/two");
    Job broken = parent;
    broken.dstPath = dir("dst/three");
    broken.configJson = configJson;
    if (!childBroken)
        parent.configJson = configJson;
    // Counts requests of every kind, so the comparison below also catches a run that was sent to
    // the engine and then failed.
    const qint64 before = m_proxy->proxy().requests();
    QSignalSpy started(m_runner.get(), &JobRunner::runStarted);
    QPointer<DialogOverlay> notice = runSyncAndShowDialog(m_window.get(), *m_runner, parent, { good, broken });
    // No notice is returned, but the window still holds one dialog, the error, which is why it is
    // looked up through openOn().
    QVERIFY(!notice);
    const QList<DialogOverlay *> open = DialogOverlay::openOn(m_window.get());
    QCOMPARE(open.size(), 1);
    QCOMPARE(labelText(open.first(), "alertTitle"), QStringLiteral("Error"));
    QCOMPARE(labelText(open.first(), "alertMessage"), message);
    // Gives a start that was merely delayed time to show up; 200 ms is five of the watcher's
    // polling intervals.
    QTest::qWait(200);
    QCOMPARE(started.size(), 0);
    QCOMPARE(m_proxy->proxy().requests(), before);
    QCOMPARE(filesUnder(dir("dst")), QStringList());
}

// The resync gives both sides the union of their files, three from the source and one from the
// destination, and leaves the listings that the second, normal run compares against. That run then
// carries one new file each way, which makes six.
void TestJobRunner::bidirectionalResyncThenNormalRun()
{
    writeFile(dir("src/left.txt"), 100);
    writeFile(dir("src/keep1.txt"), 100);
    writeFile(dir("src/keep2.txt"), 100);
    writeFile(dir("dst/right.txt"), 200);
    SyncJobConfig config;
    // The direction is set in the configuration and again as the job's type in the call below; the
    // two-way tests set both.
    config.syncDirection = 1;
    Job job = localJob(QStringLiteral("both ways"), dir("src"), dir("dst"), config, Job::kBidirectionalSync);
    job.id = store(job);

    // A fresh pair needs a resync first; the caller asks for it.
    const FinishedRun first = runAndWait(job, true);
    QCOMPARE(first.row.status.value(), QStringLiteral("completed"));
    const QStringList all { "keep1.txt", "keep2.txt", "left.txt", "right.txt" };
    QCOMPARE(filesUnder(dir("src")), all);
    QCOMPARE(filesUnder(dir("dst")), all);

    // New files on both sides.
    writeFile(dir("dst/new.txt"), 10);
    writeFile(dir("src/also.txt"), 20);
    const FinishedRun second = runAndWait(job);
    QCOMPARE(second.row.status.value(), QStringLiteral("completed"));
    const QStringList after { "also.txt", "keep1.txt", "keep2.txt", "left.txt", "new.txt", "right.txt" };
    QCOMPARE(filesUnder(dir("src")), after);
    QCOMPARE(filesUnder(dir("dst")), after);
    QCOMPARE(m_alert->value().show, false);
}

void TestJobRunner::failedBisyncAlertsOnceWithoutARerun()
{
    writeFile(dir("src/left.txt"), 100);
    // A destination of its own, because bisync keeps its listings per pair of paths and init()
    // does not clear them. The plain src and dst pair may already be known from an earlier test,
    // and the run would then not fail for want of a resync.
    QVERIFY(QDir().mkpath(dir("dst/fresh")));
    SyncJobConfig config;
    config.syncDirection = 1;
    // A pair bisync never saw, without resync: the engine refuses to guess.
    Job job = localJob(QStringLiteral("first time"), dir("src"), dir("dst/fresh"), config, Job::kBidirectionalSync);
    job.id = store(job);
    const QHash<QString, qint64> before = m_proxy->proxy().byEndpoint();
    const FinishedRun run = runAndWait(job);
    QCOMPARE(run.row.status.value(), QStringLiteral("error"));
    QTRY_VERIFY(m_alert->value().show);
    QVERIFY2(m_alert->value().message.startsWith(QStringLiteral("Error: ")), qPrintable(m_alert->value().message));
    // "Error: " is 7 characters long, so a longer message means that a reason follows the prefix.
    QVERIFY(m_alert->value().message.size() > 7);
    // The engine's reason, not its last word ("bisync aborted"); the engine asks for a
    // resync, so the alert offers one.
    QVERIFY2(m_alert->value().message.contains(QStringLiteral("Must run --resync to recover")),
        qPrintable(m_alert->value().message));
    QVERIFY(m_alert->value().offer);
    QCOMPARE(m_alert->value().offer->label, localizationProvider().value()->runWithResync());
    // One bisync ran: the error came from the job's own status, not from a second run.
    QTest::qWait(300);
    const QHash<QString, qint64> after = m_proxy->proxy().byEndpoint();
    // The difference is compared because the proxy counts across the whole test case. An endpoint
    // not yet called reads as 0, so the subtraction holds for it too.
    QCOMPARE(after.value(QStringLiteral("core/command")) - before.value(QStringLiteral("core/command")), 1);
    QCOMPARE(after.value(QStringLiteral("sync/bisync")) - before.value(QStringLiteral("sync/bisync")), 0);
    QCOMPARE(filesUnder(dir("dst/fresh")), QStringList());
}

// Starts from six equal files on both sides. After one deletion on each side, four names must
// remain everywhere, and neither deleted file may be copied back from the side that still had it.
void TestJobRunner::twoWayDeletionsUnderTheLimitCarryOver()
{
    const QStringList six { "a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt" };
    for (const QString &name : six)
        writeFile(dir("src/") + name, 100);
    SyncJobConfig config;
    config.syncDirection = 1;
    Job job = localJob(QStringLiteral("both ways"), dir("src"), dir("dst"), config, Job::kBidirectionalSync);
    job.id = store(job);
    QCOMPARE(runAndWait(job, true).row.status.value(), QStringLiteral("completed"));
    QCOMPARE(filesUnder(dir("dst")), six);

    // One deletion on each side (2 of 6, under the engine's 50 %) and an edit on the other.
    QVERIFY(QFile::remove(dir("src/a.txt")));
    QVERIFY(QFile::remove(dir("dst/b.txt")));
    // The edit differs in size, 333 against 100 bytes, and is dated a minute ahead, so it is newer
    // than the source's copy whatever the clock's resolution.
    writeFile(dir("dst/c.txt"), 333, QDateTime::currentDateTime().addSecs(60));
    const QHash<QString, qint64> before = m_proxy->proxy().byEndpoint();
    const FinishedRun run = runAndWait(job);
    QCOMPARE(run.row.status.value(), QStringLiteral("completed"));
    const QStringList left { "c.txt", "d.txt", "e.txt", "f.txt" };
    QCOMPARE(filesUnder(dir("src")), left);
    QCOMPARE(filesUnder(dir("dst")), left);
    QCOMPARE(QFileInfo(dir("src/c.txt")).size(), 333);
    // The run's own counters, from the command's log.
    QCOMPARE(run.row.numFiles.value(), 1);
    QCOMPARE(run.row.numBytes.value(), 333);
    // The command line carried it, followed by the watcher as any run.
    const QHash<QString, qint64> after = m_proxy->proxy().byEndpoint();
    QCOMPARE(after.value(QStringLiteral("core/command")) - before.value(QStringLiteral("core/command")), 1);
    QCOMPARE(after.value(QStringLiteral("sync/bisync")) - before.value(QStringLiteral("sync/bisync")), 0);
    const JobGroupInfoPtr group = getJobGroupInfo(jobGroupName(run.engineJobId));
    QVERIFY(group);
    QCOMPARE(group->jobManagerJobId, job.id.value());
    QVERIFY(group->finishedWithSuccess());
    QCOMPARE(m_alert->value().show, false);
}

// Three of four files are 75 %, over the limit of 50 %. The test follows the stopped run through
// to the forced one that the alert offers.
void TestJobRunner::twoWayOverTheLimitStopsAndOffersForce()
{
    for (const char *name : { "a.txt", "b.txt", "c.txt", "d.txt" })
        writeFile(dir("src/") + QLatin1String(name), 100);
    SyncJobConfig config;
    config.syncDirection = 1;
    Job job = localJob(QStringLiteral("guarded"), dir("src"), dir("dst"), config, Job::kBidirectionalSync);
    job.id = store(job);
    QCOMPARE(runAndWait(job, true).row.status.value(), QStringLiteral("completed"));

    // Three of four gone on the source: over the limit. An edit waits on the other side.
    for (const char *name : { "a.txt", "b.txt", "c.txt" })
        QVERIFY(QFile::remove(dir("src/") + QLatin1String(name)));
    writeFile(dir("dst/d.txt"), 333, QDateTime::currentDateTime().addSecs(60));
    const FinishedRun stopped = runAndWait(job);
    QCOMPARE(stopped.row.status.value(), QStringLiteral("error"));
    // Nothing changed on either side.
    QCOMPARE(filesUnder(dir("src")), QStringList { "d.txt" });
    QCOMPARE(QFileInfo(dir("src/d.txt")).size(), 100);
    QCOMPARE(filesUnder(dir("dst")), (QStringList { "a.txt", "b.txt", "c.txt", "d.txt" }));

    // The engine's count and side, and force offered with the files it will delete.
    const auto texts = localizationProvider().value();
    // The alert may appear slightly after runFinished, so it is waited for and not read at once.
    QTRY_VERIFY(m_alert->value().show);
    // The arguments are the files deleted, the files known before, the limit in percent and the
    // side that lost them, written with a trailing slash.
    QCOMPARE(m_alert->value().message, texts->bisyncSafetyAbort(3, 4, 50, dir("src") + QLatin1Char('/')));
    // A resync would copy the three deleted files back from the destination and so undo the user's
    // deletions.
    QVERIFY(!m_alert->value().message.contains(QStringLiteral("resync")));
    QVERIFY(m_alert->value().offer);
    QCOMPARE(m_alert->value().offer->label, texts->runWithForceDeleting(3));
    // The monitor's row says why.
    const JobGroupInfoPtr group = getJobGroupInfo(jobGroupName(stopped.engineJobId));
    QVERIFY(group && group->finalStatus);
    QVERIFY2(group->finalStatus->error.value_or(QString()).contains(QStringLiteral("too many deletes")),
        qPrintable(group->finalStatus->error.value_or(QString())));

    QString forcedStatus;
    // Connected before the offer is accepted, so the forced run's end cannot be missed. An empty
    // status stands for "not finished yet".
    connect(m_runner.get(), &JobRunner::runFinished, this,
        [&forcedStatus](qint64, qint64, const History &row) { forcedStatus = row.status.valueOr(QString()); });
    m_alert->value().offer->accept();
    QTRY_VERIFY_WITH_TIMEOUT(!forcedStatus.isEmpty(), 60000);
    QCOMPARE(forcedStatus, QStringLiteral("completed"));
    // The deletions went over, the edit came back: nothing deleted returned, nothing lost.
    QCOMPARE(filesUnder(dir("src")), QStringList { "d.txt" });
    QCOMPARE(filesUnder(dir("dst")), QStringList { "d.txt" });
    QCOMPARE(QFileInfo(dir("src/d.txt")).size(), 333);
}

// The engine is the same in each row; what changes is the version the runner is told, and with it
// the endpoint it picks. An empty version counts as unknown and takes the command form.
void TestJobRunner::twoWayFormFollowsTheRecordedVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("endpoint");
    QTest::newRow("1.60 ignores maxDelete over rc") << "v1.60.1-DEV"
                                                    << "core/command";
    QTest::newRow("1.62 too") << "v1.62.2"
                              << "core/command";
    QTest::newRow("unknown: the form that holds everywhere") << ""
                                                             << "core/command";
    QTest::newRow("1.63 fixed it") << "v1.63.0"
                                   << "sync/bisync";
}

void TestJobRunner::twoWayFormFollowsTheRecordedVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, endpoint);
    // Works although the runner already exists, since it asks for the version through the
    // callback. init() puts the default back before the next row.
    m_engineVersion = version;
    writeFile(dir("src/a.txt"), 10);
    SyncJobConfig config;
    config.syncDirection = 1;
    Job job = localJob(QStringLiteral("versions"), dir("src"), dir("dst"), config, Job::kBidirectionalSync);
    job.id = store(job);
    const QHash<QString, qint64> before = m_proxy->proxy().byEndpoint();
    // Runs with a resync because init() has just emptied both folders; the test looks at which
    // endpoint is called, not at how later changes are merged.
    QCOMPARE(runAndWait(job, true).row.status.value(), QStringLiteral("completed"));
    const QHash<QString, qint64> after = m_proxy->proxy().byEndpoint();
    QCOMPARE(after.value(endpoint) - before.value(endpoint), 1);
    QCOMPARE(filesUnder(dir("dst")), QStringList { "a.txt" });
}

// The output is a series of JSON objects, parted by line breaks in the first row and by nothing in
// the second; both must be read. An object without a level, such as the closing {}, counts as no
// error.
void TestJobRunner::collectRunResultReadsErrorLines_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QStringList>("details");
    QTest::newRow("two error lines among others") << R"({"level":"warning","msg":"w"}
{"level":"error","msg":"first"}
{"level":"info","msg":"i"}
{"level":"error","msg":"second"}
{})" << true << QStringList { "first", "second" };
    QTest::newRow("no error") << R"({"level":"warning","msg":"w"}{})" << false << QStringList();
    // What was read before the broken part is kept, so the result is still an error with "kept" in
    // it, while the valid object after the break is dropped.
    QTest::newRow("a part that is no JSON ends the reading")
        << R"({"level":"error","msg":"kept"}{not json}{"level":"error","msg":"never read"})" << true
        << QStringList { "kept" };
    QTest::newRow("empty output") << "" << false << QStringList();
}

// Compares the messages in order as well as in content, so they must come out as they stood in the
// output.
void TestJobRunner::collectRunResultReadsErrorLines()
{
    QFETCH(QString, output);
    QFETCH(bool, error);
    QFETCH(QStringList, details);
    const RunLogResult result = collectRunResult(output);
    QCOMPARE(result.error, error);
    QCOMPARE(result.details, details);
}

// Creates the application object that the widgets need and the event loop that the waits run on.
QTEST_MAIN(TestJobRunner)
#include "tst_job_runner.moc"
