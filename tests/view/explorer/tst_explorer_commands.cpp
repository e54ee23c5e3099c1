// ctest-labels: gui;engine
// The explorer's commands on real tabs over a real engine: drops, pastes, new folder,
// rename, delete and the context menus, each checked on disk.
#include "controller/provider/cut_copy_paste.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "model/file_table_model.h"
#include "model/folder_tree_model.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "support/explorer_tabs.h"
#include "support/process_state.h"
#include "util/fire_and_forget.h"
#include "view/components/dialog_overlay.h"
#include "view/explorer/explorer_actions.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_tree_view.h"
#include "view/explorer/explorer_view.h"
#include "view/explorer/file_table_view.h"
#include "view/explorer/folder_tree_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <memory>

using namespace explorerTesting;

namespace
{

// Upper bound in milliseconds for polling checks that wait for the engine to change files or for a
// listing to follow. The polling macros return as soon as their condition holds, so a large value
// costs time only when a check fails.
constexpr int kDiskTimeout = 20000;

// Collects the names of the real entries, without the synthetic row, and sorts them. Comparisons
// with a fixed list therefore do not depend on how the table orders its rows.
QStringList shownNames(ExplorerListView *table)
{
    QStringList names;
    for (const FileItemPtr &item : table->model()->entriesWithoutSyntheticRow())
        names.append(item->Name);
    names.sort();
    return names;
}

// Gives a click position in viewport coordinates that hits the name and not the check box before
// it: vertically the middle of the cell, horizontally 30 px past the check box area. The name must
// be among the listed rows, since its row number is looked up from the item.
QPoint nameCellCentre(ExplorerListView *table, const QString &name)
{
    const FileItemPtr item = rowNamed(table, name);
    const int row = table->model()->rowOf(item.get());
    const QRect cell = table->tableView()->visualRect(table->model()->index(row, FileTableModel::nameColumn));
    return QPoint(cell.left() + FileTableDelegate::kCheckBoxWidth + 30, cell.center().y());
}

// Keeps the menu's own order, so a comparison with an expected list checks the sequence of the
// entries as well as their presence. A separator would show up as an empty string.
QStringList menuLabels(QMenu *menu)
{
    QStringList labels;
    for (const QAction *action : menu->actions())
        labels.append(action->text());
    return labels;
}

// Matches the whole text, count included: "Paste 1 item(s)" is found only while the entry says
// exactly 1. A null result is also used as a check, to show that an entry is absent.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Looks a child up by object name at any depth below the dialog. Without an overlay the result is
// null, so callers that use the child directly need to know first that the dialog is open.
template <typename T> T *dialogChild(DialogOverlay *overlay, const char *name)
{
    return overlay ? overlay->findChild<T *>(QLatin1String(name)) : nullptr;
}

// The open conflict question on any window.
DialogOverlay *conflictQuestion()
{
    // The question may sit on any tab's window, so every top-level window is searched. A dialog
    // counts as the conflict question when it holds a "replaceButton"; other open dialogs are
    // passed over.
    for (QWidget *window : QApplication::topLevelWidgets())
        for (DialogOverlay *overlay : DialogOverlay::openOn(window))
            if (overlay->findChild<QPushButton *>(QStringLiteral("replaceButton")))
                return overlay;
    return nullptr;
}

} // namespace

// Each test writes files on the disk behind a remote, opens one or two tabs on them, starts a
// command through the shared ExplorerActions instance, answers its dialog and then polls the disk
// and the listings. Commands are coroutines started with fireAndForget, and the tests count on the
// dialog being open when that call returns. Clipboard, settings and actions are process-wide, so
// init() has to put them back before each test.
class TestExplorerCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls initTestCase() once, but init() and cleanup() around each row of a data-driven
    // test. Clipboard and settings therefore do not carry over from one row to the next, while the
    // started engine does.
    void initTestCase();
    void init();
    void cleanup();

    void dropAndKeyPasteCopyOrMove_data();
    void dropAndKeyPasteCopyOrMove();
    void dropConfirmation();
    void newFolderWithItsChecks();
    void renameAFileAndAFolder();
    void renameInTheTreeOfAFolderTheTableDoesNotShow();
    void moveOfARootIsRefusedBeforeTheConfirmation();
    void deleteOfThreeItems();
    void menusShowTheirEntries_data();
    void menusShowTheirEntries();
    void menuPasteOfACutEmptiesTheClipboard();

private:
    QString diskPath(const QString &remote, const QString &path) const { return m_tabs.diskPath(remote, path); }
    // Tabs stand side by side by pane: pane 0 covers x 0 to 999 and pane 1 starts at x 1010, which
    // leaves a 10 px gap, so two windows asked for at these places do not overlap.
    ExplorerView *openView(const QString &remote, const QString &path, int pane)
    {
        return m_tabs.open(remote, path, pane, QRect(pane * 1010, 0, 1000, 500));
    }
    // Opens a tab on the local disk instead of a remote. The path is given without its leading
    // slash, which the caller cuts off with mid(1).
    ExplorerView *openLocalView(const QString &path, int pane)
    {
        return m_tabs.openLocal(path, pane, QRect(pane * 1010, 0, 1000, 500));
    }

    // Holds the preferences file. It is declared before the tabs, and members are destroyed in
    // reverse order, so the directory is still there while the tabs are torn down.
    QTemporaryDir m_prefsDir;
    ExplorerTabs m_tabs;
};

void TestExplorerCommands::initTestCase()
{
    // The preferences are pointed at a temporary file before the engine starts and before any
    // setting is written, so the tests neither read nor change the settings of the user who runs
    // them.
    setPreferencesFile(m_prefsDir.filePath(QStringLiteral("Tarnwick.conf")));
    // One engine serves all the tests. If it does not start, the failure here makes QTest skip
    // every test function, and the message carries the engine's own error.
    QVERIFY2(m_tabs.start(), qPrintable(m_tabs.error()));
}

void TestExplorerCommands::init()
{
    // Clearing has to come before the next line, or it would wipe the setting just stored. With
    // the confirmation off, a drop starts its transfer at once; the tests about the confirmation
    // switch it on again themselves.
    preferences().clear();
    settingsControllerProvider().updateConfirmDragAndDrop(false);
    resetProcessState();
}

void TestExplorerCommands::cleanup()
{
    // A failed check returns from the test at once and can leave a context menu open. Menus are
    // top-level widgets but children of the tab's views, so they are closed first, while the tabs
    // that own them still exist.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu *>(widget))
            widget->close();
    m_tabs.closeAll();
}

void TestExplorerCommands::dropAndKeyPasteCopyOrMove_data()
{
    // For a drop, the transfer copies when exactly one of two things is true: the target is
    // another remote, or Ctrl is held. So box to box without Ctrl moves, cloud without Ctrl
    // copies, and cloud with Ctrl moves again. For a keyboard paste only the cut flag decides.
    QTest::addColumn<QString>("targetRemote");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QString>("how"); // "drop", "drop on a file row", "key paste", "key paste of a cut"
    QTest::addColumn<bool>("copies");
    QTest::newRow("same remote moves") << "box" << false << "drop" << false;
    QTest::newRow("same remote, Ctrl copies") << "box" << true << "drop" << true;
    QTest::newRow("other remote copies") << "cloud" << false << "drop" << true;
    QTest::newRow("other remote, Ctrl moves") << "cloud" << true << "drop" << false;
    QTest::newRow("a file row takes its folder") << "cloud" << false << "drop on a file row" << true;
    QTest::newRow("key paste of a copy, Ctrl ignored") << "box" << true << "key paste" << true;
    QTest::newRow("key paste of a cut, Ctrl held") << "cloud" << true << "key paste of a cut" << false;
}

void TestExplorerCommands::dropAndKeyPasteCopyOrMove()
{
    QFETCH(QString, targetRemote);
    QFETCH(bool, ctrl);
    QFETCH(QString, how);
    QFETCH(bool, copies);
    // A number made from the row's tag gives each data row its own source and target folders.
    // Files left on disk by an earlier row would otherwise satisfy or upset the checks of the next
    // one.
    const QString tag
        = QString::number(QTest::currentDataTag() ? qHash(QString::fromLatin1(QTest::currentDataTag())) : 0);
    const QString sourceFolder = QStringLiteral("src") + tag;
    const QString targetFolder = QStringLiteral("dst") + tag;
    writeFile(diskPath(QStringLiteral("box"), sourceFolder + QStringLiteral("/moved.txt")));
    // This file makes the target folder exist and also supplies the file row that one of the cases
    // drops on.
    writeFile(diskPath(targetRemote, targetFolder + QStringLiteral("/standing.txt")));
    ExplorerView *source = openView(QStringLiteral("box"), sourceFolder, 0);
    ExplorerView *target = openView(targetRemote, targetFolder, 1);
    ExplorerListView *sourceTable = source->listView();
    ExplorerListView *targetTable = target->listView();
    const FileItemPtr file = rowNamed(sourceTable, QStringLiteral("moved.txt"));
    QVERIFY(file);

    if (how.startsWith(QLatin1String("key paste"))) {
        // The second argument marks the items as cut. It is true only for "key paste of a cut",
        // since "key paste" does not end in "cut". Ctrl is set afterwards to show that it changes
        // nothing for a paste.
        CutCopyPaste::instance().setItems({ file }, how.endsWith(QLatin1String("cut")));
        CutCopyPaste::instance().setCtrlKeyHeld(ctrl);
        ExplorerActions::instance().pasteItems(*targetTable);
        // A keyboard paste empties the clipboard.
        QVERIFY(!CutCopyPaste::instance().hasItems());
    } else {
        // The item dropped on is either the listed folder or a file inside it. The expected
        // landing place is the same for both, which shows that a file row stands for its folder.
        const FileItemPtr on = how == QLatin1String("drop") ? targetTable->currentFolder()
                                                            : rowNamed(targetTable, QStringLiteral("standing.txt"));
        fireAndForget(
            ExplorerActions::instance().drop(targetTable, ExplorerDrop { { file }, on, ctrl }), QStringLiteral("drop"));
    }
    const QString landed = diskPath(targetRemote, targetFolder + QStringLiteral("/moved.txt"));
    // The file on disk comes first, then the row in the table, because the listing can only show
    // it after a reload.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(landed), kDiskTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(shownNames(targetTable).contains(QStringLiteral("moved.txt")), kDiskTimeout);
    const QString left = diskPath(QStringLiteral("box"), sourceFolder + QStringLiteral("/moved.txt"));
    // After a copy the source must still be there, which can be checked at once. After a move its
    // removal may come later than the file's arrival at the target, so that is polled.
    if (copies) {
        QVERIFY(QFile::exists(left));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(left), kDiskTimeout);
        // The source folder reloads too.
        QTRY_VERIFY_WITH_TIMEOUT(!shownNames(sourceTable).contains(QStringLiteral("moved.txt")), kDiskTimeout);
    }
}

void TestExplorerCommands::dropConfirmation()
{
    // Overrides the value that init() has just set, so that the drops below stop at the
    // confirmation.
    settingsControllerProvider().updateConfirmDragAndDrop(true);
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("ask/one.txt")));
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("ask/two.txt")));
    ExplorerView *source = openView(QStringLiteral("box"), QStringLiteral("ask"), 0);
    ExplorerView *target = openView(QStringLiteral("cloud"), QString(), 1);
    const FileItemList items = { rowNamed(source->listView(), QStringLiteral("one.txt")),
        rowNamed(source->listView(), QStringLiteral("two.txt")) };
    ExplorerListView *table = target->listView();
    ExplorerActions *commands = &ExplorerActions::instance();
    // Starts the same drop again on each call and returns the dialog open right afterwards. Null
    // means that the drop went ahead without asking, which is what the last use in this test
    // expects.
    const auto drop = [&] {
        fireAndForget(commands->drop(table, ExplorerDrop { items, table->currentFolder() }), QStringLiteral("drop"));
        return commands->openDialog();
    };

    // Cancel, and a click outside, transfer nothing.
    DialogOverlay *overlay = drop();
    QVERIFY(overlay);
    QCOMPARE(dialogChild<QLabel>(overlay, "dialogTitle")->text(),
        QStringLiteral("Are you sure you want to copy 2 item(s) to cloud?"));
    auto *itemTable = overlay->findChild<QTableWidget *>(QStringLiteral("dropItemTable"));
    QVERIFY(itemTable);
    QCOMPARE(itemTable->rowCount(), 2);
    QCOMPARE(itemTable->item(0, 1)->text(), QStringLiteral("one.txt"));
    // The file was written without a text of its own, so the size shown is that of writeFile's
    // default content, seven bytes.
    QCOMPARE(itemTable->item(0, 3)->text(), QStringLiteral("7 B"));
    // The item's own icon in grey: a text file's page keeps its white lines.
    const QImage icon = itemTable->item(0, 0)->icon().pixmap(24, 24).toImage();
    // Two pixels of the 24 px icon are sampled: one on the page must be exactly the grey, and one
    // on a text line must stay brighter than 0xD0. An icon filled with a single grey would pass
    // the first check and fail the second.
    QCOMPARE(icon.pixelColor(12, 4).rgb(), QColor(0x9E, 0x9E, 0x9E).rgb());
    QVERIFY2(qGray(icon.pixel(12, 8)) > 0xD0, qPrintable(icon.pixelColor(12, 8).name()));
    QTest::mouseClick(dialogChild<QPushButton>(overlay, "cancelButton"), Qt::LeftButton);
    QTRY_VERIFY(!commands->openDialog());
    overlay = drop();
    QVERIFY(overlay);
    // A point 3 px from the overlay's corner lies on the area around the dialog, so this is the
    // click outside.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    QTRY_VERIFY(!commands->openDialog());
    // That nothing happens cannot be polled for. The pause gives a transfer started by mistake
    // time to reach the disk before the file is looked for.
    QTest::qWait(1500);
    QVERIFY(!QFile::exists(diskPath(QStringLiteral("cloud"), QStringLiteral("one.txt"))));

    // Unticking stores the setting at once; OK transfers, and the next drop asks nothing.
    overlay = drop();
    QVERIFY(overlay);
    auto *box = dialogChild<QCheckBox>(overlay, "confirmDragAndDropBox");
    QVERIFY(box->isChecked());
    box->click();
    // The box is not tied to OK: both the running state and the stored preference must have
    // changed before any button is pressed.
    QVERIFY(!settingsControllerProvider().state()->confirmDragAndDrop);
    QCOMPARE(preferences().value(PreferenceKeys::confirmDragAndDrop).toBool(), false);
    QTest::mouseClick(dialogChild<QPushButton>(overlay, "okButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(diskPath(QStringLiteral("cloud"), QStringLiteral("one.txt"))), kDiskTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(diskPath(QStringLiteral("cloud"), QStringLiteral("two.txt"))), kDiskTimeout);
    // Prepares a mixed case for the next drop: one.txt is free again, while two.txt exists with
    // other content. Only the second can raise a question, and "edited" shows later whether it was
    // overwritten.
    QFile::remove(diskPath(QStringLiteral("cloud"), QStringLiteral("one.txt")));
    writeFile(diskPath(QStringLiteral("cloud"), QStringLiteral("two.txt")), "edited");
    // No confirmation now, but two.txt is there: the question about it still comes.
    QVERIFY(!drop());
    DialogOverlay *question = nullptr;
    // The single = is intended: each poll stores the result and tests it, so the dialog found is
    // kept for the lines below.
    QTRY_VERIFY_WITH_TIMEOUT(question = conflictQuestion(), kDiskTimeout);
    QCOMPARE(dialogChild<QLabel>(question, "conflictNames")->text(), QStringLiteral("two.txt"));
    // Skip applies to the conflicting file alone, so one.txt must still arrive.
    QTest::mouseClick(dialogChild<QPushButton>(question, "skipButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(diskPath(QStringLiteral("cloud"), QStringLiteral("one.txt"))), kDiskTimeout);
    // Waits until no job is followed any more. Read earlier, two.txt could still hold "edited"
    // only because its transfer had not run yet.
    QTRY_VERIFY_WITH_TIMEOUT(jobStatusProvider().followedJobIds().isEmpty(), kDiskTimeout);
    QCOMPARE(readFile(diskPath(QStringLiteral("cloud"), QStringLiteral("two.txt"))), QByteArray("edited"));
}

void TestExplorerCommands::newFolderWithItsChecks()
{
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("nf/taken.txt")));
    ExplorerView *view = openView(QStringLiteral("box"), QStringLiteral("nf"), 0);
    ExplorerListView *table = view->listView();
    ExplorerActions *commands = &ExplorerActions::instance();
    const auto open = [&] {
        fireAndForget(commands->newFolder(table, table->currentFolder()), QStringLiteral("newFolder"));
        DialogOverlay *overlay = commands->openDialog();
        // QVERIFY expands to a bare return, which does not fit a lambda that returns a pointer, so
        // it is wrapped in a lambda of its own. A failure is recorded but leaves only that inner
        // lambda; the outer one still returns its overlay.
        [&] { QVERIFY(overlay); }();
        return overlay;
    };

    // A typed name and Cancel, or a click outside, create nothing.
    DialogOverlay *overlay = open();
    QCOMPARE(dialogChild<QLabel>(overlay, "dialogTitle")->text(), QStringLiteral("Create Directory under \"nf\""));
    auto *field = dialogChild<QLineEdit>(overlay, "nameField");
    QCOMPARE(field->placeholderText(), QStringLiteral("Directory Name"));
    // The field must take the focus by itself when the dialog opens, so the user can type at once.
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("never"));
    QTest::mouseClick(dialogChild<QPushButton>(overlay, "cancelButton"), Qt::LeftButton);
    QTRY_VERIFY(!commands->openDialog());
    overlay = open();
    QTest::keyClicks(dialogChild<QLineEdit>(overlay, "nameField"), QStringLiteral("never"));
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    QTRY_VERIFY(!commands->openDialog());

    // Refused names keep the dialog open under their message.
    overlay = open();
    field = dialogChild<QLineEdit>(overlay, "nameField");
    auto *problem = dialogChild<QLabel>(overlay, "nameProblem");
    // The third name is typed with spaces around it, yet the message quotes "taken.txt" without
    // them: the name is trimmed before it is compared with the folder's entries.
    const QList<std::pair<QString, QString>> refused = {
        { QStringLiteral("a/b"), QStringLiteral("A name cannot contain \"/\".") },
        { QStringLiteral(".."), QStringLiteral("\".\" and \"..\" cannot be used as a name.") },
        { QStringLiteral(" taken.txt "), QStringLiteral("\"taken.txt\" already exists in this folder.") },
    };
    for (const auto &[name, message] : refused) {
        field->setText(name);
        // Hidden by hand between the rounds. Otherwise the message of the previous name would
        // still be visible and the wait below would end before the new name had been judged.
        problem->hide();
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(problem->isVisible());
        QCOMPARE(commands->openDialog(), overlay);
        QCOMPARE(problem->text(), message);
    }

    // Enter creates it; the folder reloads once.
    QSignalSpy shown(table, &ExplorerListView::listingShown);
    field->setText(QStringLiteral("made"));
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!commands->openDialog());
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo(diskPath(QStringLiteral("box"), QStringLiteral("nf/made"))).isDir(), kDiskTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(shownNames(table).contains(QStringLiteral("made")), kDiskTimeout);
    // Leaves time for a second, unwanted reload to arrive, which would raise the count above 1.
    QTest::qWait(1500);
    QCOMPARE(shown.size(), 1);
    QVERIFY(!QFileInfo::exists(diskPath(QStringLiteral("box"), QStringLiteral("nf/never"))));
    // Had "a/b" been taken as a path, a folder "a" would have been created on the way to "b".
    QVERIFY(!QFileInfo::exists(diskPath(QStringLiteral("box"), QStringLiteral("nf/a"))));
}

void TestExplorerCommands::renameAFileAndAFolder()
{
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("rn/old.txt")), "old");
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("rn/dir/inner.txt")));
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("rn/kept.txt")), "kept");
    ExplorerView *view = openView(QStringLiteral("box"), QStringLiteral("rn"), 0);
    ExplorerListView *table = view->listView();
    ExplorerActions *commands = &ExplorerActions::instance();
    // Opens the dialog for a listed row, checks that it starts with an empty field, enters the
    // name and presses the button. The overlay is returned so that the refused cases can read the
    // message in it; after an accepted name the callers ignore it.
    const auto rename = [&](const QString &row, const QString &name) {
        fireAndForget(commands->rename(table, rowNamed(table, row)), QStringLiteral("rename"));
        DialogOverlay *overlay = commands->openDialog();
        auto *field = dialogChild<QLineEdit>(overlay, "nameField");
        [&] {
            QVERIFY(overlay && field);
            QCOMPARE(dialogChild<QLabel>(overlay, "dialogTitle")->text(), QStringLiteral("Rename \"%1\"").arg(row));
            QVERIFY(field->text().isEmpty());
            QCOMPARE(field->placeholderText(), QStringLiteral("New Name"));
        }();
        field->setText(name);
        QTest::mouseClick(dialogChild<QPushButton>(overlay, "actionButton"), Qt::LeftButton);
        return overlay;
    };

    // A name the folder holds would be replaced (a file) or merged into (a folder): refused
    // under the field, nothing renamed. The engine is asked when Rename is pressed, so a
    // file or folder that another program made after the listing counts too.
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("rn/victim.txt")), "made after the listing");
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("rn/later/theirs.txt")), "theirs");
    // Confirms that the table has not learned of the two new entries. If it had, the refusals
    // below could come from the listing and would not show that the engine was asked.
    QVERIFY(!rowNamed(table, QStringLiteral("victim.txt")) && !rowNamed(table, QStringLiteral("later")));
    // The pairs cover a file onto a listed file, a file onto an unlisted file, a folder onto an
    // unlisted folder, and a folder onto a file.
    const QList<std::pair<QString, QString>> refused = { { QStringLiteral("old.txt"), QStringLiteral("kept.txt") },
        { QStringLiteral("old.txt"), QStringLiteral("victim.txt") }, { QStringLiteral("dir"), QStringLiteral("later") },
        { QStringLiteral("dir"), QStringLiteral("kept.txt") } };
    for (const auto &[row, name] : refused) {
        DialogOverlay *overlay = rename(row, name);
        auto *problem = dialogChild<QLabel>(overlay, "nameProblem");
        QTRY_VERIFY(problem->isVisible());
        QCOMPARE(commands->openDialog(), overlay);
        QCOMPARE(problem->text(), QStringLiteral("\"%1\" already exists in this folder.").arg(name));
        // A refused name leaves the dialog open, so it has to be closed before the next round. The
        // loop then waits until it is gone, or openDialog() could return the old one.
        overlay->dismiss();
        QTRY_VERIFY(!commands->openDialog());
    }
    QTest::qWait(500);
    QCOMPARE(readFile(diskPath(QStringLiteral("box"), QStringLiteral("rn/victim.txt"))),
        QByteArray("made after the listing"));
    QCOMPARE(readFile(diskPath(QStringLiteral("box"), QStringLiteral("rn/old.txt"))), QByteArray("old"));
    // A merge would have put inner.txt from "dir" next to theirs.txt. The folder must hold its one
    // file, and "dir" must still have its own.
    QCOMPARE(QDir(diskPath(QStringLiteral("box"), QStringLiteral("rn/later"))).entryList(QDir::Files),
        QStringList { "theirs.txt" });
    QVERIFY(QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("rn/dir/inner.txt"))));

    QSignalSpy shown(table, &ExplorerListView::listingShown);
    rename(QStringLiteral("old.txt"), QStringLiteral("new.txt"));
    // The table shows its progress until the listing after the rename.
    QTRY_VERIFY(table->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("rn/new.txt"))), kDiskTimeout);
    QVERIFY(!QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("rn/old.txt"))));
    QTRY_VERIFY_WITH_TIMEOUT(shownNames(table).contains(QStringLiteral("new.txt")), kDiskTimeout);
    QVERIFY(!table->isLoading());
    // One rename brings exactly one new listing. The spy is local to this part and was made after
    // the refused attempts.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(readFile(diskPath(QStringLiteral("box"), QStringLiteral("rn/new.txt"))), QByteArray("old"));

    rename(QStringLiteral("dir"), QStringLiteral("folder"));
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("rn/folder/inner.txt"))), kDiskTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(shownNames(table).contains(QStringLiteral("folder")), kDiskTimeout);
    // Four bytes is the length of "kept": the attempt to rename "dir" to this name has not touched
    // the file.
    QCOMPARE(QFile(diskPath(QStringLiteral("box"), QStringLiteral("rn/kept.txt"))).size(), 4);

    // The "." row stands for the root: no dialog opens for it.
    ExplorerView *root = openView(QStringLiteral("cloud"), QString(), 1);
    // Row 0 of a remote's root listing is the "." row. The command is called directly here, since
    // the menu of that row has no Rename entry.
    fireAndForget(commands->rename(root->listView(), root->listView()->model()->itemAt(0)), QStringLiteral("rename"));
    QVERIFY(!commands->openDialog());
}

void TestExplorerCommands::renameInTheTreeOfAFolderTheTableDoesNotShow()
{
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("rt/a/deep/inner.txt")));
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("rt/b.txt")));
    ExplorerView *view = openView(QStringLiteral("box"), QStringLiteral("rt"), 0);
    ExplorerListView *table = view->listView();
    ExplorerTreeView *tree = view->treeView();
    // Down the tree to rt/a/deep, each level read.
    const FileItemPtr top = tree->model()->rootFolders().first();
    FileItemPtr deep = top;
    // From the root, whose path is empty, each round loads the children of the current node and
    // then looks up the next path: loading the root finds "rt", loading "rt" finds "rt/a", and so
    // on. A node that already has the wanted path is kept without loading.
    for (const QString &path : { QStringLiteral("rt"), QStringLiteral("rt/a"), QStringLiteral("rt/a/deep") }) {
        if (deep->Path != path) {
            // Runs the event loop until the coroutine has finished, so the children are in the
            // model when findNode() searches it on the next line.
            QCoro::waitFor(tree->loadTreeChildren(deep, true, true));
            deep = tree->model()->findNode(top, path);
        }
        // Checked in every round, because the next one reads the node's path. The message names
        // the level that was not found.
        QVERIFY2(deep, qPrintable(path));
    }

    ExplorerActions *commands = &ExplorerActions::instance();
    // The tree is passed as the acting view, so the command starts from a folder that the table
    // beside it does not list.
    fireAndForget(commands->rename(tree, deep), QStringLiteral("rename"));
    DialogOverlay *overlay = commands->openDialog();
    QVERIFY(overlay);
    dialogChild<QLineEdit>(overlay, "nameField")->setText(QStringLiteral("renamed"));
    QTest::mouseClick(dialogChild<QPushButton>(overlay, "actionButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("rt/a/renamed/inner.txt"))), kDiskTimeout);
    // The table lists another folder, which the rename's end does not reload: it never
    // showed a progress it could not end.
    QVERIFY(!table->isLoading());
    // Checked once more after a pause, to catch a progress display that would start only when the
    // rename's end has been processed.
    QTest::qWait(300);
    QVERIFY(!table->isLoading());
    QCOMPARE(shownNames(table), (QStringList { QStringLiteral("a"), QStringLiteral("b.txt") }));
}

void TestExplorerCommands::moveOfARootIsRefusedBeforeTheConfirmation()
{
    // Switched on so that the order can be seen: with the confirmation enabled, a move of a root
    // must still show the refusal and not the table of items.
    settingsControllerProvider().updateConfirmDragAndDrop(true);
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("inside.txt")));
    ExplorerView *source = openView(QStringLiteral("box"), QString(), 0);
    ExplorerView *target = openView(QStringLiteral("box"), QStringLiteral("rootdst"), 1);
    const FileItemPtr root = source->treeView()->model()->rootFolders().first();
    QVERIFY(root->Path.isEmpty());
    ExplorerListView *table = target->listView();
    ExplorerActions *commands = &ExplorerActions::instance();
    // Within one remote a drop moves.
    fireAndForget(commands->drop(table, ExplorerDrop { { root }, table->currentFolder() }), QStringLiteral("drop"));
    DialogOverlay *overlay = commands->openDialog();
    QVERIFY(overlay);
    // No confirmation: the reason instead.
    QVERIFY(!dialogChild<QTableWidget>(overlay, "dropItemTable"));
    // A root item may have no name of its own; the message then uses the name of the remote,
    // "box".
    QCOMPARE(dialogChild<QLabel>(overlay, "alertMessage")->text(),
        localizationProvider().value()->cannotMoveRoot(root->Name.isEmpty() ? QStringLiteral("box") : root->Name));
    overlay->dismiss();
    // After the pause the file must still be in the source root and the target listing must be
    // empty, so the refused move did not start in the background.
    QTest::qWait(500);
    QVERIFY(QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("inside.txt"))));
    QVERIFY(shownNames(table).isEmpty());
}

void TestExplorerCommands::deleteOfThreeItems()
{
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("del/a.txt")));
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("del/b.txt")));
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("del/sub/c.txt")));
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("del/stays.txt")));
    ExplorerView *view = openView(QStringLiteral("box"), QStringLiteral("del"), 0);
    ExplorerListView *table = view->listView();
    // Two files and a folder with a file in it, so one command covers both kinds of deletion. The
    // fourth entry, stays.txt, is there to be spared.
    const FileItemList three = { rowNamed(table, QStringLiteral("a.txt")), rowNamed(table, QStringLiteral("b.txt")),
        rowNamed(table, QStringLiteral("sub")) };
    // The "." row in a selection is left out, never purged.
    FileItemList withRoot = three;
    // The extra item is the "." row of the cloud remote's root. Four items go in, but the dialog
    // must count and name three.
    withRoot.prepend(openView(QStringLiteral("cloud"), QString(), 1)->listView()->model()->itemAt(0));

    ExplorerActions &actions = ExplorerActions::instance();
    fireAndForget(actions.deleteItems(table, withRoot), QStringLiteral("delete"));
    DialogOverlay *overlay = actions.openDialog();
    QVERIFY(overlay);
    QCOMPARE(dialogChild<QLabel>(overlay, "dialogTitle")->text(), QStringLiteral("Delete 3 item(s)?"));
    QCOMPARE(dialogChild<QLabel>(overlay, "deleteMessage")->text(),
        QStringLiteral("Are you sure you want to delete 3 item(s)?"));
    // It names what it deletes.
    QCOMPARE(dialogChild<QLabel>(overlay, "deleteNames")->text(), QStringLiteral("a.txt\nb.txt\nsub"));
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3));
    QTRY_VERIFY(!actions.openDialog());
    // Of many, the first ten and how many more.
    FileItemList many;
    QStringList listed;
    // These 14 items exist only in memory, which is enough because the dialog is dismissed. The
    // expected text is n0 to n9 and then "and 4 more", from 14 minus 10.
    for (int i = 0; i < 14; ++i) {
        many.append(FileItem::create(QString(), false, QString(), QString(), QStringLiteral("n%1").arg(i),
            QStringLiteral("del/n%1").arg(i), 1, QStringLiteral("box"), table->currentFolder()));
        if (i < 10)
            listed.append(many.last()->Name);
    }
    fireAndForget(actions.deleteItems(table, many), QStringLiteral("delete"));
    QCOMPARE(dialogChild<QLabel>(actions.openDialog(), "deleteNames")->text(),
        (listed + QStringList { "and 4 more" }).join(QLatin1Char('\n')));
    actions.openDialog()->dismiss();
    QTRY_VERIFY(!actions.openDialog());
    QTest::qWait(1000);
    QVERIFY(QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("del/a.txt"))));

    QSignalSpy shown(table, &ExplorerListView::listingShown);
    fireAndForget(actions.deleteItems(table, withRoot), QStringLiteral("delete"));
    QTest::mouseClick(dialogChild<QPushButton>(actions.openDialog(), "deleteButton"), Qt::LeftButton);
    // The folder was not empty, so its disappearance shows that its content goes with it.
    QTRY_VERIFY_WITH_TIMEOUT(
        !QFileInfo::exists(diskPath(QStringLiteral("box"), QStringLiteral("del/sub"))), kDiskTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(
        !QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("del/a.txt"))), kDiskTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(
        !QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("del/b.txt"))), kDiskTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(table), QStringList { "stays.txt" }, kDiskTimeout);
    // The root passed along in the selection must still exist after the deletion has run.
    QVERIFY(QDir(diskPath(QStringLiteral("cloud"), QString())).exists());
    // Three items were deleted, but the folder may be listed again only once. The long pause lets
    // a reload for each single item show up in the count.
    QTest::qWait(2500);
    QCOMPARE(shown.size(), 1);
}

void TestExplorerCommands::menusShowTheirEntries_data()
{
    // None of the expected lists has a Paste entry, as nothing has been put on the clipboard. The
    // entry is covered by the paste test, where it carries the number of items.
    QTest::addColumn<QString>("remote"); // "box" or "/" (the local disk)
    QTest::addColumn<QString>(
        "where"); // "row", "third row", "selected row", "background", "dot row", "tree root", "tree node"
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("a row") << "box"
                           << "row"
                           << QStringList { "Download", "Upload", "Cut", "Copy", "Delete", "Rename", "New Folder",
                                  "Reload" };
    // A right click outside the selection selects that row alone; inside it keeps it.
    QTest::newRow("two selected and a third row")
        << "box"
        << "third row"
        << QStringList { "Download", "Upload", "Cut", "Copy", "Delete", "Rename", "New Folder", "Reload" };
    // With several rows selected, Cut, Copy and Delete show the count. Rename keeps its plain
    // label.
    QTest::newRow("two selected and one of them")
        << "box"
        << "selected row"
        << QStringList { "Download", "Upload", "Cut 2 item(s)", "Copy 2 item(s)", "Delete 2 item(s)", "Rename",
               "New Folder", "Reload" };
    QTest::newRow("the background") << "box"
                                    << "background" << QStringList { "Upload", "New Folder", "Reload" };
    // Cut, Delete and Rename are missing, as they would act on the root itself. Copy stays, since
    // it leaves the root in place.
    QTest::newRow("the . row of a root") << "box"
                                         << "dot row"
                                         << QStringList { "Download", "Upload", "Copy", "New Folder", "Reload" };
    QTest::newRow("a tree root of a remote")
        << "box"
        << "tree root" << QStringList { "Sync", "Mount", "Download", "Upload", "Copy", "New Folder", "Reload" };
    QTest::newRow("a tree node of a remote") << "box"
                                             << "tree node"
                                             << QStringList { "Sync", "Mount", "Download", "Upload", "Cut", "Copy",
                                                    "Delete", "Rename", "New Folder", "Reload" };
    // On the local disk Download and Upload drop out and "Open in Explorer" is added. Sync and
    // Mount belong to the tree's menus in these lists, also for the local root.
    QTest::newRow("a row of the local disk")
        << "/"
        << "row" << QStringList { "Cut", "Copy", "Delete", "Rename", "New Folder", "Open in Explorer", "Reload" };
    QTest::newRow("a tree root of the local disk")
        << "/"
        << "tree root" << QStringList { "Sync", "Mount", "Copy", "New Folder", "Open in Explorer", "Reload" };
}

void TestExplorerCommands::menusShowTheirEntries()
{
    QFETCH(QString, remote);
    QFETCH(QString, where);
    QFETCH(QStringList, labels);
    const bool dotRow = where == QLatin1String("dot row");
    // The "." row appears in the listing of a root, so that case opens the remote itself; the
    // other cases open the prepared folder.
    const QString folder = dotRow ? QString() : QStringLiteral("menus");
    for (const char *name : { "menus/one.txt", "menus/two.txt", "menus/three.txt", "menus/sub/x.txt" })
        writeFile(diskPath(QStringLiteral("box"), QString::fromLatin1(name)));
    // diskPath() gives an absolute path, and mid(1) removes the leading slash that openLocalView()
    // expects to be gone.
    ExplorerView *view = remote == QLatin1String("/")
        ? openLocalView(diskPath(QStringLiteral("box"), QStringLiteral("menus")).mid(1), 0)
        : openView(remote, folder, 0);
    ExplorerListView *table = view->listView();
    QWidget *viewport = table->tableView()->viewport();
    QMenu *menu = nullptr;
    const auto rightClick = [&](QWidget *on, QPoint pos) {
        QTest::mousePress(on, Qt::RightButton, {}, pos);
        QTest::mouseRelease(on, Qt::RightButton, {}, pos);
    };
    if (where.startsWith(QLatin1String("tree"))) {
        ExplorerTreeView *tree = view->treeView();
        FileItemPtr node = tree->model()->rootFolders().first();
        if (where == QLatin1String("tree node")) {
            // The children must be loaded before they are read from the cache on the next line,
            // and the node needs a row in the tree before its rectangle can be clicked.
            QCoro::waitFor(tree->loadTreeChildren(node));
            node = tree->model()->cachedChildren(*node)->first();
        }
        const QRect rect = tree->treeView()->visualRect(tree->model()->indexOfItem(node));
        rightClick(tree->treeView()->viewport(), rect.center());
        QTRY_VERIFY(menu = tree->findChild<QMenu *>(QStringLiteral("explorerTreeMenu")));
    } else if (where == QLatin1String("background")) {
        // The click goes 40 px below the bottom of the last row, where the table has no item under
        // the pointer.
        const int below
            = table->tableView()->visualRect(table->model()->index(table->model()->rowCount() - 1, 0)).bottom();
        rightClick(viewport, QPoint(200, below + 40));
        QTRY_VERIFY(menu = table->findChild<QMenu *>(QStringLiteral("explorerTableMenu")));
    } else {
        QString row = dotRow ? QStringLiteral(".") : QStringLiteral("one.txt");
        const bool twoSelected = where == QLatin1String("third row") || where == QLatin1String("selected row");
        if (twoSelected) {
            // For both two-row cases two.txt and sub are checked first. The right click then goes
            // to one.txt, outside the selection, or to two.txt, inside it.
            table->model()->setRowChecked(
                table->model()->rowOf(rowNamed(table, QStringLiteral("two.txt")).get()), true);
            table->model()->setRowChecked(table->model()->rowOf(rowNamed(table, QStringLiteral("sub")).get()), true);
        }
        if (where == QLatin1String("selected row"))
            row = QStringLiteral("two.txt");
        rightClick(viewport, nameCellCentre(table, row));
        QTRY_VERIFY(menu = table->findChild<QMenu *>(QStringLiteral("explorerTableMenu")));
        if (where == QLatin1String("third row"))
            QCOMPARE(table->model()->selectedItems(), FileItemList { rowNamed(table, row) });
        else if (twoSelected)
            QCOMPARE(table->model()->selectedItems().size(), 2);
        else if (dotRow)
            QVERIFY(table->model()->selectedItems().isEmpty());
    }
    // Compares the whole list, so an extra, missing or misplaced entry fails the test.
    QCOMPARE(menuLabels(menu), labels);
    menu->close();
}

void TestExplorerCommands::menuPasteOfACutEmptiesTheClipboard()
{
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("cutfrom/cut.txt")));
    writeFile(diskPath(QStringLiteral("box"), QStringLiteral("cutfrom/copied.txt")));
    ExplorerView *source = openView(QStringLiteral("box"), QStringLiteral("cutfrom"), 0);
    ExplorerView *target = openView(QStringLiteral("cloud"), QStringLiteral("cutto"), 1);
    // An empty row name means the background: the point (200, 300) lies below the few rows these
    // folders hold. The menu is looked up as a child of the table, so an older one must be gone
    // before this is called again.
    const auto menuOf = [](ExplorerListView *table, const QString &row) {
        QWidget *viewport = table->tableView()->viewport();
        const QPoint pos = row.isEmpty() ? QPoint(200, 300) : nameCellCentre(table, row);
        QTest::mousePress(viewport, Qt::RightButton, {}, pos);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, pos);
        QMenu *menu = nullptr;
        [&] { QTRY_VERIFY(menu = table->findChild<QMenu *>(QStringLiteral("explorerTableMenu"))); }();
        return menu;
    };
    // Triggers the action directly instead of clicking it. That does not close the menu as a click
    // would, so it is closed explicitly.
    const auto choose = [](QMenu *menu, const QString &text) {
        QAction *action = menuAction(menu, text);
        [&] { QVERIFY2(action, qPrintable(text)); }();
        action->trigger();
        menu->close();
    };

    // Copy, Paste: the clipboard keeps its item.
    choose(menuOf(source->listView(), QStringLiteral("copied.txt")), QStringLiteral("Copy"));
    // Waits until the closed menu has been deleted. Otherwise the next findChild() on this table
    // could return the old menu with its old entries.
    QTRY_VERIFY(!source->listView()->findChild<QMenu *>());
    choose(menuOf(target->listView(), QString()), QStringLiteral("Paste 1 item(s)"));
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(diskPath(QStringLiteral("cloud"), QStringLiteral("cutto/copied.txt"))), kDiskTimeout);
    QCOMPARE(CutCopyPaste::instance().items().size(), 1);

    // Cut, Paste: the item moves, and the clipboard is empty after the paste.
    choose(menuOf(source->listView(), QStringLiteral("cut.txt")), QStringLiteral("Cut"));
    QVERIFY(CutCopyPaste::instance().isCut());
    // The same wait on the target table, whose menu from the first paste has to be gone before a
    // new one is opened there.
    QTRY_VERIFY(!target->listView()->findChild<QMenu *>());
    choose(menuOf(target->listView(), QString()), QStringLiteral("Paste 1 item(s)"));
    // Checked without polling: the clipboard is emptied when the paste starts, not when the
    // transfer has finished.
    QVERIFY(!CutCopyPaste::instance().hasItems());
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(diskPath(QStringLiteral("cloud"), QStringLiteral("cutto/cut.txt"))), kDiskTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(
        !QFile::exists(diskPath(QStringLiteral("box"), QStringLiteral("cutfrom/cut.txt"))), kDiskTimeout);
    QTRY_VERIFY(!target->listView()->findChild<QMenu *>());
    // The menu shows the same state from the user's side: with an empty clipboard it offers no
    // Paste entry for one item.
    QVERIFY(!menuAction(menuOf(target->listView(), QString()), QStringLiteral("Paste 1 item(s)")));
}

// Supplies a main() that creates the QApplication and runs the slots. The include after it brings
// in the moc output, needed here because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestExplorerCommands)
#include "tst_explorer_commands.moc"
