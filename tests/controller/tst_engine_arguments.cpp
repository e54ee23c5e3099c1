/*
 * Runs argument lists through redactedArguments and compares the whole returned list, so a masked
 * value must keep its flag, its place and the list's length.
 */
#include "controller/rclone_manager.h"

#include <QTest>

// What the engine start writes to the log in place of its arguments.
class TestEngineArguments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secretFlagValuesAreHidden_data();
    void secretFlagValuesAreHidden();
};

void TestEngineArguments::secretFlagValuesAreHidden_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("logged");
    QTest::newRow("plain flags stay") << QStringList { "rcd", "--rc-addr=127.0.0.1:5582", "--no-check-certificate" }
                                      << QStringList { "rcd", "--rc-addr=127.0.0.1:5582", "--no-check-certificate" };
    QTest::newRow("value after =") << QStringList { "--s3-secret-access-key=abc", "--ftp-pass=xyz" }
                                   << QStringList { "--s3-secret-access-key=***", "--ftp-pass=***" };
    // The flag stays and only the piece after it is masked, whatever that piece holds; --fast-list
    // behind it comes through unchanged.
    QTest::newRow("value as the next piece") << QStringList { "--drive-token", "{\"a\":1}", "--fast-list" }
                                             << QStringList { "--drive-token", "***", "--fast-list" };
    // The piece after --b2-key starts with dashes, so it counts as the next flag and not as a
    // value to hide.
    QTest::newRow("secret flag without value")
        << QStringList { "--b2-key", "--fast-list" } << QStringList { "--b2-key", "--fast-list" };
    // "keys" stands in the value, and only the flag's own name may decide.
    QTest::newRow("path values are not flags")
        << QStringList { "--config=/home/me/keys/rclone.conf" } << QStringList { "--config=/home/me/keys/rclone.conf" };
    QTest::newRow("empty pieces stay") << QStringList { "", "--x" } << QStringList { "", "--x" };
}

void TestEngineArguments::secretFlagValuesAreHidden()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, logged);
    QCOMPARE(redactedArguments(arguments), logged);
}

QTEST_GUILESS_MAIN(TestEngineArguments)
#include "tst_engine_arguments.moc"
