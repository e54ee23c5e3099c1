// ctest-labels: gui;engine
#include "controller/api.h"
#include "controller/provider/cut_copy_paste.h"
#include "controller/selected_connection.h"
#include "controller/settings_controller.h"
#include "model/file_table_model.h"
#include "model/preferences.h"
#include "support/open_dialogs.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "support/scripted_http_peer.h"
#include "util/engine_paths.h"
#include "view/components/dialog_overlay.h"
#include "view/components/snack_bar.h"
#include "view/explorer/explorer_actions.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/file_table_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoroTimer>

#include <atomic>

namespace
{

FileItemPtr folderAt(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return FileItem::create(QString(), true, QString(), QString(), path.mid(slash + 1), path, -1, QStringLiteral("/"));
}

QStringList rowNames(const FileTableModel &model)
{
    QStringList out;
    for (const FileItemPtr &item : model.rows())
        out << item->Name;
    return out;
}

void writeFile(const QString &path, qsizetype size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}

// One click of a sequence: the row, the modifiers held for it.
struct Click {
    int row;
    Qt::KeyboardModifiers modifiers;
};

QList<int> selectedRows(const FileTableModel &model)
{
    QList<int> rows;
    for (int row = 0; row < model.rows().size(); ++row)
        if (model.isSelected(row))
            rows.append(row);
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(QList<Click>)

class TestExplorerListView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void listsAFolderBelowItsParentRow();
    void anEmptyFolderShowsItsSummary();
    void aFolderThatCannotBeListedSaysWhy();
    void anEngineThatGoesSilentLeavesReload();
    void headerClicksSortWithoutAskingTheEngine();
    void parentRowAndDoubleClicksNavigate();
    void aNewFolderListsAndEmptiesTheSelection();
    void anEnteredFolderStartsAtItsTop();
    void clicksOnRowsAndCheckBoxes();
    void fastClicksWithModifiers_data();
    void fastClicksWithModifiers();
    void keysMoveAndSelectRows_data();
    void keysMoveAndSelectRows();
    void keysOpenFolders();
    void desktopDropOnlyOnTheSelectedTab();
    void aDesktopDragIsTakenAsACopy();
    void keyboardCopyAndPasteUnderThePointer();
    void anOvertakenListingIsDropped();
    void rightClicksAskForTheMenus();

private:
    std::unique_ptr<ExplorerListView> makeList(const QString &path);
    void pointerEnters(QWidget *widget);

    RealEngine m_engine;
    QString m_folder;
    FileItemList m_selected;
    QList<ExplorerDrop> m_drops;
    QTemporaryDir m_prefsDir;
};

void TestExplorerListView::initTestCase()
{
    setPreferencesFile(m_prefsDir.filePath(QStringLiteral("Tarnwick.conf")));
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
    m_folder = m_engine.dataDir() + QStringLiteral("/list");
    for (const char *dir : { "/Docs", "/apps", "/empty" })
        QVERIFY(QDir().mkpath(m_folder + QString::fromLatin1(dir)));
    writeFile(m_folder + QStringLiteral("/b.txt"), 1000);
    writeFile(m_folder + QStringLiteral("/A.pdf"), 24);
    writeFile(m_folder + QStringLiteral("/c.zip"), 2000);
}

void TestExplorerListView::init()
{
    m_selected.clear();
    m_drops.clear();
    CutCopyPaste::instance().clearItems();
    CutCopyPaste::instance().resetState();
}

std::unique_ptr<ExplorerListView> TestExplorerListView::makeList(const QString &path)
{
    auto list = std::make_unique<ExplorerListView>(
        folderAt(path), 0, 1, [this](FileItemPtr folder) { m_selected.append(folder); });
    connect(
        list.get(), &ExplorerListView::dropRequested, this, [this](const ExplorerDrop &drop) { m_drops.append(drop); });
    list->resize(900, 400);
    list->show();
    // The window system's own enter and leave events come with the first exposure: let them
    // pass before a test sends its own.
    if (!QTest::qWaitForWindowExposed(list.get()))
        qWarning("the table was not exposed");
    return list;
}

void TestExplorerListView::pointerEnters(QWidget *widget)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(widget, &enter);
}

void TestExplorerListView::listsAFolderBelowItsParentRow()
{
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    QCOMPARE(rowNames(*list->model()), (QStringList { "..", "Docs", "apps", "empty", "A.pdf", "b.txt", "c.zip" }));
    QCOMPARE(list->model()->itemAt(0)->Path, enginePaths::getParentPath(m_folder.mid(1)));
    QCOMPARE(list->summaryText(), QStringLiteral("3 files, 3 folders, Total file size: 3 KB"));
    QCOMPARE(list->tableView()->verticalHeader()->defaultSectionSize(), 32);
    QCOMPARE(list->tableView()->horizontalHeader()->sectionSize(FileTableModel::nameColumn), 450);
    QCOMPARE(list->tableView()->horizontalHeader()->sectionSize(FileTableModel::dateModifiedColumn), 150);
}

void TestExplorerListView::anEmptyFolderShowsItsSummary()
{
    auto list = makeList(m_folder.mid(1) + QStringLiteral("/empty"));
    QTRY_VERIFY(!list->isLoading());
    QCOMPARE(rowNames(*list->model()), QStringList { ".." });
    QCOMPARE(list->summaryText(), QStringLiteral("No files, No folders, Total file size: 0 B"));
}

void TestExplorerListView::aFolderThatCannotBeListedSaysWhy()
{
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    QSignalSpy failed(list.get(), &ExplorerListView::loadFailed);

    // A folder that is gone: its ".." row alone, and the engine's reason in place of the
    // counts of an empty folder.
    const QString gone = m_folder.mid(1) + QStringLiteral("/gone");
    list->setFolder(folderAt(gone));
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY(!list->isLoading());
    QCOMPARE(rowNames(*list->model()), QStringList { ".." });
    QCOMPARE(list->model()->itemAt(0)->Path, m_folder.mid(1));
    QVERIFY2(list->summaryText().startsWith(QStringLiteral("Failed to load data: ")), qPrintable(list->summaryText()));
    QVERIFY2(list->summaryText().contains(QStringLiteral("directory not found")), qPrintable(list->summaryText()));
    QCOMPARE(failed[0][0].toString(), list->summaryText());
    QVERIFY(list->listingFailure());

    // The next listing that works shows its folder as usual.
    list->setFolder(folderAt(m_folder.mid(1) + QStringLiteral("/Docs")));
    QTRY_VERIFY(!list->listingFailure() && !list->isLoading());
    QCOMPARE(list->summaryText(), QStringLiteral("No files, No folders, Total file size: 0 B"));
    QCOMPARE(failed.size(), 1);
}

// An engine that starts its answer and sends no more: the pane says so, naming the engine,
// keeps turning meanwhile, and offers Reload, which lists the folder again.
void TestExplorerListView::anEngineThatGoesSilentLeavesReload()
{
    std::atomic<int> listings = 0;
    ScriptedHttpPeer peer([&](const ScriptedHttpPeer::Request &request) {
        ScriptedHttpPeer::Answer answer;
        if (request.target != "/operations/list")
            answer.bytes = ScriptedHttpPeer::answer(200, "{}");
        else if (listings++ == 0)
            answer.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{\"list\":[";
        else
            answer.bytes = ScriptedHttpPeer::answer(200,
                R"({"list":[{"Path":"x/a.txt","Name":"a.txt","Size":3,"MimeType":"text/plain",)"
                R"("ModTime":"2026-01-02T03:04:05Z","IsDir":false}]})");
        return answer;
    });
    QVERIFY(peer.listening());
    ConnectionInfo::Fields fields;
    fields.remoteAddress = peer.url();
    fields.useAccount = false;
    setSelectedConnection(ConnectionInfo(fields));
    API::updateConnectionInfo();
    const API::Timeouts saved = API::timeouts();
    API::timeouts().listingSilence = std::chrono::milliseconds(300);
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);

    auto list = makeList(QStringLiteral("x"));
    QPushButton *reload = nullptr;
    for (QPushButton *button : list->findChildren<QPushButton *>())
        if (button->text() == QLatin1String("Reload"))
            reload = button;
    QVERIFY(reload);
    QTRY_VERIFY(list->listingFailure());
    API::timeouts() = saved;
    QVERIFY(ticks > 0);
    QVERIFY2(list->summaryText().contains(peer.url()), qPrintable(list->summaryText()));
    QVERIFY(reload->isVisible());

    QTest::mouseClick(reload, Qt::LeftButton);
    QTRY_VERIFY(!list->isLoading() && !list->listingFailure());
    QCOMPARE(rowNames(*list->model()), QStringList({ "..", "a.txt" }));
    QVERIFY(!reload->isVisible());
    QCOMPARE(listings.load(), 2);
    m_engine.select();
}

void TestExplorerListView::headerClicksSortWithoutAskingTheEngine()
{
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    QHeaderView *header = list->tableView()->horizontalHeader();
    QSignalSpy shown(list.get(), &ExplorerListView::listingShown);
    const auto click = [&](int section) {
        const int before = int(shown.size());
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + 20, header->height() / 2));
        QTRY_COMPARE(int(shown.size()), before + 1);
    };
    // The indicator starts at Name ascending, so the first click on Name sorts descending.
    click(FileTableModel::nameColumn);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(rowNames(*list->model()), (QStringList { "..", "empty", "c.zip", "b.txt", "apps", "Docs", "A.pdf" }));
    click(FileTableModel::nameColumn);
    QCOMPARE(rowNames(*list->model()), (QStringList { "..", "A.pdf", "Docs", "apps", "b.txt", "c.zip", "empty" }));
    click(FileTableModel::sizeColumn);
    QCOMPARE(header->sortIndicatorSection(), int(FileTableModel::sizeColumn));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(rowNames(*list->model()).mid(4), (QStringList { "A.pdf", "b.txt", "c.zip" }));
    click(FileTableModel::sizeColumn);
    QCOMPARE(rowNames(*list->model()).mid(1, 3), (QStringList { "c.zip", "b.txt", "A.pdf" }));

    // A sort keeps the same objects, so the selection stays.
    list->onDataRowSingleTap(1);
    const FileItemPtr picked = list->model()->itemAt(1);
    click(FileTableModel::typeColumn);
    QCOMPARE(list->model()->selectedItems(), FileItemList { picked });
    QCOMPARE(rowNames(*list->model()).mid(1, 3), (QStringList { "Docs", "apps", "empty" }));
}

void TestExplorerListView::parentRowAndDoubleClicksNavigate()
{
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    QSignalSpy activated(list.get(), &ExplorerListView::fileActivated);

    list->onDataRowDoubleTap(1); // Docs
    QCOMPARE(m_selected.size(), 1);
    QCOMPARE(m_selected.last()->Name, QStringLiteral("Docs"));
    list->onDataRowDoubleTap(5); // b.txt: the download hook
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated[0][0].value<FileItemPtr>()->Name, QStringLiteral("b.txt"));

    const FileItemPtr parentRow = list->model()->itemAt(0);
    list->onDataRowSingleTap(0);
    QCOMPARE(m_selected.size(), 2);
    QCOMPARE(m_selected.last(), parentRow);
    QCOMPARE(parentRow->Name, enginePaths::getParentPath(m_folder.mid(1)).section(QLatin1Char('/'), -1));
    QCOMPARE(list->currentFolder(), parentRow);
}

void TestExplorerListView::anEnteredFolderStartsAtItsTop()
{
    const QString tall = m_engine.dataDir() + QStringLiteral("/tall");
    QVERIFY(QDir().mkpath(tall + QStringLiteral("/inner")));
    for (int i = 0; i < 60; ++i) {
        writeFile(tall + QStringLiteral("/outer%1.txt").arg(i, 2, 10, QLatin1Char('0')), 1);
        writeFile(tall + QStringLiteral("/inner/file%1.txt").arg(i, 2, 10, QLatin1Char('0')), 1);
    }
    auto list = makeList(tall.mid(1));
    QTRY_VERIFY(!list->isLoading());
    QScrollBar *bar = list->tableView()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    const int bottom = bar->value();
    QVERIFY(bottom > 0);

    // A reload of the same folder does not take the reader back to the top.
    QSignalSpy shown(list.get(), &ExplorerListView::listingShown);
    list->setFolder(folderAt(tall.mid(1)), true);
    QTRY_COMPARE(shown.size(), 1);
    QVERIFY2(bar->value() > bottom / 2, qPrintable(QString::number(bar->value())));

    // Entering a folder (row 1, "inner") starts at its top, and so does going back up; the
    // tab view hands the table the folder it asked for.
    list->onDataRowDoubleTap(1);
    list->setFolder(m_selected.last());
    QTRY_COMPARE(shown.size(), 2);
    QCOMPARE(list->currentFolder()->Name, QStringLiteral("inner"));
    QCOMPARE(bar->value(), 0);
    bar->setValue(bar->maximum());
    list->onDataRowSingleTap(0);
    list->setFolder(m_selected.last());
    QTRY_COMPARE(shown.size(), 3);
    QCOMPARE(bar->value(), 0);
}

void TestExplorerListView::aNewFolderListsAndEmptiesTheSelection()
{
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    QSignalSpy shown(list.get(), &ExplorerListView::listingShown);
    list->onDataRowSingleTap(2);
    QCOMPARE(list->model()->selection().size(), 1);

    // The same folder again: nothing.
    list->setFolder(folderAt(m_folder.mid(1)));
    QTest::qWait(50);
    QCOMPARE(shown.size(), 0);
    QCOMPARE(list->model()->selection().size(), 1);

    // A reload request lists it once more and empties the selection; the anchor stays.
    list->setFolder(folderAt(m_folder.mid(1)), true);
    QTRY_COMPARE(shown.size(), 1);
    QVERIFY(list->model()->selection().isEmpty());
    QCOMPARE(list->model()->anchor(), std::optional<int>(2));

    list->setFolder(folderAt(m_folder.mid(1) + QStringLiteral("/Docs")));
    QTRY_COMPARE(shown.size(), 2);
    QCOMPARE(rowNames(*list->model()), QStringList { ".." });
}

void TestExplorerListView::clicksOnRowsAndCheckBoxes()
{
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    FileTableView *table = list->tableView();
    const auto nameAt = [&](int row) {
        const QRect cell = table->visualRect(list->model()->index(row, FileTableModel::nameColumn));
        return QPoint(cell.left() + 80, cell.center().y());
    };
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, nameAt(4));
    // A single click counts once the double-click interval has passed.
    QTRY_COMPARE(list->model()->selectedItems().size(), 1);
    QCOMPARE(list->model()->selectedItems().first()->Name, QStringLiteral("A.pdf"));

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->checkBoxRect(6).center());
    QCOMPARE(list->model()->selectedItems().size(), 2);
    // The select-all box of the ".." row: mixed now, so a click clears.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->checkBoxRect(0).center());
    QVERIFY(list->model()->selection().isEmpty());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->checkBoxRect(0).center());
    QCOMPARE(list->model()->selectedItems().size(), 6);
    QCOMPARE(list->model()->selectAllState(), Qt::Checked);

    // A double click on a folder opens it and is no single click.
    list->model()->clearSelection();
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, nameAt(2));
    QCOMPARE(m_selected.size(), 1);
    QCOMPARE(m_selected.first()->Name, QStringLiteral("apps"));
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QVERIFY(list->model()->selection().isEmpty());
}

// Real clicks on the viewport at a fast user's pace: each click counts with its own
// modifiers, and none is lost to the one that follows within the double-click interval.
// Rows: 0 "..", 1 Docs, 2 apps, 3 empty, 4 A.pdf, 5 b.txt, 6 c.zip.
void TestExplorerListView::fastClicksWithModifiers_data()
{
    QTest::addColumn<QList<Click>>("clicks");
    QTest::addColumn<QList<int>>("selected");
    const auto none = Qt::NoModifier;
    QTest::newRow("click, then Shift-click")
        << QList<Click> { { 4, none }, { 6, Qt::ShiftModifier } } << QList<int> { 4, 5, 6 };
    QTest::newRow("click, then Shift-click above")
        << QList<Click> { { 5, none }, { 2, Qt::ShiftModifier } } << QList<int> { 2, 3, 4, 5 };
    QTest::newRow("click, then Ctrl-clicks") << QList<Click> { { 1, none }, { 3, Qt::ControlModifier },
        { 5, Qt::ControlModifier } } << QList<int> { 1, 3, 5 };
    QTest::newRow("Ctrl-click on a selected row")
        << QList<Click> { { 4, none }, { 5, Qt::ControlModifier }, { 4, Qt::ControlModifier } } << QList<int> { 5 };
    QTest::newRow("two plain clicks") << QList<Click> { { 4, none }, { 6, none } } << QList<int> { 6 };
    QTest::newRow("Shift-click before any click") << QList<Click> { { 6, Qt::ShiftModifier } } << QList<int> {};
    QTest::newRow("Shift-click does not move the anchor")
        << QList<Click> { { 2, none }, { 4, Qt::ShiftModifier }, { 3, Qt::ShiftModifier } } << QList<int> { 2, 3 };
}

void TestExplorerListView::fastClicksWithModifiers()
{
    QFETCH(QList<Click>, clicks);
    QFETCH(QList<int>, selected);
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    FileTableView *table = list->tableView();
    for (const Click &click : clicks) {
        const QRect cell = table->visualRect(list->model()->index(click.row, FileTableModel::nameColumn));
        QTest::mouseClick(
            table->viewport(), Qt::LeftButton, click.modifiers, QPoint(cell.left() + 80, cell.center().y()));
        QTest::qWait(100);
    }
    // The last click counts once the double-click interval has passed.
    QTest::qWait(QApplication::doubleClickInterval());
    QCOMPARE(selectedRows(*list->model()), selected);
    QVERIFY(m_selected.isEmpty()); // no click opened anything
}

// Keys on the table after a click on row 4 (A.pdf): the current row moves, the selection
// follows it (Shift extends it, Ctrl leaves it).
void TestExplorerListView::keysMoveAndSelectRows_data()
{
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    using K = QKeyCombination;
    QTest::newRow("Down") << QList<K> { K(Qt::Key_Down) } << QList<int> { 5 } << 5;
    QTest::newRow("Up twice") << QList<K> { K(Qt::Key_Up), K(Qt::Key_Up) } << QList<int> { 2 } << 2;
    QTest::newRow("Shift+Down twice") << QList<K> { K(Qt::ShiftModifier, Qt::Key_Down),
        K(Qt::ShiftModifier, Qt::Key_Down) }
                                      << QList<int> { 4, 5, 6 } << 6;
    QTest::newRow("Shift+Up past the parent row")
        << QList<K> { K(Qt::ShiftModifier, Qt::Key_Home) } << QList<int> { 1, 2, 3, 4 } << 0;
    QTest::newRow("End") << QList<K> { K(Qt::Key_End) } << QList<int> { 6 } << 6;
    QTest::newRow("Home is the parent row: nothing selected") << QList<K> { K(Qt::Key_Home) } << QList<int> {} << 0;
    QTest::newRow("Page Down stops at the last row") << QList<K> { K(Qt::Key_PageDown) } << QList<int> { 6 } << 6;
    QTest::newRow("Page Up stops at the first row") << QList<K> { K(Qt::Key_PageUp) } << QList<int> {} << 0;
    QTest::newRow("Ctrl+Down moves the current row only")
        << QList<K> { K(Qt::ControlModifier, Qt::Key_Down) } << QList<int> { 4 } << 5;
    QTest::newRow("Ctrl+A selects every entry")
        << QList<K> { K(Qt::ControlModifier, Qt::Key_A) } << QList<int> { 1, 2, 3, 4, 5, 6 } << 4;
}

void TestExplorerListView::keysMoveAndSelectRows()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    QVERIFY(QTest::qWaitForWindowActive(list.get()));
    FileTableView *table = list->tableView();
    table->clearFocus();
    QVERIFY(!table->hasFocus());
    const QRect cell = table->visualRect(list->model()->index(4, FileTableModel::nameColumn));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 80, cell.center().y()));
    // The click gives the table the keyboard.
    QVERIFY(table->hasFocus());
    QTRY_COMPARE(selectedRows(*list->model()), QList<int> { 4 });
    for (const QKeyCombination &key : keys)
        QTest::keyClick(table, key.key(), key.keyboardModifiers());
    QCOMPARE(selectedRows(*list->model()), selected);
    QCOMPARE(table->currentIndex().row(), current);
}

void TestExplorerListView::keysOpenFolders()
{
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    QVERIFY(QTest::qWaitForWindowActive(list.get()));
    FileTableView *table = list->tableView();
    QSignalSpy activated(list.get(), &ExplorerListView::fileActivated);
    table->setFocus();
    // Tabbed into, the table starts on its first row.
    QCOMPARE(table->currentIndex().row(), 0);

    // Enter on a folder opens it; on a file it is the double click's download.
    QTest::keyClick(table, Qt::Key_Down); // Docs
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(m_selected.size(), 1);
    QCOMPARE(m_selected.last()->Name, QStringLiteral("Docs"));
    QTest::keyClick(table, Qt::Key_End); // c.zip
    QTest::keyClick(table, Qt::Key_Enter);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated[0][0].value<FileItemPtr>()->Name, QStringLiteral("c.zip"));

    // Backspace goes to the parent folder, as the ".." row does.
    const FileItemPtr parentRow = list->model()->itemAt(0);
    QTest::keyClick(table, Qt::Key_Backspace);
    QCOMPARE(m_selected.size(), 2);
    QCOMPARE(m_selected.last(), parentRow);
    QCOMPARE(list->currentFolder(), parentRow);
}

void TestExplorerListView::desktopDropOnlyOnTheSelectedTab()
{
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    const QString dropped = QDir::toNativeSeparators(m_folder + QStringLiteral("/b.txt"));

    bool selectedTab = false;
    list->setTabSelectedCheck([&](int pane, int tab) { return pane == 0 && tab == 1 && selectedTab; });
    list->dropDesktopPaths({ dropped });
    QVERIFY(m_drops.isEmpty());

    selectedTab = true;
    list->dropDesktopPaths({ dropped });
    QCOMPARE(m_drops.size(), 1);
    const ExplorerDrop &drop = m_drops.first();
    QCOMPARE(drop.target, list->currentFolder());
    QVERIFY(!drop.ctrl);
    QVERIFY(drop.fromDesktop);
    QCOMPARE(drop.items.size(), 1);
    QCOMPARE(drop.items.first()->Name, QStringLiteral("b.txt"));
    QCOMPARE(drop.items.first()->Size, 1000);
    QCOMPARE(drop.items.first()->Remote, std::optional<QString>(QStringLiteral("/")));
    QCOMPARE(drop.items.first()->Path, m_folder.mid(1) + QStringLiteral("/b.txt"));
}

void TestExplorerListView::aDesktopDragIsTakenAsACopy()
{
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    QMimeData mime;
    mime.setUrls({ QUrl::fromLocalFile(m_folder + QStringLiteral("/b.txt")) });
    const QPoint at(200, 100);
    // The other program proposes a move; the table answers copy at every step, so that the
    // program never deletes what it dragged.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::ShiftModifier);
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(list.get(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::ShiftModifier);
    move.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(list.get(), &move);
    QVERIFY(move.isAccepted());
    QCOMPARE(move.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::ShiftModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(list.get(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QCOMPARE(m_drops.size(), 1);
    QVERIFY(m_drops.first().fromDesktop);
    QVERIFY(!m_drops.first().ctrl);
}

void TestExplorerListView::keyboardCopyAndPasteUnderThePointer()
{
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    // The keyboard's requests reach the table through the command handler; a paste stops
    // at the drop confirmation, which tells what it would do.
    ExplorerActions &actions = ExplorerActions::instance();
    actions.addTab(list.get(), nullptr);
    settingsControllerProvider().updateConfirmDragAndDrop(true);
    CutCopyPaste &clipboard = CutCopyPaste::instance();
    const FileItemPtr earlier = FileItem::create(
        QString(), false, QString(), QString(), QStringLiteral("kept"), QStringLiteral("kept"), 1, QStringLiteral("/"));
    clipboard.copyItem(earlier);

    // The pointer is elsewhere: the request waits for the view it enters.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list.get(), &leave);
    list->onDataRowSingleTap(5);
    clipboard.setCopyPressed();
    QTest::qWait(20);
    QVERIFY(clipboard.state().isCopyPressed);
    QCOMPARE(clipboard.items(), FileItemList { earlier });

    pointerEnters(list.get());
    QTRY_VERIFY(!clipboard.state().isCopyPressed);
    QVERIFY(clipboard.state().isCopyWaiting);
    QCOMPARE(clipboard.items(), FileItemList { list->model()->itemAt(5) });
    QVERIFY(!clipboard.isCut());

    // Paste with a folder selected first goes into that folder, and empties the clipboard.
    list->onDataRowSingleTap(1);
    clipboard.setPastePressed();
    QTRY_VERIFY(actions.openDialog());
    QCOMPARE(dropConfirmationOf(actions.openDialog()),
        (QStringList { "Are you sure you want to copy 1 item(s) to Docs?", list->model()->itemAt(5)->Name }));
    QVERIFY(!clipboard.hasItems());
    QVERIFY(!clipboard.state().isPastePressed);
    actions.openDialog()->dismiss();
    QTRY_VERIFY(!actions.openDialog());
    // The dialog took the pointer; back over the table, the user's next keys act there.
    QVERIFY(!list->isPointerInside());
    pointerEnters(list.get());

    // Copy with nothing selected (as after a reload) copies nothing and says so; no older
    // clipboard is left for the next paste to take as if it had just been copied.
    clipboard.copyItem(earlier);
    list->model()->clearSelection();
    clipboard.setCopyPressed();
    QTRY_VERIFY(!clipboard.state().isCopyPressed);
    QVERIFY(!clipboard.state().isCopyWaiting);
    QVERIFY(!clipboard.hasItems());
    const SnackBar *bar = list->window()->findChild<SnackBar *>();
    QVERIFY(bar);
    QCOMPARE(bar->message(), QStringLiteral("Nothing is selected, so nothing was copied or cut."));
    clipboard.setPastePressed();
    QTRY_VERIFY(!clipboard.state().isPastePressed);
    QTest::qWait(50);
    QVERIFY(!actions.openDialog());

    // Cut of a file, pasted with a file selected: into the listed folder, where it lies
    // already. No confirmation of a move that cannot be: the user is told, and the cut
    // stays to be pasted elsewhere.
    list->onDataRowSingleTap(6);
    clipboard.setCutPressed();
    QTRY_VERIFY(clipboard.isCut());
    const FileItemPtr cut = list->model()->itemAt(6);
    list->onDataRowSingleTap(5);
    clipboard.setPastePressed();
    QTRY_VERIFY(actions.openDialog());
    QVERIFY(!actions.openDialog()->findChild<QWidget *>(QStringLiteral("dropItemTable")));
    const auto *told = actions.openDialog()->findChild<QLabel *>(QStringLiteral("alertMessage"));
    QVERIFY(told);
    QCOMPARE(told->text(),
        QStringLiteral("Already in %1, so left as they are: %2")
            .arg(list->currentFolder()->Path.section(QLatin1Char('/'), -1), cut->Name));
    QTRY_COMPARE(clipboard.items(), FileItemList { cut });
    QVERIFY(clipboard.isCut());
    actions.openDialog()->dismiss();
    QTRY_VERIFY(!actions.openDialog());
    QVERIFY(m_drops.isEmpty());
}

void TestExplorerListView::anOvertakenListingIsDropped()
{
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    // The listing of "slow" ends after that of "fast", which the user opened next.
    list->setLister([](FileItemPtr folder) -> QCoro::Task<FolderListing> {
        const bool slow = folder->Name == QLatin1String("slow");
        co_await QCoro::sleepFor(std::chrono::milliseconds(slow ? 300 : 10));
        co_return FolderListing { { FileItem::create(QString(), false, QString(), QString(),
                                      slow ? QStringLiteral("old.txt") : QStringLiteral("new.txt"), QString(), 1,
                                      folder->Remote) },
            std::nullopt };
    });
    QSignalSpy shown(list.get(), &ExplorerListView::listingShown);
    list->setFolder(folderAt(QStringLiteral("x/slow")));
    list->setFolder(folderAt(QStringLiteral("x/fast")));
    QTRY_COMPARE(shown.size(), 1);
    QTest::qWait(400);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(rowNames(*list->model()), (QStringList { "..", "new.txt" }));
    QCOMPARE(list->model()->currentFolder()->Name, QStringLiteral("fast"));
    QVERIFY(!list->isLoading());
}

void TestExplorerListView::rightClicksAskForTheMenus()
{
    auto list = makeList(m_folder.mid(1));
    QTRY_VERIFY(!list->isLoading());
    FileTableView *table = list->tableView();
    QSignalSpy menus(list.get(), &ExplorerListView::contextMenuRequested);
    const auto rowPoint = [&](int row) {
        return table->visualRect(list->model()->index(row, FileTableModel::dateModifiedColumn)).center();
    };

    // A click on a row: its menu at once, and no background menu later. The row was not
    // selected: it is now, alone.
    list->onDataRowSingleTap(4);
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, rowPoint(2));
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus[0][1].value<FileItemPtr>(), list->model()->itemAt(2));
    QCOMPARE(list->model()->selectedItems(), FileItemList { list->model()->itemAt(2) });
    QTest::qWait(500);
    QCOMPARE(menus.size(), 1);

    // The ".." row has no menu at all.
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, rowPoint(0));
    QTest::qWait(500);
    QCOMPARE(menus.size(), 1);

    // Below the rows, and on the header: the background menu 400 ms after the press.
    const QPoint empty(20, table->viewport()->height() - 5);
    QVERIFY(!table->indexAt(empty).isValid());
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(table->viewport(), Qt::RightButton, {}, empty);
    QTRY_COMPARE(menus.size(), 2);
    QVERIFY(clock.elapsed() >= 390);
    QVERIFY(!menus[1][1].value<FileItemPtr>());
    QTest::mouseRelease(table->viewport(), Qt::RightButton, {}, empty);
    QTest::mousePress(table->horizontalHeader()->viewport(), Qt::RightButton, {}, QPoint(30, 5));
    QTRY_COMPARE(menus.size(), 3);
    QVERIFY(!menus[2][1].value<FileItemPtr>());
}

QTEST_MAIN(TestExplorerListView)
#include "tst_explorer_list_view.moc"
