// ctest-labels: gui;engine;x11
// Drags in the explorer made as a user makes them: on an X server of the test's own with a
// window manager, the pointer and Ctrl driven through the server (XTest), so that every drag
// runs through the platform's drag protocol (XDND) between real windows, over a real engine,
// with the files checked on disk. Saves pictures of drags in progress (screenshots/).
#include "controller/fetch_remote_list.h"
#include "controller/provider/cut_copy_paste.h"
#include "controller/provider/drag_target_notifier.h"
#include "controller/settings_controller.h"
#include "model/file_table_model.h"
#include "model/folder_tree_model.h"
#include "model/preferences.h"
#include "support/explorer_tabs.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "support/x_desktop.h"
#include "support/x_input.h"
#include "util/json.h"
#include "view/components/dialog_overlay.h"
#include "view/explorer/drag_feedback.h"
#include "view/explorer/explorer_actions.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_tree_view.h"
#include "view/explorer/explorer_view.h"
#include "view/explorer/file_table_view.h"
#include "view/explorer/folder_tree_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>
#include <QCoroTimer>

#include <memory>

using namespace explorerTesting;

namespace
{

// Drives real mouse drags over two explorer panes on an X server and checks both what the
// interface shows during the drag and what ends up on disk. Each test writes its files, opens the
// panes with openPanes, then runs dragAndDrop as a coroutine under QCoro::waitFor, so that the
// gesture goes on while the event loop, the drag's own included, handles the X events. A callback
// looks at the drop target and the label while the button is still down. The gesture hands back an
// empty string or the text of what failed, which the test function reports before it waits for the
// engine's work to reach the disk. One engine serves the whole run, so the tests keep apart by
// using folders of different names.
constexpr int kDiskTimeout = 30000;

// Checks inside a gesture, which runs as a coroutine (also inside the drag's own event
// loop): a failure ends the gesture with what failed; the test function reports it.
#define GESTURE_CHECK(condition)                                                                                       \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            co_return QStringLiteral("line %1: %2").arg(__LINE__).arg(QLatin1String(#condition));                      \
    } while (false)
// QVERIFY leaves through a plain return, which a coroutine may not contain, hence these macros
// with co_return of the failure text. The condition is captured by reference and evaluated again
// at each poll, so it must stay cheap and free of side effects. The do-while makes it a single
// statement that can follow an if without braces.
#define GESTURE_WAIT(condition)                                                                                        \
    do {                                                                                                               \
        if (!co_await XInput::until([&] { return bool(condition); }))                                                  \
            co_return QStringLiteral("line %1: timed out waiting for %2")                                              \
                .arg(__LINE__)                                                                                         \
                .arg(QLatin1String(#condition));                                                                       \
    } while (false)

// On the row's name text, where a drag starts (global).
QPoint onName(ExplorerListView *table, const QString &name)
{
    // The view's rows are addressed by index, so the item found by name is first turned into its
    // current row in the model.
    const int row = table->model()->rowOf(rowNamed(table, name).get());
    // The rectangle is in viewport coordinates, which is why the viewport and not the view maps it
    // to the screen below. The point lies 30 pixels past the check box, since a press on the box
    // itself would be aimed at the check mark instead of the name.
    const QRect cell = table->tableView()->visualRect(table->model()->index(row, FileTableModel::nameColumn));
    return table->tableView()->viewport()->mapToGlobal(
        QPoint(cell.left() + FileTableDelegate::kCheckBoxWidth + 30, cell.center().y()));
}

// The table's empty area below its rows: the listed folder's own drop target (global).
QPoint onBackground(ExplorerListView *table)
{
    // The point is 30 pixels above the lower edge in the middle of the width. It is empty only
    // while the rows end above it, so a test that uses it must list few files.
    QWidget *viewport = table->tableView()->viewport();
    return viewport->mapToGlobal(QPoint(viewport->width() / 2, viewport->height() - 30));
}

// The centre of the node's row in the tree (global). The node must be laid out already, as
// visualRect gives an empty rectangle for a hidden one; the tests get their node from shownNode
// for that reason.
QPoint onNode(ExplorerTreeView *tree, const FileItemPtr &node)
{
    const QRect rect = tree->treeView()->visualRect(tree->model()->indexOfItem(node));
    return tree->treeView()->viewport()->mapToGlobal(rect.center());
}

// The tree node of `path`, a subfolder of the tab's start folder `start`, opened and shown.
FileItemPtr shownNode(ExplorerTreeView *tree, const QString &start, const QString &path)
{
    // The search starts at the first root, so the tree must have one by now; openPanes has waited
    // for the list to load before a test gets here.
    const FileItemPtr root = tree->model()->rootFolders().first();
    FileItemPtr parent;
    // The tab reads the folders above its start folder itself.
    if (!QTest::qWaitFor([&] { return bool(parent = tree->model()->findNode(root, start)); }))
        return nullptr;
    // The children of the start folder have to be loaded before findNode can find `path` among
    // them, so this blocks until they are there.
    QCoro::waitFor(tree->loadTreeChildren(parent));
    // For the start folder "treesrc" and the path "treesrc/album" this finds the node album, whose
    // parent was loaded just above.
    const FileItemPtr node = tree->model()->findNode(root, path);
    // A node in the model may still lack a place on the screen. Its rectangle becomes valid once
    // the view has laid it out, and without that wait onNode would return a point that is not on
    // the node. Null goes back on either failure, and the tests check for it.
    if (!node
        || !QTest::qWaitFor([&] { return tree->treeView()->visualRect(tree->model()->indexOfItem(node)).isValid(); }))
        return nullptr;
    return node;
}

// The visible drag label, or null when there is none. It is searched for afresh at each call,
// because labels come and go with the drags and a kept pointer could dangle.
DragFeedback *shownLabel()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // findChildren looks below the window and never returns the window itself, so a label that
        // is a top-level window has to be added separately.
        QList<DragFeedback *> labels = window->findChildren<DragFeedback *>();
        if (auto *itself = qobject_cast<DragFeedback *>(window))
            labels.append(itself);
        for (DragFeedback *label : labels)
            if (label->isVisible())
                return label;
    }
    return nullptr;
}

// Without a label the text is empty, so a GESTURE_WAIT on a certain text just keeps polling until
// the label appears and says it.
QString labelText()
{
    const DragFeedback *label = shownLabel();
    return label ? label->shownText() : QString();
}

// What Qt's X11 drag code reports (its "qt.qpa.xdnd" category), while a test runs.
QStringList &xdndLog()
{
    // A function's static is built at first use, so the message handler can append to it without
    // depending on the order in which globals are set up.
    static QStringList lines;
    return lines;
}

// The handler that was installed before recordXdnd, kept so that messages of other categories
// still reach the test's output. It is null until initTestCase stores it.
QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// Messages of the drag category go into xdndLog and are not printed; the rest are passed on to the
// earlier handler, if there is one.
void recordXdnd(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category pointer can be null, and then the message is treated as an ordinary one.
    if (context.category && QLatin1String(context.category).startsWith(QLatin1String("qt.qpa.xdnd")))
        xdndLog().append(message);
    else if (previousHandler())
        previousHandler()(type, context, message);
}

} // namespace

// Qt Test runs init before and cleanup after each test function, and also around each data row.
// The engine, its data folder and the X input live for the whole run, while the window and its two
// panes are made anew by each test. Q_OBJECT in a .cpp file is why the moc output is included at
// the end.
class TestExplorerDragX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void paneToPaneCopiesTwoFiles();
    void ontoAFolderRowMoves();
    void aRowOutsideTheSelectionGoesAlone();
    void ontoTheSourceFolderIsRefused();
    void treeNodeToTheOtherTable();
    void tableRowToATreeNode();
    void dropWithTheConfirmation();
    void anotherProgramsUriListUploads_data();
    void anotherProgramsUriListUploads();

private:
    // Two panes side by side in one window: `left` of the remote box, `right` of cloud.
    void openPanes(const QString &left, const QString &right);
    // Where a file of a remote lies on the local disk: "box" and "pp/first.txt" give the data
    // folder followed by /box/pp/first.txt. An empty path gives the remote's own folder without a
    // trailing slash.
    QString diskPath(const QString &remote, const QString &path) const;
    // Presses on `from`, drags to `to` (the event loop runs on, the drag's own included),
    // runs `whileOver` with the button still down, then releases. Returns what failed. A drag
    // of another program's (`explorersOwn` false) shows no label of ours.
    QCoro::Task<QString> dragAndDrop(
        QPoint from, QPoint to, std::function<QCoro::Task<QString>()> whileOver, bool explorersOwn = true);
    // The press and the way there, with the button still down.
    QCoro::Task<QString> dragTo(
        QPoint from, QPoint to, std::function<QCoro::Task<QString>()> whileOver, bool explorersOwn);
    void saveScreen(const QString &name);

    // Started once in initTestCase. What one test leaves in its data folder is still there for the
    // next, so a new test needs folder names of its own.
    RealEngine m_engine;
    QTemporaryDir m_prefsDir;
    std::unique_ptr<XInput> m_input;
    // Owns both panes, which become its children through the layout.
    std::unique_ptr<QWidget> m_window;
    // Not owned: the pointers are valid from openPanes until cleanup destroys m_window, and null
    // otherwise.
    ExplorerView *m_left = nullptr;
    ExplorerView *m_right = nullptr;
    QString m_shotDir;
};

void TestExplorerDragX11::initTestCase()
{
    // On another platform plugin a drag would not use XDND and the input sent through the X server
    // would not reach the windows, so the run stops here.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_input = std::make_unique<XInput>(XDesktop::current()->display());
    QVERIFY2(m_input->isOpen(), "no XTest extension on the X desktop");
    // The handler goes in before the filter rule below switches the drag category's debug output
    // on, so that this output is recorded from its first line.
    previousHandler() = qInstallMessageHandler(recordXdnd);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xdnd*=true"));
    m_shotDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(m_shotDir));

    // Preferences go into a temporary folder, so a run neither reads nor changes the user's own
    // settings.
    setPreferencesFile(m_prefsDir.filePath(QStringLiteral("Tarnwick.conf")));
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    // Both remotes are aliases of plain folders in the engine's data folder. The explorer sees two
    // different remotes, so a drop between them copies by default, while the test can read and
    // write their files directly through diskPath.
    for (const QString &name : { QStringLiteral("box"), QStringLiteral("cloud") }) {
        QVERIFY(QDir().mkpath(m_engine.dataDir() + QLatin1Char('/') + name));
        int status = 0;
        m_engine.rc(QStringLiteral("config/create"),
            Json { { "name", name.toStdString() }, { "type", "alias" },
                { "parameters", { { "remote", (m_engine.dataDir() + QLatin1Char('/') + name).toStdString() } } } },
            &status);
        QCOMPARE(status, 200);
    }
    // The remotes exist before the engine is selected and their details are fetched, so the
    // fetched list can contain box and cloud.
    m_engine.selectAsEmbedded();
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
}

void TestExplorerDragX11::init()
{
    preferences().clear();
    // Without the confirmation a drop acts at once; dropWithTheConfirmation switches it on for
    // itself.
    settingsControllerProvider().updateConfirmDragAndDrop(false);
    resetProcessState();
    // paneToPaneCopiesTwoFiles checks each recorded message against its own window's id, so lines
    // left from an earlier test's window would make it fail.
    xdndLog().clear();
}

void TestExplorerDragX11::cleanup()
{
    // A gesture that failed half-way leaves nothing held for the next one.
    m_input->releaseKey(XInput::controlKey);
    m_input->releaseButton();
    // The label must be gone before the window is destroyed, as it shows that the drag has ended
    // and no longer works on the panes.
    QTRY_VERIFY(!shownLabel());
    m_window.reset();
    m_left = m_right = nullptr;
}

QString TestExplorerDragX11::diskPath(const QString &remote, const QString &path) const
{
    return m_engine.dataDir() + QLatin1Char('/') + remote + (path.isEmpty() ? QString() : QLatin1Char('/') + path);
}

// Creates both folders if they are missing and returns once the window is active and both lists
// have loaded. Files a test wants to see as rows should be written before the call, as the lists
// are read here.
void TestExplorerDragX11::openPanes(const QString &left, const QString &right)
{
    QDir().mkpath(diskPath(QStringLiteral("box"), left));
    QDir().mkpath(diskPath(QStringLiteral("cloud"), right));
    m_window = std::make_unique<QWidget>();
    m_window->setWindowTitle(QStringLiteral("Tarnwick drag test"));
    auto *row = new QHBoxLayout(m_window.get());
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_left = new ExplorerView(ExplorerViewLayout::horizontal,
        { RemoteItem(QStringLiteral("box"), QStringLiteral("alias"), false, left) }, 0, 0, {}, {});
    m_right = new ExplorerView(ExplorerViewLayout::horizontal,
        { RemoteItem(QStringLiteral("cloud"), QStringLiteral("alias"), false, right) }, 1, 0, {}, {});
    row->addWidget(m_left);
    row->addWidget(m_right);
    // The window covers 1300 by 760 pixels from the screen's corner. anotherProgramsUriListUploads
    // relies on this when it places the other window at x 1330, 30 pixels to the right.
    m_window->move(0, 0);
    m_window->resize(1300, 760);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Rows have positions only after loading, and the tests compute their drag points right after
    // this call.
    QTRY_VERIFY_WITH_TIMEOUT(!m_left->listView()->isLoading() && !m_right->listView()->isLoading(), 15000);
}

QCoro::Task<QString> TestExplorerDragX11::dragAndDrop(
    QPoint from, QPoint to, std::function<QCoro::Task<QString>()> whileOver, bool explorersOwn)
{
    XInput &x = *m_input;
    // The points and the callback are taken by value because the coroutine outlives the expression
    // that started it; a reference to a temporary could be gone after the first suspension.
    const QString failed = co_await dragTo(from, to, std::move(whileOver), explorersOwn);
    // The callback may have failed with Ctrl down. Letting go here on both paths also means that a
    // successful drag is dropped without Ctrl, with the default action.
    x.releaseKey(XInput::controlKey);
    if (!failed.isEmpty()) {
        // Escape ends the drag without a drop; the test's own loop gets control back.
        x.pressKey(XInput::escapeKey);
        x.releaseKey(XInput::escapeKey);
        x.releaseButton();
        co_return failed;
    }
    // With the button still held up to this point, this release is the drop. Where the target
    // refused, the drag just ends.
    x.releaseButton();
    if (explorersOwn)
        GESTURE_WAIT(!shownLabel());
    co_return QString();
}

QCoro::Task<QString> TestExplorerDragX11::dragTo(
    QPoint from, QPoint to, std::function<QCoro::Task<QString>()> whileOver, bool explorersOwn)
{
    XInput &x = *m_input;
    // The press must not come before the application has seen the pointer arrive, or the drag
    // could start from another place than `from`.
    x.movePointer(from);
    GESTURE_WAIT(QCursor::pos() == from);
    x.pressButton();
    // A few pixels first: the drag begins once the pointer passed the drag distance.
    co_await x.glide(from, from + QPoint(24, 6), 6);
    // The label proves that the explorer has started its drag. Going on earlier could take the
    // pointer off the row before the drag began. Another program's drag has no such sign here, so
    // nothing is waited for.
    if (explorersOwn)
        GESTURE_WAIT(shownLabel());
    co_await x.glide(from + QPoint(24, 6), to);
    // A hand at rest still moves a pixel now and then: whatever came under the pointer
    // meanwhile is asked again.
    co_await QCoro::sleepFor(std::chrono::milliseconds(60));
    // One pixel away and back sends fresh motion over the target and still ends exactly on `to`,
    // where the button will be released.
    co_await x.glide(to, to + QPoint(1, 1), 1);
    co_await x.glide(to + QPoint(1, 1), to, 1);
    // An empty function means that the test has nothing to check on the way, as in
    // dropWithTheConfirmation.
    if (!whileOver)
        co_return QString();
    // The task is awaited here and not handed on, because a coroutine lambda keeps its captures in
    // the function object. `whileOver` lives in this coroutine's frame and so stays alive until
    // the checks are done.
    co_return co_await whileOver();
}

// Grabs the whole screen, not just the panes' window, so a label or another program's window is in
// the picture too. It is an ordinary function, so QVERIFY works here even when a gesture calls it:
// a failed save fails the test but does not stop the gesture.
void TestExplorerDragX11::saveScreen(const QString &name)
{
    QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(m_shotDir + QLatin1Char('/') + name));
}

void TestExplorerDragX11::paneToPaneCopiesTwoFiles()
{
    // Each file holds its own name without the extension, which lets the check at the end tell the
    // files apart by content.
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("pp/first.txt")), "first");
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("pp/second.txt")), "second");
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("pp/grabbed.txt")), "grabbed");
    openPanes(QStringLiteral("pp"), QStringLiteral("pp-in"));
    ExplorerListView *source = m_left->listView();
    ExplorerListView *target = m_right->listView();
    // Two rows selected; the drag grabs one of them and carries the selection, not the third row.
    for (const char *name : { "first.txt", "second.txt" })
        source->model()->setRowChecked(source->model()->rowOf(rowNamed(source, QLatin1String(name)).get()), true);

    const QString failed = QCoro::waitFor(
        dragAndDrop(onName(source, QStringLiteral("second.txt")), onBackground(target), [&]() -> QCoro::Task<QString> {
            // Waits for the state that depends on X messages arriving; what follows from the same
            // state is then checked without waiting.
            GESTURE_WAIT(target->isDragOver());
            GESTURE_CHECK(target->isDropAccepted());
            GESTURE_CHECK(!source->isDragOver());
            GESTURE_CHECK(dragTargetProvider().value() == target->currentFolder());
            GESTURE_WAIT(labelText() == QStringLiteral("Copy to pp-in"));
            saveScreen(QStringLiteral("drag_pane_to_pane.png"));
            // Ctrl across remotes makes it a move, at once; released, a copy again.
            m_input->pressKey(XInput::controlKey);
            GESTURE_WAIT(labelText() == QStringLiteral("Move to pp-in"));
            saveScreen(QStringLiteral("drag_pane_to_pane_ctrl.png"));
            m_input->releaseKey(XInput::controlKey);
            GESTURE_WAIT(labelText() == QStringLiteral("Copy to pp-in"));
            co_return QString();
        }));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(!target->isDragOver());

    for (const char *name : { "first.txt", "second.txt" }) {
        // The file may exist before its content is complete, so the content is awaited as well.
        // The expected bytes are the name less its last 4 characters: "first.txt" gives "first".
        const QString landed = diskPath(QStringLiteral("cloud"), QStringLiteral("pp-in/") + QLatin1String(name));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(landed), kDiskTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(readFile(landed), QByteArray(name).chopped(4), kDiskTimeout);
        // The source files must still be there, which tells a copy from a move.
        QVERIFY(QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("pp/") + QLatin1String(name))));
    }
    QVERIFY(!QFile::exists(diskPath(QStringLiteral("cloud"), QStringLiteral("pp-in/grabbed.txt"))));
    // The drag went through the X drag protocol, and every message of it went to the panes'
    // window: nothing else (a label under the pointer) ever stood in as the target.
    const QString panes = QString::number(m_window->winId());
    const QString log = xdndLog().join(QLatin1Char('\n'));
    const QRegularExpression sent(QStringLiteral("sending (\\w+) to target: (\\d+)"));
    QSet<QString> messages;
    for (const QRegularExpressionMatch &match : sent.globalMatch(log)) {
        messages.insert(match.captured(1));
        QVERIFY2(match.captured(2) == panes, qPrintable(match.captured(0) + QStringLiteral(", panes: ") + panes));
    }
    // The exact set also guards the loop above: had the pattern matched nothing, the loop would
    // have checked nothing, and the empty set fails here.
    QCOMPARE(messages, (QSet<QString> { "XdndEnter", "XdndPosition", "drop" }));
    // The messages above come from the sending side; this line shows that the panes' window also
    // received the drop. On failure the last 2000 characters of the log are printed.
    QVERIFY2(log.contains(QStringLiteral("target: %1 received XdndDrop").arg(panes)), qPrintable(log.right(2000)));
}

void TestExplorerDragX11::ontoAFolderRowMoves()
{
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("rows/one.txt")), "one");
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("rows/two.txt")), "two");
    QVERIFY(QDir().mkpath(diskPath(QStringLiteral("box"), QStringLiteral("rows/inner"))));
    openPanes(QStringLiteral("rows"), QStringLiteral("rows-other"));
    ExplorerListView *table = m_left->listView();
    for (const char *name : { "one.txt", "two.txt" })
        table->model()->setRowChecked(table->model()->rowOf(rowNamed(table, QLatin1String(name)).get()), true);
    // The item is taken before the drag so that the callback can compare the current drop target
    // with this very folder.
    const FileItemPtr inner = rowNamed(table, QStringLiteral("inner"));

    const QString failed = QCoro::waitFor(dragAndDrop(onName(table, QStringLiteral("two.txt")),
        onName(table, QStringLiteral("inner")), [&]() -> QCoro::Task<QString> {
            GESTURE_WAIT(dragTargetProvider().value() == inner);
            GESTURE_CHECK(table->isDragOver() && table->isDropAccepted());
            // Within one remote a drop moves; Ctrl would make it a copy.
            GESTURE_WAIT(labelText() == QStringLiteral("Move to inner"));
            m_input->pressKey(XInput::controlKey);
            GESTURE_WAIT(labelText() == QStringLiteral("Copy to inner"));
            m_input->releaseKey(XInput::controlKey);
            GESTURE_WAIT(labelText() == QStringLiteral("Move to inner"));
            co_return QString();
        }));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    for (const char *name : { "one.txt", "two.txt" }) {
        // The arrival in the new folder is awaited first and the disappearance of the original
        // second; both together make it a move, while the first alone would also hold for a copy.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("rows/inner/") + QLatin1String(name))),
            kDiskTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(
            !QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("rows/") + QLatin1String(name))),
            kDiskTimeout);
    }
}

void TestExplorerDragX11::aRowOutsideTheSelectionGoesAlone()
{
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("grab/same.txt")), "same");
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("grab/Case.txt")), "case");
    QVERIFY(QDir().mkpath(diskPath(QStringLiteral("box"), QStringLiteral("grab/clash"))));
    openPanes(QStringLiteral("grab"), QStringLiteral("grab-other"));
    ExplorerListView *table = m_left->listView();
    const FileItemPtr same = rowNamed(table, QStringLiteral("same.txt"));
    const FileItemPtr grabbed = rowNamed(table, QStringLiteral("Case.txt"));
    const FileItemPtr clash = rowNamed(table, QStringLiteral("clash"));
    // same.txt is the selected row, and the drag below deliberately grabs Case.txt instead.
    table->model()->setRowChecked(table->model()->rowOf(same.get()), true);

    // The row the user grabbed goes, and only it; it is the selection from then on, as after
    // a right click.
    const QString failed = QCoro::waitFor(dragAndDrop(onName(table, QStringLiteral("Case.txt")),
        onName(table, QStringLiteral("clash")), [&]() -> QCoro::Task<QString> {
            GESTURE_WAIT(dragTargetProvider().value() == clash);
            GESTURE_CHECK(table->model()->selectedItems() == FileItemList { grabbed });
            GESTURE_WAIT(labelText() == QStringLiteral("Move to clash"));
            co_return QString();
        }));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    // Compares the folder's whole content, so same.txt arriving along with Case.txt would fail as
    // well.
    QTRY_COMPARE_WITH_TIMEOUT(filesBelow(diskPath(QStringLiteral("box"), QStringLiteral("grab/clash"))),
        (QMap<QString, QByteArray> { { QStringLiteral("Case.txt"), "case" } }), kDiskTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(
        !QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("grab/Case.txt"))), kDiskTimeout);
    // The row that was selected before the drag has stayed where it was.
    QCOMPARE(readFile(diskPath(QStringLiteral("box"), QStringLiteral("grab/same.txt"))), QByteArray("same"));
}

void TestExplorerDragX11::ontoTheSourceFolderIsRefused()
{
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("stay/kept.txt")), "kept");
    openPanes(QStringLiteral("stay"), QStringLiteral("stay-other"));
    ExplorerListView *table = m_left->listView();
    // The spy must exist before the gesture, as it counts only signals sent after it was made.
    QSignalSpy dropped(&ExplorerActions::instance(), &ExplorerActions::handled);

    const QString failed = QCoro::waitFor(
        dragAndDrop(onName(table, QStringLiteral("kept.txt")), onBackground(table), [&]() -> QCoro::Task<QString> {
            // Over its own folder: a red border and no target.
            GESTURE_WAIT(table->isDragOver());
            GESTURE_CHECK(!table->isDropAccepted());
            GESTURE_CHECK(!dragTargetProvider().value());
            GESTURE_WAIT(labelText() == QStringLiteral("Cannot drop here"));
            saveScreen(QStringLiteral("drag_refused.png"));
            co_return QString();
        }));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(!table->isDragOver());
    // The platform never delivered the drop: no command ran, the folder is as it was.
    QCOMPARE(dropped.count(), 0);
    // The full listing catches a duplicate under another name as well as a missing file.
    QCOMPARE(QDir(diskPath(QStringLiteral("box"), QStringLiteral("stay")))
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList { QStringLiteral("kept.txt") });
    QCOMPARE(readFile(diskPath(QStringLiteral("box"), QStringLiteral("stay/kept.txt"))), QByteArray("kept"));
}

void TestExplorerDragX11::treeNodeToTheOtherTable()
{
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("treesrc/album/photo.jpg")), "photo");
    openPanes(QStringLiteral("treesrc"), QStringLiteral("treedst"));
    ExplorerTreeView *tree = m_left->treeView();
    ExplorerListView *target = m_right->listView();
    // This has to come before the gesture: onNode is evaluated as an argument of dragAndDrop and
    // needs the node on the screen by then.
    const FileItemPtr album = shownNode(tree, QStringLiteral("treesrc"), QStringLiteral("treesrc/album"));
    QVERIFY(album);

    const QString failed
        = QCoro::waitFor(dragAndDrop(onNode(tree, album), onBackground(target), [&]() -> QCoro::Task<QString> {
              GESTURE_WAIT(target->isDragOver());
              GESTURE_CHECK(target->isDropAccepted());
              GESTURE_WAIT(labelText() == QStringLiteral("Copy to treedst"));
              co_return QString();
          }));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The dragged folder itself arrives, not just its content: treesrc/album/photo.jpg becomes
    // treedst/album/photo.jpg.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(diskPath(QStringLiteral("cloud"), QStringLiteral("treedst/album/photo.jpg"))),
        QByteArray("photo"), kDiskTimeout);
    QVERIFY(QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("treesrc/album/photo.jpg"))));
}

void TestExplorerDragX11::tableRowToATreeNode()
{
    // Here the drag goes from right to left: the file lies on cloud in the right pane, and the
    // target is a folder node in the left pane's tree.
    writeFile(diskPath(QStringLiteral("cloud"), QStringLiteral("t2n/sent.txt")), "sent");
    QVERIFY(QDir().mkpath(diskPath(QStringLiteral("box"), QStringLiteral("nodes/drawer"))));
    openPanes(QStringLiteral("nodes"), QStringLiteral("t2n"));
    ExplorerTreeView *tree = m_left->treeView();
    ExplorerListView *source = m_right->listView();
    const FileItemPtr drawer = shownNode(tree, QStringLiteral("nodes"), QStringLiteral("nodes/drawer"));
    QVERIFY(drawer);

    const QString failed = QCoro::waitFor(
        dragAndDrop(onName(source, QStringLiteral("sent.txt")), onNode(tree, drawer), [&]() -> QCoro::Task<QString> {
            // The target must be the node under the pointer and not the folder that the left pane
            // lists.
            GESTURE_WAIT(dragTargetProvider().value() == drawer);
            GESTURE_CHECK(tree->isDragOver() && tree->isDropAccepted());
            GESTURE_WAIT(labelText() == QStringLiteral("Copy to drawer"));
            saveScreen(QStringLiteral("drag_onto_tree_node.png"));
            co_return QString();
        }));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QTRY_COMPARE_WITH_TIMEOUT(readFile(diskPath(QStringLiteral("box"), QStringLiteral("nodes/drawer/sent.txt"))),
        QByteArray("sent"), kDiskTimeout);
    QVERIFY(QFile::exists(diskPath(QStringLiteral("cloud"), QStringLiteral("t2n/sent.txt"))));
}

void TestExplorerDragX11::dropWithTheConfirmation()
{
    // init has switched this off, so it is set again before the drop, which is when the question
    // is due.
    settingsControllerProvider().updateConfirmDragAndDrop(true);
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("asked/notes.txt")), "notes");
    openPanes(QStringLiteral("asked"), QStringLiteral("asked-in"));
    ExplorerListView *source = m_left->listView();
    ExplorerListView *target = m_right->listView();

    // An empty callback: this test is about what follows the drop, so the gesture only has to get
    // there.
    const QString failed
        = QCoro::waitFor(dragAndDrop(onName(source, QStringLiteral("notes.txt")), onBackground(target), {}));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    DialogOverlay *overlay = nullptr;
    // The drop opens the dialog some time later, so the pointer is fetched again until it is not
    // null.
    QTRY_VERIFY((overlay = ExplorerActions::instance().openDialog()));
    auto *items = overlay->findChild<QTableWidget *>(QStringLiteral("dropItemTable"));
    QVERIFY(items);
    QTRY_VERIFY(items->isVisible());
    saveScreen(QStringLiteral("drag_confirmation.png"));
    // While the dialog is open nothing may have been copied yet.
    QVERIFY(!QFile::exists(diskPath(QStringLiteral("cloud"), QStringLiteral("asked-in/notes.txt"))));

    // OK, clicked through the server.
    auto *ok = overlay->findChild<QPushButton *>(QStringLiteral("okButton"));
    QVERIFY(ok);
    XInput &x = *m_input;
    const QPoint onOk = ok->mapToGlobal(ok->rect().center());
    x.movePointer(onOk);
    // The click waits until the button knows that the pointer is over it, so that the press does
    // not overtake the motion.
    QTRY_VERIFY(ok->underMouse());
    x.pressButton();
    x.releaseButton();
    QTRY_VERIFY(!ExplorerActions::instance().openDialog());
    QTRY_COMPARE_WITH_TIMEOUT(readFile(diskPath(QStringLiteral("cloud"), QStringLiteral("asked-in/notes.txt"))),
        QByteArray("notes"), kDiskTimeout);
}

// Both rows expect the same result, a copy, whatever action the other program puts forward.
void TestExplorerDragX11::anotherProgramsUriListUploads_data()
{
    QTest::addColumn<bool>("offerMove");
    QTest::newRow("Copy offered") << false;
    // As a file manager does for files of one disk: were the drop answered Move, it would
    // delete the originals itself, whatever our copy does.
    QTest::newRow("Move proposed") << true;
}

void TestExplorerDragX11::anotherProgramsUriListUploads()
{
    QFETCH(bool, offerMove);
    QTemporaryDir desktop;
    const QString file = desktop.filePath(QStringLiteral("from the desktop.txt"));
    writeFile(file, "desktop file");
    // The rows share one data folder on disk. With a single name the second row would find the
    // first row's upload and pass without one of its own.
    const QString folder = offerMove ? QStringLiteral("uploads-of-a-move") : QStringLiteral("uploads");
    openPanes(QStringLiteral("up-src"), folder);
    ExplorerListView *target = m_right->listView();

    // The other program's window beside the panes.
    QStringList args { QStringLiteral("--at"), QStringLiteral("1330,80") };
    if (offerMove)
        args.append(QStringLiteral("--move"));
    QProcess source;
    source.start(QStringLiteral(TARNWICK_URI_LIST_DRAG_SOURCE_PATH), args + QStringList { file });
    QVERIFY(source.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(source.canReadLine(), 15000);
    // The program announces itself with one line, "ready" and four numbers: x, y, width and height
    // of the area to drag from. value() gives an empty string for a missing field, so a short line
    // does not read past the list.
    const QStringList ready = QString::fromUtf8(source.readLine()).trimmed().split(QLatin1Char(' '));
    QCOMPARE(ready.value(0), QStringLiteral("ready"));
    const QRect area(ready.value(1).toInt(), ready.value(2).toInt(), ready.value(3).toInt(), ready.value(4).toInt());

    // The final false tells the gesture not to wait for a label, neither for the drag's start nor
    // for its end.
    const QString failed = QCoro::waitFor(dragAndDrop(
        area.center(), onBackground(target),
        [&]() -> QCoro::Task<QString> {
            GESTURE_WAIT(target->isDragOver());
            GESTURE_CHECK(target->isDropAccepted());
            // The label belongs to drags of the explorer's own.
            GESTURE_CHECK(!shownLabel());
            saveScreen(QStringLiteral("drag_from_another_program.png"));
            co_return QString();
        },
        false));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // Also stops waiting if the program has ended; reading then gives an empty line and the
    // comparison below fails with that instead of a timeout.
    QTRY_VERIFY_WITH_TIMEOUT(source.canReadLine() || source.state() == QProcess::NotRunning, 15000);
    // The source reports which action the drop was answered with. It must be copy even in the row
    // that proposed a move, as the source would otherwise remove its file.
    QCOMPARE(QString::fromUtf8(source.readLine()).trimmed(), QStringLiteral("dropped copy"));
    QTRY_COMPARE_WITH_TIMEOUT(
        readFile(diskPath(QStringLiteral("cloud"), folder + QStringLiteral("/from the desktop.txt"))),
        QByteArray("desktop file"), kDiskTimeout);
    // The original on the desktop is still there with its content.
    QCOMPARE(readFile(file), QByteArray("desktop file"));
    // Gives the program up to 5 seconds to end by itself, since destroying a QProcess that still
    // runs kills it.
    source.waitForFinished(5000);
}

TARNWICK_X_DESKTOP_TEST_MAIN(TestExplorerDragX11)
#include "tst_explorer_drag_x11.moc"
