// A job's figures from the engine's statistics answers over its run: totals that step back
// are a normal run, a group's age going back is a group the engine dropped and started
// over, and the files lost in flight with it count as arrived only when the job succeeded.
#include "model/job_figures.h"
#include "util/json.h"

#include <QTest>

namespace
{

Json j(const char *text)
{
    return Json::parse(text);
}

// bytes, transfers, totalBytes, totalTransfers, errors
QList<qint64> figuresOf(const StatsItem &s)
{
    return { s.bytes.value_or(0), s.transfers.value_or(0), s.totalBytes.value_or(0), s.totalTransfers.value_or(0),
        s.errors.value_or(0) };
}

QStringList movingNames(const StatsItem &s)
{
    QStringList names;
    for (const TransferringItem &file : s.transferring.value_or(QList<TransferringItem> {}))
        names.append(file.name);
    return names;
}

} // namespace

class TestJobFigures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void figuresOverTheRun_data();
    void figuresOverTheRun();
};

void TestJobFigures::figuresOverTheRun_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("endedLives");
    QTest::addColumn<QList<qint64>>("shown");
    QTest::addColumn<QStringList>("moving");
    QTest::addColumn<QList<qint64>>("succeeded");
    QTest::addColumn<QList<qint64>>("failed");

    // What 1.60 answered during one sync of 2,145 files: the totals went back twice.
    QTest::newRow("totals that step back are one run")
        << QStringList { R"({"elapsedTime":1.0,"bytes":1000,"transfers":10,"totalBytes":419430450,
                            "totalTransfers":2145,"errors":0})",
               R"({"elapsedTime":2.0,"bytes":2000,"transfers":20,"totalBytes":209723101,
                   "totalTransfers":2144,"errors":0})",
               R"({"elapsedTime":3.0,"bytes":419461206,"transfers":2145,"totalBytes":419461206,
                   "totalTransfers":2145,"errors":0})" }
        << 0 << QList<qint64> { 419461206, 2145, 419461206, 2145, 0 } << QStringList()
        << QList<qint64> { 419461206, 2145, 419461206, 2145, 0 }
        << QList<qint64> { 419461206, 2145, 419461206, 2145, 0 };

    // A single-file copy whose group the engine dropped; asked again, it is a new empty
    // group a few microseconds old, and the file goes on arriving unseen.
    QTest::newRow("a dropped group asked again")
        << QStringList { R"({"elapsedTime":2.03,"bytes":4321280,"transfers":0,"totalBytes":20000000,
                            "totalTransfers":1,"errors":0,
                            "transferring":[{"name":"big.bin","size":20000000,"bytes":4321280}]})",
               R"({"elapsedTime":0.00004,"bytes":0,"transfers":0,"totalBytes":0,"totalTransfers":0,
                   "errors":0})",
               R"({"elapsedTime":2.04,"bytes":0,"transfers":0,"totalBytes":0,"totalTransfers":0,
                   "errors":0})" }
        << 1 << QList<qint64> { 4321280, 0, 20000000, 1, 0 } << QStringList { "big.bin" }
        << QList<qint64> { 20000000, 1, 20000000, 1, 0 } << QList<qint64> { 4321280, 0, 20000000, 1, 0 };

    // A folder copy: a.bin (500) done, b.bin half of 400 in flight, c.bin (100) queued when
    // the group went; the next file counted in the new group is c.bin.
    QTest::newRow("the job's next files land in the new group")
        << QStringList { R"({"elapsedTime":5,"bytes":700,"transfers":1,"totalBytes":1000,"totalTransfers":3,
                            "errors":1,"transferring":[{"name":"b.bin","size":400,"bytes":200},
                            {"name":"c.bin","size":100,"bytes":0,"isWaiting":true}]})",
               R"({"elapsedTime":1,"bytes":100,"transfers":1,"totalBytes":100,"totalTransfers":1,
                   "errors":0,"transferring":[]})" }
        << 1 << QList<qint64> { 800, 2, 1000, 3, 1 } << QStringList { "b.bin" } << QList<qint64> { 1000, 3, 1000, 3, 1 }
        << QList<qint64> { 800, 2, 1000, 3, 1 };

    // The engine read the file's progress (32 KB), then its bytes after the next read
    // (64 KB): its total holds that read twice. The total of a single 128 KB file is the
    // file; with a file queued beside it, what the queue holds is the engine's to tell.
    QTest::newRow("a read counted twice in the total")
        << QStringList { R"({"elapsedTime":1.5,"bytes":32768,"transfers":0,"totalBytes":131072,
                            "totalTransfers":1,"errors":0,
                            "transferring":[{"name":"f.bin","size":131072,"bytes":32768}]})",
               R"({"elapsedTime":1.6,"bytes":65536,"transfers":0,"totalBytes":163840,"totalTransfers":1,
                   "errors":0,"transferring":[{"name":"f.bin","size":131072,"bytes":65536}]})" }
        << 0 << QList<qint64> { 65536, 0, 131072, 1, 0 } << QStringList { "f.bin" }
        << QList<qint64> { 65536, 0, 131072, 1, 0 } << QList<qint64> { 65536, 0, 131072, 1, 0 };
    // The other order within one read: the file's progress already holds a read (96 KB)
    // that the job's bytes (64 KB) do not yet: its total is still the file.
    QTest::newRow("a file ahead of the job's bytes")
        << QStringList { R"({"elapsedTime":1.6,"bytes":65536,"transfers":0,"totalBytes":131072,
                            "totalTransfers":1,"errors":0,
                            "transferring":[{"name":"f.bin","size":131072,"bytes":98304}]})" }
        << 0 << QList<qint64> { 65536, 0, 131072, 1, 0 } << QStringList { "f.bin" }
        << QList<qint64> { 65536, 0, 131072, 1, 0 } << QList<qint64> { 65536, 0, 131072, 1, 0 };
    // Read the other way round by the engine itself (a real answer): its total is short by
    // the read the job's bytes lack.
    QTest::newRow("an engine total short of the file")
        << QStringList { R"({"elapsedTime":1.16,"bytes":65536,"transfers":0,"totalBytes":98304,
                            "totalTransfers":1,"errors":0,
                            "transferring":[{"name":"f.bin","size":131072,"bytes":98304}]})" }
        << 0 << QList<qint64> { 65536, 0, 131072, 1, 0 } << QStringList { "f.bin" }
        << QList<qint64> { 65536, 0, 131072, 1, 0 } << QList<qint64> { 65536, 0, 131072, 1, 0 };
    // The engine's list caught the file at 64 KB, its total's reading at 96 KB (a real answer):
    // the total is still the file.
    QTest::newRow("a file listed behind the total's reading")
        << QStringList { R"({"elapsedTime":1.2,"bytes":65536,"transfers":0,"totalBytes":98304,
                            "totalTransfers":1,"errors":0,
                            "transferring":[{"name":"f.bin","size":131072,"bytes":65536}]})" }
        << 0 << QList<qint64> { 65536, 0, 131072, 1, 0 } << QStringList { "f.bin" }
        << QList<qint64> { 65536, 0, 131072, 1, 0 } << QList<qint64> { 65536, 0, 131072, 1, 0 };
    QTest::newRow("a short total behind a queue")
        << QStringList { R"({"elapsedTime":1.16,"bytes":65536,"transfers":0,"totalBytes":229376,
                            "totalTransfers":2,"errors":0,
                            "transferring":[{"name":"f.bin","size":131072,"bytes":98304}]})" }
        << 0 << QList<qint64> { 65536, 0, 262144, 2, 0 } << QStringList { "f.bin" }
        << QList<qint64> { 65536, 0, 262144, 2, 0 } << QList<qint64> { 65536, 0, 262144, 2, 0 };
    QTest::newRow("a queue stays in the total")
        << QStringList { R"({"elapsedTime":1.6,"bytes":65536,"transfers":0,"totalBytes":163840,
                            "totalTransfers":2,"errors":0,
                            "transferring":[{"name":"f.bin","size":131072,"bytes":65536}]})" }
        << 0 << QList<qint64> { 65536, 0, 163840, 2, 0 } << QStringList { "f.bin" }
        << QList<qint64> { 65536, 0, 163840, 2, 0 } << QList<qint64> { 65536, 0, 163840, 2, 0 };
    QTest::newRow("a failed request changes nothing")
        << QStringList { R"({"elapsedTime":4,"bytes":50,"transfers":1,"totalBytes":50,"totalTransfers":1,
                            "errors":0})",
               "{}" }
        << 0 << QList<qint64> { 50, 1, 50, 1, 0 } << QStringList() << QList<qint64> { 50, 1, 50, 1, 0 }
        << QList<qint64> { 50, 1, 50, 1, 0 };

    // The group dropped while its file was ahead of its bytes (96 KB against 64 KB): the
    // file lost in flight counts from what it had.
    QTest::newRow("a life that ended with its file ahead of its bytes")
        << QStringList { R"({"elapsedTime":2.0,"bytes":65536,"transfers":0,"totalBytes":131072,
                            "totalTransfers":1,"errors":0,
                            "transferring":[{"name":"f.bin","size":131072,"bytes":98304}]})",
               R"({"elapsedTime":0.1,"bytes":0,"transfers":0,"totalBytes":0,"totalTransfers":0,"errors":0})" }
        << 1 << QList<qint64> { 98304, 0, 131072, 1, 0 } << QStringList { "f.bin" }
        << QList<qint64> { 131072, 1, 131072, 1, 0 } << QList<qint64> { 98304, 0, 131072, 1, 0 };
    QTest::newRow("an engine that gives no age: a counter going back")
        << QStringList { R"({"bytes":500,"transfers":2,"totalBytes":500,"totalTransfers":2,"errors":0})",
               R"({"bytes":0,"transfers":0,"totalBytes":300,"totalTransfers":1,"errors":0})" }
        << 1 << QList<qint64> { 500, 2, 800, 3, 0 } << QStringList() << QList<qint64> { 500, 2, 800, 3, 0 }
        << QList<qint64> { 500, 2, 800, 3, 0 };

    // Nothing arrived at a destination that refused every file.
    QTest::newRow("a destination that received nothing")
        << QStringList { R"({"elapsedTime":1,"bytes":0,"transfers":0,"totalBytes":1500000000,
                            "totalTransfers":1571,"errors":1571})" }
        << 0 << QList<qint64> { 0, 0, 1500000000, 1571, 1571 } << QStringList()
        << QList<qint64> { 0, 0, 1500000000, 1571, 1571 } << QList<qint64> { 0, 0, 1500000000, 1571, 1571 };
}

void TestJobFigures::figuresOverTheRun()
{
    QFETCH(QStringList, answers);
    JobFigures figures;
    QVERIFY(!figures.answered());
    QCOMPARE(figures.shown(), StatsItem {});
    StatsItem last;
    for (const QString &answer : std::as_const(answers)) {
        last = *StatsItem::fromJson(j(answer.toUtf8().constData()));
        figures.take(last);
    }
    QTEST(figures.endedLives(), "endedLives");
    QTEST(figuresOf(figures.shown()), "shown");
    QTEST(movingNames(figures.shown()), "moving");
    QTEST(figuresOf(figures.atEnd(true)), "succeeded");
    QTEST(figuresOf(figures.atEnd(false)), "failed");
    // The end lists only what the engine itself still shows moving.
    QCOMPARE(movingNames(figures.atEnd(true)), movingNames(last));
}

QTEST_GUILESS_MAIN(TestJobFigures)
#include "tst_job_figures.moc"
