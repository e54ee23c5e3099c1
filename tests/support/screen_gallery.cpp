/*
 * Arranges a real engine and a temporary database with remotes, jobs, runs and transfers, and
 * opens the application's screens on that data by name. setUp() has to succeed before open(): it
 * redirects preferences, database and secrets, stores the jobs the dialogs are given and starts
 * the copies whose lists feed the monitor. open() passes a name to a helper, which shows the
 * screen, runs the event loop until the screen's data is there and returns the widget to examine,
 * or null. Language and theme are set on process-wide providers, apart from any one gallery
 * object. tearDown() ends the slow copy and the polling.
 */
#include "support/screen_gallery.h"

#include "controller/api_job_calls.h"
#include "controller/connection_controller.h"
#include "controller/fetch_remote_list.h"
#include "controller/mount_controller.h"
#include "controller/new_remote_controller.h"
#include "controller/provider/job_state_log_notifier.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/secret_store.h"
#include "controller/settings_controller.h"
#include "controller/sync_items_info.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/history.h"
#include "model/preferences.h"
#include "model/saved_job_group.h"
#include "model/sync_job_config.h"
#include "support/open_dialogs.h"
#include "support/sync_job_fixture.h"
#include "util/json.h"
#include "view/app_style.h"
#include "view/app_theme.h"
#include "view/components/dialog_overlay.h"
#include "view/jobs/history_tab_content.h"
#include "view/jobs/job_history_dlg.h"
#include "view/jobs/job_manager.h"
#include "view/jobs/jobs_tab_bar_view.h"
#include "view/jobs/sync_job_dlg.h"
#include "view/mount_and_sync/mount_dialog.h"
#include "view/mount_and_sync/remote_folder_dialog.h"
#include "view/remote/new_remote_dialog.h"
#include "view/remote/remote_card_grid.h"
#include "view/remote/remote_manager_dialog.h"
#include "view/remote/remote_panel.h"
#include "view/remote/remote_usage_view.h"
#include "view/settings/settings_dialog.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <QCoroTask>

using namespace std::chrono_literals;

namespace
{

// Dialog screens use the full height; openMonitor() shrinks its window to kMonitorHeight.
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 1000;
constexpr int kMonitorHeight = 330;
// Given both to the selected connection and to the stored jobs' connectionName, so that the two
// agree.
const QString kConnection = QStringLiteral("Test Engine");

// The card of the dialog open on `window`: its texts are the screen's own.
QWidget *dialogCard(QWidget *window)
{
    // With one dialog on top of another this is the upper one. Null when none is open, which the
    // callers hand on as their own failure result.
    DialogOverlay *innermost = innermostDialog(window);
    return innermost ? innermost->body() : nullptr;
}

// Keeps the event loop running while it waits, so replies, timers and repaints go on arriving.
// False means that `done` was still false when the time ran out.
bool waitFor(const std::function<bool()> &done, int ms = 15000)
{
    return QTest::qWaitFor(done, ms);
}

History historyRun(
    qint64 jobId, const QString &start, qint64 elapsed, const QString &status, qint64 bytes, qint64 files)
{
    History h;
    h.jobId = jobId;
    h.startTime = start;
    h.elapsedTime = elapsed;
    h.status = status;
    h.numBytes = bytes;
    h.numFiles = files;
    return h;
}

} // namespace

// Constructor and destructor are defined here because the header merely forward-declares the three
// notifier classes, and a unique_ptr needs the complete type to destroy its object.
ScreenGallery::ScreenGallery() = default;
ScreenGallery::~ScreenGallery()
{
    // The members still exist at this point, so the engine can take the stop request. After an
    // explicit tearDown() this second call sends nothing, as m_slowJob is -1 by then.
    tearDown();
}

QStringList ScreenGallery::screenNames()
{
    // Each name needs its branch in open(), which answers an unknown one with null. The digit that
    // ends a job_editor name is the editor step to open.
    return { QStringLiteral("job_editor_add"), QStringLiteral("job_editor_1"), QStringLiteral("job_editor_2"),
        QStringLiteral("job_editor_3"), QStringLiteral("job_manager"), QStringLiteral("history"),
        QStringLiteral("wizard_options_sftp"), QStringLiteral("wizard_options_local"), QStringLiteral("remote_manager"),
        QStringLiteral("mount_dialog"), QStringLiteral("monitor_transfer"), QStringLiteral("monitor_completed"),
        QStringLiteral("monitor_log"), QStringLiteral("settings"), QStringLiteral("folder_picker") };
}

void ScreenGallery::applyLanguage(UILanguage language)
{
    settingsControllerProvider().updateUILanguage(language);
    localizationProvider().setLocale(localeOf(language));
    // Starts from the current application font and replaces its families alone, so the size and
    // weight stay as they are through repeated language changes.
    QFont font = QApplication::font();
    font.setFamilies(applicationFontFamilies(localeOf(language).toString()));
    QApplication::setFont(font);
}

void ScreenGallery::applyTheme(bool dark, quint32 themeColor)
{
    const ThemeMode mode = dark ? ThemeMode::dark : ThemeMode::light;
    settingsControllerProvider().updateThemeColor(themeColor);
    settingsControllerProvider().updateThemeMode(mode);
    // The theme has to be set before the palette, which is computed from the provider's current
    // colours; in the other order the palette would still carry the previous theme. The widgets
    // are refreshed last, when both are in place.
    appThemeProvider().setTheme(themeColor, mode);
    QApplication::setPalette(paletteFor(appThemeProvider().value().colors()));
    refreshStyledWidgets();
}

QString ScreenGallery::languageTag(UILanguage language)
{
    return localeOf(language).toString();
}

bool ScreenGallery::setUp(QString *error)
{
    // Lets a failed step store its reason and leave setUp() in one statement. `error` is written
    // without a null test, so the caller has to pass a real string.
    const auto fail = [error](const QString &why) {
        *error = why;
        return false;
    };
    // Preferences, database and secret store are replaced before the first controller is used
    // below, so that what the controllers read and write belongs to this run.
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
    Database::instance().setFolder(m_dir.path());
    setSecretStore(std::make_shared<MemorySecretStore>());
    loadApplicationFonts();
    // The application's own style: outlines in the palette's Mid, as every window draws them.
    QApplication::setStyle(new AppStyle);
    if (!m_engine.start())
        return fail(m_engine.error());
    // The photos folders become the content of the nas remote: its alias points at data/photos, so
    // nas:/2024/holidays, where the folder picker opens, is data/photos/2024/holidays.
    const QString data = m_engine.dataDir();
    QDir().mkpath(data + QStringLiteral("/photos/2024/holidays"));
    QDir().mkpath(data + QStringLiteral("/photos/2023"));
    // Name and request body of the remotes to create; the name is added to the body in the loop.
    // The obscure option has rclone obscure the plain password before it stores it.
    const QList<std::pair<const char *, Json>> remotes {
        { "nas", Json { { "type", "alias" }, { "parameters", { { "remote", (data + "/photos").toStdString() } } } } },
        { "disk", Json { { "type", "local" }, { "parameters", Json::object() } } },
        { "archive",
            Json { { "type", "sftp" },
                // Refused at once: the card's usage request fails without waiting for a server.
                { "parameters",
                    { { "host", "127.0.0.1" }, { "port", "1" }, { "user", "ana" }, { "pass", "a secret" } } },
                { "opt", { { "obscure", true } } } } },
    };
    for (const auto &[name, spec] : remotes) {
        Json body = spec;
        body["name"] = name;
        int status = 0;
        m_engine.rc(QStringLiteral("config/create"), body, &status);
        // The status stays 0 when the engine did not answer at all, so this catches a dead engine
        // as well as a refused request.
        if (status != 200)
            return fail(QStringLiteral("config/create %1: %2").arg(QLatin1String(name)).arg(status));
    }
    // The connection is selected before anything is fetched, as the controllers' requests are
    // meant for this engine. Each QCoro::waitFor() blocks until its coroutine has ended, which
    // keeps the steps in this order.
    QCoro::waitFor(connectionControllerProvider().selectConnection(m_engine.connection(kConnection)));
    QCoro::waitFor(NewRemoteController::instance().init());
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    QCoro::waitFor(MountController::instance().fetchMountOptions());
    // The fetch reports no result here, so its success is judged by whether the options are now
    // present.
    if (!MountController::instance().mountOptions())
        return fail(QStringLiteral("no mount defaults"));
    SyncItemsInfo::instance().localRoots = { QStringLiteral("/") };
    SyncItemsInfo::instance().panels = { SyncInfo { QStringLiteral("nas:"), QStringLiteral("2024") },
        SyncInfo { QStringLiteral("/"), QStringLiteral("home/ana") }, SyncInfo {} };

    // A one-way job to two places, with a history for each; a two-way job.
    SavedJobGroup group;
    // The same options go into the job record through localJob() and into its configJson, so the
    // config is filled in completely before either is made.
    SyncJobConfig config;
    config.source = QStringLiteral("/");
    config.sourcePath = QStringLiteral("/home/ana/Pictures/2024/Holidays in the mountains");
    config.target = QStringLiteral("nas");
    config.targetPath = QStringLiteral("/backup/photos");
    config.options.maxSize = { QStringLiteral("500"), true };
    config.options.excludeRules = { QStringLiteral("*.tmp") };
    config.options.excludeRulesEnabled = { QStringLiteral(".gdoc"), QStringLiteral("*.tmp") };
    group.parent = syncFixture::localJob(QStringLiteral("Photos (weekly)"),
        QStringLiteral("/home/ana/Pictures/2024/Holidays in the mountains"), QStringLiteral("/backup/photos"),
        config.options);
    // The editor shows the endpoints the text holds.
    group.parent.configJson = config.toConfigJson();
    // userTexts() builds its labels from the record's fields and not from configJson, so the
    // target remote is set here as well as in the text.
    group.parent.dstRemote = QStringLiteral("nas");
    group.parent.connectionName = kConnection;
    group.parent.created = QStringLiteral("2024-05-01 09:30:12");
    group.parent.lastExecution = QStringLiteral("2024-06-02 22:00:05");
    // Copied once the parent is complete, so the child takes over its title, source, connection
    // and times; the lines below change the destination and the child flag.
    Job child = group.parent;
    child.dstRemote = QStringLiteral("archive");
    child.dstPath = QStringLiteral("/mirror/photos");
    child.isChildJob = QStringLiteral("true");
    group.children = { child };
    // One entry for the one child; it is empty because this child has not been stored before and
    // so has no earlier id.
    group.previousChildIds = { std::nullopt };
    // Storing assigns the ids, and the jobs are then read back by them. The members therefore hold
    // the rows as the database returns them, which is what the dialogs are given later.
    const SavedJobGroup::Ids ids = QCoro::waitFor(group.store(Database::instance()));
    m_parentJob = QCoro::waitFor(Job::get(Database::instance(), ids.parentId));
    m_childJob = QCoro::waitFor(Job::get(Database::instance(), ids.childIds.value(0)));
    // The runs refer to the stored ids, so they can be inserted only after the group. The parent
    // gets one run of each status, completed, error and running, a week apart; the child gets a
    // completed one, so both history tabs have something to show.
    for (const History &h : { historyRun(ids.parentId, QStringLiteral("2024-06-02T22:00:05.120"), 3725, "completed",
                                  qint64(21367399014), 1204),
             historyRun(ids.parentId, QStringLiteral("2024-06-09T22:00:04.881"), 12, "error", 0, 0),
             historyRun(ids.parentId, QStringLiteral("2024-06-16T22:00:05.007"), 0, "running", 0, 0),
             historyRun(ids.childIds.value(0), QStringLiteral("2024-06-02T22:00:07.310"), 431, "completed",
                 qint64(21474836480), 1204) })
        QCoro::waitFor(History::insert(Database::instance(), h));

    SavedJobGroup both;
    SyncJobConfig twoWay;
    twoWay.source = QStringLiteral("/");
    twoWay.sourcePath = QStringLiteral("/home/ana/Notes");
    twoWay.target = QStringLiteral("nas");
    twoWay.targetPath = QStringLiteral("/notes");
    // The direction is given twice, here for the config text and as kBidirectionalSync for the job
    // record; the two have to agree.
    twoWay.syncDirection = 1;
    both.parent = syncFixture::localJob(QStringLiteral("Notes"), QStringLiteral("/home/ana/Notes"),
        QStringLiteral("/notes"), twoWay.options, Job::kBidirectionalSync);
    both.parent.configJson = twoWay.toConfigJson();
    both.parent.dstRemote = QStringLiteral("nas");
    both.parent.connectionName = kConnection;
    both.parent.created = QStringLiteral("2024-05-03 18:02:44");
    m_bothWays
        = QCoro::waitFor(Job::get(Database::instance(), QCoro::waitFor(both.store(Database::instance())).parentId));

    // The monitor: finished transfers, a log row, and a slowed copy that runs for the whole test.
    m_running = std::make_unique<JobStatsByJobIdNotifier>();
    m_completed = std::make_unique<CoreTransferredNotifier>();
    // The watcher fills the two lists it is given, so they are created first and have to outlive
    // it. The member order in the class ensures this, since members are destroyed in reverse.
    m_watcher = std::make_unique<JobStatusNotifier>(*m_running, *m_completed, JobWatchTiming { .pollInterval = 200ms });
    for (const char *name : { "report.pdf", "photo 01.jpg", "notes.txt" })
        syncFixture::writeFile(data + QStringLiteral("/done/") + QLatin1String(name), 150000);
    // This copy runs at full speed and is awaited to its end, which supplies the rows of the
    // completed list.
    const qint64 copy = QCoro::waitFor(
        API::syncCopyJob(data + QStringLiteral("/done"), data + QStringLiteral("/done-copy"), JobGroupType::copy));
    QCoro::waitFor(m_watcher->addJobStatusFetch(
        copy, {}, data + QStringLiteral("/done-copy"), JobGroupType::copy, data + QStringLiteral("/done")));
    if (!waitFor([this] { return !m_watcher->isPolling(); }, 20000))
        return fail(QStringLiteral("the finished copy did not finish"));
    // The limit comes after the first copy, which would otherwise be slowed too. At 64 KiB/s the
    // two files of 40 MiB below need 81920 / 64 = 1280 seconds, about 21 minutes, so the transfer
    // is still running when the screens are opened.
    m_engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "64k" } });
    for (const char *name : { "archive 2023.zip", "disk-image.iso" })
        syncFixture::writeFile(data + QStringLiteral("/big/") + QLatin1String(name), 40 * 1024 * 1024);
    // The id is kept in the member before the checks that follow, so tearDown() stops the job even
    // when setUp() fails after this point.
    m_slowJob = QCoro::waitFor(
        API::syncCopyJob(data + QStringLiteral("/big"), data + QStringLiteral("/big-copy"), JobGroupType::sync));
    QCoro::waitFor(m_watcher->addJobStatusFetch(
        m_slowJob, {}, data + QStringLiteral("/big-copy"), JobGroupType::sync, data + QStringLiteral("/big")));
    // A listed job is not enough: its byte count has to be above zero, so that the transfer screen
    // shows a copy under way. The empty test comes first because first() needs an element.
    if (!waitFor(
            [this] { return !m_running->value().isEmpty() && m_running->value().first().stats.bytes.value_or(0) > 0; },
            20000))
        return fail(QStringLiteral("the slowed copy did not start"));
    // toggleExpand() flips the state, so an entry that is already open is skipped; toggling it
    // would close it.
    for (const TransferredJob &entry : m_completed->value())
        if (!entry.expanded)
            m_completed->toggleExpand(entry.jobId);
    // One failed and one successful row, so that the log screen shows both outcomes. They go to
    // the process-wide log, which openMonitor() passes to its panel.
    addJobStateLog(jobStateLogProvider(), QStringLiteral("ERROR"), QStringLiteral("Mount"), OperationStatus::failed,
        QStringLiteral("Status Code: 500 mount point /mnt/x does not exist"));
    addJobStateLog(jobStateLogProvider(), QStringLiteral("INFO"), QStringLiteral("Sync"), OperationStatus::success,
        QStringLiteral("job/%1").arg(m_slowJob));
    return true;
}

void ScreenGallery::tearDown()
{
    // Nothing is sent when the slow copy was not started or the engine is gone. Otherwise the job
    // is stopped before the limit is lifted, so it cannot rush to its end at full speed.
    if (m_slowJob > 0 && m_engine.isRunning()) {
        m_engine.rc(QStringLiteral("job/stop"), Json { { "jobid", m_slowJob } });
        m_engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "off" } });
    }
    m_slowJob = -1;
    // Ends the polling. The two lists stay, because a monitor panel may still hold pointers to
    // them.
    m_watcher.reset();
}

QStringList ScreenGallery::userTexts() const
{
    QStringList texts;
    // Gives three texts for each job: title, source and destination, with remote and path joined
    // by a colon. The child's destination becomes "archive:/mirror/photos"; an unset field counts
    // as empty.
    for (const Job &job : { m_parentJob, m_childJob, m_bothWays }) {
        texts.append(job.title.valueOr(QString()));
        texts.append(job.srcRemote.valueOr(QString()) + QLatin1Char(':') + job.srcPath.valueOr(QString()));
        texts.append(job.dstRemote.valueOr(QString()) + QLatin1Char(':') + job.dstPath.valueOr(QString()));
    }
    return texts;
}

std::unique_ptr<QWidget> ScreenGallery::makeWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    window->resize(kWindowWidth, kWindowHeight);
    window->show();
    // A window that is not exposed in time is reported but still returned, so the caller sees the
    // failure in what it does next. The caller owns the window and with it the dialogs opened on
    // it.
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the window was not exposed");
    return window;
}

QWidget *ScreenGallery::open(const QString &name, QWidget *window)
{
    // Tested before the prefix below, which this name shares: its last character is a letter, and
    // digitValue() would give -1 for it.
    if (name == QLatin1String("job_editor_add"))
        return openJobEditor(window, 0);
    // The last character is the step, so "job_editor_2" opens step 2.
    if (name.startsWith(QLatin1String("job_editor_")))
        return openJobEditor(window, name.back().digitValue());
    if (name == QLatin1String("job_manager"))
        return openJobManager(window);
    if (name == QLatin1String("history"))
        return openHistory(window);
    if (name == QLatin1String("wizard_options_sftp"))
        return openWizardOptions(window, QStringLiteral("sftp"));
    if (name == QLatin1String("wizard_options_local"))
        return openWizardOptions(window, QStringLiteral("local"));
    if (name == QLatin1String("remote_manager"))
        return openRemoteManager(window);
    if (name == QLatin1String("mount_dialog"))
        return openMountDialog(window);
    if (name == QLatin1String("monitor_transfer"))
        return openMonitor(window, 0);
    if (name == QLatin1String("monitor_completed"))
        return openMonitor(window, 1);
    if (name == QLatin1String("monitor_log"))
        return openMonitor(window, 2);
    if (name == QLatin1String("settings"))
        return openSettings(window);
    if (name == QLatin1String("folder_picker"))
        return openPicker(window);
    return nullptr;
}

void ScreenGallery::close(QWidget *window)
{
    // Overlays may take a while to disappear after dismiss(), hence the wait; its timeout is
    // ignored. A monitor panel is no overlay and stays until its window is destroyed. Leftover
    // dialogs would upset openMountDialog(), which counts the overlays on the window.
    for (DialogOverlay *overlay : DialogOverlay::openOn(window))
        overlay->dismiss();
    (void)waitFor([window] { return DialogOverlay::openOn(window).isEmpty(); }, 5000);
}

QWidget *ScreenGallery::openJobEditor(QWidget *window, int step)
{
    // Steps 1 and 3 of the one-way job with its extra destination; step 2 of the two-way job,
    // which shows every setting of that page; step "0": a new job, its name still empty.
    const Job job = step == 2 ? m_bothWays : m_parentJob;
    DialogOverlay *overlay = step == 0 ? SyncJobDlg::show(window, SyncJobDlgType::add)
                                       : SyncJobDlg::show(window, SyncJobDlgType::edit, job);
    auto *editor = overlay ? overlay->findChild<SyncJobDlg *>() : nullptr;
    if (!editor || !waitFor([editor] { return editor->isReady(); }))
        return nullptr;
    // The editor opens on step 1, so step 3 takes two calls of next(), while steps 0 and 1 take
    // none.
    for (int i = 1; i < step; ++i)
        editor->next();
    // The new job's name field emptied: its hint shows.
    if (step == 0 && editor->jobNameField())
        editor->jobNameField()->clear();
    // Gives the event loop time for pending layout and paint events before the card is handed out.
    QTest::qWait(50);
    return dialogCard(window);
}

QWidget *ScreenGallery::openJobManager(QWidget *window)
{
    DialogOverlay *overlay = JobManager::show(window);
    auto *manager = overlay ? overlay->findChild<JobManager *>() : nullptr;
    // The dialog is shown before its jobs have been read; returning at once could hand out a card
    // that is still loading.
    if (!manager || !waitFor([manager] { return !manager->state().isLoading; }))
        return nullptr;
    return dialogCard(window);
}

QWidget *ScreenGallery::openHistory(QWidget *window)
{
    DialogOverlay *overlay = JobHistoryDlg::show(window, { m_parentJob, m_childJob }, 0);
    auto *dlg = overlay ? overlay->findChild<JobHistoryDlg *>() : nullptr;
    // Waits for both jobs' tabs and not just the visible one, so that the click below meets a
    // filled table and the other tab is complete too.
    if (!dlg || !waitFor([dlg] {
            for (HistoryTabContent *tab : dlg->tabs())
                if (tab->readCount() == 0)
                    return false;
            return true;
        }))
        return nullptr;
    // The run the user tapped, in the highlight.
    QTableView *table = dlg->tabs().first()->table();
    // visualRect() is in viewport coordinates and the viewport is what receives a table's mouse
    // events, so the click goes there and not to the table itself. It hits the middle of the first
    // row's second cell.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 1)).center());
    return dialogCard(window);
}

QWidget *ScreenGallery::openWizardOptions(QWidget *window, const QString &backend)
{
    // SFTP as stored, in edit mode (its password kept, not shown); a new local remote.
    const bool edit = backend == QLatin1String("sftp");
    const auto texts = localizationProvider().value();
    // A remote name opens the wizard on that stored remote; an empty name starts a new one.
    DialogOverlay *overlay = NewRemoteDialog::show(
        window, {}, edit ? texts->editRemote() : texts->newRemote(), edit ? QStringLiteral("archive") : QString());
    auto *wizard = overlay ? overlay->findChild<NewRemoteDialog *>() : nullptr;
    if (!wizard)
        return nullptr;
    if (edit) {
        // The stored remote's backend arrives after the dialog has opened, so it is awaited here.
        // For a new remote the choice is made directly in the branch below.
        if (!waitFor([wizard] { return wizard->state().selectedBackend().Name == QLatin1String("sftp"); }))
            return nullptr;
    } else {
        const NewRemoteWizardState &state = wizard->state();
        // onSelectedProvider() takes a row of the list as shown, so the backend is looked up there
        // by name. The test after the loop catches a name that is not in the list.
        for (int row = 0; row < state.shownList().size(); ++row)
            if (state.shownBackend(row).Name == backend)
                wizard->onSelectedProvider(row);
        if (wizard->state().selectedBackend().Name != backend)
            return nullptr;
    }
    // The jump skips the pages before the options, so the backend has to be settled by now.
    wizard->goToPage(2);
    QTest::qWait(50);
    return dialogCard(window);
}

QWidget *ScreenGallery::openRemoteManager(QWidget *window)
{
    DialogOverlay *overlay = RemoteManagerDialog::show(window);
    auto *manager = overlay ? overlay->findChild<RemoteManagerDialog *>() : nullptr;
    // Ready means that there are cards and none still has its usage request pending. A failed
    // request counts as finished, which matters for the archive remote: its connection is refused.
    if (!manager || !waitFor([manager] {
            const QList<RemotePanel *> cards = manager->grid()->cards();
            if (cards.isEmpty())
                return false;
            for (RemotePanel *card : cards)
                if (card->usageView()->phase() == RemoteUsageView::Phase::pending)
                    return false;
            return true;
        }))
        return nullptr;
    QTest::qWait(300); // the pies animate for 150 ms
    return dialogCard(window);
}

QWidget *ScreenGallery::openMountDialog(QWidget *window)
{
    DialogOverlay *overlay = MountDialog::show(window, 0);
    auto *dialog = overlay ? overlay->findChild<MountDialog *>() : nullptr;
    if (!dialog || !waitFor([dialog] { return dialog->isInitialized(); }))
        return nullptr;
    // The engine is no embedded one: the driver check says at every opening that it cannot
    // look. The user reads it, closes it and sees the dialog.
    if (!waitFor([window] { return DialogOverlay::openOn(window).size() == 2; }, 5000))
        return nullptr;
    // The message lies on top and so is the last of the two overlays. The wait after it ensures
    // that dialogCard() finds the mount dialog and not the message.
    DialogOverlay::openOn(window).last()->dismiss();
    if (!waitFor([window] { return DialogOverlay::openOn(window).size() == 1; }, 5000))
        return nullptr;
    dialog->setShowAdvancedOptions(true);
    QTest::qWait(50);
    return dialogCard(window);
}

QWidget *ScreenGallery::openMonitor(QWidget *window, int tab)
{
    window->resize(kWindowWidth, kMonitorHeight);
    // The layout is installed on the window itself, and a widget can hold just one, so each
    // monitor screen needs a window of its own.
    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(8, 8, 8, 8);
    JobsTabBarView::Sources sources;
    // The panel gets plain pointers to lists that the gallery owns, so the window has to be
    // destroyed before the gallery. Tabs 0, 1 and 2 are transfer, completed and log.
    sources.lists = { m_running.get(), m_completed.get(), &jobStateLogProvider() };
    auto *panel = new JobsTabBarView(nullptr, sources, window);
    column->addWidget(panel);
    panel->show();
    // For tab 0 the wait that follows spans several of the watcher's 200 ms polls.
    panel->selectTab(tab);
    // The Transfer tab fills with the next refresh of the running list.
    QTest::qWait(tab == 0 ? 900 : 200);
    return panel;
}

QWidget *ScreenGallery::openSettings(QWidget *window)
{
    // Restores the full height in case the window was shrunk for the monitor.
    window->resize(kWindowWidth, kWindowHeight);
    if (!SettingsDialog::show(window))
        return nullptr;
    // No ready state is queried for this dialog; a short fixed wait lets it settle.
    QTest::qWait(100);
    return dialogCard(window);
}

QWidget *ScreenGallery::openPicker(QWidget *window)
{
    // The folder exists because setUp() created it below the alias target, so the picker can open
    // right inside it.
    auto *overlay = RemoteFolderDialog::open(window, QStringLiteral("nas"), QStringLiteral("/2024/holidays"));
    auto *picker = overlay ? overlay->findChild<RemoteFolderDialog *>() : nullptr;
    if (!picker || !waitFor([picker] { return picker->isOpened(); }))
        return nullptr;
    return dialogCard(window);
}
