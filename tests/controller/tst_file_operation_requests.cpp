// ctest-labels: engine
// The file commands' requests as a scripted engine receives them: the exact bodies, the
// order of a rename on a bucket remote, starts the engine refuses; and the name checks
// and the address rule, which need no engine.
#include "call_test_helpers.h"
#include "controller/file_operation.h"
#include "controller/provider/job_group_registry.h"
#include "controller/provider/job_state_log_notifier.h"
#include "controller/provider/job_status_notifier.h"
#include "file_operation_helpers.h"
#include "support/fake_engine.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace testing;
using namespace std::chrono_literals;

using StartOperation = std::function<QCoro::Task<FileOperationResult>(FileOperation &, QString folder)>;
// The data tables pass these types through QVariant, so they must be known to the meta-type system
// before addColumn and QFETCH can store and fetch them. The comma-free alias StartOperation also
// lets the std::function type go through the macro.
Q_DECLARE_METATYPE(StartOperation)
Q_DECLARE_METATYPE(std::optional<ConflictAnswer>)
Q_DECLARE_METATYPE(ConflictAnswer)

namespace
{

// A short poll keeps the tests quick. run() builds on it: its last wait of 60 ms covers two of
// these intervals.
const JobWatchTiming kFast { .pollInterval = 30ms };

// The id and the group match the {"jobid":7} that scriptJobs() gives to starts, so the watcher's
// polls find the job the operation was told of.
const QByteArray kFinished = R"({"id":7,"finished":true,"success":true,"error":"","group":"job/7"})";
// Scripted before a finished answer, this holds a job open for one poll, which lets a test see
// what the operation does while the job still runs.
const QByteArray kRunning = R"({"id":7,"finished":false,"success":false,"error":"","group":"job/7"})";
// An engine's answer for a folder: IsDir is true and Size is -1. It is served for whichever folder
// a test asks about, so a move of in/d gets this same a/b item back.
const QByteArray kFolderThere
    = R"({"item":{"Path":"a/b","Name":"b","Size":-1,"ModTime":"2024-01-01T00:00:00Z","IsDir":true}})";

// The requests the operation made, without the watcher's polling.
QStringList operationRequests(const FakeEngine &fake)
{
    // The requests keep the order in which the engine received them, so a test may compare the
    // list directly where the order is part of the rule and sort it where items run side by side.
    QStringList out;
    for (const FakeEngine::Request &request : fake.requests()) {
        // The fake records paths with a leading slash: "/job/status" becomes "job/status", the
        // form used when scripting.
        const QString endpoint = request.path.mid(1);
        // The listing of the target folder is dropped here together with the polls. A test that
        // cares whether or when the target was read has to look at the fake's own request list
        // instead.
        if (endpoint == QLatin1String("job/status") || endpoint.startsWith(QLatin1String("core/"))
            || endpoint == QLatin1String("operations/list"))
            continue;
        // The body is kept byte for byte, so the order of the JSON keys is part of what the
        // expected strings check.
        out.append(endpoint + QLatin1Char(' ') + QString::fromUtf8(request.body));
    }
    return out;
}

// Items are started side by side, so a scripted -1 may fall to either of them. Sorting leaves the
// set of ids to compare: {7, -1} and {-1, 7} both become {-1, 7}.
QList<qint64> sortedIds(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Works on its own copy, so the published paths a test passes in keep their order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

// Qt Test calls init() before and cleanup() after each data row, so a row starts with its own
// engine, watcher and publish log. A slot ending in _data fills the table for the slot of the same
// name. The usual path is to script answers, build an operation, pass its task to run(), then
// compare requests, outcome and published paths.
class TestFileOperationRequests : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void requestBodiesAndFinishedPaths_data();
    void requestBodiesAndFinishedPaths();
    void folderRenameByRemoteType_data();
    void folderRenameByRemoteType();
    void failedStartsAreNotFollowed();
    void aFailedMoveStartLeavesTheOtherToReloadBothFolders();
    void deleteFollowsTheJobsAroundAFailedOne();
    void aFailedCopyRemovesOnlyWhatItWroteIncomplete_data();
    void aFailedCopyRemovesOnlyWhatItWroteIncomplete();
    void aLostEngineLeavesOnlyWhatItWroteRemoved_data();
    void aLostEngineLeavesOnlyWhatItWroteRemoved();

    void conflictsAreAskedOnceAndAnswered_data();
    void conflictsAreAskedOnceAndAnswered();
    void aTargetThatCannotBeReadStartsNothing_data();
    void aTargetThatCannotBeReadStartsNothing();
    void anEntryOfTheOtherKindIsNeverReplaced_data();
    void anEntryOfTheOtherKindIsNeverReplaced();
    void pastesThatCannotLandAskNothing_data();
    void pastesThatCannotLandAskNothing();
    void itemsThatLieInTheTargetAreLeftOutOfTheRest();
    void aRootLandsInAFolderNamedAfterIt_data();
    void aRootLandsInAFolderNamedAfterIt();
    void nameChecks_data();
    void nameChecks();
    void engineOnThisMachine_data();
    void engineOnThisMachine();

private:
    // The defaults give a test that has no interest in prompts an operation with a fresh log, no
    // chosen files and no chosen folder.
    FileOperation operation(std::shared_ptr<PromptLog> prompts = std::make_shared<PromptLog>(), QStringList files = {},
        std::optional<QString> folder = {});
    void scriptJobs();
    FileOperationResult run(QCoro::Task<FileOperationResult> operation);

    // Declared in the order they are built: the watcher is constructed on the two notifiers, and
    // the publish log on the watcher. Destruction runs the other way round, so a user goes before
    // what it was given.
    std::unique_ptr<FakeEngine> m_fake;
    std::unique_ptr<JobStatsByJobIdNotifier> m_running;
    std::unique_ptr<CoreTransferredNotifier> m_completed;
    std::unique_ptr<JobStatusNotifier> m_watcher;
    std::unique_ptr<Published> m_published;
    // Remote name to type, read by the operation's remoteItem callback at the time of the call. A
    // test may therefore change a type after init() and before it starts the operation.
    QHash<QString, QString> m_remoteTypes;
};

void TestFileOperationRequests::init()
{
    m_fake = std::make_unique<FakeEngine>();
    QVERIFY(m_fake->listen());
    // The operation takes its engine from the selected connection, so the fake's address has to be
    // selected after listen() has succeeded. Linux is the default; a row that needs Windows path
    // rules selects the address again.
    selectAddress(m_fake->url(), QStringLiteral("linux"));
    // The log is shared by the tests of this process, so it is emptied here;
    // failedStartsAreNotFollowed() counts its rows from zero.
    clearLogs();
    m_running = std::make_unique<JobStatsByJobIdNotifier>();
    m_completed = std::make_unique<CoreTransferredNotifier>();
    // Takes the two notifiers by dereferenced pointer, so both must exist before this line.
    m_watcher = std::make_unique<JobStatusNotifier>(*m_running, *m_completed, kFast);
    m_published = std::make_unique<Published>(*m_watcher);
    m_remoteTypes = { { "box", "alias" }, { "cloud", "alias" }, { "bucket", "s3" } };
    // Every target folder is empty unless a test says otherwise.
    m_fake->script("operations/list", 200, R"({"list":[]})");
}

// Takes things down in the reverse order of init(): first the publish log, then the watcher, then
// the notifiers the watcher was built on, and last the engine that its polls go to.
void TestFileOperationRequests::cleanup()
{
    m_published.reset();
    m_watcher.reset();
    m_completed.reset();
    m_running.reset();
    m_fake.reset();
}

// Builds an operation on the fixture's watcher with scripted prompts in place of dialogs. The
// environment's completed, jobStateLog and engineAnswersAgain are left as they are by default;
// tests about removing incomplete files fill in their own environment.
FileOperation TestFileOperationRequests::operation(
    std::shared_ptr<PromptLog> prompts, QStringList files, std::optional<QString> folder)
{
    FileOperationEnvironment env;
    env.watcher = m_watcher.get();
    env.settings = [] { return std::make_shared<const SettingsState>(); };
    // Reads the selection at each call and not once here, so an address selected later is what the
    // operation sees.
    env.connection = [] { return SelectedConnection::instance().value(); };
    // A name that is not in the table yields an empty type string, as with "C:/" or "/".
    env.remoteItem = [this](const QString &name) { return RemoteItem(name, m_remoteTypes.value(name)); };
    env.prompts = scriptedPrompts(std::move(prompts), std::move(files), std::move(folder));
    return FileOperation(std::move(env));
}

// Answers for a run in which each start succeeds and its job is finished at the first poll. It
// adds to what is already scripted: a test that wants another answer for one of these endpoints
// clears first and scripts its own.
void TestFileOperationRequests::scriptJobs()
{
    // One id serves all of these starts, so two items of one command both report job 7.
    for (const char *endpoint : { "operations/copyfile", "operations/movefile", "sync/copy", "sync/move",
             "operations/mkdir", "operations/deletefile", "operations/purge" })
        m_fake->script(QLatin1String(endpoint), 200, R"({"jobid":7})");
    m_fake->script("operations/stat", 200, kFolderThere);
    // The removal of an emptied folder is sent with "_async":false, so its answer is a plain
    // object without a job id.
    m_fake->script("operations/rmdir", 200, "{}");
    m_fake->script("job/status", 200, kFinished);
    m_fake->script("core/stats", 200, "{}");
    m_fake->script("core/transferred", 200, R"({"transferred":[]})");
}

// Waits for the task itself, which ends once the jobs are started, and then for the watcher to let
// go of them. Without the second wait a test would compare published paths and follow-up requests
// before they had happened.
FileOperationResult TestFileOperationRequests::run(QCoro::Task<FileOperationResult> operation)
{
    const FileOperationResult result = QCoro::waitFor(std::move(operation));
    // A limit of ten seconds keeps a job that stays followed from hanging the test. Reaching it
    // raises no failure here; the caller's comparisons then run on what has happened so far.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !m_watcher->followedJobIds().isEmpty())
        QTest::qWait(10);
    // Gives the event loop time for work that follows the end of a job, and for a surplus request
    // to show up if the operation were to send one.
    QTest::qWait(60);
    return result;
}

// In the request column "|" separates several requests, and "~" stands for the test's folder
// without its leading slash, as a path relative to "/" is written. The finished column holds the
// folders to be listed again, as file system, colon and path.
void TestFileOperationRequests::requestBodiesAndFinishedPaths_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<StartOperation>("start");
    QTest::addColumn<QString>("request"); // endpoint and body; "@" is the test's folder
    QTest::addColumn<QStringList>("finished");

    // A file is addressed by file system and path apart: srcFs "box:" with srcRemote "a/x.txt".
    // The target path is the file's own name, since the root's path is empty.
    QTest::newRow("copy a file of box into the root of cloud")
        << "linux" << StartOperation([](FileOperation &op, QString) {
               return op.copyFileItems({ fileAt("box", "a/x.txt") }, folderAt("cloud", ""));
           })
        << R"(operations/copyfile {"srcFs":"box:","srcRemote":"a/x.txt","dstFs":"cloud:","dstRemote":"x.txt","_async":true,"_config":{"IgnoreExisting":true}})"
        << QStringList { "cloud:" };
    // A folder goes out as one joined string per side. The drive root already ends in a slash, so
    // "C:/" and "Users/ann/docs" join without a colon, while the remote gives "box:backup/docs".
    QTest::newRow("copy a folder of a drive root into a folder of box")
        << "windows" << StartOperation([](FileOperation &op, QString) {
               return op.copyFileItems({ folderAt("C:/", "Users/ann/docs") }, folderAt("box", "backup"));
           })
        << R"(sync/copy {"srcFs":"C:/Users/ann/docs","dstFs":"box:backup/docs","createEmptySrcDirs":true,"_async":true,"_config":{"IgnoreExisting":true}})"
        << QStringList { "box:backup" };
    // A move changes two folders, so both are expected, the target first and then the source's
    // parent.
    QTest::newRow("move a file out of box:in into cloud:out")
        << "linux" << StartOperation([](FileOperation &op, QString) {
               return op.moveFileItems({ fileAt("box", "in/f.txt") }, folderAt("cloud", "out"));
           })
        << R"(operations/movefile {"srcFs":"box:","srcRemote":"in/f.txt","dstFs":"cloud:","dstRemote":"out/f.txt","_async":true,"_config":{"IgnoreExisting":true}})"
        << QStringList { "cloud:out", "box:in" };
    // A folder move has two more steps after the job: the old folder is looked up and, as the
    // scripted stat says it still exists, removed with rmdir. The removal waits for its answer,
    // hence "_async":false.
    QTest::newRow("move a folder") << "linux" << StartOperation([](FileOperation &op, QString) {
        return op.moveFileItems({ folderAt("box", "in/d") }, folderAt("cloud", ""));
    }) << R"(sync/move {"srcFs":"box:in/d","dstFs":"cloud:d","createEmptySrcDirs":true,"deleteEmptySrcDirs":true,"_async":true,"_config":{"IgnoreExisting":true}}|operations/stat {"fs":"box:","remote":"in/d"}|operations/rmdir {"fs":"box:","remote":"in/d","_async":false})"
                                   << QStringList { "cloud:", "box:in" };
    QTest::newRow("new folder in the root of box")
        << "linux"
        << StartOperation([](FileOperation &op, QString) { return op.createDirectory(folderAt("box", ""), "x"); })
        << R"(operations/mkdir {"fs":"box:","remote":"x","_async":true})" << QStringList { "box:" };
    // The request keeps "C:/" and the path apart, while the published name puts a colon between
    // them: "C:/" plus ":" plus "Users/ann".
    QTest::newRow("new folder on a drive root") << "windows" << StartOperation([](FileOperation &op, QString) {
        return op.createDirectory(folderAt("C:/", "Users/ann"), "x");
    }) << R"(operations/mkdir {"fs":"C:/","remote":"Users/ann/x","_async":true})"
                                                << QStringList { "C:/:Users/ann" };
    QTest::newRow("delete a file") << "linux" << StartOperation([](FileOperation &op, QString) {
        return op.deleteFileItems({ fileAt("box", "a/x.txt") });
    }) << R"(operations/deletefile {"fs":"box:","remote":"a/x.txt","_async":true})"
                                   << QStringList { "box:a" };
    // A folder takes purge where a file takes deletefile; the folder to list again is the parent
    // a, not the deleted a/b.
    QTest::newRow("delete a folder with its contents")
        << "linux"
        << StartOperation([](FileOperation &op, QString) { return op.deleteFileItems({ folderAt("box", "a/b") }); })
        << R"(operations/purge {"fs":"box:","remote":"a/b","_async":true})" << QStringList { "box:a" };
    // A rename is a move within one folder. Source and target parent are both box:a, so one path
    // is published and not two.
    QTest::newRow("rename a file") << "linux" << StartOperation([](FileOperation &op, QString) {
        return op.renameFileItem(fileAt("box", "a/x.txt"), "y.txt");
    }) << R"(operations/movefile {"srcFs":"box:","srcRemote":"a/x.txt","dstFs":"box:","dstRemote":"a/y.txt","_async":true,"_config":{"IgnoreExisting":true}})"
                                   << QStringList { "box:a" };
    QTest::newRow("rename a file in the root") << "linux" << StartOperation([](FileOperation &op, QString) {
        return op.renameFileItem(fileAt("box", "x.txt"), "y.txt");
    }) << R"(operations/movefile {"srcFs":"box:","srcRemote":"x.txt","dstFs":"box:","dstRemote":"y.txt","_async":true,"_config":{"IgnoreExisting":true}})"
                                               << QStringList { "box:" };
    // The file comes from the scripted file prompt. On this machine's disk the file system is "/"
    // and the path loses its leading slash, so /tmp/t/u.txt would be sent as tmp/t/u.txt.
    QTest::newRow("upload into the root of a remote") << "linux" << StartOperation([](FileOperation &op, QString) {
        return op.uploadFilesLocalRclone(folderAt("box", ""));
    }) << R"(operations/copyfile {"srcFs":"/","srcRemote":"~/u.txt","dstFs":"box:","dstRemote":"u.txt","_async":true,"_config":{"IgnoreExisting":true}})"
                                                      << QStringList { "box:" };
    // Two items become two requests of different kinds. The local target shows both ways of
    // writing a path: for the file "/" with a relative path, for the folder one absolute path such
    // as /tmp/t/b. The shared target folder is expected once.
    QTest::newRow("download a file and a folder") << "linux" << StartOperation([](FileOperation &op, QString) {
        return op.downloadFilesLocalRclone({ fileAt("box", "a/x.txt"), folderAt("box", "a/b") });
    }) << R"(operations/copyfile {"srcFs":"box:","srcRemote":"a/x.txt","dstFs":"/","dstRemote":"~/x.txt","_async":true,"_config":{"IgnoreExisting":true}}|sync/copy {"srcFs":"box:a/b","dstFs":"@/b","createEmptySrcDirs":true,"_async":true,"_config":{"IgnoreExisting":true}})"
                                                  << QStringList { "/:@" };
}

void TestFileOperationRequests::requestBodiesAndFinishedPaths()
{
    QFETCH(QString, os);
    QFETCH(StartOperation, start);
    QFETCH(QString, request);
    QFETCH(QStringList, finished);
    QTemporaryDir folder;
    const QString root = folder.path();
    // The upload row is given this path by its file prompt; the other rows don't touch it.
    writeFile(root + QStringLiteral("/u.txt"), "u");
    // With a root of /tmp/t, "~/u.txt" turns into "tmp/t/u.txt" and "@/b" into "/tmp/t/b".
    request.replace(QLatin1Char('~'), root.mid(1)).replace(QLatin1Char('@'), root);
    for (QString &path : finished)
        path.replace(QLatin1Char('@'), root);
    // Replaces the Linux selection of init() before the operation exists, so path building follows
    // the row's OS.
    selectAddress(m_fake->url(), os);
    scriptJobs();

    // Both prompts are answered in every row, with one file for an upload and the folder for a
    // download, so the rows can share this body.
    FileOperation op = operation(std::make_shared<PromptLog>(), { root + QStringLiteral("/u.txt") }, root);
    const FileOperationResult result = run(start(op, root));

    QCOMPARE(result.outcome, FileOperationResult::Outcome::started);
    // Requests of several items run side by side and may reach the engine in any order.
    QStringList requests = operationRequests(*m_fake);
    // The single-request rows hold no "|" and split into a list of one.
    QStringList expected = request.split(QLatin1Char('|'));
    requests.sort();
    expected.sort();
    QCOMPARE(requests, expected);
    // Compared unsorted: the order of the reloads, target before source, is part of what a row
    // states.
    QCOMPARE(m_published->paths, finished);
    for (const qint64 id : result.jobIds)
        QCOMPARE(id, 7);
}

// The type of the remote alone decides the steps. For s3 and swift the new folder is made ahead of
// the move and the old one removed after it; for drive the move is the only request.
void TestFileOperationRequests::folderRenameByRemoteType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("expected");
    // Sent with "_async":false, so the answer comes when the folder has been made and the move can
    // wait for it.
    const QString mkdir = R"(operations/mkdir {"fs":"bucket:","remote":"a/c","_async":false})";
    const QString move
        = R"(sync/move {"srcFs":"bucket:a/b","dstFs":"bucket:a/c","createEmptySrcDirs":true,"deleteEmptySrcDirs":true,"_async":true,"_config":{"IgnoreExisting":true}})";
    // The old folder goes after a move that succeeded, once it is seen to be still there.
    const QString stat = R"(operations/stat {"fs":"bucket:","remote":"a/b"})";
    const QString rmdir = R"(operations/rmdir {"fs":"bucket:","remote":"a/b","_async":false})";
    QTest::newRow("s3") << "s3" << QStringList { mkdir, move, stat, rmdir };
    QTest::newRow("swift") << "swift" << QStringList { mkdir, move, stat, rmdir };
    QTest::newRow("drive") << "drive" << QStringList { move };
}

void TestFileOperationRequests::folderRenameByRemoteType()
{
    QFETCH(QString, type);
    QFETCH(QStringList, expected);
    // Overrides the type that init() gave to this name; the operation looks it up when the rename
    // starts.
    m_remoteTypes.insert(QStringLiteral("bucket"), type);
    scriptJobs();
    // The folder is made before the move starts, and the old one goes only when the move
    // has finished: a slow first answer and one poll that finds the move still running.
    m_fake->clearScripts();
    // The last argument delays the answer by 200 ms, which leaves time for a move that did not
    // wait for it to be sent.
    m_fake->script("operations/mkdir", 200, "{}", 200);
    m_fake->script("sync/move", 200, R"({"jobid":7})");
    m_fake->script("operations/stat", 200, kFolderThere);
    m_fake->script("operations/rmdir", 200, "{}");
    // The two status answers are served in the order scripted: first still running, then finished.
    m_fake->script("job/status", 200, kRunning);
    m_fake->script("job/status", 200, kFinished);
    m_fake->script("core/stats", 200, "{}");
    m_fake->script("core/transferred", 200, R"({"transferred":[]})");
    QStringList requestsWhenPublished;
    // Takes a snapshot of the requests at the moment a folder is published. If the reload came
    // before the old folder's removal, the snapshot would lack the stat and rmdir entries.
    m_published->onPublish = [&](const QString &) { requestsWhenPublished = operationRequests(*m_fake); };

    const FileOperationResult result = run(operation().renameFileItem(folderAt("bucket", "a/b"), "c"));

    QCOMPARE(result.jobIds, QList<qint64> { 7 });
    // Not sorted, unlike in the table of request bodies: these steps depend on one another and
    // their order is the point.
    QCOMPARE(operationRequests(*m_fake), expected);
    // The removal of the old folder came before the reload of its parent.
    QCOMPARE(requestsWhenPublished, expected);
    QCOMPARE(m_published->paths, QStringList { "bucket:a" });
    // A second list with the polls left in, since operationRequests() drops the status requests
    // that are counted here.
    QStringList endpoints;
    for (const FakeEngine::Request &request : m_fake->requests())
        endpoints.append(request.path.mid(1));
    // The first status answer says the move still runs; the removal waits for the second.
    if (expected.size() == 4)
        QVERIFY(
            endpoints.mid(0, endpoints.indexOf(QStringLiteral("operations/rmdir"))).count(QStringLiteral("job/status"))
            >= 2);
    // The job group is registered as a rename, with the parent folder as its source and the full
    // new path as its target: "a" and "a/c" for a/b renamed to c.
    const JobGroupInfoPtr info = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(7));
    QCOMPARE(info->jobGroupType, JobGroupType::rename);
    QCOMPARE(info->srcPath, QStringLiteral("a"));
    QCOMPARE(info->dstPath, QStringLiteral("a/c"));
}

// Two ways for a start to fail: an error status, and a success status whose body holds no job id.
// Both must end as -1 in the result, with nothing polled and no folder listed again.
void TestFileOperationRequests::failedStartsAreNotFollowed()
{
    m_fake->script("operations/copyfile", 500, R"({"error":"refused"})");
    // A JSON array where an object with a job id is expected; status 200 alone does not count as a
    // start.
    m_fake->script("sync/copy", 200, "[]");
    const FileOperationResult result
        = run(operation().copyFileItems({ fileAt("box", "a.txt"), folderAt("box", "d") }, folderAt("cloud", "")));
    QCOMPARE(result.jobIds, (QList<qint64> { -1, -1 }));
    QVERIFY(m_fake->requestsTo("job/status").isEmpty());
    QVERIFY(m_watcher->followedJobIds().isEmpty());
    QCOMPARE(m_published->paths, QStringList());
    // One log row per failed start. The log was emptied in init(), so the count belongs to this
    // test.
    QCOMPARE(rows().size(), 2);
    QCOMPARE(rows().first().eventType, QStringLiteral("ERROR"));
}

// One of two moves is refused. The other one still has to bring both the source folder and the
// target folder up to date.
void TestFileOperationRequests::aFailedMoveStartLeavesTheOtherToReloadBothFolders()
{
    scriptJobs();
    // Drops the scripted answers so that movefile is answered by the two below, in their order,
    // and not by the general one first.
    m_fake->clearScripts();
    m_fake->script("operations/list", 200, R"({"list":[]})");
    m_fake->script("operations/movefile", 200, R"({"jobid":7})");
    // The delay of 150 ms spans several polls of 30 ms, so job 7 can be seen as finished before
    // this refusal arrives.
    m_fake->script("operations/movefile", { .status = 500, .body = "{}", .delayMs = 150 });
    m_fake->script("job/status", 200, kFinished);
    m_fake->script("core/stats", 200, "{}");
    m_fake->script("core/transferred", 200, R"({"transferred":[]})");
    const FileOperationResult result = run(operation().moveFileItems(
        { fileAt("box", "in/one.txt"), fileAt("box", "in/two.txt") }, folderAt("cloud", "out")));
    // The requests run side by side: either item may have met the refusal, which came last.
    // The move that started changed both folders, and both are listed again when it ends.
    QCOMPARE(sortedIds(result.jobIds), (QList<qint64> { -1, 7 }));
    // Sorted, since this test is about both folders being listed and not about which comes first.
    QCOMPARE(sorted(m_published->paths), (QStringList { "box:in", "cloud:out" }));
}

// Three deletes in one folder, answered with job 7, a refusal and job 9. The refusal must stop
// neither the start of the rest nor the following of the jobs around it.
void TestFileOperationRequests::deleteFollowsTheJobsAroundAFailedOne()
{
    // The parent folder is listed once, when the last of the started jobs has ended.
    m_fake->script("operations/deletefile", 200, R"({"jobid":7})");
    m_fake->script("operations/deletefile", { .status = 500, .body = "{}" });
    // Arrives well after job 7 can have ended, so the operation has to cope with jobs that finish
    // while it is still starting others.
    m_fake->script("operations/deletefile", { .status = 200, .body = R"({"jobid":9})", .delayMs = 150 });
    m_fake->script("job/status", 200, kFinished);
    m_fake->script("core/stats", 200, "{}");
    m_fake->script("core/transferred", 200, R"({"transferred":[]})");
    const FileOperationResult result = run(
        operation().deleteFileItems({ fileAt("box", "d/a.txt"), fileAt("box", "d/b.txt"), fileAt("box", "d/c.txt") }));
    QCOMPARE(sortedIds(result.jobIds), (QList<qint64> { -1, 7, 9 }));
    // Job 7 may end before job 9 is handed over; the folder is listed after each such end.
    QVERIFY(!m_published->paths.isEmpty());
    // A set is compared, so one or two reloads of the folder both pass, but a reload of another
    // folder does not.
    QCOMPARE(QSet<QString>(m_published->paths.cbegin(), m_published->paths.cend()), QSet<QString> { "box:d" });
    QVERIFY(m_watcher->jobGroups().getJobGroupInfo(jobGroupName(7)));
    QVERIFY(m_watcher->jobGroups().getJobGroupInfo(jobGroupName(9)));
    // All three requests went out: the refused one did not cut the command short.
    QCOMPARE(m_fake->requestsTo("operations/deletefile").size(), 3);
}

// After a failed copy under a new name, the file there is removed only when it is shorter
// than its source and the job's own transfers name it: not a file the job only compared (it
// was there before the job began), not one it never named, not a complete one; and never
// once another engine is selected.
void TestFileOperationRequests::aFailedCopyRemovesOnlyWhatItWroteIncomplete_data()
{
    QTest::addColumn<QByteArray>("transferred");
    QTest::addColumn<qint64>("sizeThere");
    QTest::addColumn<bool>("otherEngine");
    QTest::addColumn<bool>("removed");
    // The entry names the source path a/x.txt, carries the job's group and has "checked":false,
    // which marks it as transferred and not merely compared.
    const QByteArray wrote
        = R"({"transferred":[{"name":"a/x.txt","size":100,"bytes":0,"checked":false,"error":"no space left","group":"job/7"}]})";
    // 0 bytes at the target against the 100 of the source counts as incomplete.
    QTest::newRow("written and incomplete") << wrote << qint64(0) << false << true;
    // 100 of 100 bytes are there, so the file stays although the job reported an error.
    QTest::newRow("written and complete") << wrote << qint64(100) << false << false;
    QTest::newRow("only compared") << QByteArray(
        R"({"transferred":[{"name":"a/x.txt","size":100,"bytes":0,"checked":true,"error":"no space left","group":"job/7"}]})")
                                   << qint64(0) << false << false;
    QTest::newRow("not named") << QByteArray(R"({"transferred":[]})") << qint64(0) << false << false;
    // The facts equal those of the first row; the changed connection alone keeps the file from
    // being removed.
    QTest::newRow("another engine selected meanwhile") << wrote << qint64(0) << true << false;
}

void TestFileOperationRequests::aFailedCopyRemovesOnlyWhatItWroteIncomplete()
{
    QFETCH(QByteArray, transferred);
    QFETCH(qint64, sizeThere);
    QFETCH(bool, otherEngine);
    QFETCH(bool, removed);
    m_fake->script("operations/copyfile", 200, R"({"jobid":7})");
    // Running at the first look; the end comes a moment later.
    m_fake->script("job/status", 200, kRunning);
    // The 300 ms delay keeps the job open long enough for the test to switch the connection below
    // before the failure is reported.
    m_fake->script("job/status",
        { .body = R"({"id":7,"finished":true,"success":false,"error":"no space left","group":"job/7"})",
            .delayMs = 300 });
    m_fake->script("core/stats", 200, "{}");
    m_fake->script("core/transferred", 200, transferred);
    // The file there first, then its source.
    m_fake->script("operations/stat", 200,
        QStringLiteral(R"({"item":{"Path":"x.txt","Name":"x.txt","Size":%1,"IsDir":false}})").arg(sizeThere).toUtf8());
    m_fake->script("operations/stat", 200, R"({"item":{"Path":"a/x.txt","Name":"x.txt","Size":100,"IsDir":false}})");
    m_fake->script("operations/deletefile", 200, "{}");
    // A local copy captured by reference: changing it later changes what the operation sees at its
    // next look. It has to outlive the operation and its task, so it is declared ahead of them.
    std::optional<ConnectionInfo> connection = SelectedConnection::instance().value();
    FileOperationEnvironment env;
    env.watcher = m_watcher.get();
    // The fixture's operation() does not set this. The decision here needs the list of the job's
    // transfers that the Completed notifier takes part in.
    env.completed = m_completed.get();
    env.settings = [] { return std::make_shared<const SettingsState>(); };
    env.connection = [&connection] { return connection; };
    env.remoteItem = [this](const QString &name) { return RemoteItem(name, m_remoteTypes.value(name)); };
    FileOperation op(std::move(env));
    // A QCoro task starts running when it is called, so the copy is under way while the test goes
    // on and is awaited further down.
    QCoro::Task<FileOperationResult> paste = op.copyFileItems({ fileAt("box", "a/x.txt", 100) }, folderAt("cloud", ""));
    // The connection may change only after the job has started; an earlier change would alter the
    // start itself and not the cleanup.
    QTRY_VERIFY(m_watcher->followedJobIds().contains(7));
    if (otherEngine)
        connection->setRemoteAddress(QStringLiteral("http://127.0.0.1:1"));

    const FileOperationResult result = run(std::move(paste));

    QCOMPARE(result.jobIds, QList<qint64> { 7 });
    // The target folder is listed again whether or not the file was removed.
    QCOMPARE(m_published->paths, QStringList { "cloud:" });
    const QStringList removals = operationRequests(*m_fake).filter(QStringLiteral("operations/deletefile"));
    // The removal addresses the target, cloud: and x.txt, and waits for its answer.
    QCOMPARE(removals,
        removed ? QStringList { R"(operations/deletefile {"fs":"cloud:","remote":"x.txt","_async":false})" }
                : QStringList());
}

// Once the embedded engine has gone, its jobs' transfers cannot be asked for: a file it left
// shorter than its source under a new name is taken as the job's own only on this machine's
// disk and only when it was written after the job's request went out; a file that was there
// before (another program's, made after the paste listed the folder) stays, and so does one
// on a remote's storage, whose clock is not this machine's.
void TestFileOperationRequests::aLostEngineLeavesOnlyWhatItWroteRemoved_data()
{
    QTest::addColumn<bool>("onThisMachine");
    QTest::addColumn<int>("writtenSecondsAfterTheRequest");
    QTest::addColumn<bool>("removed");
    // The offset is counted from the moment the scripted answer is built, just before the copy
    // starts. Sixty seconds either way is far more than that gap, so the file's time falls clearly
    // after or before the request.
    QTest::newRow("this machine's disk, written after the request") << true << 60 << true;
    QTest::newRow("this machine's disk, there before the request") << true << -60 << false;
    QTest::newRow("a remote's storage, written after the request") << false << 60 << false;
}

void TestFileOperationRequests::aLostEngineLeavesOnlyWhatItWroteRemoved()
{
    QFETCH(bool, onThisMachine);
    QFETCH(int, writtenSecondsAfterTheRequest);
    QFETCH(bool, removed);
    m_fake->script("operations/copyfile", 200, R"({"jobid":7})");
    // No finished answer is scripted, so the job stays open until the test ends it as a lost
    // engine would.
    m_fake->script("job/status", 200, kRunning);
    m_fake->script("core/stats", 200, "{}");
    m_fake->script("core/transferred", 200, R"({"transferred":[]})");
    // The time goes into the scripted stat answer; no real file is written, and the local target
    // folder need not exist.
    const QString written
        = QDateTime::currentDateTimeUtc().addSecs(writtenSecondsAfterTheRequest).toString(Qt::ISODateWithMs);
    m_fake->script("operations/stat", 200,
        QStringLiteral(R"({"item":{"Path":"x.txt","Name":"x.txt","Size":0,"ModTime":"%1","IsDir":false}})")
            .arg(written)
            .toUtf8());
    m_fake->script("operations/stat", 200, R"({"item":{"Path":"a/x.txt","Name":"x.txt","Size":100,"IsDir":false}})");
    m_fake->script("operations/deletefile", 200, "{}");
    // The embedded flag is what sets this connection apart from the fixture's. With the file
    // system "/" it makes the target this machine's own disk.
    ConnectionInfo::Fields embedded;
    embedded.isInternal = true;
    embedded.remoteAddress = m_fake->url();
    embedded.os = QStringLiteral("linux");
    const ConnectionInfo connection(embedded);
    JobStateLogNotifier told;
    FileOperationEnvironment env;
    env.watcher = m_watcher.get();
    env.completed = m_completed.get();
    env.jobStateLog = &told;
    env.settings = [] { return std::make_shared<const SettingsState>(); };
    env.connection = [connection] { return std::optional<ConnectionInfo>(connection); };
    env.remoteItem = [this](const QString &name) { return RemoteItem(name, m_remoteTypes.value(name)); };
    // Stands for an engine that is back at once, so the look at the file and its removal can go
    // ahead without a wait.
    env.engineAnswersAgain = []() -> QCoro::Task<bool> { co_return true; };
    FileOperation op(std::move(env));
    // Both targets have the same shape and differ in whose storage they name: "/" with tmp/in is
    // this machine, cloud: with in is not.
    const FileItemPtr target = onThisMachine ? folderAt("/", "tmp/in") : folderAt("cloud", "in");

    // Awaited directly and not through run(), which would sit out its ten seconds because this job
    // is still followed.
    const FileOperationResult result = QCoro::waitFor(op.copyFileItems({ fileAt("box", "a/x.txt", 100) }, target));
    QCOMPARE(result.jobIds, QList<qint64> { 7 });
    QVERIFY(m_watcher->followedJobIds().contains(7));
    // Ends the followed jobs with this text in place of an answer from the engine; the same text
    // must turn up as the error in the Completed row.
    QCoro::waitFor(m_watcher->endAllFollowedJobs(QStringLiteral("rclone stopped unexpectedly")));

    // Told either way: removed, or kept as possibly incomplete.
    QTRY_COMPARE(told.value().size(), 1);
    // The message begins with "Removed" exactly when the file was deleted, so the text is checked
    // against the row's expectation too.
    QCOMPARE(told.value().first().details.startsWith(QLatin1String("Removed")), removed);
    const QStringList removals = operationRequests(*m_fake).filter(QStringLiteral("operations/deletefile"));
    const QString expected = onThisMachine
        ? R"(operations/deletefile {"fs":"/","remote":"tmp/in/x.txt","_async":false})"
        : R"(operations/deletefile {"fs":"cloud:","remote":"in/x.txt","_async":false})";
    QCOMPARE(removals, removed ? QStringList { expected } : QStringList());
    // The Completed row names the file that did not arrive.
    const TransferredJob *row = m_completed->row(7);
    QVERIFY(row);
    QCOMPARE(row->items.size(), 1);
    QCOMPARE(row->items.first().name, QStringLiteral("a/x.txt"));
    QCOMPARE(row->items.first().error, QStringLiteral("rclone stopped unexpectedly"));
}

void TestFileOperationRequests::conflictsAreAskedOnceAndAnswered_data()
{
    QTest::addColumn<std::optional<ConflictAnswer>>("answer"); // none: no question offered
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("skipped");
    // No IgnoreExisting here: the user agreed to replace this file, so the engine may overwrite
    // it.
    const QString a
        = R"(operations/copyfile {"srcFs":"box:","srcRemote":"in/a.txt","dstFs":"cloud:","dstRemote":"out/a.txt","_async":true})";
    // This name was free when the target was listed, so IgnoreExisting stays on. A file of that
    // name that appears in the meantime is kept even though the answer was to replace.
    const QString b
        = R"(operations/copyfile {"srcFs":"box:","srcRemote":"in/b.txt","dstFs":"cloud:","dstRemote":"out/b.txt","_async":true,"_config":{"IgnoreExisting":true}})";
    // A folder onto a folder is a merge, and once replacing is agreed it too goes without
    // IgnoreExisting.
    const QString d = R"(sync/copy {"srcFs":"box:in/d","dstFs":"cloud:out/d","createEmptySrcDirs":true,"_async":true})";
    // After "replace" the three items are sent and none is reported as skipped.
    QTest::newRow("replace: only what collided may replace")
        << std::optional(ConflictAnswer::replace) << QStringList { a, b, d } << QStringList();
    // The two colliding items drop out and are named in the result; b.txt goes on as before.
    QTest::newRow("skip: the rest alone")
        << std::optional(ConflictAnswer::skip) << QStringList { b } << QStringList { "a.txt", "d" };
    QTest::newRow("cancel: nothing") << std::optional(ConflictAnswer::cancel) << QStringList() << QStringList();
    // Without an answer the command behaves as if told to skip, so nothing at the target is
    // overwritten unasked.
    QTest::newRow("no one to ask: skip") << std::optional<ConflictAnswer>() << QStringList { b }
                                         << QStringList { "a.txt", "d" };
}

void TestFileOperationRequests::conflictsAreAskedOnceAndAnswered()
{
    QFETCH(std::optional<ConflictAnswer>, answer);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, skipped);
    // What the target holds now: a file and a folder of the names two items take.
    m_fake->clearScripts();
    // The target holds a.txt as a file, d as a folder and z, which matches none of the items and
    // must not appear among the conflicts.
    m_fake->script("operations/list", 200,
        R"({"list":[{"Name":"a.txt","Path":"out/a.txt","IsDir":false,"Size":3,"MimeType":"text/plain","ModTime":""},)"
        R"({"Name":"d","Path":"out/d","IsDir":true,"Size":-1,"MimeType":"inode/directory","ModTime":""},)"
        R"({"Name":"z","Path":"out/z","IsDir":false,"Size":1,"MimeType":"text/plain","ModTime":""}]})");
    scriptJobs();
    auto prompts = std::make_shared<PromptLog>();
    prompts->conflictAnswer = answer;
    const FileOperationResult result = run(operation(prompts).copyFileItems(
        { fileAt("box", "in/a.txt"), fileAt("box", "in/b.txt"), folderAt("box", "in/d") }, folderAt("cloud", "out")));

    // The target is read before anything starts.
    QCOMPARE(m_fake->requests().first().path, QStringLiteral("/operations/list"));
    // Checked on the raw request, since operationRequests() leaves listings out.
    QVERIFY(m_fake->requests().first().body.contains(R"("remote":"out")"));
    // Two collisions still make a single question.
    QCOMPARE(prompts->questions.size(), answer ? 1 : 0);
    if (answer) {
        const ConflictQuestion &question = prompts->questions.first();
        QCOMPARE(question.targetName, QStringLiteral("out"));
        // The two flags tell folders from files on the two sides: false and false for a file onto
        // a file, true and true for a folder onto a folder, which is why the second one merges.
        QCOMPARE(question.conflicts,
            (QList<NameConflict> { { QStringLiteral("a.txt"), false, false }, { QStringLiteral("d"), true, true } }));
        QVERIFY(question.conflicts.at(1).merges());
    }
    QStringList sent = operationRequests(*m_fake);
    sent.sort();
    requests.sort();
    QCOMPARE(sent, requests);
    QCOMPARE(result.skipped, skipped);
    // An empty optional compares unequal to cancel, so the row without an answer expects
    // "started".
    QCOMPARE(result.outcome,
        answer == ConflictAnswer::cancel ? FileOperationResult::Outcome::cancelled
                                         : FileOperationResult::Outcome::started);
}

void TestFileOperationRequests::aTargetThatCannotBeReadStartsNothing_data()
{
    // An error answer is read by its text: a directory that is not found lets the move go on,
    // another failure stops it with a message and the outcome "unreadable".
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message"); // empty: the move goes on
    QTest::addColumn<QStringList>("requests");
    // A folder not made yet holds nothing to collide with: it is made, then the move goes in,
    // as the engine's own copy does.
    QTest::newRow("not there yet")
        << 500 << QByteArray(R"({"error":"error in ListJSON: directory not found"})") << QString()
        << QStringList {
               R"(operations/mkdir {"fs":"cloud:","remote":"gone","_async":false})",
               R"(operations/movefile {"srcFs":"box:","srcRemote":"in/a.txt","dstFs":"cloud:","dstRemote":"gone/a.txt","_async":true,"_config":{"IgnoreExisting":true}})",
           };
    // The engine's own error text is carried through to the message.
    QTest::newRow("not readable") << 500 << QByteArray(R"({"error":"error in ListJSON: permission denied"})")
                                  << QStringLiteral("What gone holds now could not be read, so nothing was "
                                                    "transferred: error in ListJSON: permission denied")
                                  << QStringList();
    // The body is no JSON, so the message falls back to the status and the path: 503 and gone.
    QTest::newRow("no answer") << 503 << QByteArray("Service Unavailable")
                               << QStringLiteral("What gone holds now could not be read, so nothing was "
                                                 "transferred: Failed to load file items: 503, gone")
                               << QStringList();
}

void TestFileOperationRequests::aTargetThatCannotBeReadStartsNothing()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, requests);
    m_fake->clearScripts();
    m_fake->script("operations/list", status, answer);
    scriptJobs();
    auto prompts = std::make_shared<PromptLog>();
    // An answer that would permit replacing, so a question wrongly asked would show up both in the
    // log and as a started move.
    prompts->conflictAnswer = ConflictAnswer::replace;
    const FileOperationResult result
        = run(operation(prompts).moveFileItems({ fileAt("box", "in/a.txt") }, folderAt("cloud", "gone")));
    QCOMPARE(result.outcome,
        message.isEmpty() ? FileOperationResult::Outcome::started : FileOperationResult::Outcome::unreadable);
    // The order counts: the mkdir for the absent folder has to come before the move into it.
    QCOMPARE(operationRequests(*m_fake), requests);
    QVERIFY(prompts->questions.isEmpty());
    QCOMPARE(prompts->messages, message.isEmpty() ? QStringList() : QStringList { message });
}

void TestFileOperationRequests::anEntryOfTheOtherKindIsNeverReplaced_data()
{
    QTest::addColumn<ConflictAnswer>("answer");
    QTest::addColumn<bool>("sameKindToo"); // z.txt, a file onto a file, among the items
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("skipped");
    // Sent without IgnoreExisting, as z.txt is the one item for which replacing is allowed.
    const QString z
        = R"(operations/copyfile {"srcFs":"box:","srcRemote":"in/z.txt","dstFs":"cloud:","dstRemote":"out/z.txt","_async":true})";
    // "Replace" reaches z.txt alone; the two items whose kind differs are skipped whatever was
    // answered.
    QTest::newRow("replace takes the file onto a file alone")
        << ConflictAnswer::replace << true << QStringList { z } << QStringList { "a.txt", "d" };
    // Each of the three items collides, so skipping leaves nothing to start.
    QTest::newRow("skip") << ConflictAnswer::skip << true << QStringList() << QStringList { "a.txt", "d", "z.txt" };
    // Even a "replace" answer starts nothing here, as neither collision can be settled by
    // replacing.
    QTest::newRow("only other kinds: replace offered none")
        << ConflictAnswer::replace << false << QStringList() << QStringList { "a.txt", "d" };
}

void TestFileOperationRequests::anEntryOfTheOtherKindIsNeverReplaced()
{
    QFETCH(ConflictAnswer, answer);
    QFETCH(bool, sameKindToo);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, skipped);
    // A folder a.txt where a file goes, a file d where a folder goes, a file z.txt where one goes.
    m_fake->clearScripts();
    // The kinds are crossed on purpose: a.txt is a folder and d is a file, the opposite of the
    // items sent below.
    m_fake->script("operations/list", 200,
        R"({"list":[{"Name":"a.txt","Path":"out/a.txt","IsDir":true,"Size":-1,"MimeType":"inode/directory","ModTime":""},)"
        R"({"Name":"d","Path":"out/d","IsDir":false,"Size":3,"MimeType":"text/plain","ModTime":""},)"
        R"({"Name":"z.txt","Path":"out/z.txt","IsDir":false,"Size":1,"MimeType":"text/plain","ModTime":""}]})");
    scriptJobs();
    auto prompts = std::make_shared<PromptLog>();
    prompts->conflictAnswer = answer;
    FileItemList items { fileAt("box", "in/a.txt"), folderAt("box", "in/d") };
    if (sameKindToo)
        items.append(fileAt("box", "in/z.txt"));
    const FileOperationResult result = run(operation(prompts).copyFileItems(items, folderAt("cloud", "out")));

    QCOMPARE(prompts->questions.size(), 1);
    const ConflictQuestion &question = prompts->questions.first();
    QVERIFY(question.conflicts.at(0).kindDiffers() && question.conflicts.at(1).kindDiffers());
    // Replacing is offered as soon as one collision is of the same kind, and not when the kinds
    // differ throughout.
    QCOMPARE(question.canReplace(), sameKindToo);
    QCOMPARE(operationRequests(*m_fake), requests);
    QCOMPARE(result.skipped, skipped);
    // Nothing to start because the items were skipped is "nothingToDo", kept apart from a
    // cancelled question.
    QCOMPARE(result.outcome,
        requests.isEmpty() ? FileOperationResult::Outcome::nothingToDo : FileOperationResult::Outcome::started);
}

// The outcome travels as an int, so the enum needs no meta-type declaration of its own.
void TestFileOperationRequests::pastesThatCannotLandAskNothing_data()
{
    QTest::addColumn<StartOperation>("start");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    using O = FileOperationResult::Outcome;
    // The target in/d/sub lies below the moved in/d.
    QTest::newRow("a folder moved into its own child") << StartOperation([](FileOperation &op, QString) {
        return op.moveFileItems({ folderAt("box", "in/d") }, folderAt("box", "in/d/sub"));
    }) << int(O::refused) << "\"d\" cannot go into itself or into a folder inside it.";
    // One impossible item refuses the whole command: a.txt could have gone into in/d but is not
    // sent either.
    QTest::newRow("a folder copied onto itself") << StartOperation([](FileOperation &op, QString) {
        return op.copyFileItems({ fileAt("box", "in/a.txt"), folderAt("box", "in/d") }, folderAt("box", "in/d"));
    }) << int(O::refused) << "\"d\" cannot go into itself or into a folder inside it.";
    // A root has an empty path and contains every folder of its remote. The message calls it by
    // the remote's name.
    QTest::newRow("a root copied into one of its folders") << StartOperation([](FileOperation &op, QString) {
        return op.copyFileItems({ folderAt("box", "") }, folderAt("box", "in"));
    }) << int(O::refused) << "\"box\" cannot go into itself or into a folder inside it.";
    // Both parents equal the target, so there is nothing left to do. The second "in" of the
    // message is the folder's name.
    QTest::newRow("a cut pasted into its own folder") << StartOperation([](FileOperation &op, QString) {
        return op.moveFileItems({ fileAt("box", "in/a.txt"), folderAt("box", "in/d") }, folderAt("box", "in"));
    }) << int(O::alreadyThere) << "Already in in, so left as they are: a.txt, d";
    QTest::newRow("a copy pasted into its own folder") << StartOperation([](FileOperation &op, QString) {
        return op.copyFileItems({ fileAt("box", "in/a.txt") }, folderAt("box", "in"));
    }) << int(O::alreadyThere) << "Already in in, so left as they are: a.txt";
    // "@" is the download folder, on this machine's disk.
    QTest::newRow("a local file downloaded into its own folder") << StartOperation([](FileOperation &op, QString at) {
        // The item's path is the folder without its leading slash, while the prompt answers with
        // the absolute folder. The operation has to see through the two spellings to find them
        // equal.
        return op.downloadFilesLocalRclone({ fileAt("/", at.mid(1) + QStringLiteral("/a.txt")) });
    }) << int(O::alreadyThere) << "Already in @, so left as they are: a.txt";
}

void TestFileOperationRequests::pastesThatCannotLandAskNothing()
{
    QFETCH(StartOperation, start);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QTemporaryDir folder;
    message.replace(QLatin1Char('@'), folder.path());
    scriptJobs();
    auto prompts = std::make_shared<PromptLog>();
    prompts->conflictAnswer = ConflictAnswer::replace;
    // The download row takes its target from this folder prompt.
    FileOperation op = operation(prompts, {}, folder.path());
    const FileOperationResult result = run(start(op, folder.path()));
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(prompts->messages, QStringList { message });
    QVERIFY(prompts->questions.isEmpty());
    // Not even the target is read.
    QCOMPARE(m_fake->requests().size(), 0);
}

// One item already lies in the target and one does not. The first is reported in a message and the
// second is copied, so the command counts as started.
void TestFileOperationRequests::itemsThatLieInTheTargetAreLeftOutOfTheRest()
{
    m_fake->clearScripts();
    m_fake->script("operations/list", 200, R"({"list":[]})");
    scriptJobs();
    auto prompts = std::make_shared<PromptLog>();
    const FileOperationResult result = run(operation(prompts).copyFileItems(
        { fileAt("box", "in/a.txt"), fileAt("box", "other/b.txt") }, folderAt("box", "in")));
    QCOMPARE(result.outcome, FileOperationResult::Outcome::started);
    QCOMPARE(prompts->messages, QStringList { "Already in in, so left as they are: a.txt" });
    QCOMPARE(operationRequests(*m_fake),
        QStringList {
            R"(operations/copyfile {"srcFs":"box:","srcRemote":"other/b.txt","dstFs":"box:","dstRemote":"in/b.txt","_async":true,"_config":{"IgnoreExisting":true}})" });
}

// A root has an empty path and thus no last part to name the target folder after. The remote's
// name serves instead, so its contents do not spill straight into the target.
void TestFileOperationRequests::aRootLandsInAFolderNamedAfterIt_data()
{
    QTest::addColumn<StartOperation>("start");
    QTest::addColumn<QString>("request"); // "@" is the test's folder
    QTest::newRow("copy of a remote's root") << StartOperation([](FileOperation &op, QString) {
        return op.copyFileItems({ folderAt("box", "") }, folderAt("cloud", "into"));
    }) << R"(sync/copy {"srcFs":"box:","dstFs":"cloud:into/box","createEmptySrcDirs":true,"_async":true,"_config":{"IgnoreExisting":true}})";
    // The local root has "/" for a file system, which cannot name a folder; "Local Disk" is used
    // in its place.
    QTest::newRow("copy of the local root") << StartOperation([](FileOperation &op, QString) {
        return op.copyFileItems({ folderAt("/", "") }, folderAt("cloud", "into"));
    }) << R"(sync/copy {"srcFs":"/","dstFs":"cloud:into/Local Disk","createEmptySrcDirs":true,"_async":true,"_config":{"IgnoreExisting":true}})";
    QTest::newRow("download of a remote's root") << StartOperation([](FileOperation &op, QString) {
        return op.downloadFilesLocalRclone({ folderAt("box", "") });
    }) << R"(sync/copy {"srcFs":"box:","dstFs":"@/box","createEmptySrcDirs":true,"_async":true,"_config":{"IgnoreExisting":true}})";
}

void TestFileOperationRequests::aRootLandsInAFolderNamedAfterIt()
{
    QFETCH(StartOperation, start);
    QFETCH(QString, request);
    QTemporaryDir folder;
    // The download's target is known only at run time; with a folder of /tmp/t, "@/box" becomes
    // "/tmp/t/box".
    request.replace(QLatin1Char('@'), folder.path());
    scriptJobs();
    FileOperation op = operation(std::make_shared<PromptLog>(), {}, folder.path());
    const FileOperationResult result = run(start(op, folder.path()));
    QCOMPARE(result.outcome, FileOperationResult::Outcome::started);
    QCOMPARE(operationRequests(*m_fake), QStringList { request });
}

// The verdict is stored as an int for the same reason as the outcomes above. Rows with the verdict
// ok or empty expect no message.
void TestFileOperationRequests::nameChecks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("message");
    using V = NameCheck::Verdict;
    QTest::newRow("a new name") << "new" << false << int(V::ok) << "";
    QTest::newRow("blanks around a new name") << "  new  " << false << int(V::ok) << "";
    QTest::newRow("blanks only") << "   " << false << int(V::empty) << "";
    // The blanks go first, so " b.txt " is compared, and quoted in the message, as "b.txt".
    QTest::newRow("a name the folder shows")
        << " b.txt " << false << int(V::exists) << "\"b.txt\" already exists in this folder.";
    QTest::newRow("a folder the folder shows")
        << "sub" << false << int(V::exists) << "\"sub\" already exists in this folder.";
    // Names are compared with case, so B.TXT may stand beside b.txt.
    QTest::newRow("another case is another name") << "B.TXT" << false << int(V::ok) << "";
    QTest::newRow("a slash") << "a/b" << false << int(V::separator) << "A name cannot contain \"/\".";
    // A backslash separates folders on Windows alone; elsewhere it is an ordinary character of a
    // name.
    QTest::newRow("a backslash on a Linux engine") << "a\\b" << false << int(V::ok) << "";
    QTest::newRow("a backslash on a Windows engine")
        << "a\\b" << true << int(V::separator) << "A name cannot contain \"/\" or \"\\\".";
    QTest::newRow("a dot") << "." << false << int(V::dotName) << "\".\" and \"..\" cannot be used as a name.";
    // The list shown in the test also holds a ".." entry, yet the verdict is dotName and not
    // exists: the rule about dots comes before the look for duplicates.
    QTest::newRow("two dots") << ".." << true << int(V::dotName) << "\".\" and \"..\" cannot be used as a name.";
    QTest::newRow("three dots are a name") << "..." << false << int(V::ok) << "";
}

void TestFileOperationRequests::nameChecks()
{
    QFETCH(QString, typed);
    QFETCH(bool, windows);
    QFETCH(int, verdict);
    QFETCH(QString, message);
    const FileItemPtr folder = folderAt("box", "f");
    // What a folder view shows: the entry for the parent, a folder and a file.
    FileItemList shown { FileItem::create(std::nullopt, true, {}, {}, "..", "", -1, QStringLiteral("box")),
        FileItem::create(std::nullopt, true, {}, {}, "sub", "f/sub", -1, QStringLiteral("box"), folder),
        FileItem::create(std::nullopt, false, {}, {}, "b.txt", "f/b.txt", 3, QStringLiteral("box"), folder) };
    const NameCheck check = FileOperation::checkNewName(typed, shown, windows);
    QCOMPARE(int(check.verdict), verdict);
    QCOMPARE(check.message, message);
    // The cleaned name is handed back whatever the verdict; blanks only come back as an empty
    // string.
    QCOMPARE(check.name, typed.trimmed());
    // The same through an operation reads the engine's OS from the selected connection.
    selectAddress(m_fake->url(), windows ? QStringLiteral("windows") : QStringLiteral("linux"));
    // This overload takes no OS flag, so the connection selected just before decides whether a
    // backslash is refused.
    QCOMPARE(int(operation().checkNewName(typed, shown).verdict), verdict);
}

void TestFileOperationRequests::engineOnThisMachine_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<bool>("sharesThisMachine");
    QTest::newRow("loopback") << "http://127.0.0.1:5572" << false << true;
    // The whole 127 block is loopback, not just 127.0.0.1.
    QTest::newRow("another loopback address") << "http://127.8.9.1:80" << false << true;
    // Host names ignore case, and a trailing slash is no part of the host.
    QTest::newRow("localhost") << "http://LocalHost:5572/" << false << true;
    QTest::newRow("IPv6 loopback") << "http://[::1]:5572" << false << true;
    // An address typed without a scheme still has to yield its host.
    QTest::newRow("host and port without a scheme") << "127.0.0.1:5572" << false << true;
    QTest::newRow("a LAN address") << "http://192.168.1.4:5572" << false << false;
    QTest::newRow("a name") << "https://nas.example.com" << false << false;
    // The host must be an address as a whole; a test of how the text begins would take this name
    // for loopback.
    QTest::newRow("a name that begins like loopback") << "http://127.0.0.1.example.com" << false << false;
    // The embedded flag outweighs the address, which here is the LAN address refused above.
    QTest::newRow("the embedded engine") << "http://192.168.1.4:5572" << true << true;
}

void TestFileOperationRequests::engineOnThisMachine()
{
    QFETCH(QString, address);
    QFETCH(bool, embedded);
    QFETCH(bool, sharesThisMachine);
    ConnectionInfo::Fields fields;
    fields.remoteAddress = address;
    fields.isInternal = embedded;
    // Only the connection is filled in: the address rule needs neither engine nor watcher.
    FileOperationEnvironment env;
    env.connection = [fields] { return ConnectionInfo(fields); };
    const FileOperation op(std::move(env));
    QCOMPARE(op.engineSharesThisMachine(), sharesThisMachine);
    // A refusal for local files is given exactly when the engine is elsewhere, so the two answers
    // must stay opposite.
    QCOMPARE(op.refusalForLocalFiles(LocalFilesUse::desktopDrop).has_value(), !sharesThisMachine);
    // Without a connection the answer is no: an unknown engine is not taken to be on this machine.
    QCOMPARE(FileOperation(FileOperationEnvironment {}).engineSharesThisMachine(), false);
}

// Runs on a core application, which supplies the event loop the waits need without a display. The
// moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFileOperationRequests)
#include "tst_file_operation_requests.moc"
