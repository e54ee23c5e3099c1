/*
 * Checks how AnsiParser turns terminal text with colour codes into coloured spans, and how
 * extractJsonStrings cuts JSON objects out of mixed log text. Tables of rows feed parse() and
 * extract(), which compare the result with what the row expects. A parser keeps its spans and
 * current colours between calls, so parse() builds a new one for each row, while
 * colorsCarryOverBetweenTexts() reuses one to show what is kept. The last test cuts up stored
 * output of real command runs.
 */
#include "util/ansi_parser.h"

#include <QFile>
#include <QTest>

// QTest passes column values around by meta type, so the span list needs one to serve as the
// "spans" column.
Q_DECLARE_METATYPE(QList<AnsiSpan>)

class TestAnsiParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void extract_data();
    void extract();
    void colorsCarryOverBetweenTexts();
    void extractRealCommandStream_data();
    void extractRealCommandStream();
};

// A QString and not a literal, so that "a" + esc + "xb" joins strings instead of adding pointers.
static const QString esc = QString(QChar(27));
using P = AnsiParser;

void TestAnsiParser::parse_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<AnsiSpan>>("spans");

    QTest::newRow("plain text is one black span")
        << false << "hello" << QList<AnsiSpan> { { "hello", P::black, P::transparent } };
    QTest::newRow("empty text gives no span") << false << "" << QList<AnsiSpan> {};
    QTest::newRow("red then reset") << false
                                    << esc + "[31merr" + esc
            + "[0mok" << QList<AnsiSpan> { { "err", P::red, P::transparent }, { "ok", P::black, P::transparent } };
    QTest::newRow("bold is ignored, green applies")
        << false << esc + "[1;32mgo" << QList<AnsiSpan> { { "go", P::green, P::transparent } };
    // 41 and 31 in one list set background and foreground together. The later sequence has no
    // number before the m and must undo both, so y is back to black on transparent.
    QTest::newRow("empty code list resets")
        << false << esc + "[41;31mx" + esc + "[my"
        << QList<AnsiSpan> { { "x", P::red, P::red }, { "y", P::black, P::transparent } };
    QTest::newRow("escape without bracket stays text")
        << false << "a" + esc + "xb" << QList<AnsiSpan> { { "a" + esc + "xb", P::black, P::transparent } };
    // The text before the escape is closed as its own span even though the sequence changes no
    // colour, hence two spans with equal colours.
    QTest::newRow("non-m final keeps sequence as text")
        << false << "a" + esc + "[2Kb"
        << QList<AnsiSpan> { { "a", P::black, P::transparent }, { esc + "[2Kb", P::black, P::transparent } };
    QTest::newRow("33 is orange in light")
        << false << esc + "[33mw" << QList<AnsiSpan> { { "w", P::orange, P::transparent } };
    QTest::newRow("33 is yellow in dark")
        << true << esc + "[33mw" << QList<AnsiSpan> { { "w", P::yellow, P::transparent } };
    QTest::newRow("35 and 47 in dark") << true << esc + "[35;47mw" << QList<AnsiSpan> { { "w", P::magenta, P::white } };
    QTest::newRow("37 is black in light")
        << false << esc + "[37mw" << QList<AnsiSpan> { { "w", P::black, P::transparent } };
    QTest::newRow("39 makes foreground transparent")
        << false << esc + "[39mw" << QList<AnsiSpan> { { "w", P::transparent, P::transparent } };
    // The numbers are taken one by one: 38 and 5 leave no trace, then 34 is read as plain blue.
    QTest::newRow("extended colour: numbers read as codes")
        << false << esc + "[38;5;34mw" << QList<AnsiSpan> { { "w", P::blue, P::transparent } };
    QTest::newRow("extended colour 196 ignored")
        << false << esc + "[38;5;196mw" << QList<AnsiSpan> { { "w", P::black, P::transparent } };
    // The sequence has no final letter, so "[3" is not shown as text; only the "ok" ahead of it
    // survives.
    QTest::newRow("cut-off sequence is dropped")
        << false << "ok" + esc + "[3" << QList<AnsiSpan> { { "ok", P::black, P::transparent } };
    // Twenty nines exceed even an unsigned 64-bit integer; the number must count as an unknown
    // code and leave the default colours.
    QTest::newRow("huge number does not overflow")
        << false << esc + "[99999999999999999999mw" << QList<AnsiSpan> { { "w", P::black, P::transparent } };
}

void TestAnsiParser::parse()
{
    QFETCH(bool, dark);
    QFETCH(QString, text);
    QFETCH(QList<AnsiSpan>, spans);
    AnsiParser parser(dark);
    parser.parse(text);
    // Has to come first: QCOMPARE leaves the test on a mismatch, which keeps the index below
    // within parser.spans.
    QCOMPARE(parser.spans.size(), spans.size());
    for (int i = 0; i < spans.size(); ++i) {
        QCOMPARE(parser.spans[i].text, spans[i].text);
        // Compared as hex text so that a failure prints readable colour digits.
        QCOMPARE(QString::number(parser.spans[i].color, 16), QString::number(spans[i].color, 16));
        QCOMPARE(QString::number(parser.spans[i].backgroundColor, 16), QString::number(spans[i].backgroundColor, 16));
    }
}

// "two" has no code of its own and must stay blue from the first call. addText() with a colour
// also changes the current one, so "four", the span at index 3, comes out green.
void TestAnsiParser::colorsCarryOverBetweenTexts()
{
    AnsiParser parser(false);
    parser.parse(esc + "[34mone");
    parser.parse("two");
    QCOMPARE(parser.spans.size(), 2);
    QCOMPARE(parser.spans[1].color, P::blue);
    parser.addText("three", P::green);
    parser.addText("four");
    QCOMPARE(parser.spans[3].color, P::green);
}

void TestAnsiParser::extract_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("objects");
    QTest::newRow("two objects between log text")
        << "log {\"a\":1} more {\"b\":2} end" << QStringList { "{\"a\":1}", "{\"b\":2}" };
    QTest::newRow("nested gives the outer one") << "{\"a\":{\"b\":{}}}" << QStringList { "{\"a\":{\"b\":{}}}" };
    QTest::newRow("unclosed object gives nothing") << "{\"a\":1} {\"b\":" << QStringList { "{\"a\":1}" };
    // Counting braces gives -1, 0, -1, 0, -1: the depth never reaches 1, so neither object is
    // found.
    QTest::newRow("stray closing brace keeps depth below zero") << "} {\"a\":1} {\"b\":1}" << QStringList {};
    // The brace inside the string closes the object, so the result ends there and is not valid
    // JSON. Callers must expect pieces that fail to parse.
    QTest::newRow("braces in strings count") << "{\"msg\":\"}\"} x" << QStringList { "{\"msg\":\"}" };
    QTest::newRow("no objects") << "plain" << QStringList {};
}

void TestAnsiParser::extract()
{
    QFETCH(QString, text);
    QFETCH(QStringList, objects);
    QCOMPARE(extractJsonStrings(text), objects);
}

void TestAnsiParser::extractRealCommandStream_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("failed");
    QTest::newRow("dry run") << "stream_ok.txt" << false;
    QTest::newRow("missing source") << "stream_fail.txt" << true;
}

// Output of a real "core/command" STREAM run: JSON log lines, one per object, and a
// last object that is "{}" on success and carries "error" and "status" on failure.
void TestAnsiParser::extractRealCommandStream()
{
    QFETCH(QString, file);
    QFETCH(bool, failed);
    QFile f(QStringLiteral(TARNWICK_TEST_DATA_DIR "/engine/") + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    const QStringList objects = extractJsonStrings(text);
    // Each log line opens with "level", and the closing object adds one: five log lines must give
    // six objects.
    QCOMPARE(objects.size(), text.count(QLatin1String("{\"level\"")) + 1);
    for (const QString &o : objects)
        QVERIFY2(o.startsWith(QLatin1Char('{')) && o.endsWith(QLatin1Char('}')), qPrintable(o));
    // last() needs a non-empty list, which the size check above ensures by asking for at least one
    // object.
    QCOMPARE(objects.last().contains(QLatin1String("\"error\"")), failed);
}

QTEST_GUILESS_MAIN(TestAnsiParser)
#include "tst_ansi_parser.moc"
