// The path rules for the selected engine, and its drive listing.
#include "controller/drive_listing.h"
#include "controller/selected_connection.h"
#include "controller/selected_engine_paths.h"
#include "controller/sync_items_info.h"
#include "support/process_state.h"

#include <QTest>

#include <QCoroTask>

namespace
{

// An empty optional clears the selection; otherwise the connection gets an operating system and
// its other fields keep their defaults.
void selectOs(const std::optional<QString> &os)
{
    if (!os) {
        setSelectedConnection(std::nullopt);
        return;
    }
    ConnectionInfo::Fields f;
    f.os = *os;
    setSelectedConnection(ConnectionInfo(f));
}

} // namespace

class TestSelectedEnginePaths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followTheSelectedEngine_data();
    void followTheSelectedEngine();
    void embeddedDrivesOutsideWindows();
};

void TestSelectedEnginePaths::followTheSelectedEngine_data()
{
    QTest::addColumn<std::optional<QString>>("os");
    QTest::addColumn<QString>("fs");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QString>("fsString");
    // For a Windows engine "D:/data" splits after the drive root into "D:/" and "data", and "C:/"
    // joined with "data" loses its slash to give "C:data". The next row keeps "/" as the root and
    // the drive path whole.
    QTest::newRow("windows engine") << std::optional<QString>("windows") << "D:/"
                                    << "data"
                                    << "C:data";
    QTest::newRow("linux engine") << std::optional<QString>("linux") << "/"
                                  << "D:/data"
                                  << "C:/data";
    // No selection is expected to follow the same rules as a Linux engine.
    QTest::newRow("no engine selected") << std::optional<QString>() << "/"
                                        << "D:/data"
                                        << "C:/data";
}

void TestSelectedEnginePaths::followTheSelectedEngine()
{
    QFETCH(std::optional<QString>, os);
    QFETCH(QString, fs);
    QFETCH(QString, rest);
    QFETCH(QString, fsString);
    selectOs(os);
    // The roots live in a shared instance, so each row sets them before asking and empties them
    // afterwards.
    SyncItemsInfo::instance().localRoots = QStringList { QStringLiteral("C:/") };
    const auto [gotFs, gotRest] = selectedEngine::getFsPath(QStringLiteral("/"), QStringLiteral("D:/data"));
    QCOMPARE(gotFs, fs);
    QCOMPARE(gotRest, rest);
    // The panes' local roots decide what counts as local.
    QCOMPARE(
        selectedEngine::makeFsString(QStringLiteral("C:/"), QStringLiteral("data")), std::make_pair(fsString, true));
    // With no roots listed, the same "C:/" no longer counts as local; only the flag is compared
    // here.
    SyncItemsInfo::instance().localRoots.clear();
    QCOMPARE(selectedEngine::makeFsString(QStringLiteral("C:/"), QStringLiteral("data")).second, false);
}

void TestSelectedEnginePaths::embeddedDrivesOutsideWindows()
{
#ifdef Q_OS_WIN
    // A running Windows has at least one drive, but which letters exist depends on the machine, so
    // only emptiness is checked.
    QVERIFY(!QCoro::waitFor(driveListing::getDrives(true)).isEmpty());
#else
    QVERIFY(QCoro::waitFor(driveListing::getDrives(true)).isEmpty());
#endif
}

QTEST_GUILESS_MAIN(TestSelectedEnginePaths)
#include "tst_selected_engine_paths.moc"
