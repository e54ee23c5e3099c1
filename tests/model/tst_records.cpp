/*
 * Qt Test suite that turns JSON answers into the records StatsItem, JobStatus, DiskUsage and
 * TransferredItem and checks the result. Text, either inline or from a stored test file, goes
 * through json::parse into a record's fromJson, which gives back a value or nothing when the
 * answer is refused. A slot whose name has a partner ending in _data runs once per row of that
 * partner, so a new case there is a new row. The slots share no mutable state, so they do not
 * depend on each other's order.
 */
#include "model/disk_usage.h"
#include "model/job_status.h"
#include "model/stats_item.h"
#include "model/transferred_item.h"
#include "util/json.h"

#include <QFile>
#include <QTest>

// Stops the whole run through qFatal when the file cannot be opened. The QVERIFY macros are no use
// here, because on failure they return without a value and this function has to return a Json.
static Json load(const char *name)
{
    // TARNWICK_TEST_DATA_DIR has to expand to a string literal, as it is joined to "/engine/" at
    // compile time.
    QFile f(QStringLiteral(TARNWICK_TEST_DATA_DIR "/engine/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", name);
    return json::parse(f.readAll());
}

static Json j(const char *text)
{
    return json::parse(QByteArray(text));
}

class TestRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void realEngineAnswersDecode();
    void integerFields_data();
    void integerFields();
    void statsEquality();
    void transferringRequiredKeys_data();
    void transferringRequiredKeys();
    void jobStatus_data();
    void jobStatus();
    void diskUsage_data();
    void diskUsage();
    void textForm();
    void jsonRoundTrip();
    void transferTime_data();
    void transferTime();
};

void TestRecords::realEngineAnswersDecode()
{
    // transferring is an optional list, so the lines below reach through it with an arrow; the key
    // has to be present in the running answer.
    const auto running = StatsItem::fromJson(load("stats_running.json"));
    QVERIFY(running);
    QCOMPARE(running->totalTransfers, 3);
    QCOMPARE(running->transferring->size(), 3);
    QCOMPARE(running->transferring->at(0).name, QStringLiteral("f1.bin"));
    QCOMPARE(running->transferring->at(0).size, 200000);
    QVERIFY(!running->transferring->at(0).isWaiting);
    QCOMPARE(running->transferTime, 0.0);

    const auto done = StatsItem::fromJson(load("stats_done.json"));
    QVERIFY(done);
    QVERIFY(!done->transferring); // the engine drops the key once nothing moves

    const auto ok = JobStatus::fromJson(load("status_done.json"));
    QVERIFY(ok);
    // finished can also be unset, as the text form below shows with "finished: null", so this
    // check needs the key to be present as well as true.
    QCOMPARE(ok->finished, true);
    QCOMPARE(ok->success, true);
    QCOMPARE(ok->group, QStringLiteral("job/2"));
    const auto failed = JobStatus::fromJson(load("status_failed.json"));
    QCOMPARE(failed->success, false);
    QCOMPARE(failed->error, QStringLiteral("directory not found"));
    QVERIFY(failed->duration);
    // Both bounds are strict, so a duration left at 0 would not pass.
    QVERIFY(*failed->duration > 0 && *failed->duration < 1);

    const Json transferred = load("transferred.json");
    // The text keeps whole seconds, so 00:00:01 means each entry lasted at least one second and
    // less than two.
    for (const auto &element : transferred["transferred"]) {
        const auto item = TransferredItem::fromJson(element);
        QVERIFY(item);
        QCOMPARE(item->getTransferTime(), QStringLiteral("00:00:01"));
    }
}

// Rows of an answer and the value expected in bytes. Fractions are cut towards zero, and large
// integers must not lose digits on the way.
void TestRecords::integerFields_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("integer") << QByteArray(R"({"bytes":100})") << qint64(100);
    QTest::newRow("100.0 is 100") << QByteArray(R"({"bytes":100.0})") << qint64(100);
    QTest::newRow("99.9 truncates to 99") << QByteArray(R"({"bytes":99.9})") << qint64(99);
    // Tells truncation from rounding down: a floor would give -1 here, and -3 in the next row.
    QTest::newRow("-0.5 truncates to 0") << QByteArray(R"({"bytes":-0.5})") << qint64(0);
    QTest::newRow("-2.9 truncates to -2") << QByteArray(R"({"bytes":-2.9})") << qint64(-2);
    // 2^53+1 is the first positive integer a double cannot hold. A reader that went through double
    // would give 9007199254740992.
    QTest::newRow("2^53+1 stays exact") << QByteArray(R"({"bytes":9007199254740993})") << qint64(9007199254740993LL);
    // As a double this value rounds up to 2^63, which is one past the qint64 range, so it too has
    // to stay an integer throughout.
    QTest::newRow("int64 max") << QByteArray(R"({"bytes":9223372036854775807})") << std::numeric_limits<qint64>::max();
}

// The answers hold bytes alone, so this also relies on the other StatsItem keys being optional.
void TestRecords::integerFields()
{
    QFETCH(QByteArray, answer);
    QFETCH(qint64, bytes);
    const auto stats = StatsItem::fromJson(json::parse(answer));
    QVERIFY(stats);
    QCOMPARE(*stats->bytes, bytes);
}

// Covers three rules of StatsItem: how numbers and missing keys are decoded, when two records are
// equal, and which answers are refused.
void TestRecords::statsEquality()
{
    const auto a = StatsItem::fromJson(j(R"({"bytes":100.0,"speed":5,"transferring":[]})"));
    QVERIFY(a);
    // Number kinds convert both ways: 100.0 becomes the integer 100, and the integer 5 becomes the
    // double 5.0.
    QCOMPARE(*a->bytes, 100);
    QCOMPARE(*a->speed, 5.0);
    // An empty list counts as present, which is different from a missing key.
    QVERIFY(a->transferring && a->transferring->isEmpty());
    QVERIFY(!a->eta && !a->checks && !a->errors);

    // An explicit null reads the same as a missing key, so the records must be equal and, by the
    // contract of qHash, hash alike.
    QCOMPARE(*StatsItem::fromJson(j(R"({"eta":null})")), *StatsItem::fromJson(j("{}")));
    QCOMPARE(qHash(*StatsItem::fromJson(j(R"({"eta":null})"))), qHash(*StatsItem::fromJson(j("{}"))));
    QVERIFY(!(*StatsItem::fromJson(j(R"({"transferring":[]})")) == *StatsItem::fromJson(j("{}"))));

    // The error text is an optional second argument. When it is passed, it names the key that was
    // refused.
    QString error;
    QVERIFY(!StatsItem::fromJson(j(R"({"bytes":"12"})"), &error));
    QVERIFY(error.contains(QLatin1String("bytes")));
    QVERIFY(!StatsItem::fromJson(j(R"({"fatalError":1})")));
    // One entry that is not an object refuses the whole record; the bad entry is not skipped.
    QVERIFY(!StatsItem::fromJson(j(R"({"transferring":[1]})")));
    QVERIFY(!StatsItem::fromJson(j(R"({"transferring":{}})")));
    // A fraction may be cut, but 1e300 does not fit in 64 bits at all. Converting such a double to
    // an integer is undefined in C++, so the value has to be refused before the cast.
    QVERIFY(!StatsItem::fromJson(j(R"({"bytes":1e300})")));
    QVERIFY(!StatsItem::fromJson(j("[]")));
}

// An entry needs name and size, and a null size counts as missing. isWaiting may be absent or null
// and then reads as false. In rows that do not decode, the isWaiting column is not looked at.
void TestRecords::transferringRequiredKeys_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<bool>("isWaiting");
    QTest::newRow("without isWaiting") << QByteArray(R"({"name":"a","size":1})") << true << false;
    QTest::newRow("isWaiting null") << QByteArray(R"({"name":"a","size":1,"isWaiting":null})") << true << false;
    QTest::newRow("isWaiting true") << QByteArray(R"({"name":"a","size":1,"isWaiting":true})") << true << true;
    QTest::newRow("no size") << QByteArray(R"({"name":"a"})") << false << false;
    QTest::newRow("size null") << QByteArray(R"({"name":"a","size":null})") << false << false;
    QTest::newRow("no name") << QByteArray(R"({"size":1})") << false << false;
    // The one row with a percentage; 99.9 is cut to 99, as the test body expects.
    QTest::newRow("percentage 99.9") << QByteArray(R"({"name":"a","size":1,"percentage":99.9})") << true << false;
}

void TestRecords::transferringRequiredKeys()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, decodes);
    QFETCH(bool, isWaiting);
    // Wraps the entry in a one-element list, so it is decoded by way of StatsItem and a bad entry
    // shows up as a refused record. Json::array makes the list explicit, while the outer braces
    // build the object.
    const Json answer = Json { { "transferring", Json::array({ json::parse(entry) }) } };
    const auto stats = StatsItem::fromJson(answer);
    QCOMPARE(bool(stats), decodes);
    if (stats) {
        QCOMPARE(stats->transferring->first().isWaiting, isWaiting);
        // The constant 99 belongs to the percentage row above. Another row with a percentage would
        // need its own column.
        if (stats->transferring->first().percentage)
            QCOMPARE(*stats->transferring->first().percentage, 99);
    }
}

// id is the one key these rows show to be required. Unknown keys are ignored, null output counts
// as absent, and text is not converted to a flag. The id column is 0, and unused, where decoding
// fails.
void TestRecords::jobStatus_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<qint64>("id");
    QTest::newRow("id 12.0") << QByteArray(R"({"id":12.0,"extra":"ignored"})") << true << qint64(12);
    QTest::newRow("no id") << QByteArray(R"({"finished":true})") << false << qint64(0);
    QTest::newRow("output must be an object") << QByteArray(R"({"id":1,"output":[1]})") << false << qint64(0);
    QTest::newRow("output null is absent") << QByteArray(R"({"id":1,"output":null})") << true << qint64(1);
    QTest::newRow("finished as text") << QByteArray(R"({"id":1,"finished":"true"})") << false << qint64(0);
}

void TestRecords::jobStatus()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, decodes);
    QFETCH(qint64, id);
    const auto status = JobStatus::fromJson(json::parse(answer));
    QCOMPARE(bool(status), decodes);
    if (status)
        QCOMPARE(status->id, id);
}

// Stricter than StatsItem: a Free of 1.5 is refused here, while 99.9 in bytes is cut to 99. Both
// dir and info are required.
void TestRecords::diskUsage_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("Free 0") << QByteArray(R"({"dir":"C:","info":{"Free":0}})") << true;
    QTest::newRow("Free 1.5 fails") << QByteArray(R"({"dir":"C:","info":{"Free":1.5}})") << false;
    QTest::newRow("Free as text fails") << QByteArray(R"({"dir":"C:","info":{"Free":"1"}})") << false;
    QTest::newRow("no info") << QByteArray(R"({"dir":"C:"})") << false;
    QTest::newRow("no dir") << QByteArray(R"({"info":{}})") << false;
}

void TestRecords::diskUsage()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, decodes);
    const auto usage = DiskUsage::fromJson(json::parse(answer));
    QCOMPARE(bool(usage), decodes);
    // The expected size and value are fixed, so they fit the single accepted row, "Free 0". A
    // further accepted row would need columns for them.
    if (usage) {
        QCOMPARE(usage->info.size(), 1);
        QCOMPARE(usage->info.value(QStringLiteral("Free")), 0);
    }
}

void TestRecords::textForm()
{
    // Pins the complete text, including field order: unset fields are written as null instead of
    // being left out.
    QCOMPARE(JobStatus::fromJson(j(R"({"id":7})"))->toString(),
        QStringLiteral("JobStatus(id: 7, startTime: null, endTime: null, finished: null, success: null, "
                       "error: null, group: null, duration: null, output: null)"));
    const auto t = TransferredItem::fromJson(j(R"({"name":"a","started_at":"x"})"));
    QVERIFY(t->toString().contains(QLatin1String("started_at: x, completed_at: null")));
    // A whole double keeps its ".0" in the text, so the integer 5 in the answer comes out as 5.0.
    QVERIFY(StatsItem::fromJson(j(R"({"speed":5})"))->toString().contains(QLatin1String("speed: 5.0")));
}

// Reads a stored answer, writes it and reads it again. Unset fields are written as null, and the
// result still compares equal because null and a missing key decode alike.
void TestRecords::jsonRoundTrip()
{
    const Json answer = load("stats_running.json");
    const auto stats = StatsItem::fromJson(answer);
    const Json written = stats->toJson();
    QVERIFY(written["eta"].is_number_integer());
    QVERIFY(written["serverSideCopies"].is_null());
    QCOMPARE(*StatsItem::fromJson(written), *stats);
    // Declaration order, which is also the engine's.
    QCOMPARE(written.begin().key(), std::string("bytes"));
    // Stepping back from end() gives the last key. Just the two ends of the order are pinned here,
    // not the keys between them.
    QCOMPARE((--written.end()).key(), std::string("transfers"));
}

// Rows of start, end and expected text as hours, minutes and seconds. The difference is taken
// first and then cut to whole seconds.
void TestRecords::transferTime_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("text");
    // From 0.9 s to 2.1 s is 1.2 s, so the text says 1. Dropping the fractions before subtracting
    // would give 2.
    QTest::newRow("fractions count to the microsecond") << "2024-05-01T10:00:00.900000000Z"
                                                        << "2024-05-01T10:00:02.100000000Z"
                                                        << "00:00:01";
    // The span is 1.9999998 s. Rounding the end to microseconds would turn it into 2.000000 and
    // show 2, so the extra digits have to be cut.
    QTest::newRow("nine digits are not rounded up") << "2024-05-01T10:00:00.0000001Z"
                                                    << "2024-05-01T10:00:01.9999999Z"
                                                    << "00:00:01";
    QTest::newRow("across midnight") << "2024-05-01T23:59:30Z"
                                     << "2024-05-02T00:00:40Z"
                                     << "00:01:10";
    QTest::newRow("same instant") << "2024-05-01T10:00:00Z"
                                  << "2024-05-01T10:00:00Z"
                                  << "00:00:00";
    // 12:00 at +02:00 is 10:00 in UTC, which leaves 5 seconds.
    QTest::newRow("zone offsets honoured") << "2024-05-01T12:00:00+02:00"
                                           << "2024-05-01T10:00:05Z"
                                           << "00:00:05";
    // 3725.9 s is 3600 + 120 + 5.9, hence 01:02:05.
    QTest::newRow("3725.9 s") << "2024-05-01T00:00:00Z"
                              << "2024-05-01T01:02:05.9Z"
                              << "01:02:05";
    // Four days and four hours are 96 + 4 = 100 hours, so the hour field may grow past two digits.
    QTest::newRow("hours are not wrapped") << "2024-05-01T00:00:00Z"
                                           << "2024-05-05T04:00:00Z"
                                           << "100:00:00";
    QTest::newRow("no date-time gives empty text") << "soon"
                                                   << "2024-05-01T00:00:00Z"
                                                   << "";
}

void TestRecords::transferTime()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, text);
    // Filled in by hand instead of through fromJson, so getTransferTime is tested on its own and
    // reads the two texts as they stand.
    TransferredItem item;
    item.started_at = start;
    item.completed_at = end;
    QCOMPARE(item.getTransferTime(), text);
}

// Builds a main with a QCoreApplication, so the tests need no display. The .moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
