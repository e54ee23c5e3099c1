// ctest-labels: engine
#include "controller/api_listing.h"
#include "model/folder_tree_model.h"
#include "support/real_engine.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTask>

#include <stdexcept>

namespace
{

// Drives a FolderTreeModel through its reads, reloads and searches, mostly against a real engine
// that is started once for the class. Before each test init() builds a new folder tree on disk,
// makeRoot() describes it as a root item, and countingLister() hands the model's reads to the
// engine while counting them. Tests wait on loadChildren, or call fetchMore and watch
// childrenLoaded, then pick items by name out of the cached listing. Two tests swap in their own
// lister, one that throws and one that returns misleading paths. The items must be fetched again
// after a forced reload, because it replaces them.
QStringList names(const FileItemList *items)
{
    QStringList out;
    if (items)
        for (const FileItemPtr &item : *items)
            out << item->Name;
    // Sorting makes the result independent of listing order, so expected lists must be written in
    // sorted order. A null list gives the same empty result as an empty one; isListed() is what
    // tells an unread folder from an empty folder.
    out.sort();
    return out;
}

FileItemPtr child(const FileItemList *items, const QString &name)
{
    // A null list, meaning nothing is cached, and a name that is not in the list both end in a
    // null item.
    if (items)
        for (const FileItemPtr &item : *items)
            if (item->Name == name)
                return item;
    return nullptr;
}

} // namespace

class TestFolderTreeModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void listsFoldersOnlyAndOnce();
    void anEmptyListingRemovesTheChevron();
    void reloadDropsTheSubtreesOfVanishedFolders();
    void reloadRequiredSearchesBreadthFirst();
    void aViewOpeningAnUnreadNodeReadsIt();
    void aFailedReadIsReportedAndCleansUp();
    void aFolderTheEngineCannotListStaysUnread();
    void walksEndWhateverPathsAListingHolds();

private:
    FileItemPtr makeRoot() const;
    FolderTreeModel::Lister countingLister();

    // One engine serves all the tests, so they are kept apart by their folders and not by a
    // restart.
    RealEngine m_engine;
    QString m_folder;
    // Calls made through countingLister() in the current test; init() sets it back to 0.
    int m_listings = 0;
};

void TestFolderTreeModel::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    // Not reached when the start failed: QVERIFY2 returns from this function, and Qt Test then
    // runs none of the test functions.
    m_engine.select();
}

void TestFolderTreeModel::init()
{
    // A fresh tree per test: alpha/{one,two}, alphabet/x, beta (empty) and a file.
    static int round = 0;
    // The static counter gives tree1, tree2 and so on, so a test that deletes or adds folders, as
    // the reload test does with alpha, can't change what a later one lists.
    m_folder = m_engine.dataDir() + QStringLiteral("/tree%1").arg(++round);
    // mkpath also creates the missing parents, so "/alpha/one" makes alpha as well. The names
    // alpha and alphabet share a prefix on purpose: the reload test depends on it.
    for (const char *dir : { "/alpha/one", "/alpha/two", "/alphabet/x", "/beta" })
        QVERIFY(QDir().mkpath(m_folder + QString::fromLatin1(dir)));
    // The root listing is expected to hold three folders, so this file would show up as a fourth
    // name if files got through. It is flushed and closed when the QFile goes out of scope.
    QFile file(m_folder + QStringLiteral("/file.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello");
    m_listings = 0;
}

FileItemPtr TestFolderTreeModel::makeRoot() const
{
    // The remote is "/" and the path is relative to it, so mid(1) drops the leading slash:
    // "/data/tree1" becomes "data/tree1".
    return FileItem::create(
        QString(), true, QString(), QString(), QStringLiteral("tree"), m_folder.mid(1), -1, QStringLiteral("/"));
}

FolderTreeModel::Lister TestFolderTreeModel::countingLister()
{
    // Captures this, so the model must not use the lister after the test object is gone. The count
    // goes up before the engine is asked, so a listing that fails is counted too.
    return [this](FileItemPtr folder) {
        ++m_listings;
        return API::fetchFolderListing(std::move(folder), true);
    };
}

void TestFolderTreeModel::listsFoldersOnlyAndOnce()
{
    const FileItemPtr root = makeRoot();
    FolderTreeModel model({ root }, countingLister());
    QVERIFY(!model.isListed(*root));
    QVERIFY(model.hasChildren(model.indexOfItem(root))); // unread: the chevron that reads it

    // loadChildren() gives true when it has read the folder, and false both when there was nothing
    // to do and when the read failed.
    QVERIFY(QCoro::waitFor(model.loadChildren(root)));
    QCOMPARE(names(model.cachedChildren(*root)), (QStringList { "alpha", "alphabet", "beta" }));
    QCOMPARE(model.rowCount(model.indexOfItem(root)), 3);
    for (const FileItemPtr &item : *model.cachedChildren(*root))
        QCOMPARE(item->Parent, root);

    // Listed: no second question to the engine, not even after the rows were shown.
    QVERIFY(!QCoro::waitFor(model.loadChildren(root)));
    QVERIFY(!model.canFetchMore(model.indexOfItem(root)));
    QCOMPARE(m_listings, 1);

    // A forced read asks again and shows new, different items.
    const FileItemPtr oldAlpha = child(model.cachedChildren(*root), QStringLiteral("alpha"));
    QVERIFY(QCoro::waitFor(model.loadChildren(root, true)));
    QCOMPARE(m_listings, 2);
    const FileItemPtr newAlpha = child(model.cachedChildren(*root), QStringLiteral("alpha"));
    QVERIFY(newAlpha && newAlpha != oldAlpha);
    QVERIFY(!model.indexOfItem(oldAlpha).isValid());
    QCOMPARE(model.itemAt(model.indexOfItem(newAlpha)), newAlpha);
}

void TestFolderTreeModel::anEmptyListingRemovesTheChevron()
{
    const FileItemPtr root = makeRoot();
    FolderTreeModel model({ root }, countingLister());
    QCoro::waitFor(model.loadChildren(root));
    const FileItemPtr beta = child(model.cachedChildren(*root), QStringLiteral("beta"));
    // This index is used again after beta has been read. That works because the read changes what
    // is below beta, not beta's own row under the root.
    const QModelIndex index = model.indexOfItem(beta);
    QVERIFY(model.hasChildren(index));
    QCoro::waitFor(model.loadChildren(beta));
    QVERIFY(model.isListed(*beta));
    QVERIFY(!model.hasChildren(index));
    QCOMPARE(model.rowCount(index), 0);
}

void TestFolderTreeModel::reloadDropsTheSubtreesOfVanishedFolders()
{
    const FileItemPtr root = makeRoot();
    FolderTreeModel model({ root }, countingLister());
    QCoro::waitFor(model.loadChildren(root));
    const FileItemPtr alpha = child(model.cachedChildren(*root), QStringLiteral("alpha"));
    const FileItemPtr alphabet = child(model.cachedChildren(*root), QStringLiteral("alphabet"));
    QCoro::waitFor(model.loadChildren(alpha));
    QCoro::waitFor(model.loadChildren(alphabet));
    QCOMPARE(names(model.cachedChildren(*alpha)), (QStringList { "one", "two" }));

    QVERIFY(QDir(m_folder + QStringLiteral("/alpha")).removeRecursively());
    // Only the root is read again. Nothing below loads newAlphabet, so its "x" has to come from
    // the listing cached for the old alphabet item.
    QCoro::waitFor(model.loadChildren(root, true));
    QCOMPARE(names(model.cachedChildren(*root)), (QStringList { "alphabet", "beta" }));
    // alpha's listing went with it; alphabet, whose name merely begins with it, keeps its own.
    QVERIFY(!model.cachedChildren(*alpha));
    const FileItemPtr newAlphabet = child(model.cachedChildren(*root), QStringLiteral("alphabet"));
    QVERIFY(newAlphabet != alphabet);
    QCOMPARE(names(model.cachedChildren(*newAlphabet)), QStringList { "x" });
    QCOMPARE(model.rowCount(model.indexOfItem(newAlphabet)), 1);
    // The kept listing hangs below the new item.
    const FileItemPtr x = child(model.cachedChildren(*newAlphabet), QStringLiteral("x"));
    QCOMPARE(x->Parent, newAlphabet);
    QCOMPARE(model.parent(model.indexOfItem(x)), model.indexOfItem(newAlphabet));
}

void TestFolderTreeModel::reloadRequiredSearchesBreadthFirst()
{
    const FileItemPtr root = makeRoot();
    // This second root has an empty path, unlike the first root and the folders under it, so the
    // search for an empty path has to pass over the first tree to reach it.
    const FileItemPtr other = FileItem::create(
        QString(), true, QString(), QString(), QStringLiteral("/"), QString(), -1, QStringLiteral("box"));
    FolderTreeModel model({ root, other }, countingLister());
    QCoro::waitFor(model.loadChildren(root));
    const FileItemPtr alpha = child(model.cachedChildren(*root), QStringLiteral("alpha"));
    QCoro::waitFor(model.loadChildren(alpha)); // cached but never opened: still searched

    const FileItemPtr one = child(model.cachedChildren(*alpha), QStringLiteral("one"));
    // "one" lies two levels below the root, so the search must go through the cached listings. The
    // item found is returned and its Dirty flag set.
    QCOMPARE(model.markReloadRequired(one->Path), one);
    QCOMPARE(one->Dirty, std::optional<bool>(true));
    // The Remote is not compared: an empty path finds the root that has it.
    QCOMPARE(model.markReloadRequired(QString()), other);
    QCOMPARE(model.markReloadRequired(QStringLiteral("no/such/folder")), FileItemPtr());
    // The search passed through alpha to reach "one", and folders on the way must not be marked.
    // Dirty is optional, and unset counts as not marked here.
    QVERIFY(!alpha->Dirty.value_or(false));
}

void TestFolderTreeModel::aViewOpeningAnUnreadNodeReadsIt()
{
    const FileItemPtr root = makeRoot();
    FolderTreeModel model({ root }, countingLister());
    QSignalSpy loaded(&model, &FolderTreeModel::childrenLoaded);
    const QModelIndex index = model.indexOfItem(root);
    QVERIFY(model.canFetchMore(index));
    // fetchMore() returns before the listing has arrived. The node must already count as loading
    // at that point, or a view asking again would start a second read.
    model.fetchMore(index);
    QVERIFY(model.isLoading(*root));
    QVERIFY(!model.canFetchMore(index)); // not twice while it reads
    // Runs the event loop until the signal comes, which lets the pending read finish. The checks
    // below depend on that.
    QTRY_COMPARE(loaded.size(), 1);
    QVERIFY(!model.isLoading(*root));
    QCOMPARE(model.rowCount(index), 3);
    QCOMPARE(m_listings, 1);
}

void TestFolderTreeModel::aFailedReadIsReportedAndCleansUp()
{
    const FileItemPtr root = makeRoot();
    FolderTreeModel model({ root }, [](FileItemPtr) -> QCoro::Task<FolderListing> {
        throw std::runtime_error("disk on fire");
        // Never reached, but co_return is what makes this lambda a coroutine. The exception then
        // travels in the task to whoever awaits it, instead of leaving the call itself.
        co_return FolderListing {};
    });
    QSignalSpy loaded(&model, &FolderTreeModel::childrenLoaded);
    // The exception must not come out of loadChildren(): the result is false, and its text arrives
    // as the second argument of childrenLoaded.
    QVERIFY(!QCoro::waitFor(model.loadChildren(root)));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0][1].toString(), QStringLiteral("disk on fire"));
    QVERIFY(!model.isLoading(*root));
    QVERIFY(!model.isListed(*root));
}

void TestFolderTreeModel::aFolderTheEngineCannotListStaysUnread()
{
    // init() does not create this folder, so the first read fails; it is made further down, before
    // the second read.
    const QString path = m_folder + QStringLiteral("/later");
    const FileItemPtr later = FileItem::create(
        QString(), true, QString(), QString(), QStringLiteral("later"), path.mid(1), -1, QStringLiteral("/"));
    FolderTreeModel model({ later }, countingLister());
    const QModelIndex index = model.indexOfItem(later);
    QSignalSpy loaded(&model, &FolderTreeModel::childrenLoaded);
    QVERIFY(!QCoro::waitFor(model.loadChildren(later)));
    QCOMPARE(loaded.size(), 1);
    // The engine's own reason, not an empty folder.
    QVERIFY2(
        loaded[0][1].toString().contains(QStringLiteral("directory not found")), qPrintable(loaded[0][1].toString()));
    QVERIFY(!model.isListed(*later));
    QVERIFY(!model.isLoading(*later));
    QVERIFY(model.hasChildren(index)); // the chevron that reads it again
    QVERIFY(!model.canFetchMore(index)); // a view laying out its rows does not ask again
    QCOMPARE(m_listings, 1);

    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    // No forced read is needed: a failed read leaves the folder unlisted, so a plain
    // loadChildren() asks the engine again.
    QVERIFY(QCoro::waitFor(model.loadChildren(later)));
    QCOMPARE(names(model.cachedChildren(*later)), QStringList { "inside" });
    // The second read adds its own signal, hence last(). An empty error text marks a read that
    // succeeded.
    QCOMPARE(loaded.last()[1].toString(), QString());
}

// A listing that names its own folder, one above it or the root as a child: every walk
// down the cached listings still ends, and goes only down.
void TestFolderTreeModel::walksEndWhateverPathsAListingHolds()
{
    const FolderTreeModel::Lister lying = [](FileItemPtr folder) -> QCoro::Task<FolderListing> {
        const auto item = [&](const QString &name, const QString &path) {
            return FileItem::create(QString(), true, QString(), QString(), name, path, -1, folder->Remote, folder);
        };
        // For "top/x" the item "above" gets "top". For "top" there is no slash, lastIndexOf gives
        // -1, and "above" gets an empty path, the same as "root".
        const qsizetype slash = folder->Path.lastIndexOf(QLatin1Char('/'));
        co_return FolderListing { { item(QStringLiteral("itself"), folder->Path),
                                      item(QStringLiteral("above"), slash < 0 ? QString() : folder->Path.left(slash)),
                                      item(QStringLiteral("root"), QString()),
                                      item(QStringLiteral("x"), folder->Path + QStringLiteral("/x")) },
            std::nullopt };
    };
    const FileItemPtr root = FileItem::create(QString(), true, QString(), QString(), QStringLiteral("top"),
        QStringLiteral("top"), -1, QStringLiteral("liar"));
    FolderTreeModel model({ root }, lying);
    FileItemPtr node = root;
    // Reads top, top/x, top/x/x and top/x/x/x in turn. The node left at the end, four levels down,
    // is cached as a child but has not been read itself.
    for (int depth = 0; depth < 4; ++depth) {
        QVERIFY(QCoro::waitFor(model.loadChildren(node)));
        node = child(model.cachedChildren(*node), QStringLiteral("x"));
        QVERIFY(node);
    }
    QCOMPARE(node->Path, QStringLiteral("top/x/x/x/x"));
    QCOMPARE(model.findNode(root, QStringLiteral("top/x/x/x/x")), node);
    // Six levels of x, two more than are cached. A walk that followed "itself" or "above" would go
    // round without end instead of returning null.
    QCOMPARE(model.findNode(root, QStringLiteral("top/x/x/x/x/x/x")), FileItemPtr());
    QCOMPARE(model.findNode(root, QStringLiteral("elsewhere")), FileItemPtr());
    QCOMPARE(model.markReloadRequired(QStringLiteral("top/x/x/x/x")), node);
    QCOMPARE(model.markReloadRequired(QStringLiteral("no/such/folder")), FileItemPtr());
    // Some cached strays do have an empty path, but they lie outside their folder, so the search
    // must not return them.
    QCOMPARE(model.markReloadRequired(QString()), FileItemPtr());
    // As rows, the strays are no subfolders: each level shows only "x", and every Parent
    // chain ends at the root.
    QModelIndex index = model.indexOfItem(root);
    for (int depth = 0; depth < 4; ++depth) {
        QCOMPARE(model.rowCount(index), 1);
        index = model.index(0, 0, index);
        QCOMPARE(model.itemAt(index)->Name, QStringLiteral("x"));
    }
    int links = 0;
    // The limit of 10 ends the loop even if the Parent links formed a ring. The right count is 5:
    // four x items and the root.
    for (FileItemPtr up = model.itemAt(index); up && links < 10; up = up->Parent)
        ++links;
    QCOMPARE(links, 5);
}

// Provides an application object without a GUI; waitFor and QTRY_COMPARE need its event loop.
QTEST_GUILESS_MAIN(TestFolderTreeModel)
#include "tst_folder_tree_model.moc"
