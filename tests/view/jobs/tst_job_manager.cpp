// ctest-labels: gui;engine
// The job manager over a real job database file and Debian's real engine on local
// folders: the rows of the selected connection, expanding a parent, duplicating and
// deleting jobs as stored, the run button's running check (also for a child's run), the
// engine's resync question of a bidirectional job (never the history's), and a forced re-run that starts only once the
// engine has ended the old run.
#include "controller/api.h"
#include "controller/job_runner.h"
#include "controller/provider/alert_notifier.h"
#include "controller/provider/core_transferred_notifier.h"
#include "controller/provider/job_group_registry.h"
#include "controller/provider/job_stats_by_job_id_notifier.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/history.h"
#include "model/job.h"
#include "support/database_faults.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "support/sync_job_fixture.h"
#include "util/engine_paths.h"
#include "util/json.h"
#include "util/launch_url.h"
#include "view/components/custom_buttons.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"
#include "view/jobs/dry_run_dialogs.h"
#include "view/jobs/job_history_dlg.h"
#include "view/jobs/job_list_model.h"
#include "view/jobs/job_list_table.h"
#include "view/jobs/job_manager.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using namespace syncFixture;

namespace
{

// The watcher made in init() polls the engine every 40 ms, so the Running and Run states appear
// well within the waits the tests allow. Fields not named here keep their defaults.
const JobWatchTiming kFast { .pollInterval = 40ms };
// The selected connection and the stored jobs are tied by this text alone: initTestCase() selects
// a connection of this name, and storeParent() writes it into a job unless told otherwise. A job
// with another name stays out of the list.
const QString kConnection = QStringLiteral("Test Engine");

// One recorded request to open the editor. No editor dialog appears in these tests; a test reads
// type and job to see what would have been opened, and calls refresh itself to play the part of an
// editor that has just saved.
struct EditorCall {
    SyncJobDlgType type;
    std::optional<Job> job;
    std::function<void()> refresh;
};

// The texts come through the model's index and display role, as a view would ask for them, from
// the top row down. A cell without data gives an empty string and so still takes its place in the
// list.
QStringList columnTexts(JobListModel *model, int column)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out.append(model->index(r, column).data().toString());
    return out;
}

// Gives the ids in the order shown, so one comparison checks membership, order and expansion
// together; children of a collapsed parent are absent. A job without an id becomes -1 instead of
// being skipped, which keeps the length equal to the row count.
QList<qint64> rowIds(JobListModel *model)
{
    QList<qint64> ids;
    for (const Job &job : model->rows())
        ids.append(job.id.valueOr(-1));
    return ids;
}

// Reads a time out of the engine's answer to job/status. An answer that is no object or lacks the
// key gives an invalid QDateTime, so a caller has to check isValid() before comparing. QDateTime
// holds milliseconds, so two events closer together than that can compare equal.
QDateTime engineTime(const Json &status, const char *key)
{
    if (!status.is_object() || !status.contains(key))
        return {};
    return QDateTime::fromString(QString::fromStdString(status[key].get<std::string>()), Qt::ISODateWithMs);
}

} // namespace

// Fixture that drives a real JobManager by mouse and keyboard and then checks the model, the
// database and the engine. The engine, the database folder and the selected connection are set up
// once and shared by the cases; the notifiers, watcher, runner and window are rebuilt in init()
// and torn down in cleanup(). environment() hands those same objects to the manager, so a run
// started directly on m_runner is also seen by the manager's button. Slots ending in _data supply
// the rows for the slot of the same name.
class TestJobManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rowsOfTheSelectedConnectionOnly();
    void withoutConnectionOnlyUnnamedJobs();
    void expandAndCollapseByTheChevron();
    void duplicateStoresTheCopies_data();
    void duplicateStoresTheCopies();
    void duplicateIgnoresASecondPress();
    void deleteRemovesChildrenAndHistory();
    void withoutSelectionTheActionsDoNothing();
    void addAndEditOpenTheEditor();
    void historyOfAChildRowShowsTheParentsTabs();
    void runButtonReadsRunningWhileAChildRuns();
    void finishedRunShowsItsLastExecutionKeepingTheSelection();
    void doubleClickOnRunStartsOnce();
    void dryRunReportsTheJobAndItsChild();
    void resyncQuestion_data();
    void resyncQuestion();
    void failedDestinationIsTold_data();
    void failedDestinationIsTold();
    void forcedRerunStartsAfterTheOldRunEnded();
    void sortsByCreatedWithChildrenUnderTheirParent();
    void unusableDatabaseIsToldAndLeftAsItIs();

private:
    // Plain concatenation, so nested names such as "src/a.txt" work as well. The folder belongs to
    // the engine's data directory, and nothing is created here: init() makes src, dst and dst2,
    // while dst3 exists just as text in stored jobs that are not run.
    QString dir(const QString &name) const { return m_engine.dataDir() + QLatin1Char('/') + name; }
    JobManagerEnvironment environment();
    JobManager *open();
    // A stored parent (one-way unless `type` says otherwise) of the test connection.
    Job storeParent(const QString &title, const QString &dst, qint64 type = Job::kOneWaySync,
        const QString &connection = kConnection, const QString &created = QStringLiteral("2024-05-01 10:00:00"));
    // Stores children for `parent` and lists them on it, in order.
    QList<Job> storeChildren(Job &parent, const QStringList &dsts);
    void select(JobManager *manager, qint64 jobId);
    void press(const char *button);
    QPushButton *find(const char *name) const;
    // The text of label `name` in the window; empty when there is none.
    QString label(const char *name) const;
    void dismissAll();
    static QList<Job> storedJobs();

    // Holds the database file shared by the cases, and the folder "broken" of the last one. It is
    // removed together with the fixture object.
    QTemporaryDir m_dbDir;
    RealEngine m_engine;
    // Shared by the watcher, which is built on it, and by the manager, which gets it through
    // environment().
    std::unique_ptr<JobStatsByJobIdNotifier> m_running;
    std::unique_ptr<CoreTransferredNotifier> m_completed;
    std::unique_ptr<JobStatusNotifier> m_watcher;
    std::unique_ptr<JobRunner> m_runner;
    // Parent of the overlays the manager and its dialogs live in. find() and label() search below
    // it, so a widget outside this window is not found.
    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<SettingsState> m_settings;
    // Filled by the openEditor callback and emptied in init(), so index 0 is the first request of
    // the current case. The stored refresh callbacks come from the manager and should be called
    // while it is still open.
    QList<EditorCall> m_editorCalls;
};

// Runs once, before the cases. The database folder is set before anything here touches
// Database::instance(), and the engine has to be up before a connection to it is selected.
void TestJobManager::initTestCase()
{
    useDatabaseFolder(m_dbDir.path());
    // A failed check in initTestCase() makes Qt Test skip the cases, so none of them runs without
    // an engine.
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    setSelectedConnection(m_engine.connection(kConnection));
    API::updateConnectionInfo();
    // The resync question's link must not open a browser on the test machine.
    setUrlLauncherForTesting([](const QUrl &) { return true; });
}

// Runs before each case, and before each data row of one. It leaves an empty store, empty src, dst
// and dst2 folders and an exposed window; the tests that count stored jobs or overlays rely on
// that start.
void TestJobManager::init()
{
    m_running = std::make_unique<JobStatsByJobIdNotifier>();
    m_completed = std::make_unique<CoreTransferredNotifier>();
    // Built on the two notifiers above, so they come first here and go last in cleanup().
    m_watcher = std::make_unique<JobStatusNotifier>(*m_running, *m_completed, kFast);
    m_settings = std::make_shared<SettingsState>();
    JobRunnerEnvironment runnerEnv;
    runnerEnv.database = &Database::instance();
    runnerEnv.watcher = m_watcher.get();
    // A callback and not a value: the runner gets whatever m_settings points to at the moment it
    // asks.
    runnerEnv.settings = [this] { return SettingsStatePtr(m_settings); };
    // The platform is fixed to "linux" with "/" as the only local root, so the path strings do not
    // depend on the connection's own data. The dry run in environment() uses the same rule, so
    // both name a folder alike.
    runnerEnv.fsString = [](const QString &remote, const QString &path) {
        return enginePaths::makeFsString(remote, path, QStringLiteral("linux"), { QStringLiteral("/") });
    };
    // Failures are told as the application tells them, over the window.
    runnerEnv.alert = &globalAlertProvider();
    m_runner = std::make_unique<JobRunner>(runnerEnv);
    // The alert provider belongs to the process and outlives a case, so an alert left by one case
    // would otherwise carry over into the next one.
    globalAlertProvider().clearAlert();
    m_editorCalls.clear();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1400, 800);
    m_window->show();
    // The tests click by position inside the table's viewport, and press() requires visible
    // buttons, so the window has to be on screen before a case starts.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // storedJobs() covers every connection and the children too, so this empties the whole store,
    // not just the rows the manager would show. The history is deleted by job id, one job at a
    // time.
    for (const Job &job : storedJobs()) {
        QCoro::waitFor(History::deleteAll(Database::instance(), *job.id.value()));
        QCoro::waitFor(Job::remove(Database::instance(), *job.id.value()));
    }
    // Files copied by one case must not make the next one pass, for example the check that
    // dst/a.txt exists after a run. A case that creates something outside these three folders has
    // to remove it itself, as failedDestinationIsTold() does with "blocker".
    for (const QString &name : { QStringLiteral("src"), QStringLiteral("dst"), QStringLiteral("dst2") }) {
        QDir(dir(name)).removeRecursively();
        QVERIFY(QDir().mkpath(dir(name)));
    }
}

// Qt Test calls this after a failed case as well, so it has to cope with runs that were left
// going.
void TestJobManager::cleanup()
{
    // The engine is shared, so the 200k limit set by two of the cases would slow the runs of the
    // later ones.
    m_engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "off" } });
    // Nothing of one case runs on into the next.
    for (const qint64 id : m_watcher->followedJobIds())
        m_engine.rc(QStringLiteral("job/stop"), Json { { "jobid", id } });
    // Stopping is only a request; the watcher learns of the end through its polling. The objects
    // below are destroyed once it follows nothing more.
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().isEmpty(), 20000);
    // Users go before what they use: the window with the manager in it, then the runner, which
    // holds a plain pointer to the watcher, then the watcher, and last the two notifiers it was
    // built on.
    m_window.reset();
    m_runner.reset();
    m_watcher.reset();
    m_completed.reset();
    m_running.reset();
}

// Begins with the application's own environment and replaces the parts a test has to control: the
// runner and notifiers of this case, the editor, the path rule of the dry run and the patience
// when stopping a run.
JobManagerEnvironment TestJobManager::environment()
{
    JobManagerEnvironment env = JobManagerEnvironment::ofProcess();
    env.runner = m_runner.get();
    env.running = m_running.get();
    env.completed = m_completed.get();
    // Takes the place of the editor dialog. As no overlay opens, the overlay counts in the tests
    // are not changed by Add or Edit.
    env.openEditor = [this](QWidget *, SyncJobDlgType type, std::optional<Job> job, std::function<void()> refresh) {
        m_editorCalls.append({ type, std::move(job), std::move(refresh) });
    };
    // The dry run itself is real and goes to the engine; just the way paths are written is set
    // here.
    env.dryRun = [](QWidget *context, std::optional<Job> job, QList<Job> children) {
        DryRunEnvironment dry;
        dry.fsString = [](const QString &remote, const QString &path) {
            return enginePaths::makeFsString(remote, path, QStringLiteral("linux"), { QStringLiteral("/") });
        };
        return dryRunSync(context, std::move(job), std::move(children), dry);
    };
    // Polling at 50 ms keeps the gap between the old run's end and the new start short. The 20 s
    // limit matches the time forcedRerunStartsAfterTheOldRunEnded() allows for the second start.
    env.stopWait = { .timeout = 20s, .pollInterval = 50ms };
    return env;
}

// Returns the manager once its first read is over, so the rows can be clicked straight away. Null
// means no overlay, no manager inside it, or a read still going after 10 s. The manager lives in
// the overlay: after dismissAll() the pointer must not be used, and the test calls open() again.
JobManager *TestJobManager::open()
{
    DialogOverlay *overlay = JobManager::show(m_window.get(), environment());
    if (!overlay)
        return nullptr;
    auto *manager = overlay->findChild<JobManager *>();
    if (manager && !QTest::qWaitFor([manager] { return !manager->state().isLoading; }, 10000))
        return nullptr;
    return manager;
}

// The source is always the src folder. Since created has the same default for each parent, jobs
// stored without an explicit date tie on it, and a date in the past differs from the one a fresh
// duplicate receives. The returned job carries the id the database assigned.
Job TestJobManager::storeParent(
    const QString &title, const QString &dst, qint64 type, const QString &connection, const QString &created)
{
    Job job = localJob(title, dir(QStringLiteral("src")), dst, SyncOptions {}, type);
    // An empty JSON list stands for a job without children; storeChildren() replaces it.
    job.anotherAddTargetList = QStringLiteral("[]");
    job.connectionName = connection;
    job.created = created;
    job.lastUpdated = created;
    job.id = QCoro::waitFor(Job::insert(Database::instance(), job));
    return job;
}

// A child starts as a copy of the parent, so it shares title, connection, source, options and
// dates, and differs in id, destination and the link to the parent. The shared title is why the
// duplicate tests count the children among the copies. The parent must already be stored; the new
// list is written both to the database and to the caller's object.
QList<Job> TestJobManager::storeChildren(Job &parent, const QStringList &dsts)
{
    QList<Job> children;
    QStringList ids;
    for (const QString &dst : dsts) {
        Job child = parent;
        // Without this the child would go into the insert with its parent's id.
        child.id.unset();
        child.dstPath = dst;
        child.anotherAddTargetList.unset();
        child.isChildJob = QStringLiteral("true");
        child.parentId = QString::number(*parent.id.value());
        child.id = QCoro::waitFor(Job::insert(Database::instance(), child));
        ids.append(QString::number(*child.id.value()));
        children.append(child);
    }
    // Children stored with the ids 5 and 6 give "[5,6]"; an empty dsts gives "[]", the same text
    // storeParent() wrote.
    parent.anotherAddTargetList = QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
    // Carries just the id and the list. The other fields stay unset and keep their stored values,
    // which the tests that later read the parent's title and destination depend on.
    Job update;
    update.id = *parent.id.value();
    update.anotherAddTargetList = *parent.anotherAddTargetList.value();
    QCoro::waitFor(Job::update(Database::instance(), update));
    return children;
}

// Reads the database itself and not the manager's model, so a test can tell what was stored from
// what is shown. Jobs of other connections and children are included.
QList<Job> TestJobManager::storedJobs()
{
    return QCoro::waitFor(Job::getAll(Database::instance()));
}

// Selects as a user would, with a click in the middle of the row. The last execution column is
// used because the expand and history columns hold buttons of their own. The job must have a row,
// so a child needs its parent expanded first. A failed check ends this helper but not the calling
// test, which goes on and is reported as failed.
void TestJobManager::select(JobManager *manager, qint64 jobId)
{
    JobListTable *table = manager->table();
    const int row = manager->model()->rowOf(jobId);
    QVERIFY(row >= 0);
    const QRect cell = table->visualRect(manager->model()->index(row, JobListModel::lastExecution));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

// Several dialogs may hold a button of the same name; the last match is taken. Null when there is
// none, which lets callers poll with QTRY_VERIFY until a dialog has opened or closed.
QPushButton *TestJobManager::find(const char *name) const
{
    const QList<QPushButton *> all = m_window->findChildren<QPushButton *>(QLatin1String(name));
    return all.isEmpty() ? nullptr : all.last();
}

// Waits until the button exists, is visible and is enabled, so it can directly follow the click
// that opens its dialog. A muted button counts as enabled and is clicked. Where a click on a
// disabled button is the point, as in doubleClickOnRunStartsOnce(), the test uses mouseClick
// itself.
void TestJobManager::press(const char *name)
{
    QPushButton *button = nullptr;
    QTRY_VERIFY((button = find(name)) && button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Takes the last match, like find(). A missing label reads as empty text instead of failing, so a
// check can poll for a message that has yet to appear.
QString TestJobManager::label(const char *name) const
{
    const QList<QLabel *> all = m_window->findChildren<QLabel *>(QLatin1String(name));
    return all.isEmpty() ? QString() : all.last()->text();
}

// Closes the overlays from the last opened to the first, so a dialog goes before the one it lies
// on. The manager's own overlay is among them. The loop walks a list taken beforehand, and the
// final check waits until the window really has none left.
void TestJobManager::dismissAll()
{
    QList<DialogOverlay *> open = DialogOverlay::openOn(m_window.get());
    for (int i = open.size() - 1; i >= 0; --i)
        open[i]->dismiss();
    QTRY_COMPARE(DialogOverlay::openOn(m_window.get()).size(), 0);
}

// Stores five parents and children but expects two rows: the child is hidden under its collapsed
// parent, "Elsewhere" has another connection and "Nameless" has none.
void TestJobManager::rowsOfTheSelectedConnectionOnly()
{
    Job mine = storeParent(QStringLiteral("Photos"), dir("dst"));
    storeChildren(mine, { dir("dst2") });
    storeParent(QStringLiteral("Elsewhere"), dir("dst"), Job::kOneWaySync, QStringLiteral("Office"));
    storeParent(QStringLiteral("Nameless"), dir("dst"), Job::kOneWaySync, QString());
    const Job second = storeParent(QStringLiteral("Music"), dir("dst2"), Job::kBidirectionalSync);

    JobManager *manager = open();
    QVERIFY(manager);
    QCOMPARE(rowIds(manager->model()), QList<qint64>({ *mine.id.value(), *second.id.value() }));
    QCOMPARE(columnTexts(manager->model(), JobListModel::jobName), QStringList({ "Photos", "Music" }));
    // An endpoint reads as remote, colon, path. The local remote is "/", so the folder /x/src
    // would show as "/:/x/src".
    QCOMPARE(
        columnTexts(manager->model(), JobListModel::source), QStringList({ "/:" + dir("src"), "/:" + dir("src") }));
    QCOMPARE(columnTexts(manager->model(), JobListModel::destination),
        QStringList({ "/:" + dir("dst"), "/:" + dir("dst2") }));
    QCOMPARE(columnTexts(manager->model(), JobListModel::created),
        QStringList({ "2024-05-01 10:00:00", "2024-05-01 10:00:00" }));
    QStringList headers;
    for (int c = 0; c < JobListModel::kColumns; ++c) {
        headers.append(manager->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        QCOMPARE(manager->table()->columnWidth(c), JobListModel::columnWidth(c));
    }
    QCOMPARE(
        headers, QStringList({ "", "Job Name", "Source", "Destination", "Last execution", "Created At", "History" }));
    QCOMPARE(manager->table()->rowHeight(0), JobListTable::kRowHeight);
    // The parent's icons: source, destination, then the child's destination.
    QCOMPARE(manager->model()->index(0, JobListModel::jobName).data(JobListModel::EndpointRemotesRole).toStringList(),
        QStringList({ "/", "/", "/" }));
}

// The counterpart of the previous case: with no connection selected, a job that names a connection
// is hidden and the one with an empty connection name is shown.
void TestJobManager::withoutConnectionOnlyUnnamedJobs()
{
    storeParent(QStringLiteral("Mine"), dir("dst"));
    const Job nameless = storeParent(QStringLiteral("Nameless"), dir("dst"), Job::kOneWaySync, QString());
    const std::optional<ConnectionInfo> selected = SelectedConnection::instance().value();
    // The selection is cleared for the first read alone and put back before the first check, so a
    // failing check cannot leave the later cases without a connection.
    setSelectedConnection(std::nullopt);
    JobManager *manager = open();
    setSelectedConnection(selected);
    QVERIFY(manager);
    QCOMPARE(rowIds(manager->model()), QList<qint64>({ *nameless.id.value() }));
}

// Follows the rows from two to four and back: parent and plain, then parent, its two children and
// plain, then the first two again. The children appear directly below their parent, before the
// next job.
void TestJobManager::expandAndCollapseByTheChevron()
{
    Job parent = storeParent(QStringLiteral("Photos"), dir("dst"));
    const QList<Job> children = storeChildren(parent, { dir("dst2"), dir("dst3") });
    const Job plain = storeParent(QStringLiteral("Plain"), dir("dst"));
    JobManager *manager = open();
    JobListModel *model = manager->model();
    auto stateOf = [model](int row) {
        return JobListModel::ExpandState(
            model->index(row, JobListModel::expand).data(JobListModel::ExpandStateRole).toInt());
    };
    // The state names what a click would do, not how the row stands: a collapsed parent reads
    // expand, an open one collapse, and a job without children none.
    QCOMPARE(stateOf(0), JobListModel::ExpandState::expand);
    QCOMPARE(stateOf(1), JobListModel::ExpandState::none);

    QTest::mouseClick(manager->table()->viewport(), Qt::LeftButton, {}, manager->table()->expandButtonRect(0).center());
    QCOMPARE(rowIds(model),
        QList<qint64>({ *parent.id.value(), *children[0].id.value(), *children[1].id.value(), *plain.id.value() }));
    QCOMPARE(stateOf(0), JobListModel::ExpandState::collapse);
    // A child row shows only its destination and dates.
    QCOMPARE(model->index(1, JobListModel::jobName).data().toString(), QString());
    QCOMPARE(model->index(1, JobListModel::source).data().toString(), QString());
    QCOMPARE(model->index(2, JobListModel::destination).data().toString(), "/:" + dir("dst3"));
    // Expanding selects nothing; a tap on a child row selects nothing either.
    QCOMPARE(manager->state().selectedJobId, -1);
    select(manager, *children[0].id.value());
    QCOMPARE(manager->state().selectedJobId, -1);
    select(manager, *parent.id.value());
    QCOMPARE(manager->state().selectedJobId, *parent.id.value());

    // A re-read (the editor's refresh) keeps the parent expanded and clears the selection.
    QSignalSpy read(manager, &JobManager::jobsRead);
    manager->refreshJobs();
    // The re-read is asynchronous. The spy was made before refreshJobs(), and the rows are checked
    // after the signal.
    QVERIFY(read.wait());
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(manager->state().selectedJobId, -1);

    QTest::mouseClick(manager->table()->viewport(), Qt::LeftButton, {}, manager->table()->expandButtonRect(0).center());
    QCOMPARE(rowIds(model), QList<qint64>({ *parent.id.value(), *plain.id.value() }));
}

// The rule for the copy's title: a number in brackets at the end is counted up, otherwise " (1)"
// is added, and a title already shown is passed over. "Backup" beside "Backup (1)" first tries
// "Backup (1)", finds it taken and ends at "Backup (2)". "Backup(2)" keeps its form without the
// space. The column shown lists the titles stored beside the original.
void TestJobManager::duplicateStoresTheCopies_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("children");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Backup") << "Backup" << QStringList {} << 0 << "Backup (1)";
    QTest::newRow("Backup beside Backup (1)") << "Backup" << QStringList { "Backup (1)" } << 2 << "Backup (2)";
    QTest::newRow("Backup (3)") << "Backup (3)" << QStringList {} << 1 << "Backup (4)";
    QTest::newRow("Backup (3) beside Backup (4)") << "Backup (3)" << QStringList { "Backup (4)" } << 0 << "Backup (5)";
    QTest::newRow("Backup(2)") << "Backup(2)" << QStringList {} << 0 << "Backup(3)";
}

// Duplicates through the button and then reads the copies from the database. The fields that
// describe the job must match the original, while ids, dates and the links between parent and
// children must be new.
void TestJobManager::duplicateStoresTheCopies()
{
    QFETCH(QString, title);
    QFETCH(QStringList, shown);
    QFETCH(int, children);
    QFETCH(QString, expected);
    Job original = storeParent(title, dir("dst"));
    QStringList dsts;
    // The first child gets dst2, the second dst3, as dst is the parent's own destination.
    for (int i = 0; i < children; ++i)
        dsts.append(dir(QStringLiteral("dst%1").arg(i + 2)));
    const QList<Job> originalChildren = storeChildren(original, dsts);
    for (const QString &other : shown)
        storeParent(other, dir("dst"));
    // A job of another connection with the candidate title does not count.
    storeParent(expected, dir("dst"), Job::kOneWaySync, QStringLiteral("Office"));
    // Gives the original a past run, so the check near the end can show that the copy has none.
    History run;
    run.jobId = *original.id.value();
    run.status = QStringLiteral("completed");
    QCoro::waitFor(History::insert(Database::instance(), run));

    JobManager *manager = open();
    select(manager, *original.id.value());
    QSignalSpy read(manager, &JobManager::jobsRead);
    press("duplicateButton");
    QVERIFY(read.wait(10000));
    QCOMPARE(manager->state().selectedJobId, -1);

    QList<Job> copies;
    // Children carry the parent's title, so the title finds the whole copied family. The
    // connection has to be compared too, because the job of "Office" was stored with the very same
    // title.
    for (const Job &job : storedJobs())
        if (job.title.value() == expected && job.connectionName.value() == kConnection)
            copies.append(job);
    QCOMPARE(copies.size(), children + 1);
    // The children are stored first, then the parent that lists them in order.
    const Job &parent = copies.last();
    QCOMPARE(parent.isChildJob.value(), QStringLiteral("false"));
    QStringList childIds;
    // With two children the copies are child, child, parent. Each child must point to the new
    // parent's id and not to the original's, and sit at the same place as its source child, which
    // the destination shows.
    for (int i = 0; i < children; ++i) {
        const Job &copy = copies[i];
        childIds.append(QString::number(*copy.id.value()));
        QCOMPARE(copy.isChildJob.value(), QStringLiteral("true"));
        QCOMPARE(copy.parentId.value(), QString::number(*parent.id.value()));
        QCOMPARE(copy.dstPath.value(), originalChildren[i].dstPath.value());
        QCOMPARE(copy.configJson.value(), originalChildren[i].configJson.value());
        QCOMPARE(copy.lastExecution.value(), QString());
    }
    // The list must name the new children. Had it been copied as it stood, it would still hold the
    // ids of the original's children.
    QCOMPARE(
        parent.anotherAddTargetList.value(), QLatin1Char('[') + childIds.join(QLatin1Char(',')) + QLatin1Char(']'));
    QCOMPARE(parent.dstPath.value(), original.dstPath.value());
    QCOMPARE(parent.configJson.value(), original.configJson.value());
    QCOMPARE(parent.lastExecution.value(), QString());
    QVERIFY(!parent.parentId.value());
    // The original was stored with a date in 2024, so a copied date would be equal here. The copy
    // counts as created and last updated at the same moment.
    QVERIFY(parent.created.value() != original.created.value());
    QCOMPARE(parent.created.value(), parent.lastUpdated.value());
    // The run history stays with the original.
    QVERIFY(!QCoro::waitFor(History::getLatestHistoryOfJob(Database::instance(), *parent.id.value())).id.value());
    QVERIFY(manager->model()->rowOf(*parent.id.value()) >= 0);
}

// Four jobs with one history row each: a parent, its two children and an unrelated job. Deleting
// the parent must take three jobs and three rows with it and leave the fourth pair alone.
void TestJobManager::deleteRemovesChildrenAndHistory()
{
    Job doomed = storeParent(QStringLiteral("Old photos"), dir("dst"));
    const QList<Job> children = storeChildren(doomed, { dir("dst2"), dir("dst3") });
    const Job kept = storeParent(QStringLiteral("Kept"), dir("dst"));
    for (const Job &job : { doomed, children[0], children[1], kept }) {
        History run;
        run.jobId = *job.id.value();
        run.status = QStringLiteral("completed");
        QCoro::waitFor(History::insert(Database::instance(), run));
    }
    JobManager *manager = open();
    select(manager, *doomed.id.value());
    press("deleteButton");
    QCOMPARE(label("confirmDeleteTitle"), QStringLiteral("Confirm Delete"));
    QCOMPARE(label("confirmDeleteMessage"), QStringLiteral("Are you sure you want to delete Old photos?"));
    // Cancel keeps everything.
    press("confirmDeleteCancelButton");
    // The one overlay that remains is the manager's own; the question has closed.
    QTRY_COMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);
    QCOMPARE(storedJobs().size(), 4);

    press("deleteButton");
    // Made after the question has opened and before it is confirmed, so the signal it catches
    // belongs to the deletion.
    QSignalSpy read(manager, &JobManager::jobsRead);
    press("confirmDeleteButton");
    QVERIFY(read.wait(10000));
    QCOMPARE(rowIds(manager->model()), QList<qint64>({ *kept.id.value() }));
    QCOMPARE(storedJobs().size(), 1);
    for (const Job &job : { doomed, children[0], children[1] })
        QVERIFY(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), *job.id.value())).isEmpty());
    QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), *kept.id.value())).size(), 1);
}

// Two separate failures: a database that can be read but not written, and one whose content is
// damaged. In both the user must see the file's path and the database's own reason, and the stored
// data must stay as it was.
void TestJobManager::unusableDatabaseIsToldAndLeftAsItIs()
{
    const QString file = QDir(m_dbDir.path()).filePath(Database::kFileName);
    const Job kept = storeParent(QStringLiteral("Kept"), dir("dst"));
    History run;
    run.jobId = *kept.id.value();
    run.status = QStringLiteral("completed");
    QCoro::waitFor(History::insert(Database::instance(), run));

    // A Delete the database refuses: the user is told where and why, and nothing goes.
    JobManager *manager = open();
    QVERIFY(manager);
    select(manager, *kept.id.value());
    useDatabaseFolder(m_dbDir.path());
    {
        // Lives until the end of the block, so the checks that the job and its history are still
        // there are made while the file is still read-only. Deleting without rights must leave the
        // row in the list as well.
        databaseFaults::ReadOnlyFile readOnly(file);
        QVERIFY2(readOnly.error().isEmpty(), qPrintable(readOnly.error()));
        press("deleteButton");
        press("confirmDeleteButton");
        // The path is compared in the platform's own notation, since that is how the message shows
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(label("alertMessage").contains(QDir::toNativeSeparators(file)), 10000);
        QVERIFY2(label("alertMessage").contains(QStringLiteral("readonly")), qPrintable(label("alertMessage")));
        QCOMPARE(rowIds(manager->model()), QList<qint64>({ *kept.id.value() }));
        QCOMPARE(storedJobs().size(), 1);
        QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), *kept.id.value())).size(), 1);
        dismissAll();
        useDatabaseFolder(m_dbDir.path());
    }

    // A file whose pages are overwritten: opened, the manager says so instead of an empty
    // list, and leaves the file as it is.
    const QString broken = m_dbDir.filePath(QStringLiteral("broken"));
    QVERIFY(QDir().mkpath(broken));
    // Returns to the common folder however this case ends, including at a failed check. Without it
    // the next init() and its cases would work on the damaged file.
    const auto back = qScopeGuard([this] { useDatabaseFolder(m_dbDir.path()); });
    useDatabaseFolder(broken);
    storeParent(QStringLiteral("Lost?"), dir("dst"));
    useDatabaseFolder(broken);
    const QString brokenFile = QDir(broken).filePath(Database::kFileName);
    QVERIFY(databaseFaults::overwritePagesAfterTheFirst(brokenFile));
    QFile before(brokenFile);
    QVERIFY(before.open(QIODevice::ReadOnly));
    // Taken after the damage and before the manager opens, so the comparison at the end covers
    // just what the application does to the file.
    const QByteArray bytes = before.readAll();
    before.close();
    // Calls show() directly instead of open(), since the result awaited here is the alert and not
    // a finished list.
    DialogOverlay *overlay = JobManager::show(m_window.get(), environment());
    QVERIFY(overlay);
    QTRY_VERIFY_WITH_TIMEOUT(label("alertMessage").contains(QDir::toNativeSeparators(brokenFile)), 10000);
    QVERIFY2(label("alertMessage").contains(QStringLiteral("malformed")), qPrintable(label("alertMessage")));
    useDatabaseFolder(broken);
    QFile after(brokenFile);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
}

// Muted is not disabled: the click does reach the button, and it is the handler that has to ignore
// it. This is why the test asks for isMuted() and isEnabled() together.
void TestJobManager::withoutSelectionTheActionsDoNothing()
{
    storeParent(QStringLiteral("Photos"), dir("dst"));
    QVERIFY(open());
    for (const char *name : { "editJobButton", "duplicateButton", "deleteButton", "dryRunButton", "runButton" }) {
        auto *button = qobject_cast<CustomFilledButton *>(find(name));
        QVERIFY2(button && button->isMuted() && button->isEnabled(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QVERIFY(!qobject_cast<CustomFilledButton *>(find("addJobButton"))->isMuted());
    QCOMPARE(find("runButton")->text(), QStringLiteral("Run"));
    // Lets work queued by the clicks run first; otherwise the checks that nothing happened could
    // pass too early.
    QCoreApplication::processEvents();
    QCOMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);
    QVERIFY(m_editorCalls.isEmpty());
    QCOMPARE(storedJobs().size(), 1);
    QVERIFY(m_watcher->followedJobIds().isEmpty());
}

// Add must hand over no job and Edit the selected one. The second half calls the recorded refresh
// as an editor would after saving.
void TestJobManager::addAndEditOpenTheEditor()
{
    const Job job = storeParent(QStringLiteral("Photos"), dir("dst"));
    JobManager *manager = open();
    press("addJobButton");
    QCOMPARE(m_editorCalls.size(), 1);
    QCOMPARE(m_editorCalls[0].type, SyncJobDlgType::add);
    QVERIFY(!m_editorCalls[0].job);
    select(manager, *job.id.value());
    press("editJobButton");
    QCOMPARE(m_editorCalls.size(), 2);
    QCOMPARE(m_editorCalls[1].type, SyncJobDlgType::edit);
    QCOMPARE(m_editorCalls[1].job->id.value(), job.id.value());

    // The editor's refresh after a save: spinner, then the rows read again.
    storeParent(QStringLiteral("Saved by the editor"), dir("dst"));
    QSignalSpy read(manager, &JobManager::jobsRead);
    m_editorCalls[1].refresh();
    // The loading state is set at once, before control returns to the event loop, so it can be
    // checked without waiting. Page 0 of the stack is the spinner.
    QVERIFY(manager->state().isLoading);
    QCOMPARE(manager->findChild<QStackedWidget *>()->currentIndex(), 0);
    QVERIFY(read.wait());
    QCOMPARE(manager->model()->rowCount(), 2);
    QCOMPARE(manager->state().selectedJobId, -1);
}

// The tabs are the parent's destination followed by those of the children, whichever row the
// dialog was opened from; the row decides which tab is selected.
void TestJobManager::historyOfAChildRowShowsTheParentsTabs()
{
    Job parent = storeParent(QStringLiteral("Photos"), dir("dst"));
    const QList<Job> children = storeChildren(parent, { dir("dst2"), dir("dst3") });
    JobManager *manager = open();
    JobListTable *table = manager->table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->expandButtonRect(0).center());
    // After expanding, row 0 is the parent, row 1 the child for dst2 and row 2 the child for dst3,
    // so the dialog must open on tab 2.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->historyButtonRect(2).center());
    JobHistoryDlg *history = nullptr;
    QTRY_VERIFY((history = m_window->findChild<JobHistoryDlg *>()));
    QCOMPARE(history->tabLabels(), QStringList({ "/:" + dir("dst"), "/:" + dir("dst2"), "/:" + dir("dst3") }));
    QCOMPARE(history->selectedTabIndex(), 2);
    dismissAll();
    QTRY_VERIFY(!m_window->findChild<JobHistoryDlg *>());
    // dismissAll() has closed the manager along with the history, so the old pointer and its table
    // are gone.
    manager = open();
    QTest::mouseClick(
        manager->table()->viewport(), Qt::LeftButton, {}, manager->table()->historyButtonRect(0).center());
    QTRY_VERIFY((history = m_window->findChild<JobHistoryDlg *>()));
    QCOMPARE(history->selectedTabIndex(), 0);
    QCOMPARE(history->tabLabels().size(), 3);
}

// A parent counts as running when one of its children runs, even if the parent itself was not
// started.
void TestJobManager::runButtonReadsRunningWhileAChildRuns()
{
    // 8 MiB at the 200k limit set below takes about 40 s (8192 / 200), so the run is still going
    // while the selection is moved about.
    writeFile(dir("src/big.bin"), 8 * 1024 * 1024);
    Job parent = storeParent(QStringLiteral("Photos"), dir("dst"));
    const QList<Job> children = storeChildren(parent, { dir("dst2") });
    const Job other = storeParent(QStringLiteral("Other"), dir("dst"));
    JobManager *manager = open();
    select(manager, *parent.id.value());
    QCOMPARE(find("runButton")->text(), QStringLiteral("Run"));

    // Only the child runs, slowly.
    m_engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "200k" } });
    QSignalSpy started(m_runner.get(), &JobRunner::runStarted);
    // Started on the runner and not through the manager, because the manager's button would start
    // the parent too. The manager learns of it through the shared notifier.
    QVERIFY(m_runner->runSync(children[0]));
    QVERIFY(started.wait(10000));
    // The second argument of runStarted is the engine's job id, the number job/stop and job/status
    // ask for; it is not the id of the stored job.
    const qint64 engineJobId = started.first().at(1).toLongLong();
    QTRY_VERIFY_WITH_TIMEOUT(find("runButton")->text() == QStringLiteral("Running"), 10000);
    QVERIFY(manager->selectedJobIsRunning());

    // Another job is not running.
    select(manager, *other.id.value());
    QCOMPARE(find("runButton")->text(), QStringLiteral("Run"));
    select(manager, *parent.id.value());
    QCOMPARE(find("runButton")->text(), QStringLiteral("Running"));

    m_engine.rc(QStringLiteral("job/stop"), Json { { "jobid", engineJobId } });
    QTRY_VERIFY_WITH_TIMEOUT(find("runButton")->text() == QStringLiteral("Run"), 20000);
}

// A finished run fills in the last execution of its row. Unlike refreshJobs(), which clears the
// selection, this update must leave the job selected.
void TestJobManager::finishedRunShowsItsLastExecutionKeepingTheSelection()
{
    writeFile(dir("src/a.txt"), 1000);
    const Job job = storeParent(QStringLiteral("Docs"), dir("dst"));
    JobManager *manager = open();
    select(manager, *job.id.value());
    QSignalSpy finished(m_runner.get(), &JobRunner::runFinished);
    press("runButton");
    QTRY_COMPARE(label("alertTitle"), QStringLiteral("Job started"));
    QCOMPARE(label("alertMessage"), QStringLiteral("Job Docs started."));
    QVERIFY(finished.wait(20000));
    QVERIFY(QFile::exists(dir("dst/a.txt")));
    const int row = manager->model()->rowOf(*job.id.value());
    // The signal and the row's update are not tied to the same moment, so the cell is polled after
    // the run has ended.
    QTRY_VERIFY_WITH_TIMEOUT(
        !manager->model()->index(row, JobListModel::lastExecution).data().toString().isEmpty(), 10000);
    QCOMPARE(manager->state().selectedJobId, *job.id.value());
}

void TestJobManager::doubleClickOnRunStartsOnce()
{
    writeFile(dir("src/a.txt"), 1000);
    // With a child the start reads the store first, and a second click falls into that read.
    Job job = storeParent(QStringLiteral("Docs"), dir("dst"));
    storeChildren(job, { dir("dst2") });
    JobManager *manager = open();
    select(manager, *job.id.value());
    QSignalSpy started(m_runner.get(), &JobRunner::runStarted);
    QSignalSpy ended(manager, &JobManager::startEnded);
    QPushButton *run = find("runButton");
    // Clicked directly, as press() would wait for the button to be enabled again and the second
    // click would miss the moment under test. The first click must set isStarting() and disable
    // both run buttons before it returns.
    QTest::mouseClick(run, Qt::LeftButton);
    QVERIFY(manager->isStarting());
    QVERIFY(!run->isEnabled());
    QVERIFY(!find("dryRunButton")->isEnabled());
    QTest::mouseClick(run, Qt::LeftButton);
    QTRY_VERIFY(!ended.isEmpty());
    QVERIFY(run->isEnabled());
    QTRY_COMPARE(started.size(), 2); // the parent and its child
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->followedJobIds().isEmpty(), 20000);
    // One history row for the parent means one run of it. The number of starts is checked again
    // after the runs have ended, so a late second start would still be noticed.
    QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), *job.id.value())).size(), 1);
    QCOMPARE(started.size(), 2);
}

// One press must report each destination in its own block, the parent's first and the child's
// after it, while both run buttons are locked until startEnded.
void TestJobManager::dryRunReportsTheJobAndItsChild()
{
    writeFile(dir("src/a.txt"), 1000);
    Job job = storeParent(QStringLiteral("Docs"), dir("dst"));
    storeChildren(job, { dir("dst2") });
    JobManager *manager = open();
    select(manager, *job.id.value());
    QSignalSpy ended(manager, &JobManager::startEnded);
    press("dryRunButton");
    QVERIFY(!find("runButton")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
    const QList<QWidget *> blocks = m_window->findChildren<QWidget *>(QStringLiteral("dryRunBlock"));
    QCOMPARE(blocks.size(), 2);
    QStringList firstLines;
    for (QWidget *block : blocks)
        firstLines.append(block->findChildren<QLabel *>().first()->text());
    QCOMPARE(firstLines, QStringList({ "On the '" + dir("dst"), "On the '" + dir("dst2") }));
    // Nothing was copied.
    QVERIFY(!QFile::exists(dir("dst/a.txt")));
    QVERIFY(find("runButton")->isEnabled());
}

// A second duplication would not repeat the first title but take the next free one, so the test
// counts "Twice (1)" and also looks for "Twice (2)".
void TestJobManager::duplicateIgnoresASecondPress()
{
    Job original = storeParent(QStringLiteral("Twice"), dir("dst"));
    storeChildren(original, { dir("dst2") });
    JobManager *manager = open();
    select(manager, *original.id.value());
    QSignalSpy read(manager, &JobManager::jobsRead);
    press("duplicateButton");
    press("duplicateButton");
    QVERIFY(read.wait(10000));
    // Time for a second copy to be stored, should the second press have started one; the signal
    // above tells of one finished read alone.
    QTest::qWait(300);
    int copies = 0;
    for (const Job &job : storedJobs())
        if (job.title.value() == QStringLiteral("Twice (1)"))
            ++copies;
    QCOMPARE(copies, 2); // one parent and its one child
    for (const Job &job : storedJobs())
        QVERIFY(job.title.value() != QStringLiteral("Twice (2)"));
}

// Each row combines what the engine remembers of the pair with what the history says. The expected
// result follows from listings alone; latest varies to show that the history has no say. A key of
// 0 marks the rows where no question appears.
void TestJobManager::resyncQuestion_data()
{
    QTest::addColumn<bool>("listings"); // the engine holds the pair's listings
    QTest::addColumn<QString>("latest"); // the newest history row's status; "" for none
    QTest::addColumn<int>("key"); // the key that answers the engine's question
    // The history was deleted, the engine's listings stand: a normal run carries both
    // sides' changes, and nothing asks for a resync.
    QTest::newRow("history deleted: a normal run") << true << "" << 0;
    QTest::newRow("completed before: a normal run") << true << "completed" << 0;
    // The engine says it cannot find the listings: the resync is offered then, and neither
    // Enter nor Escape takes it.
    QTest::newRow("never synchronised: Enter leaves the files") << false << "" << int(Qt::Key_Return);
    QTest::newRow("never synchronised: Escape leaves the files") << false << "" << int(Qt::Key_Escape);
    QTest::newRow("failed before, listings lost: Enter") << false << "error" << int(Qt::Key_Return);
}

void TestJobManager::resyncQuestion()
{
    QFETCH(bool, listings);
    QFETCH(QString, latest);
    QFETCH(int, key);
    writeFile(dir("src/edited.txt"), 100);
    writeFile(dir("src/gone.txt"), 100);
    writeFile(dir("src/kept.txt"), 100);
    writeFile(dir("dst/right.txt"), 100);
    const Job job = storeParent(QStringLiteral("Both ways"), dir("dst"), Job::kBidirectionalSync);
    // The engine keeps the listings of every pair it synchronised in its cache folder.
    for (const QString &folder : { QStringLiteral("/bisync"), QStringLiteral("/rclone/bisync") })
        QDir(m_engine.cacheDir() + folder).removeRecursively();
    if (listings) {
        // Makes the listings by asking the engine directly, so no history row is written.
        // Afterwards both sides hold edited, gone, kept and right.
        const Json status = m_engine.rc(QStringLiteral("sync/bisync"),
            Json { { "path1", dir("src").toStdString() }, { "path2", dir("dst").toStdString() }, { "resync", true },
                { "checkSync", "true" } });
        QVERIFY(status.is_object());
        // An edit on one side, a deletion on the other, since that run.
        writeFile(dir("src/edited.txt"), 333, QDateTime::currentDateTime().addSecs(60));
        QVERIFY(QFile::remove(dir("dst/gone.txt")));
    }
    if (!latest.isEmpty()) {
        History newest;
        newest.jobId = *job.id.value();
        newest.status = latest;
        QCoro::waitFor(History::insert(Database::instance(), newest));
    }
    // Taken after the preparations, so they show the state the run starts from; the last checks
    // compare against them.
    const QStringList srcBefore = filesUnder(dir("src"));
    const QStringList dstBefore = filesUnder(dir("dst"));
    watchGlobalAlert(m_window.get());
    JobManager *manager = open();
    select(manager, *job.id.value());
    QSignalSpy started(m_runner.get(), &JobRunner::runStarted);
    QSignalSpy finished(m_runner.get(), &JobRunner::runFinished);
    press("runButton");
    QVERIFY(finished.wait(30000));
    QCOMPARE(started.size(), 1);
    // Never a question before the run.
    QVERIFY(label("resyncTitle").isEmpty());
    if (listings) {
        QCOMPARE(QCoro::waitFor(History::getLatestHistoryOfJob(Database::instance(), *job.id.value())).status.value(),
            QStringLiteral("completed"));
        // The changes went both ways: the edit from src to dst, the deletion from dst to src.
        // right.txt must still be in src, where the preparing run had put it.
        QCOMPARE(QFileInfo(dir("dst/edited.txt")).size(), 333);
        QCOMPARE(QFileInfo(dir("src/edited.txt")).size(), 333);
        QVERIFY(!QFile::exists(dir("src/gone.txt")));
        QVERIFY(QFile::exists(dir("src/right.txt")));
        QCOMPARE(filesUnder(dir("src")), filesUnder(dir("dst")));
        // Rows with listings end here. What follows is for the rows where the engine refuses the
        // run and the resync is offered.
        return;
    }
    // The engine's own word, and the resync offered beside OK, which is the default.
    QPushButton *offer = nullptr;
    QTRY_VERIFY((offer = find("offerButton")) && offer->isVisible());
    QCOMPARE(offer->text(), localizationProvider().value()->runWithResync());
    QVERIFY2(m_window->findChild<QLabel *>(QStringLiteral("richText"))->text().contains(QStringLiteral("--resync")),
        "the engine's reason is not shown");
    QList<DialogOverlay *> open = DialogOverlay::openOn(m_window.get());
    QVERIFY(!open.isEmpty());
    // Sent to the topmost overlay, the one holding the offer. Enter must fall on OK and Escape
    // must close it, so neither starts a resync.
    QTest::keyClick(open.last(), Qt::Key(key));
    QTRY_VERIFY(!find("offerButton"));
    // Time for a resync to start by mistake. The count of starts and both folders must be the same
    // after it.
    QTest::qWait(500);
    QCOMPARE(started.size(), 1);
    QCOMPARE(filesUnder(dir("src")), srcBefore);
    QCOMPARE(filesUnder(dir("dst")), dstBefore);
}

void TestJobManager::failedDestinationIsTold_data()
{
    QTest::addColumn<QString>("failing"); // the extra destination, under the data folder
    QTest::addColumn<QString>("reason"); // a part of the engine's words
    QTest::newRow("overlapping folders") << "src/inner"
                                         << "overlapping";
    // Nobody can write there, root neither: a folder under a plain file.
    QTest::newRow("a destination that cannot be written") << "blocker/dst"
                                                          << "not a directory";
}

// One of three destinations fails. The message must name that one with the engine's reason, and
// the other two must still receive the file.
void TestJobManager::failedDestinationIsTold()
{
    QFETCH(QString, failing);
    QFETCH(QString, reason);
    writeFile(dir("src/a.txt"), 10);
    writeFile(dir("blocker"), 10);
    // init() clears only src, dst and dst2, so the plain file that blocks the destination is
    // removed here, also after a failed check.
    const auto cleanUp = qScopeGuard([this] { QFile::remove(dir("blocker")); });
    Job parent = storeParent(QStringLiteral("Three ways"), dir("dst"));
    storeChildren(parent, { dir("dst2"), dir(failing) });
    watchGlobalAlert(m_window.get());
    JobManager *manager = open();
    select(manager, *parent.id.value());
    press("runButton");
    // The failed destination and the engine's reason, over the manager.
    QLabel *told = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((told = m_window->findChild<QLabel *>(QStringLiteral("richText"))), 30000);
    // Built with an empty reason to get the application's own wording up to the destination,
    // whatever the language. It is escaped before the comparison because the label holds rich
    // text.
    const QString failed = localizationProvider().value()->runFailedFor(dir(failing), QString());
    QTRY_VERIFY2(told->text().contains(failed.toHtmlEscaped()) && told->text().contains(reason, Qt::CaseInsensitive),
        qPrintable(told->text()));
    // The other destinations got the file.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir("dst/a.txt")) && QFile::exists(dir("dst2/a.txt")), 30000);
}

// Runs a job that is still going a second time, once cancelled at the warning and once confirmed.
// The order of the two runs is judged by the engine's own times, not by when the signals arrive
// here.
void TestJobManager::forcedRerunStartsAfterTheOldRunEnded()
{
    writeFile(dir("src/big.bin"), 8 * 1024 * 1024);
    const Job job = storeParent(QStringLiteral("Large"), dir("dst"));
    JobManager *manager = open();
    select(manager, *job.id.value());
    m_engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "200k" } });
    QSignalSpy started(m_runner.get(), &JobRunner::runStarted);
    press("runButton");
    QVERIFY(started.wait(10000));
    const qint64 first = started.first().at(1).toLongLong();
    QTRY_VERIFY_WITH_TIMEOUT(find("runButton")->text() == QStringLiteral("Running"), 10000);
    press("alertButton"); // the "Job started" notice
    // With the notice closed, the manager's overlay is the only one left, so the next press of Run
    // does not go to a covered button.
    QTRY_COMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);

    // Cancel on the warning leaves the run alone.
    press("runButton");
    QTRY_COMPARE(label("alreadyRunningMessage"),
        QStringLiteral("The job is already in progress. Do you still want to execute it again?"));
    QCOMPARE(label("alreadyRunningTitle"), QStringLiteral("Warning"));
    press("alreadyRunningCancelButton");
    QTRY_VERIFY(!manager->isStarting());
    // The engine itself is asked, so this shows that the cancelled warning did not stop the run.
    QVERIFY(m_engine.rc(QStringLiteral("job/status"), Json { { "jobid", first } })["finished"] == false);

    press("runButton");
    QTRY_VERIFY(find("alreadyRunningProceedButton"));
    press("alreadyRunningProceedButton");
    // Waits for a further runStarted after the first; Cancel must have caused none, so last() is
    // the confirmed run.
    QVERIFY(started.wait(20000));
    const qint64 second = started.last().at(1).toLongLong();
    QVERIFY(second != first);
    const Json old = m_engine.rc(QStringLiteral("job/status"), Json { { "jobid", first } });
    const Json fresh = m_engine.rc(QStringLiteral("job/status"), Json { { "jobid", second } });
    QVERIFY(old["finished"] == true);
    // The old run was cut short and did not just finish by itself in the meantime, which would
    // make the comparison of times below meaningless.
    QCOMPARE(QString::fromStdString(old["error"].get<std::string>()), QStringLiteral("context canceled"));
    const QDateTime oldEnd = engineTime(old, "endTime");
    const QDateTime newStart = engineTime(fresh, "startTime");
    QVERIFY(oldEnd.isValid() && newStart.isValid());
    // Both times come from the same engine and so from one clock. Equal is allowed, as the new run
    // may start in the millisecond the old one ended.
    QVERIFY2(newStart >= oldEnd,
        qPrintable(newStart.toString(Qt::ISODateWithMs) + " < " + oldEnd.toString(Qt::ISODateWithMs)));
    QTRY_VERIFY(!manager->isStarting());
    m_engine.rc(QStringLiteral("job/stop"), Json { { "jobid", second } });
}

// "Late" is stored first, so the store's order differs from the order by date. Sorting must move
// the parent together with its child, which is not sorted as a row of its own.
void TestJobManager::sortsByCreatedWithChildrenUnderTheirParent()
{
    Job late = storeParent(
        QStringLiteral("Late"), dir("dst"), Job::kOneWaySync, kConnection, QStringLiteral("2024-06-01 10:00:00"));
    const QList<Job> lateChildren = storeChildren(late, { dir("dst2") });
    const Job early = storeParent(
        QStringLiteral("Early"), dir("dst"), Job::kOneWaySync, kConnection, QStringLiteral("2024-01-01 10:00:00"));
    JobManager *manager = open();
    JobListTable *table = manager->table();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->expandButtonRect(0).center());
    const QList<qint64> storeOrder { *late.id.value(), *lateChildren[0].id.value(), *early.id.value() };
    QCOMPARE(rowIds(manager->model()), storeOrder);
    // Clicks the middle of the header section, away from the edges where a drag would resize the
    // column.
    auto clickHeader = [table](int column) {
        QHeaderView *header = table->horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    clickHeader(JobListModel::created);
    QCOMPARE(
        rowIds(manager->model()), QList<qint64>({ *early.id.value(), *late.id.value(), *lateChildren[0].id.value() }));
    // The second click on the same column turns the order round. Descending by date happens to
    // equal the store's order here: late, its child, early.
    clickHeader(JobListModel::created);
    QCOMPARE(rowIds(manager->model()), storeOrder);
    // Job Name holds every job equal: the store's order.
    clickHeader(JobListModel::created);
    // The click before this one put "Early" on top again, so finding the store's order now can
    // only be the work of this sort and not a leftover of the last.
    clickHeader(JobListModel::jobName);
    QCOMPARE(rowIds(manager->model()), storeOrder);
    // The history column takes no sort.
    clickHeader(JobListModel::history);
    QCOMPARE(manager->model()->sortColumn(), int(JobListModel::jobName));
}

// Creates the QApplication the widgets need and runs the slots. The include below it brings in the
// meta-object code, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_MAIN(TestJobManager)
#include "tst_job_manager.moc"
