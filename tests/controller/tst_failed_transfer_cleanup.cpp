// ctest-labels: engine
// ctest-skip-code: 77
// What a copy or move that fails leaves, against Debian's real engine, which writes every
// file in place under its final name: the target is a small tmpfs, mounted in a mount
// namespace of this process alone (it goes with the process), so that a file that does not
// fit fails as on a full disk and leaves a zero-byte or truncated file until its job's end
// looks at it.
#include "call_test_helpers.h"
#include "controller/api_listing.h"
#include "controller/file_operation.h"
#include "controller/provider/core_transferred_notifier.h"
#include "controller/provider/job_state_log_notifier.h"
#include "controller/provider/job_status_notifier.h"
#include "file_operation_helpers.h"
#include "support/real_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace testing;
using namespace std::chrono_literals;

namespace
{

const JobWatchTiming kFast { .pollInterval = 40ms };
const char *kDiskSize = "size=1m";
// What a case leaves free on the small disk before its transfer: room for a small file,
// none for a big one.
constexpr qint64 kRoomLeft = 16 * 1024;
constexpr qint64 kBig = 64 * 1024;

QString g_smallDisk;

// A mount namespace of this process's own and a small tmpfs in it; the reason when the
// machine does not allow it.
QString mountSmallDisk()
{
    if (::geteuid() != 0)
        return QStringLiteral("mounting a tmpfs needs root");
    if (::unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("unshare(CLONE_NEWNS): ") + QString::fromLocal8Bit(std::strerror(errno));
    // Nothing mounted here reaches the rest of the machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("making mounts private: ") + QString::fromLocal8Bit(std::strerror(errno));
    char pattern[] = "/tmp/tarnwick-small-disk-XXXXXX";
    if (!::mkdtemp(pattern))
        return QStringLiteral("mkdtemp: ") + QString::fromLocal8Bit(std::strerror(errno));
    if (::mount("tmpfs", pattern, "tmpfs", 0, kDiskSize) != 0) {
        const QString why = QStringLiteral("mount -t tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
        ::rmdir(pattern);
        return why;
    }
    g_smallDisk = QString::fromLocal8Bit(pattern);
    return {};
}

qint64 freeBytes(const QString &path)
{
    struct statvfs s {
    };
    if (::statvfs(path.toLocal8Bit().constData(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

QByteArray contentOf(int i, qint64 size)
{
    QByteArray out(size, char('a' + i % 26));
    out.replace(0, 8, QByteArray::number(i).rightJustified(8, '0'));
    return out;
}

} // namespace

class TestFailedTransferCleanup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void fileThatDoesNotFit_data();
    void fileThatDoesNotFit();
    void folderCopyIntoANewFolderKeepsWhatArrived();
    void folderMoveRemovesTheSourceOnlyAfterSuccess_data();
    void folderMoveRemovesTheSourceOnlyAfterSuccess();
    void moveOfManyFilesThatFillsTheDisk();

private:
    QString source(const QString &name) const { return m_engine.dataDir() + QStringLiteral("/src/") + name; }
    QString disk(const QString &name) const { return g_smallDisk + QLatin1Char('/') + name; }
    // Fills the small disk with a file of no transfer's, up to `roomLeft` free bytes.
    void leaveRoom(qint64 roomLeft);
    FileOperation operation();
    // Runs the operation and waits until the watcher has ended its jobs and published their
    // folders: a job's end looks at what it left before its folders are published.
    FileOperationResult run(QCoro::Task<FileOperationResult> operation);
    QStringList jobStateDetails() const;

    RealEngine m_engine;
    std::unique_ptr<JobStatsByJobIdNotifier> m_running;
    std::unique_ptr<CoreTransferredNotifier> m_completed;
    std::unique_ptr<JobStatusNotifier> m_watcher;
    std::unique_ptr<JobStateLogNotifier> m_jobStateLog;
    std::unique_ptr<Published> m_published;
    std::shared_ptr<PromptLog> m_prompts;
    std::optional<ConnectionInfo> m_connection;
};

void TestFailedTransferCleanup::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
}

void TestFailedTransferCleanup::cleanupTestCase()
{
    m_engine.stop();
    ::umount2(g_smallDisk.toLocal8Bit().constData(), MNT_DETACH);
    ::rmdir(g_smallDisk.toLocal8Bit().constData());
}

void TestFailedTransferCleanup::init()
{
    m_engine.select();
    clearLogs();
    m_running = std::make_unique<JobStatsByJobIdNotifier>();
    m_completed = std::make_unique<CoreTransferredNotifier>();
    m_watcher = std::make_unique<JobStatusNotifier>(*m_running, *m_completed, kFast);
    m_jobStateLog = std::make_unique<JobStateLogNotifier>();
    m_published = std::make_unique<Published>(*m_watcher);
    m_prompts = std::make_shared<PromptLog>();
    m_connection = m_engine.connection();
    m_connection->setOs(QStringLiteral("linux"));
    QDir(m_engine.dataDir()).removeRecursively();
    QDir().mkpath(source(QString()));
    for (const QString &entry : QDir(g_smallDisk).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QFileInfo info(disk(entry));
        if (info.isDir())
            QDir(info.filePath()).removeRecursively();
        else
            QFile::remove(info.filePath());
    }
}

void TestFailedTransferCleanup::cleanup()
{
    m_published.reset();
    m_watcher.reset();
    m_completed.reset();
    m_running.reset();
    m_jobStateLog.reset();
}

void TestFailedTransferCleanup::leaveRoom(qint64 roomLeft)
{
    QFile filler(disk(QStringLiteral(".filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const qint64 fill = freeBytes(g_smallDisk) - roomLeft;
    QVERIFY(fill > 0);
    QCOMPARE(filler.write(QByteArray(fill, 'f')), fill);
    filler.close();
    QCOMPARE(freeBytes(g_smallDisk), roomLeft);
}

FileOperation TestFailedTransferCleanup::operation()
{
    FileOperationEnvironment env;
    env.watcher = m_watcher.get();
    env.completed = m_completed.get();
    env.jobStateLog = m_jobStateLog.get();
    env.settings = [] { return std::make_shared<const SettingsState>(); };
    env.connection = [this] { return m_connection; };
    env.remoteItem = [](const QString &name) { return RemoteItem(name, QStringLiteral("local")); };
    env.prompts = scriptedPrompts(m_prompts, {}, std::nullopt);
    return FileOperation(std::move(env));
}

FileOperationResult TestFailedTransferCleanup::run(QCoro::Task<FileOperationResult> operation)
{
    const FileOperationResult result = QCoro::waitFor(std::move(operation));
    if (!QTest::qWaitFor(
            [&] { return m_watcher->followedJobIds().isEmpty() && !m_published->paths.isEmpty(); }, 240000))
        qWarning("the jobs never ended");
    return result;
}

QStringList TestFailedTransferCleanup::jobStateDetails() const
{
    QStringList out;
    for (const JobStateLogItem &row : m_jobStateLog->value())
        out.append(row.eventType + QLatin1Char(' ') + row.details);
    return out;
}

// One file that does not fit. Under a name the target did not hold, what it left goes and
// its source stays where it was; replacing a file of that name, what is left stays and is
// reported by name as possibly incomplete.
void TestFailedTransferCleanup::fileThatDoesNotFit_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("replaces");
    QTest::newRow("copy under a new name") << false << false;
    QTest::newRow("move under a new name") << true << false;
    QTest::newRow("copy onto a file of the same name") << false << true;
    QTest::newRow("move onto a file of the same name") << true << true;
}

void TestFailedTransferCleanup::fileThatDoesNotFit()
{
    QFETCH(bool, move);
    QFETCH(bool, replaces);
    const QByteArray content = contentOf(1, kBig);
    writeFile(source("big.bin"), content);
    if (replaces) {
        writeFile(disk("big.bin"), "the user's older file");
        m_prompts->conflictAnswer = ConflictAnswer::replace;
    }
    leaveRoom(kRoomLeft);
    const FileItemList items { fileAt(QStringLiteral("/"), source("big.bin").mid(1), kBig) };
    const FileItemPtr target = folderAt(QStringLiteral("/"), g_smallDisk.mid(1));

    const FileOperationResult result
        = run(move ? operation().moveFileItems(items, target) : operation().copyFileItems(items, target));

    QCOMPARE(result.jobIds.size(), 1);
    const JobGroupInfoPtr info = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(result.jobIds.first()));
    QVERIFY(info && info->finalStatus);
    QVERIFY(!info->finishedWithSuccess());
    QCOMPARE(readFile(source("big.bin")), content);
    const QStringList details = jobStateDetails();
    if (replaces) {
        QVERIFY(QFileInfo::exists(disk("big.bin")));
        QVERIFY(QFileInfo(disk("big.bin")).size() < kBig);
        QVERIFY2(details.filter(QStringLiteral("Possibly incomplete")).filter(QStringLiteral("big.bin")).size() == 1,
            qPrintable(details.join(QLatin1Char('\n'))));
        QVERIFY(details.filter(QStringLiteral("Removed")).isEmpty());
    } else {
        QVERIFY2(!QFileInfo::exists(disk("big.bin")), qPrintable(QString::number(QFileInfo(disk("big.bin")).size())));
        QVERIFY2(details.filter(QStringLiteral("Removed")).filter(QStringLiteral("big.bin")).size() == 1,
            qPrintable(details.join(QLatin1Char('\n'))));
    }
    // The other file on the disk is no transfer's: it stays whatever happens.
    QVERIFY(QFileInfo::exists(disk(".filler")));
}

// A folder copied into a folder the target did not hold: its small file arrives and stays;
// its big one does not fit, and what it left goes; the source folder keeps both.
void TestFailedTransferCleanup::folderCopyIntoANewFolderKeepsWhatArrived()
{
    const QByteArray small = contentOf(2, 1000);
    const QByteArray big = contentOf(3, kBig);
    writeFile(source("album/a-small.txt"), small);
    writeFile(source("album/deep/z-big.bin"), big);
    leaveRoom(kRoomLeft);

    run(operation().copyFileItems(
        { folderAt(QStringLiteral("/"), source("album").mid(1)) }, folderAt(QStringLiteral("/"), g_smallDisk.mid(1))));

    QCOMPARE(tree(disk("album")), (QStringList { "a-small.txt", "deep/" }));
    QCOMPARE(readFile(disk("album/a-small.txt")), small);
    QCOMPARE(readFile(source("album/deep/z-big.bin")), big);
    QCOMPARE(readFile(source("album/a-small.txt")), small);
    const QStringList details = jobStateDetails();
    QVERIFY2(details.filter(QStringLiteral("Removed")).filter(QStringLiteral("album/deep/z-big.bin")).size() == 1,
        qPrintable(details.join(QLatin1Char('\n'))));
}

// The source folder of a folder move is removed only after the move succeeded and while
// it is still there: a failed move keeps what it did not move; a move to another disk leaves
// the emptied folder, which is removed; a move within one disk takes the whole folder, and
// nothing is asked to remove it (the engine would log an error).
void TestFailedTransferCleanup::folderMoveRemovesTheSourceOnlyAfterSuccess_data()
{
    QTest::addColumn<bool>("toSmallDisk");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("removals");
    QTest::newRow("to another disk, the big file does not fit") << true << false << 0;
    QTest::newRow("to another disk, everything fits") << true << true << 1;
    QTest::newRow("within one disk") << false << true << 0;
}

void TestFailedTransferCleanup::folderMoveRemovesTheSourceOnlyAfterSuccess()
{
    QFETCH(bool, toSmallDisk);
    QFETCH(bool, fits);
    QFETCH(int, removals);
    const QByteArray small = contentOf(4, 1000);
    const QByteArray big = contentOf(5, kBig);
    writeFile(source("album/a-small.txt"), small);
    writeFile(source("album/z-big.bin"), big);
    if (!fits)
        leaveRoom(kRoomLeft);
    const QString target = toSmallDisk ? g_smallDisk : m_engine.dataDir() + QStringLiteral("/dst");
    QVERIFY(QDir().mkpath(target));

    const FileOperationResult result = run(operation().moveFileItems(
        { folderAt(QStringLiteral("/"), source("album").mid(1)) }, folderAt(QStringLiteral("/"), target.mid(1))));

    QCOMPARE(result.jobIds.size(), 1);
    QCOMPARE(m_watcher->jobGroups().getJobGroupInfo(jobGroupName(result.jobIds.first()))->finishedWithSuccess(), fits);
    QCOMPARE(countStartingWith(logLines("debug"), QStringLiteral(">>> API: deleteEmptyDirectoryJob")), removals);
    // A move that went well logs no error.
    if (fits)
        QVERIFY2(logLines("error").isEmpty(), qPrintable(logLines("error").join(QLatin1Char('\n'))));
    if (fits) {
        QVERIFY(!QFileInfo::exists(source("album")));
        QCOMPARE(tree(target + QStringLiteral("/album")), (QStringList { "a-small.txt", "z-big.bin" }));
        QCOMPARE(readFile(target + QStringLiteral("/album/z-big.bin")), big);
    } else {
        QCOMPARE(tree(source("album")), QStringList { "z-big.bin" });
        QCOMPARE(readFile(source("album/z-big.bin")), big);
        QCOMPARE(tree(disk("album")), QStringList { "a-small.txt" });
    }
}

// Five hundred files moved onto a disk with room for about a quarter of them: none is left
// zero-byte or truncated under its new name, each that did not arrive intact is still at
// its source, and a listing of the target, as the pane makes it once the folder is
// published, counts what is on the disk.
void TestFailedTransferCleanup::moveOfManyFilesThatFillsTheDisk()
{
    constexpr int kFiles = 500;
    constexpr qint64 kSize = 8 * 1024;
    FileItemList items;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("many/f%1.bin").arg(i, 3, 10, QLatin1Char('0'));
        writeFile(source(name), contentOf(i, kSize));
        items.append(fileAt(QStringLiteral("/"), source(name).mid(1), kSize));
    }
    const FileItemPtr target = folderAt(QStringLiteral("/"), g_smallDisk.mid(1));

    const FileOperationResult result = run(operation().moveFileItems(items, target));

    QCOMPARE(result.jobIds.size(), kFiles);
    QVERIFY(m_published->paths.contains(QStringLiteral("/:") + g_smallDisk.mid(1)));
    int arrived = 0;
    int failed = 0;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("f%1.bin").arg(i, 3, 10, QLatin1Char('0'));
        const JobGroupInfoPtr info = m_watcher->jobGroups().getJobGroupInfo(jobGroupName(result.jobIds.at(i)));
        QVERIFY(info && info->finalStatus);
        if (info->finishedWithSuccess()) {
            ++arrived;
            QCOMPARE(readFile(disk(name)), contentOf(i, kSize));
            QVERIFY(!QFileInfo::exists(source("many/" + name)));
            continue;
        }
        ++failed;
        QVERIFY2(!QFileInfo::exists(disk(name)),
            qPrintable(QStringLiteral("%1 left with %2 bytes").arg(name).arg(QFileInfo(disk(name)).size())));
        QCOMPARE(readFile(source("many/" + name)), contentOf(i, kSize));
    }
    QVERIFY2(arrived > 0 && failed > 0, qPrintable(QStringLiteral("%1 arrived, %2 failed").arg(arrived).arg(failed)));

    const QStringList onDisk = QDir(g_smallDisk).entryList(QDir::Files);
    QCOMPARE(onDisk.size(), arrived);
    const FolderListing pane = QCoro::waitFor(API::fetchFolderListing(target, false));
    QVERIFY(!pane.failed());
    QCOMPARE(pane.items.size(), onDisk.size());
}

int main(int argc, char **argv)
{
    // Before any thread starts: a process with threads cannot leave its mount namespace.
    const QString why = mountSmallDisk();
    if (!why.isEmpty()) {
        std::fprintf(stderr, "SKIP: no small disk of its own: %s\n", qPrintable(why));
        return 77;
    }
    QCoreApplication app(argc, argv);
    TestFailedTransferCleanup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_failed_transfer_cleanup.moc"
