/*
 * Tests the application log and the job state log. The first half writes through appLog() or
 * appLogInfo() and reads the lines back, either from a LogCapture opened beforehand or from the
 * history that appLogger() keeps for the whole process. The second half adds rows to a local
 * JobStateLogNotifier and checks their order and its change signal. initTestCase() has to set the
 * time zone before the first line is written.
 */
#include "controller/provider/job_state_log_notifier.h"
#include "support/log_capture.h"
#include "util/app_log.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

#include <time.h>

class TestAppLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lineCarriesTheLocalTime();
    void levels_data();
    void levels();
    void unknownLevelThrowsAndWritesNothing();
    void historyKeepsNewestThousand();
    void jobStateLogNewestFirst();
    void clearThenOneRow();
    void operationStatusText();
};

// POSIX zone strings count hours west of Greenwich as positive, so the minus sign in "IST-5:30"
// means five and a half hours ahead of UTC.
void TestAppLog::initTestCase()
{
    // A zone half an hour off the hour, before this process writes its first line.
    qputenv("TZ", "IST-5:30");
    // Makes the C library take over the changed TZ value.
    tzset();
}

void TestAppLog::lineCarriesTheLocalTime()
{
    LogCapture log;
    appLogInfo(QStringLiteral("now"));
    // Read after the line was written, so the two times differ by the time between the calls; two
    // seconds leave room for a slow machine.
    const QDateTime local = QDateTime::currentDateTime();
    const QDateTime stamped = log.entries().first().time;
    // 5 * 3600 + 30 * 60 is 19800 seconds. A stamp in UTC would give 0, and one rounded to whole
    // hours would lose the 1800.
    QCOMPARE(stamped.offsetFromUtc(), 5 * 3600 + 30 * 60);
    QCOMPARE(stamped.offsetFromUtc(), local.offsetFromUtc());
    QVERIFY(qAbs(stamped.msecsTo(local)) < 2000);
}

void TestAppLog::levels_data()
{
    QTest::addColumn<QString>("level");
    for (const char *level : { "debug", "info", "warning", "error", "verbose", "critical" })
        QTest::newRow(level) << QString::fromLatin1(level);
}

void TestAppLog::levels()
{
    QFETCH(QString, level);
    LogCapture log;
    appLog(level, QStringLiteral("hello"));
    QCOMPARE(log.entries().size(), 1);
    QCOMPARE(log.entries().first().level, level);
    QCOMPARE(log.entries().first().message, QStringLiteral("hello"));
}

// The rejected name must appear in the error text, and the check for the level has to come before
// any output, so the capture stays empty.
void TestAppLog::unknownLevelThrowsAndWritesNothing()
{
    LogCapture log;
    try {
        appLog(QStringLiteral("trace"), QStringLiteral("x"));
        QFAIL("no error raised");
    } catch (const std::invalid_argument &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid log level: trace"));
    }
    QVERIFY(log.entries().isEmpty());
}

// The history is shared with the tests before this one, so it is cleared first. Lines "0" to "999"
// fill it exactly; "1000" then pushes out "0", which leaves "1" as the oldest and the size
// unchanged.
void TestAppLog::historyKeepsNewestThousand()
{
    appLogger().clearHistory();
    for (int i = 0; i < 1000; ++i)
        appLogInfo(QString::number(i));
    QCOMPARE(appLogger().history().size(), 1000);
    appLogInfo(QStringLiteral("1000"));
    QCOMPARE(appLogger().history().size(), 1000);
    QCOMPARE(appLogger().history().first().message, QStringLiteral("1"));
    QCOMPARE(appLogger().history().last().message, QStringLiteral("1000"));
}

void TestAppLog::jobStateLogNewestFirst()
{
    JobStateLogNotifier log;
    QSignalSpy changed(&log, &JobStateLogNotifier::changed);
    addJobStateLog(log, QStringLiteral("INFO"), QStringLiteral("Copy"), OperationStatus::success, QStringLiteral("1"));
    // Held across the second add: if the notifier changed its list in place for everyone, this
    // copy would grow to two rows.
    const QList<JobStateLogItem> before = log.value();
    addJobStateLog(log, QStringLiteral("ERROR"), QStringLiteral("Move"), OperationStatus::failed, QStringLiteral("2"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(log.value().size(), 2);
    QCOMPARE(log.value().first().details, QStringLiteral("2"));
    QCOMPARE(before.size(), 1); // earlier values are never edited in place
    QVERIFY(log.value().first().timestamp.isValid());
}

// The row added after clear() must stand alone, so "Copy" may not come back with the next add.
void TestAppLog::clearThenOneRow()
{
    JobStateLogNotifier log;
    addJobStateLog(log, QStringLiteral("INFO"), QStringLiteral("Copy"), OperationStatus::success, {});
    log.clear();
    addJobStateLog(log, QStringLiteral("INFO"), QStringLiteral("Sync"), OperationStatus::success, {});
    QCOMPARE(log.value().size(), 1);
}

void TestAppLog::operationStatusText()
{
    QCOMPARE(toText(OperationStatus::success), QStringLiteral("OperationStatus.success"));
    QCOMPARE(toText(OperationStatus::failed), QStringLiteral("OperationStatus.failed"));
    QCOMPARE(toText(OperationStatus::exception), QStringLiteral("OperationStatus.exception"));
}

QTEST_GUILESS_MAIN(TestAppLog)
#include "tst_app_log.moc"
