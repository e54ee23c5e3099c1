#include "controller/api.h"
#include "controller/fetch_remote_list.h"
#include "controller/new_remote_controller.h"
#include "support/fake_engine.h"
#include "util/app_log.h"
#include "util/json.h"

#include <QSignalSpy>
#include <QTest>

#include <QCoroTask>

// Failures only a scripted engine can produce: slow answers, overlapping reloads after a
// switch of connection, broken answers.
namespace
{

QStringList lines(const QString &level)
{
    QStringList out;
    for (const AppLogEntry &e : appLogger().history())
        if (e.level == level)
            out << e.message;
    return out;
}

QString allLogText()
{
    QStringList out;
    for (const AppLogEntry &e : appLogger().history())
        out << e.message;
    return out.join(QLatin1Char('\n'));
}

QStringList names(const QList<RemoteItem> &items)
{
    QStringList out;
    for (const RemoteItem &item : items)
        out << item.remoteName + QLatin1Char('=') + item.type;
    return out;
}

const QByteArray kCatalogueA = R"({"providers":[{"Name":"a","Description":"A","Options":[]}]})";
const QByteArray kCatalogueB = R"({"providers":[{"Name":"b","Description":"B","Options":[]}]})";

} // namespace

class TestRemoteFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { appLogger().clearHistory(); }

    void storageUsageTimeOutReachesTheCaller();
    void malformedAboutIsUnknown();
    void lateRemoteListOfTheOldEngineIsDropped();
    void failedConfigGetKeepsTheRemoteByName();
    void malformedConfigIsNotQuoted();
    void brokenNameListEmptiesTheList_data();
    void brokenNameListEmptiesTheList();
    void lateCatalogueOfTheOldEngineIsDropped();
    void malformedCatalogueKeepsThePrevious();
    void failedChangesReportFalse();
};

void TestRemoteFailures::storageUsageTimeOutReachesTheCaller()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("operations/about"), 200, R"({"free":1})", 1500);
    fake.select();
    const auto saved = API::timeouts().storageUsage;
    API::timeouts().storageUsage = std::chrono::milliseconds(200);
    const StorageUsage usage = QCoro::waitFor(fetchRemoteListProvider().fetchRemoteAbout(QStringLiteral("slow")));
    API::timeouts().storageUsage = saved;
    QVERIFY(usage.timedOut());
    QCOMPARE(usage.error, QStringLiteral("Failed to fetch data for slow within the given time"));
    QCOMPARE(usage.about, RemoteAbout {});
    QCOMPARE(lines(QStringLiteral("debug")).size(), 1);
    QVERIFY(lines(QStringLiteral("debug"))[0].startsWith(QStringLiteral("Timeout exception occurred: ")));
    QCOMPARE(json::dump(json::parse(fake.requests()[0].body)), QStringLiteral(R"({"fs":"slow:"})"));
}

void TestRemoteFailures::malformedAboutIsUnknown()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("operations/about"), 200, R"({"free":1.5})");
    fake.script(QStringLiteral("operations/about"), 200, R"({"error":"no"})");
    fake.script(QStringLiteral("operations/about"), 200, R"({"free":)");
    fake.select();
    for (int i = 0; i < 3; ++i) {
        const StorageUsage usage = QCoro::waitFor(fetchRemoteListProvider().fetchRemoteAbout(QStringLiteral("r")));
        QCOMPARE(usage.outcome, StorageUsage::Outcome::unknown);
        QCOMPARE(usage.about, RemoteAbout {});
    }
    const QStringList debug = lines(QStringLiteral("debug"));
    QCOMPARE(debug.size(), 3);
    QVERIFY(debug[0].startsWith(QStringLiteral("fetchRemoteAbout - Error: ")));
    QCOMPARE(debug[1], QStringLiteral("r doesn't support about"));
    QVERIFY(debug[2].startsWith(QStringLiteral("fetchRemoteAbout - Error: ")));
}

// The old engine answers after the user switched to a new one: its list must not win.
void TestRemoteFailures::lateRemoteListOfTheOldEngineIsDropped()
{
    FakeEngine oldEngine, newEngine;
    QVERIFY(oldEngine.listen() && newEngine.listen());
    oldEngine.script(QStringLiteral("config/listremotes"), 200, R"({"remotes":["old"]})", 600);
    oldEngine.script(QStringLiteral("config/get"), 200, R"({"type":"drive"})");
    newEngine.script(QStringLiteral("config/listremotes"), 200, R"({"remotes":["new"]})");
    newEngine.script(QStringLiteral("config/get"), 200, R"({"type":"s3"})");

    FetchRemoteList &list = fetchRemoteListProvider();
    QSignalSpy changed(&list, &FetchRemoteList::changed);
    oldEngine.select();
    QCoro::Task<> slow = list.fetchAllRemoteDetails();
    newEngine.select();
    QCoro::waitFor(list.fetchAllRemoteDetails());
    QCOMPARE(names(list.remoteItems()), QStringList({ "new=s3" }));
    QCoro::waitFor(std::move(slow));
    QCOMPARE(names(list.remoteItems()), QStringList({ "new=s3" }));
    QCOMPARE(changed.size(), 1);
    QTRY_COMPARE(oldEngine.requestsTo(QStringLiteral("config/listremotes")).size(), 1);
}

void TestRemoteFailures::failedConfigGetKeepsTheRemoteByName()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("config/listremotes"), 200, R"({"remotes":["a","b","c"]})");
    fake.script(QStringLiteral("config/get"), 200, R"({"type":"s3","provider":"AWS"})");
    fake.script(QStringLiteral("config/get"), 500, R"({"error":"boom"})");
    fake.script(QStringLiteral("config/get"), 200, R"({"type":"sftp"})");
    fake.select();
    FetchRemoteList &list = fetchRemoteListProvider();
    QSignalSpy changed(&list, &FetchRemoteList::changed);
    QCoro::waitFor(list.init());
    QCOMPARE(names(list.remoteItems()), QStringList({ "a=s3", "b=", "c=sftp" }));
    QCOMPARE(list.getRemoteItem(QStringLiteral("a")).provider, std::optional<QString>(QStringLiteral("AWS")));
    QVERIFY(!list.getRemoteItem(QStringLiteral("b")).icon()); // unknown type: the caller's placeholder
    QCOMPARE(changed.size(), 1);
    QCOMPARE(lines(QStringLiteral("error")), QStringList({ "Failed to fetch details for b. Status Code: 500" }));
    // Strictly one after another, in the engine's order.
    QStringList asked;
    for (const auto &r : fake.requestsTo(QStringLiteral("config/get")))
        asked << QString::fromUtf8(r.body);
    QCOMPARE(asked, QStringList({ R"({"name":"a"})", R"({"name":"b"})", R"({"name":"c"})" }));
    QVERIFY(!fake.requestsTo(QStringLiteral("config/listremotes"))[0].hasHeader("content-type"));
}

void TestRemoteFailures::malformedConfigIsNotQuoted()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("config/get"), 200, R"({"pass":"o-IVtRmLYs2kKllo0GtCFPE6RLtQPeE",)");
    fake.select();
    const Json details = QCoro::waitFor(fetchRemoteListProvider().fetchRemoteDetails(QStringLiteral("x")));
    QVERIFY(details.is_object() && details.empty());
    QCOMPARE(lines(QStringLiteral("error")).size(), 1);
    QVERIFY(lines(QStringLiteral("error"))[0].startsWith(QStringLiteral("fetchRemoteDetails - Error: ")));
    QVERIFY(!allLogText().contains(QStringLiteral("o-IVtRm")));
}

void TestRemoteFailures::brokenNameListEmptiesTheList_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("line");
    QTest::newRow("500") << 500 << QByteArray("{}")
                         << "fetchRemoteItems - Failed to fetch remote items. Status Code: 500";
    QTest::newRow("remotes null") << 200 << QByteArray(R"({"remotes":null})")
                                  << "fetchRemoteItems - Error: required key 'remotes' is missing or null";
    QTest::newRow("a number among names")
        << 200 << QByteArray(R"({"remotes":["a",1]})") << "fetchRemoteItems - Error: ";
    QTest::newRow("truncated") << 200 << QByteArray(R"({"remotes":[)") << "fetchRemoteItems - Error: ";
}

void TestRemoteFailures::brokenNameListEmptiesTheList()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, line);
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("config/listremotes"), 200, R"({"remotes":["a"]})");
    fake.script(QStringLiteral("config/listremotes"), status, answer);
    fake.script(QStringLiteral("config/get"), 200, R"({"type":"s3"})");
    fake.select();
    FetchRemoteList &list = fetchRemoteListProvider();
    QCoro::waitFor(list.init());
    QCOMPARE(list.remoteItems().size(), 1);
    QSignalSpy changed(&list, &FetchRemoteList::changed);
    appLogger().clearHistory();
    QCoro::waitFor(list.fetchAllRemoteDetails());
    QVERIFY(list.remoteItems().isEmpty());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(lines(QStringLiteral("debug")).size(), 1);
    QVERIFY2(lines(QStringLiteral("debug"))[0].startsWith(line), qPrintable(lines(QStringLiteral("debug"))[0]));
}

void TestRemoteFailures::lateCatalogueOfTheOldEngineIsDropped()
{
    FakeEngine oldEngine, newEngine;
    QVERIFY(oldEngine.listen() && newEngine.listen());
    oldEngine.script(QStringLiteral("config/providers"), 200, kCatalogueA, 600);
    newEngine.script(QStringLiteral("config/providers"), 200, kCatalogueB);
    NewRemoteController &controller = NewRemoteController::instance();
    oldEngine.select();
    QCoro::Task<> slow = controller.fetchProviders();
    newEngine.select();
    QCoro::waitFor(controller.fetchProviders());
    QCoro::waitFor(std::move(slow));
    QCOMPARE(controller.providers().size(), 1);
    QCOMPARE(controller.providers()[0].Name, QStringLiteral("b"));
    QVERIFY(!oldEngine.requestsTo(QStringLiteral("config/providers"))[0].hasHeader("content-type"));
}

void TestRemoteFailures::malformedCatalogueKeepsThePrevious()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("config/providers"), 200, kCatalogueA);
    fake.script(QStringLiteral("config/providers"), 200,
        R"({"providers":[{"Name":"b","Description":"B","Options":[{"Name":"x","Required":"yes"}]}]})");
    fake.script(QStringLiteral("config/providers"), 503, "busy");
    fake.select();
    NewRemoteController &controller = NewRemoteController::instance();
    QCoro::waitFor(controller.init());
    QCOMPARE(controller.providers()[0].Name, QStringLiteral("a"));
    QCoro::waitFor(controller.fetchProviders());
    QCoro::waitFor(controller.fetchProviders());
    QCOMPARE(controller.providers().size(), 1);
    QCOMPARE(controller.providers()[0].Name, QStringLiteral("a"));
    const QStringList debug = lines(QStringLiteral("debug"));
    QCOMPARE(debug.size(), 2);
    QVERIFY(debug[0].startsWith(QStringLiteral("fetchProviders - Error: ")));
    QCOMPARE(debug[1], QStringLiteral("Failed to fetch providers. Status Code: 503"));
}

// The real engine accepts what these calls send; only a scripted one refuses.
void TestRemoteFailures::failedChangesReportFalse()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("config/create"), 500, R"({"error":"x"})");
    fake.script(QStringLiteral("config/update"), 500, R"({"error":"x"})");
    fake.script(QStringLiteral("config/delete"), FakeEngine::Response { 200, "", 0, "application/json", true });
    fake.select();
    NewRemoteController &controller = NewRemoteController::instance();
    ProviderItem item;
    item.Name = QStringLiteral("local");
    QVERIFY(!QCoro::waitFor(controller.createRemote(QStringLiteral("r"), item)));
    QVERIFY(!QCoro::waitFor(controller.updateRemote(QStringLiteral("r"), item)));
    QVERIFY(!QCoro::waitFor(controller.deleteRemote(QStringLiteral("r"))));
    const QStringList debug = lines(QStringLiteral("debug"));
    QCOMPARE(debug.size(), 4);
    QCOMPARE(debug[0], QStringLiteral("Failed to create new remote. Status Code: 500"));
    QCOMPARE(debug[1], QStringLiteral("updateRemote body = {\"name\":\"r\",\"parameters\":[]}"));
    QCOMPARE(debug[2], QStringLiteral("Failed to edit remote. Status Code: 500"));
    QVERIFY(debug[3].startsWith(QStringLiteral("Error during remote delete: ")));
    // No reload after a failure.
    QVERIFY(fake.requestsTo(QStringLiteral("config/listremotes")).isEmpty());
}

QTEST_GUILESS_MAIN(TestRemoteFailures)
#include "tst_remote_failures.moc"
