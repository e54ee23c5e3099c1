/*
 * Tests how the connection store keeps preferences, protected secrets, jobs and the API's current
 * endpoint in step. Each slot starts with a temporary directory, an in-memory secret store and a
 * reload of the shared ConnectionController. It then adds, edits, removes or selects connections
 * and looks at the results outside the controller as well: in the raw preferences text, the secret
 * keys, the job rows and the API state. Jobs and secrets are tied to a connection by its display
 * name, so a rename has to carry both along.
 */
#include "controller/api.h"
#include "controller/connection_controller.h"
#include "controller/secret_store.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "model/job.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "util/json.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <memory>

// Endpoints on ports nobody listens on: probes fail at once and change nothing.
static ConnectionInfo external(const QString &name, const QString &password, const QString &os = {})
{
    ConnectionInfo::Fields f;
    f.displayName = name;
    f.remoteAddress = QStringLiteral("http://127.0.0.1:%1").arg(RealEngine::freePort());
    // Gives each entry a recognisable text, such as "user-A", that can be searched for in the
    // preferences file.
    f.userName = QStringLiteral("user-") + name;
    f.password = password;
    f.os = os;
    return ConnectionInfo(f);
}

// Sets only the two fields that jobConnections() prints; the others keep their defaults.
static Job jobOf(const QString &connection, const QString &title)
{
    Job j;
    j.title = title;
    j.connectionName = connection;
    return j;
}

class TestConnectionController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void legacyPlainPasswordMovesToProtectedStorage();
    void storedEntriesHoldNoPassword();
    void renameMovesJobsSecretAndSelection();
    void removeDeletesOnlyItsJobs();
    void removingTheSelectedOneLeavesNothingSelected();
    void hostOsFollowsTheSelection_data();
    void hostOsFollowsTheSelection();

private:
    QString prefsText() const
    {
        // Pending changes are written out first, because the file is read from disk as raw text.
        // That way a password stored under any key would be seen.
        preferences().sync();
        QFile f(m_prefsPath);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    QStringList jobConnections()
    {
        QStringList out;
        // Gives entries such as "one@A", with empty text for a missing value. Callers compare the
        // whole list, so the order getAll() returns matters too.
        for (const Job &j : QCoro::waitFor(Job::getAll(Database::instance())))
            out.append(j.title.valueOr({}) + QLatin1Char('@') + j.connectionName.valueOr({}));
        return out;
    }

    // Held by pointer so that init() can swap in a new directory for each slot, which deletes the
    // one before.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_prefsPath;
    // The same store the controller writes to, kept here so that tests can look up secrets without
    // going through the controller.
    std::shared_ptr<MemorySecretStore> m_secrets;
    // One object for the whole process, so its list and selection carry over between slots until
    // init() reloads it.
    ConnectionController &m_store = connectionControllerProvider();
};

void TestConnectionController::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prefsPath = m_dir->filePath(QStringLiteral("Tarnwick.conf"));
    // Must come before the controller's init(), which loads from the preferences and secrets put
    // in place here.
    m_secrets = resetProcessState(m_dir->path());
    QCoro::waitFor(m_store.init());
}

void TestConnectionController::legacyPlainPasswordMovesToProtectedStorage()
{
    // An entry in the old layout, with the password in plain text inside the JSON.
    Json legacy = Json::object();
    legacy["isInternal"] = false;
    legacy["displayName"] = "Old NAS";
    legacy["remoteAddress"] = "http://127.0.0.1:1";
    legacy["userName"] = "me";
    legacy["password"] = "old-secret";
    legacy["os"] = "linux";
    const QString entry = json::dump(legacy);
    preferences().setValue(PreferenceKeys::connections, QStringList { entry });
    // The selection is a second full copy of the entry, so the migration has to clear the password
    // from both places.
    preferences().setValue(PreferenceKeys::selectedConnection, entry);
    preferences().sync();

    QCoro::waitFor(m_store.init());

    QCOMPARE(m_store.connections().size(), 1);
    QCOMPARE(m_store.connections().at(0).password(), QStringLiteral("old-secret"));
    // Secrets are keyed by display name, here "Old NAS".
    QCOMPARE(QCoro::waitFor(m_secrets->read(SecretStore::connectionPasswordKey(QStringLiteral("Old NAS")))),
        std::optional<QString>(QStringLiteral("old-secret")));
    QVERIFY(m_store.currentConnection());
    QCOMPARE(m_store.currentConnection()->password(), QStringLiteral("old-secret"));
    QVERIFY(!prefsText().contains(QStringLiteral("old-secret")));
    // Shows that the entry is in the file; without this, an empty file would pass the check above.
    QVERIFY(prefsText().contains(QStringLiteral("Old NAS")));

    // A later load finds the password in protected storage alone.
    QCoro::waitFor(m_store.init());
    QCOMPARE(m_store.connections().at(0).password(), QStringLiteral("old-secret"));
}

void TestConnectionController::storedEntriesHoldNoPassword()
{
    QCoro::waitFor(
        m_store.addConnection(external(QStringLiteral("A"), QStringLiteral("pw-a"), QStringLiteral("linux"))));
    QCoro::waitFor(
        m_store.addConnection(external(QStringLiteral("B"), QStringLiteral("pw-b"), QStringLiteral("linux"))));
    // Polls, so a selection that settles only after addConnection() has finished is accepted too.
    QTRY_VERIFY(m_store.currentConnection());
    const QString text = prefsText();
    // Proves that the entries were saved, which gives the two password checks below their meaning.
    QVERIFY(text.contains(QStringLiteral("user-A")));
    QVERIFY(!text.contains(QStringLiteral("pw-a")));
    QVERIFY(!text.contains(QStringLiteral("pw-b")));

    // Loading again from preferences and secrets has to rebuild an equal list in the same order.
    const QList<ConnectionInfo> before = m_store.connections();
    QCoro::waitFor(m_store.init());
    QCOMPARE(m_store.connections(), before);
}

void TestConnectionController::renameMovesJobsSecretAndSelection()
{
    const ConnectionInfo a = external(QStringLiteral("A"), QStringLiteral("pw-a"), QStringLiteral("linux"));
    QCoro::waitFor(m_store.addConnection(a));
    QTRY_COMPARE(m_store.currentConnection().value_or(ConnectionInfo()).displayName(), QStringLiteral("A"));
    QCoro::waitFor(Job::insert(Database::instance(), jobOf(QStringLiteral("A"), QStringLiteral("one"))));
    // Belongs to another name and must come through the rename untouched.
    QCoro::waitFor(Job::insert(Database::instance(), jobOf(QStringLiteral("B"), QStringLiteral("two"))));

    // Works on a copy because editConnection() needs the unchanged original to find the stored
    // entry and its old name.
    ConnectionInfo renamed = ConnectionInfo::copy(a);
    renamed.displayNameController = QStringLiteral("A2");
    QSignalSpy spy(&m_store, &ConnectionController::changed);
    QCoro::waitFor(m_store.editConnection(a, renamed));

    QCOMPARE(jobConnections(), QStringList({ "one@A2", "two@B" }));
    // The secret has to move, not be copied: nothing may remain under the old name.
    QVERIFY(!QCoro::waitFor(m_secrets->read(SecretStore::connectionPasswordKey(QStringLiteral("A")))));
    QCOMPARE(QCoro::waitFor(m_secrets->read(SecretStore::connectionPasswordKey(QStringLiteral("A2")))),
        std::optional<QString>(QStringLiteral("pw-a")));
    QCOMPARE(m_store.currentConnection()->displayName(), QStringLiteral("A2"));
    QVERIFY(prefsText().contains(QStringLiteral("A2")));
    // Only at least one signal is required, so the rename may announce its steps separately.
    QVERIFY(spy.count() >= 1);
}

void TestConnectionController::removeDeletesOnlyItsJobs()
{
    const ConnectionInfo a = external(QStringLiteral("A"), QStringLiteral("pw-a"), QStringLiteral("linux"));
    const ConnectionInfo b = external(QStringLiteral("B"), QStringLiteral("pw-b"), QStringLiteral("linux"));
    QCoro::waitFor(m_store.addConnection(a));
    QCoro::waitFor(m_store.addConnection(b));
    // The first connection added stays selected when a second follows, so the removal below
    // concerns one that is not selected.
    QTRY_COMPARE(m_store.currentConnection().value_or(ConnectionInfo()).displayName(), QStringLiteral("A"));
    QCoro::waitFor(Job::insert(Database::instance(), jobOf(QStringLiteral("A"), QStringLiteral("one"))));
    QCoro::waitFor(Job::insert(Database::instance(), jobOf(QStringLiteral("B"), QStringLiteral("two"))));
    // A job under a name that is not in the stored list, to show that removal matches the exact
    // name and does not sweep up jobs without a stored connection.
    QCoro::waitFor(
        Job::insert(Database::instance(), jobOf(QStringLiteral("Embedded Rclone"), QStringLiteral("three"))));

    QCoro::waitFor(m_store.removeConnection(b));

    QCOMPARE(jobConnections(), QStringList({ "one@A", "three@Embedded Rclone" }));
    // Removing B must leave A both stored and selected, and B's secret has to go with its entry.
    QCOMPARE(m_store.connections(), QList<ConnectionInfo> { a });
    QCOMPARE(m_store.currentConnection()->displayName(), QStringLiteral("A"));
    QVERIFY(!QCoro::waitFor(m_secrets->read(SecretStore::connectionPasswordKey(QStringLiteral("B")))));

    // A connection that is not stored changes nothing, its namesake's jobs included.
    QCoro::waitFor(m_store.removeConnection(external(QStringLiteral("A"), QStringLiteral("other"))));
    QCOMPARE(jobConnections(), QStringList({ "one@A", "three@Embedded Rclone" }));
}

void TestConnectionController::removingTheSelectedOneLeavesNothingSelected()
{
    const ConnectionInfo a = external(QStringLiteral("A"), QStringLiteral("pw-a"), QStringLiteral("linux"));
    QCoro::waitFor(m_store.addConnection(a));
    QTRY_VERIFY(m_store.currentConnection());
    // Confirms that selecting reached the API layer, so the empty address after removal is a real
    // change.
    QCOMPARE(API::serverURL(), a.remoteAddress());

    QSignalSpy spy(&m_store, &ConnectionController::changed);
    QCoro::waitFor(m_store.removeConnection(a));

    QVERIFY(!m_store.currentConnection());
    // Listeners hear of the removal and the cleared selection in a single signal.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(API::serverURL(), QString());
    QCOMPARE(API::getCredentials(), QString());
    // The header remains but carries no credentials after the scheme name.
    QCOMPARE(API::headers().value(QStringLiteral("Authorization")), QStringLiteral("Basic "));
    // The key itself has to be gone; an empty value left under it would fail here.
    QVERIFY(!preferences().contains(PreferenceKeys::selectedConnection));
    // The removed connection was a linux one, so this flag must fall back with the selection.
    QVERIFY(!m_store.isLinux());
}

void TestConnectionController::hostOsFollowsTheSelection_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<QList<bool>>("flags"); // windows, linux, macos, ios, android
    // An empty os is the marker for making no selection at all, not for a connection with an
    // unknown system.
    QTest::newRow("nothing selected") << QString() << QList<bool> { false, false, false, false, false };
    QTest::newRow("windows") << "windows" << QList<bool> { true, false, false, false, false };
    QTest::newRow("linux") << "linux" << QList<bool> { false, true, false, false, false };
    QTest::newRow("darwin is macos") << "darwin" << QList<bool> { false, false, true, false, false };
    QTest::newRow("android") << "android" << QList<bool> { false, false, false, false, true };
}

void TestConnectionController::hostOsFollowsTheSelection()
{
    QFETCH(QString, os);
    QFETCH(QList<bool>, flags);
    if (!os.isEmpty()) {
        ConnectionInfo c = external(QStringLiteral("X"), QString());
        c.setOs(os);
        // The connection is selected without being added first, so the flags depend on the
        // selection and not on the stored list.
        QCoro::waitFor(m_store.selectConnection(c));
    }
    // Compares all five flags together, so a system that sets a second flag by mistake fails as
    // well.
    QCOMPARE((QList<bool> {
                 m_store.isWindows(), m_store.isLinux(), m_store.isMacOS(), m_store.isIOS(), m_store.isAndroid() }),
        flags);
}

QTEST_GUILESS_MAIN(TestConnectionController)
#include "tst_connection_controller.moc"
