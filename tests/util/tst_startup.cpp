/*
 * Checks how the arguments and the environment decide between a main window and a client window,
 * and that launch keys are fresh. Each row passes its arguments with an environment built by the
 * test, and a refused command line comes back as an empty result.
 */
#include "util/startup.h"

#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandLine_data();
    void commandLine();
    void launchKeysAreFreshAndAlphanumeric();
};

void TestStartup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("client");
    QTest::addColumn<int>("windowId");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("key"); // "*": a fresh random key
    const QString flag = startup::kClientWindowFlag;
    QTest::newRow("no arguments: main window") << QStringList {} << true << false << 0 << 13542 << "*";
    QTest::newRow("other first argument: main window") << QStringList { "--x" } << true << false << 0 << 13542 << "*";
    // A key given as "-" is read from the environment variable instead.
    QTest::newRow("client with key from the environment")
        << QStringList { flag, "2", "13550", "-" } << true << true << 2 << 13550 << "from-env";
    QTest::newRow("client with key on the command line")
        << QStringList { flag, "1", "13542", "k" } << true << true << 1 << 13542 << "k";
    QTest::newRow("three arguments") << QStringList { flag, "1", "13542" } << false << false << 0 << 0 << "";
    QTest::newRow("id is no number") << QStringList { flag, "x", "13542", "-" } << false << false << 0 << 0 << "";
    // 70000 is above 65535, the highest port number.
    QTest::newRow("port out of range") << QStringList { flag, "1", "70000", "-" } << false << false << 0 << 0 << "";
}

void TestStartup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QFETCH(bool, client);
    QFETCH(int, windowId);
    QFETCH(int, port);
    QFETCH(QString, key);
    // Starts empty, so variables of the machine cannot affect a row.
    QProcessEnvironment env;
    env.insert(startup::kLaunchKeyVariable, QStringLiteral("from-env"));
    const auto launch = startup::getWindowIdAndType(arguments, env);
    QCOMPARE(bool(launch), accepted);
    // Refused rows end here; their remaining columns are fillers.
    if (!launch)
        return;
    QCOMPARE(launch->isClientWindow, client);
    QCOMPARE(launch->windowId, windowId);
    QCOMPARE(launch->serverPort, port);
    // A random key cannot be predicted, so only its length is compared.
    if (key == QLatin1String("*"))
        QCOMPARE(launch->launchKey.size(), 32);
    else
        QCOMPARE(launch->launchKey, key);
}

void TestStartup::launchKeysAreFreshAndAlphanumeric()
{
    const QString a = startup::drawLaunchKey();
    const QString b = startup::drawLaunchKey();
    QVERIFY(a != b);
    // `isLetterOrNumber` accepts letters of every script; the limit of 128 narrows that to ASCII.
    for (const QChar c : a)
        QVERIFY(c.isLetterOrNumber() && c.unicode() < 128);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
