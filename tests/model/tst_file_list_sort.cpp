/*
 * Checks the order that sortFileItems gives a file listing, and that sortFileItemsOffThread gives
 * the same one. The small tests build six fixed entries, sort them in place and compare names with
 * a written-out order for each column and direction. The big tests build tens of thousands of
 * entries and compare item by item, against std::stable_sort in one case and against the
 * synchronous sort in the other. Items are compared as pointers there, so a swap between two
 * entries with equal keys counts as a failure.
 */
#include "model/file_list_sort.h"

#include <QTest>

#include <QCoroTask>

#include <vector>

namespace
{

// Names are UTF-16 literals while the other texts go through fromLatin1, so those must stay within
// Latin-1. Folders carry size -1, which the size rows rely on.
struct Entry {
    const char16_t *name;
    bool isDir;
    const char *modTime;
    const char *mimeType;
    qint64 size;
};

// The listing in the engine's order; dates are unique so every column has one order.
const Entry kListing[] = {
    { u"b.txt", false, "2024-01-02T00:00:00Z", "text/plain", 10 },
    { u"A", true, "2024-01-05T00:00:00Z", "inode/directory", -1 },
    { u"a.txt", false, "2024-01-01T00:00:00Z", "text/plain", 5 },
    { u"c", true, "2024-01-04T00:00:00Z", "inode/directory", -1 },
    { u"B", true, "2024-01-03T00:00:00Z", "inode/directory", -1 },
    { u"Z.pdf", false, "2023-12-31T00:00:00Z", "application/pdf", 100 },
};

// Each call creates new items, so two listings have equal names but no items in common; a test
// that compares items must copy one list instead of calling this twice.
FileItemList listing()
{
    FileItemList items;
    for (const Entry &e : kListing)
        items.append(
            FileItem::create(std::nullopt, e.isDir, QString::fromLatin1(e.mimeType), QString::fromLatin1(e.modTime),
                QString::fromUtf16(e.name), QString::fromUtf16(e.name), e.size, QStringLiteral("/")));
    return items;
}

QStringList names(const FileItemList &items)
{
    QStringList out;
    for (const FileItemPtr &item : items)
        out << item->Name;
    return out;
}

} // namespace

// The macro specialises a Qt template, so it has to stand outside the anonymous namespace and
// before the first addColumn or QFETCH with this type.
Q_DECLARE_METATYPE(std::optional<FileSort>)

class TestFileListSort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ordersByColumn_data();
    void ordersByColumn();
    void namesCompareByUtf16CodeUnits();
    void keepsTheItemsThemselves();
    void leadingEntryComesFirst_data();
    void leadingEntryComesFirst();
    void bigListingKeepsOneStableOrder_data();
    void bigListingKeepsOneStableOrder();
    void moreBigSortsAtOnceThanSortThreads();
};

void TestFileListSort::ordersByColumn_data()
{
    QTest::addColumn<std::optional<FileSort>>("sort");
    QTest::addColumn<QStringList>("expected");
    // QTest checks that a streamed value has exactly the column's type, so a bare FileSort has to
    // be wrapped in the optional here.
    auto by = [](ColumnId column, bool ascending) { return std::optional<FileSort>(FileSort { column, ascending }); };
    const auto list = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };

    // An empty optional asks for the default order. The files come out as Z.pdf, a.txt, b.txt
    // because 'Z' (0x5A) is below 'a' (0x61); a comparison ignoring case would put Z.pdf last.
    QTest::newRow("default: folders first, capitals before small letters")
        << std::optional<FileSort>() << list("A B c Z.pdf a.txt b.txt");
    QTest::newRow("name ascending mixes folders and files")
        << by(ColumnId::name, true) << list("A B Z.pdf a.txt b.txt c");
    QTest::newRow("name descending") << by(ColumnId::name, false) << list("c b.txt a.txt Z.pdf B A");
    // The dates share one ISO layout, so comparing them as text also orders them by time:
    // 2023-12-31 for Z.pdf comes first and 2024-01-05 for A last.
    QTest::newRow("date ascending by the text") << by(ColumnId::dateModified, true) << list("Z.pdf a.txt b.txt B c A");
    QTest::newRow("date descending") << by(ColumnId::dateModified, false) << list("A c B b.txt a.txt Z.pdf");
    // The three folders tie and keep the listing's order A, c, B. Among the files application/pdf
    // is below text/plain, and the two text files tie, so b.txt stays ahead of a.txt.
    QTest::newRow("type ascending: folders first, then MIME type")
        << by(ColumnId::type, true) << list("A c B Z.pdf b.txt a.txt");
    // This is not the ascending result reversed: b.txt still precedes a.txt, because ties follow
    // the listing in both directions.
    QTest::newRow("type descending keeps folders first")
        << by(ColumnId::type, false) << list("A c B b.txt a.txt Z.pdf");
    QTest::newRow("size ascending, folders at their -1") << by(ColumnId::size, true) << list("A c B a.txt b.txt Z.pdf");
    // Sizes run 100, 10, 5, then the folders at -1. Folders get no special place in this column,
    // and their tie again keeps A, c, B.
    QTest::newRow("size descending") << by(ColumnId::size, false) << list("Z.pdf b.txt a.txt A c B");
    QTest::newRow("the icon column leaves the order") << by(ColumnId::icon, true) << list("b.txt A a.txt c B Z.pdf");
}

void TestFileListSort::ordersByColumn()
{
    QFETCH(std::optional<FileSort>, sort);
    QFETCH(QStringList, expected);
    FileItemList items = listing();
    sortFileItems(items, sort);
    QCOMPARE(names(items), expected);
}

void TestFileListSort::namesCompareByUtf16CodeUnits()
{
    // By code points U+FF5A would come first; its code unit is above the surrogate D83D.
    const QStringList input = { QStringLiteral("\uFF5A"), QString::fromUtf16(u"\U0001F600"), QStringLiteral("\u00E9"),
        QStringLiteral("z"), QStringLiteral("Z") };
    FileItemList items;
    for (const QString &name : input)
        items.append(FileItem::create(std::nullopt, false, QString(), QString(), name, name, 1));
    // All five entries are files, so the default order comes down to the names. Their first code
    // units are 0x5A, 0x7A, 0xE9, 0xD83D and 0xFF5A, which is the expected sequence.
    sortFileItems(items, std::nullopt);
    QCOMPARE(names(items),
        (QStringList { QStringLiteral("Z"), QStringLiteral("z"), QStringLiteral("\u00E9"),
            QString::fromUtf16(u"\U0001F600"), QStringLiteral("\uFF5A") }));
}

void TestFileListSort::keepsTheItemsThemselves()
{
    FileItemList items = listing();
    // Copying the list copies the pointers, not the items, so contains() below looks for the very
    // same objects after the sort.
    const FileItemList before = items;
    sortFileItems(items, FileSort { ColumnId::size, true });
    for (const FileItemPtr &item : before)
        QVERIFY(items.contains(item));
    // Finding each old item does not rule out extra entries; the equal size does.
    QCOMPARE(items.size(), before.size());
}

void TestFileListSort::leadingEntryComesFirst_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    // Both rows are sorted descending, where a ".." sorted by name would end up last, since '.'
    // (0x2E) is below every letter. It must still stand first.
    QTest::newRow("name descending") << int(ColumnId::name) << QStringLiteral(".. c b.txt a.txt Z.pdf B A");
    QTest::newRow("the icon column leaves the order")
        << int(ColumnId::icon) << QStringLiteral(".. b.txt A a.txt c B Z.pdf");
}

// The table's synthetic row goes in front of the ordered entries.
void TestFileListSort::leadingEntryComesFirst()
{
    QFETCH(int, column);
    QFETCH(QString, expected);
    FileItemList items = listing();
    // The extra entry is passed beside the list, not in it: six items go in and seven names come
    // out.
    sortFileItems(items, FileSort { ColumnId(column), false },
        FileItem::create(std::nullopt, true, QString(), QString(), QStringLiteral(".."), QString(), -1));
    QCOMPARE(names(items), expected.split(QLatin1Char(' ')));
}

void TestFileListSort::bigListingKeepsOneStableOrder_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QString>("namePrefix");
    QTest::addColumn<QString>("accent"); // ends a third of the names: none leaves them ASCII
    QTest::addColumn<int>("oddOne"); // the entry whose name leaves the shared prefix early; -1 none
    const QString e = QStringLiteral("\u00E9");
    QTest::newRow("name") << int(ColumnId::name) << true << QString() << e << -1;
    QTest::newRow("size descending") << int(ColumnId::size) << false << QString() << e << -1;
    QTest::newRow("type") << int(ColumnId::type) << true << QString() << e << -1;
    // Every name shares the prefix, and half go on alike well past it: their order is
    // decided by units far in, and some names are the start of others.
    QTest::newRow("names alike far in") << int(ColumnId::name) << true << QStringLiteral("holiday-2024-photo-") << e
                                        << -1;
    QTest::newRow("names alike far in, descending")
        << int(ColumnId::name) << false << QStringLiteral("holiday-2024-photo-") << e << -1;
    QTest::newRow("ASCII names alike far in")
        << int(ColumnId::name) << true << QStringLiteral("holiday-2024-photo-") << QString() << -1;
    // Entry 7 becomes "holiday-2025", which has "holiday-202" in common with the prefix and then
    // '5' against '4'. Ascending, it therefore belongs after all the other names.
    QTest::newRow("ASCII names, one leaves the shared prefix early")
        << int(ColumnId::name) << true << QStringLiteral("holiday-2024-photo-") << QString() << 7;
    QTest::newRow("ASCII names alike far in, descending")
        << int(ColumnId::name) << false << QStringLiteral("holiday-2024-photo-") << QString() << -1;
}

// A big listing is sorted in parts and merged; the result is the one order a single stable
// sort gives, equal keys keeping the engine's order (few distinct keys make many ties).
void TestFileListSort::bigListingKeepsOneStableOrder()
{
    QFETCH(int, column);
    QFETCH(bool, ascending);
    QFETCH(QString, namePrefix);
    QFETCH(QString, accent);
    QFETCH(int, oddOne);
    const FileSort sort { ColumnId(column), ascending };
    FileItemList items;
    // 97 is prime, so the names run through all of n0 to n96 (n0, n62, n27, ...) and each one
    // occurs over 600 times. The largest product, 60000 * 7919, is about 475 million and fits an
    // int.
    for (int i = 0; i < 60001; ++i) {
        QString name = QStringLiteral("n%1").arg((i * 7919) % 97);
        // Odd entries get the run of a's and every third entry the accent. For i = 1 the name ends
        // in the a's and "940"; for i = 6 it is the prefix, "655" and the accent. With an empty
        // prefix the short name stays and the accent plays no part.
        if (!namePrefix.isEmpty())
            name = namePrefix + (i % 2 ? QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaa") : QString())
                + QString::number((i * 7919) % 997) + (i % 3 ? QString() : accent);
        if (i == oddOne)
            name = QStringLiteral("holiday-2025");
        items.append(FileItem::create(std::nullopt, i % 5 == 0, QStringLiteral("type/%1").arg(i % 3), QString(), name,
            QString::number(i), (i * 31) % 13, QStringLiteral("/")));
    }
    FileItemList expected = items;
    // Descending swaps the operands instead of reversing the result, since a reversal would also
    // turn round the entries that tie. The folder test uses a and b before the swap, so folders
    // lead in both directions.
    std::stable_sort(expected.begin(), expected.end(), [&](const FileItemPtr &a, const FileItemPtr &b) {
        if (column == int(ColumnId::type) && a->IsDir != b->IsDir) // folders first by type only
            return a->IsDir;
        const FileItemPtr &x = ascending ? a : b;
        const FileItemPtr &y = ascending ? b : a;
        if (column == int(ColumnId::size))
            return x->Size < y->Size;
        const QString &xs = column == int(ColumnId::type) ? x->MimeType.text() : x->Name;
        const QString &ys = column == int(ColumnId::type) ? y->MimeType.text() : y->Name;
        return xs < ys;
    });
    sortFileItems(items, sort);
    QCOMPARE(items.size(), expected.size());
    // Comparing names would miss two tied entries that changed places; comparing the items
    // themselves catches it, and the message names the first wrong row.
    for (qsizetype i = 0; i < items.size(); ++i)
        QVERIFY2(items[i] == expected[i], qPrintable(QStringLiteral("row %1").arg(i)));
}

// Panes that sort big folders together: more sorts at once than there are sort threads, so
// sorts running on those threads must do the parts nobody else is free for themselves.
void TestFileListSort::moreBigSortsAtOnceThanSortThreads()
{
    FileItemList items;
    // 7919 shares no factor with 50000, so all names differ and exactly one order is right. The
    // entries still arrive well mixed: n0, n7919, n15838 and so on.
    for (int i = 0; i < 50000; ++i)
        items.append(FileItem::create(std::nullopt, false, QString(), QString(),
            QStringLiteral("n%1").arg((i * 7919) % 50000), QString::number(i), i, QStringLiteral("/")));
    const FileSort sort { ColumnId::name, false };
    FileItemList expected = items;
    sortFileItems(expected, sort);
    std::vector<QCoro::Task<FileItemList>> sorts;
    // All nine tasks are created before the first is waited for. Waiting inside this loop would
    // run the sorts one after another and never put them in competition.
    for (int i = 0; i < 9; ++i)
        sorts.push_back(sortFileItemsOffThread(items, sort));
    for (QCoro::Task<FileItemList> &task : sorts) {
        // waitFor spins an event loop until the task is done, so the application object made by
        // the test's main function is needed. A task cannot be copied, hence the move.
        const FileItemList sorted = QCoro::waitFor(std::move(task));
        QCOMPARE(sorted.size(), expected.size());
        QVERIFY(std::equal(sorted.begin(), sorted.end(), expected.begin()));
    }
}

QTEST_GUILESS_MAIN(TestFileListSort)
#include "tst_file_list_sort.moc"
