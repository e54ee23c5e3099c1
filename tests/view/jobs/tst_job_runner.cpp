// ctest-labels: gui;engine
// The job runner against Debian's real engine on local folders: runs copy what the job
// says (files checked on disk), each started run opens a "running" history row that the
// watcher's completion closes with its result and counters; failures end as "error",
// and a failed bidirectional run raises the alert without being run a second time. Two-way
// runs keep the deletion limit on 1.60 (whose rc call ignores it): under it deletions cross
// over, over it the run stops with the engine's reason and offers force, never a resync.
// On an SFTP server a saved folder is the one the picker listed under the remote's root.
#include "controller/add_job_state.h"
#include "controller/api.h"
#include "controller/api_status_calls.h"
#include "controller/engine_process.h"
#include "controller/interrupted_runs.h"
#include "controller/job_runner.h"
#include "controller/provider/alert_notifier.h"
#include "controller/provider/job_group_registry.h"
#include "controller/provider/job_state_log_notifier.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/transferred_job_content.h"
#include "support/counting_proxy.h"
#include "support/database_faults.h"
#include "support/log_capture.h"
#include "support/process_list.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "support/sftp_server.h"
#include "support/sync_job_fixture.h"
#include "util/engine_paths.h"
#include "util/json.h"
#include "view/components/dialog_overlay.h"
#include "view/jobs/history_table_model.h"
#include "view/jobs/run_sync_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <signal.h>

using namespace std::chrono_literals;
using namespace syncFixture;

namespace
{

// Polls every 40 ms to keep the tests short. init hands it to the watcher.
const JobWatchTiming kFast { .pollInterval = 40ms };

// The three arguments of one runFinished signal. With its default values it means that no run
// finished: runAndWait returns it that way after a refusal or a timeout.
struct FinishedRun {
    qint64 jobId = 0;
    qint64 engineJobId = 0;
    History row;
};

// A missing root or label gives an empty string, so a comparison fails with both texts printed
// instead of crashing on a null pointer.
QString labelText(QWidget *root, const char *name)
{
    auto *label = root ? root->findChild<QLabel *>(QLatin1String(name)) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

// One engine, one proxy and one database serve the whole class, while init builds a fresh runner,
// watcher, alert and log for each test. A typical test writes files below src and dst, runs a job
// through m_runner, and compares the closed history row, the alert and the proxy's counters with
// what is on disk. Tests that stop an engine or damage a database use one of their own and switch
// back afterwards.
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
    void failedRunTellsItsDestinationAndReason_data();
    void failedRunTellsItsDestinationAndReason();
    void stoppedRunIsLoggedWithoutANotice();
    void parentWithTwoChildrenStartsThreeAndShowsOneNotice();
    void runsRecordWhatArrivedAtEachDestination();
    void unusableJobStartsNothing_data();
    void unusableJobStartsNothing();
    void bidirectionalResyncThenNormalRun();
    void failedBisyncAlertsOnceWithoutARerun();
    void twoWayDeletionsUnderTheLimitCarryOver();
    void twoWayOverTheLimitStopsAndOffersForce();
    void twoWayAbortOnAnAliasNamesItAsTheJobShowsIt();
    void twoWayNamesFilesChangedOnBothSides();
    void twoWayLockLeftBehind_data();
    void twoWayLockLeftBehind();
    void twoWayFormFollowsTheRecordedVersion_data();
    void twoWayFormFollowsTheRecordedVersion();
    void collectRunResultReadsErrorLines_data();
    void collectRunResultReadsErrorLines();
    void refusedStartClosesItsRowAndTellsTheReason();
    void unusableDatabaseStartsNothing_data();
    void unusableDatabaseStartsNothing();
    void refusedCloseIsTriedAgain();
    void interruptedRunsAreSettled_data();
    void interruptedRunsAreSettled();
    void runningRowOfAKilledRunIsErrorAfterTheNextStart();
    void runCutOffWithItsEngineRecordsWhatItDid();
    void twoWayRunLostByAnEngineElsewhereHasAnUnknownEnd();
    void sftpFolderPickedIsTheOneWritten_data();
    void sftpFolderPickedIsTheOneWritten();

private:
    // The engine runs on this machine, so a path below its data folder names the same file for the
    // test and for the engine.
    QString dir(const QString &name) const { return m_engine.dataDir() + QLatin1Char('/') + name; }
    JobRunnerEnvironment environment();
    // Runs the job and waits for its row to close.
    FinishedRun runAndWait(const Job &job, bool withResync = false);
    // The status the Completed list shows on the job's row.
    QString completedStatus(qint64 engineJobId) const;
    qint64 store(Job job);

    QString m_engineVersion; // the version the test connection "recorded"
    QTemporaryDir m_dbDir;
    RealEngine m_engine;
    std::unique_ptr<CountingProxyThread> m_proxy;
    // The watcher is built on the two notifiers above it, and the runner borrows watcher, alert
    // and log as raw pointers. init creates them in that order and cleanup takes them down from
    // the other end.
    std::unique_ptr<JobStatsByJobIdNotifier> m_running;
    std::unique_ptr<CoreTransferredNotifier> m_completed;
    std::unique_ptr<JobStatusNotifier> m_watcher;
    std::unique_ptr<AlertNotifier> m_alert;
    std::unique_ptr<JobStateLogNotifier> m_log;
    std::unique_ptr<JobRunner> m_runner;
    std::unique_ptr<QWidget> m_window;
    // Read through a lambda at the time of use, so a test can change a setting after the runner
    // was built.
    std::shared_ptr<SettingsState> m_settings;
    // The connection that leads through the counting proxy. A test that selects an engine of its
    // own must select this one again, or the tests after it would talk to the wrong engine.
    ConnectionInfo m_counted;
};

void TestJobRunner::initTestCase()
{
    useDatabaseFolder(m_dbDir.path());
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    // Every request goes through the counter, so a test can tell what was sent.
    m_proxy = std::make_unique<CountingProxyThread>(m_engine.port());
    m_counted = selectThroughProxy(m_engine, m_proxy->proxy(), QStringLiteral("counted"));
}

// Gives each test new notifiers, a new runner and empty src and dst folders. The database and the
// engine's cache are not emptied: history rows and two-way listings of earlier tests stay, so
// tests look up rows by their own job id and start a pair with a resync.
void TestJobRunner::init()
{
    // Set back here because twoWayFormFollowsTheRecordedVersion changes it. With this version
    // two-way runs go through the command line.
    m_engineVersion = QStringLiteral("v1.60.1-DEV");
    m_running = std::make_unique<JobStatsByJobIdNotifier>();
    m_completed = std::make_unique<CoreTransferredNotifier>();
    m_watcher = std::make_unique<JobStatusNotifier>(*m_running, *m_completed, kFast);
    m_alert = std::make_unique<AlertNotifier>();
    m_log = std::make_unique<JobStateLogNotifier>();
    m_settings = std::make_shared<SettingsState>();
    // Comes after the watcher, the alert and the log, because environment() copies their raw
    // pointers; built earlier, the runner would hold null or the previous test's objects.
    m_runner = std::make_unique<JobRunner>(environment());
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Only these two folders are renewed. A file a test puts elsewhere in the data folder stays
    // until something removes it.
    for (const QString &name : { QStringLiteral("src"), QStringLiteral("dst") }) {
        QDir(dir(name)).removeRecursively();
        QVERIFY(QDir().mkpath(dir(name)));
    }
}

// The order matters: the window goes first, then the runner that borrows the watcher, then the
// watcher, and last the notifiers the watcher was built on. Log and settings are replaced by the
// next init.
void TestJobRunner::cleanup()
{
    m_window.reset();
    m_runner.reset();
    m_watcher.reset();
    m_completed.reset();
    m_running.reset();
    m_alert.reset();
}

// Builds the runner's view of the outside world from the members. The pointers are borrowed and
// the lambdas capture this, so a runner made from it must go before those members do. Tests that
// need retry delays or run records change the returned copy.
JobRunnerEnvironment TestJobRunner::environment()
{
    JobRunnerEnvironment env;
    env.database = &Database::instance();
    env.watcher = m_watcher.get();
    env.settings = [this] { return SettingsStatePtr(m_settings); };
    env.alert = m_alert.get();
    env.log = m_log.get();
    // The engine runs on this machine, as the embedded one does.
    env.lockHolder = [](const QString &lockFile) -> std::optional<qint64> {
        QFile file(lockFile);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Text that is no number becomes 0 here, which the check below treats as no holder. The
        // check also keeps 0 and negative numbers away from kill, where they address whole process
        // groups.
        const qint64 pid = file.readAll().trimmed().toLongLong();
        // Signal 0 delivers nothing and only asks whether the process can be signalled. A lock
        // naming a process that has ended therefore gives no holder.
        return pid > 0 && ::kill(pid_t(pid), 0) == 0 ? std::optional<qint64>(pid) : std::nullopt;
    };
    // SIGTERM ends a process that does not handle it; twoWayLockLeftBehind sees this as an exit by
    // signal.
    env.stopLockHolder = [](qint64 pid) { ::kill(pid_t(pid), SIGTERM); };
    // "/" is passed as the only local root, which matches jobs whose remote is "/".
    env.fsString = [](const QString &remote, const QString &path) {
        return enginePaths::makeFsString(remote, path, QStringLiteral("linux"), { QStringLiteral("/") });
    };
    // Asked at call time, so a test may set m_engineVersion after init has built the runner.
    env.engineVersion = [this] { return m_engineVersion; };
    return env;
}

// Returns the new row's id and leaves the caller's job as it was. The caller has to put the id
// into its job, or the run would not belong to the stored row.
qint64 TestJobRunner::store(Job job)
{
    return QCoro::waitFor(Job::insert(Database::instance(), std::move(job)));
}

// Empty while the list has no row for this engine job, so a test can tell "not there yet" from a
// status.
QString TestJobRunner::completedStatus(qint64 engineJobId) const
{
    const TransferredJob *row = m_completed->row(engineJobId);
    return row ? buildCompletedRows(*row).value(0).statusText() : QString();
}

// Listens before it starts the job, so that even a very quick end is seen, then turns the event
// loop until the run finishes, is refused, or 60 seconds have passed. It takes the first
// runFinished that comes, whatever its job id, so no other run of m_runner may be under way.
FinishedRun TestJobRunner::runAndWait(const Job &job, bool withResync)
{
    FinishedRun out;
    bool done = false;
    const QMetaObject::Connection c = connect(
        m_runner.get(), &JobRunner::runFinished, this, [&](qint64 jobId, qint64 engineJobId, const History &row) {
            out = { jobId, engineJobId, row };
            done = true;
        });
    // A refused start sends no runFinished; without this flag the loop would sit out the whole
    // deadline.
    bool refused = false;
    const QMetaObject::Connection r
        = connect(m_runner.get(), &JobRunner::runRefused, this, [&refused] { refused = true; });
    if (!m_runner->runSync(job, withResync))
        return out;
    // On expiry the default FinishedRun goes back, and the caller's comparison of the status
    // fails.
    QDeadlineTimer deadline(60000);
    while (!done && !refused && !deadline.hasExpired())
        QTest::qWait(20);
    disconnect(c);
    disconnect(r);
    return out;
}

// Puts one file in the way of each option and checks that only a.txt and sub/b.txt arrive. It also
// follows the history row: it must be "running" when runStarted is sent and hold the final
// counters when runFinished is.
void TestJobRunner::oneWayRunCopiesWhatTheJobAllows()
{
    const QDateTime now = QDateTime::currentDateTime();
    writeFile(dir("src/a.txt"), 1000);
    writeFile(dir("src/sub/b.txt"), 2000);
    writeFile(dir("src/big.bin"), 3 * 1024 * 1024); // over the 2 MB limit
    writeFile(dir("src/skip.tmp"), 10); // excluded
    writeFile(dir("src/cache/x.txt"), 10); // excluded folder
    // Three days are 72 hours, well over the 36 hours of "1d12h".
    writeFile(dir("src/old.txt"), 10, now.addDays(-3)); // older than 1d12h
    writeFile(dir("dst/stale.txt"), 5); // not in the source: a sync removes it

    SyncOptions options;
    // The pair is the text typed and whether the option is switched on. maxDepth below gets only
    // its text and stays off.
    options.maxSize = { QStringLiteral("2"), true };
    options.maxAge = { QStringLiteral("1d12h"), true }; // refused by rclone 1.60 as typed
    options.maxDepth.text = QStringLiteral("1"); // off: sub/b.txt still goes
    options.excludeRulesEnabled = { QStringLiteral("*.tmp"), QStringLiteral("cache/**") };
    Job job = localJob(QStringLiteral("docs"), dir("src"), dir("dst"), options);
    const qint64 id = store(job);
    job.id = id;

    QSignalSpy started(m_runner.get(), &JobRunner::runStarted);
    bool wasRunning = false;
    // Reads the database inside the slot, so it proves that the row was written before the signal
    // was sent and not just soon after. The "T" stands between date and time in an ISO start time.
    connect(m_runner.get(), &JobRunner::runStarted, this, [&](qint64, qint64, qint64 historyId) {
        const std::optional<History> row = QCoro::waitFor(History::getHistory(Database::instance(), historyId));
        wasRunning = row && row->status.value() == QStringLiteral("running") && row->jobId.value() == id
            && row->startTime.value().value_or(QString()).contains(QLatin1Char('T'));
    });
    const FinishedRun run = runAndWait(job);
    QCOMPARE(started.size(), 1);
    QVERIFY(wasRunning);

    // One comparison covers all options: a file too many shows a limit or exclusion that was lost,
    // and a stale.txt still there shows that the run copied without deleting.
    QCOMPARE(filesUnder(dir("dst")), QStringList({ "a.txt", "sub/b.txt" }));
    QCOMPARE(run.jobId, id);
    QCOMPARE(run.row.status.value(), QStringLiteral("completed"));
    QCOMPARE(run.row.numFiles.value(), 2);
    // 1000 bytes of a.txt and 2000 of sub/b.txt. The removed stale.txt counts neither as a file
    // nor as bytes.
    QCOMPARE(run.row.numBytes.value(), 3000);
    QVERIFY(run.row.elapsedTime.value().has_value());
    // The watcher files a run under a name made from the engine's job id; the group leads back to
    // the saved job through jobManagerJobId.
    const JobGroupInfoPtr group = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(run.engineJobId));
    QVERIFY(group);
    QCOMPARE(group->jobManagerJobId, std::optional<qint64>(id));
    QCOMPARE(group->jobGroupType, JobGroupType::sync);
    QCOMPARE(group->visible, true);
    const Job stored = QCoro::waitFor(Job::get(Database::instance(), id));
    // The run also stamps the stored job, not only the history.
    QVERIFY(!stored.lastExecution.valueOr(QString()).isEmpty());
    QCOMPARE(m_alert->value().show, false);
}

// A job that was never saved runs with id -1. Its history row keeps that -1, while the job group
// holds no job id at all, so nothing takes -1 for a saved job.
void TestJobRunner::unsavedJobRecordsItsRunUnderMinusOne()
{
    writeFile(dir("src/a.txt"), 10);
    // Changed after init built the runner and still in force for this run; it is what makes the
    // group invisible below.
    m_settings->showSyncJobs = false;
    Job job = localJob(QStringLiteral("editor run"), dir("src"), dir("dst"), SyncOptions {});
    job.id = -1;
    const FinishedRun run = runAndWait(job);
    QCOMPARE(run.jobId, -1);
    QCOMPARE(run.row.jobId.value(), -1);
    QCOMPARE(run.row.status.value(), QStringLiteral("completed"));
    QCOMPARE(filesUnder(dir("dst")), QStringList { "a.txt" });
    const JobGroupInfoPtr group = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(run.engineJobId));
    QVERIFY(group);
    QCOMPARE(group->visible, false);
    QCOMPARE(group->jobManagerJobId, std::nullopt);
}

// A missing source is found only after the engine accepted the job, so the run starts, gets its
// row and then fails.
void TestJobRunner::runWithoutSourceClosesAsError()
{
    Job job = localJob(QStringLiteral("gone"), dir("no-such-folder"), dir("dst"), SyncOptions {});
    job.id = store(job);
    const FinishedRun run = runAndWait(job);
    // Debian's engine counts no error in the statistics for this; the job's status says it.
    QCOMPARE(run.row.status.value(), QStringLiteral("error"));
    QCOMPARE(run.row.numFiles.value(), 0);
    // The user is told where and why, and so is the Log.
    QTRY_VERIFY(m_alert->value().show);
    // With an empty reason runFailedFor gives just the part before the reason. The engine's words
    // are expected directly behind it.
    QVERIFY2(m_alert->value().message.startsWith(localizationProvider().value()->runFailedFor(dir("dst"), QString())
                 + QStringLiteral("directory not found")),
        qPrintable(m_alert->value().message));
}

void TestJobRunner::failedRunTellsItsDestinationAndReason_data()
{
    QTest::addColumn<QString>("destination"); // under the data folder
    QTest::addColumn<QString>("reason"); // a part of the engine's words
    // The destination inside the source.
    QTest::newRow("overlapping folders") << "src/inner"
                                         << "overlapping";
    // A destination nobody can write, even root: a folder under a plain file.
    QTest::newRow("a destination that cannot be written") << "blocker/dst"
                                                          << "not a directory";
}

// Checks the same words in two places, the alert and the newest log entry. The engine may turn
// such a job down at the start or fail it while running, so the checks on the row apply only if no
// refusal came.
void TestJobRunner::failedRunTellsItsDestinationAndReason()
{
    QFETCH(QString, destination);
    QFETCH(QString, reason);
    writeFile(dir("src/a.txt"), 10);
    writeFile(dir("blocker"), 10);
    // init does not clear this name, so the file is removed however the test ends.
    const auto cleanUp = qScopeGuard([this] { QFile::remove(dir("blocker")); });
    Job job = localJob(QStringLiteral("told"), dir("src"), dir(destination), SyncOptions {});
    job.id = store(job);
    // Watches next to runAndWait, whose empty result alone would not say whether the start was
    // refused or the time ran out.
    QSignalSpy refused(m_runner.get(), &JobRunner::runRefused);
    const FinishedRun run = runAndWait(job);
    const auto texts = localizationProvider().value();
    const QString failed = texts->runFailedFor(dir(destination), QString());
    if (refused.isEmpty()) {
        QCOMPARE(run.row.status.value(), QStringLiteral("error"));
        // Waited for, because the alert may come a little after runFinished.
        QTRY_VERIFY(m_alert->value().show);
        const QString message = m_alert->value().message;
        QVERIFY2(message.startsWith(failed) && message.contains(reason, Qt::CaseInsensitive), qPrintable(message));
        // The Log's newest row says the run failed, with the same words.
        QVERIFY(!m_log->value().isEmpty());
        const JobStateLogItem logged = m_log->value().first();
        QCOMPARE(logged.operationStatus, OperationStatus::failed);
        QCOMPARE(logged.details, message);
    }
    // Nothing of the source landed in a destination the engine refused.
    QVERIFY(!QFile::exists(dir(destination) + QStringLiteral("/a.txt")));
    // Matters for the destination inside the source: a copy begun there would show up as
    // inner/a.txt.
    QCOMPARE(filesUnder(dir("src")), QStringList { "a.txt" });
}

// Stops a run while its bytes are moving. The row ends as "error", as for a failure, and the log
// keeps the engine's words, but the alert stays hidden because the user asked for the end.
void TestJobRunner::stoppedRunIsLoggedWithoutANotice()
{
    // 8 MiB at 200 KiB a second take about 40 seconds, so the stop comes long before the copy
    // could finish.
    writeFile(dir("src/big.bin"), 8 * 1024 * 1024);
    m_engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "200k" } });
    // The limit holds for the whole engine, which the other tests share, so it must be lifted even
    // when a check fails and returns early.
    const auto slowOff = qScopeGuard([this] {
        m_engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "off" } });
    });
    Job job = localJob(QStringLiteral("stopped"), dir("src"), dir("dst"), SyncOptions {});
    job.id = store(job);
    QSignalSpy started(m_runner.get(), &JobRunner::runStarted);
    QString status;
    // Connected before the start. The status stays empty until the run ends, which is what the
    // wait below relies on.
    connect(m_runner.get(), &JobRunner::runFinished, this,
        [&status](qint64, qint64, const History &row) { status = row.status.valueOr(QString()); });
    QVERIFY(m_runner->runSync(job));
    QVERIFY(started.wait(10000));
    // As the transfer monitor stops a job: a stop that comes while the engine still lists the
    // folders leaves it reporting a success.
    QVERIFY(QCoro::waitFor(m_watcher->stopJob(started.first().at(1).toLongLong())));
    QTRY_VERIFY_WITH_TIMEOUT(!status.isEmpty(), 20000);
    QCOMPARE(status, QStringLiteral("error"));
    // Ended as the user asked: the Log says so, no notice stands over the window.
    QVERIFY(!m_log->value().isEmpty());
    QVERIFY2(m_log->value().first().details.contains(QStringLiteral("context canceled")),
        qPrintable(m_log->value().first().details));
    QCOMPARE(m_alert->value().show, false);
}

// A parent and two children go to three destinations with one call. Three runs and three rows come
// of it, but a single notice, and the runs' ends open no further dialog.
void TestJobRunner::parentWithTwoChildrenStartsThreeAndShowsOneNotice()
{
    writeFile(dir("src/a.txt"), 10);
    const SyncOptions options;
    Job parent = localJob(QStringLiteral("fan out"), dir("src"), dir("dst/one"), options);
    parent.id = store(parent);
    QList<Job> children;
    for (const char *name : { "dst/two", "dst/three" }) {
        Job child = localJob(QStringLiteral("fan out"), dir("src"), dir(QLatin1String(name)), options);
        // A child names its parent by the id as text, so the parent has to be stored first.
        child.isChildJob = QStringLiteral("true");
        child.parentId = QString::number(*parent.id.value());
        child.id = store(child);
        children.append(child);
    }
    QList<FinishedRun> finished;
    connect(m_runner.get(), &JobRunner::runFinished, this, [&](qint64 jobId, qint64 engineJobId, const History &row) {
        finished.append({ jobId, engineJobId, row });
    });
    // Returns once the starts are settled, not the runs; the notice is checked first and the ends
    // are waited for below.
    const RunSyncOutcome outcome = QCoro::waitFor(runSyncAndShowDialog(m_window.get(), *m_runner, parent, children));
    QVERIFY(outcome.allStarted());
    QCOMPARE(outcome.starts.size(), 3);
    // Becomes null if the overlay is deleted meanwhile, so the check that follows does not touch a
    // dead dialog.
    QPointer<DialogOverlay> notice = outcome.dialog;
    QVERIFY(notice);
    QCOMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);
    QCOMPARE(labelText(notice, "alertTitle"), QStringLiteral("Job started"));
    QCOMPARE(labelText(notice, "alertMessage"), QStringLiteral("Job fan out started."));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 60000);
    for (const char *name : { "dst/one", "dst/two", "dst/three" })
        QCOMPARE(filesUnder(dir(QLatin1String(name))), QStringList { "a.txt" });
    QList<qint64> jobIds;
    for (const FinishedRun &run : std::as_const(finished)) {
        jobIds.append(run.jobId);
        QCOMPARE(run.row.status.value(), QStringLiteral("completed"));
    }
    // The runs may end in any order. Sorted, the ids stand in the order the jobs were stored,
    // parent first.
    std::sort(jobIds.begin(), jobIds.end());
    QCOMPARE(jobIds, QList<qint64>({ *parent.id.value(), *children[0].id.value(), *children[1].id.value() }));
    QCOMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);
}

namespace
{

struct OnDisk {
    qint64 files = 0;
    qint64 bytes = 0;
};

// Measures the files themselves, so that the recorded counters are compared with the disk and not
// with other numbers from the engine.
OnDisk onDisk(const QString &root)
{
    OnDisk out;
    for (const QString &name : filesUnder(root)) {
        ++out.files;
        out.bytes += QFileInfo(root + QLatin1Char('/') + name).size();
    }
    return out;
}

} // namespace

// The engine's totals step back during a run of a few thousand files (it counts a file in
// flight, then again); a run records what arrived, once, run after run.
void TestJobRunner::runsRecordWhatArrivedAtEachDestination()
{
    constexpr int kFiles = 2100;
    qint64 sourceBytes = 0;
    for (int i = 0; i < kFiles; ++i) {
        // Spreads the sizes from 1 to 40000 bytes without chance, so each round has the same
        // total: file 0 has 1 byte, file 1 has 7920, and file 6 has 47514 % 40000 + 1 = 7515. No
        // file is empty.
        const qint64 size = 1 + (i * 7919) % 40000;
        // Spreads the files over 23 folders; file 25 becomes src/d2/f25.bin.
        writeFile(dir(QStringLiteral("src/d%1/f%2.bin").arg(i % 23).arg(i)), size);
        sourceBytes += size;
    }
    // A destination whose folder cannot be made: a file stands where its parent should be.
    writeFile(dir("blocker"), 10);
    const SyncOptions options;
    Job parent = localJob(QStringLiteral("spread"), dir("src"), dir("dst/one"), options);
    parent.id = store(parent);
    QList<Job> children;
    for (const QString &target : { dir("dst/two"), dir("blocker/three") }) {
        Job child = localJob(QStringLiteral("spread"), dir("src"), target, options);
        child.isChildJob = QStringLiteral("true");
        child.parentId = QString::number(*parent.id.value());
        child.id = store(child);
        children.append(child);
    }
    // Keyed by job id, because the three runs end in any order. Its size tells when all have
    // ended.
    QHash<qint64, FinishedRun> finished;
    connect(m_runner.get(), &JobRunner::runFinished, this, [&](qint64 jobId, qint64 engineJobId, const History &row) {
        finished.insert(jobId, { jobId, engineJobId, row });
    });

    // Three rounds with the same jobs show that one run's counters do not leak into the next. The
    // destinations are deleted each time, or the second round would find nothing left to copy.
    for (int round = 1; round <= 3; ++round) {
        finished.clear();
        QDir(dir("dst")).removeRecursively();
        // Started one after another without waiting, so the runs overlap and their counters have
        // to be kept apart.
        for (const Job &job : QList<Job> { parent, children[0], children[1] })
            QVERIFY(m_runner->runSync(job));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 120000);
        for (const QString &name : { QStringLiteral("one"), QStringLiteral("two") }) {
            const FinishedRun run
                = finished.value(name == QLatin1String("one") ? *parent.id.value() : *children[0].id.value());
            const OnDisk arrived = onDisk(dir(QStringLiteral("dst/") + name));
            // First makes sure that the copy is whole; only then do the recorded numbers have
            // something sound to be compared with.
            QCOMPARE(arrived.files, qint64(kFiles));
            QCOMPARE(arrived.bytes, sourceBytes);
            QCOMPARE(run.row.status.value(), QStringLiteral("completed"));
            QCOMPARE(run.row.numFiles.value(), arrived.files);
            QCOMPARE(run.row.numBytes.value(), arrived.bytes);
            // The Completed row shows the same.
            QTRY_VERIFY_WITH_TIMEOUT(m_completed->row(run.engineJobId), 10000);
            const TransferredJobContent shown = buildCompletedRows(*m_completed->row(run.engineJobId)).value(0);
            // arg replaces both places at once and gives "2100/2100", files done out of files
            // planned.
            QCOMPARE(shown.getFiles(), QStringLiteral("%1/%1").arg(kFiles));
            QCOMPARE(shown.totalBytes, sourceBytes);
        }
        const FinishedRun failed = finished.value(*children[1].id.value());
        QCOMPARE(failed.row.status.value(), QStringLiteral("error"));
        // The failed run must end at zero although two runs beside it moved thousands of files.
        QCOMPARE(failed.row.numFiles.value(), 0);
        QCOMPARE(failed.row.numBytes.value(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_completed->row(failed.engineJobId), 10000);
        const TransferredJobContent shown = buildCompletedRows(*m_completed->row(failed.engineJobId)).value(0);
        QCOMPARE(shown.statusText(), QStringLiteral("Error"));
        QCOMPARE(shown.displaySize(), QStringLiteral("0"));
        QVERIFY2(shown.statusToolTip().contains(QLatin1String("not a directory")), qPrintable(shown.statusToolTip()));
    }
}

// Each row is a configuration the runner has to turn down by itself, with the exact words the user
// sees. childBroken moves the fault away from the parent, to show that the children are checked
// too.
void TestJobRunner::unusableJobStartsNothing_data()
{
    QTest::addColumn<QString>("configJson");
    QTest::addColumn<bool>("childBroken"); // the parent is fine, its second child is not
    QTest::addColumn<QString>("message");

    // A full configuration with only the given options changed, so that the message can come from
    // nothing else.
    const auto configJson
        = [](const SyncOptions &options) { return SyncJobConfig { .options = options }.toConfigJson(); };
    SyncOptions badAge;
    badAge.maxAge = { QStringLiteral("3 weeks"), true };
    QTest::newRow("maximum age that is no duration")
        << configJson(badAge) << false
        << "The maximum age \"3 weeks\" is not one the engine reads: use a duration such as 30d, 1.5d, 1w, 1M or "
           "12h30m45s, or a date such as 2026-01-01.";
    SyncOptions badSize;
    badSize.maxSize = { QStringLiteral("abc"), true };
    QTest::newRow("maximum size that is no number") << configJson(
        badSize) << true << "The maximum size \"abc\" is no number of megabytes: use a number such as 100 or 1.5.";
    SyncOptions emptySize;
    // Switched on with no text. The message shows the empty value between its quotes.
    emptySize.maxSize.enabled = true;
    QTest::newRow("maximum size left empty") << configJson(
        emptySize) << false << "The maximum size \"\" is no number of megabytes: use a number such as 100 or 1.5.";
    SyncOptions badDepth;
    badDepth.maxDepth = { QStringLiteral("1.5"), true };
    QTest::newRow("maximum depth that is no whole number")
        << configJson(badDepth) << false << "The maximum depth \"1.5\" is no whole number.";
    // An object that can be read but lacks a required key; the next row can be read as JSON but is
    // no object.
    QTest::newRow("no createEmptyDir") << "{}" << false << "configJson: 'createEmptyDir' is missing";
    QTest::newRow("not an object") << "[1]" << true << "configJson: not a JSON object but array";
}

// One broken job among three must hold back the sound ones as well: all are checked before the
// first is started. The proxy's counter proves that not even one request went to the engine.
void TestJobRunner::unusableJobStartsNothing()
{
    QFETCH(QString, configJson);
    QFETCH(bool, childBroken);
    QFETCH(QString, message);
    writeFile(dir("src/a.txt"), 10);
    Job parent = localJob(QStringLiteral("bad"), dir("src"), dir("dst/one"), SyncOptions {});
    // The jobs are not stored. No run may begin, so no row has to match this id.
    parent.id = 1;
    Job good = parent;
    good.dstPath = dir("dst/two");
    Job broken = parent;
    broken.dstPath = dir("dst/three");
    broken.configJson = configJson;
    // The third job is broken in either case; without childBroken the parent gets the same
    // configuration.
    if (!childBroken)
        parent.configJson = configJson;
    const qint64 before = m_proxy->proxy().requests();
    QSignalSpy started(m_runner.get(), &JobRunner::runStarted);
    const RunSyncOutcome outcome
        = QCoro::waitFor(runSyncAndShowDialog(m_window.get(), *m_runner, parent, { good, broken }));
    // Empty, and not a list of refused starts: the engine was not even asked.
    QVERIFY(outcome.starts.isEmpty());
    const QList<DialogOverlay *> open = DialogOverlay::openOn(m_window.get());
    QCOMPARE(open.size(), 1);
    QCOMPARE(labelText(open.first(), "alertTitle"), QStringLiteral("Error"));
    QCOMPARE(labelText(open.first(), "alertMessage"), message);
    // Gives a run begun by mistake the time to show itself before the counters are compared.
    QTest::qWait(200);
    QCOMPARE(started.size(), 0);
    QCOMPARE(m_proxy->proxy().requests(), before);
    QCOMPARE(filesUnder(dir("dst")), QStringList());
}

// The first run brings the two folders to the same four files and leaves the listings that the
// second run compares with. That one therefore gets by without a resync and carries a new file in
// each direction.
void TestJobRunner::bidirectionalResyncThenNormalRun()
{
    writeFile(dir("src/left.txt"), 100);
    writeFile(dir("src/keep1.txt"), 100);
    writeFile(dir("src/keep2.txt"), 100);
    writeFile(dir("dst/right.txt"), 200);
    Job job = localJob(QStringLiteral("both ways"), dir("src"), dir("dst"), SyncOptions {}, Job::kBidirectionalSync);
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

// The pair has no listings, so the engine gives up at once. The runner must take the reason from
// that one run, offer the resync and leave the decision to the user.
void TestJobRunner::failedBisyncAlertsOnceWithoutARerun()
{
    writeFile(dir("src/left.txt"), 100);
    // A folder of its own below dst, because src and dst themselves were resynced by other tests
    // and their listings are still in the engine's cache.
    QVERIFY(QDir().mkpath(dir("dst/fresh")));
    // A pair bisync never saw, without resync: the engine refuses to guess.
    Job job
        = localJob(QStringLiteral("first time"), dir("src"), dir("dst/fresh"), SyncOptions {}, Job::kBidirectionalSync);
    job.id = store(job);
    // The counters run on through the whole class, so tests compare the difference and not the
    // value.
    const QHash<QString, qint64> before = m_proxy->proxy().byEndpoint();
    const FinishedRun run = runAndWait(job);
    QCOMPARE(run.row.status.value(), QStringLiteral("error"));
    QTRY_VERIFY(m_alert->value().show);
    const QString failed = localizationProvider().value()->runFailedFor(dir("dst/fresh"), QString());
    QVERIFY2(m_alert->value().message.startsWith(failed), qPrintable(m_alert->value().message));
    // Longer than the bare opening, so a reason really follows.
    QVERIFY(m_alert->value().message.size() > failed.size());
    // The engine's reason, not its last word ("bisync aborted"); the engine asks for a
    // resync, so the alert offers one.
    QVERIFY2(m_alert->value().message.contains(QStringLiteral("Must run --resync to recover")),
        qPrintable(m_alert->value().message));
    QVERIFY(m_alert->value().offer);
    QCOMPARE(m_alert->value().offer->label, localizationProvider().value()->runWithResync());
    // One bisync ran: the error came from the job's own status, not from a second run.
    QTest::qWait(300);
    const QHash<QString, qint64> after = m_proxy->proxy().byEndpoint();
    // At version 1.60 a two-way run is a core/command request. A difference of 2 would be the
    // second run that must not happen.
    QCOMPARE(after.value(QStringLiteral("core/command")) - before.value(QStringLiteral("core/command")), 1);
    QCOMPARE(after.value(QStringLiteral("sync/bisync")) - before.value(QStringLiteral("sync/bisync")), 0);
    QCOMPARE(filesUnder(dir("dst/fresh")), QStringList());
    QTRY_VERIFY(m_completed->row(run.engineJobId));
    QCOMPARE(completedStatus(run.engineJobId), QStringLiteral("Error"));
}

// The resync sets up six equal files. Then each side loses one and dst gets a newer c.txt; the
// next run has to carry the three changes over without asking anyone.
void TestJobRunner::twoWayDeletionsUnderTheLimitCarryOver()
{
    const QStringList six { "a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt" };
    for (const QString &name : six)
        writeFile(dir("src/") + name, 100);
    Job job = localJob(QStringLiteral("both ways"), dir("src"), dir("dst"), SyncOptions {}, Job::kBidirectionalSync);
    job.id = store(job);
    QCOMPARE(runAndWait(job, true).row.status.value(), QStringLiteral("completed"));
    QCOMPARE(filesUnder(dir("dst")), six);

    // One deletion on each side (2 of 6, under the engine's 50 %) and an edit on the other.
    QVERIFY(QFile::remove(dir("src/a.txt")));
    QVERIFY(QFile::remove(dir("dst/b.txt")));
    // Dated a minute ahead, so that the edit is newer than the copy made a moment ago. The new
    // size makes it visible in src.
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
    const JobGroupInfoPtr group = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(run.engineJobId));
    QVERIFY(group);
    QCOMPARE(group->jobManagerJobId, job.id.value());
    QVERIFY(group->finishedWithSuccess());
    QCOMPARE(m_alert->value().show, false);
    // The command's own engine moved the files, so the run's group lists none; the job
    // still ends in Completed, as a success.
    QTRY_VERIFY(m_completed->row(run.engineJobId));
    const TransferredJobContent completed = buildCompletedRows(*m_completed->row(run.engineJobId)).value(0);
    QCOMPARE(completed.statusText(), QStringLiteral("Success"));
    QCOMPARE(completed.totalBytes, qint64(333));
    QCOMPARE(completed.getFiles(), QStringLiteral("1/1"));
}

// Two runs in one test: the first must stop before it changes anything, the second is the one the
// alert offers. Both sides are checked after each.
void TestJobRunner::twoWayOverTheLimitStopsAndOffersForce()
{
    for (const char *name : { "a.txt", "b.txt", "c.txt", "d.txt" })
        writeFile(dir("src/") + QLatin1String(name), 100);
    Job job = localJob(QStringLiteral("guarded"), dir("src"), dir("dst"), SyncOptions {}, Job::kBidirectionalSync);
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
    // Still the old 100 bytes: the waiting edit did not cross either, so the run stopped as a
    // whole.
    QCOMPARE(QFileInfo(dir("src/d.txt")).size(), 100);
    QCOMPARE(filesUnder(dir("dst")), (QStringList { "a.txt", "b.txt", "c.txt", "d.txt" }));

    // The engine's count and side, and force offered with the files it will delete.
    const auto texts = localizationProvider().value();
    QTRY_VERIFY(m_alert->value().show);
    // Deleted on the source; a forced run deletes them on the destination.
    QCOMPARE(m_alert->value().message, texts->bisyncSafetyAbort(3, 4, 50, dir("src"), dir("dst")));
    QVERIFY(!m_alert->value().message.contains(QStringLiteral("resync")));
    QVERIFY(m_alert->value().offer);
    QCOMPARE(m_alert->value().offer->label, texts->runWithForceDeleting(3, dir("dst")));
    // The monitor's row says why.
    const JobGroupInfoPtr group = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(stopped.engineJobId));
    QVERIFY(group && group->finalStatus);
    QVERIFY2(group->finalStatus->error.value_or(QString()).contains(QStringLiteral("too many deletes")),
        qPrintable(group->finalStatus->error.value_or(QString())));

    QString forcedStatus;
    // Connected before the offer is accepted, because the forced run is started by the alert and
    // not by runAndWait.
    connect(m_runner.get(), &JobRunner::runFinished, this,
        [&forcedStatus](qint64, qint64, const History &row) { forcedStatus = row.status.valueOr(QString()); });
    m_alert->value().offer->accept();
    QTRY_VERIFY_WITH_TIMEOUT(!forcedStatus.isEmpty(), 60000);
    QCOMPARE(forcedStatus, QStringLiteral("completed"));
    // The deletions went over, the edit came back: nothing deleted returned, nothing lost.
    QCOMPARE(filesUnder(dir("src")), QStringList { "d.txt" });
    QCOMPARE(filesUnder(dir("dst")), QStringList { "d.txt" });
    // 333 bytes show that the edit from dst won over the older file in src.
    QCOMPARE(QFileInfo(dir("src/d.txt")).size(), 333);
}

// The engine speaks of the real folder, while the job says walkalias:/dst. The message has to use
// the job's name and must not contain the real path. The deletions are on the destination this
// time, so the two sides swap places in both texts.
void TestJobRunner::twoWayAbortOnAnAliasNamesItAsTheJobShowsIt()
{
    // The destination is an alias: the engine names the folder it resolves to, the user knows
    // the alias.
    int status = 0;
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "walkalias" }, { "type", "alias" },
            { "parameters", { { "remote", m_engine.dataDir().toStdString() } } } },
        &status);
    QCOMPARE(status, 200);
    const QStringList four { "a.txt", "b.txt", "c.txt", "d.txt" };
    for (const QString &name : four)
        writeFile(dir("src/") + name, 100);
    Job job = localJob(QStringLiteral("alias"), dir("src"), dir("dst"), SyncOptions {}, Job::kBidirectionalSync);
    job.dstRemote = QStringLiteral("walkalias");
    // The alias stands for the data folder, so this is dir("dst"), where the test looks at the
    // files.
    job.dstPath = QStringLiteral("/dst");
    job.id = store(job);
    QCOMPARE(runAndWait(job, true).row.status.value(), QStringLiteral("completed"));
    QCOMPARE(filesUnder(dir("dst")), four);

    // Three of four deleted on the destination: over the limit.
    for (const char *name : { "a.txt", "b.txt", "c.txt" })
        QVERIFY(QFile::remove(dir("dst/") + QLatin1String(name)));
    QCOMPARE(runAndWait(job).row.status.value(), QStringLiteral("error"));
    QCOMPARE(filesUnder(dir("src")), four);
    // Deleted in the alias, as the job names it; a forced run deletes them in the source.
    const auto texts = localizationProvider().value();
    QTRY_VERIFY(m_alert->value().show);
    QCOMPARE(
        m_alert->value().message, texts->bisyncSafetyAbort(3, 4, 50, QStringLiteral("walkalias:/dst"), dir("src")));
    QVERIFY(!m_alert->value().message.contains(dir("dst")));
    QVERIFY(m_alert->value().offer);
    QCOMPARE(m_alert->value().offer->label, texts->runWithForceDeleting(3, dir("src")));
    // And it does.
    QString forcedStatus;
    connect(m_runner.get(), &JobRunner::runFinished, this,
        [&forcedStatus](qint64, qint64, const History &row) { forcedStatus = row.status.valueOr(QString()); });
    m_alert->value().offer->accept();
    QTRY_VERIFY_WITH_TIMEOUT(!forcedStatus.isEmpty(), 60000);
    QCOMPARE(forcedStatus, QStringLiteral("completed"));
    QCOMPARE(filesUnder(dir("src")), QStringList { "d.txt" });
    QCOMPARE(filesUnder(dir("dst")), QStringList { "d.txt" });
}

// Edits one file on both sides between two runs. The engine renames instead of choosing, and the
// run counts as a success; the test follows the file's name into the Completed row, the history
// entry and the history viewer.
void TestJobRunner::twoWayNamesFilesChangedOnBothSides()
{
    for (const char *name : { "a.txt", "b.txt", "c.txt", "d.txt" })
        writeFile(dir("src/") + QLatin1String(name), 100);
    Job job = localJob(QStringLiteral("edited twice"), dir("src"), dir("dst"), SyncOptions {}, Job::kBidirectionalSync);
    job.id = store(job);
    QCOMPARE(runAndWait(job, true).row.status.value(), QStringLiteral("completed"));

    const QDateTime later = QDateTime::currentDateTime().addSecs(60);
    // Both edits are newer than the listings and differ in size and time, so neither can pass for
    // the unchanged file.
    writeFile(dir("src/a.txt"), 111, later);
    writeFile(dir("dst/a.txt"), 222, later.addSecs(5));
    const FinishedRun run = runAndWait(job);
    QCOMPARE(run.row.status.value(), QStringLiteral("completed"));
    // The engine kept both, on both sides.
    const QStringList kept { "a.txt..path1", "a.txt..path2", "b.txt", "c.txt", "d.txt" };
    QCOMPARE(filesUnder(dir("src")), kept);
    QCOMPARE(filesUnder(dir("dst")), kept);
    // The run's Completed row says so, with the name.
    const QString said = localizationProvider().value()->bothSidesChanged(1, QStringLiteral("a.txt"));
    QTRY_VERIFY(m_completed->row(run.engineJobId));
    const TransferredJobContent completed = buildCompletedRows(*m_completed->row(run.engineJobId)).value(0);
    QCOMPARE(completed.statusText(), QStringLiteral("Success"));
    QCOMPARE(completed.statusToolTip(), QStringLiteral("Success: ") + said);
    QCOMPARE(m_alert->value().show, false);
    // So does its history entry, read back from the database, and the history viewer shows it.
    QCOMPARE(run.row.runNotes().changedOnBoth, QStringList { "a.txt" });
    const qint64 historyId = run.row.id.valueOr(-1);
    // Repeated until it holds, because it reads the stored row and not the one the signal carried.
    QTRY_COMPARE(QCoro::waitFor(History::getHistory(Database::instance(), historyId))->runNotes().changedOnBoth,
        QStringList { "a.txt" });
    HistoryTableModel viewer(true);
    viewer.setRows(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), job.id.valueOr(-1))));
    // The resync and the run after it; the job was stored by this test, so no other rows belong to
    // it.
    QCOMPARE(viewer.rowCount(), 2);
    int noted = 0;
    for (int i = 0; i < viewer.rowCount(); ++i) {
        const QString tip = viewer.data(viewer.index(i, HistoryTableModel::status), Qt::ToolTipRole).toString();
        // Counts the rows that carry the exact note. One of the two must have it, and the other
        // must not.
        noted += tip == QStringLiteral("completed\n") + said ? 1 : 0;
    }
    // The resync before it changed nothing on both sides.
    QCOMPARE(noted, 1);
}

void TestJobRunner::twoWayLockLeftBehind_data()
{
    QTest::addColumn<bool>("holderLives");
    QTest::newRow("its run is gone: offered to clear") << false;
    QTest::newRow("its process still lives: left alone") << true;
}

// Writes a lock file by hand and runs the pair into it. If the pid in it is dead, the alert offers
// to remove the lock and run again; if it lives, the alert offers to stop that process, and the
// lock stays.
void TestJobRunner::twoWayLockLeftBehind()
{
    QFETCH(bool, holderLives);
    writeFile(dir("src/a.txt"), 100);
    Job job = localJob(QStringLiteral("locked"), dir("src"), dir("dst"), SyncOptions {}, Job::kBidirectionalSync);
    job.id = store(job);
    // This run leaves the listing files, whose name the lock shares.
    QCOMPARE(runAndWait(job, true).row.status.value(), QStringLiteral("completed"));
    // The lock sits beside the pair's listings, in the engine's cache folder, holding the pid
    // of the run that wrote it.
    QString listing;
    // The listings are looked for in both places below the cache folder.
    for (const QString &folder : { QStringLiteral("/bisync"), QStringLiteral("/rclone/bisync") }) {
        QDir work(m_engine.cacheDir() + folder);
        // The engine names a listing after both paths, with underscores for slashes and two dots
        // between: /tmp/x/src begins as "tmp_x_src..". The first slash is dropped, hence mid(1).
        for (const QString &name : work.entryList({ QStringLiteral("*.path1.lst") }, QDir::Files))
            if (name.contains(QString(dir("src")).mid(1).replace(QLatin1Char('/'), QLatin1Char('_')) + ".."))
                listing = work.filePath(name);
    }
    QVERIFY2(!listing.isEmpty(), "the pair's listings are not in the engine's cache folder");
    // Cuts the ten characters of ".path1.lst", so "tmp_x_src..tmp_x_dst.path1.lst" leads to
    // "tmp_x_src..tmp_x_dst.lck".
    const QString lock = listing.chopped(int(qstrlen(".path1.lst"))) + QStringLiteral(".lck");
    QFile lockFile(lock);
    QVERIFY(lockFile.open(QIODevice::WriteOnly));
    // A process of its own stands for a run that went on after its engine ended.
    QProcess alone;
    if (holderLives) {
        alone.start(QStringLiteral("sleep"), { QStringLiteral("120") });
        QVERIFY(alone.waitForStarted());
    }
    // 999999999 lies above the highest pid Linux gives out, so it cannot belong to a process by
    // chance.
    const qint64 holder = holderLives ? alone.processId() : 999999999;
    lockFile.write(QByteArray::number(holder));
    lockFile.close();
    // A lock left in the shared cache would stop the later two-way tests of src and dst.
    const auto cleanUp = qScopeGuard([lock] { QFile::remove(lock); });

    // Something to carry over: its absence in dst shows that the locked run did nothing, its
    // arrival that the second run did the work.
    writeFile(dir("src/b.txt"), 100);
    QCOMPARE(runAndWait(job).row.status.value(), QStringLiteral("error"));
    QVERIFY(!QFile::exists(dir("dst/b.txt")));
    const auto texts = localizationProvider().value();
    QTRY_VERIFY(m_alert->value().show);
    if (holderLives) {
        QCOMPARE(m_alert->value().message, texts->bisyncLockHeld(lock, holder));
        QVERIFY(QFile::exists(lock));
        // Nothing removes the lock of a run that lives; the user may stop that run.
        QVERIFY(m_alert->value().offer);
        QCOMPARE(m_alert->value().offer->label, texts->stopProcess(holder));
        // Goes through stopLockHolder in environment(), which sends SIGTERM to the pid.
        m_alert->value().offer->accept();
        QVERIFY(alone.waitForFinished(10000));
        QCOMPARE(alone.exitStatus(), QProcess::CrashExit); // ended by the signal
        return;
    }
    QCOMPARE(m_alert->value().message, texts->bisyncLocked(lock));
    QVERIFY(m_alert->value().offer);
    QCOMPARE(m_alert->value().offer->label, texts->removeLockAndRun());
    QString rerunStatus;
    connect(m_runner.get(), &JobRunner::runFinished, this,
        [&rerunStatus](qint64, qint64, const History &row) { rerunStatus = row.status.valueOr(QString()); });
    // Removes the lock first and then starts the run; with the lock still there it would fail in
    // the same way again.
    m_alert->value().offer->accept();
    QTRY_VERIFY_WITH_TIMEOUT(!rerunStatus.isEmpty(), 60000);
    QCOMPARE(rerunStatus, QStringLiteral("completed"));
    QVERIFY(!QFile::exists(lock));
    QCOMPARE(filesUnder(dir("dst")), (QStringList { "a.txt", "b.txt" }));
}

// The switch lies between 1.62.2 and 1.63.0. An empty version counts as old, because the command
// line keeps the deletion limit with any of them.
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
    // Takes effect for the runner built in init, because environment() reads the member at each
    // call.
    m_engineVersion = version;
    writeFile(dir("src/a.txt"), 10);
    Job job = localJob(QStringLiteral("versions"), dir("src"), dir("dst"), SyncOptions {}, Job::kBidirectionalSync);
    job.id = store(job);
    const QHash<QString, qint64> before = m_proxy->proxy().byEndpoint();
    QCOMPARE(runAndWait(job, true).row.status.value(), QStringLiteral("completed"));
    const QHash<QString, qint64> after = m_proxy->proxy().byEndpoint();
    // Exactly one request to the expected endpoint; the result on disk is the same in either form.
    QCOMPARE(after.value(endpoint) - before.value(endpoint), 1);
    QCOMPARE(filesUnder(dir("dst")), QStringList { "a.txt" });
}

// The output is a chain of JSON objects, with or without line breaks between them. Only the
// messages of level "error" are collected, in their order, and an object without a level is passed
// over.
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
    // What was read before the broken part is kept. The error after it is lost, because the reader
    // has no sure place to go on from.
    QTest::newRow("a part that is no JSON ends the reading")
        << R"({"level":"error","msg":"kept"}{not json}{"level":"error","msg":"never read"})" << true
        << QStringList { "kept" };
    QTest::newRow("empty output") << "" << false << QStringList();
}

void TestJobRunner::collectRunResultReadsErrorLines()
{
    QFETCH(QString, output);
    QFETCH(bool, error);
    QFETCH(QStringList, details);
    const RunLogResult result = collectRunResult(output);
    QCOMPARE(result.error, error);
    QCOMPARE(result.details, details);
}

// Here the configuration passes the runner's own checks and the engine says no. So there is a
// start in the outcome, with its refusal, and a history row that has to be closed again, unlike in
// unusableJobStartsNothing.
void TestJobRunner::refusedStartClosesItsRowAndTellsTheReason()
{
    writeFile(dir("src/a.txt"), 10);
    SyncOptions options;
    // The engine refuses the start itself: its filter cannot be read.
    options.excludeRulesEnabled = { QStringLiteral("[a") };
    Job job = localJob(QStringLiteral("refused"), dir("src"), dir("dst"), options);
    job.id = store(job);
    QSignalSpy started(m_runner.get(), &JobRunner::runStarted);
    QSignalSpy refused(m_runner.get(), &JobRunner::runRefused);
    const RunSyncOutcome outcome = QCoro::waitFor(runSyncAndShowDialog(m_window.get(), *m_runner, job));
    // Counted although it did not start; anyStarted tells the two apart.
    QCOMPARE(outcome.starts.size(), 1);
    QVERIFY(!outcome.anyStarted());
    const QString reason = QStringLiteral("mismatched '[' and ']' in glob \"[a\"");
    QCOMPARE(outcome.starts.first().refusal, reason);
    QCOMPARE(started.size(), 0);
    // One refusal is announced and no start, so listeners do not wait for an end that will not
    // come.
    QCOMPARE(refused.size(), 1);
    // No "Job started": the engine's reason instead.
    QVERIFY(outcome.dialog);
    QCOMPARE(labelText(outcome.dialog, "alertTitle"), QStringLiteral("Error"));
    // The destination is written as remote and path, so a local folder appears behind "/:".
    QCOMPARE(labelText(outcome.dialog, "alertMessage"),
        QStringLiteral("The job was not started for /:") + dir("dst") + QStringLiteral(": ") + reason);
    QCOMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);
    // The run's row says so.
    const QList<History> rows = QCoro::waitFor(History::getHistoryOfJob(Database::instance(), *job.id.value()));
    // A single row: the one opened for the start was closed, not joined by a second.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().status.value(), QStringLiteral("error"));
    QCOMPARE(rows.first().numFiles.value(), 0);
    QCOMPARE(filesUnder(dir("dst")), QStringList());
}

void TestJobRunner::unusableDatabaseStartsNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("read-only") << "read-only";
    QTest::newRow("full") << "full";
    QTest::newRow("corrupt") << "corrupt";
}

// A run that cannot be recorded must not begin. The job is stored while the database still works,
// then the file is made unusable, and afterwards neither the engine, nor the destination, nor one
// byte of the database file may have changed.
void TestJobRunner::unusableDatabaseStartsNothing()
{
    QFETCH(QString, fault);
    writeFile(dir("src/a.txt"), 10);
    // A folder for each fault, so that the shared database is not touched.
    const QString folder = m_dbDir.filePath(QStringLiteral("faulty-") + fault);
    QVERIFY(QDir().mkpath(folder));
    // Declared before the guard that switches the database back, so it is destroyed after it: the
    // database has left the small disk by the time that is taken away.
    std::unique_ptr<databaseFaults::SmallDisk> disk;
    if (fault == QLatin1String("full")) {
        disk = std::make_unique<databaseFaults::SmallDisk>(folder, 256 * 1024);
        if (!disk->error().isEmpty())
            QSKIP(qPrintable(QStringLiteral("a small disk cannot be mounted here: ") + disk->error()));
    }
    const auto back = qScopeGuard([this] { useDatabaseFolder(m_dbDir.path()); });
    useDatabaseFolder(folder);
    Job job = localJob(QStringLiteral("unrecorded"), dir("src"), dir("dst"), SyncOptions {});
    job.id = QCoro::waitFor(Job::insert(Database::instance(), job));
    // Closed, so that the next query opens the file as it is now.
    useDatabaseFolder(folder);
    const QString file = QDir(folder).filePath(Database::kFileName);
    std::unique_ptr<databaseFaults::ReadOnlyFile> readOnly;
    if (fault == QLatin1String("read-only")) {
        readOnly = std::make_unique<databaseFaults::ReadOnlyFile>(file);
        QVERIFY2(readOnly->error().isEmpty(), qPrintable(readOnly->error()));
    } else if (fault == QLatin1String("full")) {
        QVERIFY(disk->fill());
    } else {
        QVERIFY(databaseFaults::overwritePagesAfterTheFirst(file));
    }
    // Taken after the fault was put in place, so the comparison at the end sees only what the run
    // attempt did.
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    const QHash<QString, qint64> sent = m_proxy->proxy().byEndpoint();

    const RunSyncOutcome outcome = QCoro::waitFor(runSyncAndShowDialog(m_window.get(), *m_runner, job));
    QCOMPARE(outcome.starts.size(), 1);
    QVERIFY(!outcome.anyStarted());
    // Tells this refusal from one by the engine, such as a filter it cannot read.
    QVERIFY(outcome.starts.first().databaseRefused);
    QVERIFY(outcome.dialog);
    const QString message = labelText(outcome.dialog, "alertMessage");
    // The user has to learn which file is at fault and why, so the message holds both the path and
    // the reason.
    QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qPrintable(message));
    QVERIFY2(message.contains(outcome.starts.first().refusal), qPrintable(message));
    // Nothing ran, nothing of the file changed.
    QTest::qWait(200);
    QCOMPARE(m_proxy->proxy().byEndpoint().value(QStringLiteral("sync/sync")), sent.value(QStringLiteral("sync/sync")));
    QCOMPARE(filesUnder(dir("dst")), QStringList());
    useDatabaseFolder(folder);
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
}

// The run succeeds, but its row cannot be closed at first. The test waits for the logged failure,
// makes the database writable again, and expects one of the repeated attempts to store
// "completed".
void TestJobRunner::refusedCloseIsTriedAgain()
{
    // 200 KiB at 200 KiB a second last about a second, which leaves time to lock the database
    // before the run ends.
    writeFile(dir("src/a.txt"), 200 * 1024);
    const QString folder = m_dbDir.filePath(QStringLiteral("closing"));
    QVERIFY(QDir().mkpath(folder));
    const auto back = qScopeGuard([this] { useDatabaseFolder(m_dbDir.path()); });
    useDatabaseFolder(folder);
    JobRunnerEnvironment env = environment();
    // Ten further attempts, 300 ms apart, about three seconds in all. The database must take
    // writes again within that time.
    env.closeRetryDelays = { 300ms, 300ms, 300ms, 300ms, 300ms, 300ms, 300ms, 300ms, 300ms, 300ms };
    // A runner of its own, because m_runner was built without these delays.
    JobRunner runner(env);
    Job job = localJob(QStringLiteral("closing"), dir("src"), dir("dst"), SyncOptions {});
    job.id = QCoro::waitFor(Job::insert(Database::instance(), job));
    QCoro::waitFor(API::post(QStringLiteral("core/bwlimit"), Json { { "rate", "200k" } }));
    const auto unslowed = qScopeGuard([] {
        QCoro::waitFor(API::post(QStringLiteral("core/bwlimit"), Json { { "rate", "off" } }));
    });
    // Started through startRun and not runSync, because the test needs the id of the history row.
    const RunStart start = QCoro::waitFor(runner.startRun(job, runner.planOf(job)));
    QVERIFY(start.started());
    // The database stops taking writes while the run goes on.
    useDatabaseFolder(folder);
    const QString file = QDir(folder).filePath(Database::kFileName);
    auto readOnly = std::make_unique<databaseFaults::ReadOnlyFile>(file);
    QVERIFY2(readOnly->error().isEmpty(), qPrintable(readOnly->error()));
    // Set up before the run can end, so that it catches the first failed attempt.
    LogCapture log;
    QTRY_VERIFY_WITH_TIMEOUT(
        log.mentions(QStringLiteral("Failed to close run %1 as \"completed\"").arg(start.historyId)), 30000);
    // It takes writes again: the row is closed by a later attempt.
    readOnly.reset();
    useDatabaseFolder(folder);
    QTRY_COMPARE_WITH_TIMEOUT(
        QCoro::waitFor(History::getHistory(Database::instance(), start.historyId))->status.valueOr(QString()),
        QStringLiteral("completed"), 15000);
    QCOMPARE(filesUnder(dir("dst")), QStringList { "a.txt" });
}

// Each row is a state in which an application can leave a run behind, with the status the next
// start has to give it. Only a run whose success can still be learned, from the engine or from the
// record, becomes "completed".
void TestJobRunner::interruptedRunsAreSettled_data()
{
    QTest::addColumn<QString>("record"); // none, other engine, finished, running, closed row
    QTest::addColumn<QString>("status");
    QTest::newRow("no record: cut off before its record") << "none"
                                                          << "error";
    QTest::newRow("an embedded engine started since") << "other engine"
                                                      << "error";
    QTest::newRow("unknown to the engine") << "unknown job"
                                           << "error";
    QTest::newRow("ended while nobody watched") << "finished"
                                                << "completed";
    QTest::newRow("still running") << "running"
                                   << "completed";
    QTest::newRow("its close was refused") << "closed row"
                                           << "completed";
}

// Plays an earlier application by hand: an open "running" row, and for most cases a record of the
// engine job behind it. settleInterruptedRuns must then bring the row to its end and drop the
// record.
void TestJobRunner::interruptedRunsAreSettled()
{
    QFETCH(QString, record);
    // A database for each case, so that the row written here is the only open one; "other engine"
    // uses the folder settle-other-engine.
    const QString folder
        = m_dbDir.filePath(QStringLiteral("settle-") + QString(record).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(QDir().mkpath(folder));
    const auto back = qScopeGuard([this] { useDatabaseFolder(m_dbDir.path()); });
    useDatabaseFolder(folder);
    QTemporaryDir prefsDir;
    QSettings prefs(prefsDir.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat);
    // Kept in a file in a temporary folder. The lambda hands out a reference, so prefs is declared
    // before the records and outlives them.
    auto records = std::make_shared<SyncRunRecords>([&prefs]() -> QSettings & { return prefs; });
    // The pid is made up. It only has to equal the one env.engine reports below, since the two are
    // compared to tell whether the engine is still the same.
    const SyncRunRecord::Engine engine { m_engine.url(), 4242 };

    writeFile(dir("src/a.txt"), 64 * 1024);
    Job job = localJob(QStringLiteral("cut off"), dir("src"), dir("dst"), SyncOptions {});
    job.id = QCoro::waitFor(Job::insert(Database::instance(), job));
    History open;
    open.jobId = *job.id.value();
    open.startTime = QStringLiteral("2024-03-05T14:07:09.000");
    open.status = QStringLiteral("running");
    const qint64 historyId = QCoro::waitFor(History::insert(Database::instance(), open));
    SyncRunRecord kept;
    kept.historyId = historyId;
    kept.jobId = *job.id.value();
    kept.engine = engine;
    // Says which database the history id belongs to; the same number in another database would be
    // a different run.
    kept.database = Database::instance().filePath();
    if (record == QLatin1String("finished") || record == QLatin1String("running")) {
        if (record == QLatin1String("running"))
            QCoro::waitFor(API::post(QStringLiteral("core/bwlimit"), Json { { "rate", "100k" } }));
        // Asks the engine directly, past the runner, so that no runner in this process knows the
        // job yet.
        const API::JobStart started = QCoro::waitFor(API::syncSync(dir("src"), dir("dst"), SyncOptions {}));
        QVERIFY(started.jobId > 0);
        kept.engineJobId = started.jobId;
        if (record == QLatin1String("finished"))
            QTRY_VERIFY_WITH_TIMEOUT(QCoro::waitFor(API::getJobStatus(started.jobId)).finished.value_or(false), 10000);
    } else if (record == QLatin1String("closed row")) {
        // The engine is not needed for the outcome: the record carries the finished row that could
        // not be stored.
        kept.engineJobId = 1;
        History closed;
        closed.id = historyId;
        closed.status = QStringLiteral("completed");
        closed.elapsedTime = 3;
        closed.numFiles = 1;
        closed.numBytes = 64 * 1024;
        kept.closedRow = closed;
    } else {
        // An id the engine did not give out, so asking for it finds nothing. In the "other engine"
        // case the pid differs as well.
        kept.engineJobId = 987654;
        if (record == QLatin1String("other engine"))
            kept.engine.pid = 1;
    }
    // In the "none" case the record was filled in above but is not kept, so only the open row
    // remains.
    if (record != QLatin1String("none"))
        records->add(kept);

    JobRunnerEnvironment runs = environment();
    // The runner shares the records, because it closes the row of a run it goes on following and
    // has to remove the record then.
    runs.records = records;
    JobRunner runner(runs);
    InterruptedRunsEnvironment env;
    env.database = &Database::instance();
    env.records = records;
    env.engine = [engine] { return engine; };
    env.runner = &runner;
    const SettledRuns settled = QCoro::waitFor(settleInterruptedRuns(env));
    // Only the run that still works is handed to the runner; the others are settled on the spot.
    QCOMPARE(settled.followed, record == QLatin1String("running") ? 1 : 0);
    QFETCH(QString, status);
    QTRY_COMPARE_WITH_TIMEOUT(
        QCoro::waitFor(History::getHistory(Database::instance(), historyId))->status.valueOr(QString()), status, 30000);
    // Lifts the limit once the row has its final status; in the cases that set none this changes
    // nothing.
    QCoro::waitFor(API::post(QStringLiteral("core/bwlimit"), Json { { "rate", "off" } }));
    const History row = *QCoro::waitFor(History::getHistory(Database::instance(), historyId));
    if (status == QLatin1String("completed"))
        QCOMPARE(row.numFiles.value(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(records->all().isEmpty(), 10000);
    // Nothing else is left open, and a second start changes nothing.
    const SettledRuns again = QCoro::waitFor(settleInterruptedRuns(env));
    // The counters cannot be negative in any sensible result, so a sum of zero means that a second
    // pass found nothing to do.
    QCOMPARE(again.interrupted + again.closed + again.followed + again.left, 0);
}

// The same recovery with a real process: a helper program starts a run and is killed, its engine
// is restarted without the job, and settling must turn the row it left from "running" to "error".
void TestJobRunner::runningRowOfAKilledRunIsErrorAfterTheNextStart()
{
    // An engine of its own, so that it can go with the killed run.
    RealEngine engine;
    QVERIFY2(engine.start(), qPrintable(engine.error()));
    // 4 MiB at 50 KiB a second take over 80 seconds, so the kill lands in the middle of the copy.
    engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "50k" } });
    const QString src = engine.dataDir() + QStringLiteral("/killed/src");
    const QString dst = engine.dataDir() + QStringLiteral("/killed/dst");
    writeFile(src + QStringLiteral("/big.bin"), 4 * 1024 * 1024);
    const QString folder = m_dbDir.filePath(QStringLiteral("killed"));
    QVERIFY(QDir().mkpath(folder));
    const auto back = qScopeGuard([this] { useDatabaseFolder(m_dbDir.path()); });
    QTemporaryDir prefsDir;
    const QString prefsFile = prefsDir.filePath(QStringLiteral("Tarnwick.conf"));

    // The application, killed in the middle of its run.
    QProcess app;
    app.start(QStringLiteral(TARNWICK_START_SYNC_RUN_PATH),
        { prefsFile, folder, engine.url(), engine.user(), engine.password(), src, dst });
    QVERIFY(app.waitForStarted(10000));
    // The helper writes one line once its run has started, such as "started 7" with the id of the
    // history row. Reading it is the sign that the row exists.
    QTRY_VERIFY_WITH_TIMEOUT(app.canReadLine(), 20000);
    const QStringList started = QString::fromUtf8(app.readLine()).trimmed().split(QLatin1Char(' '));
    QCOMPARE(started.value(0), QStringLiteral("started"));
    const qint64 historyId = started.value(1).toLongLong();
    QVERIFY(historyId > 0);
    // SIGKILL cannot be handled, so the helper gets no chance to close its row or its records.
    app.kill();
    QVERIFY(app.waitForFinished(10000));
    useDatabaseFolder(folder);
    QCOMPARE(QCoro::waitFor(History::getHistory(Database::instance(), historyId))->status.valueOr(QString()),
        QStringLiteral("running"));

    // Its engine goes too, and comes back without the job.
    const int port = engine.port();
    engine.stop();
    // On the same port, so that the address in the record still matches and the engine is asked
    // about a job it no longer knows.
    QVERIFY2(engine.start({ .port = port }), qPrintable(engine.error()));
    engine.select();
    QSettings prefs(prefsFile, QSettings::IniFormat);
    auto records = std::make_shared<SyncRunRecords>([&prefs]() -> QSettings & { return prefs; });
    // The killed program had written its record before it went; without it this would be the
    // simpler case of a row alone.
    QCOMPARE(records->all().size(), 1);
    InterruptedRunsEnvironment env;
    env.database = &Database::instance();
    env.records = records;
    env.engine = [&engine] { return SyncRunRecord::Engine { engine.url(), 0 }; };
    env.runner = m_runner.get();
    const SettledRuns settled = QCoro::waitFor(settleInterruptedRuns(env));
    QCOMPARE(settled.interrupted, 1);
    QCOMPARE(QCoro::waitFor(History::getHistory(Database::instance(), historyId))->status.valueOr(QString()),
        QStringLiteral("error"));
    QVERIFY(records->all().isEmpty());
    // The proxy of the other tests leads to their own engine again.
    setSelectedConnection(m_counted);
    API::updateConnectionInfo();
}

// The engine disappears under the run, so no final statistics can be asked for. The row has to be
// filled from what the watcher saw last, and the test compares it with the files that arrived
// whole.
void TestJobRunner::runCutOffWithItsEngineRecordsWhatItDid()
{
    // An engine of its own, which goes in the middle of the run.
    RealEngine engine;
    QVERIFY2(engine.start(), qPrintable(engine.error()));
    engine.select();
    // Runs on an early return too, since the later tests count on the proxy's connection.
    const auto back = qScopeGuard([this] {
        setSelectedConnection(m_counted);
        API::updateConnectionInfo();
    });
    // 40 files of 50 KiB are 2000 KiB, ten seconds at this speed, or about four files a second.
    engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "200k" } });
    const QString src = engine.dataDir() + QStringLiteral("/cut/src");
    const QString dst = engine.dataDir() + QStringLiteral("/cut/dst");
    constexpr int kFiles = 40;
    constexpr qint64 kSize = 50 * 1024;
    for (int i = 0; i < kFiles; ++i)
        writeFile(src + QStringLiteral("/f%1.bin").arg(i), kSize);
    Job job = localJob(QStringLiteral("cut"), src, dst, SyncOptions {});
    job.id = store(job);
    qint64 engineJobId = -1;
    connect(m_runner.get(), &JobRunner::runStarted, this, [&](qint64, qint64 id, qint64) { engineJobId = id; });
    std::optional<FinishedRun> run;
    connect(m_runner.get(), &JobRunner::runFinished, this, [&](qint64 jobId, qint64 id, const History &row) {
        run = FinishedRun { jobId, id, row };
    });
    QVERIFY(m_runner->runSync(job));
    QTRY_VERIFY_WITH_TIMEOUT(engineJobId > 0, 10000);
    // Five files have to be reported before the engine is stopped, so that there is something to
    // record.
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->jobGroups().getJobGroupInfo(jobGroupName(engineJobId))->transfers >= 5, 30000);

    // The engine goes, as the application sees it end.
    engine.stop();
    // With the engine gone nothing else would end the run; the watcher is told to close what it
    // follows with this reason.
    QCoro::waitFor(m_watcher->endAllFollowedJobs(QStringLiteral("rclone stopped unexpectedly")));
    QTRY_VERIFY_WITH_TIMEOUT(run.has_value(), 10000);
    qint64 whole = 0;
    // A file cut off in the middle is shorter than kSize and does not count.
    for (const QString &name : filesUnder(dst))
        whole += QFileInfo(dst + QLatin1Char('/') + name).size() == kSize ? 1 : 0;
    QCOMPARE(run->row.status.value(), QStringLiteral("error"));
    // What it did before it stopped: not the 40 files it planned, not nothing, not 0 s.
    const qint64 files = run->row.numFiles.value().value_or(-1);
    QVERIFY2(
        files >= 5 && files <= whole && files < kFiles, qPrintable(QStringLiteral("%1 of %2").arg(files).arg(whole)));
    const qint64 bytes = run->row.numBytes.value().value_or(-1);
    // May exceed the recorded files by part of one in flight, but has to stay below the 2048000
    // bytes planned.
    QVERIFY2(bytes >= files * kSize && bytes < kFiles * kSize, qPrintable(QString::number(bytes)));
    QVERIFY(run->row.elapsedTime.value().value_or(0) >= 1);
}

// A two-way run is a process of the command line, which can outlive the engine that started it.
// The restarted engine does not know the run, so its end is unknown: the row says "error" with a
// note of that, and the alert must not claim that the run failed.
void TestJobRunner::twoWayRunLostByAnEngineElsewhereHasAnUnknownEnd()
{
    // An engine elsewhere, which restarts under a two-way run: nothing here can end the
    // command line's own process, which goes on alone. The command's engine reads the limit
    // from the environment it inherits.
    qputenv("RCLONE_BWLIMIT", "1M");
    RealEngine engine;
    // Kept in a variable so that the environment is cleaned before the check can return; otherwise
    // engines started later would inherit the limit.
    const bool up = engine.start();
    qunsetenv("RCLONE_BWLIMIT");
    QVERIFY2(up, qPrintable(engine.error()));
    engine.select();
    const auto back = qScopeGuard([this] {
        SelectedConnection::instance().set(m_counted);
        API::updateConnectionInfo();
    });
    const QString a = engine.dataDir() + QStringLiteral("/lost/a");
    const QString b = engine.dataDir() + QStringLiteral("/lost/b");
    writeFile(a + QStringLiteral("/first.bin"), 1024);
    QVERIFY(QDir().mkpath(b));
    Job job = localJob(QStringLiteral("elsewhere"), a, b, SyncOptions {}, Job::kBidirectionalSync);
    job.id = store(job);
    QCOMPARE(runAndWait(job, true).row.status.value(), QStringLiteral("completed"));

    // 24 files of 512 KiB are 12 MiB, about twelve seconds at 1 MiB a second. They are named
    // f00.bin to f23.bin.
    for (int i = 0; i < 24; ++i)
        writeFile(a + QStringLiteral("/f%1.bin").arg(i, 2, 10, QLatin1Char('0')), 512 * 1024);
    std::optional<FinishedRun> run;
    connect(m_runner.get(), &JobRunner::runFinished, this, [&](qint64 jobId, qint64 id, const History &row) {
        run = FinishedRun { jobId, id, row };
    });
    QVERIFY(m_runner->runSync(job));
    // first.bin came with the resync, so three files mean that this run has copied at least two
    // and is well under way.
    QTRY_VERIFY_WITH_TIMEOUT(filesUnder(b).size() >= 3, 30000);
    // Found by its arguments. Exactly one process must match, because its pid is used for the
    // checks and for the kill below.
    const QList<qint64> children = processesWith({ QStringLiteral("bisync"), a, b });
    QCOMPARE(children.size(), 1);
    const qint64 child = children.first();
    // The process would go on copying after the test, so it is killed at the end whatever the
    // result.
    const auto endChild = qScopeGuard([child] { ::kill(pid_t(child), SIGKILL); });
    const int port = engine.port();
    engine.stop();
    QVERIFY2(engine.start({ .port = port }), qPrintable(engine.error()));
    engine.select();

    // The engine no longer knows the run, whose process still works: its end is not known.
    QTRY_VERIFY_WITH_TIMEOUT(run, 30000);
    // Makes sure of the premise: had the process already ended, an unknown end would not be what
    // is tested.
    QVERIFY(engineProcess::isRunning(child));
    QCOMPARE(run->row.status.value(), QStringLiteral("error"));
    QCOMPARE(run->row.runNotes().end, History::RunEnd::unknown);
    const auto texts = localizationProvider().value();
    QTRY_VERIFY(m_alert->value().show);
    QCOMPARE(m_alert->value().message, b + QStringLiteral(": ") + texts->twoWayEndUnknown());
    QVERIFY(!m_alert->value().message.contains(texts->runFailedFor(b, QString())));
}

// The two kinds of run hand the destination to the engine in different ways, so both have to reach
// the same folder.
void TestJobRunner::sftpFolderPickedIsTheOneWritten_data()
{
    QTest::addColumn<qint64>("type");
    QTest::newRow("one way") << qint64(Job::kOneWaySync);
    QTest::newRow("two ways, by the command line") << qint64(Job::kBidirectionalSync);
}

// Takes the folder name from the engine's own listing, turns it into a job path as the picker
// does, and checks where the files land. The server's home and its top folder are different
// places, so a path read from the wrong start would show.
void TestJobRunner::sftpFolderPickedIsTheOneWritten()
{
    QFETCH(qint64, type);
    const QString unavailable = SftpServer::unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no SFTP server can run here: ") + unavailable));
    SftpServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    // The only folder in the home, so the listing has exactly one entry.
    QVERIFY(QDir().mkpath(server.home() + QStringLiteral("/inbox")));
    int status = 0;
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "server" }, { "type", "sftp" }, { "parameters", server.remoteParameters() } }, &status);
    QCOMPARE(status, 200);
    // The second data row creates the remote again with the values of its own server, so this one
    // has to go.
    const auto forget = qScopeGuard([this] {
        m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "server" } });
    });
    // The folder as the picker lists it under the remote.
    const Json listed
        = m_engine.rc(QStringLiteral("operations/list"), Json { { "fs", "server:" }, { "remote", "" } }, &status);
    QCOMPARE(status, 200);
    QCOMPARE(listed["list"].size(), size_t(1));
    const QString picked = QString::fromStdString(listed["list"][0]["Path"].get<std::string>());
    // Relative to the remote's root, without a slash in front; pickedPath turns it into the form a
    // job stores.
    QCOMPARE(picked, QStringLiteral("inbox"));

    writeFile(dir("src/a.txt"), 100);
    writeFile(dir("src/sub/b.txt"), 200);
    Job job = localJob(QStringLiteral("to the server"), dir("src"), QString(), SyncOptions {}, type);
    job.dstRemote = QStringLiteral("server");
    job.dstPath = AddJobState::pickedPath(picked);
    job.id = store(job);
    // A pair run for the first time needs the resync; for a one-way job the flag is false.
    const FinishedRun run = runAndWait(job, type == Job::kBidirectionalSync);
    QCOMPARE(run.row.status.value(), QStringLiteral("completed"));
    QCOMPARE(filesUnder(server.home() + QStringLiteral("/inbox")), (QStringList { "a.txt", "sub/b.txt" }));
    // Not the server's own top folder.
    QVERIFY(!QFileInfo::exists(server.root() + QStringLiteral("/inbox")));
}

QTEST_MAIN(TestJobRunner)
#include "tst_job_runner.moc"
