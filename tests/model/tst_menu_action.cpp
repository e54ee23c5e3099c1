/*
 * Checks which entries the table's context menu offers, and in what order, for a given row,
 * selection, folder and clipboard. Each data row describes a situation in plain values; the test
 * turns them into a TableMenuContext, asks explorerMenus::tableMenuEntries for the menu and
 * compares the labels as one list.
 */
#include "model/menu_action.h"

#include <QTest>

namespace
{

FileItemPtr entry(const QString &path, bool isDir)
{
    // Without a slash lastIndexOf gives -1, and mid(0) takes the whole path as the name; "a/x"
    // gives "x".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return FileItem::create(
        path, isDir, QString(), QString(), path.mid(slash + 1), path, isDir ? -1 : 10, QStringLiteral("box"));
}

} // namespace

class TestMenuAction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tableMenuEntries_data();
    void tableMenuEntries();
};

void TestMenuAction::tableMenuEntries_data()
{
    QTest::addColumn<QString>("row"); // "", ".", "file" or "folder"
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("local");
    QTest::addColumn<int>("clipboard");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("a row, nothing selected, remote")
        << "file" << 0 << false << 0
        << QStringList { "Download", "Upload", "Cut", "Copy", "Delete", "Rename", "New Folder", "Reload" };
    // The clicked row is not among the two selected, and the counts stay at 2. Labels carry a
    // count from two selected items on; with one, as in the next row, it is plain "Cut".
    QTest::newRow("a third row beside two selected")
        << "file" << 2 << false << 1
        << QStringList { "Download", "Upload", "Cut 2 item(s)", "Copy 2 item(s)", "Paste 1 item(s)", "Delete 2 item(s)",
               "Rename", "New Folder", "Reload" };
    QTest::newRow("background, one selected, local")
        << "" << 1 << true << 0 << QStringList { "Cut", "Copy", "Delete", "Rename", "New Folder", "Reload" };
    QTest::newRow("background, nothing selected, remote")
        << "" << 0 << false << 3 << QStringList { "Upload", "Paste 3 item(s)", "New Folder", "Reload" };
    // Compared with the first row, a local folder loses Download and Upload and gains "Open in
    // Explorer".
    QTest::newRow("a row on the local disk")
        << "folder" << 0 << true << 0
        << QStringList { "Cut", "Copy", "Delete", "Rename", "New Folder", "Open in Explorer", "Reload" };
    QTest::newRow("the . row alone: no cut, delete or rename of the root")
        << "." << 0 << false << 0 << QStringList { "Download", "Upload", "Copy", "New Folder", "Reload" };
    // Cut and Delete return because they act on the two selected items, but Rename stays away,
    // though an ordinary row keeps it beside a selection.
    QTest::newRow("the . row with a selection acts on the selection")
        << "." << 2 << false << 0
        << QStringList { "Download", "Upload", "Cut 2 item(s)", "Copy 2 item(s)", "Delete 2 item(s)", "New Folder",
               "Reload" };
}

void TestMenuAction::tableMenuEntries()
{
    QFETCH(QString, row);
    QFETCH(int, selected);
    QFETCH(bool, local);
    QFETCH(int, clipboard);
    QFETCH(QStringList, labels);
    TableMenuContext context;
    // An empty path gives an empty name, so the "." has to be set afterwards. An empty row text
    // matches neither branch and leaves the context without a row, which stands for the
    // background.
    if (row == QLatin1String(".")) {
        context.row = entry(QString(), true);
        context.row->Name = QStringLiteral(".");
    } else if (!row.isEmpty()) {
        context.row
            = row == QLatin1String("file") ? entry(QStringLiteral("a/x"), false) : entry(QStringLiteral("a/b"), true);
        context.row->Parent = entry(QStringLiteral("a"), true);
    }
    context.selectionCount = selected;
    context.listedFolderLocal = local;
    context.clipboardCount = clipboard;
    QStringList shown;
    for (const MenuEntry &e : explorerMenus::tableMenuEntries(context))
        shown.append(e.text);
    // Comparing whole lists also catches an entry too many or in the wrong place.
    QCOMPARE(shown, labels);
}

QTEST_GUILESS_MAIN(TestMenuAction)
#include "tst_menu_action.moc"
