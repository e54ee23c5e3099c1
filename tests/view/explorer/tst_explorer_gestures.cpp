// ctest-labels: gui;engine
// The explorer's commands reached by real gestures: the pointer and the keys go through an
// X server (Xvfb, openbox, XTest input), menus and dialogs grab the pointer as they do for
// a user, and every outcome is checked on disk.
#include "controller/provider/cut_copy_paste.h"
#include "controller/settings_controller.h"
#include "model/file_table_model.h"
#include "model/folder_tree_model.h"
#include "model/preferences.h"
#include "support/explorer_tabs.h"
#include "support/open_dialogs.h"
#include "support/x_desktop.h"
#include "view/components/dialog_overlay.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_tree_view.h"
#include "view/explorer/explorer_view.h"
#include "view/explorer/file_table_view.h"
#include "view/explorer/folder_tree_view.h"
#include "view/keyboard_handler.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace explorerTesting;

namespace
{

// Each case writes its files through diskPath, opens one or two tabs on them, and turns row names
// and menu texts into screen points for XDesktop to click. The engine, the tabs helper and the
// preferences file last for the whole run, while init and cleanup reset what a case leaves behind:
// settings, the CutCopyPaste singleton, an open menu, tabs. Input arrives through the X server, so
// its effect comes after the call returns, and the cases wait with QTRY macros before they read
// state. kDiskTimeout, in milliseconds, allows 20 s for engine work instead of the macros' default
// 5 s.
constexpr int kDiskTimeout = 20000;

// The middle of a row's name on the screen.
QPoint nameOnScreen(ExplorerListView *table, const QString &name)
{
    // The row must be listed already: rowNamed gives null for a name the table does not show.
    const int row = table->model()->rowOf(rowNamed(table, name).get());
    const QRect cell = table->tableView()->visualRect(table->model()->index(row, FileTableModel::nameColumn));
    // visualRect is in viewport coordinates, so the viewport does the mapping; the table view
    // itself would be off by the header's height. The offset passes the check box, where a click
    // would toggle the row instead of selecting it alone.
    return table->tableView()->viewport()->mapToGlobal(
        QPoint(cell.left() + FileTableDelegate::kCheckBoxWidth + 30, cell.center().y()));
}

// An open menu is a top-level widget of its own, and a closed one may still exist, hence the
// visibility check. Null means no menu is showing, which the cases use to wait for a menu to close
// as well as to open.
QMenu *openMenu()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isVisible())
            return menu;
    return nullptr;
}

// The text must match the whole entry, count included, as in "Paste 1 item(s)". The menu must be
// showing, since its position on the screen is used; an unknown text gives (-1, -1), which lies on
// no entry.
QPoint entryOnScreen(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return menu->mapToGlobal(menu->actionGeometry(action).center());
    return QPoint(-1, -1);
}

} // namespace

class TestExplorerGestures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rightClickOutsideTheSelectionDeletesTheClickedRowOnly();
    void copyAndDownloadOfTheRootLandInAFolderNamedAfterIt();
    void ctrlCAfterTheTreesMenuCopiesTheTablesSelection();

private:
    QString diskPath(const QString &remote, const QString &path) const { return m_tabs.diskPath(remote, path); }
    ExplorerView *openView(const QString &remote, const QString &path, int pane)
    {
        // Pane 0 covers x 20 to 799 and pane 1 x 820 to 1599, so two tabs never cover each other
        // and both can be clicked.
        return m_tabs.open(remote, path, pane, QRect(20 + pane * 800, 40, 780, 500));
    }

    XDesktop *m_desktop = nullptr;
    QTemporaryDir m_prefsDir;
    ExplorerTabs m_tabs;
};

void TestExplorerGestures::initTestCase()
{
    m_desktop = XDesktop::current();
    QVERIFY(m_desktop);
    // Set before the engine and any tab start, so that the clear() in init empties a temporary
    // file.
    setPreferencesFile(m_prefsDir.filePath(QStringLiteral("Tarnwick.conf")));
    QVERIFY2(m_tabs.start(), qPrintable(m_tabs.error()));
}

void TestExplorerGestures::init()
{
    // The clear comes before the setting below, so that it cannot undo it.
    preferences().clear();
    settingsControllerProvider().updateConfirmDragAndDrop(true);
    // The clipboard is a singleton that outlives the tabs; its items and its pressed or waiting
    // flags are reset separately.
    CutCopyPaste::instance().clearItems();
    CutCopyPaste::instance().resetState();
}

void TestExplorerGestures::cleanup()
{
    // A case that fails midway can leave its menu open, and an open menu holds the pointer grab.
    if (QMenu *menu = openMenu())
        menu->close();
    m_tabs.closeAll();
    // The pointer rests outside every window between cases.
    m_desktop->moveTo(QPoint(1590, 990));
}

void TestExplorerGestures::rightClickOutsideTheSelectionDeletesTheClickedRowOnly()
{
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("rc/scratchA.txt")), "scratch A");
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("rc/scratchB.txt")), "scratch B");
    ExplorerView *view = openView(QStringLiteral("box"), QStringLiteral("rc"), 0);
    ExplorerListView *table = view->listView();

    // scratchA is selected; the right click on scratchB selects scratchB alone.
    QVERIFY(m_desktop->click(nameOnScreen(table, QStringLiteral("scratchA.txt"))));
    // A single click counts only once the double-click interval has passed, so the selection is
    // waited for; otherwise the right click could come before there is a selection to replace.
    QTRY_COMPARE(table->model()->selectedItems(), FileItemList { rowNamed(table, QStringLiteral("scratchA.txt")) });
    QVERIFY(m_desktop->click(nameOnScreen(table, QStringLiteral("scratchB.txt")), 3));
    QMenu *menu = nullptr;
    // The assignment is intended: the macro repeats it until a menu is found.
    QTRY_VERIFY(menu = openMenu());
    // No wait here: the row is selected by the time its menu shows.
    QCOMPARE(table->model()->selectedItems(), FileItemList { rowNamed(table, QStringLiteral("scratchB.txt")) });
    QVERIFY(m_desktop->click(entryOnScreen(menu, QStringLiteral("Delete"))));
    DialogOverlay *dialog = nullptr;
    QTRY_VERIFY(dialog = innermostDialog(view->window()));
    // The confirmation names what it deletes.
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("deleteNames"))->text(), QStringLiteral("scratchB.txt"));
    auto *remove = dialog->findChild<QPushButton *>(QStringLiteral("deleteButton"));
    QVERIFY(remove);
    QVERIFY(m_desktop->click(XDesktop::centreOf(remove)));

    QTRY_VERIFY_WITH_TIMEOUT(
        !QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("rc/scratchB.txt"))), kDiskTimeout);
    // Checked only after scratchB is gone; any earlier it would pass before the deletion had run.
    QVERIFY(QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("rc/scratchA.txt"))));
    QTRY_VERIFY_WITH_TIMEOUT(!rowNamed(table, QStringLiteral("scratchB.txt")), kDiskTimeout);
}

void TestExplorerGestures::copyAndDownloadOfTheRootLandInAFolderNamedAfterIt()
{
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("top.txt")), "top");
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("inside/deep.txt")), "deep");
    writeFile(diskPath(QStringLiteral("cloud"), QStringLiteral("into/standing.txt")), "standing");
    const QString downloads = m_tabs.engine().dataDir() + QStringLiteral("/downloads");
    writeFile(downloads + QStringLiteral("/kept.txt"), "kept");
    settingsControllerProvider().updateDefaultDownloadFolder(downloads);
    ExplorerView *source = openView(QStringLiteral("box"), QString(), 0);
    ExplorerView *target = openView(QStringLiteral("cloud"), QStringLiteral("into"), 1);
    ExplorerListView *table = source->listView();
    QCOMPARE(table->model()->itemAt(0)->Name, QStringLiteral("."));

    // Copy of "." from its menu, Paste on the other table's background.
    QVERIFY(m_desktop->click(nameOnScreen(table, QStringLiteral(".")), 3));
    QMenu *menu = nullptr;
    QTRY_VERIFY(menu = openMenu());
    QVERIFY(m_desktop->click(entryOnScreen(menu, QStringLiteral("Copy"))));
    // Without this wait the next openMenu() could return the Copy menu as it closes.
    QTRY_VERIFY(!openMenu());
    ExplorerListView *into = target->listView();
    const QPoint background
        = into->tableView()->viewport()->mapToGlobal(QPoint(200, into->tableView()->viewport()->height() - 20));
    // The background menu opens with a delay after the press, so the button stays down until the
    // menu is up.
    QVERIFY(m_desktop->press(background, 3));
    QTRY_VERIFY(menu = openMenu());
    QVERIFY(m_desktop->release(background, 3));
    // The count is of clipboard items, not files: "." is one item although it holds two files.
    QVERIFY(m_desktop->click(entryOnScreen(menu, QStringLiteral("Paste 1 item(s)"))));
    const QString landed = diskPath(QStringLiteral("cloud"), QStringLiteral("into/box"));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(landed + QStringLiteral("/inside/deep.txt")), QByteArray("deep"), kDiskTimeout);
    QCOMPARE(readFile(landed + QStringLiteral("/top.txt")), QByteArray("top"));
    // Had the root's contents been pasted loose, top.txt would lie here, directly in "into".
    QVERIFY(!QFile::exists(diskPath(QStringLiteral("cloud"), QStringLiteral("into/top.txt"))));
    QCOMPARE(readFile(diskPath(QStringLiteral("cloud"), QStringLiteral("into/standing.txt"))), QByteArray("standing"));
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed(into, QStringLiteral("box")), kDiskTimeout);

    // Download of "." from its menu, into the default download folder.
    QVERIFY(m_desktop->click(nameOnScreen(table, QStringLiteral(".")), 3));
    QTRY_VERIFY(menu = openMenu());
    QVERIFY(m_desktop->click(entryOnScreen(menu, QStringLiteral("Download"))));
    QTRY_COMPARE_WITH_TIMEOUT(
        readFile(downloads + QStringLiteral("/box/inside/deep.txt")), QByteArray("deep"), kDiskTimeout);
    QCOMPARE(readFile(downloads + QStringLiteral("/box/top.txt")), QByteArray("top"));
    QVERIFY(!QFile::exists(downloads + QStringLiteral("/top.txt")));
    QCOMPARE(readFile(downloads + QStringLiteral("/kept.txt")), QByteArray("kept"));
}

void TestExplorerGestures::ctrlCAfterTheTreesMenuCopiesTheTablesSelection()
{
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("keys/sub/in.txt")), "in");
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("keys/picked.txt")), "picked");
    ExplorerView *view = openView(QStringLiteral("box"), QStringLiteral("keys"), 0);
    ExplorerListView *table = view->listView();
    ExplorerTreeView *tree = view->treeView();
    KeyboardHandler keys([] {});
    keys.install();

    // The tree's menu, opened near the tree's right edge so that its Reload lies over the
    // table; then further into the table, a row, Ctrl+C.
    const FileItemPtr root = tree->model()->rootFolders().first();
    const QRect node = tree->treeView()->visualRect(tree->model()->indexOfItem(root));
    // A node can be wider than the visible tree. With its right edge at 400 and a viewport 250
    // wide, the click goes to x = 242, still inside the tree.
    const QPoint onRoot = tree->treeView()->viewport()->mapToGlobal(
        QPoint(std::min(node.right(), tree->treeView()->viewport()->width()) - 8, node.center().y()));
    QVERIFY(m_desktop->click(onRoot, 3));
    QMenu *menu = nullptr;
    QTRY_VERIFY(menu = openMenu());
    const QPoint reload = entryOnScreen(menu, QStringLiteral("Reload"));
    // Checks the setup: the case means something only if the click on Reload leaves the pointer
    // over the table.
    QVERIFY(table->rect().contains(table->mapFromGlobal(reload)));
    QVERIFY(m_desktop->click(reload));
    QTRY_VERIFY(!openMenu());
    QVERIFY(m_desktop->click(nameOnScreen(table, QStringLiteral("picked.txt"))));
    // Ctrl+C with nothing selected copies nothing, so the selection must be in place before the
    // key is sent.
    QTRY_COMPARE(table->model()->selectedItems(), FileItemList { rowNamed(table, QStringLiteral("picked.txt")) });
    QVERIFY(m_desktop->key(QStringLiteral("ctrl+c")));
    QTRY_VERIFY(CutCopyPaste::instance().state().isCopyWaiting);
    QCOMPARE(CutCopyPaste::instance().items(), FileItemList { rowNamed(table, QStringLiteral("picked.txt")) });
    QVERIFY(!CutCopyPaste::instance().isCut());
    // The handler is a local of this case, so it is removed before it goes out of scope.
    keys.uninstall();
}

TARNWICK_X_DESKTOP_TEST_MAIN(TestExplorerGestures)
#include "tst_explorer_gestures.moc"
