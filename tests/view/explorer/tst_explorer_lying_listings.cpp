// ctest-labels: gui
#include "controller/api.h"
#include "model/file_table_model.h"
#include "model/folder_tree_model.h"
#include "model/remote_item.h"
#include "support/fake_engine.h"
#include "util/app_log.h"
#include "util/json.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_tree_view.h"
#include "view/explorer/explorer_view.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace
{

constexpr int kDepth = 40;

Json entry(const QString &name, const QString &path, bool isDir)
{
    return Json { { "Name", name.toStdString() }, { "Path", path.toStdString() }, { "IsDir", isDir },
        { "Size", isDir ? -1 : 3 }, { "MimeType", isDir ? "inode/directory" : "text/plain" },
        { "ModTime", "2024-01-01T00:00:00Z" } };
}

QString join(const QString &folder, const QString &name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// The folder at `depth` of the one way down: "d1/d2/…/d<depth>".
QString folderAt(int depth)
{
    QString path;
    for (int i = 1; i <= depth; ++i)
        path = join(path, QStringLiteral("d%1").arg(i));
    return path;
}

// A lying engine: every folder of the way down d1/d2/… holds the next folder and a file,
// beside entries whose names point at the folder itself, at its parent, below another
// folder or nowhere, and one of a sound name whose path is the folder's own.
FakeEngine::Response listing(const FakeEngine::Request &request)
{
    const QString folder = QString::fromStdString(json::parse(request.body).value("remote", std::string()));
    const int depth = folder.isEmpty() ? 0 : int(folder.count(QLatin1Char('/'))) + 1;
    Json list = Json::array();
    list.push_back(entry(QString(), folder, true));
    list.push_back(entry(QStringLiteral("."), join(folder, QStringLiteral(".")), true));
    list.push_back(entry(QStringLiteral(".."), join(folder, QStringLiteral("..")), true));
    list.push_back(entry(QStringLiteral("../x"), join(folder, QStringLiteral("../x")), true));
    list.push_back(entry(QStringLiteral("a/b"), join(folder, QStringLiteral("a/b")), true));
    list.push_back(entry(QStringLiteral("n") + QChar(0), join(folder, QStringLiteral("n")), true));
    list.push_back(entry(QStringLiteral("same"), folder, true));
    if (depth < kDepth)
        list.push_back(
            entry(QStringLiteral("d%1").arg(depth + 1), join(folder, QStringLiteral("d%1").arg(depth + 1)), true));
    list.push_back(entry(QStringLiteral("f.txt"), join(folder, QStringLiteral("f.txt")), false));
    FakeEngine::Response response;
    response.body = QByteArray::fromStdString(Json { { "list", list } }.dump());
    return response;
}

QStringList listedFolders(const FakeEngine &fake)
{
    QStringList out;
    for (const FakeEngine::Request &request : fake.requestsTo(QStringLiteral("operations/list")))
        out << QString::fromStdString(json::parse(request.body).value("remote", std::string()));
    return out;
}

} // namespace

class TestExplorerLyingListings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aTabDeepInALyingRemoteOpensAndStaysResponsive();
};

void TestExplorerLyingListings::aTabDeepInALyingRemoteOpensAndStaysResponsive()
{
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.answer(QStringLiteral("operations/list"), listing);
    fake.select();
    appLogger().clearHistory();

    // The event loop runs while the tab opens: the ticks go on.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start();

    const QString target = folderAt(kDepth);
    RemoteItem root(QStringLiteral("liar"), QStringLiteral("sftp"), false, target);
    auto view = std::make_unique<ExplorerView>(ExplorerViewLayout::horizontal, QList<RemoteItem> { root }, 0, 0,
        ExplorerView::FolderCallback {}, std::function<void()> {});
    view->resize(900, 500);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));

    // The table lists the folder with its two sound entries and the stray one.
    ExplorerListView *table = view->listView();
    QTRY_VERIFY(!table->isLoading() && !table->model()->entriesWithoutSyntheticRow().isEmpty());
    QStringList names;
    for (const FileItemPtr &item : table->model()->entriesWithoutSyntheticRow())
        names << item->Name;
    names.sort();
    QCOMPARE(names, QStringList({ "f.txt", "same" }));

    // The tree reads its way down to the folder, one level at a time, and stops there.
    FolderTreeModel &tree = *view->treeView()->model();
    const QStringList way = [&] {
        QStringList out { QString() };
        for (int depth = 1; depth < kDepth; ++depth)
            out << folderAt(depth);
        return out;
    }();
    const auto wayRead = [&] {
        const QStringList asked = listedFolders(fake);
        return std::all_of(way.cbegin(), way.cend(), [&](const QString &folder) { return asked.contains(folder); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(wayRead(), 20000);
    const int ticksThen = ticks;
    QTRY_VERIFY(ticks > ticksThen + 3);
    QTest::qWait(100); // nothing more is asked once the way is read
    const QStringList asked = listedFolders(fake);
    for (const QString &folder : asked)
        QVERIFY2(folder == target || way.contains(folder), qPrintable(QStringLiteral("asked for \"%1\"").arg(folder)));
    QVERIFY(tree.rowCount() > 0);

    // Every listing said once what it left out.
    int warnings = 0;
    for (const AppLogEntry &e : appLogger().history())
        if (e.level == QLatin1String("warning") && e.message.contains(QStringLiteral("\"../x\"")))
            ++warnings;
    QCOMPARE(warnings, int(asked.size()));
    view.reset();
}

QTEST_MAIN(TestExplorerLyingListings)
#include "tst_explorer_lying_listings.moc"
