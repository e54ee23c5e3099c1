// ctest-labels: engine
#include "controller/connection_controller.h"
#include "controller/engine_services.h"
#include "controller/fetch_remote_list.h"
#include "controller/mount_controller.h"
#include "controller/new_remote_controller.h"
#include "model/preferences.h"
#include "support/real_engine.h"
#include "util/json.h"

#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

// Selecting a connection reloads the engine's remotes, catalogue and mount defaults from
// the engine now selected, not the one before it.
class TestEngineServices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void selectionReloadsEveryService();
};

// Looks through the shared provider's list as it stands now, by exact name; an empty list gives
// false.
static bool hasRemote(const QString &name)
{
    for (const RemoteItem &item : fetchRemoteListProvider().remoteItems())
        if (item.remoteName == name)
            return true;
    return false;
}

void TestEngineServices::selectionReloadsEveryService()
{
    QTemporaryDir dir;
    // Set before the services are registered, so preferences are kept in the temporary directory.
    setPreferencesFile(dir.filePath(QStringLiteral("Tarnwick.conf")));
    RealEngine first, second;
    QVERIFY2(first.start(), qPrintable(first.error()));
    QVERIFY2(second.start(), qPrintable(second.error()));
    // Each engine gets a remote the other lacks, so a name in the list tells which engine it came
    // from.
    first.rc(QStringLiteral("config/create"),
        Json { { "name", "alpha" }, { "type", "local" }, { "parameters", Json::object() } });
    second.rc(QStringLiteral("config/create"),
        Json { { "name", "beta" }, { "type", "local" }, { "parameters", Json::object() } });

    registerEngineServices();
    // Waiting for the selection does not mean the reloads are done, hence the polling of each
    // service below.
    QCoro::waitFor(connectionControllerProvider().selectConnection(first.connection(QStringLiteral("First"))));
    QTRY_VERIFY_WITH_TIMEOUT(hasRemote(QStringLiteral("alpha")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!NewRemoteController::instance().providers().isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(MountController::instance().mountOptions().has_value(), 10000);

    QCoro::waitFor(connectionControllerProvider().selectConnection(second.connection(QStringLiteral("Second"))));
    QTRY_VERIFY_WITH_TIMEOUT(hasRemote(QStringLiteral("beta")), 10000);
    // Checked once, without polling: when beta is there the list must already have been replaced,
    // not added to.
    QVERIFY(!hasRemote(QStringLiteral("alpha")));
}

QTEST_GUILESS_MAIN(TestEngineServices)
#include "tst_engine_services.moc"
