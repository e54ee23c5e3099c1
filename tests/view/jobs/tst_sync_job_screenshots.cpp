// ctest-labels: gui;engine
// Saves pictures of the sync-job editor's three steps (an edited job with an extra
// destination, and a bidirectional one on step 2) in English and in German, for people to
// look at; asserts nothing about pixels. Run it under `xvfb-run -a` with
// QT_QPA_PLATFORM=xcb for the platform's own font rendering.
#include "controller/fetch_remote_list.h"
#include "controller/sync_items_info.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/preferences.h"
#include "model/saved_job_group.h"
#include "model/settings_state.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "util/json.h"
#include "view/app_theme.h"
#include "view/components/dialog_overlay.h"
#include "view/jobs/sync_job_dlg.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Drives the sync-job dialog through its steps against a real engine and a temporary database, and
// writes a PNG at each stop. initTestCase() runs once and leaves a stored job in m_job and a
// picture folder in m_outDir; steps() then runs once per language row from steps_data(). Each row
// opens the dialog twice, first editing m_job and then standalone, and save() grabs the host
// window each time. That gives five pictures per row, ten in all.
class TestSyncJobScreenshots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void steps_data();
    void steps();

private:
    void save(QWidget *window, const QString &name);

    // Members are destroyed in reverse order, so declaring the folder before m_engine keeps it on
    // disk until the engine is gone.
    QTemporaryDir m_dir;
    RealEngine m_engine;
    QString m_outDir;
    Job m_job;
};

void TestSyncJobScreenshots::initTestCase()
{
    // Preferences and database go to the temporary folder before anything is stored, which keeps
    // the run away from the user's own files.
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
    useDatabaseFolder(m_dir.path());
    loadApplicationFonts();
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
    int status = 0;
    // An alias onto the engine's data folder gives the job a remote called nas without any
    // network.
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "nas" }, { "type", "alias" },
            { "parameters", { { "remote", m_engine.dataDir().toStdString() } } } },
        &status);
    QCOMPARE(status, 200);
    SyncItemsInfo::instance().localRoots = { QStringLiteral("/") };
    // Fetched after config/create, so that nas already exists when the remotes are read.
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());

    SavedJobGroup group;
    group.parent.title = QStringLiteral("Photos (weekly)");
    group.parent.type = Job::kOneWaySync;
    group.parent.srcRemote = QStringLiteral("/");
    group.parent.srcPath = QStringLiteral("/home/ann/Pictures/2024/Holidays in the mountains");
    group.parent.dstRemote = QStringLiteral("nas");
    group.parent.dstPath = QStringLiteral("/backup/photos");
    group.parent.configJson = QStringLiteral(
        "{\"source\":\"/\",\"sourcePath\":\"/home/ann/Pictures/2024/Holidays in the mountains\",\"target\":\"nas\","
        "\"targetPath\":\"/backup/photos\",\"transfers\":8,\"checkSumEnabled\":true,\"maxSize\":\"500\","
        "\"maxSizeEnabled\":true,\"excludeRules\":[\"*.tmp\"],\"excludeRulesEnabled\":[\".gdoc\",\"*.tmp\"]}");
    // Copying the parent leaves the extra destination differing only in dstPath and the child
    // flag.
    Job child = group.parent;
    child.dstPath = QStringLiteral("/mirror/photos");
    child.isChildJob = QStringLiteral("true");
    group.children = { child };
    group.previousChildIds = { std::nullopt };
    const SavedJobGroup::Ids ids = QCoro::waitFor(group.store(Database::instance()));
    // Read back through the stored id, so the editor gets the job as the database holds it.
    m_job = QCoro::waitFor(Job::get(Database::instance(), ids.parentId));

    m_outDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(m_outDir));
}

void TestSyncJobScreenshots::save(QWidget *window, const QString &name)
{
    // qWait keeps the event loop running, giving pending layout and painting time to finish before
    // the grab.
    QTest::qWait(300);
    const QString path = m_outDir + QLatin1Char('/') + name + QStringLiteral(".png");
    // A failed check returns from save() only: the row is marked failed, but steps() carries on.
    QVERIFY(window->grab().save(path));
    qInfo("saved %s", qPrintable(path));
}

// The suffix keeps the rows from overwriting each other, e.g. sync_job_step1_en.png and
// sync_job_step1_de.png.
void TestSyncJobScreenshots::steps_data()
{
    QTest::addColumn<UILanguage>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("English") << UILanguage::english << "_en";
    QTest::newRow("German") << UILanguage::german << "_de";
}

void TestSyncJobScreenshots::steps()
{
    QFETCH(UILanguage, language);
    QFETCH(QString, suffix);
    // Set before the dialog is built, so its texts are created in the row's language.
    localizationProvider().setLocale(localeOf(language));
    QFont font = QApplication::font();
    font.setFamilies(applicationFontFamilies(QStringLiteral("en")));
    QApplication::setFont(font);
    QApplication::setPalette(paletteFor(appThemeProvider().value().colors()));

    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(1100, 860);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    DialogOverlay *overlay = SyncJobDlg::show(&window, SyncJobDlgType::edit, m_job);
    QVERIFY(overlay);
    auto *dlg = overlay->findChild<SyncJobDlg *>();
    // Readiness arrives through the event loop, so this polls instead of checking once.
    QTRY_VERIFY(dlg->isReady());
    save(&window, QStringLiteral("sync_job_step1") + suffix);
    dlg->next();
    save(&window, QStringLiteral("sync_job_step2") + suffix);
    dlg->next();
    save(&window, QStringLiteral("sync_job_step3") + suffix);
    overlay->dismiss();
    // Wait for the first overlay to leave the window, or it could still show in the standalone
    // pictures.
    QTRY_COMPARE(DialogOverlay::openOn(&window).size(), 0);

    // No job is passed to the standalone dialog, so the panels are filled before it opens. This
    // state is shared and outlives the row.
    SyncItemsInfo::instance().panels = { SyncInfo { QStringLiteral("/"), QStringLiteral("home/ann/Documents") },
        SyncInfo { QStringLiteral("nas:"), QStringLiteral("documents") }, SyncInfo {} };
    overlay = SyncJobDlg::show(&window, SyncJobDlgType::standalone);
    dlg = overlay->findChild<SyncJobDlg *>();
    QTRY_VERIFY(dlg->isReady());
    // Switched to bidirectional before the first picture, so both standalone steps show that mode.
    dlg->setSyncDirection(1);
    save(&window, QStringLiteral("sync_job_standalone_step1") + suffix);
    dlg->next();
    save(&window, QStringLiteral("sync_job_standalone_step2") + suffix);
    overlay->dismiss();
    QTRY_COMPARE(DialogOverlay::openOn(&window).size(), 0);
}

QTEST_MAIN(TestSyncJobScreenshots)
#include "tst_sync_job_screenshots.moc"
