/*
 * Checks the text shown for file sizes, for whole byte counts and for real numbers. The rows sit
 * mostly at the edges: where one unit gives way to the next, where rounding turns, and beyond the
 * largest unit. Bytes and KB are written without decimals, MB and above with one, and sizes past
 * TB stay in TB.
 */
#include "util/file_size_formatter.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

class TestFileSizeFormatter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the other slots. Without it the decimal sign in the results
    // would follow the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void integerSizes_data();
    void integerSizes();
    void realSizes_data();
    void realSizes();
    void followsTheDefaultLocale();
};

// Units step by 1024 although the texts say KB and MB.
static constexpr std::int64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024, TiB = GiB * 1024, PiB = TiB * 1024;

void TestFileSizeFormatter::integerSizes_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0 B";
    QTest::newRow("one byte") << qint64(1) << "1 B";
    QTest::newRow("1023 bytes") << qint64(1023) << "1023 B";
    QTest::newRow("1 KB") << qint64(KiB) << "1 KB";
    QTest::newRow("1.5 KB rounds half up") << qint64(1536) << "2 KB";
    QTest::newRow("1.4 KB rounds down") << qint64(1434) << "1 KB";
    QTest::newRow("1 MB") << qint64(MiB) << "1.0 MB";
    QTest::newRow("1.5 MB") << qint64(MiB + MiB / 2) << "1.5 MB";
    // 1.25 lies exactly halfway; rounding to the even digit would give 1.2.
    QTest::newRow("1.25 MB rounds half up") << qint64(MiB + MiB / 4) << "1.3 MB";
    // 1048575 / 1024 is 1023.999, which rounds to 1024. The unit is chosen from the byte count
    // before rounding, so it does not move on to "1.0 MB".
    QTest::newRow("a byte under 1 MB stays in KB") << qint64(MiB - 1) << "1024 KB";
    QTest::newRow("1 GB exactly") << qint64(GiB) << "1.0 GB";
    // One form in a column: 19.9 GB beside 20.0 GB, not 20 GB.
    QTest::newRow("a whole number of GB keeps its decimal") << qint64(20 * GiB) << "20.0 GB";
    QTest::newRow("19.96 GB rounds to 20.0") << qint64(19 * GiB + GiB * 96 / 100) << "20.0 GB";
    QTest::newRow("19.9 GB") << qint64(19 * GiB + GiB * 9 / 10) << "19.9 GB";
    QTest::newRow("1 TB exactly") << qint64(TiB) << "1.0 TB";
    QTest::newRow("1023 TB") << qint64(1023 * TiB) << "1023.0 TB";
    QTest::newRow("no grouping separator") << qint64(1000 * TiB) << "1000.0 TB";
    QTest::newRow("a byte under 1024^5 stays in TB") << qint64(PiB - 1) << "1024.0 TB";
    QTest::newRow("1024 TB stays in TB") << qint64(PiB) << "1024.0 TB";
    // 2^63 - 1 divided by 2^40 is just under 2^23, which is 8388608.
    QTest::newRow("largest size stays in TB") << std::numeric_limits<qint64>::max() << "8388608.0 TB";
    QTest::newRow("negative is the bare number") << qint64(-5) << "-5";
}

void TestFileSizeFormatter::integerSizes()
{
    QFETCH(qint64, size);
    QFETCH(QString, text);
    // qint64 and std::int64_t can be different types of the same width, so the cast names the
    // integer form exactly.
    QCOMPARE(FileSizeFormatter::readableFileSize(std::int64_t(size)), text);
}

void TestFileSizeFormatter::realSizes_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0 B";
    QTest::newRow("1.5 MB") << 1.5 * MiB << "1.5 MB";
    QTest::newRow("a fraction of a byte below half") << 0.4 << "0 B";
    QTest::newRow("a fraction of a byte from half") << 0.5 << "1 B";
    QTest::newRow("a tiny fraction") << 1e-300 << "0 B";
    QTest::newRow("just below 1024^5 stays in TB") << double(PiB) - 4096 << "1024.0 TB";
    // 1e20 is more than a 64-bit integer holds, so this size cannot be handled by converting it to
    // one first.
    QTest::newRow("far past the units") << 1e20 << "90949470.2 TB";
    QTest::newRow("negative real is the bare number") << -1.5 << "-1.5";
    QTest::newRow("infinity is the bare number") << std::numeric_limits<double>::infinity() << "inf";
    // NaN compares false with every number, so a check for negative sizes alone would not catch
    // it.
    QTest::newRow("NaN is the bare number") << std::numeric_limits<double>::quiet_NaN() << "nan";
}

void TestFileSizeFormatter::realSizes()
{
    QFETCH(double, size);
    QFETCH(QString, text);
    QCOMPARE(FileSizeFormatter::readableFileSize(size), text);
}

void TestFileSizeFormatter::followsTheDefaultLocale()
{
    QLocale::setDefault(QLocale(QLocale::German));
    // 1000.5 TB shows both effects at once: a decimal comma, and no dot after the thousand.
    const QString text = FileSizeFormatter::readableFileSize(std::int64_t(1000 * TiB + TiB / 2));
    // Put back before the comparison, because a failing QCOMPARE returns at once and would leave
    // German set for the whole process.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(text, QStringLiteral("1000,5 TB"));
}

QTEST_GUILESS_MAIN(TestFileSizeFormatter)
#include "tst_file_size_formatter.moc"
