/*
 * Tests FileItem as a record and the decoding of a listing answer into a list of such items. The
 * two decoders report failure differently: fromJson returns a null pointer and fills an error
 * text, while decodeFileItemList throws DecodeError for the whole answer. Most input comes from
 * one entry template, so a test varies just the part it is about. Since pointers compare by
 * identity, tests that care about content compare single fields or the result of toJson.
 */
#include "model/file_item.h"
#include "util/json.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

// Both decoders of an entry (the record's own JSON form and the fast listing decoder)
// must agree on what they accept.
class TestFileItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryDecoding_data();
    void entryDecoding();
    void listingShapes_data();
    void listingShapes();
    void bigListOnSeveralThreads();
    void answersDecodedAtOnceAndInTurn();
    void equalityIsIdentity();
    void jsonRoundTripKeepsParentChain();
    void textForm();
    void errorItem();
};

// The placeholder for extra keys follows the IsDir value directly, so the text put there must
// bring its own leading comma.
static const QByteArray kEntry = R"({"Path":"a/b.txt","Name":"b.txt","Size":%SIZE%,"MimeType":"text/plain",)"
                                 R"("ModTime":"2026-01-02T03:04:05.123456789Z","IsDir":%DIR%%EXTRA%})";

// The arguments are raw JSON text, which lets a row pass a wrong type: a string has to include its
// quotes.
static QByteArray entry(const QByteArray &size, const QByteArray &isDir, const QByteArray &extra = {})
{
    QByteArray e = kEntry;
    return e.replace("%SIZE%", size).replace("%DIR%", isDir).replace("%EXTRA%", extra);
}

// In rows that must fail, the size and the ID are mere fillers, because the test returns before it
// reads them.
void TestFileItem::entryDecoding_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("id"); // "<unset>" when absent

    QTest::newRow("plain") << entry("3", "false") << true << qint64(3) << "<unset>";
    QTest::newRow("size 12.0") << entry("12.0", "false") << true << qint64(12) << "<unset>";
    // A fraction is cut off, not rounded, and does not make the entry fail.
    QTest::newRow("size 12.9") << entry("12.9", "false") << true << qint64(12) << "<unset>";
    QTest::newRow("size -1 folder") << entry("-1", "true") << true << qint64(-1) << "<unset>";
    QTest::newRow("with ID") << entry("1", "false", R"(,"ID":"xyz")") << true << qint64(1) << "xyz";
    // For an optional key null means the same as absent, whereas null for the required Name fails
    // the entry further down.
    QTest::newRow("null ID") << entry("1", "false", R"(,"ID":null)") << true << qint64(1) << "<unset>";
    QTest::newRow("unknown key ignored") << entry("1", "false", R"(,"Hash":{"md5":"x"})") << true << qint64(1)
                                         << "<unset>";
    QTest::newRow("IsDir text") << entry("1", R"("true")") << false << qint64(0) << "";
    QTest::newRow("Size text") << entry(R"("1")", "false") << false << qint64(0) << "";
    QTest::newRow("Size too big") << entry("1e300", "false") << false << qint64(0) << "";
    // The number is 2^64 - 1, which fits an unsigned 64-bit integer but not qint64. It must be
    // refused and not wrap around to -1.
    QTest::newRow("Size 2^64") << entry("18446744073709551615", "false") << false << qint64(0) << "";
    QTest::newRow("Name null") << QByteArray(
        R"({"Path":"p","Name":null,"Size":1,"MimeType":"m","ModTime":"t","IsDir":false})")
                               << false << qint64(0) << "";
    QTest::newRow("IsDir missing") << QByteArray(R"({"Path":"p","Name":"n","Size":1,"MimeType":"m","ModTime":"t"})")
                                   << false << qint64(0) << "";
    // An optional key may be absent, but when present it needs the right type. The wrong one is
    // not ignored.
    QTest::newRow("Dirty text") << entry("1", "false", R"(,"Dirty":"yes")") << false << qint64(0) << "";
    QTest::newRow("not an object") << QByteArray("[1]") << false << qint64(0) << "";
}

void TestFileItem::entryDecoding()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(qint64, size);
    QFETCH(QString, id);

    QString error;
    const FileItemPtr viaRecord = FileItem::fromJson(json::parse(text), &error);
    // Stays null when the decoder throws, so both ways signal failure by a null pointer and can be
    // compared with the same expected flag.
    FileItemPtr viaListing;
    try {
        // The entry is wrapped into an answer with one element, since this decoder accepts only
        // whole listings.
        const FileItemList list = decodeFileItemList("{\"list\":[" + text + "]}");
        QCOMPARE(list.size(), 1);
        viaListing = list.first();
    } catch (const DecodeError &) {
    }
    QCOMPARE(bool(viaRecord), ok);
    QCOMPARE(bool(viaListing), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    for (const FileItemPtr &item : { viaRecord, viaListing }) {
        QCOMPARE(item->Size, size);
        QCOMPARE(item->ID.value_or(QStringLiteral("<unset>")), id);
        QCOMPARE(item->Path, QStringLiteral("a/b.txt"));
        // The time is kept as the text that came in, including the nanoseconds, which a QDateTime
        // would lose.
        QCOMPARE(item->ModTime.toString(), QStringLiteral("2026-01-02T03:04:05.123456789Z"));
    }
}

void TestFileItem::listingShapes_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("count"); // -1: a decoding failure

    QTest::newRow("empty list") << QByteArray(R"({"list":[]})") << 0;
    QTest::newRow("two entries") << QByteArray("{\"list\":[" + entry("1", "false") + "," + entry("2", "true") + "]}")
                                 << 2;
    // An answer without a list is an error and must not pass for an empty folder.
    QTest::newRow("list missing") << QByteArray(R"({"other":1})") << -1;
    QTest::newRow("list null") << QByteArray(R"({"list":null})") << -1;
    QTest::newRow("list object") << QByteArray(R"({"list":{}})") << -1;
    // The first entry is valid, but the bare 3 is no object, and no partial list is returned.
    QTest::newRow("one bad entry") << QByteArray("{\"list\":[" + entry("1", "false") + ",3]}") << -1;
    QTest::newRow("truncated") << QByteArray("{\"list\":[" + entry("1", "false")) << -1;
    QTest::newRow("no JSON") << QByteArray("Unauthorized") << -1;
    QTest::newRow("empty text") << QByteArray() << -1;
}

void TestFileItem::listingShapes()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, count);
    try {
        // For rows with -1 this line must throw. If the decoding succeeded, no size could equal -1
        // and the comparison would fail.
        QCOMPARE(decodeFileItemList(answer).size(), count);
    } catch (const DecodeError &e) {
        QVERIFY2(count == -1, qPrintable(e.text()));
    }
}

// Split over threads, the list keeps the engine's order, and one bad entry anywhere still
// fails the whole answer.
void TestFileItem::bigListOnSeveralThreads()
{
    // The text stays without its closing brackets so that the checks below can append different
    // ends to it.
    QByteArray answer = "{\"list\":[";
    for (int i = 0; i < 70000; ++i) {
        if (i)
            answer += ',';
        answer += entry(QByteArray::number(i), "false");
    }
    const FileItemList items = decodeFileItemList(answer + "]}", 4);
    QCOMPARE(items.size(), 70000);
    // Each size equals the index at which the entry was written, so parts joined in the wrong
    // order show up here.
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(items[i]->Size, qint64(i));
    // One shared text for the listing, whichever thread built the item.
    QCOMPARE(items[1]->MimeType.text().constData(), items.last()->MimeType.text().constData());

    QVERIFY_THROWS_EXCEPTION(DecodeError, decodeFileItemList(answer + ",{\"Name\":1}]}", 4));
    QByteArray badInFirstPart = answer;
    // The number 0 is not accepted for a bool. QByteArray::replace changes every occurrence, so
    // entries throughout the answer are affected.
    badInFirstPart.replace(R"("IsDir":false)", R"("IsDir":0)");
    QVERIFY_THROWS_EXCEPTION(DecodeError, decodeFileItemList(badInFirstPart + "]}", 4));
}

// The decoding keeps a parser between answers: answers decoded at the same time each get
// their own, and a small answer after a big one holds nothing of the big one.
void TestFileItem::answersDecodedAtOnceAndInTurn()
{
    // The sizes run from first to first + count - 1, so answerOf(2, 7) holds the sizes 7 and 8.
    const auto answerOf = [](int count, int first) {
        QByteArray answer = "{\"list\":[";
        for (int i = 0; i < count; ++i)
            answer += (i ? "," : "") + entry(QByteArray::number(first + i), "false");
        return answer + "]}";
    };
    std::vector<std::thread> threads;
    // A failing QCOMPARE inside a thread would only leave the lambda, so the threads count their
    // mismatches and the test checks the sum after joining them.
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t) {
        // The loop variable is captured by value because it changes while the threads run. The
        // references stay valid because the threads are joined before the function ends.
        threads.emplace_back([&, t] {
            // Counts of 500, 3500, 6500 and 9500 with starts a million apart give each thread
            // sizes of its own, so items from another thread's answer are noticed. For t = 2 the
            // sizes run from 2000000 to 2006499.
            const int count = 500 + 3000 * t;
            const QByteArray answer = answerOf(count, 1000000 * t);
            for (int round = 0; round < 20; ++round) {
                const FileItemList items = decodeFileItemList(answer);
                // The count is tested first, so the first and last items are read only from a list
                // of the expected length.
                if (items.size() != count || items.constFirst()->Size != 1000000 * t
                    || items.constLast()->Size != 1000000 * t + count - 1)
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(wrong.load(), 0);

    QCOMPARE(decodeFileItemList(answerOf(20000, 0)).size(), 20000);
    const FileItemList small = decodeFileItemList(answerOf(2, 7));
    QCOMPARE(small.size(), 2);
    QCOMPARE(small.constLast()->Size, 8);
    // A failed decoding must leave nothing behind that disturbs the next answer, which is why a
    // good one follows.
    QVERIFY_THROWS_EXCEPTION(DecodeError, decodeFileItemList("{\"list\":["));
    QCOMPARE(decodeFileItemList(answerOf(3, 0)).size(), 3);
}

void TestFileItem::equalityIsIdentity()
{
    const Json j = json::parse(entry("1", "false"));
    const FileItemPtr a = FileItem::fromJson(j);
    const FileItemPtr b = FileItem::fromJson(j);
    QVERIFY(a != b);
    QVERIFY(a == a);
    // Two items decoded from the same JSON are different objects, so equal content has to be
    // established through toJson.
    QVERIFY(a->toJson() == b->toJson());
}

void TestFileItem::jsonRoundTripKeepsParentChain()
{
    // The root has a display name so that the decoded parent can be recognised by a value the
    // child does not have.
    const FileItemPtr root = FileItem::create(QString(), true, QString(), QString(), QStringLiteral("/"), QString(), -1,
        QStringLiteral("docs"), nullptr, std::nullopt, QStringLiteral("Docs"));
    const FileItemPtr child = FileItem::create(std::nullopt, false, QStringLiteral("text/plain"), QStringLiteral("t"),
        QStringLiteral("a"), QStringLiteral("a"), 5, QStringLiteral("docs"), root, true);
    const Json encoded = child->toJson();
    QStringList keys;
    for (auto it = encoded.begin(); it != encoded.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys,
        QStringList({ "ID", "IsDir", "MimeType", "ModTime", "Name", "Path", "Size", "Remote", "Parent", "Dirty",
            "DisplayName" }));
    // An unset ID is written as a null and not left out, so the encoded object keeps its full set
    // of keys.
    QVERIFY(encoded["ID"].is_null());
    const FileItemPtr decoded = FileItem::fromJson(encoded);
    QVERIFY(decoded && decoded->Parent);
    QCOMPARE(decoded->Parent->DisplayName, std::optional<QString>(QStringLiteral("Docs")));
    QCOMPARE(decoded->Dirty, std::optional<bool>(true));
    // Encoding the decoded item again covers the remaining fields, those of the nested parent
    // included.
    QVERIFY(decoded->toJson() == encoded);
}

void TestFileItem::textForm()
{
    // The arguments after the size are left at their defaults, and each of these unset values is
    // printed as null.
    const FileItemPtr item = FileItem::create(QStringLiteral("i"), false, QStringLiteral("m"), QStringLiteral("t"),
        QStringLiteral("n"), QStringLiteral("p"), 7);
    QCOMPARE(item->toString(),
        QStringLiteral("FileItem(ID: i, IsDir: false, MimeType: m, ModTime: t, Name: n, Path: p, "
                       "Size: 7, Remote: null, Parent: null, Dirty: null, DisplayName: null)"));
}

void TestFileItem::errorItem()
{
    // Every call gives the same object. Code that looks for the error item must compare pointers,
    // since an ordinary entry can have the same fields.
    const FileItemPtr &error = kErrorFileItem();
    QVERIFY(error == kErrorFileItem());
    QCOMPARE(error->Name, QStringLiteral("Error"));
    QCOMPARE(error->Size, qint64(-1));
    QCOMPARE(error->Dirty, std::optional<bool>(false));
    QVERIFY(!error->IsDir && !error->ID && !error->Remote && !error->Parent && !error->DisplayName);
    QVERIFY(error->Path.isEmpty() && error->MimeType.isEmpty() && error->ModTime.isEmpty());
    // An item with the same fields is still not the error item.
    const FileItemPtr lookalike = FileItem::fromJson(error->toJson());
    QVERIFY(lookalike && lookalike != error);
}

QTEST_GUILESS_MAIN(TestFileItem)
#include "tst_file_item.moc"
