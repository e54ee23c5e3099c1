// ctest-labels: gui;engine
// The explorer's commands reached by real gestures: the pointer and the keys go through an
// X server (Xvfb, openbox, XTest input), menus and dialogs grab the pointer as they do for
// a user, and every outcome is checked on disk.
#include "controller/api.h"
#include "controller/fetch_remote_list.h"
#include "controller/provider/copy_paste_provider.h"
#include "controller/selected_connection.h"
#include "controller/settings_controller.h"
#include "model/file_table_model.h"
#include "model/preferences.h"
#include "support/real_engine.h"
#include "support/x_desktop.h"
#include "view/components/dialog_overlay.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_tab_view.h"
#include "view/explorer/file_table_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <memory>

namespace
{

constexpr int kDiskTimeout = 20000;

void writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

FileItemPtr rowNamed(ExplorerListView *table, const QString &name)
{
    for (const FileItemPtr &item : table->model()->rows())
        if (item->Name == name)
            return item;
    return nullptr;
}

// The middle of a row's name on the screen.
QPoint nameOnScreen(ExplorerListView *table, const QString &name)
{
    const int row = table->model()->rowOf(rowNamed(table, name).get());
    const QRect cell = table->tableView()->visualRect(table->model()->index(row, FileTableModel::nameColumn));
    return table->tableView()->viewport()->mapToGlobal(
        QPoint(cell.left() + FileTableDelegate::kCheckBoxWidth + 30, cell.center().y()));
}

QMenu *openMenu()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isVisible())
            return menu;
    return nullptr;
}

QPoint entryOnScreen(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return menu->mapToGlobal(menu->actionGeometry(action).center());
    return QPoint(-1, -1);
}

DialogOverlay *openDialogOn(QWidget *window)
{
    const QList<DialogOverlay *> open = DialogOverlay::openOn(window);
    return open.isEmpty() ? nullptr : open.last();
}

} // namespace

class TestExplorerGestures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rightClickOnARowDeletesThatRow();

private:
    ExplorerView *openView(const QString &remote, const QString &path, int pane);
    QString diskPath(const QString &remote, const QString &path) const;

    XDesktop *m_desktop = nullptr;
    RealEngine m_engine;
    QTemporaryDir m_prefsDir;
    std::vector<std::unique_ptr<ExplorerView>> m_views;
};

void TestExplorerGestures::initTestCase()
{
    m_desktop = XDesktop::current();
    QVERIFY(m_desktop);
    setPreferencesFile(m_prefsDir.filePath(QStringLiteral("Tarnwick.conf")));
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    for (const QString &name : { QStringLiteral("box"), QStringLiteral("cloud") }) {
        QVERIFY(QDir().mkpath(m_engine.dataDir() + QLatin1Char('/') + name));
        int status = 0;
        m_engine.rc(QStringLiteral("config/create"),
            Json { { "name", name.toStdString() }, { "type", "alias" },
                { "parameters", { { "remote", (m_engine.dataDir() + QLatin1Char('/') + name).toStdString() } } } },
            &status);
        QCOMPARE(status, 200);
    }
    ConnectionInfo connection = m_engine.connection();
    connection.setOs(QStringLiteral("linux"));
    connection.setIsInternal(true);
    SelectedConnection::instance().set(connection);
    API::updateConnectionInfo();
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
}

void TestExplorerGestures::init()
{
    preferences().clear();
    settingsControllerProvider().updateConfirmDragAndDrop(true);
    CutCopyPaste::instance().clearItems();
    CutCopyPaste::instance().resetState();
}

void TestExplorerGestures::cleanup()
{
    if (QMenu *menu = openMenu())
        menu->close();
    m_views.clear();
    // The pointer rests outside every window between cases.
    m_desktop->moveTo(QPoint(1590, 990));
}

QString TestExplorerGestures::diskPath(const QString &remote, const QString &path) const
{
    return m_engine.dataDir() + QLatin1Char('/') + remote + (path.isEmpty() ? QString() : QLatin1Char('/') + path);
}

ExplorerView *TestExplorerGestures::openView(const QString &remote, const QString &path, int pane)
{
    QDir().mkpath(diskPath(remote, path));
    RemoteItem root(remote, QStringLiteral("alias"), false, path);
    auto view = std::make_unique<ExplorerView>(ExplorerViewLayout::horizontal, QList<RemoteItem> { root }, pane, 0,
        ExplorerView::FolderCallback {}, std::function<void()> {});
    view->setGeometry(20 + pane * 800, 40, 780, 500);
    view->show();
    ExplorerView *shown = view.get();
    m_views.push_back(std::move(view));
    if (!QTest::qWaitForWindowExposed(shown))
        qWarning("the tab was not exposed");
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!shown->listView()->isLoading(), 10000); }();
    return shown;
}

void TestExplorerGestures::rightClickOnARowDeletesThatRow()
{
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("rc/scratchA.txt")), "scratch A");
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("rc/scratchB.txt")), "scratch B");
    ExplorerView *view = openView(QStringLiteral("box"), QStringLiteral("rc"), 0);
    ExplorerListView *table = view->listView();

    QVERIFY(m_desktop->click(nameOnScreen(table, QStringLiteral("scratchB.txt")), 3));
    QMenu *menu = nullptr;
    QTRY_VERIFY(menu = openMenu());
    QVERIFY(m_desktop->click(entryOnScreen(menu, QStringLiteral("Delete"))));
    DialogOverlay *dialog = nullptr;
    QTRY_VERIFY(dialog = openDialogOn(view->window()));
    auto *remove = dialog->findChild<QPushButton *>(QStringLiteral("deleteButton"));
    QVERIFY(remove);
    QVERIFY(m_desktop->click(XDesktop::centreOf(remove)));

    QTRY_VERIFY_WITH_TIMEOUT(
        !QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("rc/scratchB.txt"))), kDiskTimeout);
    QVERIFY(QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("rc/scratchA.txt"))));
}

TARNWICK_X_DESKTOP_TEST_MAIN(TestExplorerGestures)
#include "tst_explorer_gestures.moc"
