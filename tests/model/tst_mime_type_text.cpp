#include "model/mime_type_text.h"

#include <QTest>

#include <array>
#include <thread>
#include <vector>

// A MimeType reads back as it was given, whichever thread met the text first and whether or
// not the process's pool took it; the same text is one text for every thread.
class TestMimeTypeText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBackAsGiven_data();
    void readsBackAsGiven();
    void oneTextForEveryThread();
    void rawDataThatGoesAwayStaysInThePool();
    void textsPastThePoolsLimitStillReadBack();
};

void TestMimeTypeText::readsBackAsGiven_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QString();
    QTest::newRow("empty") << QStringLiteral("");
    QTest::newRow("plain") << QStringLiteral("text/plain");
    QTest::newRow("with a parameter") << QStringLiteral("text/plain; charset=utf-8");
    QTest::newRow("not ASCII") << QStringLiteral("tëxt/ü\U0001F600");
    QTest::newRow("longer than any type") << QString(300, u'x'); // a counted block of its own
}

void TestMimeTypeText::readsBackAsGiven()
{
    QFETCH(QString, text);
    const MimeTypeText mimeType(text);
    QCOMPARE(mimeType.text(), text);
    QCOMPARE(mimeType.isEmpty(), text.isEmpty());
    QVERIFY(mimeType == MimeTypeText(QString(text.constData(), text.size())));
    QVERIFY(mimeType == text);
    QCOMPARE(mimeType == MimeTypeText(text + u'+'), false);
    QCOMPARE(mimeType == MimeTypeText(), text.isEmpty());

    MimeTypeText copy = mimeType;
    MimeTypeText moved = std::move(copy);
    QCOMPARE(moved.text(), text);
    copy = moved;
    moved = MimeTypeText();
    QCOMPARE(copy.text(), text);
    QVERIFY(moved.isEmpty() && moved.text().isEmpty());
}

void TestMimeTypeText::oneTextForEveryThread()
{
    constexpr int kThreads = 8, kTexts = 200;
    std::array<std::vector<MimeTypeText>, kThreads> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &seen] {
            seen[t].resize(kTexts);
            // Each thread in its own order, so that every text is met first by some thread
            // while the others ask for it too.
            for (int k = 0; k < kTexts; ++k) {
                const int i = (k * 7 + t * 31) % kTexts;
                seen[t][i] = MimeTypeText(QStringLiteral("application/x-thread-%1").arg(i));
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    for (int i = 0; i < kTexts; ++i) {
        QCOMPARE(seen[0][i].text(), QStringLiteral("application/x-thread-%1").arg(i));
        for (int t = 1; t < kThreads; ++t) {
            QVERIFY(seen[t][i] == seen[0][i]);
            QCOMPARE(seen[t][i].text().constData(), seen[0][i].text().constData());
        }
    }
}

void TestMimeTypeText::rawDataThatGoesAwayStaysInThePool()
{
    char16_t buffer[] = u"image/x-only-here";
    const MimeTypeText mimeType(QString::fromRawData(reinterpret_cast<const QChar *>(buffer), 17));
    buffer[0] = u'?';
    QCOMPARE(mimeType.text(), QStringLiteral("image/x-only-here"));
    QCOMPARE(MimeTypeText(QStringLiteral("image/x-only-here")).text().constData(), mimeType.text().constData());
}

void TestMimeTypeText::textsPastThePoolsLimitStillReadBack()
{
    // More distinct texts than the pool keeps: the last ones get blocks of their own.
    constexpr int kTexts = 6000;
    std::vector<MimeTypeText> kept;
    kept.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i)
        kept.emplace_back(QStringLiteral("application/x-made-up-%1").arg(i));
    for (int i = 0; i < kTexts; ++i) {
        const QString text = QStringLiteral("application/x-made-up-%1").arg(i);
        QCOMPARE(kept[i].text(), text);
        QVERIFY(kept[i] == MimeTypeText(text));
        QVERIFY(!(kept[i] == kept[(i + 1) % kTexts]));
    }
}

QTEST_GUILESS_MAIN(TestMimeTypeText)
#include "tst_mime_type_text.moc"
