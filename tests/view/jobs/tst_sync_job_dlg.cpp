// ctest-labels: gui;engine
// The sync-job editor on a real engine and a real database file: its three forms, the
// direction rules, the pickers' paths, Save and Save to Jobs with the rows they store
// (also when a statement fails half-way), Run and Dry run.
#include "controller/fetch_remote_list.h"
#include "controller/job_runner.h"
#include "controller/provider/alert_notifier.h"
#include "controller/provider/job_state_log_notifier.h"
#include "controller/sync_items_info.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/history.h"
#include "model/preferences.h"
#include "model/settings_state.h"
#include "model/sync_options.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "support/sync_job_fixture.h"
#include "view/components/custom_buttons.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"
#include "view/jobs/filter_settings_page.h"
#include "view/jobs/step_indicator.h"
#include "view/jobs/sync_job_dlg.h"
#include "view/view_openers.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace syncFixture;

// Lets the enum travel in a QVariant, which addColumn and QFETCH need in buttonBarByForm.
Q_DECLARE_METATYPE(SyncJobDlgType)

namespace
{

// Builds the item that a picker hands back. The path is used for both the file path and the
// relative one, the name is its last section ("docs/x" gives "x", an empty path gives an empty
// name), and -1 stands where a folder has no size.
FileItemPtr folder(const QString &remote, const QString &path)
{
    return FileItem::create(path, true, QString(), QString(), path.section(QLatin1Char('/'), -1), path, -1, remote);
}

// The text of the innermost dialog's message, or "" when none is open over `window`.
QString shownMessage(QWidget *window)
{
    const QList<DialogOverlay *> open = DialogOverlay::openOn(window);
    if (open.isEmpty())
        return QString();
    // The label is looked up by object name, so a dialog without such a label also gives an empty
    // string. An empty result is therefore no proof that nothing is open.
    auto *label = open.last()->findChild<QLabel *>(QStringLiteral("alertMessage"));
    return label ? label->text() : QString();
}

// Filters all stored jobs by title and keeps the order of Job::getAll, which several tests index
// into. Children carry their parent's title, so a job with two extra destinations yields three
// rows. Each test stores under a title of its own, so rows of other tests don't disturb the
// counts.
QList<Job> jobsTitled(const QString &title)
{
    QList<Job> out;
    for (const Job &job : QCoro::waitFor(Job::getAll(Database::instance())))
        if (job.title.value() == title)
            out.append(job);
    return out;
}

} // namespace

// One engine and one database folder serve all the tests, while the window, the panes and the
// picker's answers are set up anew for each. Rows stored by one test may still be there in the
// next, so tests count jobs by title or against a number taken at their start.
class TestSyncJobDlg : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void buttonBarByForm_data();
    void buttonBarByForm();
    void seedsSourceFromPane();
    void directionRules();
    void pickedPaths();
    void jobNameAndNumberFields();
    void saveInAddFormStoresParentAndChildren();
    void doubleClickStoresOnce();
    void editReplacesChildrenAndMovesHistory();
    void editRemovingOneDestinationLeavesOne();
    void pressedButtonOutlivesItsPress_data();
    void pressedButtonOutlivesItsPress();
    void interruptedSaveLeavesJobUnchanged();
    void refusedInputStoresNothing();
    void limitTheEngineWouldRefuseStoresAndRunsNothing_data();
    void limitTheEngineWouldRefuseStoresAndRunsNothing();
    void runTheEngineRefusesKeepsTheEditorOpenWithTheReason();
    void filterTheEngineRefusesIsToldAtSave();
    void saveToJobsStoresChildThenParent();
    void runFromStandaloneStartsEveryDestination();
    void runThatFailsIsToldAfterTheEditorCloses_data();
    void runThatFailsIsToldAfterTheEditorCloses();
    void dryRunLeavesEditorOpen();

private:
    SyncJobDlg *open(SyncJobDlgType type, std::optional<Job> job = std::nullopt, std::function<void()> refresh = {},
        int tabIndex = 0);
    // A stored job with two extra destinations and one run of each child.
    Job storeJobWithTwoChildren(const QString &title);
    void goToStep(SyncJobDlg *dlg, int step);

    // Declared before the engine, so it is destroyed after it: members go in reverse order, and
    // the folder outlives the engine object.
    QTemporaryDir m_dir;
    RealEngine m_engine;
    std::unique_ptr<QWidget> m_window;
    // Becomes null once the overlay is deleted, so "!m_overlay" is how the tests see that the
    // editor has closed. Set by open(), and by hand in seedsSourceFromPane.
    QPointer<DialogOverlay> m_overlay;
    // Queued answers of the folder picker, one taken per opening. An empty queue acts as a picker
    // closed without a choice.
    QList<FileItemPtr> m_picks;
};

void TestSyncJobDlg::initTestCase()
{
    // Both paths are set before the engine starts and before the first query, so that settings and
    // rows land in the temporary folder.
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
    useDatabaseFolder(m_dir.path());
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
    // Comes last because it needs the engine to be started and selected.
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
}

void TestSyncJobDlg::init()
{
    // Comes before the panes are filled, so that what the previous test left in process-wide state
    // is dropped first and the setup below stays.
    resetProcessState();
    SyncItemsInfo &panes = SyncItemsInfo::instance();
    panes.localRoots = { QStringLiteral("/") };
    // The first two panes seed the editor: opened for tab 0 it takes "/:/home/ann" as source and
    // "nas:/backup" as destination, and for tab 1 the other way round. The paths have no leading
    // slash here; the editor adds it.
    panes.panels = { SyncInfo { QStringLiteral("/"), QStringLiteral("home/ann") },
        SyncInfo { QStringLiteral("nas:"), QStringLiteral("backup") }, SyncInfo {} };
    m_picks.clear();
    // Replaces the real picker with one that answers at once from m_picks. The lambda holds
    // `this`, which is why cleanup() takes it out again.
    SyncJobDlg::setFolderPickerForTesting([this](QWidget *, QString, QString) -> QCoro::Task<FileItemPtr> {
        co_return m_picks.isEmpty() ? FileItemPtr() : m_picks.takeFirst();
    });
    m_window = std::make_unique<QWidget>();
    m_window->resize(1240, 900);
    m_window->show();
    // The clicks and the isVisible() checks need a window that is really on screen: a child widget
    // counts as visible only when its parents are shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestSyncJobDlg::cleanup()
{
    SyncJobDlg::setFolderPickerForTesting({});
    m_window.reset();
}

// Opens the editor over the test window, keeps its overlay in m_overlay and waits up to five
// seconds for the dialog to become ready. Returns nullptr when nothing opened or it never got
// ready, so callers check the result before they use it.
SyncJobDlg *TestSyncJobDlg::open(
    SyncJobDlgType type, std::optional<Job> job, std::function<void()> refresh, int tabIndex)
{
    m_overlay = SyncJobDlg::show(m_window.get(), type, std::move(job), std::move(refresh), tabIndex);
    if (!m_overlay)
        return nullptr;
    auto *dlg = m_overlay->findChild<SyncJobDlg *>();
    if (!QTest::qWaitFor([dlg] { return dlg->isReady(); }, 5000))
        return nullptr;
    return dlg;
}

// Goes forward only, by real clicks on Next. From step 2, a call with 3 clicks once and a call
// with 1 does nothing. The loop ends because each click raises currentStep, so a page that refused
// to move on must not be crossed with it.
void TestSyncJobDlg::goToStep(SyncJobDlg *dlg, int step)
{
    while (dlg->state().currentStep < step)
        QTest::mouseClick(dlg->nextButton(), Qt::LeftButton);
}

// Stores the group in one go through SavedJobGroup, gives each child a run, then reads the parent
// back, so that the returned job carries its id and whatever store() filled in.
Job TestSyncJobDlg::storeJobWithTwoChildren(const QString &title)
{
    SavedJobGroup group;
    group.parent.title = title;
    group.parent.type = Job::kOneWaySync;
    // Dates long past, so that the edit test can tell a rewritten creation time from a kept one.
    group.parent.created = QStringLiteral("2020-01-01 00:00:00");
    group.parent.lastUpdated = QStringLiteral("2020-01-01 00:00:00");
    // Only the parent gets a last execution; the edit test checks that saving keeps it.
    group.parent.lastExecution = QStringLiteral("2020-01-02 00:00:00");
    group.parent.srcRemote = QStringLiteral("/");
    group.parent.srcPath = QStringLiteral("/home/ann");
    group.parent.dstRemote = QStringLiteral("nas");
    group.parent.dstPath = QStringLiteral("/backup");
    group.parent.configJson = QStringLiteral(
        "{\"source\":\"/\",\"sourcePath\":\"/home/ann\",\"target\":\"nas\",\"targetPath\":\"/backup\"}");
    group.parent.isChildJob = QStringLiteral("false");
    group.parent.connectionName = QStringLiteral("Test Engine");
    for (const char *path : { "/first", "/second" }) {
        // A copy of the parent, so title, source and config are the same. Only the destination,
        // the child flag and the missing last execution differ.
        Job child = group.parent;
        child.lastExecution.unset();
        child.dstRemote = QStringLiteral("usb");
        child.dstPath = QLatin1String(path);
        child.isChildJob = QStringLiteral("true");
        group.children.append(child);
        // Runs parallel to `children`, one entry each. Nothing here replaces an earlier row, so
        // there is no id whose history would have to move.
        group.previousChildIds.append(std::nullopt);
    }
    const SavedJobGroup::Ids ids = QCoro::waitFor(group.store(Database::instance()));
    // One run per child is enough to follow the history: after an edit the new child must have one
    // run and the old id none.
    for (qint64 childId : ids.childIds) {
        History run;
        run.jobId = childId;
        run.startTime = QStringLiteral("2024-05-01T09:30:00.000");
        run.status = QStringLiteral("completed");
        QCoro::waitFor(History::insert(Database::instance(), run));
    }
    return QCoro::waitFor(Job::get(Database::instance(), ids.parentId));
}

void TestSyncJobDlg::buttonBarByForm_data()
{
    QTest::addColumn<SyncJobDlgType>("type");
    QTest::newRow("add") << SyncJobDlgType::add;
    QTest::newRow("edit") << SyncJobDlgType::edit;
    QTest::newRow("standalone") << SyncJobDlgType::standalone;
}

// Walks each form through its three steps and checks which buttons it offers. Add and edit end in
// Save, standalone ends in Run and offers Save to Jobs on every step.
void TestSyncJobDlg::buttonBarByForm()
{
    QFETCH(SyncJobDlgType, type);
    const bool standalone = type == SyncJobDlgType::standalone;
    Job job;
    job.title = QStringLiteral("Shown");
    job.configJson = QStringLiteral("{}");
    // Only the edit form gets a job. This one was never stored, so it has no id and the form is
    // filled from memory.
    SyncJobDlg *dlg = open(type, type == SyncJobDlgType::edit ? std::optional<Job>(job) : std::nullopt);
    QVERIFY(dlg);
    QCOMPARE(dlg->jobNameField() != nullptr, !standalone);
    for (int step = 1; step <= 3; ++step) {
        goToStep(dlg, step);
        // Steps count from 1 and pages from 0: step 3 shows page 2.
        QCOMPARE(dlg->pages()->currentIndex(), step - 1);
        for (StepIndicator *indicator : dlg->stepIndicators())
            QCOMPARE(indicator->isCurrent(), indicator->step() == step);
        QCOMPARE(dlg->saveToJobsButton()->isVisible(), standalone);
        QVERIFY(dlg->dryRunButton()->isVisible());
        QCOMPARE(dlg->previousButton()->isEnabled(), step > 1);
        QCOMPARE(dlg->nextButton()->isVisible(), step < 3);
        QCOMPARE(dlg->saveButton()->isVisible(), step == 3 && !standalone);
        QCOMPARE(dlg->runButton()->isVisible(), step == 3 && standalone);
    }
    QCOMPARE(dlg->stepIndicators().first()->stepText(), QStringLiteral("Step 1"));
    // The loop left the dialog on step 3, so one click back lands on 2.
    QTest::mouseClick(dlg->previousButton(), Qt::LeftButton);
    QCOMPARE(dlg->state().currentStep, 2);
    // Cancel stores nothing.
    const int before = int(QCoro::waitFor(Job::getAll(Database::instance())).size());
    QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    // The overlay goes away some time after the click, so its deletion is waited for instead of
    // checked at once.
    QTRY_VERIFY(!m_overlay);
    QCOMPARE(int(QCoro::waitFor(Job::getAll(Database::instance())).size()), before);
}

// Checks that the pane the editor is opened from becomes the source and the other pane the
// destination.
void TestSyncJobDlg::seedsSourceFromPane()
{
    // The explorer's Sync of the second pane.
    viewOpeners::showSyncJobEditor(m_window.get(), 1);
    // The opener hands no overlay back, so it is waited for and picked up from the window, and
    // open() isn't used here.
    QTRY_COMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);
    m_overlay = DialogOverlay::openOn(m_window.get()).first();
    auto *dlg = m_overlay->findChild<SyncJobDlg *>();
    QVERIFY(dlg);
    QTRY_VERIFY(dlg->isReady());
    QCOMPARE(dlg->state().dlgType(), SyncJobDlgType::standalone);
    // Source first, then destination: swapped against what tab 0 gives, because pane 1 is the one
    // that was synced.
    QCOMPARE(dlg->storageRowTexts(), (QStringList { QStringLiteral("nas:/backup"), QStringLiteral("/:/home/ann") }));
    QVERIFY(dlg->state().jobNameController.startsWith(QStringLiteral("Job_")));
}

void TestSyncJobDlg::pressedButtonOutlivesItsPress_data()
{
    // The text holds the action and, as its last character, the index.
    QTest::addColumn<QString>("press"); // the button whose press rebuilds the page it sits on
    QTest::newRow("Remove of the first extra destination") << "remove 0";
    QTest::newRow("Remove of the last extra destination") << "remove 1";
    QTest::newRow("two-way") << "direction 1";
}

void TestSyncJobDlg::pressedButtonOutlivesItsPress()
{
    QFETCH(QString, press);
    // The row's name goes into the title, so the rows of this test don't mix in the shared
    // database.
    const Job stored = storeJobWithTwoChildren(QStringLiteral("Pressed ") + press);
    SyncJobDlg *dlg = open(SyncJobDlgType::edit, stored);
    QVERIFY(dlg);
    QAbstractButton *button = nullptr;
    if (press.startsWith(QLatin1String("remove"))) {
        // "remove 1" ends in '1', which gives the object name "removeDestination1". The press has
        // to go to the inner icon button, since that is the widget that receives the mouse.
        button
            = dlg->findChild<CustomIconTextButton *>(QStringLiteral("removeDestination") + press.back())->iconButton();
    } else {
        // Two-way needs a single destination.
        dlg->removeDestination(1);
        // Removed from the end: taking index 0 first would move the second destination to 0 and
        // leave no index 1.
        dlg->removeDestination(0);
        button = dlg->directionButton(1);
    }
    QVERIFY(button);
    // The button's own mouse release still runs after the page was rebuilt; the button it
    // runs on must still be there (a deleted one is a use after free, seen as a crash later).
    QPointer<QAbstractButton> pressed(button);
    // The events are delivered before mouseClick returns, so the check right after it sees the
    // state just after the release was handled.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY2(pressed, "the pressed button was deleted while its press was handled");
    // Once the event loop runs again the old button must really go, or each rebuild would leave
    // its old widgets behind.
    QTRY_VERIFY(!pressed);
    if (press.startsWith(QLatin1String("remove")))
        QCOMPARE(dlg->state().extraDestinations.size(), 1);
    else
        QCOMPARE(dlg->state().syncDirection, 1);
}

// Two-way and extra destinations exclude each other, checked from both sides; after that, what
// happens to the two options that only two-way shows.
void TestSyncJobDlg::directionRules()
{
    SyncJobDlg *dlg = open(SyncJobDlgType::add);
    QVERIFY(dlg);
    QVERIFY(dlg->directionButton(1)->isEnabled());
    m_picks = { folder(QStringLiteral("usb"), QStringLiteral("copy")) };
    QTest::mouseClick(dlg->addDestinationButton(), Qt::LeftButton);
    // Waited for, because the click starts a coroutine that asks the picker first and adds the
    // destination afterwards.
    QTRY_COMPARE(dlg->state().extraDestinations.size(), 1);
    QVERIFY(!dlg->directionButton(1)->isEnabled());
    dlg->removeDestination(0);
    QVERIFY(dlg->directionButton(1)->isEnabled());

    QTest::mouseClick(dlg->directionButton(1), Qt::LeftButton);
    QCOMPARE(dlg->state().syncDirection, 1);
    // The rule the other way round: with two-way chosen no further destination can be added.
    QVERIFY(!dlg->addDestinationButton()->isEnabled());
    goToStep(dlg, 2);
    QVERIFY(dlg->resyncBox() && dlg->forceBox());
    // Three boxes are ticked before the defaults are restored. Restoring must clear the checksum
    // option but leave resync and force as they are, so both sides of that rule show.
    QTest::mouseClick(dlg->resyncBox(), Qt::LeftButton);
    QTest::mouseClick(dlg->forceBox(), Qt::LeftButton);
    QTest::mouseClick(dlg->checkSumBox(), Qt::LeftButton);
    QTest::mouseClick(dlg->restoreDefaultButton(), Qt::LeftButton);
    QVERIFY(dlg->state().options.resync && dlg->state().options.force);
    QVERIFY(!dlg->state().options.checkSum);

    // One-way hides resync and force and keeps their values.
    QTest::mouseClick(dlg->previousButton(), Qt::LeftButton);
    QTest::mouseClick(dlg->directionButton(0), Qt::LeftButton);
    // On one-way the two boxes aren't merely hidden: the accessors return null, so code that uses
    // them has to check first.
    QVERIFY(!dlg->resyncBox() && !dlg->forceBox());
    QVERIFY(dlg->state().options.resync && dlg->state().options.force);
    QVERIFY(dlg->addDestinationButton()->isEnabled());
}

// Follows the picker's answer into the state for the source, the target and the extra
// destinations, including answers that must be ignored.
void TestSyncJobDlg::pickedPaths()
{
    SyncJobDlg *dlg = open(SyncJobDlgType::add);
    QVERIFY(dlg);
    m_picks = { folder(QStringLiteral("nas"), QStringLiteral("docs/x")) };
    QCoro::waitFor(dlg->selectSource());
    QCOMPARE(dlg->state().source, std::optional<QString>(QStringLiteral("nas")));
    // The pick says "docs/x"; the state holds it with a leading slash.
    QCOMPARE(dlg->state().sourcePathController, QStringLiteral("/docs/x"));
    // An empty path is the root of the remote and shows as "usb:/".
    m_picks = { folder(QStringLiteral("usb"), QString()) };
    QCoro::waitFor(dlg->selectTarget());
    QCOMPARE(dlg->storageRowTexts().at(1), QStringLiteral("usb:/"));

    // A picker closed, or OK without a remote, adds nothing.
    QCoro::waitFor(dlg->addDestination());
    // The call above found the queue empty and got a null item, as from a closed picker. This pick
    // has a path but no remote and must be ignored as well.
    m_picks = { folder(QString(), QStringLiteral("a")) };
    QCoro::waitFor(dlg->addDestination());
    QVERIFY(dlg->state().extraDestinations.isEmpty());

    // The first two picks are equal and both are kept: duplicates aren't merged. The third one
    // answers selectExtraDestination(1), which replaces the second entry, so "usb:/same" stays and
    // "drive:/other" takes the place of its twin.
    m_picks = { folder(QStringLiteral("usb"), QStringLiteral("same")),
        folder(QStringLiteral("usb"), QStringLiteral("same")),
        folder(QStringLiteral("drive"), QStringLiteral("other")) };
    QCoro::waitFor(dlg->addDestination());
    QCoro::waitFor(dlg->addDestination());
    QCoro::waitFor(dlg->selectExtraDestination(1));
    QCOMPARE(
        dlg->storageRowTexts().mid(2), (QStringList { QStringLiteral("usb:/same"), QStringLiteral("drive:/other") }));
}

// Checks what the name field lets through and how the arrows beside the number fields count.
void TestSyncJobDlg::jobNameAndNumberFields()
{
    SyncJobDlg *dlg = open(SyncJobDlgType::add);
    QVERIFY(dlg);
    QLineEdit *name = dlg->jobNameField();
    name->clear();
    // Typed key by key, so that each character passes the field's filter. The dot is dropped while
    // letters, the space and the brackets stay.
    QTest::keyClicks(name, QStringLiteral("a.b (x)"));
    QCOMPARE(dlg->state().jobNameController, QStringLiteral("ab (x)"));
    name->setText(QString(80, QLatin1Char('y')));
    // The key is typed in the middle on purpose. A field that made room by cutting the end would
    // also hold 80 characters, but with the z among them; the whole text must stay as it was.
    name->setCursorPosition(3);
    QTest::keyClicks(name, QStringLiteral("z"));
    QCOMPARE(name->text(), QString(80, QLatin1Char('y')));

    goToStep(dlg, 2);
    QLineEdit *transfers = dlg->numberField(NumberFieldError::Field::transfers);
    transfers->setText(QStringLiteral("64"));
    // The arrows are named by the position of their field: 0 is transfers and 3 is retries. One
    // press turns 64 into 65.
    QTest::mouseClick(dlg->findChild<QWidget *>(QStringLiteral("arrow_up_0")), Qt::LeftButton);
    QCOMPARE(dlg->state().transfersController, QStringLiteral("65"));
    QLineEdit *retries = dlg->numberField(NumberFieldError::Field::retries);
    // Retries may go below zero: one press down from 0 gives -1.
    retries->setText(QStringLiteral("0"));
    QTest::mouseClick(dlg->findChild<QWidget *>(QStringLiteral("arrow_down_3")), Qt::LeftButton);
    QCOMPARE(retries->text(), QStringLiteral("-1"));
    // An empty field has no number to count from, so the arrow leaves it empty and doesn't start
    // at 0.
    retries->clear();
    QTest::mouseClick(dlg->findChild<QWidget *>(QStringLiteral("arrow_down_3")), Qt::LeftButton);
    QCOMPARE(retries->text(), QString());
}

// The full way of a new job with two extra destinations: three rows that point at each other, one
// signal, one refresh and a closed editor.
void TestSyncJobDlg::saveInAddFormStoresParentAndChildren()
{
    int refreshed = 0;
    SyncJobDlg *dlg = open(SyncJobDlgType::add, std::nullopt, [&refreshed] { ++refreshed; });
    QVERIFY(dlg);
    dlg->jobNameField()->setText(QStringLiteral("Added"));
    // Each addDestination() call below takes one pick, so the first child goes to usb and the
    // second to drive.
    m_picks = { folder(QStringLiteral("usb"), QStringLiteral("one")),
        folder(QStringLiteral("drive"), QStringLiteral("two")) };
    QCoro::waitFor(dlg->addDestination());
    QCoro::waitFor(dlg->addDestination());
    goToStep(dlg, 3);
    QSignalSpy stored(dlg, &SyncJobDlg::stored);
    // One second is taken off, so that a stored time without fractions still isn't earlier. The
    // check further down compares texts, which works because the format runs from year to second.
    const QString before = AddJobState::timeText(QDateTime::currentDateTime().addSecs(-1));
    QTest::mouseClick(dlg->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(stored.size(), 1);
    QTRY_VERIFY(!m_overlay);
    QCOMPARE(refreshed, 1);

    // The signal carries the parent's id, not that of a child.
    const qint64 parentId = stored.first().first().toLongLong();
    const Job parent = QCoro::waitFor(Job::get(Database::instance(), parentId));
    const QList<Job> rows = jobsTitled(QStringLiteral("Added"));
    QCOMPARE(rows.size(), 3);
    // Collected in row order. The parent's list must name the same ids in the same order: children
    // 7 and 8 give "[7,8]".
    QList<qint64> childIds;
    for (const Job &row : rows)
        if (row.isChildJob.value() == QStringLiteral("true"))
            childIds.append(*row.id.value());
    QCOMPARE(childIds.size(), 2);
    QCOMPARE(parent.anotherAddTargetList.value(), QStringLiteral("[%1,%2]").arg(childIds[0]).arg(childIds[1]));
    QCOMPARE(parent.isChildJob.value(), std::optional<QString>(QStringLiteral("false")));
    // The pane calls the remote "nas:", the row stores it without the colon.
    QCOMPARE(parent.dstRemote.value(), std::optional<QString>(QStringLiteral("nas")));
    QCOMPARE(parent.connectionName.value(), std::optional<QString>(QStringLiteral("Test Engine")));
    QCOMPARE(parent.type.value(), std::optional<qint64>(Job::kOneWaySync));
    QVERIFY(!parent.lastExecution.value());
    QVERIFY(parent.created.value().value_or(QString()) >= before);
    // The second child belongs to the second pick. It points back to its parent by the id as text.
    const Job second = QCoro::waitFor(Job::get(Database::instance(), childIds[1]));
    QCOMPARE(second.parentId.value(), std::optional<QString>(QString::number(parentId)));
    QCOMPARE(second.dstRemote.value(), std::optional<QString>(QStringLiteral("drive")));
    QCOMPARE(second.dstPath.value(), std::optional<QString>(QStringLiteral("/two")));
    // Children carry the parent's config unchanged; their own destination is only in dstRemote and
    // dstPath.
    QCOMPARE(second.configJson.value(), parent.configJson.value());
    QVERIFY(!second.anotherAddTargetList.value());
}

// A save that is still running must keep out a second one, whether it comes from the button or
// from a direct call.
void TestSyncJobDlg::doubleClickStoresOnce()
{
    SyncJobDlg *dlg = open(SyncJobDlgType::add);
    QVERIFY(dlg);
    dlg->jobNameField()->setText(QStringLiteral("Twice"));
    goToStep(dlg, 3);
    QSignalSpy stored(dlg, &SyncJobDlg::stored);
    QTest::mouseClick(dlg->saveButton(), Qt::LeftButton);
    // Checked with no event loop in between: the dialog must be busy as soon as the click returns,
    // or a second click could slip in.
    QVERIFY(dlg->isBusy());
    QVERIFY(!dlg->saveButton()->isEnabled() && !dlg->dryRunButton()->isEnabled());
    QTest::mouseClick(dlg->saveButton(), Qt::LeftButton);
    // Goes round the disabled button, so here the dialog's own busy state has to stop the second
    // save.
    QCoro::waitFor(dlg->save());
    QTRY_VERIFY(!m_overlay);
    QCOMPARE(jobsTitled(QStringLiteral("Twice")).size(), 1);
}

// Saving an edit keeps the parent's row and id but replaces its children by new rows, and the runs
// of each old child have to follow to its successor.
void TestSyncJobDlg::editReplacesChildrenAndMovesHistory()
{
    const Job stored = storeJobWithTwoChildren(QStringLiteral("Edited"));
    // store() puts the parent first, so rows 1 and 2 are the children. Their ids are read before
    // the save, since the rows are gone afterwards.
    const QList<qint64> oldIds = { jobsTitled(QStringLiteral("Edited"))[1].id.value().value(),
        jobsTitled(QStringLiteral("Edited"))[2].id.value().value() };
    int refreshed = 0;
    SyncJobDlg *dlg = open(SyncJobDlgType::edit, stored, [&refreshed] { ++refreshed; });
    QVERIFY(dlg);
    QCOMPARE(dlg->state().extraDestinations.size(), 2);
    QCOMPARE(dlg->storageRowTexts(), (QStringList { "/:/home/ann", "nas:/backup", "usb:/first", "usb:/second" }));
    QVERIFY(!dlg->directionButton(1)->isEnabled());
    goToStep(dlg, 3);
    QSignalSpy storedSpy(dlg, &SyncJobDlg::stored);
    QTest::mouseClick(dlg->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(storedSpy.size(), 1);
    // The parent is updated in place, so the id told is the one it had before.
    QCOMPARE(storedSpy.first().first().toLongLong(), *stored.id.value());
    QCOMPARE(refreshed, 1);

    const QList<Job> rows = jobsTitled(QStringLiteral("Edited"));
    QCOMPARE(rows.size(), 3);
    const Job parent = QCoro::waitFor(Job::get(Database::instance(), *stored.id.value()));
    QList<qint64> newIds;
    for (const Job &row : rows)
        if (row.isChildJob.value() == QStringLiteral("true"))
            newIds.append(*row.id.value());
    QCOMPARE(newIds.size(), 2);
    // No old id may come back, or the history checks below couldn't tell moved runs from runs left
    // in place.
    for (qint64 id : newIds)
        QVERIFY(!oldIds.contains(id));
    QCOMPARE(parent.anotherAddTargetList.value(), QStringLiteral("[%1,%2]").arg(newIds[0]).arg(newIds[1]));
    // An edit sets the creation time anew, to the same value as the last update, while the last
    // execution is kept.
    QVERIFY(parent.created.value() != stored.created.value());
    QCOMPARE(parent.created.value(), parent.lastUpdated.value());
    QCOMPARE(parent.lastExecution.value(), stored.lastExecution.value());
    // Old and new children are compared by position: nothing may be left under the old id, exactly
    // one run must be under the new one, and the child must name the kept parent.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), oldIds[i])).size(), 0);
        QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), newIds[i])).size(), 1);
        QCOMPARE(QCoro::waitFor(Job::get(Database::instance(), newIds[i])).parentId.value(),
            std::optional<QString>(QString::number(*stored.id.value())));
    }
}

// After the first of two destinations is removed, the other one moves to index 0. Its history must
// move with it, and not be matched by the new position.
void TestSyncJobDlg::editRemovingOneDestinationLeavesOne()
{
    const Job stored = storeJobWithTwoChildren(QStringLiteral("Shrunk"));
    const qint64 secondOld = jobsTitled(QStringLiteral("Shrunk"))[2].id.value().value();
    SyncJobDlg *dlg = open(SyncJobDlgType::edit, stored);
    QVERIFY(dlg);
    QTest::mouseClick(
        dlg->findChild<CustomIconTextButton *>(QStringLiteral("removeDestination0"))->iconButton(), Qt::LeftButton);
    QCOMPARE(dlg->state().extraDestinations.size(), 1);
    // One extra destination is still one too many for two-way.
    QVERIFY(dlg->directionButton(1)->isEnabled() == false);
    QCoro::waitFor(dlg->save());
    QTRY_VERIFY(!m_overlay);
    const QList<Job> rows = jobsTitled(QStringLiteral("Shrunk"));
    QCOMPARE(rows.size(), 2);
    const Job child = rows[0].isChildJob.value() == QStringLiteral("true") ? rows[0] : rows[1];
    QCOMPARE(child.dstPath.value(), std::optional<QString>(QStringLiteral("/second")));
    // Exactly one run: the remaining child has kept its own and hasn't taken over that of the
    // removed one.
    QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), *child.id.value())).size(), 1);
    QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), secondOld)).size(), 0);
    QCOMPARE(QCoro::waitFor(Job::get(Database::instance(), *stored.id.value())).anotherAddTargetList.value(),
        QStringLiteral("[%1]").arg(*child.id.value()));
}

// Makes the last part of a save fail and checks that everything before it was rolled back and that
// the editor can still be used.
void TestSyncJobDlg::interruptedSaveLeavesJobUnchanged()
{
    const Job stored = storeJobWithTwoChildren(QStringLiteral("Interrupted"));
    // Copied before the edit: index 0 is the parent and index 1 the first child, whose history is
    // compared as well.
    const QList<Job> before = jobsTitled(QStringLiteral("Interrupted"));
    const QList<History> historyBefore
        = QCoro::waitFor(History::getHistoryOfJob(Database::instance(), *before[1].id.value()));
    SyncJobDlg *dlg = open(SyncJobDlgType::edit, stored);
    QVERIFY(dlg);
    m_picks = {};
    // Gives the save a real change to undo: without the rollback, one child would be missing
    // afterwards.
    dlg->removeDestination(1);
    // The parent's update fails after the children were deleted, inserted and their
    // history moved.
    const qint64 parentId = *stored.id.value();
    // A temporary trigger exists only on the connection that made it, so it has to be created
    // through the same Database object that the save uses. The conditions limit it to the parent's
    // row. ABORT undoes just the failing statement and leaves the transaction open, so the earlier
    // deletes and inserts vanish only if the save rolls back itself.
    QCoro::waitFor(Database::instance().run<void>([parentId](QSqlDatabase &db) {
        sql::execute(db,
            QStringLiteral("CREATE TEMP TRIGGER failing_parent_update BEFORE UPDATE ON job WHEN OLD.id = %1 "
                           "AND NEW.isChildJob = 'false' BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                .arg(parentId));
    }));
    QSignalSpy storedSpy(dlg, &SyncJobDlg::stored);
    QCoro::waitFor(dlg->save());
    // Dropped before the first check, because a failing check leaves the function at once and the
    // trigger would stay for the tests that follow.
    QCoro::waitFor(Database::instance().run<void>(
        [](QSqlDatabase &db) { sql::execute(db, QStringLiteral("DROP TRIGGER failing_parent_update")); }));

    // No signal, and an editor that is open, no longer busy and ready for another Save: a failure
    // must leave the user a way to try again.
    QCOMPARE(storedSpy.size(), 0);
    QVERIFY(m_overlay);
    QVERIFY(!dlg->isBusy());
    QVERIFY(dlg->saveButton()->isEnabled());
    QVERIFY2(shownMessage(m_window.get()).contains(QStringLiteral("injected failure")),
        qPrintable(shownMessage(m_window.get())));
    // The job values are compared whole, so children that were deleted and inserted again under
    // other ids would show.
    QCOMPARE(jobsTitled(QStringLiteral("Interrupted")), before);
    QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), *before[1].id.value())), historyBefore);
}

void TestSyncJobDlg::refusedInputStoresNothing()
{
    SyncJobDlg *dlg = open(SyncJobDlgType::add);
    QVERIFY(dlg);
    const int before = int(QCoro::waitFor(Job::getAll(Database::instance())).size());
    dlg->jobNameField()->clear();
    QCoro::waitFor(dlg->save());
    QCOMPARE(shownMessage(m_window.get()), QStringLiteral("Job name cannot be empty. Please enter a job name."));
    // The message lies over the editor. Dismissing the last overlay and waiting for a count of one
    // leaves just the editor, so the next message read is a new one.
    DialogOverlay::openOn(m_window.get()).last()->dismiss();
    QTRY_COMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);

    // A single space passes as a name: the refusal that follows is about the checkers and no
    // longer about the name.
    dlg->jobNameField()->setText(QStringLiteral(" "));
    goToStep(dlg, 2);
    // A fraction is refused and not rounded.
    dlg->numberField(NumberFieldError::Field::checkers)->setText(QStringLiteral("8.5"));
    QCoro::waitFor(dlg->save());
    QCOMPARE(shownMessage(m_window.get()), QStringLiteral("Number of equality checkers: Enter a whole number"));
    QVERIFY(m_overlay);
    QCOMPARE(int(QCoro::waitFor(Job::getAll(Database::instance())).size()), before);
}

void TestSyncJobDlg::limitTheEngineWouldRefuseStoresAndRunsNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // The whole message is compared, with the typed text quoted in it.
    QTest::addColumn<QString>("message");
    QTest::newRow("size") << "size"
                          << "abc"
                          << "The maximum size \"abc\" is no number of megabytes: use a number such as 100 or 1.5.";
    QTest::newRow("size left empty") << "size"
                                     << ""
                                     << "The maximum size \"\" is no number of megabytes: use a number such as 100 or "
                                        "1.5.";
    QTest::newRow("age") << "age"
                         << "3 weeks"
                         << "The maximum age \"3 weeks\" is not one the engine reads: use a duration such as 30d, "
                            "1.5d, 1w, 1M or 12h30m45s, or a date such as 2026-01-01.";
    QTest::newRow("depth") << "depth"
                           << "-2"
                           << "The maximum depth \"-2\" is no whole number.";
}

// Tries one bad limit on all three ways out of the editor: Save, Save to Jobs and Run. Each must
// show the same message, store no row and start nothing.
void TestSyncJobDlg::limitTheEngineWouldRefuseStoresAndRunsNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const int before = int(QCoro::waitFor(Job::getAll(Database::instance())).size());
    // Writes the limit straight into the state, so that the text reaches the check as it stands,
    // whatever the input fields would do to it.
    const auto setLimit = [&](SyncJobDlg *dlg) {
        SyncOptions &options = dlg->state().options;
        SyncOptions::Limit &limit = field == QLatin1String("size") ? options.maxSize
            : field == QLatin1String("age")                        ? options.maxAge
                                                                   : options.maxDepth;
        limit = { typed, true };
    };
    // Save.
    SyncJobDlg *dlg = open(SyncJobDlgType::add);
    QVERIFY(dlg);
    setLimit(dlg);
    QCoro::waitFor(dlg->save());
    QCOMPARE(shownMessage(m_window.get()), message);
    QVERIFY(m_overlay);
    QCOMPARE(int(QCoro::waitFor(Job::getAll(Database::instance())).size()), before);
    // Two overlays are open here, the message and the editor. Both are closed, so that the
    // standalone form starts on an empty window.
    for (DialogOverlay *overlay : DialogOverlay::openOn(m_window.get()))
        overlay->finish(false);
    QTRY_VERIFY(!m_overlay);

    // Save to Jobs and Run.
    QSignalSpy started(&jobRunner(), &JobRunner::runStarted);
    dlg = open(SyncJobDlgType::standalone);
    QVERIFY(dlg);
    setLimit(dlg);
    // Returns the overlay of the dialog that asks for a name; the storing begins only with its
    // Save button.
    QPointer<DialogOverlay> nameDialog = dlg->saveToJobs();
    QVERIFY(nameDialog);
    QTest::mouseClick(nameDialog->findChild<QPushButton *>(QStringLiteral("saveToJobsSave")), Qt::LeftButton);
    QTRY_COMPARE(shownMessage(m_window.get()), message);
    DialogOverlay::openOn(m_window.get()).last()->dismiss();
    // Only the editor is left after the message is dismissed, so the name dialog had closed before
    // the refusal was shown.
    QTRY_COMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);
    QCoro::waitFor(dlg->run());
    QCOMPARE(shownMessage(m_window.get()), message);
    QVERIFY(m_overlay);
    // A start that was merely delayed gets time to show up before the spy is read.
    QTest::qWait(100);
    QCOMPARE(started.size(), 0);
    QCOMPARE(int(QCoro::waitFor(Job::getAll(Database::instance())).size()), before);
}

// When the engine turns the start itself down, the editor stays open with the reason, so the rule
// can be corrected.
void TestSyncJobDlg::runTheEngineRefusesKeepsTheEditorOpenWithTheReason()
{
    const QString data = m_engine.dataDir();
    writeFile(data + QStringLiteral("/refused/src/a.txt"), 100);
    // The source comes without its leading slash and the destination with it.
    SyncItemsInfo::instance().panels = { SyncInfo { QStringLiteral("/"), data.mid(1) + QStringLiteral("/refused/src") },
        SyncInfo { QStringLiteral("/"), data + QStringLiteral("/refused/dst") }, SyncInfo {} };
    SyncJobDlg *dlg = open(SyncJobDlgType::standalone);
    QVERIFY(dlg);
    // An exclude rule the engine cannot read: it refuses the start.
    dlg->state().filterSettings.restoreRules({ QStringLiteral("{a") }, { QStringLiteral("{a") });
    QCoro::waitFor(dlg->run());
    const QString shown = shownMessage(m_window.get());
    QVERIFY2(shown.contains(QStringLiteral("mismatched '{' and '}' in glob")), qPrintable(shown));
    QVERIFY(!shown.contains(QStringLiteral("started.")));
    QVERIFY(m_overlay);
    QVERIFY(!dlg->isBusy());
    QVERIFY(filesUnder(data + QStringLiteral("/refused/dst")).isEmpty());
}

// A broken filter must come to light when the job is saved, not at its first run; a readable one
// with the same kind of bracket is stored.
void TestSyncJobDlg::filterTheEngineRefusesIsToldAtSave()
{
    const int before = int(QCoro::waitFor(Job::getAll(Database::instance())).size());
    SyncJobDlg *dlg = open(SyncJobDlgType::add);
    QVERIFY(dlg);
    dlg->state().jobNameController = QStringLiteral("bracket");
    dlg->state().filterSettings.restoreRules({ QStringLiteral("[") }, { QStringLiteral("[") });
    QCoro::waitFor(dlg->save());
    // The engine's own reason, and nothing stored.
    const QString shown = shownMessage(m_window.get());
    // Built with an empty reason, the localized message is reduced to its lead-in, which the shown
    // text must start with. The engine's own words are looked for separately, so the test doesn't
    // depend on how they are joined.
    QVERIFY2(shown.startsWith(localizationProvider().value()->filtersRefused(QString()))
            && shown.contains(QStringLiteral("mismatched '[' and ']' in glob")),
        qPrintable(shown));
    QVERIFY(m_overlay);
    QVERIFY(!dlg->isBusy());
    QCOMPARE(int(QCoro::waitFor(Job::getAll(Database::instance())).size()), before);
    for (DialogOverlay *overlay : DialogOverlay::openOn(m_window.get()))
        overlay->finish(false);
    QTRY_VERIFY(!m_overlay);

    // A rule it reads is stored.
    dlg = open(SyncJobDlgType::add);
    QVERIFY(dlg);
    dlg->state().jobNameController = QStringLiteral("brackets");
    // Here the bracket is closed, so it is a valid character class that matches a.txt and b.txt.
    dlg->state().filterSettings.restoreRules({ QStringLiteral("[ab].txt") }, { QStringLiteral("[ab].txt") });
    QCoro::waitFor(dlg->save());
    QTRY_VERIFY(!m_overlay);
    QCOMPARE(int(QCoro::waitFor(Job::getAll(Database::instance())).size()), before + 1);
}

// Save to Jobs on the standalone form asks for a name and then stores the same kind of group as
// the add form.
void TestSyncJobDlg::saveToJobsStoresChildThenParent()
{
    int refreshed = 0;
    SyncJobDlg *dlg = open(SyncJobDlgType::standalone, std::nullopt, [&refreshed] { ++refreshed; });
    QVERIFY(dlg);
    m_picks = { folder(QStringLiteral("usb"), QStringLiteral("copy")) };
    QCoro::waitFor(dlg->addDestination());
    QPointer<DialogOverlay> nameDialog = dlg->saveToJobs();
    QVERIFY(nameDialog);
    auto *field = nameDialog->findChild<QLineEdit *>(QStringLiteral("saveToJobsNameField"));
    field->clear();
    // The name dialog drops the dot too, so the job is looked up as "FromExplorer" below.
    QTest::keyClicks(field, QStringLiteral("From.Explorer"));
    QSignalSpy storedSpy(dlg, &SyncJobDlg::stored);
    QTest::mouseClick(nameDialog->findChild<QPushButton *>(QStringLiteral("saveToJobsSave")), Qt::LeftButton);
    QTRY_COMPARE(storedSpy.size(), 1);
    QTRY_VERIFY(!m_overlay);
    // Unlike Save in the add and edit forms, this way doesn't call the refresh callback.
    QCOMPARE(refreshed, 0);
    const QList<Job> rows = jobsTitled(QStringLiteral("FromExplorer"));
    QCOMPARE(rows.size(), 2);
    // The child is inserted first.
    QCOMPARE(rows[0].isChildJob.value(), std::optional<QString>(QStringLiteral("true")));
    // The rows point at each other: the child holds the parent's id as text, and the parent lists
    // the child's id in brackets.
    QCOMPARE(rows[0].parentId.value(), std::optional<QString>(rows[1].id.text()));
    QCOMPARE(rows[1].anotherAddTargetList.value(), QStringLiteral("[%1]").arg(rows[0].id.text()));
    QCOMPARE(rows[1].connectionName.value(), std::optional<QString>(QStringLiteral("Test Engine")));
}

// Run without a stored job: the target and each extra destination get a run of their own.
void TestSyncJobDlg::runFromStandaloneStartsEveryDestination()
{
    const QString data = m_engine.dataDir();
    for (int i = 0; i < 3; ++i)
        writeFile(data + QStringLiteral("/run/src/file_%1.txt").arg(i), 1000 + i);
    // Only the first destination exists beforehand; dst2 and dst3 have to come into being through
    // the runs.
    QVERIFY(QDir().mkpath(data + QStringLiteral("/run/dst1")));
    SyncItemsInfo::instance().panels = { SyncInfo { QStringLiteral("/"), data.mid(1) + QStringLiteral("/run/src") },
        SyncInfo { QStringLiteral("/"), data + QStringLiteral("/run/dst1") }, SyncInfo {} };
    SyncJobDlg *dlg = open(SyncJobDlgType::standalone);
    QVERIFY(dlg);
    m_picks = { folder(QStringLiteral("/"), data.mid(1) + QStringLiteral("/run/dst2")),
        folder(QStringLiteral("/"), data.mid(1) + QStringLiteral("/run/dst3")) };
    QCoro::waitFor(dlg->addDestination());
    QCoro::waitFor(dlg->addDestination());
    goToStep(dlg, 3);
    // Both spies are set up before the click, so that no early start is missed.
    QSignalSpy started(&jobRunner(), &JobRunner::runStarted);
    QSignalSpy finished(&jobRunner(), &JobRunner::runFinished);
    QTest::mouseClick(dlg->runButton(), Qt::LeftButton);
    QTRY_VERIFY(!m_overlay);
    // One target and two extra destinations make three runs.
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 3, 20000);
    for (const QList<QVariant> &run : std::as_const(started))
        QCOMPARE(run.first().toLongLong(), -1);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 30000);
    const QStringList expected = filesUnder(data + QStringLiteral("/run/src"));
    for (const char *dst : { "/run/dst1", "/run/dst2", "/run/dst3" })
        QCOMPARE(filesUnder(data + QLatin1String(dst)), expected);
}

void TestSyncJobDlg::runThatFailsIsToldAfterTheEditorCloses_data()
{
    QTest::addColumn<QString>("destination"); // under run-failed/
    QTest::addColumn<QString>("reason"); // a part of the engine's words
    QTest::newRow("overlapping folders") << "src/inner"
                                         << "overlapping";
    // Nobody can write there, root neither: a folder under a plain file.
    QTest::newRow("a destination that cannot be written") << "blocker/dst"
                                                          << "not a directory";
}

// Here the engine accepts the start and the run fails later, when the editor is already gone. The
// reason must then appear over the window and in the log.
void TestSyncJobDlg::runThatFailsIsToldAfterTheEditorCloses()
{
    QFETCH(QString, destination);
    QFETCH(QString, reason);
    const QString data = m_engine.dataDir() + QStringLiteral("/run-failed");
    // The rows share this folder, so the remains of the row before are cleared away first.
    QDir(data).removeRecursively();
    writeFile(data + QStringLiteral("/src/a.txt"), 100);
    // A plain file where the second row needs a folder, so "blocker/dst" can't be created.
    writeFile(data + QStringLiteral("/blocker"), 10);
    SyncItemsInfo::instance().panels = { SyncInfo { QStringLiteral("/"), data.mid(1) + QStringLiteral("/src") },
        SyncInfo { QStringLiteral("/"), data + QLatin1Char('/') + destination }, SyncInfo {} };
    // An old alert is cleared before the window begins to watch, so that the label found below
    // belongs to this run.
    globalAlertProvider().clearAlert();
    watchGlobalAlert(m_window.get());
    SyncJobDlg *dlg = open(SyncJobDlgType::standalone);
    QVERIFY(dlg);
    goToStep(dlg, 3);
    QTest::mouseClick(dlg->runButton(), Qt::LeftButton);
    // The engine took the start and the editor closed; the failure is told over the window,
    // with the destination and the engine's reason.
    QTRY_VERIFY(!m_overlay);
    QLabel *told = nullptr;
    // The condition is evaluated again and again and assigns on each try, so `told` holds the
    // label once the wait succeeds.
    QTRY_VERIFY_WITH_TIMEOUT((told = m_window->findChild<QLabel *>(QStringLiteral("richText"))), 30000);
    // The label holds rich text, so the expected words are compared in their HTML-escaped form.
    // The engine's reason is matched without regard to case.
    const QString failed
        = localizationProvider().value()->runFailedFor(data + QLatin1Char('/') + destination, QString());
    QVERIFY2(told->text().contains(failed.toHtmlEscaped()) && told->text().contains(reason, Qt::CaseInsensitive),
        qPrintable(told->text()));
    // And the Log's newest row says it failed.
    QVERIFY(!jobStateLogProvider().value().isEmpty());
    // The newest entry stands first in the log.
    QCOMPARE(jobStateLogProvider().value().first().operationStatus, OperationStatus::failed);
    for (DialogOverlay *overlay : DialogOverlay::openOn(m_window.get()))
        overlay->finish(false);
}

// A dry run reports what would happen, copies nothing and gives the editor back as it was.
void TestSyncJobDlg::dryRunLeavesEditorOpen()
{
    const QString data = m_engine.dataDir();
    writeFile(data + QStringLiteral("/dry/src/a.txt"), 2000);
    QVERIFY(QDir().mkpath(data + QStringLiteral("/dry/dst")));
    SyncItemsInfo::instance().panels = { SyncInfo { QStringLiteral("/"), data + QStringLiteral("/dry/src") },
        SyncInfo { QStringLiteral("/"), data + QStringLiteral("/dry/dst") }, SyncInfo {} };
    SyncJobDlg *dlg = open(SyncJobDlgType::add);
    QVERIFY(dlg);
    QSignalSpy finished(dlg, &SyncJobDlg::dryRunFinished);
    QTest::mouseClick(dlg->dryRunButton(), Qt::LeftButton);
    // Read right after the click: while the dry run is going, neither Run nor Save may be started
    // beside it.
    QVERIFY(!dlg->runButton()->isEnabled() && !dlg->saveButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QVERIFY(m_overlay);
    // The report lies over the editor, which stays open with its values.
    const QList<DialogOverlay *> open = DialogOverlay::openOn(m_window.get());
    QCOMPARE(open.size(), 2);
    // The editor is the lower overlay and the same one as before the dry run, not one opened anew.
    QCOMPARE(open.first(), m_overlay.data());
    QVERIFY(dlg->saveButton()->isEnabled() || !dlg->saveButton()->isVisible());
    QVERIFY(dlg->dryRunButton()->isEnabled());
    // The source file is there and the run has finished, so an empty destination shows that
    // nothing was written.
    QVERIFY(filesUnder(data + QStringLiteral("/dry/dst")).isEmpty());
}

// Makes a main() with a QApplication, which the widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSyncJobDlg)
#include "tst_sync_job_dlg.moc"
