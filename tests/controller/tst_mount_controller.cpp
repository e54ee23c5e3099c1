// Mount defaults: decoding, copies, the holder's reloads (also overlapping ones) and the
// mount calls' failures, against scripted engines.
#include "call_test_helpers.h"
#include "controller/api_mount_calls.h"
#include "controller/mount_controller.h"
#include "support/fake_engine.h"
#include "util/json.h"

#include <QSignalSpy>
#include <QTest>

using namespace testing;

namespace
{

// Debian's rclone 1.60 options/get, cut to the keys the defaults read and a few beside them.
QByteArray optionsAnswer(const QByteArray &volumeName = "", const QByteArray &cacheMode = "0")
{
    // The volume name lands inside quotes, while the cache mode is inserted bare and must itself
    // be a JSON token: "3" gives the number 3. Neither is escaped.
    return "{\"main\":{\"Transfers\":4},\"mount\":{\"AllowNonEmpty\":false,\"AllowOther\":false,"
           "\"VolumeName\":\""
        + volumeName
        + "\",\"NetworkMode\":false},\"vfs\":{\"ReadOnly\":false,"
          "\"DirCacheTime\":300000000000,\"DirPerms\":511,\"FilePerms\":438,\"CacheMode\":"
        + cacheMode + ",\"CacheMaxAge\":3600000000000,\"CacheMaxSize\":-1,\"UID\":0}}";
}

// Builds a vfs section that decodes as it stands and then changes one key, so a failing decode can
// be blamed on that key alone.
Json vfsWith(const char *key, const Json &value)
{
    Json vfs = Json::parse(R"({"ReadOnly":false,"DirCacheTime":1,"CacheMode":0,"CacheMaxAge":2,"CacheMaxSize":3,
                              "DirPerms":4,"FilePerms":5})");
    // The discarded value serves as the mark for leaving the key out, because null is itself a
    // value under test and has to be stored like the others.
    if (value.is_discarded())
        vfs.erase(key);
    else
        vfs[key] = value;
    return vfs;
}

} // namespace

class TestMountController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and each data row. The engine is new each time, but
    // MountController::instance() lives on, so options loaded by one test are still held in the
    // next.
    void init();
    // First: the holder has loaded nothing yet.
    void firstLoadWithoutTheMountBlockTakesTheEngineDefaults();
    void engineDefaultsFillWhatAnAnswerLacks_data();
    void engineDefaultsFillWhatAnAnswerLacks();
    void cacheMode_data();
    void cacheMode();
    void vfsDecoding_data();
    void vfsDecoding();
    void mountSection_data();
    void mountSection();
    void copyStartsChoicesAndEditFieldsAfresh();
    void loadMergesMountTypes();
    void refusedMountTypesStillLoadTheDefaults();
    void refusedOrBrokenLoadKeepsThePrevious();
    void slowerEarlierLoadIsDropped();
    void mountCallFailures();

private:
    // Replaced for each test, so scripts and recorded requests do not carry over.
    std::unique_ptr<FakeEngine> m_fake;
};

void TestMountController::init()
{
    m_fake = std::make_unique<FakeEngine>();
    QVERIFY(m_fake->listen());
    // Each engine has its own address, so it has to be selected again or the calls would still go
    // to the previous one.
    selectAddress(m_fake->url());
    // Several tests compare the whole list of error lines, which earlier tests would otherwise
    // have filled.
    clearLogs();
}

// With nothing held yet, an answer without its mount block still yields usable options: the
// missing values are filled in and a warning names them. Once options are held, a bad answer
// leaves them in place instead, as refusedOrBrokenLoadKeepsThePrevious() shows.
void TestMountController::firstLoadWithoutTheMountBlockTakesTheEngineDefaults()
{
    // Holds only while this test runs before those that load options; Qt Test runs the slots in
    // the order of their declaration.
    QVERIFY(!MountController::instance().mountOptions());
    // This name goes away with the erased mount block, which is why an empty volume name is
    // expected below.
    QByteArray answer = optionsAnswer("unused");
    Json all = json::parse(answer);
    all.erase("mount");
    m_fake->script("options/get", 200, json::dumpUtf8(all));
    m_fake->script("mount/types", 200, R"({"mountTypes":["mount"]})");
    QCoro::waitFor(MountController::instance().fetchMountOptions());
    const auto &options = MountController::instance().mountOptions();
    QVERIFY(options);
    QCOMPARE(options->mount.allowOther, false);
    QCOMPARE(options->mount.volumeName, QString());
    QCOMPARE(options->vfs.dirCacheTime, 300000000000LL); // the answer's own
    QCOMPARE(options->mountTypes, QStringList { "mount" });
    // NetworkMode is missing too but is not named, since decoding accepts a mount section without
    // it. The comparison is by prefix, so text after the last key does not matter.
    QCOMPARE(countStartingWith(logLines("warning"),
                 "fetchMountOptions: the engine's documented defaults are used for mount.AllowOther, mount.VolumeName"),
        1);
}

void TestMountController::engineDefaultsFillWhatAnAnswerLacks_data()
{
    QTest::addColumn<QByteArray>("from"); // replaced in Debian's answer
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QStringList>("replaced");
    QTest::newRow("complete") << QByteArray() << QByteArray() << QStringList {};
    QTest::newRow("AllowOther as text") << QByteArray("\"AllowOther\":false") << QByteArray("\"AllowOther\":\"no\"")
                                        << QStringList { "mount.AllowOther" };
    // A number of the wrong kind is replaced just like text or null: 3600.5 is not rounded to
    // 3600.
    QTest::newRow("CacheMaxAge with a fraction")
        << QByteArray("\"CacheMaxAge\":3600000000000") << QByteArray("\"CacheMaxAge\":3600.5")
        << QStringList { "vfs.CacheMaxAge" };
    QTest::newRow("FilePerms null") << QByteArray("\"FilePerms\":438") << QByteArray("\"FilePerms\":null")
                                    << QStringList { "vfs.FilePerms" };
}

void TestMountController::engineDefaultsFillWhatAnAnswerLacks()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QStringList, replaced);
    QByteArray answer = optionsAnswer("v");
    // The "complete" row has nothing to replace and checks that a full answer is left alone and no
    // key is named.
    if (!from.isEmpty())
        answer.replace(from, to);
    Json all = json::parse(answer);
    // The mount types come from a separate call, mount/types, and are merged in before decoding;
    // here an empty list takes their place.
    all["mountTypes"] = Json::array();
    QStringList named;
    // The defaults go in before decoding, which would throw on the spoilt value. The names of the
    // replaced keys are collected on the way.
    const MountOptions options = MountOptions::decode(MountOptions::withEngineDefaults(all, &named));
    QCOMPARE(named, replaced);
    // The engine's own defaults, which Debian's answer also holds.
    QCOMPARE(options.mount.allowOther, false);
    // The default equals the value in the unspoilt answer, so one expectation fits every row,
    // whether the value was kept or replaced.
    QCOMPARE(options.vfs.cacheMaxAge, 3600000000000LL);
    QCOMPARE(options.vfs.filePerms, 438);
    // The default name is empty, so finding "v" shows that a usable value is not overwritten.
    QCOMPARE(options.mount.volumeName, QStringLiteral("v"));
}

// The integers 0 to 3 select off, minimal, writes and full. Other numbers, null and booleans fall
// back to writes, while a string is taken as it is.
void TestMountController::cacheMode_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("mode");
    QTest::newRow("0") << QByteArray("0") << "off";
    QTest::newRow("1") << QByteArray("1") << "minimal";
    QTest::newRow("2") << QByteArray("2") << "writes";
    QTest::newRow("3") << QByteArray("3") << "full";
    QTest::newRow("7") << QByteArray("7") << "writes";
    QTest::newRow("-1") << QByteArray("-1") << "writes";
    // This is the largest unsigned 64-bit value; narrowed to a signed type it would become -1. It
    // must end as writes and not wrap into a valid mode.
    QTest::newRow("huge") << QByteArray("18446744073709551615") << "writes";
    QTest::newRow("null") << QByteArray("null") << "writes";
    // JSON parsing makes 1.0 a floating-point number, so it does not count as the integer 1 and
    // gives writes, not minimal.
    QTest::newRow("fraction") << QByteArray("1.0") << "writes";
    QTest::newRow("bool") << QByteArray("true") << "writes";
    QTest::newRow("known string") << QByteArray("\"full\"") << "full";
    // An unknown name is kept, so a mode that this list does not know survives decoding.
    QTest::newRow("unknown string") << QByteArray("\"sometimes\"") << "sometimes";
}

void TestMountController::cacheMode()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, mode);
    QCOMPARE(VFSOption::cacheModeFrom(json::parse(value)), mode);
    // The same value also goes through the whole section, which shows that decode() follows the
    // same mapping and does not throw on odd modes.
    QCOMPARE(VFSOption::decode(vfsWith("CacheMode", json::parse(value))).cacheMode, mode);
}

// Integers, permissions and booleans are checked strictly by JSON type, without conversion.
// CacheMode is more lenient and may even be absent.
void TestMountController::vfsDecoding_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("value"); // empty: the key is left out
    QTest::addColumn<bool>("decodes");
    // A negative size is a valid setting and must not be refused as out of range.
    QTest::newRow("CacheMaxSize -1") << "CacheMaxSize" << QByteArray("-1") << true;
    QTest::newRow("CacheMaxAge fraction") << "CacheMaxAge" << QByteArray("3600.5") << false;
    // The value is whole, but the decimal point makes it a floating-point number, and the type
    // decides.
    QTest::newRow("CacheMaxAge 3600.0 is no integer") << "CacheMaxAge" << QByteArray("3600.0") << false;
    QTest::newRow("DirPerms null") << "DirPerms" << QByteArray("null") << false;
    QTest::newRow("FilePerms missing") << "FilePerms" << QByteArray() << false;
    // Zero is not read as false; only a JSON boolean will do.
    QTest::newRow("ReadOnly as number") << "ReadOnly" << QByteArray("0") << false;
    QTest::newRow("CacheMode missing") << "CacheMode" << QByteArray() << true;
    // The value lies above 9223372036854775807, the signed 64-bit maximum, and has to be refused
    // instead of wrapping to -1.
    QTest::newRow("DirCacheTime beyond 64 bits") << "DirCacheTime" << QByteArray("18446744073709551615") << false;
}

void TestMountController::vfsDecoding()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, value);
    QFETCH(bool, decodes);
    // An empty column becomes the discarded value, which tells vfsWith() to erase the key. The
    // temporary UTF-8 buffer lives until the end of this statement, so the pointer stays valid
    // during the call.
    const Json vfs
        = vfsWith(key.toUtf8().constData(), value.isEmpty() ? Json(Json::value_t::discarded) : json::parse(value));
    bool ok = true;
    VFSOption v;
    try {
        v = VFSOption::decode(vfs);
    } catch (const DecodeError &) {
        // Only DecodeError counts as a refusal; another exception type would escape and fail the
        // test.
        ok = false;
    }
    QCOMPARE(ok, decodes);
    // The options are meaningful only after a successful decode. This row also checks that the
    // edit field receives the number as decimal text.
    if (ok && key == "CacheMaxSize") {
        QCOMPARE(v.cacheMaxSize, -1);
        QCOMPARE(v.cacheMaxSizeController, QStringLiteral("-1"));
    }
}

// AllowOther and VolumeName have to be present with the right type. NetworkMode may be missing or
// null, and both then mean false.
void TestMountController::mountSection_data()
{
    QTest::addColumn<QByteArray>("mount");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<bool>("networkMode");
    QTest::newRow("without NetworkMode") << QByteArray(R"({"AllowOther":true,"VolumeName":"v"})") << true << false;
    QTest::newRow("NetworkMode null") << QByteArray(R"({"AllowOther":true,"VolumeName":"v","NetworkMode":null})")
                                      << true << false;
    QTest::newRow("NetworkMode true") << QByteArray(R"({"AllowOther":true,"VolumeName":"v","NetworkMode":true})")
                                      << true << true;
    QTest::newRow("without VolumeName") << QByteArray(R"({"AllowOther":true})") << false << false;
    QTest::newRow("AllowOther as text") << QByteArray(R"({"AllowOther":"yes","VolumeName":"v"})") << false << false;
    // The section itself has the wrong type here, which must end as a decode failure like a bad
    // key.
    QTest::newRow("not an object") << QByteArray("[]") << false << false;
}

void TestMountController::mountSection()
{
    QFETCH(QByteArray, mount);
    QFETCH(bool, decodes);
    QFETCH(bool, networkMode);
    // The vfs section stays complete, so the mount section alone decides whether the whole answer
    // decodes.
    Json all = json::parse(optionsAnswer());
    all["mount"] = json::parse(mount);
    all["mountTypes"] = Json::array();
    QString error;
    // Unlike decode(), which throws, fromJson() reports failure through an empty optional and an
    // error text.
    const std::optional<MountOptions> options = MountOptions::fromJson(all, &error);
    QCOMPARE(options.has_value(), decodes);
    if (options) {
        QCOMPARE(options->mount.networkMode, networkMode);
        QCOMPARE(options->mount.volumeNameController, QStringLiteral("v"));
    } else {
        QVERIFY(!error.isEmpty());
    }
}

// A copy carries over the decoded values and the offered mount types, but not the choices made or
// the text typed into edit fields.
void TestMountController::copyStartsChoicesAndEditFieldsAfresh()
{
    // The cache mode token 3 decodes to full in the vfs section. That is separate from the
    // cacheMode choice, which the copy has to leave empty.
    Json all = json::parse(optionsAnswer("vol", "3"));
    all["mountTypes"] = Json::parse(R"(["mount","mount2"])");
    MountOptions source = MountOptions::decode(all);
    source.mountType = "mount2";
    source.cacheMode = "full";
    source.mount.volumeNameController = "typed";
    source.vfs.cacheMaxAgeController = "12";
    // Emptied in the source only, so the four modes found in the copy must have been set up anew
    // and not copied.
    source.cacheModes.clear();

    const MountOptions copy = source.copy();
    QCOMPARE(copy.mountType, QString());
    QCOMPARE(copy.cacheMode, QString());
    QCOMPARE(copy.cacheModes, (QStringList { "off", "minimal", "writes", "full" }));
    QCOMPARE(copy.mountTypes, (QStringList { "mount", "mount2" }));
    // The typed text is dropped and the field is filled again from the decoded name, "vol".
    QCOMPARE(copy.mount.volumeNameController, QStringLiteral("vol"));
    // In the same way the field returns from "12" to the decoded number, written out in full.
    QCOMPARE(copy.vfs.cacheMaxAgeController, QStringLiteral("3600000000000"));
    QCOMPARE(copy.vfs.cacheMode, QStringLiteral("full"));
    QCOMPARE(copy.vfs.dirPermsController, QStringLiteral("511"));
}

void TestMountController::loadMergesMountTypes()
{
    m_fake->script("options/get", 200, optionsAnswer("first"));
    m_fake->script("mount/types", 200, R"({"mountTypes":["mount","cmount"]})");
    // The spy has to exist before the load, or the signal would be missed.
    QSignalSpy changed(&MountController::instance(), &MountController::changed);
    QCoro::waitFor(MountController::instance().init());
    // A load takes two requests but announces itself once, so listeners do not see options that
    // still lack their mount types.
    QCOMPARE(changed.size(), 1);
    const auto &options = MountController::instance().mountOptions();
    QVERIFY(options);
    QCOMPARE(options->mount.volumeName, QStringLiteral("first"));
    QCOMPARE(options->mountTypes, (QStringList { "mount", "cmount" }));
    // optionsAnswer() uses cache mode 0 unless told otherwise, and 0 decodes to off.
    QCOMPARE(options->vfs.cacheMode, QStringLiteral("off"));
    QCOMPARE(countStartingWith(logLines("debug"), "fetchMountOptions : url = " + m_fake->url() + "/options/get"), 1);
    // A successful load leaves no row in the job log.
    QVERIFY(rows().isEmpty());
}

// The mount types are optional to a load: if that call fails, the defaults are still taken over,
// with an empty list of types and one error line.
void TestMountController::refusedMountTypesStillLoadTheDefaults()
{
    m_fake->script("options/get", 200, optionsAnswer("typeless"));
    m_fake->script("mount/types", 404, R"({"error":"couldn't find method"})");
    QCoro::waitFor(MountController::instance().fetchMountOptions());
    QCOMPARE(MountController::instance().mountOptions()->mount.volumeName, QStringLiteral("typeless"));
    QCOMPARE(MountController::instance().mountOptions()->mountTypes, QStringList {});
    QCOMPARE(logLines("error"), QStringList { "Failed to fetch fetchMountTypes. Status Code: 404" });

    // An answer without "mountTypes" counts as none offered.
    m_fake->clearScripts();
    // The new volume name tells this load from the one before; with the same name a load that
    // changed nothing would pass too.
    m_fake->script("options/get", 200, optionsAnswer("typeless2"));
    m_fake->script("mount/types", 200, "{}");
    QCoro::waitFor(MountController::instance().fetchMountOptions());
    QCOMPARE(MountController::instance().mountOptions()->mount.volumeName, QStringLiteral("typeless2"));
    QCOMPARE(MountController::instance().mountOptions()->mountTypes, QStringList {});
}

// Three bad answers follow one good load: an error status, a value of the wrong type and a body
// that is no object. After each of them the options of the good load must still be held.
void TestMountController::refusedOrBrokenLoadKeepsThePrevious()
{
    m_fake->script("options/get", 200, optionsAnswer("kept"));
    m_fake->script("mount/types", 200, R"({"mountTypes":["mount"]})");
    QCoro::waitFor(MountController::instance().fetchMountOptions());
    QCOMPARE(MountController::instance().mountOptions()->mount.volumeName, QStringLiteral("kept"));

    // Scripted answers to one path queue up and the last repeats, so the old answer has to go
    // before the new one can take effect.
    m_fake->clearScripts();
    m_fake->script("options/get", 500, "{}");
    clearLogs();
    QCoro::waitFor(MountController::instance().fetchMountOptions());
    QCOMPARE(MountController::instance().mountOptions()->mount.volumeName, QStringLiteral("kept"));
    QCOMPARE(logLines("error"), QStringList { "Failed to fetch mount options. Status Code: 500" });
    // The single request is the one from the good load: clearing the scripts does not clear the
    // recorded requests.
    QVERIFY(m_fake->requestsTo("mount/types").size() == 1); // not asked after a refusal

    m_fake->clearScripts();
    // The same fraction is replaced by withEngineDefaults() when tested directly. Here options are
    // already held, and keeping them wins over filling in a default.
    m_fake->script(
        "options/get", 200, optionsAnswer("broken").replace("\"CacheMaxAge\":3600000000000", "\"CacheMaxAge\":3600.5"));
    m_fake->script("mount/types", 200, R"({"mountTypes":["mount"]})");
    clearLogs();
    QCoro::waitFor(MountController::instance().fetchMountOptions());
    QCOMPARE(MountController::instance().mountOptions()->mount.volumeName, QStringLiteral("kept"));
    // Only the start of the line is compared, because the rest carries the text of the decode
    // error.
    QCOMPARE(countStartingWith(logLines("error"), "fetchMountOptions - Error: "), 1);

    m_fake->clearScripts();
    m_fake->script("options/get", 200, "[]");
    QCoro::waitFor(MountController::instance().fetchMountOptions());
    QCOMPARE(MountController::instance().mountOptions()->mount.volumeName, QStringLiteral("kept"));
}

// Two loads overlap and the older one finishes last. Its answer belongs to an engine that is no
// longer selected, so it must not replace the newer result.
void TestMountController::slowerEarlierLoadIsDropped()
{
    // The engine selected first answers late; the one selected after it answers at once.
    FakeEngine older;
    QVERIFY(older.listen());
    // The last argument holds this answer back, so the second load is done before it arrives.
    older.script("options/get", 200, optionsAnswer("old engine"), 600);
    older.script("mount/types", 200, R"({"mountTypes":["mount"]})");
    m_fake->script("options/get", 200, optionsAnswer("new engine"));
    m_fake->script("mount/types", 200, R"({"mountTypes":["mount2"]})");

    selectAddress(older.url());
    // A QCoro task starts running when it is called, not when it is awaited, so this request goes
    // out before the next line selects the other engine.
    QCoro::Task<> first = MountController::instance().fetchMountOptions();
    selectAddress(m_fake->url());
    QCoro::Task<> second = MountController::instance().fetchMountOptions();
    // Awaiting the second load first shows that it does not depend on the first one being
    // finished.
    QCoro::waitFor(std::move(second));
    QCOMPARE(MountController::instance().mountOptions()->mount.volumeName, QStringLiteral("new engine"));
    // The late answer has to arrive before the final checks mean anything. The wait also keeps the
    // local engine alive until its request is over.
    QCoro::waitFor(std::move(first));
    // Shows that the first load did reach the older engine; otherwise the checks below would pass
    // without any overlap.
    QCOMPARE(older.requestsTo("options/get").size(), 1);
    QCOMPARE(MountController::instance().mountOptions()->mount.volumeName, QStringLiteral("new engine"));
    // The mount types must come from the newer engine too, so the two answers are not mixed.
    QCOMPARE(MountController::instance().mountOptions()->mountTypes, QStringList { "mount2" });
}

// Each call reports failure through its return value, an empty list or false, and leaves the
// reason in the log. The request bodies are compared byte for byte.
void TestMountController::mountCallFailures()
{
    // The list sits under the wrong key, which counts as a broken answer and logs an error, unlike
    // an engine that has no mounts.
    m_fake->script("mount/listmounts", 200, R"({"mounts":[]})");
    QVERIFY(QCoro::waitFor(API::fetchMountList()).isEmpty());
    QCOMPARE(countStartingWith(logLines("error"), "fetchMountList - Error: "), 1);
    m_fake->clearScripts();
    // The second entry lacks its mount point, and that empties the whole result: the valid first
    // entry is not returned alone.
    m_fake->script("mount/listmounts", 200, R"({"mountPoints":[{"Fs":"a:","MountPoint":"/m"},{"Fs":"b:"}]})");
    QVERIFY(QCoro::waitFor(API::fetchMountList()).isEmpty());
    m_fake->clearScripts();
    // Unknown keys such as MountedOn are ignored, and the order of the entries is kept.
    m_fake->script("mount/listmounts", 200,
        R"({"mountPoints":[{"Fs":"a:","MountPoint":"/m","MountedOn":"x"},{"Fs":"b:x","MountPoint":"/n"}]})");
    QCOMPARE(QCoro::waitFor(API::fetchMountList()), (QList<MountPoint> { { "a:", "/m" }, { "b:x", "/n" } }));
    m_fake->script("mount/listmounts", 500, "{}");
    clearLogs();
    m_fake->clearScripts();
    m_fake->script("mount/listmounts", 500, "{}");
    QVERIFY(QCoro::waitFor(API::fetchMountList()).isEmpty());
    QCOMPARE(logLines("error"), QStringList { "Failed to mount/listmounts. Status Code: 500" });

    clearLogs();
    m_fake->script("mount/unmount", 500, R"({"error":"mount not found"})");
    QVERIFY(!QCoro::waitFor(API::unmount("/m")));
    // The newest row comes first. Here the details hold the bare status code, while the two calls
    // below write "Status Code: " before it, so the texts are not interchangeable.
    QCOMPARE(rows().first().details, QStringLiteral("500"));
    QCOMPARE(rows().first().jobType, QStringLiteral("Unmount"));
    QCOMPARE(m_fake->requestsTo("mount/unmount").last().body, QByteArray(R"({"mountPoint":"/m"})"));

    m_fake->script("mount/unmountall", 500, "{}");
    QVERIFY(!QCoro::waitFor(API::unmountAllActiveMounts()));
    QCOMPARE(rows().first().details, QStringLiteral("Status Code: 500"));

    m_fake->script("mount/mount", 503, "busy");
    clearLogs();
    // The empty option objects are passed on purpose: they must still appear in the request as {}
    // and not be left out.
    QVERIFY(!QCoro::waitFor(API::mount("a:", "/m", "mount", Json::object(), Json::object())));
    // The body is logged on a line of its own, as plain text, so an answer that is not JSON is
    // shown too.
    QCOMPARE(logLines("error"), (QStringList { "Failed to mount/mount. Status Code: 503", "body: busy" }));
    QCOMPARE(rows().first().details, QStringLiteral("Status Code: 503"));
    // The comparison includes the order of the keys, which follows their insertion and is not
    // alphabetical: mountType stands before mountOpt.
    QCOMPARE(m_fake->requestsTo("mount/mount").last().body,
        QByteArray(R"({"fs":"a:","mountPoint":"/m","mountType":"mount","mountOpt":{},"vfsOpt":{}})"));
}

QTEST_GUILESS_MAIN(TestMountController)
#include "tst_mount_controller.moc"
