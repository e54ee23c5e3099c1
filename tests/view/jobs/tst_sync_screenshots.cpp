// ctest-labels: gui;engine
// Saves pictures of the dry-run report, the history viewer and the remote-and-folder
// picker, in English and in Chinese, for people to look at; asserts nothing about pixels.
// Run it under `xvfb-run -a` with QT_QPA_PLATFORM=xcb for the platform's own font rendering.
#include "controller/fetch_remote_list.h"
#include "controller/settings_controller.h"
#include "controller/sync_items_info.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/history.h"
#include "model/preferences.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "support/sync_job_fixture.h"
#include "util/engine_paths.h"
#include "util/json.h"
#include "view/components/dialog_overlay.h"
#include "view/jobs/dry_run_dialogs.h"
#include "view/jobs/history_tab_content.h"
#include "view/jobs/job_history_dlg.h"
#include "view/mount_and_sync/remote_folder_dialog.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace syncFixture;

// The temporary folder, engine, saved jobs and output folder are made once and shared by both
// language rows, while the window is new for each row. pictures() sets m_suffix before its first
// save(), which builds the file names from it.
class TestSyncScreenshots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void pictures_data();
    void pictures();

private:
    void save(const QString &name);

    QTemporaryDir m_dir;
    RealEngine m_engine;
    QString m_outDir;
    std::unique_ptr<QWidget> m_window;
    QList<Job> m_jobs;
    QString m_suffix;
};

void TestSyncScreenshots::initTestCase()
{
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
    useDatabaseFolder(m_dir.path());
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
    const QString data = m_engine.dataDir();
    for (const char *d : { "/photos/2023/summer", "/photos/2024", "/backup/photos", "/mirror" })
        QVERIFY(QDir().mkpath(data + QLatin1String(d)));
    // The pictures exist only in the source, from 300000 bytes for img_0 to 305000 for img_5, and
    // old.jpg below only in the destination, so the dry run finds differences on both sides.
    for (int i = 0; i < 6; ++i)
        writeFile(data + QStringLiteral("/photos/img_%1.jpg").arg(i), 300000 + i * 1000);
    writeFile(data + QStringLiteral("/backup/photos/old.jpg"), 1000);
    int status = 0;
    // The alias makes nas:/backup/photos name the same folder as the local path under the data
    // directory, so a remote destination can be shown without a second machine.
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "nas" }, { "type", "alias" }, { "parameters", { { "remote", data.toStdString() } } } },
        &status);
    QCOMPARE(status, 200);
    // Fetched after the alias is created, so that the list can hold it.
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    SyncItemsInfo::instance().localRoots = { QStringLiteral("/") };

    Job parent = localJob(QStringLiteral("Photos"), data + QStringLiteral("/photos"),
        data + QStringLiteral("/backup/photos"), SyncOptions {});
    parent.dstRemote = QStringLiteral("nas");
    parent.dstPath = QStringLiteral("/backup/photos");
    parent.id = QCoro::waitFor(Job::insert(Database::instance(), parent));
    Job child = parent;
    // The copy carries the parent's id, which names the parent's row; without the unset the child
    // would go into the insert as that same job.
    child.id.unset();
    child.dstPath = QStringLiteral("/mirror");
    child.id = QCoro::waitFor(Job::insert(Database::instance(), child));
    m_jobs = { parent, child };
    const char *statuses[] = { "completed", "completed", "error", "running" };
    for (int i = 0; i < 4; ++i) {
        History h;
        h.jobId = *parent.id.value();
        // Both %1 marks take the same number: i = 0 gives 2024-05-01T09:30:11.250, i = 3 gives
        // 2024-05-04T09:30:14.250.
        h.startTime = QStringLiteral("2024-05-0%1T09:30:1%1.250").arg(i + 1);
        h.status = QLatin1String(statuses[i]);
        // The fourth entry is still running and so keeps its totals unset. The others grow with i:
        // 65, 1865 and 3665 for the elapsed time, and 50, 100 and 150 MiB.
        if (i < 3) {
            h.elapsedTime = qint64(i * 1800 + 65);
            h.numBytes = qint64(i + 1) * 52428800;
            h.numFiles = qint64(i + 1) * 120;
        }
        QCoro::waitFor(History::insert(Database::instance(), h));
    }
    // The pictures go beside the test program because m_dir is removed when the test object is
    // destroyed.
    m_outDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(m_outDir));
}

void TestSyncScreenshots::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1240, 760);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestSyncScreenshots::cleanup()
{
    m_window.reset();
}

// A failed QVERIFY in here returns from save() alone: the row is marked as failed, but pictures()
// goes on to the next dialog.
void TestSyncScreenshots::save(const QString &name)
{
    // Runs the event loop for a while, so that pending layout and paint events are handled before
    // the grab.
    QTest::qWait(300);
    const QString path = m_outDir + QLatin1Char('/') + name + m_suffix + QStringLiteral(".png");
    QVERIFY(m_window->grab().save(path));
    qInfo("saved %s", qPrintable(path));
}

void TestSyncScreenshots::pictures_data()
{
    QTest::addColumn<UILanguage>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("English") << UILanguage::english << "_en";
    QTest::newRow("Chinese") << UILanguage::chineseSimplified << "_zh";
}

void TestSyncScreenshots::pictures()
{
    QFETCH(UILanguage, language);
    QFETCH(QString, suffix);
    m_suffix = suffix;
    // Set before a dialog is opened, so that the dialogs are built in the row's language.
    localizationProvider().setLocale(localeOf(language));

    // The dry-run report of the job and its child, from a real dry run.
    DryRunEnvironment env;
    env.fsString = [](const QString &remote, const QString &path) {
        return enginePaths::makeFsString(remote, path, QStringLiteral("linux"), { QStringLiteral("/") });
    };
    // The dry run uses copies whose destinations are the local folders behind the alias. m_jobs
    // keeps the nas destinations, which the history viewer gets further down.
    Job parent = m_jobs[0];
    parent.dstRemote = QStringLiteral("/");
    parent.dstPath = m_engine.dataDir() + QStringLiteral("/backup/photos");
    Job child = m_jobs[1];
    child.dstRemote = QStringLiteral("/");
    child.dstPath = m_engine.dataDir() + QStringLiteral("/mirror");
    const DryRunOutcome outcome = QCoro::waitFor(dryRunSync(m_window.get(), parent, { child }, env));
    QCOMPARE(int(outcome.end), int(DryRunOutcome::End::report));
    QTRY_COMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);
    save(QStringLiteral("dry_run_report"));
    // Each report line gets the height its wrapped text needs, so no line covers the next.
    const auto lines = m_window->findChildren<QLabel *>(QStringLiteral("dryRunLine"));
    // Without a lower bound the loop below would pass on an empty list, for instance if the
    // labels' object name changed.
    QVERIFY(lines.size() >= 10);
    for (const QLabel *line : lines)
        QVERIFY2(line->height() >= line->heightForWidth(line->width()), qPrintable(line->text()));
    showDryRunDetails(m_window.get(), outcome.results.first().logDetails);
    save(QStringLiteral("dry_run_details"));
    // The report was still open when the details were shown, so whatever is open is dismissed
    // together; the wait after it keeps old dialogs out of the next picture.
    for (DialogOverlay *overlay : DialogOverlay::openOn(m_window.get()))
        overlay->dismiss();
    QTRY_COMPARE(DialogOverlay::openOn(m_window.get()).size(), 0);

    DialogOverlay *history = JobHistoryDlg::show(m_window.get(), m_jobs, 0);
    QVERIFY(history);
    auto *dlg = history->findChild<JobHistoryDlg *>();
    // The first tab reads its entries after the dialog is up; a picture taken earlier could lack
    // them.
    QTRY_VERIFY(dlg->tabs().first()->isRead());
    save(QStringLiteral("job_history"));
    history->dismiss();
    QTRY_COMPARE(DialogOverlay::openOn(m_window.get()).size(), 0);

    // /photos/2023 holds the folder summer, so the picker opens below the remote's root with an
    // entry to list.
    DialogOverlay *picker
        = RemoteFolderDialog::open(m_window.get(), QStringLiteral("nas"), QStringLiteral("/photos/2023"));
    QVERIFY(picker);
    auto *pickerBody = picker->findChild<RemoteFolderDialog *>();
    QTRY_VERIFY_WITH_TIMEOUT(pickerBody->isOpened(), 10000);
    save(QStringLiteral("remote_folder_picker"));
    picker->dismiss();
    QTRY_COMPARE(DialogOverlay::openOn(m_window.get()).size(), 0);
}

QTEST_MAIN(TestSyncScreenshots)
#include "tst_sync_screenshots.moc"
