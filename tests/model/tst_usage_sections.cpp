/*
 * Checks how a remote's usage figures become pie sections, a plain list of figures and colours.
 * The pie test is table-driven: its data method fills rows with byte amounts, the expected section
 * texts and the gap, and Qt Test runs the check once per row. The second test compares lists and
 * colours directly.
 */
#include "model/usage_sections.h"

#include <QTest>

class TestUsageSections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pieSections_data();
    void pieSections();
    void figuresListWhatIsReported();
};

void TestUsageSections::pieSections_data()
{
    QTest::addColumn<qint64>("used");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<qint64>("other");
    QTest::addColumn<QStringList>("titles"); // "<kind>:<title>"; empty for no pie
    QTest::addColumn<int>("gap");
    // An amount of -1 stands for a figure that is not reported.
    QTest::newRow("40/60") << qint64(40) << qint64(60) << qint64(-1) << QStringList { "used:40.0%", "free:60.0%" } << 2;
    // The other share is measured against used plus free: 50 of 40 + 60 is 50.0%, so the three
    // titles add up to 150%.
    QTest::newRow("40/60, other 50") << qint64(40) << qint64(60) << qint64(50)
                                     << QStringList { "used:40.0%", "free:60.0%", "other:50.0%" } << 3;
    QTest::newRow("used 0") << qint64(0) << qint64(100) << qint64(-1) << QStringList { "free:100.0%" } << 2;
    QTest::newRow("one decimal") << qint64(573) << qint64(427) << qint64(-1)
                                 << QStringList { "used:57.3%", "free:42.7%" } << 2;
    // An other of 0 gets no section, yet the expected gap is 3, as in the row where other has one.
    QTest::newRow("other 0 still widens the gap")
        << qint64(1) << qint64(3) << qint64(0) << QStringList { "used:25.0%", "free:75.0%" } << 3;
    QTest::newRow("only free") << qint64(-1) << qint64(60) << qint64(-1) << QStringList {} << 0;
    QTest::newRow("only other") << qint64(-1) << qint64(-1) << qint64(5) << QStringList {} << 0;
    QTest::newRow("nothing used or free") << qint64(0) << qint64(0) << qint64(-1) << QStringList {} << 0;
    // 3 * 2^40 of 2^42 bytes; the shift is done on qint64 because it would overflow a 32-bit int.
    QTest::newRow("terabytes") << qint64(3) * (qint64(1) << 40) << (qint64(1) << 40) << qint64(-1)
                               << QStringList { "used:75.0%", "free:25.0%" } << 2;
}

void TestUsageSections::pieSections()
{
    QFETCH(qint64, used);
    QFETCH(qint64, free);
    QFETCH(qint64, other);
    QFETCH(QStringList, titles);
    QFETCH(int, gap);
    // RemoteAbout is filled by position, as free, other, used, which is not the order of the
    // columns.
    const std::optional<UsagePie> pie = usagePie(RemoteAbout { free, other, used });
    // An empty list expects no pie at all. The return keeps the code below from reading an empty
    // optional, so the gap of such a row is not compared.
    if (titles.isEmpty()) {
        QVERIFY(!pie);
        return;
    }
    QVERIFY(pie);
    QStringList got;
    for (const UsageSection &section : pie->sections) {
        const char *kind = section.kind == UsageKind::used ? "used"
            : section.kind == UsageKind::free              ? "free"
                                                           : "other";
        got << QLatin1String(kind) + QLatin1Char(':') + section.title;
    }
    QCOMPARE(got, titles);
    QCOMPARE(pie->gap, gap);
}

void TestUsageSections::figuresListWhatIsReported()
{
    // Used 0 has no section but keeps its line.
    QCOMPARE(usageFigures(RemoteAbout { 100, -1, 0 }),
        (QList<UsageFigure> { { UsageKind::used, 0 }, { UsageKind::free, 100 } }));
    // The input reads free 1, other 2, used 3; the list comes out as used, free, other.
    QCOMPARE(usageFigures(RemoteAbout { 1, 2, 3 }),
        (QList<UsageFigure> { { UsageKind::used, 3 }, { UsageKind::free, 1 }, { UsageKind::other, 2 } }));
    QVERIFY(usageFigures(RemoteAbout {}).isEmpty());
    QCOMPARE(usageColor(UsageKind::used), QColor::fromRgba(0xFF80B9E2));
    QCOMPARE(usageColor(UsageKind::free), QColor::fromRgba(0xFFACACAC));
    QCOMPARE(usageColor(UsageKind::other), QColor::fromRgba(0xFFAFCF3C));
}

QTEST_APPLESS_MAIN(TestUsageSections)
#include "tst_usage_sections.moc"
