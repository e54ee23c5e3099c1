/*
 * Checks appcast parsing and the update check, the latter against a scripted HTTPS server on the
 * loopback address. The server's certificate is signed by a throw-away authority made with the
 * openssl tool, which the updater is told to accept. Parsing cases go straight to parseAppcast;
 * the others set a feed URL on the AutoUpdater singleton and judge the outcome by error text, log
 * lines or the number of requests served. The singleton outlives each slot, so init() puts back
 * version, authority, schedule and timeout. It does not reset the feed URL, so a slot that checks
 * must set its own.
 */
#include "controller/auto_updater.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "support/log_capture.h"

#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

using namespace std::chrono_literals;

namespace
{

// Leaves the channel element open for the items and binds the sparkle prefix, so the item snippets
// can use it without declaring it.
const QByteArray kFeedHead = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel><title>Tarnwick</title>)";
const QByteArray kFeedTail = "</channel></rss>";

// With no items the result is still well-formed XML, which lets the "no item" row test a valid but
// empty channel.
QByteArray feed(const QByteArray &items)
{
    return kFeedHead + items + kFeedTail;
}

// An HTTPS peer on 127.0.0.1 that answers every request with one scripted response.
class TlsFeedServer : public QObject
{
public:
    TlsFeedServer(const QSslCertificate &certificate, const QSslKey &key)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(key);
        // Concerns only the client's certificate, which the server does not ask for. The updater's
        // own check of the server is unaffected.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(tls);
        // QSslServer hands out a socket after its TLS handshake, so a client that rejects the
        // certificate never reaches serve(). The loop empties the queue in case several
        // connections are waiting at one signal.
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection()))
                serve(socket);
        });
        // Port 0 lets the system pick a free port, which url() reads back.
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    }

    QString url(const QString &path = QStringLiteral("/appcast/appcast-win.xml")) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // Status and body are read when a request is answered, so a test may set them after
    // construction as long as it does so before the check.
    int status = 200;
    QByteArray body;
    // Counts requests whose header arrived in full, not connections; a handshake that fails leaves
    // it at 0.
    int requests = 0;

private:
    void serve(QSslSocket *socket)
    {
        // A header may arrive in several pieces. The lambda shares ownership of this buffer, so it
        // lives as long as the connection to readyRead does.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            // A blank line ends an HTTP header; until it is seen, wait for the next readyRead.
            if (!received->contains("\r\n\r\n"))
                return;
            ++requests;
            // Content-Length is the body's size in bytes, so the client can tell a complete reply
            // from one cut short.
            socket->write("HTTP/1.1 " + QByteArray::number(status)
                + " X\r\nContent-Type: application/xml\r\n"
                  "Connection: close\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            // Closes only after the written reply has been sent, whereas abort() would drop it.
            socket->disconnectFromHost();
        });
        // Deletion waits for the event loop, because the socket is still emitting its own signal
        // at this point.
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }

    QSslServer m_server;
};

// The authority is what the updater is told to accept; the server certificate and its key are what
// TlsFeedServer presents. The authority's own private key stays in the directory, where only
// openssl uses it.
struct TestAuthority {
    QSslCertificate ca;
    QSslCertificate server;
    QSslKey serverKey;
};

// A throw-away authority and a server certificate for 127.0.0.1 that it signed.
std::optional<TestAuthority> makeAuthority(const QString &dir)
{
    // True only for a normal exit with code 0 within 30 seconds. If openssl is not installed,
    // waitForFinished() returns false and the whole setup yields nullopt.
    auto run = [&dir](QStringList args) {
        QProcess openssl;
        openssl.setWorkingDirectory(dir);
        openssl.start(QStringLiteral("openssl"), args);
        return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit
            && openssl.exitCode() == 0;
    };
    // Shared by both key requests. The -nodes option leaves the keys unencrypted, so openssl asks
    // for no passphrase and QSslKey can read the file without one.
    const QStringList ec { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes") };
    // With -x509 this writes a self-signed certificate instead of a request. CA:TRUE and
    // keyCertSign are what allow it to act as the issuer of the server certificate.
    if (!run(QStringList { "req", "-x509" } + ec
            + QStringList { "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Tarnwick Test CA",
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=keyCertSign,cRLSign" }))
        return std::nullopt;
    // Produces only a key and a signing request; the certificate itself is issued in the last
    // openssl step.
    if (!run(QStringList { "req" } + ec
            + QStringList { "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1" }))
        return std::nullopt;
    QFile ext(dir + QStringLiteral("/server.ext"));
    if (!ext.open(QIODevice::WriteOnly))
        return std::nullopt;
    // Clients match the host against the subject alternative name, so the address in url() has to
    // be listed as an IP entry. It is passed in a file at signing time because the request carries
    // no extensions.
    ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    // Flushes the text to disk before the next openssl process reads it.
    ext.close();
    // Has to come last: it uses the authority's key and certificate, the request and the extension
    // file from the steps above.
    if (!run({ "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
            "server.pem", "-days", "2", "-extfile", "server.ext" }))
        return std::nullopt;
    // A file that cannot be opened gives empty bytes, which become a null certificate or key and
    // are caught by the check below.
    auto read = [&dir](const char *name) {
        QFile file(dir + QLatin1Char('/') + QLatin1String(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    TestAuthority authority;
    authority.ca = QSslCertificate(read("ca.pem"));
    authority.server = QSslCertificate(read("server.pem"));
    // The algorithm must agree with the "ec" used to make the key, or the result is a null key.
    authority.serverKey = QSslKey(read("server.key"), QSsl::Ec);
    if (authority.ca.isNull() || authority.server.isNull() || authority.serverKey.isNull())
        return std::nullopt;
    return authority;
}

// Runs a check to its end; the error text, or empty on success.
QString check()
{
    QString error;
    // The result is passed as a parameter and not captured: a coroutine keeps its parameters in
    // its frame, while captures live in the lambda object. The reference stays valid because
    // waitFor() does not return before the task ends.
    QCoro::waitFor([](QString &out) -> QCoro::Task<> {
        try {
            co_await AutoUpdater::instance().checkForUpdates();
        } catch (const std::exception &e) {
            out = QString::fromUtf8(e.what());
            // An exception without text must not look like success, for which the empty string is
            // reserved.
            if (out.isEmpty())
                out = QStringLiteral("?");
        }
    }(error));
    return error;
}

} // namespace

class TestAutoUpdater : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void appcast_data();
    void appcast();
    void refusesWithoutFeedOrHttps_data();
    void refusesWithoutFeedOrHttps();
    void readsTrustedFeed_data();
    void readsTrustedFeed();
    void untrustedCertificateFails();
    void failedStatusFails();
    void scheduleFollowsTheSetting();

private:
    // Holds the keys, the certificates and the preferences file, and removes them when the test
    // object goes.
    QTemporaryDir m_dir;
    // Empty until initTestCase() fills it. init() dereferences it unchecked, which holds because
    // Qt Test runs no slot after a failed initTestCase().
    std::optional<TestAuthority> m_authority;
};

void TestAutoUpdater::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_authority = makeAuthority(m_dir.path());
    QVERIFY2(m_authority, "openssl could not make the test certificates");
    // Points the preferences at the temporary directory before any slot writes the automatic-check
    // setting.
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
}

void TestAutoUpdater::init()
{
    // The running version that the newer, same and older rows are measured against.
    AutoUpdater::instance().setCurrentVersionForTesting(QStringLiteral("1.2.0"));
    // Needed before every slot, since untrustedCertificateFails() clears the list.
    AutoUpdater::instance().setExtraCaCertificatesForTesting({ m_authority->ca });
    // Zero turns the schedule off, so no background check can add to a server's request count.
    AutoUpdater::instance().setScheduledCheckInterval(0);
    AutoUpdater::instance().setTimeoutForTesting(10s);
}

void TestAutoUpdater::appcast_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("version"); // empty: the feed is refused
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("url");

    // Without a short version string the display text falls back to the version; the title "1.3"
    // is not used.
    QTest::newRow("version element") << feed("<item><title>1.3</title><sparkle:version>1.3.0</sparkle:version>"
                                             "<enclosure url=\"https://example.org/t.exe\"/></item>")
                                     << "1.3.0"
                                     << "1.3.0"
                                     << "https://example.org/t.exe";
    QTest::newRow("enclosure attributes")
        << feed("<item><enclosure url=\"https://example.org/t.exe\" sparkle:version=\"2.0.1\" "
                "sparkle:shortVersionString=\"2.0 beta\"/></item>")
        << "2.0.1"
        << "2.0 beta"
        << "https://example.org/t.exe";
    // Versions compare by numeric parts, so 1.10 beats 1.9 although it sorts lower as text. The
    // newest stands in the middle, so neither taking the first nor taking the last item would
    // pass.
    QTest::newRow("newest of several, not the first") << feed(
        "<item><sparkle:version>1.9</sparkle:version></item><item><sparkle:version>1.10</sparkle:version></item>"
        "<item><sparkle:version>1.2</sparkle:version></item>")
                                                      << "1.10"
                                                      << "1.10"
                                                      << "";
    QTest::newRow("item without a version skipped")
        << feed("<item><title>notes</title></item><item><sparkle:version>3</sparkle:version></item>") << "3"
        << "3"
        << "";
    // The element has the right local name but a different namespace, so the item counts as having
    // no version and the feed is refused.
    QTest::newRow("version of another namespace ignored")
        << QByteArray("<rss xmlns:x=\"urn:x\"><channel><item><x:version>9</x:version></item></channel></rss>") << ""
        << ""
        << "";
    QTest::newRow("no item") << feed("") << ""
                             << ""
                             << "";
    QTest::newRow("an html page") << QByteArray("<html><body>Not found</body></html>") << ""
                                  << ""
                                  << "";
    // The text stops inside the closing tag. The version "1" has already gone by, yet the feed as
    // a whole must be refused.
    QTest::newRow("broken xml") << QByteArray(kFeedHead + "<item><sparkle:version>1</sparkle:vers") << ""
                                << ""
                                << "";
    QTest::newRow("empty") << QByteArray() << ""
                           << ""
                           << "";
}

void TestAutoUpdater::appcast()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, version);
    QFETCH(QString, display);
    QFETCH(QString, url);
    // An empty version column marks a feed that must throw; the other columns mean nothing then,
    // hence the early return.
    if (version.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, parseAppcast(text));
        return;
    }
    const AppcastItem item = parseAppcast(text);
    QCOMPARE(item.version.toString(), version);
    QCOMPARE(item.displayVersion, display);
    QCOMPARE(item.downloadURL.toString(), url);
}

void TestAutoUpdater::refusesWithoutFeedOrHttps_data()
{
    QTest::addColumn<QString>("feed");
    QTest::addColumn<QString>("error");
    QTest::newRow("none") << ""
                          << "No update feed is set";
    // No server is started for these rows: the expected text shows that the scheme is judged
    // before a connection is tried.
    QTest::newRow("http") << "http://127.0.0.1:9/appcast/appcast-win.xml"
                          << "The update feed must be read over https: http://127.0.0.1:9/appcast/appcast-win.xml";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "The update feed must be read over https: file:///etc/passwd";
}

void TestAutoUpdater::refusesWithoutFeedOrHttps()
{
    QFETCH(QString, feed);
    QFETCH(QString, error);
    AutoUpdater::instance().setFeedURL(QUrl(feed));
    QCOMPARE(check(), error);
}

void TestAutoUpdater::readsTrustedFeed_data()
{
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<QString>("logLine");
    // As text "1.10.0" sorts before "1.2.0", so this row also fails if versions are compared as
    // strings.
    QTest::newRow("newer") << QByteArray("<item><sparkle:version>1.10.0</sparkle:version></item>")
                           << "Update available: Tarnwick 1.10.0 (running 1.2.0)";
    QTest::newRow("same") << QByteArray("<item><sparkle:version>1.2.0</sparkle:version></item>")
                          << "No update available: Tarnwick 1.2.0 is the newest";
    // An older feed logs the same line as an equal one, naming the running 1.2.0 and not the
    // feed's 1.1.9.
    QTest::newRow("older") << QByteArray("<item><sparkle:version>1.1.9</sparkle:version></item>")
                           << "No update available: Tarnwick 1.2.0 is the newest";
}

void TestAutoUpdater::readsTrustedFeed()
{
    QFETCH(QByteArray, items);
    QFETCH(QString, logLine);
    TlsFeedServer server(m_authority->server, m_authority->serverKey);
    server.body = feed(items);
    AutoUpdater::instance().setFeedURL(QUrl(server.url()));
    LogCapture log;
    QCOMPARE(check(), QString());
    // One check makes exactly one request, with no retry.
    QCOMPARE(server.requests, 1);
    QVERIFY2(log.contains(logLine), qPrintable(log.messages().join(QLatin1Char('\n'))));
}

void TestAutoUpdater::untrustedCertificateFails()
{
    TlsFeedServer server(m_authority->server, m_authority->serverKey);
    // Version 9 is newer than 1.2.0, so if the feed were read in spite of the certificate, the log
    // would announce an update.
    server.body = feed("<item><sparkle:version>9</sparkle:version></item>");
    // Takes back what init() set, so the same server certificate now leads to an unknown
    // authority.
    AutoUpdater::instance().setExtraCaCertificatesForTesting({});
    AutoUpdater::instance().setFeedURL(QUrl(server.url()));
    LogCapture log;
    const QString error = check();
    // Only the prefix is compared, as the rest of the message depends on the TLS error.
    QVERIFY2(error.startsWith(QLatin1String("Failed to read the update feed: ")), qPrintable(error));
    QCOMPARE(server.requests, 0); // nothing was asked over the unchecked channel
    QVERIFY(!log.mentions(QStringLiteral("Update available")));
}

void TestAutoUpdater::failedStatusFails()
{
    TlsFeedServer server(m_authority->server, m_authority->serverKey);
    server.status = 404;
    server.body = "gone";
    AutoUpdater::instance().setFeedURL(QUrl(server.url()));
    const QString error = check();
    QVERIFY2(error.startsWith(QLatin1String("Failed to read the update feed")), qPrintable(error));
}

void TestAutoUpdater::scheduleFollowsTheSetting()
{
    TlsFeedServer server(m_authority->server, m_authority->serverKey);
    server.body = feed("<item><sparkle:version>1.2.0</sparkle:version></item>");
    AutoUpdater::instance().setFeedURL(QUrl(server.url()));

    // Written and synced before the schedule starts, so the first tick already finds the setting
    // off.
    preferences().setValue(PreferenceKeys::checkForUpdatesAutomatically, false);
    preferences().sync();
    AutoUpdater::instance().setScheduledCheckInterval(1);
    // The schedule counts as active even with the setting off; the setting is looked at when a
    // check falls due.
    QVERIFY(AutoUpdater::instance().isScheduled());
    QTest::qWait(1500);
    QCOMPARE(server.requests, 0);

    preferences().setValue(PreferenceKeys::checkForUpdatesAutomatically, true);
    preferences().sync();
    // The schedule is not started again here, so this request shows that the running one picks up
    // the changed setting. Polling stops as soon as the count reaches 1.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests, 1, 3000);
    // Stops the schedule while the local server still exists, so later ticks do not call on a
    // closed port.
    AutoUpdater::instance().setScheduledCheckInterval(0);
    QVERIFY(!AutoUpdater::instance().isScheduled());
}

QTEST_GUILESS_MAIN(TestAutoUpdater)
#include "tst_auto_updater.moc"
