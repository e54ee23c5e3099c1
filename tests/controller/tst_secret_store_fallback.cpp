/*
 * Runs a keychain-backed secret store where no session bus answers and checks what the rest of the
 * program still gets from it. The setup slot fixes the bus address and the preferences file before
 * both tests. The first test writes, reads and removes secrets on one store, then counts the
 * warnings in the log; the second follows one credential from the main window's manager, through
 * environment variables, to another manager with a new store. The count covers the log history so
 * far, so it is taken before further stores are made.
 */
#include "controller/embedded_credential.h"
#include "controller/rclone_manager.h"
#include "controller/secret_store.h"
#include "model/preferences.h"
#include "util/app_log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

// Without a secret service: secrets stay in memory for the run, are never written in the
// clear, and the embedded credential reaches client windows through their environment.
class TestSecretStoreFallback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void keepsSecretsInMemoryAndSaysSoOnce();
    void clientWindowsInheritTheEmbeddedCredential();

private:
    static int warnings()
    {
        int n = 0;
        for (const AppLogEntry &e : appLogger().history())
            n += e.message.startsWith(QStringLiteral("Protected storage is not available"));
        return n;
    }
    QTemporaryDir m_dir;
};

void TestSecretStoreFallback::initTestCase()
{
    // No session bus answers here.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tarnwick-test-bus");
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
}

void TestSecretStoreFallback::keepsSecretsInMemoryAndSaysSoOnce()
{
    KeychainSecretStore store(QStringLiteral("TarnwickFallbackTest"));
    QCoro::waitFor(store.write(QStringLiteral("a"), QStringLiteral("secret-a")));
    QVERIFY(!store.isPersistent());
    // The second write gives the store another chance to warn; the count at the end must still be
    // 1.
    QCoro::waitFor(store.write(QStringLiteral("b"), QStringLiteral("secret-b")));
    QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("a"))), std::optional<QString>(QStringLiteral("secret-a")));
    QCoro::waitFor(store.remove(QStringLiteral("b")));
    QVERIFY(!QCoro::waitFor(store.read(QStringLiteral("b"))));
    QCOMPARE(warnings(), 1);
}

void TestSecretStoreFallback::clientWindowsInheritTheEmbeddedCredential()
{
    setSecretStore(std::make_shared<KeychainSecretStore>(QStringLiteral("TarnwickFallbackTest")));
    RcloneManager mainWindow;
    const RcCredential pair = QCoro::waitFor(mainWindow.credential());
    QCOMPARE(pair.password.size(), 24);
    // Asking again has to hand back the same password, not a newly made one.
    QCOMPARE(QCoro::waitFor(mainWindow.credential()).password, pair.password);

    // Flushes pending settings to disk first, so that the search below reads what the run has
    // stored.
    preferences().sync();
    QFile file(preferences().fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(pair.password.toUtf8()));

    const QProcessEnvironment handOver = mainWindow.clientWindowEnvironment();
    QCOMPARE(handOver.value(EmbeddedCredential::kClientPasswordVariable), pair.password);
    QCOMPARE(handOver.value(EmbeddedCredential::kClientUserVariable), pair.user);

    // A client window starts with that environment and a store of its own.
    qputenv(qPrintable(EmbeddedCredential::kClientUserVariable), pair.user.toUtf8());
    qputenv(qPrintable(EmbeddedCredential::kClientPasswordVariable), pair.password.toUtf8());
    // The new store starts without the first one's memory, so the environment is what carries the
    // password over.
    setSecretStore(std::make_shared<KeychainSecretStore>(QStringLiteral("TarnwickFallbackTest")));
    RcloneManager clientWindow;
    const RcCredential inherited = QCoro::waitFor(clientWindow.credential());
    QCOMPARE(inherited.user, pair.user);
    QCOMPARE(inherited.password, pair.password);
    qunsetenv(qPrintable(EmbeddedCredential::kClientUserVariable));
    qunsetenv(qPrintable(EmbeddedCredential::kClientPasswordVariable));
}

QTEST_GUILESS_MAIN(TestSecretStoreFallback)
#include "tst_secret_store_fallback.moc"
