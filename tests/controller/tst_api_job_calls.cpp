// ctest-labels: engine
// The job calls against Debian's real engine: arrange the folders, start the job, follow
// it with job/status, look at the files.
#include "call_test_helpers.h"
#include "controller/api_job_calls.h"
#include "controller/api_status_calls.h"
#include "controller/drive_listing.h"
#include "controller/selected_engine_paths.h"
#include "model/windows_drive.h"
#include "support/real_engine.h"
#include "util/json.h"

#include <QTest>

using namespace testing;

// Runs the job calls and the core command against one engine that all test functions share, and
// checks each result from several sides: the value the call returns, the files on disk and the log
// rows. A typical test writes its files below the engine's data folder, starts a job through
// QCoro::waitFor, follows the returned id with waitForJob and then compares folder trees. Between
// tests only the logs are cleared, not the files, so each test needs a top folder name that no
// other test uses.
class TestApiJobCalls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void copyFileCopiesAndLogsOneRow();
    void moveFileRemovesTheSource();
    void createDirectoryAsyncAndSync();
    void deleteFileFolderAndEmptyFolder();
    void folderCopyKeepsEmptyFolders();
    void folderMoveEmptiesTheSource();
    void oneWaySyncWithExcludeSizeAndDepth();
    void bidirectionalSyncWithResyncThenWithout();
    void refusedStartsAndUnknownJobs();
    void cancelStopsARunningJob();
    void statisticsAndTransfersOfAJob();
    void missingEndpointsGiveFallbacks();
    void coreCommandDryRunLeavesDestination();
    void coreCommandFailureIsReported();

private:
    // The first segment of the name keeps the tests apart, for example "copy/..." and "move/...",
    // as all of them write below the same data folder.
    QString dir(const QString &name) const { return m_engine.dataDir() + QLatin1Char('/') + name; }
    // A setting changed through rc, such as the bandwidth limit, belongs to this one engine and
    // stays in force for later tests until it is set back.
    RealEngine m_engine;
};

// Qt Test runs this once before the other slots. If the start fails here, none of the tests run,
// so they may rely on a selected, running engine.
void TestApiJobCalls::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
}

// Runs before each test, so row counts and rows().first() speak only of what that test did.
void TestApiJobCalls::init()
{
    clearLogs();
}

// Reads both files at the end: the destination shows that the copy took place, the unchanged
// source that it was not a move.
void TestApiJobCalls::copyFileCopiesAndLogsOneRow()
{
    writeFile(dir("copy/src/a.txt"), "alpha");
    const qint64 id = QCoro::waitFor(API::copyFileJob(
        QStringLiteral("/"), dir("copy/src/a.txt"), QStringLiteral("/"), dir("copy/dst/a.txt"), JobGroupType::upload));
    QVERIFY(id > 0);
    // success is optional; value_or(false) makes an unset result fail the test just as a failed
    // job does.
    QVERIFY(waitForJob(id).success.value_or(false));
    QCOMPARE(readFile(dir("copy/dst/a.txt")), QByteArray("alpha"));
    QCOMPARE(readFile(dir("copy/src/a.txt")), QByteArray("alpha"));
    // The start of the job writes the row. Following it with waitForJob must not add another.
    QCOMPARE(rows().size(), 1);
    QCOMPARE(rows().first().eventType, QStringLiteral("INFO"));
    QCOMPARE(rows().first().jobType, QStringLiteral("Upload"));
    QCOMPARE(rows().first().operationStatus, OperationStatus::success);
    // The details are compared as exact text: for id 7 they must read {"jobid":7}.
    QCOMPARE(rows().first().details, QStringLiteral("{\"jobid\":%1}").arg(id));
    // contains() on the list matches a whole log line, so the message must agree to the last
    // character.
    QVERIFY(logLines("debug").contains(QStringLiteral(">>> API: copyFileJob: srcRemote=/, srcPath=")
        + dir("copy/src/a.txt") + QStringLiteral(", dstRemote=/, dstPath=") + dir("copy/dst/a.txt")));
}

void TestApiJobCalls::moveFileRemovesTheSource()
{
    writeFile(dir("move/a.txt"), "beta");
    const qint64 id = QCoro::waitFor(API::moveFileJob(
        QStringLiteral("/"), dir("move/a.txt"), QStringLiteral("/"), dir("move/renamed.txt"), JobGroupType::rename));
    QVERIFY(id > 0);
    QVERIFY(waitForJob(id).success.value_or(false));
    // One comparison covers both halves of the move: a.txt is gone, and renamed.txt is the sole
    // entry.
    QCOMPARE(tree(dir("move")), QStringList { QStringLiteral("renamed.txt") });
    QCOMPARE(readFile(dir("move/renamed.txt")), QByteArray("beta"));
    // The job type in the row follows the group passed in, not the call used: moveFileJob logs
    // "Rename" here because it was given JobGroupType::rename.
    QCOMPARE(rows().first().jobType, QStringLiteral("Rename"));
}

// The last argument of createDirectoryJob picks the mode: true gives a job id to follow, false
// gives 0 once the work is done.
void TestApiJobCalls::createDirectoryAsyncAndSync()
{
    QDir().mkpath(dir("mkdir"));
    // getFsPath splits the location into the fs and remote pair that the directory and delete
    // calls take, while copyFileJob and moveFileJob take the remote and path themselves.
    const auto [fs, remote] = selectedEngine::getFsPath(QStringLiteral("/"), dir("mkdir/async"));
    const qint64 id = QCoro::waitFor(API::createDirectoryJob(fs, remote, JobGroupType::newFolder, true));
    QVERIFY(id > 0);
    QVERIFY(waitForJob(id).success.value_or(false));
    QVERIFY(QFileInfo(dir("mkdir/async")).isDir());
    QCOMPARE(rows().first().jobType, QStringLiteral("New Folder"));

    // A synchronous request is answered once the folder exists, without a job id.
    const auto [fs2, remote2] = selectedEngine::getFsPath(QStringLiteral("/"), dir("mkdir/sync/deeper"));
    // Neither "sync" nor "deeper" exists yet, so this request has to create the parent folder as
    // well.
    QCOMPARE(QCoro::waitFor(API::createDirectoryJob(fs2, remote2, JobGroupType::rename, false)), 0);
    QVERIFY(QFileInfo(dir("mkdir/sync/deeper")).isDir());
    // Without a job there is no id to record, which leaves an empty object. The first row is the
    // newest one, here that of the second request.
    QCOMPARE(rows().first().details, QStringLiteral("{}"));
    // One response line for each of the two requests, as the logs were not cleared between them.
    // The status requests made by waitForJob must not add to the count.
    QCOMPARE(countStartingWith(logLines("debug"), QStringLiteral("responseString: {")), 2);
}

// Covers the three kinds of result: a positive id for a delete that runs as a job, 0 for an empty
// folder removed at once or already gone, and -1 for a refusal.
void TestApiJobCalls::deleteFileFolderAndEmptyFolder()
{
    writeFile(dir("del/file.txt"), "x");
    writeFile(dir("del/full/inner/y.txt"), "y");
    QDir().mkpath(dir("del/empty"));
    QDir().mkpath(dir("del/notempty"));
    writeFile(dir("del/notempty/z.txt"), "z");

    // Not const, because std::tie assigns the pair for each later target to these same two names.
    auto [fs, remote] = selectedEngine::getFsPath(QStringLiteral("/"), dir("del/file.txt"));
    qint64 id = QCoro::waitFor(API::deleteFileJob(fs, remote));
    QVERIFY(id > 0);
    QVERIFY(waitForJob(id).success.value_or(false));

    std::tie(fs, remote) = selectedEngine::getFsPath(QStringLiteral("/"), dir("del/full"));
    id = QCoro::waitFor(API::deleteDirectoryJob(fs, remote));
    QVERIFY(id > 0);
    QVERIFY(waitForJob(id).success.value_or(false));

    std::tie(fs, remote) = selectedEngine::getFsPath(QStringLiteral("/"), dir("del/empty"));
    QCOMPARE(QCoro::waitFor(API::deleteEmptyDirectoryJob(fs, remote)), 0);

    // rmdir never removes a folder that still holds a file.
    clearLogs();
    std::tie(fs, remote) = selectedEngine::getFsPath(QStringLiteral("/"), dir("del/notempty"));
    // The refusal has to show up three times: as -1, as an ERROR row and as a line in the error
    // log.
    QCOMPARE(QCoro::waitFor(API::deleteEmptyDirectoryJob(fs, remote)), -1);
    QCOMPARE(rows().first().eventType, QStringLiteral("ERROR"));
    QCOMPARE(rows().first().jobType, QStringLiteral("Delete"));
    // Only the start of the line is compared, which leaves the status code open.
    QVERIFY(logLines("error").first().startsWith(QStringLiteral("Failed to delete directory. Status Code: ")));

    // The file, the full folder and the empty one are gone, while the refused folder still has its
    // file. Folder entries in a tree end with "/".
    QCOMPARE(tree(dir("del")), (QStringList { QStringLiteral("notempty/"), QStringLiteral("notempty/z.txt") }));

    // A folder that is gone already (a move renamed it away) is no failure.
    clearLogs();
    std::tie(fs, remote) = selectedEngine::getFsPath(QStringLiteral("/"), dir("del/never-there"));
    QCOMPARE(QCoro::waitFor(API::deleteEmptyDirectoryJob(fs, remote)), 0);
    QVERIFY(logLines("error").isEmpty());
    QVERIFY(rows().isEmpty());
}

void TestApiJobCalls::folderCopyKeepsEmptyFolders()
{
    writeFile(dir("fcopy/src/a.txt"), "a");
    writeFile(dir("fcopy/src/sub/b.txt"), "b");
    // No file lies in this folder, so copying files alone would not bring it across.
    QDir().mkpath(dir("fcopy/src/empty"));
    const qint64 id = QCoro::waitFor(API::syncCopyJob(dir("fcopy/src"), dir("fcopy/dst"), JobGroupType::copy));
    QVERIFY(id > 0);
    QVERIFY(waitForJob(id).success.value_or(false));
    QCOMPARE(tree(dir("fcopy/dst")), tree(dir("fcopy/src")));
    // Equal trees would not prove this if the empty folder were absent from both lists, so it is
    // looked for by name.
    QVERIFY(tree(dir("fcopy/dst")).contains(QStringLiteral("empty/")));
}

void TestApiJobCalls::folderMoveEmptiesTheSource()
{
    writeFile(dir("fmove/src/a.txt"), "a");
    writeFile(dir("fmove/src/sub/b.txt"), "b");
    QDir().mkpath(dir("fmove/src/empty"));
    const qint64 id = QCoro::waitFor(API::syncMoveJob(dir("fmove/src"), dir("fmove/dst"), JobGroupType::move));
    QVERIFY(id > 0);
    QVERIFY(waitForJob(id).success.value_or(false));
    QCOMPARE(tree(dir("fmove/dst")),
        (QStringList {
            QStringLiteral("a.txt"), QStringLiteral("empty/"), QStringLiteral("sub/"), QStringLiteral("sub/b.txt") }));
    // An empty list means that the folders "sub" and "empty" were removed from the source too, not
    // just the files in them.
    QCOMPARE(tree(dir("fmove/src")), QStringList {});
    QCOMPARE(rows().first().jobType, QStringLiteral("Move"));
}

// Each file is there to fall to a different rule, so that small.txt alone may remain in the
// destination.
void TestApiJobCalls::oneWaySyncWithExcludeSizeAndDepth()
{
    writeFile(dir("sync/src/small.txt"), "small");
    // These 2097152 bytes lie above the size limit set below, the 5 bytes of small.txt under it.
    writeFile(dir("sync/src/big.bin"), QByteArray(2 * 1024 * 1024, 'x'));
    writeFile(dir("sync/src/notes.log"), "log");
    writeFile(dir("sync/src/sub/deep.txt"), "deep");
    // Exists only in the destination; a one-way sync has to delete it.
    writeFile(dir("sync/dst/stale.txt"), "stale");

    SyncOptions options;
    options.createEmptyDir = false;
    options.excludeRulesEnabled = { QStringLiteral("*.log") };
    options.maxSize = { QStringLiteral("1"), true };
    // Depth 1 takes in what lies directly in the source. sub/deep.txt is one level further down
    // and stays out.
    options.maxDepth = { QStringLiteral("1"), true };
    const qint64 id = QCoro::waitFor(API::syncSyncJob(dir("sync/src"), dir("sync/dst"), options));
    // With no job started there is no status to ask for an error, so the whole log serves as the
    // message.
    QVERIFY2(id > 0, qPrintable(logLines().join('\n')));
    const JobStatus status = waitForJob(id);
    QVERIFY2(status.success.value_or(false), qPrintable(status.error.value_or(QString())));
    // notes.log fell to the pattern, big.bin to the size, deep.txt to the depth, and stale.txt was
    // deleted. No "sub/" appears either, since createEmptyDir is off.
    QCOMPARE(tree(dir("sync/dst")), QStringList { QStringLiteral("small.txt") });
    QCOMPARE(rows().first().jobType, QStringLiteral("Sync"));
}

void TestApiJobCalls::bidirectionalSyncWithResyncThenWithout()
{
    writeFile(dir("bisync/one/a.txt"), "a");
    writeFile(dir("bisync/two/b.txt"), "b");
    // The first run of a pair needs resync: it builds the record of both sides that later runs
    // compare against.
    qint64 id = QCoro::waitFor(API::syncBisyncJob(
        dir("bisync/one"), dir("bisync/two"), SyncOptions { .createEmptyDir = false, .resync = true }));
    QVERIFY2(id > 0, qPrintable(logLines().join('\n')));
    JobStatus status = waitForJob(id);
    QVERIFY2(status.success.value_or(false), qPrintable(status.error.value_or(QString())));
    const QStringList both { QStringLiteral("a.txt"), QStringLiteral("b.txt") };
    // Each side had one file the other lacked, so after the run both hold the same two.
    QCOMPARE(tree(dir("bisync/one")), both);
    QCOMPARE(tree(dir("bisync/two")), both);
    QVERIFY(countStartingWith(logLines("debug"), QStringLiteral("syncBiSyncJob: {\"path1\":")) == 1);

    // After the resync, an ordinary run carries a new file across.
    writeFile(dir("bisync/one/c.txt"), "c");
    // Depends on the run above. Without its record of both sides an ordinary bidirectional run
    // stops with an error.
    id = QCoro::waitFor(
        API::syncBisyncJob(dir("bisync/one"), dir("bisync/two"), SyncOptions { .createEmptyDir = false }));
    QVERIFY(id > 0);
    status = waitForJob(id);
    QVERIFY2(status.success.value_or(false), qPrintable(status.error.value_or(QString())));
    QCOMPARE(readFile(dir("bisync/two/c.txt")), QByteArray("c"));
}

void TestApiJobCalls::refusedStartsAndUnknownJobs()
{
    // A copy whose source is missing is refused at once.
    const qint64 id = QCoro::waitFor(API::copyFileJob(
        QStringLiteral("/"), dir("nowhere/a.txt"), QStringLiteral("/"), dir("nowhere/b.txt"), JobGroupType::copy));
    // Either behaviour passes. value_or(true) makes an unset result fail the check, so a job that
    // was accepted must end with an explicit false.
    if (id >= 0) {
        // Engines that accept the job and fail it later report it through job/status.
        QVERIFY(!waitForJob(id).success.value_or(true));
    } else {
        QCOMPARE(rows().first().operationStatus, OperationStatus::failed);
        QVERIFY(rows().first().details.startsWith(QStringLiteral("Status Code: ")));
    }

    // Removes the row a refused copy may have left, so that the check for no rows speaks of the
    // cancel alone.
    clearLogs();
    QVERIFY(!QCoro::waitFor(API::cancelJob(987654)));
    QCOMPARE(logLines("error"), QStringList { QStringLiteral("Failed to cancel job. Status Code: 500") });
    // A cancel that fails goes to the error log but writes no row.
    QVERIFY(rows().isEmpty());

    const JobStatus unknown = QCoro::waitFor(API::getJobStatus(987654));
    // A failed lookup still returns a filled status: the id asked for, false for both flags, and
    // the HTTP status in the error text. As finished stays false, it cannot be read as a job that
    // has ended.
    QCOMPARE(unknown.id, 987654);
    QCOMPARE(unknown.finished, std::optional<bool>(false));
    QCOMPARE(unknown.success, std::optional<bool>(false));
    QCOMPARE(unknown.error, std::optional<QString>(QStringLiteral("Failed to get job status. Status Code: 500")));
}

void TestApiJobCalls::cancelStopsARunningJob()
{
    // A slow link keeps the job running long enough to stop it.
    m_engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "10k" } });
    // At 10 KiB per second these 512 KiB would take about 51 seconds, which leaves ample time for
    // the cancel.
    writeFile(dir("cancel/src/big.bin"), QByteArray(512 * 1024, 'c'));
    const qint64 id = QCoro::waitFor(API::syncCopyJob(dir("cancel/src"), dir("cancel/dst"), JobGroupType::copy));
    QVERIFY(id > 0);
    // Stop it once bytes move: a stop that lands before the copy began may end it cleanly.
    QTRY_VERIFY(
        m_engine.rc(QStringLiteral("core/stats"), Json { { "group", "job/" + std::to_string(id) } }).value("bytes", 0)
        > 0);
    QVERIFY(QCoro::waitFor(API::cancelJob(id)));
    QVERIFY(logLines("debug").contains(QStringLiteral("Job %1 cancelled").arg(id)));
    // The cancel call only asks for the stop, so the final state has to be waited for.
    const JobStatus status = waitForJob(id);
    // Lifted before the status is checked, because a failing QCOMPARE returns at once and would
    // leave the limit on for the tests that follow.
    m_engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "off" } });
    // A cancelled job counts as finished but not successful, and the engine's reason is kept in
    // error.
    QCOMPARE(status.finished, std::optional<bool>(true));
    QCOMPARE(status.success, std::optional<bool>(false));
    QVERIFY2(status.error.value_or(QString()).contains(QStringLiteral("context canceled")),
        qPrintable(status.error.value_or(QString())));
    // Rules out only the complete content; whether a partial file remains is left open.
    QCOMPARE(readFile(dir("cancel/dst/big.bin")) == QByteArray(512 * 1024, 'c'), false);
    QCOMPARE(rows().size(), 1); // the start's row; a stop writes none
}

void TestApiJobCalls::statisticsAndTransfersOfAJob()
{
    writeFile(dir("stats/src/a.txt"), "12345");
    writeFile(dir("stats/src/b.txt"), "123");
    const qint64 id = QCoro::waitFor(API::syncCopyJob(dir("stats/src"), dir("stats/dst"), JobGroupType::copy));
    QVERIFY(id > 0);
    QVERIFY(waitForJob(id).success.value_or(false));
    // Asked for after the job has ended, so the totals are final: 5 bytes of a.txt and 3 of b.txt
    // make 8, in 2 transfers. Copies of earlier tests must not be counted in.
    const StatsItem stats = QCoro::waitFor(API::coreStatsJob(id));
    QCOMPARE(stats.bytes, std::optional<qint64>(8));
    QCOMPARE(stats.transfers, std::optional<qint64>(2));
    QList<TransferredItem> done = QCoro::waitFor(API::fetchTransferredJob(id));
    QCOMPARE(done.size(), 2);
    QStringList names;
    for (const TransferredItem &item : done) {
        names.append(item.name.value_or(QString()));
        QCOMPARE(item.group, std::optional<QString>(QStringLiteral("job/%1").arg(id)));
    }
    // The two files may finish in either order.
    names.sort();
    QCOMPARE(names, (QStringList { QStringLiteral("a.txt"), QStringLiteral("b.txt") }));
    QVERIFY(logLines("debug").contains(QStringLiteral("fetchTransferredJob() job = %1").arg(id)));
}

// Asks the engine directly which endpoints it has, then expects the matching outcome from the API
// calls: a real value, or a fallback with an error line on a 404.
void TestApiJobCalls::missingEndpointsGiveFallbacks()
{
    int duStatus = 0;
    // The last argument receives the HTTP status, which decides the branch taken below.
    m_engine.rc(QStringLiteral("core/du"), Json { { "dir", m_engine.dataDir().toStdString() } }, &duStatus);
    int pathsStatus = 0;
    m_engine.rc(QStringLiteral("config/paths"), Json::object(), &pathsStatus);
    const std::optional<DiskUsage> usage = QCoro::waitFor(API::getDiskUsage(m_engine.dataDir()));
    const QString config = QCoro::waitFor(API::getConfigPath());
    if (duStatus == 404) {
        QVERIFY(!usage);
        QVERIFY(logLines("error").contains(QStringLiteral("Failed to fetch stats. Status Code: 404")));
    } else {
        QVERIFY(usage && usage->info.contains(QStringLiteral("Free")));
    }
    if (pathsStatus == 404) {
        // The fallback for the config path is an empty string, whereas the disk usage has an unset
        // optional.
        QCOMPARE(config, QString());
        QVERIFY(logLines("error").contains(QStringLiteral("Failed to fetch config path. Status Code: 404")));
    } else {
        QCOMPARE(config, m_engine.configPath());
    }
    QVERIFY(rows().isEmpty());

    // Without "core/du" the drive list of an external engine is empty after 26 requests.
    if (duStatus == 404) {
        // The getDiskUsage call above already logged the same message; without clearing, the count
        // below would be 27.
        clearLogs();
        QCOMPARE(QCoro::waitFor(driveListing::getDrives(false)).size(), 0);
        QCOMPARE(countStartingWith(logLines("error"), QStringLiteral("Failed to fetch stats. Status Code: 404")), 26);
    }
}

// A real sync would add a.txt and delete old.txt. The unchanged destination shows that the dry run
// did neither.
void TestApiJobCalls::coreCommandDryRunLeavesDestination()
{
    writeFile(dir("dry/src/a.txt"), "a");
    writeFile(dir("dry/dst/old.txt"), "old");
    API::CoreCommandRequest request;
    request.srcFs = dir("dry/src");
    request.dstFs = dir("dry/dst");
    request.dryRun = true;
    request.configPath = QCoro::waitFor(API::getConfigPath());
    const API::CoreCommandOutput out = QCoro::waitFor(API::runSyncJobWithCoreCommand(request));
    QVERIFY2(out.succeeded, qPrintable(out.error + out.output));
    // Shows that the option reached the command, as an unchanged folder could also come from a
    // command that did nothing.
    QVERIFY(out.output.contains(QStringLiteral("--dry-run")));
    QCOMPARE(tree(dir("dry/dst")), QStringList { QStringLiteral("old.txt") });
    QCOMPARE(rows().first().eventType, QStringLiteral("INFO"));
    QCOMPARE(rows().first().jobType, QStringLiteral("Sync"));
    // The row keeps the full output of the command in its details, where the job calls keep the
    // job id.
    QCOMPARE(rows().first().details, out.output);
}

void TestApiJobCalls::coreCommandFailureIsReported()
{
    writeFile(dir("cmdfail/dst/keep.txt"), "keep");
    API::CoreCommandRequest request;
    request.srcFs = dir("cmdfail/missing");
    request.dstFs = dir("cmdfail/dst");
    // A single attempt is enough, as trying again would not make the missing source appear.
    request.options.retries = 1;
    const API::CoreCommandOutput out = QCoro::waitFor(API::runSyncJobWithCoreCommand(request));
    QVERIFY(!out.succeeded);
    // The error holds just the exit status of the command; the cause, "directory not found", is in
    // the output.
    QVERIFY2(out.error.startsWith(QStringLiteral("exit status")), qPrintable(out.error));
    QVERIFY(out.output.contains(QStringLiteral("directory not found")));
    QCOMPARE(rows().size(), 1);
    QCOMPARE(rows().first().eventType, QStringLiteral("ERROR"));
    QCOMPARE(rows().first().operationStatus, OperationStatus::failed);
    QVERIFY(logLines("error").contains(QStringLiteral("runSyncJobWithCoreCommand - Error: ") + out.error));
    // A missing source must not be treated as an empty one, since syncing from an empty folder
    // would delete keep.txt.
    QCOMPARE(tree(dir("cmdfail/dst")), QStringList { QStringLiteral("keep.txt") });
}

// Creates a QCoreApplication, so the event loop works without a display. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestApiJobCalls)
#include "tst_api_job_calls.moc"
