// ctest-labels: engine
#include "controller/api.h"
#include "controller/api_listing.h"
#include "controller/selected_connection.h"
#include "support/fake_engine.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "support/scripted_http_peer.h"
#include "util/app_log.h"
#include "util/json.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <QCoroTask>

namespace
{

// Makes the parent item that a listing starts from. Only remote and path vary between the tests;
// the remaining arguments are fixed.
FileItemPtr folder(const QString &remote, const QString &path)
{
    return FileItem::create(QString(), true, QString(), QString(), QStringLiteral("/"), path, -1, remote);
}

// Engine paths of the local file system have no leading "/".
QString enginePath(const QString &localPath)
{
    // Drops the first character unchecked, so the path has to be absolute: "/tmp/x" becomes
    // "tmp/x".
    return localPath.mid(1);
}

// Reads the log history of the whole process, which init clears, so the result covers everything
// logged since the current test or data row began.
QStringList warningLines()
{
    QStringList out;
    for (const AppLogEntry &e : appLogger().history())
        if (e.level == QLatin1String("warning"))
            out << e.message;
    return out;
}

// One "list" entry as a lying engine sends it.
Json entry(const std::string &name, const std::string &path, bool isDir = false)
{
    // Name and path are given separately, so that a test can make them disagree. Size and time are
    // the same for all entries.
    return Json { { "Name", name }, { "Path", path }, { "IsDir", isDir }, { "Size", 1 }, { "MimeType", "" },
        { "ModTime", "2024-01-01T00:00:00Z" } };
}

// Keeps the order of the listing, so a comparison with the result checks the order too.
QStringList namesOf(const FileItemList &items)
{
    QStringList out;
    for (const FileItemPtr &item : items)
        out << item->Name;
    return out;
}

QStringList debugLines()
{
    QStringList out;
    for (const AppLogEntry &e : appLogger().history())
        if (e.level == QLatin1String("debug"))
            out << e.message;
    return out;
}

// Creates the file but not its folder, which has to exist already. A failing QVERIFY here returns
// from this helper only; the caller carries on, though the test is marked as failed.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

// Lists folders in two ways: fetchChildFileItems gives just the items and turns a failure into an
// empty list, while API::fetchFolderListing also carries the reason. Ordinary folders come from
// the real engine; answers it never gives come from a FakeEngine or a ScriptedHttpPeer local to
// the test. The selected engine is state of the whole process, so a test that selects another one
// calls m_engine.select() again, or later tests would talk to a server that no longer exists.
class TestApiListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Runs before each data row as well, so the log counts of one row do not include those of the
    // row before.
    void init() { appLogger().clearHistory(); }

    void fsArgument_data();
    void fsArgument();
    void listsALocalFolder();
    void listsFoldersOnly();
    void listsTheRootWithAnEmptyPath();
    void missingRemoteGivesAnEmptyList();
    void parentWithoutRemoteSendsNothing();
    void malformedAnswersGiveAnEmptyList_data();
    void malformedAnswersGiveAnEmptyList();
    void aFailedListingSaysWhy_data();
    void aFailedListingSaysWhy();
    void namesNoEntryCanHaveAreLeftOut();
    void aFloodOfBadNamesLogsOneLine();
    void anEngineThatLiesEndsTheListing_data();
    void anEngineThatLiesEndsTheListing();

private:
    RealEngine m_engine;
    // A local path with its leading "/"; it goes through enginePath before it is used in a
    // request.
    QString m_folder;
};

// Builds the tree that the real listings read: two files and two folders at the top, one of them
// empty, and one file a level down. The tests only read it, so their order does not matter.
void TestApiListing::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
    m_folder = m_engine.dataDir() + QStringLiteral("/tree");
    // mkpath also creates the missing parent "tree", so this has to come before the first
    // writeFile.
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/sub")));
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/empty dir")));
    writeFile(m_folder + QStringLiteral("/a.txt"), "hello");
    // The length of 1234 bytes is what listsALocalFolder later expects as the size.
    writeFile(m_folder + QStringLiteral("/b.bin"), QByteArray(1234, 'x'));
    writeFile(m_folder + QStringLiteral("/sub/inner.txt"), "x");
}

// A plain remote name gets a colon at its end; "/", drive roots and names that already end in a
// colon stay as they are.
void TestApiListing::fsArgument_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("fs");
    QTest::newRow("local root") << "/"
                                << "/";
    QTest::newRow("drive root") << "C:/"
                                << "C:/";
    QTest::newRow("remote name") << "docs"
                                 << "docs:";
    // The colon must not be doubled into "docs::".
    QTest::newRow("remote with colon") << "docs:"
                                       << "docs:";
    QTest::newRow("drive without slash") << "C:"
                                         << "C:";
    // As long as "C:/", so the length alone must not decide what counts as a drive.
    QTest::newRow("three characters, not a drive") << "abc"
                                                   << "abc:";
}

void TestApiListing::fsArgument()
{
    QFETCH(QString, remote);
    QFETCH(QString, fs);
    QCOMPARE(API::listingFs(remote), fs);
}

void TestApiListing::listsALocalFolder()
{
    const FileItemPtr parent = folder(QStringLiteral("/"), enginePath(m_folder));
    const FileItemList items = QCoro::waitFor(fetchChildFileItems(parent, false));
    // The map sorts by name, which makes the comparison below independent of the order in which
    // the engine lists the entries.
    QMap<QString, FileItemPtr> byName;
    for (const FileItemPtr &item : items)
        byName.insert(item->Name, item);
    QCOMPARE(byName.keys(), QStringList({ "a.txt", "b.bin", "empty dir", "sub" }));
    const FileItemPtr b = byName.value(QStringLiteral("b.bin"));
    QCOMPARE(b->Size, qint64(1234));
    QVERIFY(!b->IsDir);
    // The path starts at the root of the remote, not at the listed folder, and has no leading "/",
    // so it can be sent back to the engine as it is.
    QCOMPARE(b->Path, enginePath(m_folder) + QStringLiteral("/b.bin"));
    QCOMPARE(b->ID, std::optional<QString>(b->Path)); // no ID from a local listing
    QCOMPARE(b->Remote, std::optional<QString>(QStringLiteral("/")));
    // Compares the pointers: the child refers to the very item that was passed in, not to an equal
    // one.
    QVERIFY(b->Parent == parent);
    QVERIFY(!b->ModTime.isEmpty());
    QVERIFY(byName.value(QStringLiteral("sub"))->IsDir);
    QCOMPARE(byName.value(QStringLiteral("sub"))->MimeType.text(), QStringLiteral("inode/directory"));

    // A child listed from a listed folder keeps the whole chain.
    const FileItemList inner = QCoro::waitFor(fetchChildFileItems(byName.value(QStringLiteral("sub")), false));
    QCOMPARE(inner.size(), 1);
    QCOMPARE(inner[0]->Name, QStringLiteral("inner.txt"));
    // inner.txt leads to "sub" and from there to the starting item, so the way up can be followed
    // without asking the engine again.
    QVERIFY(inner[0]->Parent->Parent == parent);
    // A listing that succeeds writes no debug line, which is why the failure tests can count them
    // exactly.
    QVERIFY(debugLines().isEmpty());
}

void TestApiListing::listsFoldersOnly()
{
    const FileItemList items
        = QCoro::waitFor(fetchChildFileItems(folder(QStringLiteral("/"), enginePath(m_folder)), true));
    QStringList names;
    for (const FileItemPtr &item : items) {
        // The return value is checked item by item, so a single file among the folders ends the
        // test.
        QVERIFY(item->IsDir);
        names << item->Name;
    }
    names.sort();
    QCOMPARE(names, QStringList({ "empty dir", "sub" }));
}

// An empty path stands for the root of the file system. The test looks for the "tmp" folder there
// and ignores whatever else the machine has.
void TestApiListing::listsTheRootWithAnEmptyPath()
{
    const FileItemList items = QCoro::waitFor(fetchChildFileItems(folder(QStringLiteral("/"), QString()), true));
    bool hasTmp = false;
    for (const FileItemPtr &item : items)
        hasTmp = hasTmp || item->Path == QLatin1String("tmp");
    QVERIFY(hasTmp);
}

// Follows one failure through both calls: the first shows it only in the log, the second hands the
// engine's reason to the caller.
void TestApiListing::missingRemoteGivesAnEmptyList()
{
    const FileItemList items
        = QCoro::waitFor(fetchChildFileItems(folder(QStringLiteral("nosuch"), QStringLiteral("x/y")), false));
    QVERIFY(items.isEmpty());
    const QStringList lines = debugLines();
    // An error answer leaves two lines: first the raw response, then the message with the HTTP
    // status and the path.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].startsWith(QStringLiteral("responseString: ")), qPrintable(lines[0]));
    QVERIFY(lines[0].contains(QStringLiteral("didn't find section in config file")));
    QCOMPARE(lines[1], QStringLiteral("fetchChildFileItems - An error occurred: Failed to load file items: 500, x/y"));

    // Beside the fallback, the listing itself says why: the engine's own reason.
    const FolderListing listing
        = QCoro::waitFor(API::fetchFolderListing(folder(QStringLiteral("nosuch"), QStringLiteral("x/y")), false));
    QVERIFY(listing.items.isEmpty());
    // Comes before the failure text is read: the optional is dereferenced below, which needs it to
    // be set.
    QVERIFY(listing.failed());
    QVERIFY2(
        listing.failure->contains(QStringLiteral("didn't find section in config file")), qPrintable(*listing.failure));

    // A folder that is there lists with no failure, an empty one too.
    const FolderListing empty = QCoro::waitFor(
        API::fetchFolderListing(folder(QStringLiteral("/"), enginePath(m_folder) + "/empty dir"), false));
    // An empty folder and a failed listing both have no items; failed() is what tells them apart.
    QVERIFY(!empty.failed());
    QVERIFY(empty.items.isEmpty());
}

// Without a remote there is nothing to ask, so the listing ends before any request is sent and
// without a log line.
void TestApiListing::parentWithoutRemoteSendsNothing()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.select();
    const FileItemPtr parent = folder(QString(), QStringLiteral("x"));
    // Leaves the optional unset, which is not the same as the empty string that folder() was
    // given.
    parent->Remote.reset();
    QVERIFY(QCoro::waitFor(fetchChildFileItems(parent, false)).isEmpty());
    QVERIFY(fake.requests().isEmpty());
    QVERIFY(appLogger().history().isEmpty());
    // The fake engine ends with this function, so the real one is selected again for the tests
    // that follow.
    m_engine.select();
}

// Answers the real engine never gives; each empties the listing and leaves one debug line.
void TestApiListing::malformedAnswersGiveAnEmptyList_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("dirsOnly");
    QTest::newRow("truncated JSON") << QByteArray(R"({"list":[{"Path":"a","Name":"a")") << false;
    // The one row with dirsOnly set, so the only one that checks the "opt" part of the request.
    QTest::newRow("list is an object") << QByteArray(R"({"list":{"Path":"a"}})") << true;
    // The text "false" is not accepted in place of a boolean; one such entry makes the whole
    // listing fail.
    QTest::newRow("IsDir is text") << QByteArray(R"({"list":[{"Path":"a","Name":"a","Size":1,"MimeType":"m",)"
                                                 R"("ModTime":"t","IsDir":"false"}]})")
                                   << false;
    // Valid JSON, but a missing list counts as an error and not as an empty folder.
    QTest::newRow("no list") << QByteArray(R"({})") << false;
    QTest::newRow("plain text") << QByteArray("Unauthorized") << false;
}

// Checks both directions with one call: how an unusable answer with status 200 is handled, and
// what exactly was sent to get it.
void TestApiListing::malformedAnswersGiveAnEmptyList()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, dirsOnly);
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("operations/list"), 200, answer);
    fake.select();
    // "C:/" has to arrive unchanged as the fs, and the null path has to arrive as an empty string.
    QVERIFY(QCoro::waitFor(fetchChildFileItems(folder(QStringLiteral("C:/"), QString()), dirsOnly)).isEmpty());
    const QStringList lines = debugLines();
    // Just the message this time, without the raw response that precedes it after an error status.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].startsWith(QStringLiteral("fetchChildFileItems - An error occurred: ")));

    // The request: "fs" and "remote" (empty, not left out), and "opt" only for folders.
    QCOMPARE(fake.requests().size(), 1);
    const Json body = json::parse(fake.requests()[0].body);
    const QString expected = dirsOnly
        ? QStringLiteral(R"({"fs":"C:/","remote":"","opt":{"showOrigIDs":true,"dirsOnly":true}})")
        : QStringLiteral(R"({"fs":"C:/","remote":""})");
    // The body is parsed and written out again, so spacing does not matter, while an extra or
    // missing key still shows.
    QCOMPARE(json::dump(body), expected);
    QCOMPARE(fake.requests()[0].header("content-type"), QByteArray("application/json"));
    m_engine.select();
}

// What a failed listing gives as its reason, for the failures the real engine can't produce.
void TestApiListing::aFailedListingSaysWhy_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<QString>("reason"); // the reason, or the start of it
    // When the answer holds an error text, that text becomes the reason, without the status.
    QTest::newRow("engine error") << 500 << QByteArray(R"({"error":"directory not found","status":500})") << false
                                  << "directory not found";
    // No JSON to take a text from, so the reason is built from the status and the path.
    QTest::newRow("plain text 401") << 401 << QByteArray("Unauthorized") << false
                                    << "Failed to load file items: 401, x";
    // An empty error text is treated like none at all, or the user would be given a blank reason.
    QTest::newRow("error without text") << 500 << QByteArray(R"({"error":"","status":500})") << false
                                        << "Failed to load file items: 500, x";
    QTest::newRow("undecodable answer") << 200 << QByteArray(R"({"list":{}})") << false << "";
    // The status plays no part here, since the connection is dropped in place of an answer.
    QTest::newRow("dropped connection") << 200 << QByteArray() << true << "";
}

void TestApiListing::aFailedListingSaysWhy()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(bool, drop);
    QFETCH(QString, reason);
    FakeEngine fake;
    QVERIFY(fake.listen());
    FakeEngine::Response response;
    response.status = status;
    response.body = answer;
    response.dropConnection = drop;
    fake.script(QStringLiteral("operations/list"), response);
    fake.select();
    const FolderListing listing
        = QCoro::waitFor(API::fetchFolderListing(folder(QStringLiteral("box"), QStringLiteral("x")), false));
    QVERIFY(listing.items.isEmpty());
    QVERIFY(listing.failed());
    // The two rows with an empty expected reason depend on this check, because every string starts
    // with an empty one.
    QVERIFY(!listing.failure->isEmpty());
    QVERIFY2(listing.failure->startsWith(reason), qPrintable(*listing.failure));
    m_engine.select();
}

// Joined into a path, these names point at the folder itself, its parent or elsewhere: the
// listing leaves them out, whatever the call that asked for it.
void TestApiListing::namesNoEntryCanHaveAreLeftOut()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    Json list = Json::array();
    // Of the nine entries three may stay. The others are empty, are "." or "..", or contain a "/"
    // or a NUL character.
    list.push_back(entry("", "top", true));
    list.push_back(entry(".", "top/.", true));
    list.push_back(entry("..", "top/..", true));
    list.push_back(entry("../updir", "top/../updir", true));
    list.push_back(entry("a/b.txt", "top/a/b.txt"));
    // The length is given because the string would otherwise end at the NUL and arrive as the
    // harmless name "nul".
    list.push_back(entry(std::string("nul\0x", 5), "top/nulx"));
    list.push_back(entry("kept.txt", "top/kept.txt"));
    list.push_back(entry("...", "top/...", true)); // three dots is a name like any other
    // Names are judged exactly as sent: with the spaces around it, this is not "..".
    list.push_back(entry(" .. ", "top/ .. "));
    // Set up once, this answer serves both requests below.
    fake.script(QStringLiteral("operations/list"), 200, QByteArray::fromStdString(Json { { "list", list } }.dump()));
    fake.select();

    const FileItemList items = QCoro::waitFor(fetchChildFileItems(folder(QStringLiteral("liar"), "top"), false));
    // kept.txt is in this result as well, although its entry says it is a file: dirsOnly is a
    // request to the engine, and the answer is not filtered by kind again.
    const FileItemList folders = QCoro::waitFor(fetchChildFileItems(folder(QStringLiteral("liar"), "top"), true));
    m_engine.select();
    QCOMPARE(namesOf(items), QStringList({ "kept.txt", "...", " .. " }));
    const QStringList warnings = warningLines();
    QCOMPARE(warnings.size(), 2); // one per listing
    // The warning names the listed folder in quotes, so it can be found from the log.
    QVERIFY2(warnings[0].contains(QStringLiteral("\"top\"")), qPrintable(warnings[0]));
    // Each rejected name appears in quotes, which makes the empty one visible, and the NUL is
    // written out as \x00 so that the log stays readable.
    for (const char *shown : { "\"\"", "\".\"", "\"..\"", "\"../updir\"", "\"a/b.txt\"", "\"nul\\x00x\"" })
        QVERIFY2(warnings[0].contains(QString::fromUtf8(shown)), qPrintable(warnings[0] + " lacks " + shown));

    // The folder tree's listing (folders only) passes the same way.
    QCOMPARE(namesOf(folders), QStringList({ "kept.txt", "...", " .. " }));
}

// The number of bad entries must not decide how much is logged: one line with the total, kept
// short.
void TestApiListing::aFloodOfBadNamesLogsOneLine()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    Json list = Json::array();
    // Alternates between the two bad names, 10000 of each.
    for (int i = 0; i < 20000; ++i)
        list.push_back(entry(i % 2 ? "" : "..", "x", true));
    // Placed after all the bad entries, so it is found only if the listing reads on to the end.
    list.push_back(entry("only", "only"));
    fake.script(QStringLiteral("operations/list"), 200, QByteArray::fromStdString(Json { { "list", list } }.dump()));
    fake.select();
    const FileItemList items = QCoro::waitFor(fetchChildFileItems(folder(QStringLiteral("liar"), QString()), false));
    m_engine.select();
    QCOMPARE(namesOf(items), QStringList({ "only" }));
    const QStringList warnings = warningLines();
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].contains(QStringLiteral("20000")), qPrintable(warnings[0]));
    // Naming all 20000 entries would take far more than 400 characters, so the line can show only
    // some of them.
    QVERIFY2(warnings[0].size() < 400, qPrintable(warnings[0]));
}

// An engine that never ends its answer, trickles it, or sends more than any folder holds:
// the listing ends with a reason naming the engine and the folder, and the event loop
// turns all the while.
void TestApiListing::anEngineThatLiesEndsTheListing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Held as an int, which a data column can store without the enum being declared as a metatype.
    QTest::addColumn<int>("then"); // ScriptedHttpPeer::Answer::Then
    QTest::addColumn<QString>("reason"); // a part of the reason

    // The length is whatever the caller claims, so the headers can promise more bytes than are
    // ever sent.
    const auto head = [](const QByteArray &length) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + length + "\r\n\r\n";
    };
    const QByteArray entry = R"({"Path":"x/a","Name":"a","Size":1,"MimeType":"m","ModTime":"t","IsDir":false})";
    QByteArray entries = R"({"list":[)" + entry;
    // Ten more after the first make 11 entries, one above the limit of 10 that the test sets.
    for (int i = 0; i < 10; ++i)
        entries += "," + entry;
    entries += "]}";
    const auto keepOpen = int(ScriptedHttpPeer::Answer::Then::keepOpen);
    const auto trickle = int(ScriptedHttpPeer::Answer::Then::trickle);
    const auto close = int(ScriptedHttpPeer::Answer::Then::close);
    const QString silent = QStringLiteral("sent less than");
    QTest::newRow("nothing at all") << QByteArray() << keepOpen << silent;
    QTest::newRow("headers, then nothing") << head("100") << keepOpen << silent;
    QTest::newRow("part of the body, then nothing") << head("100") + R"({"list":[)" << keepOpen << silent;
    // The promised 1000000 bytes are below the limit of 1048576, so the size cannot end this one;
    // only the slow pace can.
    QTest::newRow("a body that trickles") << head("1000000") + R"({"list":[)" << trickle << silent;
    // The headers alone have to end the listing: 2000000 is above the limit, and no body ever
    // follows.
    QTest::newRow("a length past the limit") << head("2000000") << keepOpen << "more than 1 MB";
    // A chunked answer states no total length, so the limit has to be applied to the bytes as they
    // arrive: 1100000 is more than 1048576.
    QTest::newRow("a body past the limit")
        << ScriptedHttpPeer::chunkedAnswer(200, QByteArray(1100000, ' '), 65536) << close << "more than 1 MB";
    // The body is well below the size limit, which leaves the number of entries as the only reason
    // to stop.
    QTest::newRow("more entries than any folder")
        << ScriptedHttpPeer::answer(200, entries) << close << "listed more than 10 entries";
}

// Tightens the limits of the whole process for one listing, so that each row ends quickly, and
// puts them back afterwards.
void TestApiListing::anEngineThatLiesEndsTheListing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, then);
    QFETCH(QString, reason);
    // Every request gets the same answer. The row's values are captured by reference, which works
    // because the peer is destroyed before they are.
    ScriptedHttpPeer peer([&](const ScriptedHttpPeer::Request &) {
        ScriptedHttpPeer::Answer answer;
        answer.bytes = bytes;
        answer.then = ScriptedHttpPeer::Answer::Then(then);
        return answer;
    });
    QVERIFY(peer.listening());
    ConnectionInfo::Fields f;
    f.remoteAddress = peer.url();
    f.useAccount = false;
    setSelectedConnection(ConnectionInfo(f));
    // Has to follow the new selection, so that the API calls use the address of the peer.
    API::updateConnectionInfo();

    // Copies, not references: the lines below change the originals.
    const API::Timeouts saved = API::timeouts();
    const API::ListingLimits savedLimits = API::listingLimits();
    API::timeouts().listingSilence = std::chrono::milliseconds(400);
    // In 400 ms the trickle brings about 20 bytes. That is below 64, so it counts as silence
    // although something keeps arriving.
    API::timeouts().listingHeardBytes = 64; // the trickle brings a byte every 20 ms
    API::listingLimits().maxAnswerBytes = 1024 * 1024;
    API::listingLimits().maxEntries = 10;
    int ticks = 0;
    QTimer timer;
    // Ticks are counted only while the event loop runs, so a listing that blocked the thread would
    // leave the count at 0.
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    const FolderListing listing
        = QCoro::waitFor(API::fetchFolderListing(folder(QStringLiteral("box"), QStringLiteral("x")), false));
    // Restored before the first check, because a failing check returns and would leave the tight
    // limits to the tests that follow.
    API::timeouts() = saved;
    API::listingLimits() = savedLimits;
    // Only the rows that wait out the silence are sure to last longer than one 10 ms tick; the
    // others may end before it.
    if (reason == QLatin1String("sent less than"))
        QVERIFY(ticks > 0); // the 400 ms of waiting went by with the event loop turning
    QVERIFY(listing.items.isEmpty());
    QVERIFY(listing.failed());
    QVERIFY2(listing.failure->contains(reason), qPrintable(*listing.failure));
    // Address and folder both belong in the reason, as the caller may have several engines and
    // listings to tell apart.
    QVERIFY2(listing.failure->contains(peer.url()), qPrintable(*listing.failure));
    QVERIFY2(listing.failure->contains(QStringLiteral("box:x")), qPrintable(*listing.failure));
    m_engine.select();
}

// Sets up an application object without a graphical interface; QCoro::waitFor and the timer above
// need its event loop support.
QTEST_GUILESS_MAIN(TestApiListing)
#include "tst_api_listing.moc"
