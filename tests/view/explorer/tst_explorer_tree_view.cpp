// ctest-labels: gui;engine
#include "controller/api_listing.h"
#include "model/folder_tree_model.h"
#include "support/real_engine.h"
#include "view/explorer/explorer_tree_view.h"
#include "view/explorer/folder_tree_view.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace
{

FileItemPtr folderAt(const QString &remote, const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return FileItem::create(QString(), true, QString(), QString(), path.mid(slash + 1), path, -1, remote);
}

FileItemPtr childNamed(const FolderTreeModel &model, const FileItemPtr &node, const QString &name)
{
    if (const FileItemList *children = model.cachedChildren(*node))
        for (const FileItemPtr &child : *children)
            if (child->Name == name)
                return child;
    return nullptr;
}

} // namespace

class TestExplorerTreeView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void opensTheWayToTheSelectedFolder();
    void aTabOnItsRootReadsNothing();
    void aFolderThatCannotBeReadSaysWhyOnce();
    void keysMoveAndOpenNodes();
    void followsTheTableAndScrollsToTheFolder();
    void reopeningALoadedNodeAsksNothing();
    void aReloadAboveTheSelectionMovesItUpOnlyWhenItIsGone();
    void aReloadOfTheSelectedFolderLeavesIt();

private:
    std::unique_ptr<ExplorerTreeView> makeTree(const FileItemPtr &selected);

    RealEngine m_engine;
    QString m_folder;
    FileItemPtr m_root;
    int m_listings = 0;
    FileItemList m_selections;
};

void TestExplorerTreeView::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
}

void TestExplorerTreeView::init()
{
    static int round = 0;
    m_folder = m_engine.dataDir() + QStringLiteral("/t%1").arg(++round);
    for (const char *dir : { "/a/b/c", "/a/b2", "/ab/x", "/z" })
        QVERIFY(QDir().mkpath(m_folder + QString::fromLatin1(dir)));
    // Enough siblings that the deep folder lies below the visible rows.
    for (int i = 0; i < 60; ++i)
        QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/a/b/c/k%1").arg(i, 2, 10, QLatin1Char('0'))));
    m_root = FileItem::create(QString(), true, QString(), QString(), QStringLiteral("/"), m_folder.mid(1), -1,
        QStringLiteral("/"), nullptr, std::nullopt, QStringLiteral("Local Disk"));
    m_listings = 0;
    m_selections.clear();
}

std::unique_ptr<ExplorerTreeView> TestExplorerTreeView::makeTree(const FileItemPtr &selected)
{
    auto tree = std::make_unique<ExplorerTreeView>(
        FileItemList { m_root }, selected, 0, [this](FileItemPtr folder) { m_selections.append(folder); });
    tree->model()->setLister([this](FileItemPtr folder) {
        ++m_listings;
        return API::fetchFolderListing(std::move(folder), true);
    });
    tree->resize(300, 200);
    tree->show();
    return tree;
}

void TestExplorerTreeView::opensTheWayToTheSelectedFolder()
{
    const FileItemPtr selected = folderAt(QStringLiteral("/"), m_root->Path + QStringLiteral("/a/b"));
    auto tree = makeTree(selected);
    FolderTreeModel &model = *tree->model();
    QTRY_VERIFY(model.isListed(*m_root));
    QTRY_VERIFY(tree->isExpanded(m_root));
    const FileItemPtr a = childNamed(model, m_root, QStringLiteral("a"));
    QVERIFY(a);
    QTRY_VERIFY(tree->isExpanded(a));
    const FileItemPtr b = childNamed(model, a, QStringLiteral("b"));
    QVERIFY(b);
    // The folders above it are read and opened; the folder itself is not.
    QVERIFY(!model.isListed(*b));
    QCOMPARE(m_listings, 2);
    QVERIFY(model.data(model.indexOfItem(b), FolderTreeModel::SelectedFolderRole).toBool());
    QVERIFY(!model.data(model.indexOfItem(a), FolderTreeModel::SelectedFolderRole).toBool());
    // "ab" merely begins like "a": it is not on the way.
    QVERIFY(!model.isListed(*childNamed(model, m_root, QStringLiteral("ab"))));
    QCOMPARE(model.data(model.indexOfItem(m_root), Qt::DisplayRole).toString(), QStringLiteral("Local Disk"));
}

void TestExplorerTreeView::aTabOnItsRootReadsNothing()
{
    auto tree = makeTree(folderAt(QStringLiteral("/"), m_root->Path));
    QTest::qWait(50);
    QCOMPARE(m_listings, 0);
    QVERIFY(!tree->model()->isListed(*m_root));
}

void TestExplorerTreeView::aFolderThatCannotBeReadSaysWhyOnce()
{
    auto tree = makeTree(folderAt(QStringLiteral("/"), m_root->Path));
    FolderTreeModel &model = *tree->model();
    QSignalSpy failed(tree.get(), &ExplorerTreeView::loadFailed);
    QCoro::waitFor(tree->loadTreeChildren(m_root));
    QVERIFY(model.isListed(*m_root));
    // The tab's folders are removed from under it.
    QVERIFY(QDir(m_folder).removeRecursively());
    // A reload of the root: the engine's reason shows, and the last listing stays.
    QCoro::waitFor(tree->loadTreeChildren(m_root, true, true));
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed[0][0].toString().startsWith(QStringLiteral("Failed to load data: ")),
        qPrintable(failed[0][0].toString()));
    QVERIFY(failed[0][0].toString().contains(QStringLiteral("directory not found")));
    QVERIFY(childNamed(model, m_root, QStringLiteral("a")));
    // An unread folder that fails stays unread, and nothing asks the engine again by itself.
    const FileItemPtr a = childNamed(model, m_root, QStringLiteral("a"));
    const int before = m_listings;
    QCoro::waitFor(tree->loadTreeChildren(a));
    QCOMPARE(failed.size(), 2);
    QVERIFY(!model.isListed(*a));
    QVERIFY(!tree->isExpanded(a));
    QTest::qWait(200);
    QCOMPARE(m_listings, before + 1);
}

void TestExplorerTreeView::keysMoveAndOpenNodes()
{
    const FileItemPtr selected = folderAt(QStringLiteral("/"), m_root->Path + QStringLiteral("/a/b"));
    auto tree = makeTree(selected);
    FolderTreeModel &model = *tree->model();
    FolderTreeView *view = tree->treeView();
    QVERIFY(QTest::qWaitForWindowActive(tree.get()));
    QTRY_VERIFY(model.isListed(*m_root));
    const FileItemPtr a = childNamed(model, m_root, QStringLiteral("a"));
    QTRY_VERIFY(tree->isExpanded(a));
    const FileItemPtr b = childNamed(model, a, QStringLiteral("b"));

    // A click on a node gives the tree the keyboard and makes the node current.
    view->clearFocus();
    const QRect rootRow = view->visualRect(model.indexOfItem(m_root));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rootRow.center());
    QVERIFY(view->hasFocus());
    QCOMPARE(model.itemAt(view->currentIndex()), m_root);
    QCOMPARE(m_selections, FileItemList { m_root });

    // Down and Up move the current node and open nothing; Enter opens it.
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(model.itemAt(view->currentIndex()), a);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(model.itemAt(view->currentIndex()), b);
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(m_selections.size(), 1);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(m_selections.last(), a);
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(model.itemAt(view->currentIndex())->Name, QStringLiteral("z"));
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(model.itemAt(view->currentIndex()), m_root);

    // Right opens an unread node, reading it; Left closes it again.
    view->setCurrentIndex(model.indexOfItem(b));
    QTest::keyClick(view, Qt::Key_Right);
    QTRY_VERIFY(model.isListed(*b) && tree->isExpanded(b));
    QTest::keyClick(view, Qt::Key_Left);
    QVERIFY(!tree->isExpanded(b));

    // Backspace goes to the parent of the tab's folder; above a root there is none.
    QTest::keyClick(view, Qt::Key_Backspace);
    QCOMPARE(m_selections.last(), a);
    const int before = m_selections.size();
    tree->setSelectedFolder(m_root);
    QTest::keyClick(view, Qt::Key_Backspace);
    QCOMPARE(m_selections.size(), before);
}

void TestExplorerTreeView::followsTheTableAndScrollsToTheFolder()
{
    auto tree = makeTree(folderAt(QStringLiteral("/"), m_root->Path));
    const FileItemPtr deep = folderAt(QStringLiteral("/"), m_root->Path + QStringLiteral("/a/b/c/k59"));
    tree->setSelectedFolder(deep);
    tree->folderSelected(deep);
    FolderTreeModel &model = *tree->model();
    QTRY_VERIFY(model.isListed(*m_root));
    const FileItemPtr a = childNamed(model, m_root, QStringLiteral("a"));
    QTRY_VERIFY(a && model.isListed(*a));
    const FileItemPtr b = childNamed(model, a, QStringLiteral("b"));
    QTRY_VERIFY(b && model.isListed(*b));
    const FileItemPtr c = childNamed(model, b, QStringLiteral("c"));
    QTRY_VERIFY(c && model.isListed(*c));
    QTRY_VERIFY(tree->isExpanded(c));
    const FileItemPtr k59 = childNamed(model, c, QStringLiteral("k59"));
    QVERIFY(k59);
    // Half a second later the tree scrolls, in half a second, until the folder shows.
    const QModelIndex index = model.indexOfItem(k59);
    QTRY_VERIFY_WITH_TIMEOUT(tree->treeView()->viewport()->rect().contains(tree->treeView()->visualRect(index)), 3000);
}

void TestExplorerTreeView::reopeningALoadedNodeAsksNothing()
{
    auto tree = makeTree(folderAt(QStringLiteral("/"), m_root->Path));
    QCoro::waitFor(tree->loadTreeChildren(m_root));
    QVERIFY(tree->isExpanded(m_root));
    QCOMPARE(m_listings, 1);
    tree->setExpanded(m_root, false);
    // Reading a listed node again does nothing, and does not open it either.
    QCoro::waitFor(tree->loadTreeChildren(m_root));
    QVERIFY(!tree->isExpanded(m_root));
    tree->setExpanded(m_root, true);
    QCOMPARE(m_listings, 1);
    // Opening nodes by their leading button never moves the selection.
    QVERIFY(m_selections.isEmpty());
}

void TestExplorerTreeView::aReloadAboveTheSelectionMovesItUpOnlyWhenItIsGone()
{
    const FileItemPtr selected = folderAt(QStringLiteral("/"), m_root->Path + QStringLiteral("/a/b"));
    auto tree = makeTree(selected);
    FolderTreeModel &model = *tree->model();
    QTRY_VERIFY(childNamed(model, m_root, QStringLiteral("a")));
    const FileItemPtr a = childNamed(model, m_root, QStringLiteral("a"));
    QTRY_VERIFY(model.isListed(*a));
    const int before = m_listings;
    const FileItemPtr oldB = childNamed(model, a, QStringLiteral("b"));
    QVERIFY(QDir(m_folder + QStringLiteral("/a/b2")).removeRecursively());

    // A job that ended in the node leaves the folder the user entered where it is.
    tree->reloadRequired(a->Path);
    QTRY_VERIFY_WITH_TIMEOUT(!childNamed(model, a, QStringLiteral("b2")), 10000);
    QCOMPARE(m_listings, before + 1);
    QVERIFY(!a->Dirty.value_or(true));
    QTest::qWait(50);
    QVERIFY(m_selections.isEmpty());
    // The subfolders of a reloaded node are new and closed.
    const FileItemPtr newB = childNamed(model, a, QStringLiteral("b"));
    QVERIFY(newB && newB != oldB);
    QVERIFY(!tree->isExpanded(newB));

    // Once the selected folder itself is gone, the selection moves up to the node.
    QVERIFY(QDir(m_folder + QStringLiteral("/a/b")).removeRecursively());
    tree->reloadRequired(a->Path);
    QTRY_COMPARE(m_selections.size(), 1);
    QCOMPARE(m_selections.first(), a);
    QCOMPARE(m_listings, before + 2);
}

void TestExplorerTreeView::aReloadOfTheSelectedFolderLeavesIt()
{
    const FileItemPtr selected = folderAt(QStringLiteral("/"), m_root->Path + QStringLiteral("/a"));
    auto tree = makeTree(selected);
    FolderTreeModel &model = *tree->model();
    QTRY_VERIFY(tree->isExpanded(m_root));
    const FileItemPtr a = childNamed(model, m_root, QStringLiteral("a"));
    QVERIFY(a);
    const int before = m_listings;
    tree->reloadRequired(a->Path);
    QTRY_VERIFY(model.isListed(*a));
    QCOMPARE(m_listings, before + 1);
    QTest::qWait(20);
    QVERIFY(m_selections.isEmpty());
    // A node that does not show is read once it shows.
    const FileItemPtr z = childNamed(model, m_root, QStringLiteral("z"));
    tree->setExpanded(m_root, false);
    tree->reloadRequired(z->Path);
    QTest::qWait(20);
    QVERIFY(!model.isListed(*z));
    tree->setExpanded(m_root, true);
    QTRY_VERIFY(model.isListed(*z));
}

QTEST_MAIN(TestExplorerTreeView)
#include "tst_explorer_tree_view.moc"
