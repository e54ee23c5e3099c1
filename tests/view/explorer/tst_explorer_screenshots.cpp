// ctest-labels: gui;engine
// Saves pictures of the explorer's dialogs, menus and drag label for people to look at;
// asserts nothing about pixels. Run it under `xvfb-run -a` with QT_QPA_PLATFORM=xcb for the
// platform's own font rendering.
#include "controller/fetch_remote_list.h"
#include "controller/provider/cut_copy_paste.h"
#include "controller/settings_controller.h"
#include "model/file_table_model.h"
#include "model/folder_tree_model.h"
#include "model/preferences.h"
#include "support/real_engine.h"
#include "util/fire_and_forget.h"
#include "util/json.h"
#include "view/components/dialog_overlay.h"
#include "view/explorer/drag_feedback.h"
#include "view/explorer/explorer_actions.h"
#include "view/explorer/explorer_dialogs.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_tree_view.h"
#include "view/explorer/explorer_view.h"
#include "view/explorer/file_table_view.h"
#include "view/explorer/folder_tree_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

// Drives an explorer view on a real engine into one state after another and writes each as a PNG,
// once in English and once in Japanese. The one-time setup fills a folder, registers it as the
// remote "box" and creates the output folder that save() writes into. pictures() then keeps one
// view for the whole row and dismisses each dialog or menu before it asks for the next. That order
// matters, because the actions, the clipboard and the settings are reached through global
// accessors and carry their state along.
class TestExplorerScreenshots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pictures_data();
    void pictures();

private:
    void save(QWidget *widget, const QString &name);

    QTemporaryDir m_prefsDir;
    RealEngine m_engine;
    QString m_outDir;
};

void TestExplorerScreenshots::initTestCase()
{
    // Comes before the settings are touched: pictures() changes the language and the drop
    // confirmation, and those changes belong in the temporary file.
    setPreferencesFile(m_prefsDir.filePath(QStringLiteral("Tarnwick.conf")));
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    const QString box = m_engine.dataDir() + QStringLiteral("/box");
    QVERIFY(QDir().mkpath(box + QStringLiteral("/photos")));
    for (const char *name : { "/report.pdf", "/notes.txt", "/song.mp3" }) {
        QFile file(box + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(12345, 'x'));
    }
    int status = 0;
    // An alias remote gives a local folder a remote's name, so the explorer lists it like a
    // configured remote without any network.
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "box" }, { "type", "alias" }, { "parameters", { { "remote", box.toStdString() } } } },
        &status);
    QCOMPARE(status, 200);
    m_engine.selectAsEmbedded();
    // The remote was added by a direct call to the engine, so the application's own list is
    // fetched before a view is built.
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    m_outDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(m_outDir));
}

// Renders the widget with its children, so other windows stay out of the picture. A failed QVERIFY
// returns from this helper alone: the test counts as failed, but pictures() goes on to its next
// state.
void TestExplorerScreenshots::save(QWidget *widget, const QString &name)
{
    QVERIFY(widget->grab().save(m_outDir + QLatin1Char('/') + name));
}

void TestExplorerScreenshots::pictures_data()
{
    QTest::addColumn<UILanguage>("language");
    // Keeps the rows from overwriting each other: the rename picture is explorer_rename_en.png in
    // one and explorer_rename_ja.png in the other.
    QTest::addColumn<QString>("suffix");
    QTest::newRow("English") << UILanguage::english << "en";
    QTest::newRow("Japanese") << UILanguage::japanese << "ja";
}

void TestExplorerScreenshots::pictures()
{
    QFETCH(UILanguage, language);
    QFETCH(QString, suffix);
    settingsControllerProvider().updateUILanguage(language);
    settingsControllerProvider().updateConfirmDragAndDrop(true);
    ExplorerView view(
        ExplorerViewLayout::horizontal, { RemoteItem(QStringLiteral("box"), QStringLiteral("alias")) }, 0, 0, {}, {});
    view.resize(1100, 640);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ExplorerListView *table = view.listView();
    QTRY_VERIFY_WITH_TIMEOUT(!table->isLoading(), 10000);
    // The box holds one folder and three files, so mid(1) below leaves three entries to drop.
    const FileItemList items = table->model()->entriesWithoutSyntheticRow();
    ExplorerActions &actions = ExplorerActions::instance();

    // The drop confirmation of three items into the root.
    fireAndForget(actions.drop(table, ExplorerDrop { items.mid(1), table->currentFolder() }), QStringLiteral("drop"));
    // The drop stays pending while its dialog waits for an answer, so it is started without
    // waiting and the dialog is polled for.
    QTRY_VERIFY(actions.openDialog());
    QTest::qWait(200);
    save(&view, QStringLiteral("explorer_drop_confirmation_%1.png").arg(suffix));
    actions.openDialog()->dismiss();
    // Were the old dialog still open, the next wait for openDialog() would pass at once and the
    // rename picture could show the wrong one.
    QTRY_VERIFY(!actions.openDialog());

    // The rename dialog.
    fireAndForget(actions.rename(table, items.at(1)), QStringLiteral("rename"));
    QTRY_VERIFY(actions.openDialog());
    QTest::qWait(200);
    save(&view, QStringLiteral("explorer_rename_%1.png").arg(suffix));
    actions.openDialog()->dismiss();
    QTRY_VERIFY(!actions.openDialog());

    // The question when names collide, with a folder that would be merged.
    ConflictQuestion question;
    question.targetName = QStringLiteral("photos");
    // Gives IMG_1000.jpg to IMG_1011.jpg; with the folder put in at index 1 the question lists 13
    // names.
    for (int i = 0; i < 12; ++i)
        question.conflicts.append({ QStringLiteral("IMG_%1.jpg").arg(1000 + i), false, false });
    question.conflicts.insert(1, { QStringLiteral("holidays"), true, true });
    QPointer<DialogOverlay> conflict = explorerDialogs::openConflictQuestion(&view, question);
    QVERIFY(conflict);
    QTest::qWait(200);
    save(&view, QStringLiteral("explorer_name_conflict_%1.png").arg(suffix));
    conflict->dismiss();

    // The table's row menu with two rows selected, and the tree's menu of the root.
    CutCopyPaste::instance().setItems({ items.at(1) }, false);
    table->model()->setRowChecked(1, true);
    table->model()->setRowChecked(2, true);
    // On one of them: the entries act on both.
    const QRect cell = table->tableView()->visualRect(table->model()->index(2, FileTableModel::nameColumn));
    QTest::mousePress(table->tableView()->viewport(), Qt::RightButton, {}, cell.center());
    QTest::mouseRelease(table->tableView()->viewport(), Qt::RightButton, {}, cell.center());
    QMenu *menu = nullptr;
    // The assignment runs again on each try until the menu exists. A popup is a window of its own
    // and not part of a grab of the view, so save() gets the menu itself.
    QTRY_VERIFY(menu = table->findChild<QMenu *>(QStringLiteral("explorerTableMenu")));
    QTest::qWait(200);
    save(menu, QStringLiteral("explorer_table_menu_%1.png").arg(suffix));
    menu->close();
    ExplorerTreeView *tree = view.treeView();
    const QRect node = tree->treeView()->visualRect(tree->model()->indexOfItem(tree->model()->rootFolders().first()));
    QTest::mousePress(tree->treeView()->viewport(), Qt::RightButton, {}, node.center());
    // The pointer still holds the table's menu here; the first try overwrites it.
    QTRY_VERIFY(menu = tree->findChild<QMenu *>(QStringLiteral("explorerTreeMenu")));
    QTest::qWait(200);
    save(menu, QStringLiteral("explorer_tree_menu_%1.png").arg(suffix));
    menu->close();
    CutCopyPaste::instance().clearItems();

    // The drag label: a copy, the same with Ctrl (a move), and a refusal.
    DragFeedback label(items.at(1), table->currentFolder(), false);
    FileItemPtr other = FileItem::create(QString(), true, QString(), QString(), QStringLiteral("photos"),
        QStringLiteral("photos"), -1, QStringLiteral("cloud"));
    // The dragged item lies on "box" and this folder on "cloud", so the drag goes between two
    // remotes.
    label.setDragTarget(other);
    label.show();
    QTest::qWait(100);
    save(&label, QStringLiteral("explorer_drag_copy_%1.png").arg(suffix));
    label.setControlKeyPressed(true);
    QTest::qWait(100);
    save(&label, QStringLiteral("explorer_drag_move_%1.png").arg(suffix));
    // Having no target makes the refusal; Ctrl still counts as pressed.
    label.setDragTarget(nullptr);
    QTest::qWait(100);
    save(&label, QStringLiteral("explorer_drag_refused_%1.png").arg(suffix));
    settingsControllerProvider().updateUILanguage(UILanguage::english);
}

QTEST_MAIN(TestExplorerScreenshots)
#include "tst_explorer_screenshots.moc"
