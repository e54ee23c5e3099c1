/*
 * Checks the state behind the explorer: the tabs a pane holds, and how a view reacts to finished
 * paths and to split drags. The pane tests build a pane under a number, change its tabs, and
 * compare both the tabs in memory and the list written to the preferences under that number's key.
 * The view tests hand over lists of finished paths and count the resulting signals with spies.
 * Preferences and the selected connection are shared by the whole process, so both are set afresh
 * before each test row. Table-driven tests take their rows from the matching _data slot.
 */
#include "controller/explorer_panel_view_state.h"
#include "controller/explorer_view_state.h"
#include "controller/selected_connection.h"
#include "controller/sync_items_info.h"
#include "model/preferences.h"
#include "support/process_state.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

// Lets the optional travel inside a QVariant, which is how Qt Test carries table cells from
// addColumn to QFETCH. It has to stand at file scope, before the first use as a column type.
Q_DECLARE_METATYPE(std::optional<FinishedFolder>)

class TestExplorerState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void finishedPathForms_data();
    void finishedPathForms();
    void storedTabText_data();
    void storedTabText();
    void headerAndCardSizes_data();
    void headerAndCardSizes();
    void closingKeepsTheRightTabSelected_data();
    void closingKeepsTheRightTabSelected();
    void selectJobTab();
    void storedTabsKeepEveryRemoteTab();
    void localDiskTabOpensAtHomeWithoutLeadingSlash_data();
    void localDiskTabOpensAtHomeWithoutLeadingSlash();
    void resetLeavesOnlyANewLocalDiskTab();
    void tabOpenedBeforeTheStoredOnesAreReadKeepsThem();
    void finishedPathsHandledOncePerPublication();
    void finishedPathsOfOtherRemotesAreLeftAlone();
    void splitRatiosStayWithinBounds();

private:
    // Holds the preferences file for the whole run and deletes it with the test object, so it has
    // to outlive each test function.
    QTemporaryDir m_dir;
};

namespace
{

// Each caller passes "linux"; the flag is what varies, and it decides whether a Local Disk tab
// opens at the home folder or at the root.
ConnectionInfo connectionFor(const QString &os, bool internal)
{
    ConnectionInfo::Fields fields;
    fields.displayName = QStringLiteral("Test");
    fields.remoteAddress = QStringLiteral("http://127.0.0.1:1");
    ConnectionInfo connection(fields);
    connection.setOs(os);
    connection.setIsInternal(internal);
    return connection;
}

QStringList labels(const ExplorerPanelViewState &pane)
{
    QStringList out;
    for (const ExplorerTab &tab : pane.tabs())
        out.append(tab.tabLabel);
    return out;
}

RemoteItem remote(const QString &name)
{
    return RemoteItem(name, QStringLiteral("alias"));
}

} // namespace

// Points the preferences at a file in the temporary folder before any test reads or writes them,
// so a run neither sees nor changes the user's own settings.
void TestExplorerState::initTestCase()
{
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
}

// Qt Test calls this before each data row as well as before each plain test. Without the clear,
// tabs stored by one row would turn up in the next, since several tests use the same pane number.
// Tests that need an external engine select it themselves afterwards.
void TestExplorerState::init()
{
    preferences().clear();
    setSelectedConnection(connectionFor(QStringLiteral("linux"), true));
}

void TestExplorerState::finishedPathForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<FinishedFolder>>("expected");
    const auto folder = [](const char *remote, const char *path) {
        return std::optional<FinishedFolder>(FinishedFolder { QString::fromUtf8(remote), QString::fromUtf8(path) });
    };
    // The text is a remote, a colon and a path, and the parsed path never starts with a slash:
    // "box:/a" and "box:a" name the same folder form.
    QTest::newRow("remote") << "box:a/b" << folder("box", "a/b");
    QTest::newRow("remote root") << "box:" << folder("box", "");
    QTest::newRow("remote, leading slash dropped") << "box:/a" << folder("box", "a");
    QTest::newRow("full local path") << "/:/home/ann/Downloads" << folder("/", "home/ann/Downloads");
    // The remote itself contains a colon here, so splitting at the first one would give "C" and
    // "/:Users/ann" instead of "C:/" and "Users/ann".
    QTest::newRow("drive root form") << "C:/:Users/ann" << folder("C:/", "Users/ann");
    // A full path under "/" that begins with a drive is turned into that drive's root, so this row
    // and the previous one end as the same folder and compare equal later on.
    QTest::newRow("full local path with drive") << "/:C:/Users/ann" << folder("C:/", "Users/ann");
    // Text without a separator yields an empty optional, not a folder with an empty path; the
    // empty path is reserved for a remote's root, as in "box:".
    QTest::newRow("no colon") << "plain" << std::optional<FinishedFolder>();
}

void TestExplorerState::finishedPathForms()
{
    QFETCH(QString, text);
    QFETCH(std::optional<FinishedFolder>, expected);
    QCOMPARE(parseFinishedPath(text), expected);
}

void TestExplorerState::storedTabText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("provider");
    QTest::newRow("full") << "wasabi/s3/Wasabi"
                          << "wasabi"
                          << "s3"
                          << "Wasabi";
    QTest::newRow("no provider") << "box/box/"
                                 << "box"
                                 << "box"
                                 << "";
    QTest::newRow("name only") << "box"
                               << "box"
                               << ""
                               << "";
}

void TestExplorerState::storedTabText()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, provider);
    const StoredTab stored = StoredTab::parse(text);
    QCOMPARE(stored, (StoredTab { name, type, provider }));
    // Only text with both slashes is compared after writing it back. The bare "box" row is parsed
    // with empty type and provider but has no slashes to reproduce, while "box/box/" must keep its
    // trailing one.
    if (text.count(QLatin1Char('/')) == 2)
        QCOMPARE(stored.toText(), text);
}

void TestExplorerState::headerAndCardSizes_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("columns");
    // The expected header widths fit (width - 32) / tabs, rounded down and capped at 150: 468 / 4
    // = 117 and 668 / 5 = 133, while 468 / 3 = 156 is cut to 150. The row with no tabs also
    // expects 150, so a zero count must not be divided by. Columns depend on the width alone.
    QTest::newRow("four tabs in 500") << 4 << 500 << 117 << 3;
    QTest::newRow("three tabs in 500") << 3 << 500 << 150 << 3;
    QTest::newRow("650 wide") << 0 << 650 << 150 << 3;
    QTest::newRow("450 wide") << 1 << 450 << 150 << 2;
    QTest::newRow("700 wide") << 5 << 700 << 133 << 4;
}

void TestExplorerState::headerAndCardSizes()
{
    QFETCH(int, tabs);
    QFETCH(int, width);
    QFETCH(int, header);
    QFETCH(int, columns);
    QCOMPARE(explorerTabHeaderWidth(tabs, width), header);
    QCOMPARE(explorerCardColumns(width), columns);
}

void TestExplorerState::closingKeepsTheRightTabSelected_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("closed");
    QTest::addColumn<QString>("expectedLabel");
    // With tabs r0 to r4, closing r2 while it is selected moves the selection to index 1. Closing
    // r0 while r3 is selected shifts r3 from index 3 to 2, so the index must drop by one to stay
    // on it. Closing the first tab has no left neighbour, so index 0 stays selected and now shows
    // r1.
    QTest::newRow("closing the selected tab selects its left neighbour") << 2 << 2 << "r1";
    QTest::newRow("closing a tab left of the selected one keeps it") << 3 << 0 << "r3";
    QTest::newRow("closing a tab right of the selected one") << 1 << 3 << "r1";
    QTest::newRow("closing the first selected tab") << 0 << 0 << "r1";
}

void TestExplorerState::closingKeepsTheRightTabSelected()
{
    QFETCH(int, selected);
    QFETCH(int, closed);
    QFETCH(QString, expectedLabel);
    ExplorerPanelViewState pane(false, 1);
    for (int i = 0; i < 5; ++i)
        pane.addTab(QStringLiteral("r%1").arg(i), QString(), QStringLiteral("alias"));
    pane.selectTab(selected);
    // The key is taken before the removal because an index may mean another tab afterwards; the
    // key still finds the same tab.
    const quint64 selectedKey = pane.tabs().at(selected).key;
    pane.removeTabByIndex(closed);
    QCOMPARE(pane.tabs().at(pane.selectedIndex()).tabLabel, expectedLabel);
    if (selected != closed)
        QCOMPARE(pane.indexOfKey(selectedKey), pane.selectedIndex());
    // Nothing saves explicitly here: adding and removing tabs must update the stored list by
    // themselves, leaving four of the five entries.
    QCOMPARE(preferences().value(storedTabsKey(1)).toStringList().size(), 4);
}

void TestExplorerState::selectJobTab()
{
    ExplorerPanelViewState pane(false, 1);
    pane.addTab(QStringLiteral("a"), QString(), QStringLiteral("alias"));
    pane.addTab(QStringLiteral("b"), QString(), QStringLiteral("alias"));
    pane.selectJobTab(QStringLiteral("a"));
    QCOMPARE(pane.selectedIndex(), 0);
    pane.selectJobTab(QStringLiteral("C:/"));
    QCOMPARE(pane.selectedIndex(), 0);
    // Starting from the second tab makes the next check show a real move: a local root name leads
    // to the first tab, even in a pane whose first tab is a remote.
    pane.selectTab(1);
    pane.selectJobTab(QStringLiteral("/"));
    QCOMPARE(pane.selectedIndex(), 0);
    // A remote with no tab yet gets one at the end, and it is selected. The call supplies only a
    // name, so the type becomes "remote", and the stored entry reads "c/remote/".
    pane.selectJobTab(QStringLiteral("c"));
    QCOMPARE(labels(pane), (QStringList { "a", "b", "c" }));
    QCOMPARE(pane.selectedIndex(), 2);
    QCOMPARE(pane.tabs().at(2).remoteType(), QStringLiteral("remote"));
    QCOMPARE(
        preferences().value(storedTabsKey(1)).toStringList(), (QStringList { "a/alias/", "b/alias/", "c/remote/" }));
    pane.selectTab(7); // past the last tab: ignored
    QCOMPARE(pane.selectedIndex(), 2);
}

void TestExplorerState::storedTabsKeepEveryRemoteTab()
{
    // A remote may carry the Local Disk tab's English label; only the local tab itself is
    // left out of the stored list.
    {
        ExplorerPanelViewState pane(false, 2);
        pane.addTabWithRootItems(
            { RemoteItem(QStringLiteral("/"), QStringLiteral("local"), true) }, QStringLiteral("Local Disk"));
        pane.addTab(QStringLiteral("Local Disk"), QString(), QStringLiteral("alias"));
        pane.addTab(QStringLiteral("wasabi"), QStringLiteral("Wasabi"), QStringLiteral("s3"));
        QCOMPARE(preferences().value(storedTabsKey(2)).toStringList(),
            (QStringList { "Local Disk/alias/", "wasabi/s3/Wasabi" }));
    }
    // The first pane is gone by now, so this one, with the same number, can get its tabs only from
    // the preferences.
    ExplorerPanelViewState restored(false, 2);
    restored.loadTabs();
    QCOMPARE(labels(restored), (QStringList { "Local Disk", "wasabi" }));
    // A tab is local because of its root, not its label; otherwise this alias would come back as
    // the local disk.
    QVERIFY(!restored.tabs().at(0).isLocal());
    QCOMPARE(restored.tabs().at(1).provider(), QStringLiteral("Wasabi"));
}

void TestExplorerState::localDiskTabOpensAtHomeWithoutLeadingSlash_data()
{
    QTest::addColumn<bool>("internal");
    QTest::addColumn<QString>("startPath");
    // Only the internal connection takes the start path from HOME, with the leading slash removed;
    // the external one starts at the root, written as an empty path.
    QTest::newRow("embedded engine") << true << "home/ann";
    QTest::newRow("external engine") << false << "";
}

void TestExplorerState::localDiskTabOpensAtHomeWithoutLeadingSlash()
{
    QFETCH(bool, internal);
    QFETCH(QString, startPath);
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/ann");
    setSelectedConnection(connectionFor(QStringLiteral("linux"), internal));
    ExplorerPanelViewState pane(true, 0);
    QCoro::waitFor(pane.addLocalDiskTab());
    // HOME goes back before the first check, because a failing QCOMPARE returns from the function
    // at once and would leave the changed value to later tests.
    qputenv("HOME", home);
    QCOMPARE(pane.tabs().size(), 1);
    const ExplorerTab &tab = pane.tabs().first();
    QVERIFY(tab.isLocal());
    QCOMPARE(tab.roots.first().remoteName, QStringLiteral("/"));
    QCOMPARE(tab.roots.first().path, startPath);
    QCOMPARE(startFolderOf(tab.roots.first())->Path, startPath);
    QVERIFY(SyncItemsInfo::instance().localRoots.contains(QStringLiteral("/")));
    pane.saveTabs();
    QCOMPARE(preferences().value(storedTabsKey(0)).toStringList(), QStringList());
}

void TestExplorerState::tabOpenedBeforeTheStoredOnesAreReadKeepsThem()
{
    // Has to be written before the pane starts, as it stands for tabs left by an earlier session.
    preferences().setValue(storedTabsKey(0), QStringList { "kept/alias/" });
    setSelectedConnection(connectionFor(QStringLiteral("linux"), false));
    ExplorerPanelViewState pane(true, 0);
    pane.start(); // reads the stored tabs after the Local Disk tab, from the event loop
    // Runs before control returns to the event loop, so the pane saves a tab while the stored ones
    // are still unread. Saving just the tabs in hand would erase "kept"; the test expects Local
    // Disk, early and kept in the pane, and the last two in the stored list.
    pane.addTab(QStringLiteral("early"), QString(), QStringLiteral("alias"));
    QTRY_COMPARE(pane.tabs().size(), 3);
    QCOMPARE(preferences().value(storedTabsKey(0)).toStringList(), (QStringList { "early/alias/", "kept/alias/" }));
}

void TestExplorerState::resetLeavesOnlyANewLocalDiskTab()
{
    ExplorerPanelViewState first(true, 0);
    QCoro::waitFor(first.addLocalDiskTab());
    first.addTab(QStringLiteral("a"), QString(), QStringLiteral("alias"));
    // The checks follow directly, without turning the event loop, so the replacement local tab
    // must be there when the call returns. The stored list becomes empty because the local tab is
    // never part of it.
    first.resetTabs();
    QCOMPARE(first.tabs().size(), 1);
    QVERIFY(first.tabs().first().isLocal());
    QCOMPARE(first.selectedIndex(), 0);
    QCOMPARE(preferences().value(storedTabsKey(0)).toStringList(), QStringList());

    // A pane created with false has no Local Disk tab to put back, so a reset leaves it with no
    // tabs.
    ExplorerPanelViewState second(false, 1);
    second.addTab(QStringLiteral("a"), QString(), QStringLiteral("alias"));
    second.resetTabs();
    QVERIFY(second.tabs().isEmpty());
    QCOMPARE(preferences().value(storedTabsKey(1)).toStringList(), QStringList());
}

void TestExplorerState::finishedPathsHandledOncePerPublication()
{
    ExplorerViewState view(
        { RemoteItem(QStringLiteral("/"), QStringLiteral("local"), true, QStringLiteral("home/ann")) }, 0, nullptr);
    QSignalSpy reloads(&view, &ExplorerViewState::reloadRequested);
    QSignalSpy marks(&view, &ExplorerViewState::treeReloadRequired);
    // The number identifies a publication and the text names the folder. Handling goes by the
    // number, so a repeated folder under a new number counts again.
    QList<FinishedPath> list { { 1, QStringLiteral("/:/home/ann") } };
    view.handleFinishedPaths(list);
    QCOMPARE(reloads.size(), 1);
    // The same list shown again (another path arrived, or a removal) reloads nothing.
    list.append({ 2, QStringLiteral("/:/home/bob") });
    view.handleFinishedPaths(list);
    QCOMPARE(reloads.size(), 1);
    // Each handled entry marks the tree once, including the one that reloaded the table: home/ann
    // from the first call and home/bob from this one. Entry 1 is not marked a second time.
    QCOMPARE(marks.size(), 2);
    QCOMPARE(marks.last().first().toString(), QStringLiteral("home/bob"));
    // A second job ending in the same folder before the first entry went: a new reload.
    list.append({ 3, QStringLiteral("/:/home/ann") });
    view.handleFinishedPaths(list);
    QCOMPARE(reloads.size(), 2);
    // Two entries for the shown folder in one change are one reload.
    list.append({ 4, QStringLiteral("/:home/ann") });
    list.append({ 5, QStringLiteral("/:/home/ann/") });
    list.append({ 6, QStringLiteral("/:/home/ann") });
    // Entries 4 to 6 spell home/ann with and without leading and trailing slashes. All must match
    // the shown folder, yet together they add one reload, from 2 to 3.
    view.handleFinishedPaths(list);
    QCOMPARE(reloads.size(), 3);
}

void TestExplorerState::finishedPathsOfOtherRemotesAreLeftAlone()
{
    ExplorerViewState box({ RemoteItem(QStringLiteral("box"), QStringLiteral("box")) }, 1, nullptr);
    box.setSelectedFolder(FileItem::create(
        QString(), true, QString(), QString(), QStringLiteral("b"), QStringLiteral("a/b"), -1, QStringLiteral("box")));
    ExplorerViewState drive(
        { RemoteItem(QStringLiteral("C:/"), QStringLiteral("local"), true, QStringLiteral("Users/ann")),
            RemoteItem(QStringLiteral("D:/"), QStringLiteral("local"), true) },
        2, nullptr);
    // The view now shows D:/ x, although its first root starts at Users/ann. Entries 3 and 4 both
    // mean C:/ Users/ann, so they match that root but not the shown folder, and no reload may
    // follow.
    drive.setSelectedFolder(FileItem::create(
        QString(), true, QString(), QString(), QStringLiteral("x"), QStringLiteral("x"), -1, QStringLiteral("D:/")));
    // The spies are attached after the folders are selected, so signals sent by the selection
    // itself are not counted.
    QSignalSpy boxReloads(&box, &ExplorerViewState::reloadRequested);
    QSignalSpy boxMarks(&box, &ExplorerViewState::treeReloadRequired);
    QSignalSpy driveReloads(&drive, &ExplorerViewState::reloadRequested);
    const QList<FinishedPath> list { { 1, QStringLiteral("other:a/b") }, { 2, QStringLiteral("box:a") },
        { 3, QStringLiteral("C:/:Users/ann") }, { 4, QStringLiteral("/:C:/Users/ann") } };
    box.handleFinishedPaths(list);
    drive.handleFinishedPaths(list);
    QCOMPARE(boxReloads.size(), 0);
    QCOMPARE(boxMarks.size(), 1); // "box:a" marks the tree, the table shows a/b
    QCOMPARE(driveReloads.size(), 0);
    QList<FinishedPath> more = list;
    // Entries 1 to 4 are still in the list but were handled before; only this one, which names the
    // shown folder exactly, causes the reload.
    more.append({ 5, QStringLiteral("box:a/b") });
    box.handleFinishedPaths(more);
    QCOMPARE(boxReloads.size(), 1);
}

void TestExplorerState::splitRatiosStayWithinBounds()
{
    ExplorerViewState view({ remote(QStringLiteral("box")) }, 0, nullptr);
    QCOMPARE(view.firstRatio(), 0.3);
    // The drag is a distance in a total size: -100 / 500 = -0.2, which takes 0.3 to 0.1. The
    // second ratio, 0.9, is the remainder up to 1.
    view.dragSplit(-100, 500);
    QCOMPARE(view.firstRatio(), 0.1);
    QCOMPARE(view.secondRatio(), 0.9);
    // These drags ask for another -0.8 and -0.1, well below zero in total. The first ratio ends at
    // 0.0 and the second at 1.0, so neither leaves the range and they still add up to 1.
    view.dragSplit(-400, 500);
    view.dragSplit(-50, 500);
    QCOMPARE(view.firstRatio(), 0.0);
    QCOMPARE(view.secondRatio(), 1.0);
}

// Creates a QCoreApplication, so no display is needed, yet there is an event loop for the awaited
// coroutines and for QTRY_COMPARE.
QTEST_GUILESS_MAIN(TestExplorerState)
#include "tst_explorer_state.moc"
