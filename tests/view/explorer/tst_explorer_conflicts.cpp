// ctest-labels: gui;engine
// Name conflicts of every transfer the explorer starts, on the real engine with the files on
// disk: copy and move through the clipboard, a keyboard paste, a drop, an upload and a
// download, each answered Replace, Skip or Cancel, with the drop confirmation on and off.
// Every byte of every file that was not to be replaced must be as it was. Pastes that have
// nowhere to land (the items' own folder, a folder inside the item) change nothing and say
// so; a target not made yet is made.
#include "controller/provider/cut_copy_paste.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/settings_controller.h"
#include "model/file_table_model.h"
#include "model/preferences.h"
#include "support/explorer_tabs.h"
#include "support/window_state.h"
#include "util/fire_and_forget.h"
#include "util/json.h"
#include "view/components/dialog_overlay.h"
#include "view/explorer/explorer_actions.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_view.h"
#include "view/explorer/file_operation_prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace explorerTesting;

namespace
{

// Milliseconds. It is the upper bound for waits on jobs and files. The QTRY macros return as soon
// as their condition holds, so a high value costs time only in a test that fails.
constexpr int kDiskTimeout = 20000;

// The open dialog whose body holds a button of that name, on any window.
DialogOverlay *dialogWith(const char *button)
{
    // Dialogs are told apart by a button they hold: "replaceButton" or "skipButton" for the
    // conflict question, "okButton" for the drop confirmation. An overlay that has finished but is
    // not yet deleted is passed over, so `!dialogWith(...)` can be polled to learn that a dialog
    // has closed.
    for (QWidget *window : QApplication::topLevelWidgets())
        for (DialogOverlay *overlay : DialogOverlay::openOn(window))
            if (!overlay->isFinished() && overlay->findChild<QPushButton *>(QLatin1String(button)))
                return overlay;
    // Null is an ordinary result, since the callers poll until a dialog appears or goes away.
    // Check it before using the pointer.
    return nullptr;
}

} // namespace

// The tests share one path: write files below the disk folders of the remotes "box" and "cloud",
// list them in tabs, start a transfer through the ExplorerActions singleton, answer or read the
// dialog, wait until no job is followed, then compare the files on disk with a snapshot. The
// engine and its disk serve the whole run, so a test with several rows numbers its folders with a
// static counter and no row meets the files of an earlier one.
class TestExplorerConflicts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls these by name: initTestCase once before everything, init and cleanup around
    // each test function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a function with the one of the same name plus "_data", which supplies its
    // rows. Rename both together, or the QFETCH calls find no data.
    void aTransferAsksBeforeItReplaces_data();
    void aTransferAsksBeforeItReplaces();
    void theQuestionNamesTenAndCountsTheRest();
    void aCopyOntoItselfIsLeftOut();
    void aPasteIntoAFolderNotMadeYetMakesIt_data();
    void aPasteIntoAFolderNotMadeYetMakesIt();
    void aPasteThatCannotLandChangesNothingAndSaysSo_data();
    void aPasteThatCannotLandChangesNothingAndSaysSo();
    void anEntryOfTheOtherKindIsSkippedAndTold_data();
    void anEntryOfTheOtherKindIsSkippedAndTold();

private:
    // Declared before m_tabs and so destroyed after it: the directory of the settings file
    // outlives the tabs.
    QTemporaryDir m_prefsDir;
    ExplorerTabs m_tabs;
};

void TestExplorerConflicts::initTestCase()
{
    // This comes before the tabs start, so that the settings they use are kept in the temporary
    // directory.
    setPreferencesFile(m_prefsDir.filePath(QStringLiteral("Tarnwick.conf")));
    // A failure here makes Qt Test skip all the test functions, so they can count on a running
    // engine.
    QVERIFY2(m_tabs.start(), qPrintable(m_tabs.error()));
}

void TestExplorerConflicts::init()
{
    // Rows change the drop confirmation and the download folder. Clearing the preferences keeps
    // one row's settings out of the next.
    preferences().clear();
    resetWindowState();
}

void TestExplorerConflicts::cleanup()
{
    // A failed check returns from the test at once and may leave its dialog open, and cleanup
    // still runs then. The loop searches afresh after each dismissal and ends because a dismissed
    // overlay no longer turns up in dialogWith().
    for (DialogOverlay *overlay = dialogWith("cancelButton"); overlay; overlay = dialogWith("cancelButton"))
        overlay->dismiss();
    // The tabs close after the dialogs, so each overlay is dismissed while its window is still
    // there.
    m_tabs.closeAll();
}

void TestExplorerConflicts::aTransferAsksBeforeItReplaces_data()
{
    QTest::addColumn<QString>("how"); // copy, move, key paste, drop, upload, download
    QTest::addColumn<QString>("answer"); // replace, skip, cancel (a button), escape, outside
    QTest::addColumn<bool>("confirm"); // the setting "Confirm drag and drop"
    // Six ways, five answers and two settings give 60 rows, named like "drop, skip, confirmation
    // on". The words used here are compared literally in the test, and "replace", "skip" and
    // "cancel" also become button names there.
    for (const char *how : { "copy", "move", "key paste", "drop", "upload", "download" })
        for (const char *answer : { "replace", "skip", "cancel", "escape", "outside" })
            for (const bool confirm : { false, true })
                QTest::addRow("%s, %s, confirmation %s", how, answer, confirm ? "on" : "off")
                    << QString::fromLatin1(how) << QString::fromLatin1(answer) << confirm;
}

void TestExplorerConflicts::aTransferAsksBeforeItReplaces()
{
    QFETCH(QString, how);
    QFETCH(QString, answer);
    QFETCH(bool, confirm);
    // Static, so it counts on across the rows: the first row run uses src1 and dst1, the second
    // src2 and dst2. It is raised in the first statement only, and the second reuses the value.
    static int round = 0;
    const QString sourceFolder = QStringLiteral("src%1").arg(++round);
    const QString targetFolder = QStringLiteral("dst%1").arg(round);
    const bool download = how == QLatin1String("download");
    const bool upload = how == QLatin1String("upload");
    const bool moves = how == QLatin1String("move");
    // An upload reads from a plain local folder and a download writes to one. In the other cases
    // both ends are folders on the disks behind the two remotes.
    const QString sourceRoot = upload ? m_tabs.engine().dataDir() + QStringLiteral("/local/") + sourceFolder
                                      : m_tabs.diskPath(QStringLiteral("box"), sourceFolder);
    const QString targetRoot = download ? m_tabs.engine().dataDir() + QStringLiteral("/downloads/") + targetFolder
                                        : m_tabs.diskPath(QStringLiteral("cloud"), targetFolder);
    // What arrives: a file of a name the target holds, a file it does not, and (but for an
    // upload, which takes files) a folder of a name it holds.
    writeFile(sourceRoot + QStringLiteral("/same.txt"), "the new same.txt");
    writeFile(sourceRoot + QStringLiteral("/fresh.txt"), "fresh");
    if (!upload) {
        writeFile(sourceRoot + QStringLiteral("/dir/inner.txt"), "the new inner.txt");
        writeFile(sourceRoot + QStringLiteral("/dir/only-new.txt"), "only new");
    }
    // What is there: an edited same.txt, a folder of the same name with its own files, and a
    // file nothing touches.
    writeFile(targetRoot + QStringLiteral("/same.txt"), "the old same.txt, edited by hand");
    // Old and new inner.txt are both 17 bytes long, so their size does not tell them apart; the
    // comparison of contents at the end does.
    writeFile(targetRoot + QStringLiteral("/dir/inner.txt"), "the old inner.txt");
    writeFile(targetRoot + QStringLiteral("/dir/only-old.txt"), "only old");
    writeFile(targetRoot + QStringLiteral("/bystander.txt"), "nobody's business");
    // Both snapshots map a relative path such as "dir/inner.txt" to the file's bytes. They are
    // taken before the transfer starts, and the expected results are built from them.
    const QMap<QString, QByteArray> sourceBefore = filesBelow(sourceRoot);
    const QMap<QString, QByteArray> targetBefore = filesBelow(targetRoot);
    settingsControllerProvider().updateConfirmDragAndDrop(confirm);
    // A download is given no target folder when it is started below; this setting is what points
    // it at the prepared one.
    settingsControllerProvider().updateDefaultDownloadFolder(download ? targetRoot : QString());
    if (upload) {
        // The file picker is replaced by one that answers with a fixed list, so no dialog waits
        // for a person. The list is captured by value because the picker runs only after this
        // block has ended. The replacement has to be in place before the upload starts.
        FileOperationPrompts prompts = windowFileOperationPrompts();
        const QStringList picked { sourceRoot + QStringLiteral("/same.txt"),
            sourceRoot + QStringLiteral("/fresh.txt") };
        prompts.pickFiles = [picked](QString, QString) -> QCoro::Task<QStringList> { co_return picked; };
        setWindowFileOperation(FileOperation(FileOperationEnvironment::ofProcess(prompts)));
    }

    ExplorerActions &actions = ExplorerActions::instance();
    // An upload needs no source tab and a download no target tab; the one not needed just shows
    // the root of its remote.
    ExplorerView *source = m_tabs.open(QStringLiteral("box"), upload ? QString() : sourceFolder, 0);
    ExplorerView *target = m_tabs.open(QStringLiteral("cloud"), download ? QString() : targetFolder, 1);
    ExplorerListView *from = source->listView();
    ExplorerListView *into = target->listView();
    // An upload takes its files from the picker, so the list stays empty. Otherwise two of the
    // three entries collide, same.txt and dir, and these are the two the question must name.
    const FileItemList items = upload
        ? FileItemList()
        : FileItemList { rowNamed(from, QStringLiteral("same.txt")), rowNamed(from, QStringLiteral("fresh.txt")),
              rowNamed(from, QStringLiteral("dir")) };
    if (how == QLatin1String("copy") || moves) {
        if (moves)
            actions.cut(items);
        else
            actions.copy(items);
        // The task cannot finish before the question is answered, and the answer comes from
        // further down in this function. It is therefore started without being waited for; waiting
        // here would never end.
        fireAndForget(actions.paste(into, into->currentFolder()), QStringLiteral("paste"));
    } else if (how == QLatin1String("key paste")) {
        actions.copy(items);
        // The keyboard path is given only the view, not a folder. Unlike the paste above, it is
        // subject to the drop confirmation.
        actions.pasteItems(*into);
    } else if (how == QLatin1String("drop")) {
        fireAndForget(actions.drop(into, ExplorerDrop { items, into->currentFolder() }), QStringLiteral("drop"));
    } else if (upload) {
        fireAndForget(actions.upload(into->currentFolder()), QStringLiteral("upload"));
    } else {
        fireAndForget(actions.download(items), QStringLiteral("download"));
    }

    // The drop confirmation comes first where it applies; its OK leads to the question.
    const bool confirmed = confirm && (how == QLatin1String("key paste") || how == QLatin1String("drop"));
    // With the setting on, a menu copy or move, an upload and a download still go straight to the
    // question. Only a key paste and a drop have an OK to press first.
    if (confirmed) {
        QTRY_VERIFY(dialogWith("okButton"));
        QTest::mouseClick(dialogWith("okButton")->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    }
    DialogOverlay *question = nullptr;
    // The single "=" is meant: each poll stores its result, and the wait ends when the pointer is
    // not null.
    QTRY_VERIFY_WITH_TIMEOUT(question = dialogWith("replaceButton"), 10000);
    const QString names = question->findChild<QLabel *>(QStringLiteral("conflictNames"))->text();
    // fresh.txt must not be named, as nothing in the target has that name. An upload brings no
    // folder, so its question has one line.
    QCOMPARE(names, upload ? QStringLiteral("same.txt") : QStringLiteral("same.txt\ndir (folder: will be merged)"));
    // Escape and a click outside have to act like Cancel. The point (3, 3) lies in the corner of
    // the overlay, clear of the dialog's box. The other answers are button names in short: "skip"
    // presses "skipButton".
    if (answer == QLatin1String("escape"))
        QTest::keyClick(question, Qt::Key_Escape);
    else if (answer == QLatin1String("outside"))
        QTest::mouseClick(question, Qt::LeftButton, {}, QPoint(3, 3));
    else
        QTest::mouseClick(question->findChild<QPushButton *>(answer.toLatin1() + "Button"), Qt::LeftButton);
    QTRY_VERIFY(!dialogWith("replaceButton"));
    // Every job started has ended.
    QTest::qWait(300);
    // The list is also empty before the first job is registered. Without the fixed pause above,
    // this check could pass too early and the files would be compared in the middle of a transfer.
    QTRY_VERIFY_WITH_TIMEOUT(jobStatusProvider().followedJobIds().isEmpty(), kDiskTimeout);

    QMap<QString, QByteArray> sourceAfter = filesBelow(sourceRoot);
    QMap<QString, QByteArray> targetAfter = filesBelow(targetRoot);
    QMap<QString, QByteArray> targetExpected = targetBefore;
    QMap<QString, QByteArray> sourceExpected = sourceBefore;
    // Cancel, Escape and a click outside share one expectation: both sides stay exactly as they
    // were, and even fresh.txt is not transferred.
    const bool cancelled = answer != QLatin1String("replace") && answer != QLatin1String("skip");
    if (!cancelled) {
        // What did not collide goes in either way.
        targetExpected.insert(QStringLiteral("fresh.txt"), "fresh");
        if (moves)
            sourceExpected.remove(QStringLiteral("fresh.txt"));
    }
    // With Skip, the folder counts as one colliding entry: dir/only-new.txt stays out of the
    // target although no file of that name is there. A skipped move therefore leaves same.txt and
    // both files of dir in the source, and only fresh.txt has gone.
    if (answer == QLatin1String("replace")) {
        targetExpected.insert(QStringLiteral("same.txt"), "the new same.txt");
        if (!upload) {
            // The folders merge: the old one keeps what the new one lacks.
            targetExpected.insert(QStringLiteral("dir/inner.txt"), "the new inner.txt");
            targetExpected.insert(QStringLiteral("dir/only-new.txt"), "only new");
        }
        // A move that replaces takes everything along, including the files merged into the old
        // folder, so none of the four source files is left.
        if (moves)
            sourceExpected.clear();
    }
    // Whole maps are compared, so a missing or an extra file fails the test just as a changed one
    // does.
    QCOMPARE(targetAfter, targetExpected);
    QCOMPARE(sourceAfter, sourceExpected);
}

void TestExplorerConflicts::theQuestionNamesTenAndCountsTheRest()
{
    QStringList names;
    for (int i = 0; i < 13; ++i) {
        // Two digits with a leading zero, f00.txt to f12.txt, make the order by name the same as
        // the order by number. The first ten are then f00.txt to f09.txt.
        names.append(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        writeFile(m_tabs.diskPath(QStringLiteral("box"), QStringLiteral("many/") + names.last()), "new");
        writeFile(m_tabs.diskPath(QStringLiteral("cloud"), QStringLiteral("many/") + names.last()), "old");
    }
    ExplorerView *source = m_tabs.open(QStringLiteral("box"), QStringLiteral("many"), 0);
    ExplorerView *target = m_tabs.open(QStringLiteral("cloud"), QStringLiteral("many"), 1);
    ExplorerActions &actions = ExplorerActions::instance();
    actions.copy(source->listView()->model()->entriesWithoutSyntheticRow());
    fireAndForget(actions.paste(target->listView(), target->listView()->currentFolder()), QStringLiteral("paste"));
    DialogOverlay *question = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(question = dialogWith("replaceButton"), 10000);
    QCOMPARE(question->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
        QStringLiteral("13 items already exist in many"));
    // 13 names less the 10 shown leave 3 for the last line.
    QCOMPARE(question->findChild<QLabel *>(QStringLiteral("conflictNames"))->text(),
        (names.mid(0, 10) + QStringList { QStringLiteral("and 3 more") }).join(QLatin1Char('\n')));
    // No folder is among the colliding items, so there is nothing to say about merging.
    QVERIFY(!question->findChild<QLabel *>(QStringLiteral("conflictMergeNote")));
    // Enter skips: it replaces nothing.
    QTest::keyClick(question, Qt::Key_Return);
    QTRY_VERIFY(!dialogWith("replaceButton"));
    QTest::qWait(500);
    QTRY_VERIFY_WITH_TIMEOUT(jobStatusProvider().followedJobIds().isEmpty(), kDiskTimeout);
    for (const QString &name : names)
        QCOMPARE(filesBelow(m_tabs.diskPath(QStringLiteral("cloud"), QStringLiteral("many"))).value(name),
            QByteArray("old"));
}

void TestExplorerConflicts::aCopyOntoItselfIsLeftOut()
{
    writeFile(m_tabs.diskPath(QStringLiteral("box"), QStringLiteral("self/one.txt")), "one");
    ExplorerView *view = m_tabs.open(QStringLiteral("box"), QStringLiteral("self"), 0);
    ExplorerListView *table = view->listView();
    ExplorerActions &actions = ExplorerActions::instance();
    // Cut and pasted back where it lies: nothing to ask, nothing moves, nothing is lost.
    actions.cut({ rowNamed(table, QStringLiteral("one.txt")) });
    fireAndForget(actions.paste(table, table->currentFolder()), QStringLiteral("paste"));
    // An absence cannot be polled for. The test gives a question one second to appear and then
    // checks that none did.
    QTest::qWait(1000);
    QVERIFY(!dialogWith("replaceButton"));
    QTRY_VERIFY_WITH_TIMEOUT(jobStatusProvider().followedJobIds().isEmpty(), kDiskTimeout);
    QCOMPARE(filesBelow(m_tabs.diskPath(QStringLiteral("box"), QStringLiteral("self"))),
        (QMap<QString, QByteArray> { { QStringLiteral("one.txt"), "one" } }));
}

void TestExplorerConflicts::aPasteIntoAFolderNotMadeYetMakesIt_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("copy") << false;
    QTest::newRow("move") << true;
}

void TestExplorerConflicts::aPasteIntoAFolderNotMadeYetMakesIt()
{
    QFETCH(bool, cut);
    static int round = 0;
    ++round;
    // A new remote whose folder nobody has made yet: its listing says "directory not found".
    const QString remote = QStringLiteral("fresh%1").arg(round);
    // Two levels are missing, "not-made-1" and "deep" in the first row, so making just the last
    // folder would not be enough.
    const QString where = m_tabs.engine().dataDir() + QStringLiteral("/not-made-%1/deep").arg(round);
    QVERIFY2(m_tabs.addRemote(remote, QStringLiteral("alias"), Json { { "remote", where.toStdString() } }, where),
        qPrintable(m_tabs.error()));
    const QString source = QStringLiteral("first%1").arg(round);
    writeFile(m_tabs.diskPath(QStringLiteral("box"), source + QStringLiteral("/one.txt")), "one");
    writeFile(m_tabs.diskPath(QStringLiteral("box"), source + QStringLiteral("/dir/inner.txt")), "inner");
    writeFile(m_tabs.diskPath(QStringLiteral("box"), source + QStringLiteral("/dir/sub/deeper.txt")), "deeper");
    writeFile(m_tabs.diskPath(QStringLiteral("box"), source + QStringLiteral("/two.txt")), "two");
    ExplorerListView *table = m_tabs.open(QStringLiteral("box"), source, 0)->listView();
    const FileItemList items { rowNamed(table, QStringLiteral("one.txt")), rowNamed(table, QStringLiteral("dir")),
        rowNamed(table, QStringLiteral("two.txt")) };
    ExplorerActions &actions = ExplorerActions::instance();
    if (cut)
        actions.cut(items);
    else
        actions.copy(items);
    // No tab shows the new remote, so the target folder is built by hand. The view passed to paste
    // is the source's own; the files must land in the folder given, not in the one the view lists.
    const FileItemPtr root = FileItem::create(QString(), true, QString(), QString(), QString(), QString(), -1, remote);
    fireAndForget(actions.paste(table, root), QStringLiteral("paste"));

    const QMap<QString, QByteArray> expected { { QStringLiteral("one.txt"), "one" },
        { QStringLiteral("two.txt"), "two" }, { QStringLiteral("dir/inner.txt"), "inner" },
        { QStringLiteral("dir/sub/deeper.txt"), "deeper" } };
    // The entries may arrive one after another, so the complete map is polled for. The wait for
    // the jobs follows because a move may still have source files to remove when the last copy has
    // arrived.
    QTRY_COMPARE_WITH_TIMEOUT(filesBelow(where), expected, kDiskTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(jobStatusProvider().followedJobIds().isEmpty(), kDiskTimeout);
    QVERIFY(!dialogWith("okButton"));
    // The expected paths are relative and so describe the source of a copy just as well. After a
    // move no file may be left there.
    const QMap<QString, QByteArray> left = cut ? QMap<QString, QByteArray>() : expected;
    QCOMPARE(filesBelow(m_tabs.diskPath(QStringLiteral("box"), source)), left);
}

void TestExplorerConflicts::aPasteThatCannotLandChangesNothingAndSaysSo_data()
{
    QTest::addColumn<QString>("listed"); // the folder the target tab shows, inside the round's
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("how"); // menu (on the listed folder), menu on row one.txt, key
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("message"); // "@": the round's folder
    // In the first round the message becomes "Already in own1, so left as they are: one.txt, d",
    // with the names in the order they were chosen.
    const QString there = QStringLiteral("Already in @, so left as they are: ");
    const QString itself = QStringLiteral("\"d\" cannot go into itself or into a folder inside it.");
    QTest::newRow("cut, pasted into the folder they lie in")
        << "" << QStringList { "one.txt", "d" } << true << "menu" << false << there + QStringLiteral("one.txt, d");
    QTest::newRow("copied, pasted onto its own row")
        << "" << QStringList { "one.txt" } << false << "menu on row" << false << there + QStringLiteral("one.txt");
    QTest::newRow("cut, keyboard paste, confirmation on")
        << "" << QStringList { "one.txt" } << true << "key" << true << there + QStringLiteral("one.txt");
    QTest::newRow("a folder cut into its own child, confirmation on")
        << "d/sub" << QStringList { "d" } << true << "key" << true << itself;
    QTest::newRow("a folder copied into its own child")
        << "d/sub" << QStringList { "d" } << false << "menu" << false << itself;
}

void TestExplorerConflicts::aPasteThatCannotLandChangesNothingAndSaysSo()
{
    QFETCH(QString, listed);
    QFETCH(QStringList, items);
    QFETCH(bool, cut);
    QFETCH(QString, how);
    QFETCH(bool, confirm);
    QFETCH(QString, message);
    static int round = 0;
    const QString folder = QStringLiteral("own%1").arg(++round);
    message.replace(QLatin1Char('@'), folder);
    const QString root = m_tabs.diskPath(QStringLiteral("box"), folder);
    writeFile(root + QStringLiteral("/one.txt"), "one");
    writeFile(root + QStringLiteral("/d/sub/two.txt"), "two");
    const QMap<QString, QByteArray> before = filesBelow(root);
    settingsControllerProvider().updateConfirmDragAndDrop(confirm);
    ExplorerListView *source = m_tabs.open(QStringLiteral("box"), folder, 0)->listView();
    // Both tabs show the same remote. An empty "listed" opens the same folder twice; "d/sub" opens
    // a folder inside the very item that is pasted.
    ExplorerListView *target
        = m_tabs.open(QStringLiteral("box"), listed.isEmpty() ? folder : folder + QLatin1Char('/') + listed, 1)
              ->listView();
    FileItemList chosen;
    for (const QString &name : std::as_const(items))
        chosen.append(rowNamed(source, name));
    ExplorerActions &actions = ExplorerActions::instance();
    if (cut)
        actions.cut(chosen);
    else
        actions.copy(chosen);
    // "menu on row" pastes onto the file one.txt itself. The message expected for it names the
    // folder the file lies in, so a file as target has to stand for its folder.
    if (how == QLatin1String("key"))
        actions.pasteItems(*target);
    else
        fireAndForget(
            actions.paste(target,
                how == QLatin1String("menu") ? target->currentFolder() : rowNamed(target, QStringLiteral("one.txt"))),
            QStringLiteral("paste"));

    // The reason, at once: no confirmation and no question first.
    DialogOverlay *overlay = nullptr;
    QTRY_VERIFY(overlay = actions.openDialog());
    QVERIFY(!overlay->findChild<QWidget *>(QStringLiteral("dropItemTable")));
    auto *shown = overlay->findChild<QLabel *>(QStringLiteral("alertMessage"));
    QVERIFY(shown);
    QCOMPARE(shown->text(), message);
    overlay->dismiss();
    // What was cut or copied is still there to be pasted elsewhere.
    QCOMPARE(CutCopyPaste::instance().items(), chosen);
    QCOMPARE(CutCopyPaste::instance().isCut(), cut);
    QTest::qWait(500);
    // Checked once, not polled: no job may have been started at all, so waiting for one to end
    // would hide the mistake.
    QVERIFY(jobStatusProvider().followedJobIds().isEmpty());
    QCOMPARE(filesBelow(root), before);
}

void TestExplorerConflicts::anEntryOfTheOtherKindIsSkippedAndTold_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("copy") << false;
    QTest::newRow("move") << true;
}

void TestExplorerConflicts::anEntryOfTheOtherKindIsSkippedAndTold()
{
    QFETCH(bool, cut);
    static int round = 0;
    const QString folder = QStringLiteral("kinds%1").arg(++round);
    const QString sourceRoot = m_tabs.diskPath(QStringLiteral("box"), folder);
    const QString targetRoot = m_tabs.diskPath(QStringLiteral("cloud"), folder);
    // A folder "notes" where a file "notes" lies, a file "data.txt" where a folder of that
    // name lies, and a file nothing collides with.
    writeFile(sourceRoot + QStringLiteral("/notes/inner.txt"), "inner");
    writeFile(sourceRoot + QStringLiteral("/data.txt"), "data");
    writeFile(sourceRoot + QStringLiteral("/fresh.txt"), "fresh");
    writeFile(targetRoot + QStringLiteral("/notes"), "the file notes");
    writeFile(targetRoot + QStringLiteral("/data.txt/kept.txt"), "kept");
    // In both roots the colliding names hold different kinds of entry. Everything in these
    // snapshots but the source's fresh.txt must survive, whether the paste copies or moves.
    const QMap<QString, QByteArray> sourceBefore = filesBelow(sourceRoot);
    const QMap<QString, QByteArray> targetBefore = filesBelow(targetRoot);
    ExplorerListView *from = m_tabs.open(QStringLiteral("box"), folder, 0)->listView();
    ExplorerListView *into = m_tabs.open(QStringLiteral("cloud"), folder, 1)->listView();
    const FileItemList items { rowNamed(from, QStringLiteral("notes")), rowNamed(from, QStringLiteral("data.txt")),
        rowNamed(from, QStringLiteral("fresh.txt")) };
    ExplorerActions &actions = ExplorerActions::instance();
    if (cut)
        actions.cut(items);
    else
        actions.copy(items);
    fireAndForget(actions.paste(into, into->currentFolder()), QStringLiteral("paste"));

    // The question names both as of the other kind and offers no Replace.
    DialogOverlay *question = nullptr;
    // The question is found by its Skip button, as this form of it has no Replace button to look
    // for.
    QTRY_VERIFY_WITH_TIMEOUT(question = dialogWith("skipButton"), 10000);
    QVERIFY(!question->findChild<QPushButton *>(QStringLiteral("replaceButton")));
    QCOMPARE(question->findChild<QLabel *>(QStringLiteral("conflictNames"))->text(),
        QStringLiteral("notes (a file is there: skipped)\ndata.txt (a folder is there: skipped)"));
    QVERIFY(question->findChild<QLabel *>(QStringLiteral("conflictKindNote")));
    QCOMPARE(question->findChild<QLabel *>(QStringLiteral("conflictQuestion"))->text(),
        QStringLiteral("Skip them and transfer only the rest, or cancel?"));
    QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("skipButton")), Qt::LeftButton);
    QTRY_VERIFY(!dialogWith("skipButton"));
    QTest::qWait(300);
    QTRY_VERIFY_WITH_TIMEOUT(jobStatusProvider().followedJobIds().isEmpty(), kDiskTimeout);

    // One file is added to the target, and a move takes the same one from the source. A cut
    // "notes" or "data.txt" missing from the source would be data lost, since neither reached the
    // target.
    QMap<QString, QByteArray> targetExpected = targetBefore;
    targetExpected.insert(QStringLiteral("fresh.txt"), "fresh");
    QMap<QString, QByteArray> sourceExpected = sourceBefore;
    if (cut)
        sourceExpected.remove(QStringLiteral("fresh.txt"));
    QCOMPARE(filesBelow(targetRoot), targetExpected);
    QCOMPARE(filesBelow(sourceRoot), sourceExpected);
}

// Provides main() with a QApplication, which the widgets need. The class is declared in this
// source file, so the moc output included below has to be compiled with it.
QTEST_MAIN(TestExplorerConflicts)
#include "tst_explorer_conflicts.moc"
