// ctest-labels: keyring
#include "controller/connection_controller.h"
#include "controller/rclone_manager.h"
#include "controller/secret_store.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "util/json.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

// Against the user's real keyring (a private one under scripts/test.sh), under a service
// name of this run's own, so that no entry of the user's is touched.
class TestKeychainSecretStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void storesReadsAndRemoves();
    void legacyPasswordMovesIntoTheKeyringAndFollowsARename();
    void embeddedCredentialIsCreatedOnce();

private:
    // Each call builds a new store on the same service name, so a value read through it cannot
    // come from the memory of the instance that wrote it.
    std::shared_ptr<KeychainSecretStore> freshStore() const { return std::make_shared<KeychainSecretStore>(m_service); }
    QString m_service;
    // A key is listed before the test first writes it, so cleanup() removes it even when a failed
    // check leaves the test early.
    QStringList m_keys;
    QTemporaryDir m_dir;
};

void TestKeychainSecretStore::initTestCase()
{
    // Without a session bus there is no keyring to ask, so skipping here skips every test of the
    // class.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        // CI always runs inside the keyring session; there a missing bus is a fault.
        if (!qEnvironmentVariableIsEmpty("CI"))
            QFAIL("no session bus in CI");
        QSKIP("no session bus: run through scripts/test.sh");
    }
    m_service = QStringLiteral("TarnwickTest-") + RealEngine::randomToken(12);
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
    useDatabaseFolder(m_dir.path());
}

// The key list is not emptied between tests, so later runs remove the same keys again; removal has
// to accept a key that is already gone.
void TestKeychainSecretStore::cleanup()
{
    auto store = freshStore();
    for (const QString &key : m_keys)
        QCoro::waitFor(store->remove(key));
}

void TestKeychainSecretStore::storesReadsAndRemoves()
{
    const QString key = QStringLiteral("probe");
    m_keys << key;
    auto store = freshStore();
    QVERIFY(!QCoro::waitFor(store->read(key)));
    QCoro::waitFor(store->write(key, QStringLiteral("s3cr3t")));
    // Asked before the second store reads, so that a silent keyring is reported as such and not as
    // a missing value.
    QVERIFY2(store->isPersistent(), "the keyring did not answer");
    // Another store (another window) finds it.
    QCOMPARE(QCoro::waitFor(freshStore()->read(key)), std::optional<QString>(QStringLiteral("s3cr3t")));
    QCoro::waitFor(store->remove(key));
    QVERIFY(!QCoro::waitFor(freshStore()->read(key)));
}

void TestKeychainSecretStore::legacyPasswordMovesIntoTheKeyringAndFollowsARename()
{
    const QString oldKey = SecretStore::connectionPasswordKey(QStringLiteral("Old NAS"));
    const QString newKey = SecretStore::connectionPasswordKey(QStringLiteral("New NAS"));
    m_keys << oldKey << newKey;
    // The store must be in place before init(), which moves the password through whichever store
    // is set.
    setSecretStore(freshStore());
    Json legacy = Json::object();
    legacy["displayName"] = "Old NAS";
    legacy["remoteAddress"] = QStringLiteral("http://127.0.0.1:%1").arg(RealEngine::freePort()).toStdString();
    legacy["userName"] = "me";
    legacy["password"] = "plain-old";
    legacy["os"] = "linux";
    preferences().setValue(PreferenceKeys::connections, QStringList { json::dump(legacy) });
    // Puts the plain password on disk first, so that its absence from the file later shows that
    // init() took it out.
    preferences().sync();

    ConnectionController &store = connectionControllerProvider();
    QCoro::waitFor(store.init());
    QCOMPARE(QCoro::waitFor(freshStore()->read(oldKey)), std::optional<QString>(QStringLiteral("plain-old")));
    // The file is read raw below, so pending changes have to be written out before that.
    preferences().sync();
    QFile file(preferences().fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("plain-old"));

    // Taken by value, because editConnection() changes the list this entry comes from and still
    // needs the old name to find the old key.
    const ConnectionInfo old = store.connections().at(0);
    ConnectionInfo renamed = ConnectionInfo::copy(old);
    renamed.displayNameController = QStringLiteral("New NAS");
    QCoro::waitFor(store.editConnection(old, renamed));
    QVERIFY(!QCoro::waitFor(freshStore()->read(oldKey)));
    QCOMPARE(QCoro::waitFor(freshStore()->read(newKey)), std::optional<QString>(QStringLiteral("plain-old")));
}

void TestKeychainSecretStore::embeddedCredentialIsCreatedOnce()
{
    m_keys << SecretStore::embeddedRcPasswordKey();
    setSecretStore(freshStore());
    // Both the manager and the store are new for each of the two calls, so the second can repeat
    // the first password only by reading it from the keyring. The temporary manager lives until
    // waitFor() returns, which the running coroutine needs.
    const RcCredential first = QCoro::waitFor(RcloneManager().credential());
    setSecretStore(freshStore());
    const RcCredential again = QCoro::waitFor(RcloneManager().credential());
    QCOMPARE(again.password, first.password);
    QCOMPARE(again.user, first.user);
    QCOMPARE(QCoro::waitFor(freshStore()->read(SecretStore::embeddedRcPasswordKey())),
        std::optional<QString>(first.password));
}

QTEST_GUILESS_MAIN(TestKeychainSecretStore)
#include "tst_keychain_secret_store.moc"
