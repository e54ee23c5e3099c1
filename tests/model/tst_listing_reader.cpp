/*
 * Feeds the same JSON answers to ListingReader and to the tree reader and requires equal items or
 * an equal refusal from both. A data row pairs an answer with the number of items it must give, or
 * -1 for a refusal. Many rows go through entry and answerOf, which append keys to one complete
 * entry, so a repeated key takes the place of the basic value. The other tests use ListingReader
 * alone: one changes a Path and a Name that share memory, one counts entries against the limit.
 * Each test builds its own answers and readers, so none depends on another having run.
 */
#include "../../fuzz/listing_result.h"
#include "../../fuzz/tree_listing_reader.h"
#include "model/listing_reader.h"

#include <QTest>

// The answer's reader against the tree reader it replaced: the same items or the same
// refusal for the answers where a hand-written JSON reader goes wrong (escapes, numbers
// at their limits, nesting, repeated keys, bytes after the end), and the texts an item
// shares stay its own when one of them changes.
class TestListingReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row
    // added there, so the two names must change together.
    void sameAsTreeReader_data();
    void sameAsTreeReader();
    void sharedTextsStayApart();
    void entryLimit();
};

namespace
{

QByteArray entry(const QByteArray &fields)
{
    // The object stays open until the last brace so that more fields can follow. Without fields
    // the comma goes too, because a trailing comma would get the answer refused.
    return R"({"Path":"d/n","Name":"n","Size":1,"MimeType":"text/plain","ModTime":"2026-01-02T03:04:05Z","IsDir":false)"
        + (fields.isEmpty() ? QByteArray() : "," + fields) + "}";
}

QByteArray answerOf(const QByteArray &fields)
{
    return R"({"list":[)" + entry(fields) + "]}";
}

QByteArray nested(int depth)
{
    // A depth of 2 gives [[]]: balanced brackets with nothing inside, so depth is the only thing
    // such a row tests.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

void TestListingReader::sameAsTreeReader_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("count"); // -1: refused

    // The engine's own layout: indented with tabs, keys in its order.
    QTest::newRow("engine layout") << QByteArray("{\n\t\"list\": [\n\t\t{\n\t\t\t\"Path\": \"big/a b.txt\",\n"
                                                 "\t\t\t\"Name\": \"a b.txt\",\n\t\t\t\"Size\": 12,\n"
                                                 "\t\t\t\"MimeType\": \"text/plain; charset=utf-8\",\n"
                                                 "\t\t\t\"ModTime\": \"2026-12-17T13:11:58.123456789+01:00\",\n"
                                                 "\t\t\t\"IsDir\": false\n\t\t}\n\t]\n}\n")
                                   << 1;
    QTest::newRow("empty list") << QByteArray(R"({"list":[]})") << 0;
    // "other" is not the tail of "x", so this Name cannot be read out of the Path's characters and
    // needs its own.
    QTest::newRow("name not the end of its path")
        << QByteArray(R"({"list":[{"Path":"x","Name":"other","Size":0,"MimeType":"","ModTime":"","IsDir":true}]})")
        << 1;
    // In a raw literal the backslashes reach the reader as they stand, so it is the JSON escapes
    // that are tested and not those of C++.
    QTest::newRow("escapes") << answerOf(R"("Name":"a\"\\\/\b\f\n\r\t\u00e9","Path":"d/a\"\\\/\b\f\n\r\t\u00e9")") << 1;
    QTest::newRow("surrogate pair") << answerOf(R"("Name":"\ud83d\ude00","Path":"\ud83d\ude00")") << 1;
    // An ordinary literal here, since the bytes themselves must be in the answer: four bytes of
    // UTF-8 that become two UTF-16 units.
    QTest::newRow("raw four-byte character")
        << answerOf("\"Name\":\"\xF0\x9F\x98\x80\",\"Path\":\"d/\xF0\x9F\x98\x80\"") << 1;
    QTest::newRow("NUL escaped") << answerOf(R"("Name":"a\u0000b")") << 1;
    // Kept as part of the name (the reader before dropped it, and listed another file).
    QTest::newRow("leading byte order mark") << answerOf(R"("Name":"\ufeffx","Path":"\ufeffx","ID":"\ufeff")") << 1;
    QTest::newRow("lone low surrogate") << answerOf(R"("Name":"\udc00")") << -1;
    QTest::newRow("high surrogate alone") << answerOf(R"("Name":"\ud800x")") << -1;
    // The second escape is valid by itself, but U+0041 is no low surrogate and cannot complete the
    // pair.
    QTest::newRow("high surrogate, then no low one") << answerOf(R"("Name":"\ud800\u0041")") << -1;
    QTest::newRow("bad hex") << answerOf(R"("Name":"\u00g0")") << -1;
    QTest::newRow("unknown escape") << answerOf(R"("Name":"\x")") << -1;
    // Here \t is a real tab byte inside the JSON string, where control characters must be escaped.
    QTest::newRow("raw control character") << answerOf("\"Name\":\"a\tb\"") << -1;
    // C3 opens a two-byte sequence, and 28 is not a continuation byte.
    QTest::newRow("invalid UTF-8") << answerOf("\"Name\":\"\xC3\x28\"") << -1;
    // A value nobody reads must still be well formed; skipping a key does not mean skipping its
    // checks.
    QTest::newRow("invalid UTF-8 in an unread key") << answerOf("\"X\":\"\xFF\"") << -1;
    QTest::newRow("size 12.9") << answerOf(R"("Size":12.9)") << 1;
    QTest::newRow("size -0") << answerOf(R"("Size":-0)") << 1;
    QTest::newRow("size 1e3") << answerOf(R"("Size":1E+3)") << 1;
    // 1e-400 underflows to zero as a double and is accepted, while 1e400 in the next row overflows
    // to infinity and is refused.
    QTest::newRow("size too small to tell from zero") << answerOf(R"("Size":1e-400)") << 1;
    QTest::newRow("size infinite") << answerOf(R"("Size":1e400)") << -1;
    // 1e19 is finite but above the largest signed 64-bit value, about 9.22e18, so it has no Size
    // to become.
    QTest::newRow("size beyond 64 bits as a double") << answerOf(R"("Size":1e19)") << -1;
    QTest::newRow("size smallest integer") << answerOf(R"("Size":-9223372036854775808)") << 1;
    QTest::newRow("size below the smallest") << answerOf(R"("Size":-9223372036854775809)") << -1;
    // This is 2^64 - 1: too large for the signed Size, yet accepted two lines of rows further on
    // under a key that is not read. One more, 2^64, is refused even there.
    QTest::newRow("size unsigned only") << answerOf(R"("Size":18446744073709551615)") << -1;
    QTest::newRow("unsigned number in an unread key") << answerOf(R"("X":18446744073709551615)") << 1;
    QTest::newRow("number past 64 bits in an unread key") << answerOf(R"("X":18446744073709551616)") << -1;
    QTest::newRow("long fraction in an unread key")
        << answerOf(R"("X":3.1415926535897932384626433832795028841971693993751)") << 1;
    QTest::newRow("leading zero") << answerOf(R"("X":01)") << -1;
    QTest::newRow("point without digits") << answerOf(R"("X":1.)") << -1;
    QTest::newRow("exponent without digits") << answerOf(R"("X":1e)") << -1;
    QTest::newRow("minus alone") << answerOf(R"("X":-)") << -1;
    QTest::newRow("number run into a string") << answerOf(R"("X":[1"a"])") << -1;
    QTest::newRow("literal run on") << answerOf(R"("X":truex)") << -1;
    QTest::newRow("literal cut") << answerOf(R"("X":nul)") << -1;
    // The string "]}" holds closing brackets that must not end the array or object around it.
    QTest::newRow("nested values in an unread key")
        << answerOf(R"("X":{"a":[1,{"b":"]}"},null,true,false,-1.5e-3],"c":{}})") << 1;
    // The root object, the list and the entry are three levels already, so 1021 more make 1024,
    // the deepest nesting accepted; 1022 make 1025.
    QTest::newRow("nesting at the limit") << answerOf("\"X\":" + nested(1021)) << 1;
    QTest::newRow("nesting past the limit") << answerOf("\"X\":" + nested(1022)) << -1;
    QTest::newRow("repeated Path: the last counts") << answerOf(R"("Path":"e/n")") << 1;
    QTest::newRow("repeated list: the last counts")
        << QByteArray(R"({"list":[],"list":[)" + entry({}) + "," + entry({}) + "]}") << 2;
    // The later list does not make up for the earlier one: a value of the wrong type refuses the
    // answer even if a good one follows.
    QTest::newRow("a list that is no array before one that is")
        << QByteArray(R"({"list":3,"list":[)" + entry({}) + "]}") << -1;
    QTest::newRow("escaped key") << QByteArray(R"({"l\u0069st":[)" + entry(R"("N\u0061me":"m")") + "]}") << 1;
    // The Parent object carries the same keys as the entry around it, so its values must not end
    // up in the entry. It also has a Parent of its own, which is null.
    QTest::newRow("parent with texts of its own")
        << answerOf(R"("Parent":{"Path":"up","Name":"up","Size":-1,"MimeType":"x","ModTime":"t","IsDir":true,)"
                    R"("Parent":null},"ID":"id","Remote":null,"Dirty":true,"DisplayName":"shown")")
        << 1;
    QTest::newRow("parent not an object") << answerOf(R"("Parent":3)") << -1;
    // Null passes for Dirty, but the rows below refuse it for Size and Path.
    QTest::newRow("dirty null") << answerOf(R"("Dirty":null)") << 1;
    QTest::newRow("size null") << answerOf(R"("Size":null)") << -1;
    QTest::newRow("path null") << answerOf(R"("Path":null)") << -1;
    QTest::newRow("name a number") << answerOf(R"("Name":5)") << -1;
    QTest::newRow("IsDir a number") << answerOf(R"("IsDir":0)") << -1;
    QTest::newRow("ModTime missing") << QByteArray(
        R"({"list":[{"Path":"p","Name":"p","Size":1,"MimeType":"m","IsDir":false}]})")
                                     << -1;
    // The good entry in front does not save the answer; there is no partial result.
    QTest::newRow("an entry no object") << QByteArray(R"({"list":[)" + entry({}) + ",[]]}") << -1;
    QTest::newRow("root an array") << QByteArray(R"([{"list":[]}])") << -1;
    QTest::newRow("white space after the end") << QByteArray("{\"list\":[]} \n\t\r") << 0;
    QTest::newRow("bytes after the end") << QByteArray(R"({"list":[]}x)") << -1;
    QTest::newRow("a second document") << QByteArray(R"({"list":[]}{})") << -1;
    // Without its last byte the entry never closes, and neither do the list and the root.
    QTest::newRow("cut short") << QByteArray(R"({"list":[)" + entry({}).chopped(1)) << -1;
    QTest::newRow("trailing comma") << QByteArray(R"({"list":[)" + entry({}) + ",]}") << -1;
    QTest::newRow("missing colon") << QByteArray(R"({"list" []})") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("spaces only") << QByteArray("  ") << -1;
}

void TestListingReader::sameAsTreeReader()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, count);
    // Each reader runs inside a callable given to ListingResult::of, so that a refusal comes back
    // as a flag to compare instead of ending the test.
    const ListingResult reference = ListingResult::of([&] { return treeListing::decodeWithTree(answer); });
    const ListingResult read = ListingResult::of([&] { return ListingReader().read(answer); });
    QCOMPARE(reference.refused, count < 0); // the case itself is what the tree reader did
    QCOMPARE(read.refused, reference.refused);
    QCOMPARE(read.items, reference.items);
    // For a refused answer count is -1, which is no size to compare with.
    if (count >= 0)
        QCOMPARE(read.items.size(), count);
    // Comparing the two readers would also pass if both dropped the mark, so the expected name is
    // spelled out for this row.
    if (QTest::currentDataTag() == QByteArrayLiteral("leading byte order mark"))
        QCOMPARE(ListingReader().read(answer).constFirst()->Name, QStringLiteral("\uFEFFx"));
}

// Path and Name of an item share one block: a change to one of them, or the end of one,
// leaves the other as it was, each still ending in a NUL.
void TestListingReader::sharedTextsStayApart()
{
    const QByteArray answer
        = R"({"list":[{"Path":"docs/b.txt","Name":"b.txt","Size":1,"MimeType":"m","ModTime":"2026-01-02T03:04:05Z","IsDir":false}]})";
    FileItemPtr item = ListingReader().read(answer).constFirst();
    QCOMPARE(item->Path, QStringLiteral("docs/b.txt"));
    QCOMPARE(item->Name, QStringLiteral("b.txt"));
    // "docs/" is five characters long, so the Name has to start at the Path's sixth. Equal
    // addresses prove that the memory is shared and not merely equal in content.
    QCOMPARE(item->Name.constData(), item->Path.constData() + 5);
    QCOMPARE(item->ModTime.toString(), QStringLiteral("2026-01-02T03:04:05Z"));
    for (const QString *text : { &item->Path, &item->Name })
        QCOMPARE(text->utf16()[text->size()], u'\0');

    // Both texts end at the same place, so growing the Name where it lies would write over the end
    // of the Path.
    item->Name += QStringLiteral(".bak");
    QCOMPARE(item->Path, QStringLiteral("docs/b.txt"));
    item->Path.append(QLatin1Char('x'));
    QCOMPARE(item->Name, QStringLiteral("b.txt.bak"));
    QCOMPARE(item->Path, QStringLiteral("docs/b.txtx"));

    // The last holder of the block may write where the other stood.
    item = ListingReader().read(answer).constFirst();
    // The copy is taken before the item's Name is cleared, so the block still has a second holder
    // when the Path grows.
    const QString name = item->Name;
    item->Name = QString();
    item->Path += QStringLiteral("-renamed-to-something-long");
    QCOMPARE(item->Path, QStringLiteral("docs/b.txt-renamed-to-something-long"));
    QCOMPARE(name, QStringLiteral("b.txt"));
    item = ListingReader().read(answer).constFirst();
    // The same the other way round: a copy of the Path must survive a change to the Name.
    const QString path = item->Path;
    item->Name += QStringLiteral("-renamed");
    QCOMPARE(path, QStringLiteral("docs/b.txt"));
}

// An answer with more entries than the limit is refused as such, whatever its bytes.
void TestListingReader::entryLimit()
{
    QByteArray answer = R"({"list":[)";
    // The comma goes before each entry but the first, which keeps the list valid JSON.
    for (int i = 0; i < 4; ++i)
        answer += (i ? "," : "") + entry({});
    answer += "]}";
    // The limit is inclusive: four entries pass a limit of 4 and are refused by a limit of 3.
    QCOMPARE(ListingReader(4).read(answer).size(), 4);
    QVERIFY_THROWS_EXCEPTION(ListingReader::TooManyEntries, ListingReader(3).read(answer));
    // Counted in the first pass: not even a well-formed entry past the limit is built.
    QVERIFY_THROWS_EXCEPTION(ListingReader::TooManyEntries, ListingReader(0).read(answer));
}

// A QCoreApplication is enough here, as nothing is drawn. The moc output is included below because
// the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestListingReader)
#include "tst_listing_reader.moc"
