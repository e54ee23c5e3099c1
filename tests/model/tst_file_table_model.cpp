// ctest-labels: gui
#include "l10n/localization_notifier.h"
#include "model/file_table_model.h"
#include "model/file_type_display.h"

#include <QSignalSpy>
#include <QTest>

namespace
{

// The name is the part after the last slash: "a/d" gives "d", "a" stays "a", and the empty path of
// the root gives an empty name. The ID is an empty string, which is not the same as having none.
FileItemPtr folder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return FileItem::create(
        QString(), true, QString(), QString(), slash < 0 ? path : path.mid(slash + 1), path, -1, QStringLiteral("box"));
}

// Every call makes a new object, even for equal arguments. The name also serves as ID and path, so
// these files look as if they lay in the remote's root.
FileItemPtr file(const QString &name, qint64 size = 1, const QString &mime = QStringLiteral("text/plain"))
{
    return FileItem::create(
        name, false, mime, QStringLiteral("2024-03-05T10:20:30Z"), name, name, size, QStringLiteral("box"));
}

// Rows 1 to 5 are the files f1 to f5 under the synthetic "." row of the remote's root.
void fill(FileTableModel &model)
{
    // The files are handed over as f5 down to f1, so finding f1 in row 1 depends on the model
    // putting a new listing into its default order.
    FileItemList entries;
    for (int i = 5; i >= 1; --i)
        entries.append(file(QStringLiteral("f%1").arg(i)));
    model.setListing(folder(QString()), entries);
}

// The names come in the order selectedItems() keeps, which is that of the clicks and not that of
// the table; the expected lists below depend on it.
QStringList selectedNames(const FileTableModel &model)
{
    QStringList out;
    for (const FileItemPtr &item : model.selectedItems())
        out << item->Name;
    return out;
}

} // namespace

class TestFileTableModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void syntheticRow_data();
    void syntheticRow();
    void countsTheListing();
    void selectionRules_data();
    void selectionRules();
    void selectAllState_data();
    void selectAllState();
    void parentRowOpensWithItsLastSegment_data();
    void parentRowOpensWithItsLastSegment();
    void sortKeepsTheSelection();
    void sortOfEqualEntriesFollowsTheListing();
    void newListingDropsSelectionOfGoneRows();
    void cells_data();
    void cells();
    void modTime_data();
    void modTime();
};

void TestFileTableModel::syntheticRow_data()
{
    QTest::addColumn<QString>("folderPath");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    // The row's path is where it leads: the root has nothing above it and gets "." with an empty
    // path, "a" leads to the root, and "a/b/c" leads to "a/b".
    QTest::newRow("root") << QString() << "." << QString();
    QTest::newRow("first level") << "a"
                                 << ".." << QString();
    QTest::newRow("deeper") << "a/b/c"
                            << ".."
                            << "a/b";
}

void TestFileTableModel::syntheticRow()
{
    QFETCH(QString, folderPath);
    QFETCH(QString, name);
    QFETCH(QString, path);
    FileTableModel model(localizationProvider().value());
    model.setListing(folder(folderPath), { file(QStringLiteral("x")) });
    const FileItemPtr row = model.itemAt(0);
    QCOMPARE(row->Name, name);
    QCOMPARE(row->Path, path);
    QVERIFY(row->IsDir);
    QCOMPARE(row->Size, -1);
    // The ID must be present and empty; a missing ID would compare unequal here.
    QCOMPARE(row->ID, std::optional<QString>(QString()));
    QCOMPARE(row->Remote, std::optional<QString>(QStringLiteral("box")));
    QVERIFY(!row->Parent);
    QVERIFY(model.data(model.index(0, 0), FileTableModel::SyntheticRole).toBool());
}

void TestFileTableModel::countsTheListing()
{
    FileTableModel model(localizationProvider().value());
    // The spy has to exist before setListing, or the reset it counts would already be over.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setListing(folder(QStringLiteral("a")),
        { file(QStringLiteral("x"), 1000), folder(QStringLiteral("a/d")), file(QStringLiteral("y"), 24) });
    QCOMPARE(resets.size(), 1);
    // The three entries and the synthetic row make 4 rows, while the counts below leave the
    // synthetic row out.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.numFiles(), 2);
    QCOMPARE(model.numFolders(), 1);
    // 1000 + 24 = 1024. The folder's size of -1 must not be added, which would give 1023.
    QCOMPARE(model.totalSize(), 1024);
    // The folder was second in the listing but takes the first row after the synthetic one, as
    // folders precede files by default.
    QCOMPARE(model.itemAt(1)->Name, QStringLiteral("d"));

    // A second listing replaces the counts instead of adding to them, and the synthetic row stays
    // even when the folder is empty.
    model.setListing(folder(QStringLiteral("a")), {});
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.numFiles(), 0);
    QCOMPARE(model.numFolders(), 0);
    QCOMPARE(model.totalSize(), 0);
}

// Steps: "tN" plain click on row N, "cN" Ctrl-click, "sN" Shift-click, "kN" the row's check
// box, "a" the select-all box set, "u" the select-all box cleared.
void TestFileTableModel::selectionRules_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("anchor"); // -1: none
    // Without SkipEmptyParts an empty text would split into one empty string, and "nothing
    // selected" would never match.
    const auto list
        = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); };
    QTest::newRow("plain click") << "t2" << list("f2") << 2;
    QTest::newRow("plain click replaces") << "t2 t4" << list("f4") << 4;
    QTest::newRow("ctrl appends in click order") << "t4 c2 c5" << list("f4 f2 f5") << 4;
    // The anchor stays at row 2 although that row is no longer selected: a Ctrl-click neither sets
    // nor clears it, as the next row shows from the other side.
    QTest::newRow("ctrl deselects") << "t2 c3 c2" << list("f3") << 2;
    QTest::newRow("ctrl without anchor") << "c3" << list("f3") << -1;
    QTest::newRow("shift range down") << "t2 s4" << list("f2 f3 f4") << 2;
    // The range is selected from its top row down, not outward from the anchor, so f2 comes first
    // although the click began at f4.
    QTest::newRow("shift range up in table order") << "t4 s2" << list("f2 f3 f4") << 4;
    QTest::newRow("shift without anchor selects nothing") << "s3" << list("") << -1;
    QTest::newRow("shift replaces ctrl picks") << "t1 c5 s3" << list("f1 f2 f3") << 1;
    // The second range is measured from the anchor 3, not from the end of the first range, so f4
    // and f5 drop out again.
    QTest::newRow("shift keeps the anchor") << "t3 s5 s1" << list("f1 f2 f3") << 3;
    QTest::newRow("ctrl keeps the anchor for shift") << "t2 c5 s3" << list("f2 f3") << 2;
    QTest::newRow("the . row does nothing") << "t2 t0" << list("f2") << 2;
    QTest::newRow("check box adds, anchor stays") << "t2 k4" << list("f2 f4") << 2;
    QTest::newRow("check box twice") << "k4 k4" << list("") << -1;
    // f3 keeps its first place from the click, and the remaining rows follow in table order.
    QTest::newRow("select all appends the rest") << "t3 a" << list("f3 f1 f2 f4 f5") << 3;
    QTest::newRow("select all then clear") << "a u" << list("") << -1;
    QTest::newRow("the . row's check box is select all") << "k0" << list("f1 f2 f3 f4 f5") << -1;
}

void TestFileTableModel::selectionRules()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, selected);
    QFETCH(int, anchor);
    FileTableModel model(localizationProvider().value());
    fill(model);
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        // "t4" gives the letter t and row 4. For "a" and "u" there is no number, toInt() returns
        // 0, and the row is not used.
        const int row = step.mid(1).toInt();
        switch (step[0].toLatin1()) {
        case 't': model.singleTap(row, false, false); break;
        case 'c': model.singleTap(row, true, false); break;
        case 's': model.singleTap(row, false, true); break;
        // For ordinary rows the box is set to the opposite of its present state, so "k4 k4" checks
        // and then unchecks. Row 0 is never part of the selection, so its box is simply set.
        case 'k': model.setRowChecked(row, row == 0 || !model.isSelected(row)); break;
        case 'a': model.setSelectAll(Qt::Checked); break;
        case 'u': model.setSelectAll(Qt::Unchecked); break;
        default: QFAIL("unknown step");
        }
    }
    QCOMPARE(selectedNames(model), selected);
    // A missing anchor is turned into -1, the value the data rows use for it.
    QCOMPARE(model.anchor().value_or(-1), anchor);
    // Looks at the same selection from the side of the rows. Row 0 is included, so the "." row
    // must report itself unselected even after a select-all.
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.isSelected(row), selected.contains(model.itemAt(row)->Name));
}

void TestFileTableModel::selectAllState_data()
{
    QTest::addColumn<int>("selectedRows");
    QTest::addColumn<int>("state");
    QTest::newRow("none") << 0 << int(Qt::Unchecked);
    QTest::newRow("some") << 2 << int(Qt::PartiallyChecked);
    // Five selected rows are all of them: the synthetic row is not counted, otherwise the box
    // could never get past the partial state.
    QTest::newRow("all") << 5 << int(Qt::Checked);
}

void TestFileTableModel::selectAllState()
{
    QFETCH(int, selectedRows);
    QFETCH(int, state);
    FileTableModel model(localizationProvider().value());
    fill(model);
    for (int row = 1; row <= selectedRows; ++row)
        model.setRowChecked(row, true);
    QCOMPARE(int(model.selectAllState()), state);
    // Row 0's check box is the select-all box, so its check state has to agree with
    // selectAllState().
    QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), state);

    // A folder with nothing but the synthetic row never shows the box checked.
    FileTableModel empty(localizationProvider().value());
    // With no entries, "every entry is selected" would hold trivially, so this case needs its own
    // answer.
    empty.setListing(folder(QString()), {});
    QCOMPARE(empty.selectAllState(), Qt::Unchecked);
}

void TestFileTableModel::parentRowOpensWithItsLastSegment_data()
{
    QTest::addColumn<QString>("folderPath");
    QTest::addColumn<QString>("name");
    QTest::newRow("first level: the root, empty name") << "a" << QString();
    QTest::newRow("deeper") << "a/b/c"
                            << "b";
}

void TestFileTableModel::parentRowOpensWithItsLastSegment()
{
    QFETCH(QString, folderPath);
    QFETCH(QString, name);
    FileTableModel model(localizationProvider().value());
    model.setListing(folder(folderPath), { file(QStringLiteral("x")) });
    // Selects x first, so that there is a selection which the tap on row 0 could disturb.
    model.singleTap(1, false, false);
    // Ctrl and Shift make no difference on the ".." row, and the selection stays.
    QCOMPARE(model.singleTap(0, true, true), FileTableModel::TapOutcome::navigate);
    // The tap changes the row's name from ".." to the last segment of the path it opens: from
    // "a/b/c" it leads to "a/b" and becomes "b", and from "a" it leads to the root and becomes
    // empty.
    QCOMPARE(model.itemAt(0)->Name, name);
    QCOMPARE(selectedNames(model), QStringList { QStringLiteral("x") });
}

void TestFileTableModel::sortKeepsTheSelection()
{
    FileTableModel model(localizationProvider().value());
    fill(model);
    model.singleTap(2, false, false);
    model.singleTap(4, true, false);
    // Holds f2 and f4 in click order. Comparing with it later checks both the objects and their
    // order.
    const FileItemList before = model.selectedItems();
    const FileItemPtr synthetic = model.itemAt(0);
    model.sortShownRows(FileSort { ColumnId::name, false });
    QCOMPARE(model.itemAt(0), synthetic);
    QCOMPARE(model.itemAt(1)->Name, QStringLiteral("f5"));
    QCOMPARE(model.itemAt(0)->Name, QStringLiteral("."));
    QCOMPARE(model.selectedItems(), before);
    // Descending, the rows are f5, f4, f3, f2, f1, so f2 has moved from row 2 to row 4 and its
    // selection has moved with it.
    QVERIFY(model.isSelected(4)); // f2 now
    // The anchor is a row number and not an item: it stays 2, where f4 now stands.
    QCOMPARE(model.anchor(), std::optional<int>(2));
    QCOMPARE(model.numFiles(), 5);

    // A listing of the same objects keeps them selected too.
    model.setListing(model.currentFolder(), model.entriesWithoutSyntheticRow());
    QCOMPARE(model.selectedItems(), before);
}

// Entries of equal keys stand as the listing gave them, whatever was sorted before.
void TestFileTableModel::sortOfEqualEntriesFollowsTheListing()
{
    FileTableModel model(localizationProvider().value());
    model.setListing(folder(QString()),
        { file(QStringLiteral("b"), 1), file(QStringLiteral("c"), 2), file(QStringLiteral("a"), 1) });
    model.sortShownRows(FileSort { ColumnId::name, true });
    // After the first sort the rows read a, b, c. Sorting those by size would leave a before b;
    // starting again from the listing b, c, a puts b before a, as expected below.
    model.sortShownRows(FileSort { ColumnId::size, true });
    QStringList names;
    for (int row = 1; row < model.rowCount(); ++row)
        names << model.itemAt(row)->Name;
    QCOMPARE(names, (QStringList { QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c") }));
    QCOMPARE(model.itemAt(0)->Name, QStringLiteral("."));
}

void TestFileTableModel::newListingDropsSelectionOfGoneRows()
{
    FileTableModel model(localizationProvider().value());
    fill(model);
    model.setSelectAll(Qt::Checked);
    // The selection follows objects and not names. Here fill() creates new ones, so nothing
    // carries over, whereas sortKeepsTheSelection passes the same objects back and keeps them.
    fill(model); // new objects of the same names
    QVERIFY(model.selection().isEmpty());
}

void TestFileTableModel::cells_data()
{
    QTest::addColumn<FileItemPtr>("item");
    // Tells whether the item is to be looked up as the synthetic row 0 or as an ordinary entry in
    // row 1.
    QTest::addColumn<bool>("asFirstRow");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("size");
    const auto root = folder(QString());
    // The two synthetic rows differ in the type column: "." reads "Folder" like a real folder,
    // while ".." leaves it empty. Neither shows a size.
    QTest::newRow("the . row") << FileTableModel::makeSyntheticRow(*root) << true << "Folder" << QString();
    QTest::newRow("the .. row") << FileTableModel::makeSyntheticRow(*folder(QStringLiteral("a"))) << true << QString()
                                << QString();
    QTest::newRow("folder") << folder(QStringLiteral("a")) << false << "Folder" << QString();
    // 1572864 is 1.5 * 1024 * 1024, so the units are counted in steps of 1024.
    QTest::newRow("file from the table") << file(QStringLiteral("doc.pdf"), 1572864) << false << "PDF Document"
                                         << "1.5 MB";
    // A size of 0 is a real size and reads "0 B"; the row after the next shows that a negative one
    // leaves the cell empty.
    QTest::newRow("file by MIME type") << file(QStringLiteral("x.tar.gz"), 0, QStringLiteral("application/gzip"))
                                       << false << "gz"
                                       << "0 B";
    QTest::newRow("negative size") << file(QStringLiteral("y"), -1, QString()) << false << QString() << QString();
}

void TestFileTableModel::cells()
{
    QFETCH(FileItemPtr, item);
    QFETCH(bool, asFirstRow);
    QFETCH(QString, type);
    QFETCH(QString, size);
    FileTableModel model(localizationProvider().value());
    if (asFirstRow) {
        // The item's name merely picks the folder to open, the root for "." and "a" for "..". The
        // model then makes its own row 0, and that one is compared.
        model.setListing(folder(item->Name == QLatin1String(".") ? QString() : QStringLiteral("a")), {});
        item = model.itemAt(0);
    } else {
        model.setListing(folder(QString()), { item });
    }
    const int row = asFirstRow ? 0 : 1;
    QCOMPARE(model.data(model.index(row, FileTableModel::nameColumn), Qt::DisplayRole).toString(), item->Name);
    QCOMPARE(model.data(model.index(row, FileTableModel::typeColumn), Qt::DisplayRole).toString(), type);
    QCOMPARE(model.data(model.index(row, FileTableModel::sizeColumn), Qt::DisplayRole).toString(), size);
    QVERIFY(!model.data(model.index(row, FileTableModel::nameColumn), Qt::DecorationRole).value<QIcon>().isNull());
}

void TestFileTableModel::modTime_data()
{
    QTest::addColumn<QString>("modTime");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("UTC") << "2024-03-05T10:20:30Z"
                         << "05/03/2024 10:20";
    // 01:20 at two hours ahead of UTC is 23:20 on the day before, so the date changes too. The
    // nine-digit fraction must not keep the text from being read.
    QTest::newRow("offset shown in UTC") << "2024-03-05T01:20:30.123456789+02:00"
                                         << "04/03/2024 23:20";
    // A time without a zone is taken as UTC, so the result does not depend on the time zone of the
    // machine running the test.
    QTest::newRow("no zone") << "2024-03-05T10:20:30"
                             << "05/03/2024 10:20";
    // Text that cannot be read as a time gives an empty cell, not the text itself.
    QTest::newRow("not a time") << "yesterday" << QString();
}

void TestFileTableModel::modTime()
{
    QFETCH(QString, modTime);
    QFETCH(QString, shown);
    QCOMPARE(FileTableModel::formatModTime(modTime), shown);
}

// The cells test asks for icons, and Qt can draw those only with a GUI application object, which
// QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(TestFileTableModel)
#include "tst_file_table_model.moc"
