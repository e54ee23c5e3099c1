#include "model/mod_time_text.h"

#include <QTest>

// A ModTime comes back unit for unit as the engine wrote it, kept as fields or as text,
// from a QString or from the answer's bytes; two times are equal only when their texts are.
class TestModTimeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenBackAsItCame_data();
    void writtenBackAsItCame();
    void equalOnlyWhenTheTextIs();
};

void TestModTimeText::writtenBackAsItCame_data()
{
    QTest::addColumn<QString>("text");
    const char *const texts[] = {
        "2025-03-04T05:06:07.123456789+01:00", // the engine's local times
        "2026-01-02T03:04:05Z",
        "2026-01-02T03:04:05.1Z",
        "2026-01-02T03:04:05.100Z", // zeros at the end are the engine's, kept
        "2026-01-02T03:04:05.000000001-05:30",
        "0000-00-00T00:00:00Z",
        "9999-99-99T99:99:99.999999999+99:99",
        "2023-06-07 08:09:10.250", // a dropped local file's time
        "2026-01-02T03:04:05.1234567891Z", // ten digits
        "2026-01-02T03:04:05", // no zone
        "2026-01-02T03:04:05.Z",
        "2026-01-02t03:04:05z",
        "2026-01-02T03:04:05+0100",
        "2026-01-02T03:04:05+01:0x",
        "2026-1-02T03:04:05Z",
        ("\xEF\xBB\xBF"
         "2026-01-02T03:04:05Z"), // a leading U+FEFF stays
        "2026-01-02T03:04:05Z ",
        "ünknown",
        "x",
    };
    for (const char *text : texts)
        QTest::newRow(text) << QString::fromUtf8(text);
}

void TestModTimeText::writtenBackAsItCame()
{
    QFETCH(QString, text);
    const ModTimeText fromText(text);
    const QByteArray bytes = text.toUtf8();
    const ModTimeText fromBytes = ModTimeText::fromUtf8(std::string_view(bytes.constData(), size_t(bytes.size())));
    QCOMPARE(fromText.toString(), text);
    QCOMPARE(fromBytes.toString(), text);
    QVERIFY(fromText == fromBytes);
    QVERIFY(!fromText.isEmpty());
    char16_t scratch[ModTimeText::kMaxPackedLength];
    QCOMPARE(fromText.view(scratch).toString(), text);

    ModTimeText copy = fromText;
    ModTimeText moved = std::move(copy);
    QCOMPARE(moved.toString(), text);
    copy = moved;
    moved = ModTimeText();
    QCOMPARE(copy.toString(), text);
    QVERIFY(moved.isEmpty());
}

void TestModTimeText::equalOnlyWhenTheTextIs()
{
    const QString texts[] = { QStringLiteral("2026-01-02T03:04:05Z"), QStringLiteral("2026-01-02T03:04:05.0Z"),
        QStringLiteral("2026-01-02T03:04:05+00:00"), QStringLiteral("2026-01-02T03:04:05-00:00"),
        QStringLiteral("2026-01-02T03:04:06Z"), QStringLiteral("2026-01-02 03:04:05"), QString() };
    for (const QString &a : texts)
        for (const QString &b : texts)
            QCOMPARE(ModTimeText(a) == ModTimeText(b), a == b);
    QVERIFY(ModTimeText(QString()).isEmpty());
    QVERIFY(ModTimeText(QStringLiteral("")).toString().isEmpty());
}

QTEST_GUILESS_MAIN(TestModTimeText)
#include "tst_mod_time_text.moc"
