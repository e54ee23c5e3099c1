// The job, status and command calls where only a scripted engine can fail them: refused
// starts, unreadable answers, and the exact request bodies.
#include "call_test_helpers.h"
#include "controller/api_job_calls.h"
#include "controller/api_status_calls.h"
#include "controller/drive_listing.h"
#include "model/windows_drive.h"
#include "support/auth_port_lock.h"
#include "support/fake_engine.h"
#include "support/real_engine.h"
#include "util/json.h"

#include <QTest>

#include <functional>

using namespace testing;

// Before main, while the process has one thread: the engine's sign-in port is then this
// test's alone.
[[maybe_unused]] static const bool ownNetwork = AuthPortLock::takeOwnNetwork();

using StartCall = std::function<QCoro::Task<qint64>()>;
// Qt Test keeps its columns in QVariant, so the function type has to be a known metatype before
// addColumn() and QFETCH can carry a call.
Q_DECLARE_METATYPE(StartCall)

class TestApiCallFailures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void jobStartOutcomes_data();
    void jobStartOutcomes();
    void unreachableEngineFailsTheStart();
    void syncBodies();
    void depthThatIsNoNumberIsNotSent();
    void statusFallbacks();
    void coreCommandArguments_data();
    void coreCommandArguments();
    void coreCommandClosingObject_data();
    void coreCommandClosingObject();
    void coreCommandRefusedAndFailedStreams();
    void drivesOfAnExternalEngine();
    void authListenerWithoutListener();

private:
    // Gives the newest request's body, or a null value if none arrived, so that a comparison fails
    // instead of last() reading an empty list. Key order is kept, which the text comparisons below
    // depend on.
    Json lastBody(const QString &endpoint) const
    {
        const auto requests = m_fake->requestsTo(endpoint);
        return requests.isEmpty() ? Json() : json::parse(requests.last().body);
    }
    std::unique_ptr<FakeEngine> m_fake;
};

void TestApiCallFailures::init()
{
    m_fake = std::make_unique<FakeEngine>();
    QVERIFY(m_fake->listen());
    // Comes after listen(), once the fake has an address; the calls under test go to whichever
    // connection is selected.
    selectAddress(m_fake->url());
    clearLogs();
}

// One call that starts an engine job, with the expectations that hold whatever the engine answers.
// failureLine ends just before the status code, which the test appends.
struct StartCase {
    QString endpoint;
    QString jobType;
    QString failureLine;
    // Runs in the test, not while the table is built, so that the request meets the script of its
    // own row.
    StartCall start;
};

static QList<StartCase> startCases()
{
    // The lambdas run long after this function has returned, so those that use s hold a copy of
    // it.
    const QString s = QStringLiteral("/");
    // The job type follows the JobGroupType passed in, not the endpoint: sync/move called with
    // rename must give a Rename row. purge and rmdir share one failure line, so only the endpoint
    // shows which of the two was called.
    return {
        { "operations/copyfile", "Download", "Failed to copy file. Status Code: ",
            [=] { return API::copyFileJob("gdrive", "a.txt", s, "/tmp/a.txt", JobGroupType::download); } },
        { "operations/movefile", "Move", "Failed to move file. Status Code: ",
            [=] { return API::moveFileJob("gdrive", "a.txt", s, "/tmp/a.txt", JobGroupType::move); } },
        { "sync/copy", "Copy", "Failed to sync/copy. Status Code: ",
            [] { return API::syncCopyJob("gdrive:a", "/tmp/a", JobGroupType::copy); } },
        { "sync/move", "Rename", "Failed to sync/move. Status Code: ",
            [] { return API::syncMoveJob("gdrive:a", "gdrive:b", JobGroupType::rename); } },
        { "operations/mkdir", "New Folder", "Failed to create directory. Status Code: ",
            [] { return API::createDirectoryJob("gdrive:", "x", JobGroupType::newFolder, true); } },
        { "operations/deletefile", "Delete",
            "Failed to delete file. Status Code: ", [] { return API::deleteFileJob("gdrive:", "x"); } },
        { "operations/purge", "Delete",
            "Failed to delete directory. Status Code: ", [] { return API::deleteDirectoryJob("gdrive:", "x"); } },
        { "operations/rmdir", "Delete",
            "Failed to delete directory. Status Code: ", [] { return API::deleteEmptyDirectoryJob("gdrive:", "x"); } },
        { "sync/sync", "Sync",
            "Failed to sync/sync. Status Code: ", [] { return API::syncSyncJob("gdrive:a", "/tmp/a", {}); } },
        { "sync/bisync", "Sync",
            "Failed to sync/bisync. Status Code: ", [] { return API::syncBisyncJob("gdrive:a", "/tmp/a", {}); } },
    };
}

void TestApiCallFailures::jobStartOutcomes_data()
{
    // Ten calls times eight answers give 80 rows. An empty details column means that some text
    // must be there but its wording is left open, as it comes from the exception.
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("jobType");
    QTest::addColumn<QString>("failureLine");
    QTest::addColumn<StartCall>("start");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint64>("result");
    QTest::addColumn<int>("operationStatus");
    QTest::addColumn<QString>("details");

    for (const StartCase &c : startCases()) {
        // Starts a row with the four columns that depend only on the call and returns it, so that
        // each line below can stream the remaining five: status, answer, result, operation status
        // and details.
        const auto row = [&](const char *what) -> QTestData & {
            return QTest::addRow("%s: %s", qPrintable(c.endpoint), what)
                << c.endpoint << c.jobType << c.failureLine << c.start;
        };
        row("job id") << 200 << QByteArray("{\"jobid\": 42}") << qint64(42) << int(OperationStatus::success)
                      << "{\"jobid\":42}";
        // A reply without an id counts as a successful start with id 0, unlike an id that is
        // present but unusable, as in the rows below.
        row("no job id") << 200 << QByteArray("{}") << qint64(0) << int(OperationStatus::success) << "{}";
        row("refused") << 500 << QByteArray("{\"error\":\"x\"}") << qint64(-1) << int(OperationStatus::failed)
                       << "Status Code: 500";
        // The id must be a JSON integer. 42.0 has the same value, but the parser reads it as a
        // floating-point number.
        row("job id 42.0") << 200 << QByteArray("{\"jobid\": 42.0}") << qint64(-1) << int(OperationStatus::exception)
                           << "";
        row("job id as text") << 200 << QByteArray("{\"jobid\": \"42\"}") << qint64(-1)
                              << int(OperationStatus::exception) << "";
        // -1 is the sign of a failed start, so a negative id cannot be handed on as if it were a
        // job; -3 becomes -1 as well.
        row("negative job id") << 200 << QByteArray("{\"jobid\": -3}") << qint64(-1) << int(OperationStatus::exception)
                               << "";
        row("array") << 200 << QByteArray("[1]") << qint64(-1) << int(OperationStatus::exception) << "";
        row("no JSON") << 200 << QByteArray("jobid") << qint64(-1) << int(OperationStatus::exception) << "";
    }
}

void TestApiCallFailures::jobStartOutcomes()
{
    QFETCH(QString, endpoint);
    QFETCH(QString, jobType);
    QFETCH(QString, failureLine);
    QFETCH(StartCall, start);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(qint64, result);
    QFETCH(int, operationStatus);
    QFETCH(QString, details);

    m_fake->script(endpoint, status, answer);
    QCOMPARE(QCoro::waitFor(start()), result);
    // A failed start must not be repeated on its own: a second request could start the job twice.
    QCOMPARE(m_fake->requestsTo(endpoint).size(), 1);
    QCOMPARE(rows().size(), 1);
    const JobStateLogItem row = rows().first();
    QCOMPARE(row.jobType, jobType);
    QCOMPARE(int(row.operationStatus), operationStatus);
    // The line is drawn at zero, so the reply without an id gets an INFO row too.
    QCOMPARE(row.eventType, result >= 0 ? QStringLiteral("INFO") : QStringLiteral("ERROR"));
    if (!details.isEmpty())
        QCOMPARE(row.details, details);
    else
        QVERIFY(!row.details.isEmpty());
    const QStringList errors = logLines("error");
    // The three outcomes log differently. A refusal writes its fixed line with the code, such as
    // "Failed to copy file. Status Code: 500". An unreadable reply with status 200 writes one line
    // of open wording, and a success writes none.
    if (status != 200)
        QCOMPARE(errors, QStringList { failureLine + QString::number(status) });
    else if (result < 0)
        QCOMPARE(errors.size(), 1);
    else
        QVERIFY(errors.isEmpty());
}

void TestApiCallFailures::unreachableEngineFailsTheStart()
{
    // Replaces the address set by init() with a port just found free, so the connection itself
    // fails. There is no status code then, which makes the row an exception, where a 500 would
    // make it failed.
    selectAddress(QStringLiteral("http://127.0.0.1:%1").arg(RealEngine::freePort()));
    QCOMPARE(QCoro::waitFor(API::deleteFileJob("gdrive:", "x")), -1);
    QCOMPARE(rows().first().operationStatus, OperationStatus::exception);
    QCOMPARE(countStartingWith(logLines("error"), QStringLiteral("deleteFileJob - Error: ")), 1);
}

void TestApiCallFailures::syncBodies()
{
    // Each endpoint answers with its own id, so the results also show which one was called.
    m_fake->script("sync/sync", 200, "{\"jobid\":1}");
    m_fake->script("sync/bisync", 200, "{\"jobid\":2}");
    m_fake->script("sync/copy", 200, "{\"jobid\":3}");
    m_fake->script("sync/move", 200, "{\"jobid\":4}");
    m_fake->script("operations/copyfile", 200, "{\"jobid\":5}");

    // Everything but createEmptyDir keeps its default, so the body below shows the default
    // numbers. Limits that are not switched on are left out, while the exclude rules go as an
    // empty list.
    SyncOptions plain;
    plain.createEmptyDir = false;
    QCOMPARE(QCoro::waitFor(API::syncSyncJob("a:", "b:", plain)), 1);
    // Compared as text so that the order of the keys counts as well as their values.
    QCOMPARE(json::dump(lastBody("sync/sync")),
        QStringLiteral("{\"srcFs\":\"a:\",\"dstFs\":\"b:\",\"createEmptySrcDirs\":false,\"_async\":true,"
                       "\"_config\":{\"Transfers\":4,\"Checkers\":8,\"MultiThreadStreams\":4,\"Retries\":3,"
                       "\"CheckSum\":false},\"_filter\":{\"ExcludeRule\":[]}}"));

    SyncOptions limited;
    limited.checkSum = true;
    limited.createEmptyDir = true;
    limited.excludeRulesEnabled = { "*.tmp", "cache/**" };
    // A limit pairs its text with the flag that switches it on.
    limited.maxAge = { "30d", true };
    limited.maxDepth = { "3", true };
    // Given without a unit, the size goes out in megabytes: 100 becomes 100M in the filter below.
    limited.maxSize = { "100", true };
    limited.transfers = 2;
    limited.force = true;
    limited.resync = true;
    QCOMPARE(QCoro::waitFor(API::syncBisyncJob("a:", "b:", limited)), 2);
    // MaxDepth goes as a JSON integer: the engine refuses it as a string. checkSync is
    // the engine's default, without which rclone 1.60 fails every bisync; without
    // maxDelete every engine allows no deletion at all.
    QCOMPARE(json::dump(lastBody("sync/bisync")),
        QStringLiteral(
            "{\"path1\":\"a:\",\"path2\":\"b:\",\"resync\":true,\"checkSync\":\"true\","
            "\"createEmptySrcDirs\":true,\"force\":true,\"maxDelete\":50,\"_async\":true,"
            "\"_config\":{\"Transfers\":2,\"Checkers\":8,\"MultiThreadStreams\":4,\"Retries\":3,"
            "\"CheckSum\":true,\"MaxDepth\":3},"
            "\"_filter\":{\"MaxAge\":\"30d\",\"MaxSize\":\"100M\",\"ExcludeRule\":[\"*.tmp\",\"cache/**\"]}}"));

    // Plain copy and move take no options, so their bodies have no _config or _filter. Both keep
    // empty directories, and a move also removes those it leaves behind at the source.
    QCOMPARE(QCoro::waitFor(API::syncCopyJob("a:x", "/tmp/x", JobGroupType::download)), 3);
    QCOMPARE(json::dump(lastBody("sync/copy")),
        QStringLiteral("{\"srcFs\":\"a:x\",\"dstFs\":\"/tmp/x\",\"createEmptySrcDirs\":true,\"_async\":true}"));
    QCOMPARE(QCoro::waitFor(API::syncMoveJob("a:x", "a:y", JobGroupType::move)), 4);
    QCOMPARE(json::dump(lastBody("sync/move")),
        QStringLiteral("{\"srcFs\":\"a:x\",\"dstFs\":\"a:y\",\"createEmptySrcDirs\":true,"
                       "\"deleteEmptySrcDirs\":true,\"_async\":true}"));
    // The remote's name gets its colon, gdrive to gdrive:, while the local root stays a slash.
    // Both paths lose their leading slash because they are relative to their Fs: /a/b.txt becomes
    // a/b.txt.
    QCOMPARE(QCoro::waitFor(API::copyFileJob("gdrive", "/a/b.txt", "/", "/home/u/b.txt", JobGroupType::download)), 5);
    QCOMPARE(json::dump(lastBody("operations/copyfile")),
        QStringLiteral("{\"srcFs\":\"gdrive:\",\"srcRemote\":\"a/b.txt\",\"dstFs\":\"/\","
                       "\"dstRemote\":\"home/u/b.txt\",\"_async\":true}"));
}

void TestApiCallFailures::depthThatIsNoNumberIsNotSent()
{
    SyncOptions options;
    options.maxDepth = { "deep", true };
    // The depth cannot be turned into an integer, so the call has to fail before anything is sent.
    // Leaving the limit out instead would sync deeper than the user asked for.
    QCOMPARE(QCoro::waitFor(API::syncSyncJob("a:", "b:", options)), -1);
    QVERIFY(m_fake->requestsTo("sync/sync").isEmpty());
    QCOMPARE(rows().first().operationStatus, OperationStatus::exception);
    QCOMPARE(countStartingWith(logLines("error"), QStringLiteral("syncSyncJob - Error: ")), 1);
}

void TestApiCallFailures::statusFallbacks()
{
    m_fake->script("job/status", 500, "{\"error\":\"job not found\"}");
    // When the question itself fails, the caller still gets a usable status: the id comes from the
    // argument, and finished stays false because a failed query does not mean that the job has
    // ended.
    JobStatus status = QCoro::waitFor(API::getJobStatus(12));
    QCOMPARE(status.id, 12);
    QCOMPARE(status.finished, std::optional<bool>(false));
    QCOMPARE(status.success, std::optional<bool>(false));
    QCOMPARE(status.error, std::optional<QString>("Failed to get job status. Status Code: 500"));
    QCOMPARE(json::dump(lastBody("job/status")), QStringLiteral("{\"jobid\":12}"));

    // Answers for one endpoint queue up and the last one repeats, as drivesOfAnExternalEngine()
    // relies on, so the old script has to go before a new one can count.
    m_fake->clearScripts();
    m_fake->script("job/status", 200, "[]");
    clearLogs();
    status = QCoro::waitFor(API::getJobStatus(13));
    QCOMPARE(status.id, 13);
    QCOMPARE(status.finished, std::optional<bool>(false));
    QVERIFY(status.error && !status.error->isEmpty());
    // The caller and the log must get the same text, whatever its wording.
    QCOMPARE(logLines("error"), QStringList { "getJobStatus - Error: " + *status.error });

    m_fake->script("core/stats", 200, "{\"bytes\":\"many\"}");
    // Bytes given as text make the reply unreadable, and the result is then what an empty object
    // decodes to. The refused request further down gives a default StatsItem instead.
    QCOMPARE(QCoro::waitFor(API::coreStatsJob(12)), *StatsItem::fromJson(Json::object()));
    // rclone keeps the statistics of a job in a group named job/ plus its id.
    QCOMPARE(json::dump(lastBody("core/stats")), QStringLiteral("{\"group\":\"job/12\"}"));
    m_fake->clearScripts();
    m_fake->script("core/stats", 500, "{}");
    clearLogs();
    QCOMPARE(QCoro::waitFor(API::coreStatsJob(12)), StatsItem {});
    QCOMPARE(logLines("error"), QStringList { "Failed to fetch stats. Status Code: 500" });

    // A reply without the transferred list must be logged as an error and not quietly taken for a
    // job that moved nothing, though the caller gets an empty list.
    m_fake->script("core/transferred", 200, "{\"other\":[]}");
    clearLogs();
    QVERIFY(QCoro::waitFor(API::fetchTransferredJob(7)).isEmpty());
    QCOMPARE(countStartingWith(logLines("error"), "fetchTransferredJob - Error: "), 1);
    m_fake->clearScripts();
    // One unreadable entry voids the whole list: the name 5 is no text, and the first entry is not
    // returned alone.
    m_fake->script("core/transferred", 200, "{\"transferred\":[{\"name\":\"a\"},{\"name\":5}]}");
    QVERIFY(QCoro::waitFor(API::fetchTransferredJob(7)).isEmpty());

    m_fake->script("core/du", 500, "{}");
    QVERIFY(!QCoro::waitFor(API::getDiskUsage("Q:")));
    QCOMPARE(json::dump(lastBody("core/du")), QStringLiteral("{\"dir\":\"Q:\"}"));

    // The reply has a cache path but no config path. The caller gets an empty string, and the log
    // line names the operation getConfig.
    m_fake->script("config/paths", 200, "{\"cache\":\"/c\"}");
    clearLogs();
    QCOMPARE(QCoro::waitFor(API::getConfigPath()), QString());
    QCOMPARE(countStartingWith(logLines("error"), "getConfig - Error: "), 1);
    QCOMPARE(m_fake->requestsTo("config/paths").last().body, QByteArray("{}"));
    // Rows are for jobs; looking up a path must not add one.
    QVERIFY(rows().isEmpty());
}

void TestApiCallFailures::coreCommandArguments_data()
{
    // The expected lists are compared in full, so the order of the arguments counts too.
    QTest::addColumn<bool>("bidirectional");
    QTest::addColumn<bool>("run"); // a real run: the deletion limit and the closing statistics
    QTest::addColumn<QStringList>("expected");
    // The test sets force and resync for each row, but they belong to bisync, so the one-way
    // command must not carry them.
    QTest::newRow("one-way: force and resync left out")
        << false << false
        << QStringList { "src:", "/dst", "--transfers=4", "--multi-thread-streams=0", "--checkers=8", "--retries=3",
               "--use-json-log=true", "--log-level=NOTICE", "--dry-run", "--checksum", "--exclude=a", "--exclude=b" };
    QTest::newRow("bidirectional: with both")
        << true << false
        << QStringList { "src:", "/dst", "--transfers=4", "--multi-thread-streams=0", "--checkers=8", "--retries=3",
               "--use-json-log=true", "--log-level=NOTICE", "--dry-run", "--resync", "--checksum", "--force",
               "--exclude=a", "--exclude=b" };
    // A real run loses --dry-run and gains two options. The log level is NOTICE, so the closing
    // statistics have to be raised to that level to appear in the output at all.
    QTest::newRow("bidirectional run: its deletion limit")
        << true << true
        << QStringList { "src:", "/dst", "--transfers=4", "--multi-thread-streams=0", "--checkers=8", "--retries=3",
               "--use-json-log=true", "--log-level=NOTICE", "--resync", "--checksum", "--force", "--max-delete=50",
               "--stats-log-level=NOTICE", "--exclude=a", "--exclude=b" };
    // maxDelete is 50 in this row too, yet it must not show up in a one-way command.
    QTest::newRow("one-way run: no deletion limit of bisync")
        << false << true
        << QStringList { "src:", "/dst", "--transfers=4", "--multi-thread-streams=0", "--checkers=8", "--retries=3",
               "--use-json-log=true", "--log-level=NOTICE", "--checksum", "--stats-log-level=NOTICE", "--exclude=a",
               "--exclude=b" };
}

void TestApiCallFailures::coreCommandArguments()
{
    QFETCH(bool, bidirectional);
    QFETCH(bool, run);
    QFETCH(QStringList, expected);
    API::CoreCommandRequest r;
    r.srcFs = "src:";
    r.dstFs = "/dst";
    r.options.transfers = 4;
    // Zero is a real setting here and has to be sent, not taken for unset.
    r.options.multiThreadStreams = 0;
    r.options.checkers = 8;
    r.options.retries = 3;
    r.options.checkSum = true;
    r.options.excludeRulesEnabled = { "a", "b" };
    r.options.force = true;
    r.options.resync = true;
    r.options.createEmptyDir = false;
    r.dryRun = !run;
    if (run) {
        r.maxDelete = 50;
        r.statsAtEnd = true;
    }
    r.bidirectional = bidirectional;
    QCOMPARE(API::coreCommandArguments(r), expected);
    QCOMPARE(API::coreCommandName(r), bidirectional ? QStringLiteral("bisync") : QStringLiteral("sync"));

    // The same request goes on with a config file and all three limits. Resetting maxDelete and
    // statsAtEnd and going back to a dry run drops what the real-run rows added, so these checks
    // hold for all four rows.
    r.configPath = "/home/u/rclone.conf";
    r.options.createEmptyDir = true;
    r.options.maxAge = { "2y", true };
    r.options.maxDepth = { "2", true };
    r.options.maxSize = { "50", true };
    r.maxDelete.reset();
    r.statsAtEnd = false;
    r.dryRun = true;
    const QStringList withLimits = API::coreCommandArguments(r);
    // Two paths and six fixed options take the places 0 to 7, so the config file comes at 8.
    QCOMPARE(withLimits.at(8), QStringLiteral("--config=/home/u/rclone.conf"));
    QVERIFY(withLimits.contains("--create-empty-src-dirs"));
    // Counted from the end, because the arguments in between differ between the two commands. The
    // last two are the excludes, and the three before them are the limits. A size of 50 gets the
    // unit M, while the age goes unchanged.
    QCOMPARE(
        withLimits.mid(withLimits.size() - 5, 3), (QStringList { "--max-age=2y", "--max-depth=2", "--max-size=50M" }));
}

void TestApiCallFailures::coreCommandClosingObject_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("failure"); // empty: success
    // A log line is a JSON object itself, so the verdict has to be taken from the closing object
    // and not from the first one found.
    const QByteArray logLine = "{\"level\":\"warning\",\"msg\":\"Skipped copy\",\"time\":\"t\"}\n";
    QTest::newRow("success closes with {}") << logLine + "{}\n"
                                            << "";
    QTest::newRow("only {}") << QByteArray("{}") << "";
    // The closing object may spread over many lines, hold nested objects and follow plain text.
    // The expected reason joins its error and status: "exit status 3 (status 500)".
    QTest::newRow("pretty error object") << logLine
            + "2026/12/15 Failed to sync: directory not found\n{\n\t\"error\": \"exit status 3\",\n\t\"input\": "
              "{\n\t\t\"arg\": [\n\t\t\t\"x\"\n\t\t]\n\t},\n\t\"path\": \"core/command\",\n\t\"status\": 500\n}\n"
                                         << "exit status 3 (status 500)";
    QTest::newRow("compact error object")
        << QByteArray("{\"error\":\"exit status 1\",\"status\":500}") << "exit status 1 (status 500)";
    // Output that ends without a verdict counts as failed, so a stream that breaks off cannot pass
    // for a finished run.
    QTest::newRow("no closing object") << logLine << "the engine's output has no closing status";
    QTest::newRow("plain text") << QByteArray("Usage: rclone sync\n") << "the engine's output has no closing status";
    QTest::newRow("empty") << QByteArray() << "the engine's output has no closing status";
    // The error key alone decides, even with an empty text. A general sentence takes its place so
    // that the caller still has something to show.
    QTest::newRow("empty error text") << QByteArray("{\"error\":\"\"}") << "the engine reported a failure";
    // The brace inside the message is never closed, so counting braces without regard to strings
    // would miss the {} at the end.
    QTest::newRow("brace in a log line") << logLine + "{\"level\":\"error\",\"msg\":\"{x\"}\n{}"
                                         << "";
    QTest::newRow("cut-off object") << QByteArray("{\n\t\"error\": \"exit")
                                    << "the engine's output has no closing status";
}

void TestApiCallFailures::coreCommandClosingObject()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, failure);
    const std::optional<QString> got = API::coreCommandFailure(output);
    QCOMPARE(got.value_or(QString()), failure);
    // value_or() makes success and a failure with an empty text look the same, so the presence of
    // a value is checked separately.
    QCOMPARE(got.has_value(), !failure.isEmpty());
}

void TestApiCallFailures::coreCommandRefusedAndFailedStreams()
{
    m_fake->script("core/command", 500, "{}");
    API::CoreCommandRequest r;
    r.srcFs = "a:";
    r.dstFs = "b:";
    // The request keeps its default of a dry run, which is why the failure line speaks of one.
    API::CoreCommandOutput out = QCoro::waitFor(API::runSyncJobWithCoreCommand(r));
    QVERIFY(!out.succeeded);
    QCOMPARE(out.output, QString());
    QCOMPARE(logLines("error"), QStringList { "Failed to dry run. Status Code: 500" });
    QCOMPARE(rows().first().details, QStringLiteral("Status Code: 500"));
    const Json body = lastBody("core/command");
    // The first key shows that the order of insertion is kept; sorted keys would put _async in
    // front.
    QCOMPARE(QString::fromStdString(body.begin().key()), QStringLiteral("command"));
    // STREAM asks the engine for the command's own output as the reply, and _async set to false
    // keeps the request open until the run has ended. An asynchronous call would return a job id
    // instead.
    QVERIFY(body["returnType"] == "STREAM");
    QVERIFY(body["_async"] == false);

    // HTTP 200 with a failed run: failed row, and the caller gets both the verdict and the text.
    m_fake->clearScripts();
    const QByteArray stream = "{\"level\":\"error\",\"msg\":\"boom\"}\n{\"error\":\"exit status 1\",\"status\":500}\n";
    m_fake->script("core/command", 200, stream);
    clearLogs();
    out = QCoro::waitFor(API::runSyncJobWithCoreCommand(r));
    QVERIFY(!out.succeeded);
    // The text comes back in full, with the closing object still in it.
    QCOMPARE(out.output, QString::fromUtf8(stream));
    QCOMPARE(rows().first().eventType, QStringLiteral("ERROR"));
    QCOMPARE(rows().first().operationStatus, OperationStatus::failed);
}

void TestApiCallFailures::drivesOfAnExternalEngine()
{
    // Only C: and D: answer; every other letter is refused.
    m_fake->script("core/du", 404, "{}");
    // The answers are used up in the order of the questions: two refusals for A: and B:, one reply
    // each for C: and D:, and the last refusal repeated for the 22 letters from E: to Z:.
    m_fake->script("core/du", 404, "{}");
    m_fake->script("core/du", 200, "{\"dir\":\"C:\",\"info\":{\"Free\":100,\"Total\":200}}");
    // No Free value in this reply: the drive must still be listed, with its free space unknown
    // rather than zero.
    m_fake->script("core/du", 200, "{\"dir\":\"D:\",\"info\":{\"Total\":5}}");
    m_fake->script("core/du", 404, "{}");
    const QList<WindowsDrive> drives = QCoro::waitFor(driveListing::getDrives(false));
    QCOMPARE(m_fake->requestsTo("core/du").size(), 26);
    QCOMPARE(drives, (QList<WindowsDrive> { { "C:", 100 }, { "D:", std::nullopt } }));
    // Z: comes last, so the letters are asked in order. The queue of answers above would fall on
    // the wrong drives otherwise.
    QCOMPARE(json::dump(lastBody("core/du")), QStringLiteral("{\"dir\":\"Z:\"}"));
}

void TestApiCallFailures::authListenerWithoutListener()
{
    int before = 0;
    // Held so that no other test listens on the port meanwhile and takes this request.
    AuthPortLock lock;
    QVERIFY(lock.isLocked());
    // A listener would take the request and the expected error would not come. The check comes
    // after the lock, as another test could otherwise start listening between the check and the
    // request.
    if (AuthPortLock::portListens())
        QSKIP("something listens on port 53682 here");
    QCoro::waitFor(API::getRequestOnAuthWebServer());
    // The failure must end up in the log and not be thrown, since waitFor() would pass an
    // exception on into the test.
    QCOMPARE(countStartingWith(logLines("error"), "getRequestOnAuthWebServer - Error: "), before + 1);
}

QTEST_GUILESS_MAIN(TestApiCallFailures)
#include "tst_api_call_failures.moc"
