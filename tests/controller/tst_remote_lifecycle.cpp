// ctest-labels: engine
#include "controller/api_listing.h"
#include "controller/fetch_remote_list.h"
#include "controller/new_remote_controller.h"
#include "support/real_engine.h"
#include "support/sftp_server.h"
#include "util/app_log.h"
#include "util/json.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

namespace
{

QString allLogText()
{
    QStringList out;
    for (const AppLogEntry &e : appLogger().history())
        out << e.level + QLatin1Char(' ') + e.message;
    return out.join(QLatin1Char('\n'));
}

QStringList names(const QList<RemoteItem> &items)
{
    QStringList out;
    for (const RemoteItem &item : items)
        out << item.remoteName;
    return out;
}

std::optional<ProviderItem> backend(const QString &name)
{
    for (const ProviderItem &item : NewRemoteController::instance().providers())
        if (item.Name == name)
            return ProviderItem::copy(item);
    return std::nullopt;
}

Option *optionNamed(ProviderItem &item, const QString &name)
{
    for (Option &option : item.Options)
        if (option.Name == name)
            return &option;
    return nullptr;
}

} // namespace

// One remote through its whole life on Debian's engine: created from the engine's own
// catalogue, listed with its icon, measured, updated and deleted.
class TestRemoteLifecycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { appLogger().clearHistory(); }

    void catalogueDecodesWhole();
    void localRemoteLifecycle();
    void unsupportedAboutFailsWithTheEnginesReason();
    void secretsStayOutOfTheLog();
    void sftpRemoteReachesTheServersHome();
    void noRemotesGivesAnEmptyNotifiedList();

private:
    RealEngine m_engine;
};

void TestRemoteLifecycle::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
}

void TestRemoteLifecycle::catalogueDecodesWhole()
{
    QCoro::waitFor(NewRemoteController::instance().init());
    const QList<ProviderItem> providers = NewRemoteController::instance().providers();
    const Json raw = m_engine.rc(QStringLiteral("config/providers"));
    QCOMPARE(providers.size(), qsizetype(raw["providers"].size()));
    QVERIFY(providers.size() > 40);
    int options = 0;
    for (const ProviderItem &p : providers)
        options += int(p.Options.size());
    int rawOptions = 0;
    for (const Json &p : raw["providers"])
        rawOptions += int(p["Options"].size());
    QCOMPARE(options, rawOptions);

    auto s3 = backend(QStringLiteral("s3"));
    QVERIFY(s3);
    QVERIFY(optionNamed(*s3, QStringLiteral("provider"))->Required);
    QVERIFY(!optionNamed(*s3, QStringLiteral("provider"))->Examples.isEmpty());
    // Each help as the engine wrote it, its line breaks kept (paragraphs and lists).
    int withBreaks = 0;
    for (qsizetype i = 0; i < providers.size(); ++i)
        for (qsizetype j = 0; j < providers[i].Options.size(); ++j) {
            const Option &o = providers[i].Options[j];
            const Json &engine = raw["providers"][size_t(i)]["Options"][size_t(j)];
            QVERIFY2(o.Help == QString::fromStdString(engine["Help"].get<std::string>()),
                qPrintable(providers[i].Name + QLatin1Char('.') + o.Name));
            withBreaks += o.Help.contains(QLatin1Char('\n')) ? 1 : 0;
        }
    QVERIFY(withBreaks > 100);
    QVERIFY(allLogText().isEmpty());
}

void TestRemoteLifecycle::localRemoteLifecycle()
{
    FetchRemoteList &list = fetchRemoteListProvider();
    QSignalSpy changed(&list, &FetchRemoteList::changed);
    QCoro::waitFor(NewRemoteController::instance().init());
    auto local = backend(QStringLiteral("local"));
    QVERIFY(local);

    // Created: the list already holds it when the call completes.
    QVERIFY(QCoro::waitFor(NewRemoteController::instance().createRemote(QStringLiteral("disk"), *local)));
    QVERIFY(names(list.remoteItems()).contains(QStringLiteral("disk")));
    QVERIFY(changed.size() >= 1);
    const RemoteItem item = list.getRemoteItem(QStringLiteral("disk"));
    QCOMPARE(item.type, QStringLiteral("local"));
    QVERIFY(item.iconAsset().endsWith(QStringLiteral("/local.svg")));
    QVERIFY(item.icon().has_value());
    QCOMPARE(list.getRemoteItem(QStringLiteral("nosuch")).remoteName, QString());

    // Listed through its own name.
    // The root of a local remote is the engine's working folder, which is ours.
    QTemporaryDir here(QDir::currentPath() + QStringLiteral("/listing-XXXXXX"));
    QFile file(here.filePath(QStringLiteral("seen.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    const FileItemPtr root = FileItem::create(QString(), true, QString(), QString(), QStringLiteral("/"),
        QDir::current().relativeFilePath(here.path()), -1, QStringLiteral("disk"));
    const FileItemList entries = QCoro::waitFor(fetchChildFileItems(root, false));
    QVERIFY2(entries.size() == 1, qPrintable(allLogText()));
    QCOMPARE(entries[0]->Name, QStringLiteral("seen.txt"));
    QCOMPARE(entries[0]->Remote, std::optional<QString>(QStringLiteral("disk")));

    // Measured.
    const StorageUsage usage = QCoro::waitFor(list.fetchRemoteAbout(QStringLiteral("disk")));
    QCOMPARE(usage.outcome, StorageUsage::Outcome::measured);
    QVERIFY(usage.about.free > 0);
    QVERIFY(usage.about.used > 0);

    // Updated: the engine stores the new value; the log names parameters only.
    ProviderItem edited = *local;
    Option *links = optionNamed(edited, QStringLiteral("copy_links"));
    QVERIFY(links);
    links->controller = QStringLiteral("true");
    appLogger().clearHistory();
    QVERIFY(QCoro::waitFor(NewRemoteController::instance().updateRemote(QStringLiteral("disk"), edited)));
    const Json config = m_engine.rc(QStringLiteral("config/get"), Json { { "name", "disk" } });
    QCOMPARE(QString::fromStdString(config.value("copy_links", std::string())), QStringLiteral("true"));
    const QString log = allLogText();
    QVERIFY2(log.contains(QStringLiteral("updateRemote body = {\"name\":\"disk\",\"parameters\":[")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("\"copy_links\"")));
    QVERIFY2(!log.contains(QStringLiteral("true")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("Remote edited successfully")));

    // Deleted.
    QVERIFY(QCoro::waitFor(NewRemoteController::instance().deleteRemote(QStringLiteral("disk"))));
    QVERIFY(!names(list.remoteItems()).contains(QStringLiteral("disk")));
    QVERIFY(allLogText().contains(QStringLiteral("Remote delete successfully")));
}

// The engine refuses the usage of a backend that measures none as it refuses a wrong
// password: a failure, with the engine's reason for the card.
void TestRemoteLifecycle::unsupportedAboutFailsWithTheEnginesReason()
{
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "ram" }, { "type", "memory" }, { "parameters", Json::object() } });
    const StorageUsage usage = QCoro::waitFor(fetchRemoteListProvider().fetchRemoteAbout(QStringLiteral("ram")));
    QCOMPARE(usage.outcome, StorageUsage::Outcome::failed);
    QVERIFY(usage.failed());
    QVERIFY2(usage.error.contains(QStringLiteral("doesn't support about")), qPrintable(usage.error));
    QCOMPARE(usage.about, RemoteAbout {});
    QVERIFY2(allLogText().contains(QStringLiteral("Failed to fetch details for ram. Status Code: 500")),
        qPrintable(allLogText()));
    m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "ram" } });
}

// "config/get" answers a password obscured, which anyone can reverse: neither the typed
// value nor the engine's answer reaches the log.
void TestRemoteLifecycle::secretsStayOutOfTheLog()
{
    QCoro::waitFor(NewRemoteController::instance().init());
    auto sftp = backend(QStringLiteral("sftp"));
    QVERIFY(sftp);
    optionNamed(*sftp, QStringLiteral("host"))->controller = QStringLiteral("example.invalid");
    optionNamed(*sftp, QStringLiteral("pass"))->controller = QStringLiteral("Typed-Secret-4711");
    QVERIFY(QCoro::waitFor(NewRemoteController::instance().createRemote(QStringLiteral("box"), *sftp)));
    optionNamed(*sftp, QStringLiteral("pass"))->controller = QStringLiteral("Second-Secret-0815");
    QVERIFY(QCoro::waitFor(NewRemoteController::instance().updateRemote(QStringLiteral("box"), *sftp)));

    const Json details = QCoro::waitFor(fetchRemoteListProvider().fetchRemoteDetails(QStringLiteral("box")));
    QCOMPARE(QString::fromStdString(details.value("remoteName", std::string())), QStringLiteral("box"));
    const QString stored = QString::fromStdString(details.value("pass", std::string()));
    QVERIFY(!stored.isEmpty());
    QCOMPARE(fetchRemoteListProvider().getRemoteItem(QStringLiteral("box")).type, QStringLiteral("sftp"));

    const QString log = allLogText();
    QVERIFY(log.contains(QStringLiteral("\"pass\"")));
    for (const QString &secret : { QStringLiteral("Typed-Secret-4711"), QStringLiteral("Second-Secret-0815"), stored })
        QVERIFY2(!log.contains(secret), qPrintable(log));
    QVERIFY(QCoro::waitFor(NewRemoteController::instance().deleteRemote(QStringLiteral("box"))));
}

// A real OpenSSH server on loopback: a remote made from the engine's catalogue lists the
// login home as its root, and secrets left empty are not stored.
void TestRemoteLifecycle::sftpRemoteReachesTheServersHome()
{
    const QString unavailable = SftpServer::unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no SFTP server can run here: ") + unavailable));
    SftpServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    QVERIFY(QDir().mkpath(server.home() + QStringLiteral("/inbox")));
    QFile file(server.home() + QStringLiteral("/inbox/note.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();

    QCoro::waitFor(NewRemoteController::instance().init());
    auto sftp = backend(QStringLiteral("sftp"));
    QVERIFY(sftp);
    const Json parameters = server.remoteParameters();
    for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        Option *option = optionNamed(*sftp, QString::fromStdString(it.key()));
        QVERIFY2(option, it.key().c_str());
        option->controller = QString::fromStdString(it.value().get<std::string>());
    }
    QVERIFY(QCoro::waitFor(NewRemoteController::instance().createRemote(QStringLiteral("server"), *sftp)));
    const Json stored = m_engine.rc(QStringLiteral("config/get"), Json { { "name", "server" } });
    for (const char *secret : { "pass", "key_pem", "key_file_pass" })
        QVERIFY2(!stored.contains(secret), secret);

    int status = 0;
    const Json root
        = m_engine.rc(QStringLiteral("operations/list"), Json { { "fs", "server:" }, { "remote", "" } }, &status);
    QCOMPARE(status, 200);
    QStringList names;
    for (const Json &entry : root["list"])
        names << QString::fromStdString(entry["Name"].get<std::string>());
    QCOMPARE(names, QStringList { "inbox" });
    const Json inbox
        = m_engine.rc(QStringLiteral("operations/list"), Json { { "fs", "server:" }, { "remote", "inbox" } }, &status);
    QCOMPARE(status, 200);
    QCOMPARE(inbox["list"].size(), size_t(1));
    QVERIFY(inbox["list"][0]["Size"] == Json(5));
    QVERIFY(QCoro::waitFor(NewRemoteController::instance().deleteRemote(QStringLiteral("server"))));
}

void TestRemoteLifecycle::noRemotesGivesAnEmptyNotifiedList()
{
    QSignalSpy changed(&fetchRemoteListProvider(), &FetchRemoteList::changed);
    QCoro::waitFor(fetchRemoteListProvider().init());
    QVERIFY(fetchRemoteListProvider().remoteItems().isEmpty());
    QCOMPARE(changed.size(), 1);
}

QTEST_GUILESS_MAIN(TestRemoteLifecycle)
#include "tst_remote_lifecycle.moc"
