// ctest-labels: engine
// The file commands against Debian's real engine, with two alias remotes over local
// folders: run the operation, let the watcher follow its jobs with short clocks, look at
// the files and at the folders it publishes for reload.
#include "call_test_helpers.h"
#include "controller/api_listing.h"
#include "controller/file_operation.h"
#include "controller/provider/job_group_registry.h"
#include "controller/provider/job_status_notifier.h"
#include "file_operation_helpers.h"
#include "l10n/localization_notifier.h"
#include "model/file_table_model.h"
#include "support/log_capture.h"
#include "support/real_engine.h"
#include "util/fire_and_forget.h"
#include "util/json.h"

#include <QTest>

using namespace testing;
using namespace std::chrono_literals;

namespace
{

const JobWatchTiming kFast { .pollInterval = 40ms };

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestFileOperation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void copyLandsInTheTargetAndReloadsIt_data();
    void copyLandsInTheTargetAndReloadsIt();
    void moveOfTwoFilesReloadsTargetAndSource();
    void folderMoveRemovesTheSourceBeforeTheFoldersReload();
    void deleteOfThreeItemsFollowsEachAndReloadsTheParentOnce();
    void rootsAndTheDotRowAreNeverDeletedMovedOrRenamed();
    void newFolderInTheRootAndBelow();
    void renameOfAFileAndAFolder();
    void uploadAndDownloadThroughThePickers();
    void unfollowedUploadsAndDownloads();
    void cancelledPickersStartNothing();
    void engineElsewhereRefusesUploadAndDownload();
    void manyFilesToARemoteRunAFewAtATime();
    void queuedJobsNeverStartOnAnotherEngine();

private:
    QString dir(const QString &name) const { return m_engine.dataDir() + QLatin1Char('/') + name; }
    // The data folder as a path of the local root "/".
    QString local(const QString &name) const { return dir(name).mid(1); }
    // Runs the operation, then waits until the watcher follows nothing and the last
    // publication is 150 ms old.
    FileOperationResult run(QCoro::Task<FileOperationResult> operation);
    // With `queue`, jobs on a remote wait there for a place.
    FileOperation operation(FileJobQueue *queue = nullptr);

    RealEngine m_engine;
    std::unique_ptr<JobStatsByJobIdNotifier> m_running;
    std::unique_ptr<CoreTransferredNotifier> m_completed;
    std::unique_ptr<JobStatusNotifier> m_watcher;
    std::unique_ptr<Published> m_published;
    std::shared_ptr<PromptLog> m_prompts;
    QStringList m_pickedFiles;
    std::optional<QString> m_pickedFolder;
    std::shared_ptr<SettingsState> m_settings;
    std::optional<ConnectionInfo> m_connection;
};

void TestFileOperation::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    for (const QString &name : { QStringLiteral("box"), QStringLiteral("cloud") }) {
        QVERIFY(QDir().mkpath(dir(name)));
        int status = 0;
        m_engine.rc(QStringLiteral("config/create"),
            Json { { "name", name.toStdString() }, { "type", "alias" },
                { "parameters", { { "remote", dir(name).toStdString() } } } },
            &status);
        QCOMPARE(status, 200);
    }
}

void TestFileOperation::init()
{
    m_engine.select();
    clearLogs();
    m_running = std::make_unique<JobStatsByJobIdNotifier>();
    m_completed = std::make_unique<CoreTransferredNotifier>();
    m_watcher = std::make_unique<JobStatusNotifier>(*m_running, *m_completed, kFast);
    m_published = std::make_unique<Published>(*m_watcher);
    m_prompts = std::make_shared<PromptLog>();
    m_pickedFiles.clear();
    m_pickedFolder.reset();
    m_settings = std::make_shared<SettingsState>();
    m_connection = m_engine.connection();
    m_connection->setOs(QStringLiteral("linux"));
    for (const QString &name : { QStringLiteral("box"), QStringLiteral("cloud") }) {
        QDir(dir(name)).removeRecursively();
        QDir().mkpath(dir(name));
    }
}

void TestFileOperation::cleanup()
{
    m_published.reset();
    m_watcher.reset();
    m_completed.reset();
    m_running.reset();
}

FileOperation TestFileOperation::operation(FileJobQueue *queue)
{
    FileOperationEnvironment env;
    env.watcher = m_watcher.get();
    env.queue = queue;
    env.settings = [this] { return SettingsStatePtr(m_settings); };
    env.connection = [this] { return m_connection; };
    env.remoteItem = [](const QString &name) { return RemoteItem(name, QStringLiteral("alias")); };
    env.completed = m_completed.get();
    env.prompts = scriptedPrompts(m_prompts, m_pickedFiles, m_pickedFolder);
    return FileOperation(std::move(env));
}

FileOperationResult TestFileOperation::run(QCoro::Task<FileOperationResult> operation)
{
    const FileOperationResult result = QCoro::waitFor(std::move(operation));
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && !m_watcher->followedJobIds().isEmpty())
        QTest::qWait(20);
    // Publications follow the callbacks; a moment more catches a late one.
    QTest::qWait(150);
    return result;
}

void TestFileOperation::copyLandsInTheTargetAndReloadsIt_data()
{
    QTest::addColumn<QStringList>("arrange"); // files written before the copy
    QTest::addColumn<QString>("srcRemote");
    QTest::addColumn<QString>("srcPath");
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<QString>("dstRemote");
    QTest::addColumn<QString>("dstPath");
    QTest::addColumn<QString>("dstRoot"); // the folder the target is, on disk
    QTest::addColumn<QStringList>("expectedTree");
    QTest::addColumn<QString>("expectedFinished");
    QTest::addColumn<QString>("expectedSrcPath");

    QTest::newRow("file of box into the root of cloud") << QStringList { "box/a/x.txt" } << "box"
                                                        << "a/x.txt" << false << "cloud"
                                                        << ""
                                                        << "cloud" << QStringList { "x.txt" } << "cloud:"
                                                        << "a";
    QTest::newRow("folder with an empty folder into a folder of cloud")
        << QStringList { "box/docs/one.txt", "box/docs/sub/two.txt", "box/docs/empty/" } << "box"
        << "docs" << true << "cloud"
        << "backup"
        << "cloud/backup" << QStringList { "docs/", "docs/empty/", "docs/one.txt", "docs/sub/", "docs/sub/two.txt" }
        << "cloud:backup"
        << "docs";
    QTest::newRow("file of the local disk into a remote folder") << QStringList { "disk/in/y.txt" } << "/"
                                                                 << "@disk/in/y.txt" << false << "box"
                                                                 << "in"
                                                                 << "box/in" << QStringList { "y.txt" } << "box:in"
                                                                 << "@disk/in";
    QTest::newRow("local folder into a local folder")
        << QStringList { "disk/tree/z.txt" } << "/"
        << "@disk/tree" << true << "/"
        << "@disk/out"
        << "disk/out" << QStringList { "tree/", "tree/z.txt" } << "/:@disk/out"
        << "@disk/tree";
}

void TestFileOperation::copyLandsInTheTargetAndReloadsIt()
{
    QFETCH(QStringList, arrange);
    QFETCH(QString, srcRemote);
    QFETCH(QString, srcPath);
    QFETCH(bool, isDir);
    QFETCH(QString, dstRemote);
    QFETCH(QString, dstPath);
    QFETCH(QString, dstRoot);
    QFETCH(QStringList, expectedTree);
    QFETCH(QString, expectedFinished);
    QFETCH(QString, expectedSrcPath);
    // "@" stands for the data folder as a path of the local root.
    const QString at = local(QString());
    for (QString *text : { &srcPath, &dstPath, &expectedFinished, &expectedSrcPath })
        text->replace(QLatin1Char('@'), at);
    QDir(dir(QStringLiteral("disk"))).removeRecursively();
    for (const QString &file : std::as_const(arrange)) {
        if (file.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(dir(file)));
        else
            writeFile(dir(file), file.toUtf8());
    }
    QVERIFY(QDir().mkpath(dir(dstRoot)));

    const FileItemPtr item = isDir ? folderAt(srcRemote, srcPath) : fileAt(srcRemote, srcPath);
    const FileItemPtr target = folderAt(dstRemote, dstPath);
    const FileOperationResult result = run(operation().copyFileItems({ item }, target));

    QCOMPARE(result.outcome, FileOperationResult::Outcome::started);
    QCOMPARE(result.jobIds.size(), 1);
    QVERIFY(result.jobIds.first() >= 0);
    QCOMPARE(tree(dir(dstRoot)), expectedTree);
    QVERIFY(!tree(QFileInfo(dir(arrange.first())).absolutePath()).isEmpty()); // the source stays
    QCOMPARE(m_published->paths, QStringList { expectedFinished });
    const JobGroupInfoPtr info = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(result.jobIds.first()));
    QVERIFY(info);
    QCOMPARE(info->jobGroupType, JobGroupType::copy);
    QCOMPARE(info->srcRemote, srcRemote);
    QCOMPARE(info->srcPath, expectedSrcPath);
    QCOMPARE(info->dstRemote, dstRemote);
    QCOMPARE(info->dstPath, dstPath);
    QVERIFY(info->visible);
}

void TestFileOperation::moveOfTwoFilesReloadsTargetAndSource()
{
    writeFile(dir("box/in/one.txt"), "one");
    writeFile(dir("box/in/two.txt"), "two");
    writeFile(dir("box/in/stays.txt"), "stays");
    QVERIFY(QDir().mkpath(dir("cloud/out")));

    const FileOperationResult result = run(operation().moveFileItems(
        { fileAt("box", "in/one.txt"), fileAt("box", "in/two.txt") }, folderAt("cloud", "out")));

    QCOMPARE(result.jobIds.size(), 2);
    QVERIFY(result.jobIds.at(0) >= 0 && result.jobIds.at(1) >= 0);
    QCOMPARE(tree(dir("cloud/out")), (QStringList { "one.txt", "two.txt" }));
    QCOMPARE(tree(dir("box/in")), QStringList { "stays.txt" });
    QCOMPARE(readFile(dir("cloud/out/two.txt")), QByteArray("two"));
    // Each folder once, when the last job that changes it has ended.
    QCOMPARE(sorted(m_published->paths), (QStringList { "box:in", "cloud:out" }));
    for (const qint64 id : result.jobIds)
        QCOMPARE(m_watcher->jobGroups().getJobGroupInfo(jobGroupName(id))->jobGroupType, JobGroupType::move);
    QCOMPARE(countStartingWith(logLines("debug"), QStringLiteral("moveFileItem: jobId: ")), 2);
}

void TestFileOperation::folderMoveRemovesTheSourceBeforeTheFoldersReload()
{
    writeFile(dir("box/src/album/p1.jpg"), "p1");
    writeFile(dir("box/src/album/deep/p2.jpg"), "p2");
    QVERIFY(QDir().mkpath(dir("cloud/dst")));
    QStringList sourceWhenPublished;
    int removalsWhenPublished = -1;
    m_published->onPublish = [&](const QString &path) {
        sourceWhenPublished.append(path + (QFileInfo::exists(dir("box/src/album")) ? " exists" : " gone"));
        removalsWhenPublished = countStartingWith(
            logLines("debug"), QStringLiteral(">>> API: deleteEmptyDirectoryJob: fs=box:, remote=src/album"));
    };

    const FileOperationResult result
        = run(operation().moveFileItems({ folderAt("box", "src/album") }, folderAt("cloud", "dst")));

    QCOMPARE(result.jobIds.size(), 1);
    const qint64 id = result.jobIds.first();
    QVERIFY(id >= 0);
    QCOMPARE(tree(dir("cloud/dst")), (QStringList { "album/", "album/deep/", "album/deep/p2.jpg", "album/p1.jpg" }));
    QCOMPARE(tree(dir("box/src")), QStringList());
    QCOMPARE(sourceWhenPublished, (QStringList { "cloud:dst gone", "box:src gone" }));
    // The engine moved the whole folder: no removal is asked of a folder that is gone.
    QCOMPARE(removalsWhenPublished, 0);
    QVERIFY(logLines("debug").contains(QStringLiteral("moveFileItem: onJobFinished: %1").arg(id)));
    // A move that went well logs no error.
    QVERIFY2(logLines("error").isEmpty(), qPrintable(logLines("error").join(QLatin1Char('\n'))));
    for (const JobStateLogItem &row : rows())
        QCOMPARE(row.eventType, QStringLiteral("INFO"));
    QCOMPARE(rows().first().jobType, QStringLiteral("Move"));
}

void TestFileOperation::deleteOfThreeItemsFollowsEachAndReloadsTheParentOnce()
{
    writeFile(dir("box/del/a.txt"), "a");
    writeFile(dir("box/del/b.txt"), "b");
    writeFile(dir("box/del/folder/inner/c.txt"), "c");
    writeFile(dir("box/del/keep.txt"), "keep");
    const FileOperationResult result = run(operation().deleteFileItems(
        { fileAt("box", "del/a.txt"), folderAt("box", "del/folder"), fileAt("box", "del/b.txt") }));

    QCOMPARE(result.jobIds.size(), 3);
    QCOMPARE(tree(dir("box/del")), QStringList { "keep.txt" });
    QCOMPARE(m_published->paths, QStringList { "box:del" });
    // Every job was followed to its end and is in the monitor's registry, so a failed
    // one is seen.
    for (const qint64 id : result.jobIds) {
        const JobGroupInfoPtr info = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(id));
        QVERIFY(info);
        QCOMPARE(info->jobGroupType, JobGroupType::delete_);
        QCOMPARE(info->srcPath, QStringLiteral("del"));
        QVERIFY(info->finishedWithSuccess());
    }
    QCOMPARE(rows().size(), 3);
}

void TestFileOperation::rootsAndTheDotRowAreNeverDeletedMovedOrRenamed()
{
    writeFile(dir("box/top.txt"), "top");
    writeFile(dir("box/folder/in.txt"), "in");
    FileTableModel table(localizationProvider().value());
    const FileItemPtr root = folderAt("box", QString());
    table.setListing(root, QCoro::waitFor(fetchChildFileItems(root, false)));
    const FileItemPtr dotRow = table.itemAt(0);
    QCOMPARE(dotRow->Name, QStringLiteral("."));
    const FileItemPtr top = table.itemAt(table.rowCount() - 1);
    QCOMPARE(top->Name, QStringLiteral("top.txt"));
    const FileItemPtr dotDot = FileTableModel::makeSyntheticRow(*folderAt("box", "folder"));
    QCOMPARE(dotDot->Name, QStringLiteral(".."));
    const QStringList before = tree(dir("box"));

    FileOperation op = operation();
    QCOMPARE(run(op.deleteFileItems({ dotRow })).outcome, FileOperationResult::Outcome::nothingToDo);
    QCOMPARE(run(op.deleteFileItems({ root, dotDot })).outcome, FileOperationResult::Outcome::nothingToDo);
    QCOMPARE(run(op.moveFileItems({ dotRow }, folderAt("cloud", QString()))).outcome,
        FileOperationResult::Outcome::nothingToDo);
    QCOMPARE(run(op.renameFileItem(dotRow, "renamed")).outcome, FileOperationResult::Outcome::nothingToDo);
    QCOMPARE(tree(dir("box")), before);
    QCOMPARE(tree(dir("cloud")), QStringList());
    QCOMPARE(rows().size(), 0);

    // Beside real entries the root is left out and the rest goes ahead.
    const FileOperationResult result = run(op.deleteFileItems({ dotRow, top }));
    QCOMPARE(result.jobIds.size(), 1);
    QCOMPARE(tree(dir("box")), (QStringList { "folder/", "folder/in.txt" }));
    QCOMPARE(m_published->paths, QStringList { "box:" });
}

void TestFileOperation::newFolderInTheRootAndBelow()
{
    QVERIFY(QDir().mkpath(dir("box/a")));
    FileOperation op = operation();
    const FileOperationResult inRoot = run(op.createDirectory(folderAt("box", QString()), " x "));
    const FileOperationResult below = run(op.createDirectory(folderAt("box", "a"), "y"));
    QCOMPARE(inRoot.jobIds.size(), 1);
    QCOMPARE(below.jobIds.size(), 1);
    QCOMPARE(tree(dir("box")), (QStringList { "a/", "a/y/", "x/" }));
    QCOMPARE(m_published->paths, (QStringList { "box:", "box:a" }));
    QCOMPARE(m_watcher->jobGroups().getJobGroupInfo(jobGroupName(below.jobIds.first()))->jobGroupType,
        JobGroupType::newFolder);
    QVERIFY(logLines("debug").contains(QStringLiteral("createDirectory: box:")));
    QVERIFY(logLines("debug").contains(QStringLiteral("createDirectory: a/y")));

    // A name the engine would read as a path or as the folder itself creates nothing.
    for (const QString &bad : { QStringLiteral("p/q"), QStringLiteral(".."), QStringLiteral("   ") })
        QCOMPARE(run(op.createDirectory(folderAt("box", "a"), bad)).outcome, FileOperationResult::Outcome::nothingToDo);
    QCOMPARE(tree(dir("box")), (QStringList { "a/", "a/y/", "x/" }));
}

void TestFileOperation::renameOfAFileAndAFolder()
{
    writeFile(dir("box/r/old.txt"), "content");
    writeFile(dir("box/r/dir/inside.txt"), "inside");
    FileOperation op = operation();
    const FileOperationResult file = run(op.renameFileItem(fileAt("box", "r/old.txt"), "new.txt"));
    const FileOperationResult folder = run(op.renameFileItem(folderAt("box", "r/dir"), "moved"));
    QCOMPARE(file.jobIds.size(), 1);
    QCOMPARE(folder.jobIds.size(), 1);
    QCOMPARE(tree(dir("box/r")), (QStringList { "moved/", "moved/inside.txt", "new.txt" }));
    QCOMPARE(readFile(dir("box/r/new.txt")), QByteArray("content"));
    QCOMPARE(m_published->paths, (QStringList { "box:r", "box:r" }));
    const JobGroupInfoPtr info = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(folder.jobIds.first()));
    QCOMPARE(info->jobGroupType, JobGroupType::rename);
    QCOMPARE(info->srcPath, QStringLiteral("r"));
    QCOMPARE(info->dstPath, QStringLiteral("r/moved"));
    // Not a bucket remote: the move alone.
    QCOMPARE(countStartingWith(logLines("debug"), QStringLiteral(">>> API: createDirectoryJob")), 0);
    QCOMPARE(countStartingWith(logLines("debug"), QStringLiteral(">>> API: deleteEmptyDirectoryJob")), 0);
}

void TestFileOperation::uploadAndDownloadThroughThePickers()
{
    writeFile(dir("here/up1.txt"), "up1");
    writeFile(dir("here/up2.bin"), QByteArray(4096, 'u'));
    writeFile(dir("box/remote/d.txt"), "download me");
    writeFile(dir("box/remote/dir/e.txt"), "e");
    QVERIFY(QDir().mkpath(dir("box/up")));
    QVERIFY(QDir().mkpath(dir("downloads")));
    m_pickedFiles = { dir("here/up1.txt"), dir("here/up2.bin") };
    m_settings->defaultUploadFolder = dir("here");

    const FileOperationResult up = run(operation().uploadFilesLocalRclone(folderAt("box", "up")));
    QCOMPARE(m_prompts->filePicks, 1);
    QCOMPARE(m_prompts->fileTitle, QStringLiteral("Select files to upload"));
    QCOMPARE(m_prompts->fileInitialFolder, dir("here"));
    QCOMPARE(up.jobIds.size(), 2);
    QCOMPARE(tree(dir("box/up")), (QStringList { "up1.txt", "up2.bin" }));
    QCOMPARE(QFileInfo(dir("box/up/up2.bin")).size(), 4096);
    QCOMPARE(m_published->paths, QStringList { "box:up" });
    const JobGroupInfoPtr upInfo = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(up.jobIds.first()));
    QCOMPARE(upInfo->jobGroupType, JobGroupType::upload);
    QCOMPARE(upInfo->srcRemote, QString());
    QCOMPARE(upInfo->srcPath, dir("here"));

    // No default download folder: the picker gives one.
    m_published->paths.clear();
    m_pickedFolder = dir("downloads");
    const FileOperationResult down
        = run(operation().downloadFilesLocalRclone({ fileAt("box", "remote/d.txt"), folderAt("box", "remote/dir") }));
    QCOMPARE(m_prompts->folderPicks, 1);
    QCOMPARE(down.jobIds.size(), 2);
    QCOMPARE(tree(dir("downloads")), (QStringList { "d.txt", "dir/", "dir/e.txt" }));
    QCOMPARE(readFile(dir("downloads/d.txt")), QByteArray("download me"));
    QCOMPARE(m_published->paths, QStringList { QStringLiteral("/:") + dir("downloads") });
    const JobGroupInfoPtr downInfo = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(down.jobIds.first()));
    QCOMPARE(downInfo->jobGroupType, JobGroupType::download);
    QCOMPARE(downInfo->dstRemote, QString());
    QCOMPARE(downInfo->dstPath, dir("downloads/d.txt"));
    QCOMPARE(downInfo->srcPath, QStringLiteral("remote"));
    QVERIFY(logLines("debug").contains(QStringLiteral("Selected directory: ") + dir("downloads")));

    // A default folder that exists is used without asking.
    m_settings->defaultDownloadFolder = dir("downloads/again");
    QVERIFY(QDir().mkpath(dir("downloads/again")));
    run(operation().downloadFilesLocalRclone({ fileAt("box", "remote/d.txt") }));
    QCOMPARE(m_prompts->folderPicks, 1);
    QCOMPARE(tree(dir("downloads/again")), QStringList { "d.txt" });
}

void TestFileOperation::unfollowedUploadsAndDownloads()
{
    writeFile(dir("quiet/q.txt"), "q");
    writeFile(dir("box/q/r.txt"), "r");
    QVERIFY(QDir().mkpath(dir("box/target")));
    QVERIFY(QDir().mkpath(dir("quiet/down")));
    m_settings->showUploadJobs = false;
    m_settings->showDownloadJobs = false;
    m_settings->defaultDownloadFolder = dir("quiet/down");
    m_pickedFiles = { dir("quiet/q.txt") };

    const FileOperationResult up = run(operation().uploadFilesLocalRclone(folderAt("box", "target")));
    const FileOperationResult down = run(operation().downloadFilesLocalRclone({ fileAt("box", "q/r.txt") }));
    QVERIFY(up.jobIds.first() >= 0 && down.jobIds.first() >= 0);
    QVERIFY(waitForJob(up.jobIds.first()).success.value_or(false));
    QVERIFY(waitForJob(down.jobIds.first()).success.value_or(false));
    QCOMPARE(tree(dir("box/target")), QStringList { "q.txt" });
    QCOMPARE(tree(dir("quiet/down")), QStringList { "r.txt" });
    // No monitor row and no reload.
    QVERIFY(!m_watcher->jobGroups().getJobGroupInfo(jobGroupName(up.jobIds.first())));
    QVERIFY(!m_watcher->jobGroups().getJobGroupInfo(jobGroupName(down.jobIds.first())));
    QVERIFY(m_running->value().isEmpty());
    QCOMPARE(m_published->paths, QStringList());
}

void TestFileOperation::cancelledPickersStartNothing()
{
    m_settings->defaultUploadFolder = dir("does/not/exist");
    const FileOperationResult up = run(operation().uploadFilesLocalRclone(folderAt("box", QString())));
    QCOMPARE(up.outcome, FileOperationResult::Outcome::cancelled);
    // A default folder that does not exist counts as none.
    QCOMPARE(m_prompts->fileInitialFolder, QString());
    m_settings->defaultDownloadFolder = dir("does/not/exist");
    const FileOperationResult down = run(operation().downloadFilesLocalRclone({ fileAt("box", "x.txt") }));
    QCOMPARE(down.outcome, FileOperationResult::Outcome::cancelled);
    QCOMPARE(m_prompts->folderPicks, 1);
    QCOMPARE(rows().size(), 0);
}

void TestFileOperation::engineElsewhereRefusesUploadAndDownload()
{
    writeFile(dir("elsewhere/f.txt"), "f");
    QVERIFY(QDir().mkpath(dir("box/in")));
    m_pickedFiles = { dir("elsewhere/f.txt") };
    m_pickedFolder = dir("elsewhere");
    // The requests would still reach this test's engine; the address says it runs on
    // another machine.
    ConnectionInfo::Fields fields = m_connection->fields();
    fields.remoteAddress = QStringLiteral("http://user:secret@192.0.2.7:5572");
    m_connection = ConnectionInfo(fields);

    FileOperation op = operation();
    QVERIFY(!op.engineSharesThisMachine());
    QCOMPARE(run(op.uploadFilesLocalRclone(folderAt("box", "in"))).outcome, FileOperationResult::Outcome::refused);
    QCOMPARE(
        run(op.downloadFilesLocalRclone({ fileAt("box", "in/g.txt") })).outcome, FileOperationResult::Outcome::refused);
    QCOMPARE(m_prompts->filePicks + m_prompts->folderPicks, 0);
    QCOMPARE(m_prompts->messages.size(), 2);
    QVERIFY(m_prompts->messages.at(0).startsWith(QStringLiteral("Upload sends files of this computer")));
    QVERIFY(m_prompts->messages.at(1).startsWith(QStringLiteral("Download saves into a folder of this computer")));
    for (const QString &message : std::as_const(m_prompts->messages)) {
        QVERIFY2(message.contains(QStringLiteral("(192.0.2.7:5572)")), qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("secret")));
    }
    QVERIFY(op.refusalForLocalFiles(LocalFilesUse::desktopDrop).has_value());
    QCOMPARE(tree(dir("box/in")), QStringList());
    QCOMPARE(rows().size(), 0);

    // The embedded engine shares this machine whatever its address says.
    fields.isInternal = true;
    m_connection = ConnectionInfo(fields);
    QVERIFY(operation().engineSharesThisMachine());
    QVERIFY(!operation().refusalForLocalFiles(LocalFilesUse::desktopDrop));
}

// Eight files pasted into a folder of a remote with two places: never more than two
// engine jobs at once, the others shown as queued rows meanwhile; every file arrives, every
// job ends with its own completed row, and the folder reloads.
void TestFileOperation::manyFilesToARemoteRunAFewAtATime()
{
    constexpr int kFiles = 8;
    FileJobQueue queue(*m_running, m_watcher->jobGroups(), 2);
    QVERIFY(QDir().mkpath(dir("cloud/many")));
    FileItemList items;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("disk/many/f%1.txt").arg(i);
        writeFile(dir(name), QByteArray(1000 + i, char('a' + i)));
        items.append(fileAt(QStringLiteral("/"), local(name)));
    }
    int mostRunning = 0;
    int mostQueuedRows = 0;
    // Where the first started job's row showed: the jobs that started at once stand above
    // those queued after them, though their rows come with their first statistics.
    qsizetype firstStartedAt = -1;
    QObject::connect(m_running.get(), &JobStatsByJobIdNotifier::changed, &queue, [&] {
        mostRunning = std::max(mostRunning, queue.running(QStringLiteral("cloud")));
        const QList<JobStatsItemJobId> rows = m_running->value();
        const auto queuedRows = std::count_if(rows.cbegin(), rows.cend(), [](const auto &row) { return row.queued; });
        mostQueuedRows = std::max(mostQueuedRows, int(queuedRows));
        const auto started = std::find_if(rows.cbegin(), rows.cend(), [](const auto &row) { return !row.queued; });
        if (firstStartedAt < 0 && started != rows.cend())
            firstStartedAt = started - rows.cbegin();
    });

    const FileOperationResult result = run(operation(&queue).copyFileItems(items, folderAt("cloud", "many")));

    QCOMPARE(result.outcome, FileOperationResult::Outcome::started);
    QCOMPARE(result.jobIds.size(), kFiles);
    for (const qint64 id : result.jobIds) {
        QVERIFY(id >= 0);
        QTRY_VERIFY(m_completed->row(id));
    }
    QCOMPARE(mostRunning, 2);
    QCOMPARE(mostQueuedRows, kFiles - 2);
    QCOMPARE(firstStartedAt, 0);
    for (int i = 0; i < kFiles; ++i)
        QCOMPARE(readFile(dir(QStringLiteral("cloud/many/f%1.txt").arg(i))), QByteArray(1000 + i, char('a' + i)));
    QTRY_VERIFY(m_running->value().isEmpty());
    QCOMPARE(queue.running(QStringLiteral("cloud")), 0);
    QVERIFY(m_published->paths.contains(QStringLiteral("cloud:many")));
}

// Jobs still queued when another engine is selected never start there: the remote of that
// name on the other engine may be another storage.
void TestFileOperation::queuedJobsNeverStartOnAnotherEngine()
{
    FileJobQueue queue(*m_running, m_watcher->jobGroups(), 1);
    QVERIFY(QDir().mkpath(dir("cloud/later")));
    FileItemList items;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("disk/later/f%1.txt").arg(i);
        writeFile(dir(name), "x");
        items.append(fileAt(QStringLiteral("/"), local(name)));
    }
    // Another job holds the remote's one place.
    FileJobQueue::PlacePtr held;
    fireAndForget(
        [](FileJobQueue *q, FileJobQueue::PlacePtr *out) -> QCoro::Task<> {
            *out = co_await q->take(QStringLiteral("cloud"), JobGroupRegistration {});
        }(&queue, &held),
        QStringLiteral("take"));
    QVERIFY(held);
    LogCapture log;
    QCoro::Task<FileOperationResult> paste = operation(&queue).copyFileItems(items, folderAt("cloud", "later"));
    QTRY_COMPARE(queue.waiting(QStringLiteral("cloud")), 3);
    m_connection->setRemoteAddress(QStringLiteral("http://127.0.0.1:1"));
    held->release();

    const FileOperationResult result = run(std::move(paste));

    QCOMPARE(result.jobIds, (QList<qint64> { -1, -1, -1 }));
    QVERIFY(tree(dir("cloud/later")).isEmpty());
    QTRY_VERIFY(m_running->value().isEmpty());
    QCOMPARE(queue.running(QStringLiteral("cloud")), 0);
    QCOMPARE(
        log.messages(QStringLiteral("warning"))
            .count(QStringLiteral("A queued job for cloud was not started: the connection changed while it waited")),
        3);
    // Each has its row in Completed, naming its file with the reason, for the user to paste
    // it again.
    QStringList named;
    for (const TransferredJob &row : m_completed->value()) {
        QVERIFY(FileJobQueue::isQueuedId(row.jobId));
        QVERIFY(row.jobGroupInfo && row.jobGroupInfo->finalStatus);
        QVERIFY(!row.jobGroupInfo->finishedWithSuccess());
        QCOMPARE(row.items.size(), 1);
        QCOMPARE(row.items.first().error, QStringLiteral("the connection changed while it waited"));
        named.append(QFileInfo(row.items.first().name.value_or(QString())).fileName());
    }
    QCOMPARE(sorted(named), (QStringList { "f0.txt", "f1.txt", "f2.txt" }));
}

QTEST_GUILESS_MAIN(TestFileOperation)
#include "tst_file_operation.moc"
