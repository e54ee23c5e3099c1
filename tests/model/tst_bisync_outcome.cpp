// How a two-way run ended, read from both of the engine's log forms as Debian's engine 1.60
// writes them: the JSON log of its command line and the text log of "sync/bisync".
#include "model/bisync_outcome.h"

#include <QTest>

using Kind = BisyncOutcome::Kind;
// Needed before Kind can be a column type in the two _data slots and be fetched by their tests.
Q_DECLARE_METATYPE(BisyncOutcome::Kind)

class TestBisyncOutcome : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheEnginesLog_data();
    void readsTheEnginesLog();
    void safetyAbortNamesCountSideAndLimit();
    void statisticsOfTheLastLine();
    void filesChangedOnBothSidesAndAPriorLock_data();
    void filesChangedOnBothSidesAndAPriorLock();
};

namespace
{

const char *kCommandSafetyAbort
    = R"({"level":"warning","msg":"bisync is EXPERIMENTAL. Don't use in production!","source":"bisync/cmd.go:144","time":"2026-12-16T19:56:50.974898+00:00"}
{"level":"error","msg":"too many deletes (\u003e50%, 3 of 5) on Path1 \"/tmp/bx/a/\". Run with --force if desired.","object":"Safety abort","objectType":"string","source":"bisync/deltas.go:306","time":"2026-12-16T19:56:51.018085+00:00"}
{"level":"warning","msg":"Bisync aborted. Please try again.","source":"bisync/operations.go:138","time":"2026-12-16T19:56:51.018796+00:00"}
{"level":"warning","msg":"\nTransferred:   \t          0 B / 0 B, -, 0 B/s, ETA -\nErrors:                 1 (retrying may help)\nElapsed time:         0.9s\n\n","source":"accounting/stats.go:482","stats":{"bytes":0,"checks":0,"deletedDirs":0,"deletes":0,"elapsedTime":0.979964619,"errors":1,"eta":null,"fatalError":false,"lastError":"too many deletes","renames":0,"retryError":true,"speed":0,"totalBytes":0,"totalChecks":0,"totalTransfers":0,"transferTime":0,"transfers":0},"time":"2026-12-16T19:56:51.019066+00:00"}
2026/12/16 19:56:51 Failed to bisync: too many deletes
)";

// The text form has the object already joined to the message. Its limit is 0 percent here, against
// 50 in the JSON log, so the two expected errors differ in that number.
const char *kRcSafetyAbort = "2026/12/16 19:58:05 ERROR : Safety abort: too many deletes (>0%, 3 of 5) on Path1 "
                             "\"/tmp/bx/a/\". Run with --force if desired.\n2026/12/16 19:58:05 NOTICE: Bisync "
                             "aborted. Please try again.\n";

// Two error lines without an "object", so each expected error is the "msg" alone.
const char *kCommandResync
    = R"({"level":"warning","msg":"bisync is EXPERIMENTAL. Don't use in production!","source":"bisync/cmd.go:144","time":"2026-12-16T20:20:21.967018+00:00"}
{"level":"error","msg":"Bisync critical error: cannot find prior Path1 or Path2 listings, likely due to critical error on prior run","source":"bisync/operations.go:133","time":"2026-12-16T20:20:21.971841+00:00"}
{"level":"error","msg":"Bisync aborted. Must run --resync to recover.","source":"bisync/operations.go:134","time":"2026-12-16T20:20:21.972325+00:00"}
)";

// Says the same as kCommandResync in text form, which lets both rows expect one shared list.
const char *kRcResync = "2026/12/16 20:20:21 ERROR : Bisync critical error: cannot find prior Path1 or Path2 "
                        "listings, likely due to critical error on prior run\n2026/12/16 20:20:21 ERROR : Bisync "
                        "aborted. Must run --resync to recover.\n";

// The failure comes as a plain line with a time stamp but no level, so looking at "level" alone
// would miss it.
const char *kCommandWithoutConfig
    = R"({"level":"warning","msg":"bisync is EXPERIMENTAL. Don't use in production!","source":"bisync/cmd.go:144","time":"2026-12-16T20:20:21.967018+00:00"}
2026/12/16 20:30:01 Failed to create file system for "box:x": didn't find section in config file
)";

// A successful run still logs a warning; a warning must not be counted as an error.
const char *kCommandSuccess
    = R"({"level":"warning","msg":"bisync is EXPERIMENTAL. Don't use in production!","source":"bisync/cmd.go:144","time":"2026-12-16T19:56:10.746826+00:00"}
)";

} // namespace

// Rows pass C strings for the QString column, which Qt Test converts from UTF-8. The expected
// errors hold no time stamp, level or source position, only the message, with its object in front
// if it has one.
void TestBisyncOutcome::readsTheEnginesLog_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("errors");
    // One error is expected although the log also ends with "Failed to bisync: too many deletes":
    // that closing line only repeats the cause and must not appear a second time.
    QTest::newRow("command line: safety abort")
        << kCommandSafetyAbort << Kind::safetyAbort
        << QStringList { "Safety abort: too many deletes (>50%, 3 of 5) on Path1 \"/tmp/bx/a/\". Run with --force if "
                         "desired." };
    QTest::newRow("rc: safety abort") << kRcSafetyAbort << Kind::safetyAbort
                                      << QStringList { "Safety abort: too many deletes (>0%, 3 of 5) on Path1 "
                                                       "\"/tmp/bx/a/\". Run with --force if desired." };
    // Both errors are kept, in the order of the log. The kind comes out as resyncNeeded and not as
    // a general failure.
    const QStringList resync { "Bisync critical error: cannot find prior Path1 or Path2 listings, likely due to "
                               "critical error on prior run",
        "Bisync aborted. Must run --resync to recover." };
    QTest::newRow("command line: resync needed") << kCommandResync << Kind::resyncNeeded << resync;
    QTest::newRow("rc: resync needed") << kRcResync << Kind::resyncNeeded << resync;
    // Here the closing "Failed to" line is the only sign of trouble, so it becomes the error
    // itself, from "Failed" on and without its stamp.
    QTest::newRow("a failure outside the log levels")
        << kCommandWithoutConfig << Kind::failed
        << QStringList { "Failed to create file system for \"box:x\": didn't find section in config file" };
    QTest::newRow("success") << kCommandSuccess << Kind::none << QStringList {};
    QTest::newRow("empty") << "" << Kind::none << QStringList {};
    // The first line is JSON cut off in the middle of a string. It adds no error of its own and
    // doesn't stop the reading, so the result equals that of the intact log after it.
    QTest::newRow("a broken line is passed over")
        << QString::fromLatin1("{\"level\":\"error\",\"msg\":\"cut\n") + QLatin1String(kRcResync) << Kind::resyncNeeded
        << resync;
}

void TestBisyncOutcome::readsTheEnginesLog()
{
    QFETCH(QString, log);
    QFETCH(Kind, kind);
    QFETCH(QStringList, errors);
    const BisyncOutcome outcome = BisyncOutcome::read(log);
    QCOMPARE(outcome.kind, kind);
    QCOMPARE(outcome.errors, errors);
    // reason() is the errors joined by line breaks, which makes it empty when there are none.
    QCOMPARE(outcome.reason(), errors.join(QLatin1Char('\n')));
}

void TestBisyncOutcome::safetyAbortNamesCountSideAndLimit()
{
    const BisyncOutcome command = BisyncOutcome::read(QString::fromUtf8(kCommandSafetyAbort));
    // All values come from one message: "(>50%, 3 of 5) on Path1" gives the limit 50, 3 deletes, a
    // total of 5 and side 1. The path is taken without its quotes.
    QCOMPARE(command.deletes, 3);
    QCOMPARE(command.total, 5);
    QCOMPARE(command.limitPercent, 50);
    QCOMPARE(command.side, 1);
    QCOMPARE(command.sidePath, QStringLiteral("/tmp/bx/a/"));
    // The text form with the other side and numbers of two digits: 12 of 20 on Path2 gives side 2,
    // and the remote's path keeps its colon and trailing slash.
    const BisyncOutcome destination = BisyncOutcome::read(QStringLiteral(
        "2026/12/16 19:58:05 ERROR : Safety abort: too many deletes (>50%, 12 of 20) on Path2 \"box:photos/\". Run "
        "with --force if desired.\n"));
    QCOMPARE(destination.kind, Kind::safetyAbort);
    QCOMPARE(destination.deletes, 12);
    QCOMPARE(destination.total, 20);
    QCOMPARE(destination.side, 2);
    QCOMPARE(destination.sidePath, QStringLiteral("box:photos/"));
}

void TestBisyncOutcome::statisticsOfTheLastLine()
{
    const BisyncOutcome none = BisyncOutcome::read(QString::fromUtf8(kCommandSuccess));
    // Without statistics in the log both values are absent, which is different from a run that
    // moved 0 bytes.
    QVERIFY(!none.bytes && !none.files);
    const BisyncOutcome stats
        = BisyncOutcome::read(QStringLiteral(R"({"level":"warning","msg":"x","stats":{"bytes":10,"totalTransfers":1}}
{"level":"warning","msg":"y","stats":{"bytes":333,"totalTransfers":2}})"));
    // The last line replaces the earlier one: 333 bytes and 2 files, not the sums 343 and 3. The
    // file count is read from "totalTransfers".
    QCOMPARE(stats.bytes, std::optional<qint64>(333));
    QCOMPARE(stats.files, std::optional<qint64>(2));
}

// A file changed on both sides is reported by name but leaves the kind at none, while a lock left
// by an earlier run ends this one as locked.
void TestBisyncOutcome::filesChangedOnBothSidesAndAPriorLock_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("changedOnBoth");
    QTest::addColumn<QString>("lockFile");
    // As 1.60 writes them; a name with a blank or a quote comes quoted.
    QTest::newRow("command line: changed on both sides")
        << R"({"level":"warning","msg":"- WARNING  New or changed in both paths        - f.txt","source":"bisync/deltas.go:201","time":"2026-12-17T13:18:17.316959+00:00"}
{"level":"warning","msg":"- WARNING  New or changed in both paths        - sp ace.txt","source":"bisync/deltas.go:201","time":"2026-12-17T13:18:17.317587+00:00"}
)" << Kind::none
        << QStringList { "f.txt", "sp ace.txt" } << "";
    // The C++ escapes put \"say \"hi\".txt\" style quoting into the log, and the reader must undo
    // it to give say "hi".txt. The renaming line after it names a file too but must add nothing to
    // the list.
    QTest::newRow("rc: changed on both sides, a quoted name")
        << "2026/12/17 13:18:17 NOTICE: - WARNING  New or changed in both paths        - \"say \\\"hi\\\".txt\"\n"
           "2026/12/17 13:18:17 NOTICE: - Path1    Renaming Path1 copy                 - f.txt..path1\n"
        << Kind::none << QStringList { "say \"hi\".txt" } << "";
    // The lock is named only in the plain closing line. The path runs to the end of that line and
    // is returned without the line break.
    QTest::newRow("command line: a prior lock")
        << R"({"level":"warning","msg":"bisync is EXPERIMENTAL. Don't use in production!","source":"bisync/cmd.go:144","time":"2026-12-17T13:18:17.786477+00:00"}
2026/12/17 13:18:17 Failed to bisync: prior lock file found: /root/.cache/rclone/bisync/tmp_a..tmp_b.lck
)" << Kind::locked
        << QStringList {} << "/root/.cache/rclone/bisync/tmp_a..tmp_b.lck";
    // The message starts with "Bisync critical error", as the one in the resync logs does, yet the
    // kind must be locked: those opening words alone don't decide it.
    QTest::newRow("rc: a prior lock")
        << "2026/12/17 13:18:17 ERROR : Bisync critical error: prior lock file found: /c/bisync/x..y.lck\n"
        << Kind::locked << QStringList {} << "/c/bisync/x..y.lck";
}

void TestBisyncOutcome::filesChangedOnBothSidesAndAPriorLock()
{
    QFETCH(QString, log);
    QFETCH(Kind, kind);
    QFETCH(QStringList, changedOnBoth);
    QFETCH(QString, lockFile);
    const BisyncOutcome outcome = BisyncOutcome::read(log);
    QCOMPARE(outcome.kind, kind);
    // Names are compared in log order and with their blanks, so "sp ace.txt" has to come through
    // as one name.
    QCOMPARE(outcome.changedOnBoth, changedOnBoth);
    QCOMPARE(outcome.lockFile, lockFile);
}

// QTEST_MAIN picks the application class by the Qt modules the test is built with, unlike
// QTEST_GUILESS_MAIN, which uses QCoreApplication.
QTEST_MAIN(TestBisyncOutcome)
#include "tst_bisync_outcome.moc"
