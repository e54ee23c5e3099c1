/*
 * Runs explorer tabs on a real engine, so that a test can compare what a tab shows with the files
 * below it. start() brings up the engine, selects its connection and adds two remotes; addRemote()
 * notes each one's type and folder by name, which open() and diskPath() look up later. Both ways
 * of opening a tab end in show(), which takes ownership of the view and waits for its listing.
 * start() has to succeed before a tab is opened, as paths are built from the engine's data folder.
 */
#include "support/explorer_tabs.h"

#include "controller/api.h"
#include "controller/fetch_remote_list.h"
#include "controller/selected_connection.h"
#include "model/file_table_model.h"
#include "model/remote_item.h"
#include "util/json.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_view.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <QCoroTask>

ExplorerTabs::~ExplorerTabs()
{
    // The tabs go first, while the engine still runs; it is stopped when the members are destroyed
    // after this body.
    closeAll();
}

bool ExplorerTabs::start(const RealEngine::Options &options)
{
    if (!m_engine.start(options)) {
        m_error = m_engine.error();
        return false;
    }
    ConnectionInfo connection = m_engine.connection();
    connection.setOs(QStringLiteral("linux"));
    connection.setIsInternal(true);
    // The selection has to stand before addRemote() below, which reads the remote list through the
    // application's own provider.
    SelectedConnection::instance().set(connection);
    API::updateConnectionInfo();
    for (const QString &name : { QStringLiteral("box"), QStringLiteral("cloud") }) {
        const QString folder = m_engine.dataDir() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        if (!addRemote(name, QStringLiteral("alias"), Json { { "remote", folder.toStdString() } }, folder))
            return false;
    }
    return true;
}

bool ExplorerTabs::addRemote(const QString &name, const QString &type, const Json &parameters, const QString &folder)
{
    int status = 0;
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", name.toStdString() }, { "type", type.toStdString() }, { "parameters", parameters } }, &status);
    // Refused remotes leave before they are noted, so both maps hold only names the engine
    // accepted.
    if (status != 200) {
        m_error = QStringLiteral("the remote %1 could not be made: status %2").arg(name).arg(status);
        return false;
    }
    m_types.insert(name, type);
    m_folders.insert(name, folder);
    // Blocks until the list has been read, so a tab can be opened on the new remote right after.
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    return true;
}

QString ExplorerTabs::diskPath(const QString &remote, const QString &path) const
{
    // The local disk takes paths without their leading slash: "tmp/a" becomes "/tmp/a".
    if (remote == QLatin1String("/"))
        return QLatin1Char('/') + path;
    // A remote that was not added through addRemote() is looked for under its name in the data
    // folder. For "box", "a/b" gives <data>/box/a/b and an empty path <data>/box, with no slash at
    // the end.
    const QString folder = m_folders.value(remote, m_engine.dataDir() + QLatin1Char('/') + remote);
    return path.isEmpty() ? folder : folder + QLatin1Char('/') + path;
}

ExplorerView *ExplorerTabs::open(const QString &remote, const QString &path, int pane, QRect geometry)
{
    QDir().mkpath(diskPath(remote, path));
    RemoteItem root(remote, m_types.value(remote, QStringLiteral("alias")), false, path);
    return show(std::make_unique<ExplorerView>(ExplorerViewLayout::horizontal, QList<RemoteItem> { root }, pane, 0,
                    ExplorerView::FolderCallback {}, std::function<void()> {}),
        geometry);
}

// Unlike open(), this makes no folder on disk.
ExplorerView *ExplorerTabs::openLocal(const QString &path, int pane, QRect geometry)
{
    RemoteItem root(QStringLiteral("/"), QStringLiteral("local"), true, path);
    return show(std::make_unique<ExplorerView>(ExplorerViewLayout::horizontal, QList<RemoteItem> { root }, pane, 0,
                    ExplorerView::FolderCallback {}, std::function<void()> {}),
        geometry);
}

ExplorerView *ExplorerTabs::show(std::unique_ptr<ExplorerView> view, QRect geometry)
{
    // A default QRect is not valid, which selects the row layout: pane 1 starts at x = 910, ten
    // pixels right of pane 0's window.
    if (!geometry.isValid())
        geometry = QRect(view->state()->panelIndex() * 910, 0, 900, 500);
    view->setGeometry(geometry);
    view->show();
    ExplorerView *shown = view.get();
    m_views.push_back(std::move(view));
    // Both waits only warn when they run out, so the caller gets the view even if its table is
    // still loading after 10 s.
    if (!QTest::qWaitForWindowExposed(shown))
        qWarning("the tab was not exposed");
    if (!QTest::qWaitFor([shown] { return !shown->listView()->isLoading(); }, 10000))
        qWarning("the tab's table did not list its folder");
    return shown;
}

void ExplorerTabs::closeAll()
{
    // Destroys the views, so pointers from open() and openLocal() dangle afterwards.
    m_views.clear();
}

namespace explorerTesting
{

void writeFile(const QString &path, const QByteArray &content)
{
    // A failed QVERIFY leaves this helper only; the calling test runs on.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

FileItemPtr rowNamed(ExplorerListView *table, const QString &name)
{
    for (const FileItemPtr &item : table->model()->rows())
        if (item->Name == name)
            return item;
    return nullptr;
}

QMap<QString, QByteArray> filesBelow(const QString &root)
{
    QMap<QString, QByteArray> out;
    // Dot files count too, but a folder without files leaves no trace in the result.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return out;
}

} // namespace explorerTesting
