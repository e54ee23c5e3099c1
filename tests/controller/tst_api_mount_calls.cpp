// ctest-labels: engine
// Mount defaults and the mount endpoints against Debian's real engine.
#include "call_test_helpers.h"
#include "controller/api_mount_calls.h"
#include "controller/mount_controller.h"
#include "support/real_engine.h"
#include "util/json.h"

#include <QStandardPaths>
#include <QTest>

using namespace testing;

// The slots run in the order declared here and talk to one engine through the process-wide API and
// MountController. Coroutine calls are driven to their end with QCoro::waitFor, so each check sees
// a finished call.
class TestApiMountCalls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void defaultsAndTypesOfTheEngine();
    void mountToAMissingFolderFails();
    void unmountOfNothingMountedFails();
    void mountRoundTrip();

private:
    // Shared by the slots, so a mount left behind by one would show up in the empty-list check of
    // another.
    RealEngine m_engine;
};

void TestApiMountCalls::initTestCase()
{
    // A failed QVERIFY2 returns before select(), and Qt Test then runs none of the test slots.
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
}

void TestApiMountCalls::init()
{
    // Later checks compare whole lists of error lines, so lines left by the slot before would make
    // them fail.
    clearLogs();
}

void TestApiMountCalls::defaultsAndTypesOfTheEngine()
{
    const Json types = QCoro::waitFor(API::fetchMountTypes());
    QVERIFY(types["mountTypes"].is_array());
    const Json raw = QCoro::waitFor(API::fetchMountOptions());
    QVERIFY(raw.contains("vfs") && raw.contains("mount") && raw.contains("main"));
    // The combined options call must carry the same type list as the separate call, in the same
    // order.
    QVERIFY(raw["mountTypes"] == types["mountTypes"]);

    QCoro::waitFor(MountController::instance().init());
    const auto &options = MountController::instance().mountOptions();
    // The options are empty when loading failed; the collected log lines then become the failure
    // message.
    QVERIFY2(options, qPrintable(logLines().join('\n')));
    QStringList engineTypes;
    for (const Json &t : types["mountTypes"])
        engineTypes.append(QString::fromStdString(t.get<std::string>()));
    QCOMPARE(options->mountTypes, engineTypes);
    // Asks the engine directly instead of through the API layer, so the expected values do not
    // pass through the code being tested.
    const Json vfs = m_engine.rc(QStringLiteral("options/get"))["vfs"];
    QCOMPARE(options->vfs.cacheMaxSize, vfs["CacheMaxSize"].get<qint64>());
    QCOMPARE(options->vfs.cacheMaxAge, vfs["CacheMaxAge"].get<qint64>());
    // The permissions arrive as a number but are held as decimal text: 511 from the engine has to
    // read "511", not its octal form 777.
    QCOMPARE(options->vfs.dirPermsController, QString::number(vfs["DirPerms"].get<qint64>()));
    QCOMPARE(options->vfs.cacheMode, QStringLiteral("off")); // the engine's default, sent as 0
    QCOMPARE(options->cacheModes, (QStringList { "off", "minimal", "writes", "full" }));
    QVERIFY(logLines("error").isEmpty());
    QVERIFY(rows().isEmpty());
    QVERIFY(QCoro::waitFor(API::fetchMountList()).isEmpty());
}

void TestApiMountCalls::mountToAMissingFolderFails()
{
    // The source folder is created, which leaves the missing mount point as the fault for the
    // engine to report.
    const QString source = m_engine.dataDir() + QStringLiteral("/to-mount");
    QDir().mkpath(source);
    const QString missing = m_engine.home() + QStringLiteral("/not/there");
    QVERIFY(!QCoro::waitFor(API::mount(source, missing, QString(), Json::object(), Json::object())));
    QCOMPARE(rows().size(), 1);
    QCOMPARE(rows().first().eventType, QStringLiteral("ERROR"));
    QCOMPARE(rows().first().jobType, QStringLiteral("Mount"));
    QCOMPARE(rows().first().operationStatus, OperationStatus::failed);
    QCOMPARE(rows().first().details, QStringLiteral("Status Code: 500"));
    const QStringList errors = logLines("error");
    // A refused mount logs two error lines in a fixed order, the status first and then the reply
    // body. Only the start of the body is compared, since the rest is the engine's wording.
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(0), QStringLiteral("Failed to mount/mount. Status Code: 500"));
    QVERIFY(errors.at(1).startsWith(QStringLiteral("body: {")));
}

void TestApiMountCalls::unmountOfNothingMountedFails()
{
    const API::UnmountResult refused = QCoro::waitFor(API::unmount(m_engine.dataDir() + QStringLiteral("/nothing")));
    QVERIFY(!refused);
    // The engine's own reason, for the user to read.
    QVERIFY2(!refused.error.isEmpty() && !refused.error.startsWith(QStringLiteral("Status Code")),
        qPrintable(refused.error));
    // The row for a refused unmount holds the bare code, while a refused mount stores "Status
    // Code: 500".
    QCOMPARE(rows().first().details, QStringLiteral("500"));
    QCOMPARE(logLines("error"), QStringList { "Failed to mount/unmount. Status Code: 500" });
    clearLogs();
    // With nothing mounted, unmounting all still counts as success and leaves an INFO row with
    // empty details.
    QVERIFY(QCoro::waitFor(API::unmountAllActiveMounts()));
    QCOMPARE(rows().first().eventType, QStringLiteral("INFO"));
    QCOMPARE(rows().first().jobType, QStringLiteral("Unmount"));
    QCOMPARE(rows().first().details, QString());
}

void TestApiMountCalls::mountRoundTrip()
{
    // QSKIP leaves the slot at once, so a machine without FUSE reports a skip and not a failure.
    // Either of the two helper programs is enough to go on.
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        QSKIP("no /dev/fuse on this machine: the engine cannot mount");
    if (QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty()
        && QStandardPaths::findExecutable(QStringLiteral("fusermount")).isEmpty())
        QSKIP("no fusermount/fusermount3 (package fuse3): the engine cannot mount");
    const QString source = m_engine.dataDir() + QStringLiteral("/mount-src");
    const QString point = m_engine.dataDir() + QStringLiteral("/mount-point");
    // Written to the source before mounting, so that reading it under the mount point proves the
    // data came through the engine.
    writeFile(source + QStringLiteral("/seen.txt"), "through the mount");
    QDir().mkpath(point);
    Json mountOpt = Json::object();
    mountOpt["VolumeName"] = "";
    mountOpt["NetworkMode"] = false;
    mountOpt["AllowOther"] = false;
    mountOpt["AllowNonEmpty"] = true;
    QVERIFY2(QCoro::waitFor(API::mount(source, point, QString(), mountOpt, Json::object())),
        qPrintable(logLines().join('\n')));
    QCOMPARE(rows().first().details, QString());
    const QList<MountPoint> mounts = QCoro::waitFor(API::fetchMountList());
    QCOMPARE(mounts.size(), 1);
    QCOMPARE(mounts.first().mountPoint, point);
    // Polls for up to five seconds by default, because the file may not be readable the moment the
    // mount call returns.
    QTRY_COMPARE(readFile(point + QStringLiteral("/seen.txt")), QByteArray("through the mount"));
    QVERIFY(QCoro::waitFor(API::unmount(point)));
    // Takes the engine back to the state the other slots expect.
    QVERIFY(QCoro::waitFor(API::fetchMountList()).isEmpty());
}

// Gives the event loop that waitFor and the QTRY macros need, without requiring a display.
QTEST_GUILESS_MAIN(TestApiMountCalls)
#include "tst_api_mount_calls.moc"
