// ctest-labels: gui;engine
// The remote-and-folder picker and the folder picker against Debian's real engine, on local
// folders and alias remotes: they walk the initial path folder by folder, list folders only
// and each folder once, and hand back the chosen folder.
#include "controller/api.h"
#include "controller/api_listing.h"
#include "controller/fetch_remote_list.h"
#include "controller/folder_picker_state.h"
#include "controller/sync_items_info.h"
#include "support/log_capture.h"
#include "support/real_engine.h"
#include "util/json.h"
#include "view/components/dialog_overlay.h"
#include "view/mount_and_sync/browse_folder_select_dialog.h"
#include "view/mount_and_sync/picker_folder_tree.h"
#include "view/mount_and_sync/remote_folder_dialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <QCoroTimer>

namespace
{

// Looks only in what the model has already listed and never starts a listing itself. A null result
// therefore means either that the node is not listed yet or that no child has this exact name. The
// node itself must not be null.
FileItemPtr childNamed(FolderPickerState &state, const FileItemPtr &node, const QString &name)
{
    if (const FileItemList *children = state.model()->cachedChildren(*node))
        for (const FileItemPtr &child : *children)
            if (child->Name == name)
                return child;
    return nullptr;
}

// Keeps the order of the model's list, which the tests compare as well. An unlisted node and a
// listed but empty one both give an empty list; use isListed() where the difference matters.
QStringList childNames(FolderPickerState &state, const FileItemPtr &node)
{
    QStringList names;
    if (const FileItemList *children = state.model()->cachedChildren(*node))
        for (const FileItemPtr &child : *children)
            names.append(child->Name);
    return names;
}

// Listings by path, through the real engine.
struct CountingLister {
    // Shared, so that the lambda handed to the state and the test that reads the list see the same
    // entries, even though the lambda is copied.
    std::shared_ptr<QStringList> listed = std::make_shared<QStringList>();
    FolderPickerState::Lister lister() const
    {
        return [listed = listed](FileItemPtr folder) -> QCoro::Task<FileItemList> {
            // The path is noted before the request, so failed listings count too. The capture is
            // used only before the first suspension, while the folder is a by-value parameter kept
            // in the coroutine's own frame.
            listed->append(folder->Path);
            co_return co_await API::fetchChildFileItems(folder, true);
        };
    }
};

} // namespace

// The tests come in two kinds. Some drive a FolderPickerState directly, with a lister that counts
// requests or makes up folders; the others open a dialog over m_window, click through it and read
// the overlay's result. They share one engine, one folder tree and one set of aliases from
// initTestCase(), so a test that adds a remote has to take it away again, while init() gives each
// test a new window.
class TestFolderPickers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void walks_data();
    void walks();
    void expanderListsOnceThenToggles();
    void aFailedListingLooksEmpty();
    void rowCountForTheScroll();
    void rowCountEndsWhateverPathsAListingHolds();

    void pickerReturnsTheWalkedFolderOfAnAlias();
    void tappingAStorageReplacesTheTree();
    void cancelCloseAndOk();
    void emptyRemoteShowsTheHint();
    void namesListScrollsToTheSelectedStorage_data();
    void namesListScrollsToTheSelectedStorage();
    void deepSelectionScrollsTheTree();

    void folderPickerReturnsThePath_data();
    void folderPickerReturnsThePath();
    void folderPickerOkBeforeTheWalkGivesTheRoot();

private:
    // `overlay`'s result once it closes.
    static QVariant resultOf(QPointer<DialogOverlay> overlay);
    template <typename Dialog> static Dialog *waitOpened(DialogOverlay *overlay);

    RealEngine m_engine;
    QString m_pics; // the alias "pics" points here
    std::unique_ptr<QWidget> m_window;
    // Holds "pics" and then "r01" to "r19", which all point to the same folder. The tests rely on
    // the picker showing them in this order after the local root.
    QStringList m_aliases;
};

void TestFolderPickers::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
    m_pics = m_engine.dataDir() + QStringLiteral("/pics");
    for (const char *dir : { "/2023/summer/beach", "/2023/winter", "/2024", "/empty" })
        QVERIFY(QDir().mkpath(m_pics + QLatin1String(dir)));
    // Files lie beside the folders at three levels, so a listing that let files through would
    // break the expected names.
    for (const char *file : { "/readme.txt", "/2023/cover.jpg", "/2023/summer/a.jpg" }) {
        QFile f(m_pics + QLatin1String(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Enough aliases that the names list scrolls by several rows.
    for (int i = 0; i < 20; ++i)
        m_aliases.append(i == 0 ? QStringLiteral("pics") : QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')));
    for (const QString &name : std::as_const(m_aliases)) {
        int status = 0;
        m_engine.rc(QStringLiteral("config/create"),
            Json { { "name", name.toStdString() }, { "type", "alias" },
                { "parameters", { { "remote", m_pics.toStdString() } } } },
            &status);
        QCOMPARE(status, 200);
    }
    // The aliases were created straight in the engine, so the provider has to read the list anew
    // before a picker can offer them. The count also shows that the engine holds no other remotes.
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    QCOMPARE(fetchRemoteListProvider().remoteItems().size(), m_aliases.size());
    // Makes "/" the one local entry, which the tests expect at index 0, ahead of the aliases.
    SyncItemsInfo::instance().localRoots = { QStringLiteral("/") };
}

void TestFolderPickers::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1300, 900);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestFolderPickers::cleanup()
{
    m_window.reset();
}

// Runs the event loop until the overlay has a result, so the click or key that closes it must come
// before this call. The QPointer turns null by itself if the overlay is deleted.
QVariant TestFolderPickers::resultOf(QPointer<DialogOverlay> overlay)
{
    return QCoro::waitFor(DialogOverlay::result(overlay));
}

// Returns null for a missing overlay or when it holds no such dialog. After a timeout of ten
// seconds it still returns the dialog, so a caller that depends on the opened state has to check
// isOpened() itself.
template <typename Dialog> Dialog *TestFolderPickers::waitOpened(DialogOverlay *overlay)
{
    if (!overlay)
        return nullptr;
    auto *dialog = overlay->findChild<Dialog *>();
    // Once the dialog is open the signal has already passed, and waiting for it would only use up
    // the ten seconds. No events run between this check and the spy, so the signal cannot slip
    // through in between.
    if (dialog && !dialog->isOpened()) {
        QSignalSpy opened(dialog, &Dialog::opened);
        opened.wait(10000);
    }
    return dialog;
}

void TestFolderPickers::walks_data()
{
    QTest::addColumn<QString>("path");
    // The root is noted with its own path, so a list with one empty entry means that the root was
    // listed once, while an empty list means that no request was made.
    QTest::addColumn<QStringList>("listed"); // paths listed, in order
    QTest::addColumn<QString>("selected"); // Path of the chosen folder
    QTest::addColumn<QString>("lastLine"); // the walk's last debug line

    // The chosen path is the same as for a failed walk; the last debug line and the missing
    // request tell the two apart.
    QTest::newRow("empty path lists nothing") << "" << QStringList {} << ""
                                              << "Selected folder path: ";
    QTest::newRow("root") << "/" << QStringList { "" } << ""
                          << "currentItem is kErrorFileItem";
    // The root is listed to find 2023, and 2023 to find summer. The target itself is not listed,
    // so two steps cost two requests.
    QTest::newRow("two existing folders") << "/2023/summer" << QStringList { "", "2023" } << "2023/summer"
                                          << "Selected folder path: 2023/summer";
    QTest::newRow("without a leading slash") << "2023/winter" << QStringList { "", "2023" } << "2023/winter"
                                             << "Selected folder path: 2023/winter";
    // A missing step sends the choice back to the root, not to 2023, the last folder that was
    // found.
    QTest::newRow("second missing") << "/2023/autumn" << QStringList { "", "2023" } << ""
                                    << "currentItem is kErrorFileItem";
    // The closing slash adds one more step, so summer is listed as well. That step finds nothing,
    // and the choice falls back to the root.
    QTest::newRow("trailing slash") << "/2023/summer/" << QStringList { "", "2023", "2023/summer" } << ""
                                    << "currentItem is kErrorFileItem";
    // The listing leaves files out, so the name is not found, just as if it did not exist.
    QTest::newRow("a file is no folder") << "/readme.txt" << QStringList { "" } << ""
                                         << "currentItem is kErrorFileItem";
}

void TestFolderPickers::walks()
{
    QFETCH(QString, path);
    QFETCH(QStringList, listed);
    QFETCH(QString, selected);
    QFETCH(QString, lastLine);

    FolderPickerState state(QStringLiteral("pics"), {});
    CountingLister counting;
    // Has to be set before the walk, or its requests would not be counted.
    state.setLister(counting.lister());
    // Starts directly before the walk, because the checks below take the very first and the very
    // last debug line as the walk's own.
    LogCapture log;
    QCoro::waitFor(state.walkPath(path));
    QCOMPARE(*counting.listed, listed);
    QCOMPARE(state.selectedFolder()->Path, selected);
    QCOMPARE(log.messages(QStringLiteral("debug")).constLast(), lastLine);
    QCOMPARE(log.messages(QStringLiteral("debug")).constFirst(), QStringLiteral("loadPath : path = ") + path);
    // Every folder walked through is shown expanded; only folders are listed.
    if (!listed.isEmpty()) {
        QVERIFY(state.isExpanded(state.rootItem()));
        QCOMPARE(childNames(state, state.rootItem()), (QStringList { "2023", "2024", "empty" }));
    }
    // In each row with more than one listing the second is 2023, so the checks can name that
    // folder directly.
    if (listed.size() > 1) {
        const FileItemPtr year = childNamed(state, state.rootItem(), QStringLiteral("2023"));
        QVERIFY(state.isExpanded(year));
        QCOMPARE(childNames(state, year), (QStringList { "summer", "winter" }));
        QCOMPARE(year->Remote, QStringLiteral("pics"));
    }
}

// Checks that a folder is requested once, however often it is opened and closed, and that the
// expander and walkPath() share the same cache.
void TestFolderPickers::expanderListsOnceThenToggles()
{
    FolderPickerState state(QStringLiteral("pics"), {});
    CountingLister counting;
    state.setLister(counting.lister());
    QCoro::waitFor(state.walkPath(QStringLiteral("/")));
    const FileItemPtr empty = childNamed(state, state.rootItem(), QStringLiteral("empty"));
    const FileItemPtr year = childNamed(state, state.rootItem(), QStringLiteral("2023"));
    QVERIFY(empty && year);

    // An unlisted folder: the press lists it (and the ring shows meanwhile), then opens it.
    state.pressExpander(year);
    // No events have run since the press, so the engine's answer cannot have arrived and the
    // folder must still be loading.
    QVERIFY(state.model()->isLoading(*year));
    // Were this press obeyed, it would either send a second request or close the folder again; the
    // count of one below rules out the first and the wait for isExpanded() the second.
    state.pressExpander(year); // disabled while it loads
    QTRY_VERIFY(state.isExpanded(year));
    QCOMPARE(counting.listed->count(QStringLiteral("2023")), 1);
    state.pressExpander(year);
    QVERIFY(!state.isExpanded(year));
    state.pressExpander(year);
    QVERIFY(state.isExpanded(year));
    QCOMPARE(counting.listed->count(QStringLiteral("2023")), 1);

    // A listed folder without subfolders: nothing to open.
    state.pressExpander(empty);
    QTRY_VERIFY(state.model()->isListed(*empty));
    QVERIFY(state.model()->cachedChildren(*empty)->isEmpty());
    // Takes whatever state the listing left instead of demanding one. What is fixed is only that
    // another press on a folder without subfolders changes nothing and requests nothing.
    const bool expandedAfterListing = state.isExpanded(empty);
    state.pressExpander(empty);
    QCOMPARE(state.isExpanded(empty), expandedAfterListing);
    QCOMPARE(counting.listed->count(QStringLiteral("empty")), 1);

    // A walk through folders listed already asks the engine nothing more.
    QCoro::waitFor(state.walkPath(QStringLiteral("/2023/winter")));
    // Both the root and 2023 come from the cache; winter is found among the children of 2023 and
    // needs no listing of its own.
    QCOMPARE(counting.listed->count(QStringLiteral("2023")), 1);
    QCOMPARE(state.selectedFolder()->Path, QStringLiteral("2023/winter"));
}

// A failed request is stored as a listing with no children. The walk then fails on its first step
// like any missing folder, and the choice stays at the root.
void TestFolderPickers::aFailedListingLooksEmpty()
{
    // A remote the engine does not have: its root cannot be listed.
    FolderPickerState state(QStringLiteral("nosuchremote"), {});
    CountingLister counting;
    state.setLister(counting.lister());
    LogCapture log;
    QCoro::waitFor(state.walkPath(QStringLiteral("/a")));
    QVERIFY(state.model()->isListed(*state.rootItem()));
    QVERIFY(state.model()->cachedChildren(*state.rootItem())->isEmpty());
    QVERIFY(log.contains(QStringLiteral("item not found: a")));
    QCOMPARE(state.selectedFolder(), state.rootItem());
    // Listed once, and not again.
    state.pressExpander(state.rootItem());
    QCoro::waitFor(state.walkPath(QStringLiteral("/a")));
    // The press and the second walk add no request: the failure counts as listed, so this state
    // does not try again.
    QCOMPARE(*counting.listed, QStringList { "" });
}

// Uses made-up folders so that the expected counts follow from the numbers alone. One state serves
// all the walks, so folders opened by an earlier walk stay open and add to later counts.
void TestFolderPickers::rowCountForTheScroll()
{
    // Twelve folders a level, three levels: the count follows what is expanded.
    auto lister = [](FileItemPtr folder) -> QCoro::Task<FileItemList> {
        FileItemList children;
        // The depth is read from the slashes: the root, "f02" and "f02/f03" have fewer than two
        // and get children, while "f02/f03/f00" has two and gets none.
        if (folder->Path.count(QLatin1Char('/')) < 2) {
            for (int i = 0; i < 12; ++i) {
                const QString name = QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
                // Children of the root take their bare name as path; joining with a slash there
                // would give "/f00" instead of "f00".
                const QString path = folder->Path.isEmpty() ? name : folder->Path + QLatin1Char('/') + name;
                children.append(FileItem::create(path, true, {}, {}, name, path, -1, folder->Remote, folder));
            }
        }
        co_return children;
    };
    FolderPickerState state(QStringLiteral("x"), {});
    state.setLister(lister);
    QCOMPARE(state.selectedRowCount(), 0); // the root
    QCoro::waitFor(state.walkPath(QStringLiteral("/f08")));
    // f08 is the ninth folder below the root, and none of the eight before it is expanded, so each
    // counts as one row.
    QCOMPARE(state.selectedRowCount(), 9);
    QCoro::waitFor(state.walkPath(QStringLiteral("/f09")));
    QCOMPARE(state.selectedRowCount(), 10);
    // Below an expanded earlier sibling: its rows and two more count.
    QCoro::waitFor(state.walkPath(QStringLiteral("/f02/f03")));
    // f00 and f01 count one each, the expanded f02 counts two, and f03 is the fourth folder inside
    // it, which makes 8.
    QCOMPARE(state.selectedRowCount(), 2 + 2 + 4);
    QCoro::waitFor(state.walkPath(QStringLiteral("/f05/f01")));
    // f00, f01 (1 each), f02 expanded (its 12 + 2), f03, f04, then f05 (+2) and f01 (+2).
    QCOMPARE(state.selectedRowCount(), 1 + 1 + (12 + 2) + 1 + 1 + 2 + 2);
}

// A lister that names a folder's own path, or the root's, as one of its children: the count
// ends, whatever the user opened.
void TestFolderPickers::rowCountEndsWhateverPathsAListingHolds()
{
    auto lister = [](FileItemPtr folder) -> QCoro::Task<FileItemList> {
        const auto item = [&](const QString &name, const QString &path) {
            return FileItem::create(path, true, {}, {}, name, path, -1, folder->Remote, folder);
        };
        // For the root this gives the paths "", "" and "a"; for the folder "a" it gives "a", ""
        // and "a/a". Thus a child can carry the same path as its parent or as the root.
        const QString below = folder->Path.isEmpty() ? QStringLiteral("a") : folder->Path + QStringLiteral("/a");
        co_return FileItemList { item(QStringLiteral("itself"), folder->Path), item(QStringLiteral("root"), QString()),
            item(QStringLiteral("a"), below) };
    };
    FolderPickerState state(QStringLiteral("x"), {});
    state.setLister(lister);
    QCoro::waitFor(state.walkPath(QStringLiteral("/a/a")));
    // The lister returns the real subfolder as its third item, hence index 2.
    const FileItemPtr a = state.model()->cachedChildren(*state.rootItem())->at(2);
    // The user opens the stray children too.
    for (const FileItemPtr &folder : { state.rootItem(), a }) {
        // Works on a copy, because loading more children inside the loop may change the cache that
        // the list comes from.
        const FileItemList children = *state.model()->cachedChildren(*folder);
        for (const FileItemPtr &child : children) {
            // Waits for the listing first, so that the press acts at once on a folder that is
            // already listed.
            QCoro::waitFor(state.model()->loadChildren(child));
            state.pressExpander(child);
        }
    }
    // What matters is that the call returns at all: a count that took equal paths for the same
    // folder could go round in circles. The exact number is left open.
    QVERIFY(state.selectedRowCount() > 0);
}

// Follows a choice through the whole dialog: the initial path is walked, a click in the tree
// replaces the selection, and OK returns the selected item with both its path and its remote.
void TestFolderPickers::pickerReturnsTheWalkedFolderOfAnAlias()
{
    QPointer<DialogOverlay> overlay
        = RemoteFolderDialog::open(m_window.get(), QStringLiteral("pics"), QStringLiteral("/2023/summer"));
    auto *picker = waitOpened<RemoteFolderDialog>(overlay);
    QVERIFY(picker && picker->isOpened());
    QCOMPARE(picker->names(), QStringList { "/" } + m_aliases);
    QCOMPARE(picker->state()->selectedFolder()->Path, QStringLiteral("2023/summer"));
    // The tree shows the walked folders open and only folders in them.
    PickerFolderTree *tree = picker->tree();
    const QModelIndex summer = tree->indexOfItem(picker->state()->selectedFolder());
    QVERIFY(summer.isValid());
    QVERIFY(tree->isExpanded(summer.parent()));
    // The two rows are summer and winter; cover.jpg lies in the same folder and must not appear.
    QCOMPARE(tree->model()->rowCount(summer.parent()), 2);

    // A tap on another folder's name chooses it; OK hands it back.
    const FileItemPtr winter = childNamed(*picker->state(),
        summer.parent().data(FolderTreeModel::ItemRole).value<FileItemPtr>(), QStringLiteral("winter"));
    const QModelIndex winterIndex = tree->indexOfItem(winter);
    // nameRect() gives a place in the viewport, so the row has to be scrolled into view before it
    // can be clicked.
    tree->scrollTo(winterIndex);
    // Aims at the name, not at the row as a whole, so that the click selects the folder and does
    // not hit the expander.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->nameRect(winterIndex).center());
    QCOMPARE(picker->state()->selectedFolder(), winter);
    QTest::mouseClick(overlay->findChild<QPushButton *>(QStringLiteral("remoteFolderOkButton")), Qt::LeftButton);
    const FileItemPtr chosen = resultOf(overlay).value<FileItemPtr>();
    QVERIFY(chosen);
    QCOMPARE(chosen->Path, QStringLiteral("2023/winter"));
    QCOMPARE(chosen->Remote, QStringLiteral("pics"));
}

// Choosing another storage replaces the model, not just its rows, so the tree has to be given the
// new one and indexes of the old model are no longer of use.
void TestFolderPickers::tappingAStorageReplacesTheTree()
{
    QPointer<DialogOverlay> overlay
        = RemoteFolderDialog::open(m_window.get(), QStringLiteral("pics"), QStringLiteral("/2023"));
    auto *picker = waitOpened<RemoteFolderDialog>(overlay);
    QVERIFY(picker);
    QCOMPARE(picker->state()->selectedFolder()->Path, QStringLiteral("2023"));
    // Kept only to compare addresses; it is not dereferenced after the switch.
    FolderTreeModel *oldTree = picker->state()->model();

    // The local root, first in the list: its root is read and opened and becomes the choice.
    QListView *names = picker->namesList();
    const QModelIndex local = names->model()->index(0, 0);
    QCOMPARE(local.data().toString(), QStringLiteral("/"));
    // Item views take mouse events on their viewport, and visualRect() is in viewport coordinates
    // too.
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, names->visualRect(local).center());
    QCOMPARE(picker->state()->selectedRemote(), QStringLiteral("/"));
    QVERIFY(picker->state()->model() != oldTree);
    QCOMPARE(picker->tree()->model(), picker->state()->model());
    QCOMPARE(picker->state()->selectedFolder(), picker->state()->rootItem());
    // The selection moves to the new root at once, but the root opens only after its listing has
    // arrived, so this check has to wait while the ones above do not.
    QTRY_VERIFY(picker->state()->isExpanded(picker->state()->rootItem()));
    QVERIFY(childNames(*picker->state(), picker->state()->rootItem()).contains(QStringLiteral("tmp")));
    // A background is set only for the chosen storage, so a valid value here and an invalid one in
    // the next row show which of them is marked.
    QVERIFY(local.data(Qt::BackgroundRole).isValid());
    QVERIFY(!names->model()->index(1, 0).data(Qt::BackgroundRole).isValid());

    QTest::mouseClick(overlay->findChild<QPushButton *>(QStringLiteral("remoteFolderOkButton")), Qt::LeftButton);
    const FileItemPtr chosen = resultOf(overlay).value<FileItemPtr>();
    QCOMPARE(chosen->Name, QStringLiteral("/"));
    QCOMPARE(chosen->Path, QString());
    QCOMPARE(chosen->Remote, QStringLiteral("/"));
}

void TestFolderPickers::cancelCloseAndOk()
{
    for (const char *button : { "remoteFolderCancelButton", "remoteFolderCloseButton" }) {
        QPointer<DialogOverlay> overlay
            = RemoteFolderDialog::open(m_window.get(), QStringLiteral("pics"), QStringLiteral("/2024"));
        QVERIFY(waitOpened<RemoteFolderDialog>(overlay));
        // Searches by the common base class, so the lookup works whichever kind of button each of
        // the two is.
        QAbstractButton *b = overlay->findChild<QAbstractButton *>(QLatin1String(button));
        QVERIFY2(b, button);
        QTest::mouseClick(b, Qt::LeftButton);
        // A dialog closed without a choice gives a value that converts to a null item, whereas OK
        // gives an item even for the root.
        QVERIFY(!resultOf(overlay).value<FileItemPtr>());
        // The overlay is deleted some time after its result is ready, and the QPointer turns null
        // at that moment.
        QTRY_VERIFY(!overlay);
    }
    // Escape closes without a result as well.
    QPointer<DialogOverlay> overlay = RemoteFolderDialog::open(m_window.get(), QStringLiteral("pics"), QString());
    QVERIFY(waitOpened<RemoteFolderDialog>(overlay));
    QTest::keyClick(overlay, Qt::Key_Escape);
    QVERIFY(!resultOf(overlay).value<FileItemPtr>());
}

// Without a remote nothing is listed and the hint takes the place of the tree, yet OK still
// returns the root item. A caller must therefore look at Remote: an item that is not null does not
// prove that a storage was chosen.
void TestFolderPickers::emptyRemoteShowsTheHint()
{
    QPointer<DialogOverlay> overlay = RemoteFolderDialog::open(m_window.get(), QString(), QStringLiteral("/"));
    auto *picker = waitOpened<RemoteFolderDialog>(overlay);
    QVERIFY(picker);
    auto *stack = picker->findChild<QStackedWidget *>();
    auto *hint = picker->findChild<QLabel *>(QStringLiteral("selectRemoteHint"));
    QCOMPARE(stack->currentWidget(), hint);
    QCOMPARE(hint->text(), QStringLiteral("Please select a remote"));
    QVERIFY(!picker->state()->model()->isListed(*picker->state()->rootItem()));
    QTest::mouseClick(overlay->findChild<QPushButton *>(QStringLiteral("remoteFolderOkButton")), Qt::LeftButton);
    const FileItemPtr chosen = resultOf(overlay).value<FileItemPtr>();
    QVERIFY(chosen);
    QCOMPARE(chosen->Remote, QString());
    QCOMPARE(chosen->Name, QStringLiteral("/"));
}

// The list stays at the top up to position 5 and then moves 48 pixels for each further row:
// position 6 gives 1 * 48 = 48 and position 10 gives 5 * 48 = 240.
void TestFolderPickers::namesListScrollsToTheSelectedStorage_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("offset");
    QTest::newRow("sixth row") << 5 << 0;
    QTest::newRow("seventh row") << 6 << 48;
    QTest::newRow("eleventh row") << 10 << 240;
}

void TestFolderPickers::namesListScrollsToTheSelectedStorage()
{
    QFETCH(int, position);
    QFETCH(int, offset);
    // Positions count from 0 with "/" at 0, so position 5 is m_aliases.at(4), which is "r04".
    const QString name = m_aliases.at(position - 1); // after the local root
    QPointer<DialogOverlay> overlay = RemoteFolderDialog::open(m_window.get(), name, QString());
    auto *picker = waitOpened<RemoteFolderDialog>(overlay);
    QVERIFY(picker);
    QCOMPARE(picker->names().indexOf(name), position);
    QCOMPARE(picker->namesList()->verticalScrollBar()->value(), offset);
    overlay->dismiss();
}

void TestFolderPickers::deepSelectionScrollsTheTree()
{
    // Thirty folders below the root: the last is counted as row 30.
    const QString deep = m_engine.dataDir() + QStringLiteral("/many");
    for (int i = 0; i < 30; ++i)
        QVERIFY(QDir().mkpath(deep + QStringLiteral("/d%1").arg(i, 2, 10, QLatin1Char('0'))));
    int status = 0;
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "many" }, { "type", "alias" }, { "parameters", { { "remote", deep.toStdString() } } } },
        &status);
    QCOMPARE(status, 200);
    // Without a new read the provider would not know the alias that was just created in the
    // engine.
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    QPointer<DialogOverlay> overlay
        = RemoteFolderDialog::open(m_window.get(), QStringLiteral("many"), QStringLiteral("/d29"));
    auto *picker = waitOpened<RemoteFolderDialog>(overlay);
    QVERIFY(picker);
    QCOMPARE(picker->state()->selectedRowCount(), 30);
    // The scroll bar cuts values off at its maximum, so the expected value is limited in the same
    // way.
    QCOMPARE(picker->tree()->verticalScrollBar()->value(),
        std::min(30 * RemoteFolderDialog::kTreeScrollPerRow, picker->tree()->verticalScrollBar()->maximum()));
    // Guards against an empty success: if the tree did not need to scroll, both sides above would
    // be 0 and still match.
    QVERIFY(picker->tree()->verticalScrollBar()->value() > 0);
    overlay->dismiss();
    // The engine and the provider are shared by the whole class, so the alias is removed and the
    // list read again.
    m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "many" } });
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
}

// The root and a missing folder expect the same result, since a failed walk leaves the root
// selected.
void TestFolderPickers::folderPickerReturnsThePath_data()
{
    QTest::addColumn<QString>("initialPath"); // below the alias
    QTest::addColumn<QString>("expected");
    QTest::newRow("existing folder") << "/2023/summer/beach"
                                     << "2023/summer/beach";
    QTest::newRow("root") << "/"
                          << "";
    QTest::newRow("missing folder") << "/2023/spring"
                                    << "";
}

// Unlike the other picker, this one returns the path as a string and not an item, so the remote is
// not part of the result.
void TestFolderPickers::folderPickerReturnsThePath()
{
    QFETCH(QString, initialPath);
    QFETCH(QString, expected);
    // Has to exist before the dialog opens, because the lines checked below are written while it
    // loads.
    LogCapture log;
    QPointer<DialogOverlay> overlay = BrowseFolderSelectDialog::open(
        m_window.get(), QStringLiteral("pics"), initialPath, { .barrierDismissible = false });
    auto *picker = waitOpened<BrowseFolderSelectDialog>(overlay);
    QVERIFY(picker);
    QCOMPARE(picker->state()->selectedFolder()->Path, expected);
    QVERIFY(picker->state()->isExpanded(picker->state()->rootItem()));
    // Its own debug lines: no walk line and no folder path line.
    QVERIFY(!log.mentions(QStringLiteral("loadPath : path = ")));
    QVERIFY(!log.mentions(QStringLiteral("loadChildren data.Path = ")));
    QVERIFY(log.contains(QStringLiteral("loadChildren widget.remoteName = pics")));
    // A click beside it does not close it.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(overlay && !overlay->isFinished());
    QTest::mouseClick(overlay->findChild<QPushButton *>(QStringLiteral("selectFolderOkButton")), Qt::LeftButton);
    const QVariant result = resultOf(overlay);
    // An empty path is a proper answer for the root, so only isValid() tells OK on the root from a
    // dialog that was closed without a choice.
    QVERIFY(result.isValid());
    QCOMPARE(result.toString(), expected);
}

void TestFolderPickers::folderPickerOkBeforeTheWalkGivesTheRoot()
{
    QPointer<DialogOverlay> overlay
        = BrowseFolderSelectDialog::open(m_window.get(), QStringLiteral("pics"), QStringLiteral("/2023/summer"), {});
    // Does not use waitOpened(), which would run events and let the walk begin with the real
    // lister before it is replaced.
    auto *picker = overlay->findChild<BrowseFolderSelectDialog *>();
    // A listing that never ends before OK is pressed.
    picker->state()->setLister([](FileItemPtr) -> QCoro::Task<FileItemList> {
        // Far longer than the 50 ms before the click, so the walk to 2023/summer is still waiting
        // for the root's listing when OK is pressed.
        co_await QCoro::sleepFor(std::chrono::seconds(30));
        co_return FileItemList {};
    });
    // Lets the event loop run so that the walk can start and get stuck in the slow lister.
    QTest::qWait(50);
    QTest::mouseClick(overlay->findChild<QPushButton *>(QStringLiteral("selectFolderOkButton")), Qt::LeftButton);
    QCOMPARE(resultOf(overlay).toString(), QString());

    // The second dialog covers the other way out: its close button gives an invalid result, not
    // the empty path that OK gave above.
    overlay = BrowseFolderSelectDialog::open(m_window.get(), QStringLiteral("pics"), QStringLiteral("/2024"), {});
    QVERIFY(waitOpened<BrowseFolderSelectDialog>(overlay));
    QTest::mouseClick(overlay->findChild<QToolButton *>(QStringLiteral("selectFolderCloseButton")), Qt::LeftButton);
    QVERIFY(!resultOf(overlay).isValid());
}

QTEST_MAIN(TestFolderPickers)
#include "tst_folder_pickers.moc"
