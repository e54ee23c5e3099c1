// ctest-labels: gui;engine
#include "controller/api.h"
#include "controller/api_job_calls.h"
#include "controller/explorer_view_state.h"
#include "controller/fetch_remote_list.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/settings_controller.h"
#include "controller/sync_items_info.h"
#include "model/file_table_model.h"
#include "model/preferences.h"
#include "support/real_engine.h"
#include "util/json.h"
#include "view/components/chevron.h"
#include "view/components/custom_tab_item.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_panel_view.h"
#include "view/explorer/explorer_view.h"
#include "view/remote/compact_remote_cards.h"
#include "view/remote/remote_card_grid.h"
#include "view/remote/remote_panel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QCoroTask>

#include <memory>

// Drives explorer panes against a real engine process and checks what their tabs, tables and
// stored settings show. The engine, its files and two alias remotes are set up once and shared by
// the tests, while stored preferences are emptied before each test and the pane is destroyed after
// it. Tests build a pane, wait for its first listing, then act through the pane, a view or a
// finished copy job. Expected rows come from the files made at setup, so a test that adds files to
// the home folder takes them away again at its end.
class TestExplorerPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void firstStartShowsLocalDiskAtHome();
    void remoteAddedWithPlusComesBackAfterRestart();
    void remoteNamedLocalDiskSurvivesStoredTabs();
    void finishedJobsReloadTheShownFolder();
    void quickSecondNavigationEndsOnSecondFolder();
    void openingAFolderInTheTableListsIt();
    void layoutSettingSwitchesEveryTab();
    void emptyPaneOffersTheRemotes();

private:
    // The engine addresses local files as remote "/" plus a path without its leading slash, so a
    // home of "/tmp/h" becomes "tmp/h".
    QString homePath() const { return m_engine.home().mid(1); }
    static QStringList shownNames(ExplorerView *view);
    QStringList engineNames(const QString &path) const;
    // Runs a copy of `file` to the folder (remote, path) and hands it to the watcher with
    // the folder to reload; returns once the watcher published it.
    void copyAndWait(const QString &file, const QString &remote, const QString &path, const QString &finished);

    // Started once in initTestCase and used by every test, so files and remotes made in one test
    // are seen by the next.
    RealEngine m_engine;
    // Holds the preferences file, and removes the folder with its content when the test object
    // goes.
    QTemporaryDir m_prefsDir;
    // Declared last, so it would be destroyed before the engine it talks to; cleanup normally
    // empties it earlier.
    std::unique_ptr<ExplorerPanelView> m_pane;
};

// Runs once before the first test. The preferences file is redirected first, so nothing later
// reads or writes the user's own settings.
void TestExplorerPanel::initTestCase()
{
    setPreferencesFile(m_prefsDir.filePath(QStringLiteral("Tarnwick.conf")));
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    // The folder has to exist before the loop below can create "sub/inner.txt" in it.
    QVERIFY(QDir().mkpath(m_engine.home() + QStringLiteral("/sub")));
    for (const char *name : { "/a.txt", "/b.txt", "/sub/inner.txt" }) {
        QFile file(m_engine.home() + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QVERIFY(QDir().mkpath(m_engine.dataDir() + QStringLiteral("/other")));
    // The copy jobs take their files from here, outside the home folder, so these names don't show
    // up in the first listing of home.
    QVERIFY(QDir().mkpath(m_engine.dataDir() + QStringLiteral("/source")));
    for (const char *name : { "/one.txt", "/two.txt", "/three.txt" }) {
        QFile file(m_engine.dataDir() + QStringLiteral("/source") + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("payload");
    }
    // Both remotes are aliases of the same folder. The second bears the very name that the local
    // tab uses as its label, which remoteNamedLocalDiskSurvivesStoredTabs relies on.
    for (const QString &name : { QStringLiteral("other"), QStringLiteral("Local Disk") }) {
        int status = 0;
        m_engine.rc(QStringLiteral("config/create"),
            Json { { "name", name.toStdString() }, { "type", "alias" },
                { "parameters", { { "remote", (m_engine.dataDir() + QStringLiteral("/other")).toStdString() } } } },
            &status);
        QCOMPARE(status, 200);
    }
    // Set before any pane exists, because the local tab is expected to open at this home folder.
    qputenv("HOME", m_engine.home().toLocal8Bit());
    m_engine.selectAsEmbedded();
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    // Later tests count on exactly these two remotes, for instance when they compare the entries
    // of the plus menu.
    QCOMPARE(fetchRemoteListProvider().remoteItems().size(), 2);
}

// Without this, the tabs a former test stored under "tabs_0" would come back in the next pane with
// the same index.
void TestExplorerPanel::init()
{
    preferences().clear();
}

// Qt Test calls this after a failed test too, so no pane lives on into the next one.
void TestExplorerPanel::cleanup()
{
    m_pane.reset();
}

// Gives the rows of the view's table without the ".." row, sorted so that comparisons don't depend
// on the table's own order.
QStringList TestExplorerPanel::shownNames(ExplorerView *view)
{
    auto *table = static_cast<ExplorerListView *>(view->listView());
    QStringList names;
    for (const FileItemPtr &item : table->model()->entriesWithoutSyntheticRow())
        names.append(item->Name);
    names.sort();
    return names;
}

// Asks the engine directly, past the view and its model, which gives an independent answer to
// compare the table with. Sorted like shownNames, so the two lists can be compared as they are.
QStringList TestExplorerPanel::engineNames(const QString &path) const
{
    const Json answer
        = m_engine.rc(QStringLiteral("operations/list"), Json { { "fs", "/" }, { "remote", path.toStdString() } });
    QStringList names;
    for (const Json &entry : answer["list"])
        names.append(QString::fromStdString(entry["Name"].get<std::string>()));
    names.sort();
    return names;
}

// With empty preferences, a pane built with true opens one local tab. The second argument is the
// pane's index, which also picks its "tabs_0" key and its slot in SyncItemsInfo.
void TestExplorerPanel::firstStartShowsLocalDiskAtHome()
{
    m_pane = std::make_unique<ExplorerPanelView>(true, 0);
    m_pane->resize(900, 600);
    m_pane->show();
    QTRY_COMPARE(m_pane->state()->tabs().size(), 1);
    const ExplorerTab &tab = m_pane->state()->tabs().first();
    QVERIFY(tab.isLocal());
    QCOMPARE(tab.tabLabel, QStringLiteral("Local Disk"));
    ExplorerView *view = m_pane->tabContent(0)->view();
    QCOMPARE(view->state()->selectedFolder()->Path, homePath());
    QCOMPARE(view->state()->selectedFolder()->Remote, QStringLiteral("/"));
    // A local tab can be neither unmounted nor closed from its view; the remote tab in the next
    // test has both buttons.
    QVERIFY(!view->mountButton());
    QVERIFY(!view->closeButton());
    auto *table = static_cast<ExplorerListView *>(view->listView());
    QTRY_VERIFY(!table->isLoading());
    QCOMPARE(shownNames(view), engineNames(homePath()));
    // Pins the names themselves, since the comparison above would also hold if both lists were
    // empty.
    QCOMPARE(shownNames(view), (QStringList { "a.txt", "b.txt", "sub" }));
    QTRY_COMPARE(SyncItemsInfo::instance().panels[0], (SyncInfo { QStringLiteral("/"), homePath() }));

    // The path row's chevron is a plain mark in the text colour, no coloured button.
    const QList<PathChevron *> chevrons = view->findChildren<PathChevron *>();
    QCOMPARE(chevrons.size(), 1);
    const QImage chevron = chevrons.first()->grab().toImage();
    const QColor text = chevrons.first()->palette().color(QPalette::WindowText);
    int inText = 0;
    for (int y = 0; y < chevron.height(); ++y)
        for (int x = 0; x < chevron.width(); ++x) {
            const QColor pixel = chevron.pixelColor(x, y);
            // Smoothed edges give shades between text and background, so exact colours can't be
            // asked of every pixel. Neighbouring channels may differ by less than 40: (200, 200,
            // 200) passes, (0, 120, 215) fails on its first pair.
            QVERIFY2(qAbs(pixel.red() - pixel.green()) < 40 && qAbs(pixel.green() - pixel.blue()) < 40,
                qPrintable(pixel.name()));
            // The comparison adds 1 for a pixel of exactly the text colour; one such pixel is
            // enough to show that the mark was painted in it.
            inText += pixel == text;
        }
    QVERIFY(inText > 0);
}

// Adds a remote through the plus menu, then destroys the pane and builds another with the same
// index, which stands for a restart since both share the preferences.
void TestExplorerPanel::remoteAddedWithPlusComesBackAfterRestart()
{
    m_pane = std::make_unique<ExplorerPanelView>(true, 0);
    m_pane->resize(900, 600);
    m_pane->show();
    QTRY_COMPARE(m_pane->state()->tabs().size(), 1);
    QTest::mouseClick(m_pane->plusButton(), Qt::LeftButton);
    auto *menu = m_pane->findChild<QMenu *>(QStringLiteral("addRemoteMenu"));
    QVERIFY(menu);
    QStringList entries;
    for (const RemoteItem &remote : fetchRemoteListProvider().remoteItems())
        entries.append(remote.remoteName);
    QCOMPARE(entries.size(), 2);
    // The menu lists the remotes in the provider's order, with "New Remote" after them.
    QCOMPARE(m_pane->lastMenuEntries(), entries << QStringLiteral("New Remote"));
    QAction *other = nullptr;
    for (QAction *action : menu->actions())
        if (action->data().toString() == QLatin1String("other"))
            other = action;
    QVERIFY(other);
    other->trigger();
    // Triggering the action from code doesn't close the popup as a click would.
    menu->close();
    QCOMPARE(m_pane->state()->tabs().size(), 2);
    QCOMPARE(m_pane->selectedTabIndex(), 1);
    // The pane has two tabs but one stored entry: the local tab isn't written, and the pane adds
    // it anew when built with true.
    QCOMPARE(preferences().value(QStringLiteral("tabs_0")).toStringList(), QStringList { "other/alias/" });
    ExplorerView *remoteView = m_pane->tabContent(1)->view();
    QVERIFY(remoteView->mountButton());
    QVERIFY(remoteView->closeButton());

    // Destroyed before the new pane is built; a plain assignment would construct the new one while
    // the old still lived.
    m_pane.reset();
    m_pane = std::make_unique<ExplorerPanelView>(true, 0);
    m_pane->show();
    QTRY_COMPARE(m_pane->state()->tabs().size(), 2);
    QVERIFY(m_pane->state()->tabs().at(0).isLocal());
    QCOMPARE(m_pane->state()->tabs().at(1).tabLabel, QStringLiteral("other"));
    QCOMPARE(m_pane->state()->tabs().at(1).remoteType(), QStringLiteral("alias"));
    // The remote tab was selected before the restart, but the selection is not carried over: the
    // pane starts on its first tab.
    QCOMPARE(m_pane->selectedTabIndex(), 0);
}

// A remote may be called like the local tab. Built with false, the pane has no local tab of its
// own, so the one that comes back must be the stored remote.
void TestExplorerPanel::remoteNamedLocalDiskSurvivesStoredTabs()
{
    m_pane = std::make_unique<ExplorerPanelView>(false, 1);
    m_pane->handleMenuSelection(QStringLiteral("Local Disk"));
    QCOMPARE(preferences().value(QStringLiteral("tabs_1")).toStringList(), QStringList { "Local Disk/alias/" });
    m_pane.reset();
    m_pane = std::make_unique<ExplorerPanelView>(false, 1);
    m_pane->show();
    QCOMPARE(m_pane->state()->tabs().size(), 1);
    const ExplorerTab &tab = m_pane->state()->tabs().first();
    QVERIFY(!tab.isLocal());
    QCOMPARE(tab.tabLabel, QStringLiteral("Local Disk"));
    auto *header = qobject_cast<CustomTabItem *>(m_pane->tabHeaders().value(0));
    QVERIFY(header);
    QVERIFY(header->closeButton()); // a remote tab, closable
    // Its table lists the alias's folder, not the local disk.
    auto *table = static_cast<ExplorerListView *>(m_pane->tabContent(0)->view()->listView());
    QTRY_VERIFY(!table->isLoading());
    QCOMPARE(table->currentFolder()->Remote, QStringLiteral("Local Disk"));
}

void TestExplorerPanel::copyAndWait(
    const QString &file, const QString &remote, const QString &path, const QString &finished)
{
    JobStatusNotifier &watcher = jobStatusProvider();
    // Read before the job starts, so a publication that comes very soon still counts as newer.
    const quint64 before = watcher.lastSequence();
    // Same form as homePath: the leading slash is dropped because the remote is "/".
    const QString source = (m_engine.dataDir() + QStringLiteral("/source/") + file).mid(1);
    const qint64 jobId = QCoro::waitFor(
        API::copyFileJob(QStringLiteral("/"), source, remote, path + QLatin1Char('/') + file, JobGroupType::copy));
    QVERIFY(jobId >= 0);
    // `finished` is a remote, a colon and a path, as in "/:/tmp/h"; here the local path keeps its
    // leading slash, unlike the one given to the copy call.
    QCoro::waitFor(watcher.addJobStatusFetch(jobId, { finished }, remote, JobGroupType::copy, QStringLiteral("/")));
    QTRY_VERIFY_WITH_TIMEOUT(watcher.lastSequence() > before, 15000);
}

// Checks by counting listings that a finished job reloads the folder it ended in once, and leaves
// a tab showing another folder alone.
void TestExplorerPanel::finishedJobsReloadTheShownFolder()
{
    m_pane = std::make_unique<ExplorerPanelView>(true, 0);
    m_pane->resize(900, 600);
    m_pane->show();
    QTRY_COMPARE(m_pane->state()->tabs().size(), 1);
    ExplorerView *view = m_pane->tabContent(0)->view();
    auto *table = static_cast<ExplorerListView *>(view->listView());
    QTRY_VERIFY(!table->isLoading());
    // Created once the first listing is done, so the count starts at zero and covers reloads
    // alone.
    QSignalSpy listings(table, &ExplorerListView::listingShown);

    copyAndWait(QStringLiteral("one.txt"), QStringLiteral("/"), homePath(), QStringLiteral("/:") + m_engine.home());
    QTRY_COMPARE(listings.size(), 1);
    QTRY_VERIFY(shownNames(view).contains(QStringLiteral("one.txt")));
    // The consumed path goes 100 ms later; that change of the list reloads nothing.
    QTRY_VERIFY(jobStatusProvider().value().isEmpty());
    // Twice the 100 ms after which the path is removed, so a wrong second reload would have had
    // time to be counted.
    QTest::qWait(200);
    QCOMPARE(listings.size(), 1);

    // A job ending in another remote's folder is not this tab's business.
    copyAndWait(QStringLiteral("two.txt"), QStringLiteral("other"), QString(), QStringLiteral("other:"));
    QTest::qWait(300);
    // Still the one reload from the first copy.
    QCOMPARE(listings.size(), 1);
    QVERIFY(!jobStatusProvider().paths().isEmpty()); // left for the tabs it concerns

    // A second job ending in the same folder reloads it again.
    copyAndWait(QStringLiteral("three.txt"), QStringLiteral("/"), homePath(), QStringLiteral("/:") + m_engine.home());
    QTRY_COMPARE(listings.size(), 2);
    QTRY_VERIFY(shownNames(view).contains(QStringLiteral("three.txt")));
    QTest::qWait(200);
    // The path left over from the second job must not add a reload of its own: two matching jobs,
    // two listings.
    QCOMPARE(listings.size(), 2);
    for (const char *name : { "/one.txt", "/three.txt" })
        QFile::remove(m_engine.home() + QLatin1String(name));
}

// Two folders are chosen in quick succession, the slow one first. The late answer for the first
// must not overwrite the second.
void TestExplorerPanel::quickSecondNavigationEndsOnSecondFolder()
{
    // A folder big enough that its listing ends well after the small one's.
    const QString big = m_engine.home() + QStringLiteral("/big");
    // Filled before the pane is built, so the 20000 empty files are in place when the folder is
    // asked for.
    QVERIFY(QDir().mkpath(big));
    for (int i = 0; i < 20000; ++i) {
        QFile file(big + QStringLiteral("/f%1").arg(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_pane = std::make_unique<ExplorerPanelView>(true, 0);
    m_pane->resize(900, 600);
    m_pane->show();
    QTRY_COMPARE(m_pane->state()->tabs().size(), 1);
    ExplorerView *view = m_pane->tabContent(0)->view();
    auto *table = static_cast<ExplorerListView *>(view->listView());
    QTRY_VERIFY(!table->isLoading());
    QSignalSpy listings(table, &ExplorerListView::listingShown);

    const auto folder = [](const QString &name, const QString &path) {
        return FileItem::create(path, true, QString(), QString(), name, path, -1, QStringLiteral("/"));
    };
    // Both calls run back to back, with no wait between them, so the second choice arrives while
    // the first listing is still due.
    view->onFolderSelectedByTreeView(folder(QStringLiteral("big"), homePath() + QStringLiteral("/big")));
    view->onFolderSelectedByTreeView(folder(QStringLiteral("sub"), homePath() + QStringLiteral("/sub")));
    QTRY_VERIFY(!table->isLoading());
    QTRY_COMPARE(shownNames(view), QStringList { "inner.txt" });
    // Long enough for the big listing to have ended: it must not replace the rows.
    QTest::qWait(3000);
    // Folder, rows and path row are checked separately, as a late answer could disturb one and
    // leave the others right.
    QCOMPARE(table->currentFolder()->Path, homePath() + QStringLiteral("/sub"));
    QCOMPARE(shownNames(view), QStringList { "inner.txt" });
    QCOMPARE(view->pathRowText(), QStringLiteral("/>") + homePath() + QStringLiteral("/sub"));
    // Home is shared with the other tests, so the big folder must not stay in it.
    QDir(big).removeRecursively();
}

void TestExplorerPanel::openingAFolderInTheTableListsIt()
{
    m_pane = std::make_unique<ExplorerPanelView>(true, 0);
    m_pane->resize(900, 600);
    m_pane->show();
    QTRY_COMPARE(m_pane->state()->tabs().size(), 1);
    ExplorerView *view = m_pane->tabContent(0)->view();
    auto *table = static_cast<ExplorerListView *>(view->listView());
    QTRY_VERIFY(!table->isLoading());
    QTRY_VERIFY(shownNames(view).contains(QStringLiteral("sub")));

    // Searches all rows, the ".." row included, and gives the row index the double tap needs, or
    // -1 if no row has the name. The wait above makes sure that "sub" is there.
    const auto rowNamed = [table](const QString &name) {
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->itemAt(row)->Name == name)
                return row;
        return -1;
    };
    table->onDataRowDoubleTap(rowNamed(QStringLiteral("sub")));
    QTRY_COMPARE(shownNames(view), QStringList { "inner.txt" });
    QCOMPARE(view->pathRowText(), QStringLiteral("/>") + homePath() + QStringLiteral("/sub"));

    // Back up through the ".." row, then into the same folder again from the tree.
    table->onDataRowDoubleTap(0);
    QTRY_VERIFY(shownNames(view).contains(QStringLiteral("sub")));
    // The tree hands over the folder as an item, so one equal to the table's former choice is made
    // here; choosing the same folder again must list it again.
    view->onFolderSelectedByTreeView(FileItem::create(homePath() + QStringLiteral("/sub"), true, QString(), QString(),
        QStringLiteral("sub"), homePath() + QStringLiteral("/sub"), -1, QStringLiteral("/")));
    QTRY_COMPARE(shownNames(view), QStringList { "inner.txt" });
}

// A change in the settings controller has to reach the tabs already open, shown or hidden, as well
// as those opened later.
void TestExplorerPanel::layoutSettingSwitchesEveryTab()
{
    m_pane = std::make_unique<ExplorerPanelView>(true, 0);
    m_pane->resize(900, 600);
    m_pane->show();
    QTRY_COMPARE(m_pane->state()->tabs().size(), 1);
    m_pane->addTab(QStringLiteral("other"));
    ExplorerView *local = m_pane->tabContent(0)->view();
    ExplorerView *remote = m_pane->tabContent(1)->view();
    // The split is moved before the layout changes, so the ratio checked below is the one left
    // after both steps.
    local->state()->dragSplit(50, 500);
    settingsControllerProvider().updateExplorerViewLayout(ExplorerViewLayout::vertical);
    QCOMPARE(local->splitArea()->layoutKind(), ExplorerViewLayout::vertical);
    QCOMPARE(remote->splitArea()->layoutKind(), ExplorerViewLayout::vertical);
    QCOMPARE(local->state()->firstRatio(), 0.4);
    // The hidden tab follows too, and a tab opened now starts in the new layout.
    m_pane->addTab(QStringLiteral("other"));
    QCOMPARE(m_pane->tabContent(2)->view()->splitArea()->layoutKind(), ExplorerViewLayout::vertical);
    // Checks the way back too, and leaves the settings controller on horizontal for the test that
    // follows.
    settingsControllerProvider().updateExplorerViewLayout(ExplorerViewLayout::horizontal);
    QCOMPARE(local->splitArea()->layoutKind(), ExplorerViewLayout::horizontal);
}

// Built with false and without stored tabs, the pane stays empty and offers cards instead. Opening
// one must create and store a tab, and removing that tab must undo both.
void TestExplorerPanel::emptyPaneOffersTheRemotes()
{
    m_pane = std::make_unique<ExplorerPanelView>(false, 2);
    m_pane->resize(650, 500);
    m_pane->show();
    QVERIFY(m_pane->state()->tabs().isEmpty());
    // With remotes there is no "Add your Storage" card, but a compact card per remote.
    QVERIFY(!m_pane->addYourStorageCard());
    QVERIFY(m_pane->remoteCards());
    RemotePanel *card = m_pane->remoteCards()->grid()->card(QStringLiteral("other"));
    QVERIFY(card);
    QVERIFY(card->isCompact());
    card->openButton()->click();
    QCOMPARE(m_pane->state()->tabs().size(), 1);
    QCOMPARE(preferences().value(QStringLiteral("tabs_2")).toStringList(), QStringList { "other/alias/" });
    // Closing the last tab empties the pane and its location.
    m_pane->state()->removeTabByIndex(0);
    // A default SyncInfo means that the pane no longer points at a folder.
    QCOMPARE(SyncItemsInfo::instance().panels[2], SyncInfo {});
    // A missing key and a stored empty list both read as an empty list here, so either passes.
    QCOMPARE(preferences().value(QStringLiteral("tabs_2")).toStringList(), QStringList());
}

QTEST_MAIN(TestExplorerPanel)
#include "tst_explorer_panel.moc"
