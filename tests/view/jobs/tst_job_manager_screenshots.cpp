// ctest-labels: gui;engine
// Saves pictures of the job manager with an expanded job and a selection, in English and in
// German, for people to look at; asserts nothing about pixels. Run it under `xvfb-run -a`
// with QT_QPA_PLATFORM=xcb for the platform's own font rendering.
#include "controller/fetch_remote_list.h"
#include "controller/provider/alert_notifier.h"
#include "controller/selected_connection.h"
#include "controller/sync_items_info.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/preferences.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "support/sync_job_fixture.h"
#include "util/json.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"
#include "view/jobs/job_list_model.h"
#include "view/jobs/job_list_table.h"
#include "view/jobs/job_manager.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace syncFixture;

// The engine, the database rows and the output folder are set up once in initTestCase; pictures
// then runs once per language against the same rows, which it finds through the two ids kept here.
// The window and the job manager are built anew for each language.
class TestJobManagerScreenshots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pictures_data();
    void pictures();

private:
    Job store(Job job);

    // Holds the preferences and the database. Members are destroyed in reverse order, so the
    // engine goes before this folder is deleted.
    QTemporaryDir m_dir;
    RealEngine m_engine;
    QString m_outDir;
    // Both ids stay -1 until initTestCase has stored the jobs they point at.
    qint64 m_expanded = -1;
    qint64 m_selected = -1;
};

// Works on its own copy and returns it with the id of the new row. Callers need that id: a child
// names its parent by it, and pictures looks up table rows by it.
Job TestJobManagerScreenshots::store(Job job)
{
    job.connectionName = QStringLiteral("Test Engine");
    job.id = QCoro::waitFor(Job::insert(Database::instance(), job));
    return job;
}

void TestJobManagerScreenshots::initTestCase()
{
    // Preferences and database are pointed at the temporary folder before anything is stored.
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
    useDatabaseFolder(m_dir.path());
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
    const QString data = m_engine.dataDir();
    int status = 0;
    // An alias for the engine's data folder: the path /notes on "nas" is the folder notes created
    // there further down.
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "nas" }, { "type", "alias" }, { "parameters", { { "remote", data.toStdString() } } } },
        &status);
    QCOMPARE(status, 200);
    // Only has to exist as a remote the table can name. The one job that pictures runs goes to
    // "nas".
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "archive" }, { "type", "sftp" }, { "parameters", { { "host", "archive.example" } } } },
        &status);
    QCOMPARE(status, 200);
    // Fetched after both remotes were created, so that the details include them.
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    SyncItemsInfo::instance().localRoots = { QStringLiteral("/") };

    Job photos = localJob(QStringLiteral("Photos of the family, every year since 2009"),
        QStringLiteral("/home/ana/Pictures"), QStringLiteral("/backup/photos"), SyncOptions {});
    photos.dstRemote = QStringLiteral("nas");
    photos.created = QStringLiteral("2024-05-01 09:30:12");
    photos.lastExecution = QStringLiteral("2024-06-02 22:00:05");
    photos.anotherAddTargetList = QStringLiteral("[]");
    photos = store(photos);
    QStringList ids;
    for (const auto &[remote, path] : { std::pair { QStringLiteral("archive"), QStringLiteral("/photos") },
             std::pair { QStringLiteral("/"), QStringLiteral("/media/usb/photos") } }) {
        // The copy is taken after the parent was stored, so it carries the parent's id. That id
        // must be unset, or the child would not ask for a row of its own.
        Job child = photos;
        child.id.unset();
        child.anotherAddTargetList.unset();
        child.isChildJob = QStringLiteral("true");
        child.parentId = QString::number(*photos.id.value());
        child.dstRemote = remote;
        child.dstPath = path;
        child.lastExecution = QStringLiteral("2024-06-02 22:00:07");
        ids.append(QString::number(*store(child).id.value()));
    }
    // The parent's list can be written only now, because the children's ids exist only once they
    // are stored. Children 2 and 3 would give "[2,3]".
    Job link;
    link.id = *photos.id.value();
    link.anotherAddTargetList = QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
    QCoro::waitFor(Job::update(Database::instance(), link));
    m_expanded = *photos.id.value();

    // A pair that exists but never ran: its first run is a normal one, which the engine answers
    // with its resync question.
    QVERIFY(QDir().mkpath(data + QStringLiteral("/Notes")));
    // Both sides of the pair must exist. They differ only in the case of one letter, so this
    // counts on a file system that tells Notes from notes.
    QVERIFY(QDir().mkpath(data + QStringLiteral("/notes")));
    Job notes = localJob(QStringLiteral("Notes"), data + QStringLiteral("/Notes"), QStringLiteral("/notes"),
        SyncOptions {}, Job::kBidirectionalSync);
    notes.dstRemote = QStringLiteral("nas");
    notes.created = QStringLiteral("2024-05-03 18:02:44");
    notes.anotherAddTargetList = QStringLiteral("[]");
    m_selected = *store(notes).id.value();

    Job music = localJob(
        QStringLiteral("Music"), QStringLiteral("/home/ana/Music"), QStringLiteral("/music"), SyncOptions {});
    music.dstRemote = QStringLiteral("archive");
    music.created = QStringLiteral("2024-05-04 07:15:00");
    music.lastExecution = QStringLiteral("2024-05-30 07:15:41");
    music.anotherAddTargetList = QStringLiteral("[]");
    store(music);

    // Beside the test program and not in m_dir, which is deleted when the test ends.
    m_outDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(m_outDir));
}

void TestJobManagerScreenshots::pictures_data()
{
    QTest::addColumn<UILanguage>("language");
    // Ends the file names, so that the German pictures do not overwrite the English ones.
    QTest::addColumn<QString>("suffix");
    QTest::newRow("English") << UILanguage::english << "_en";
    QTest::newRow("German") << UILanguage::german << "_de";
}

void TestJobManagerScreenshots::pictures()
{
    QFETCH(UILanguage, language);
    QFETCH(QString, suffix);
    // Set before the window and the job manager are built, so that their texts are created in this
    // language.
    localizationProvider().setLocale(localeOf(language));
    QWidget window;
    window.resize(1400, 760);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    DialogOverlay *overlay = JobManager::show(&window);
    QVERIFY(overlay);
    auto *manager = overlay->findChild<JobManager *>();
    // The jobs are loaded in the background; rowOf is asked only once that has finished.
    QTRY_VERIFY_WITH_TIMEOUT(!manager->state().isLoading, 10000);
    JobListTable *table = manager->table();
    const int parentRow = manager->model()->rowOf(m_expanded);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->expandButtonRect(parentRow).center());
    // Looked up after the click on the expand button, because the opened parent's children can
    // push later rows down.
    const int selectedRow = manager->model()->rowOf(m_selected);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
        table->visualRect(manager->model()->index(selectedRow, JobListModel::created)).center());
    QCOMPARE(manager->state().selectedJobId, m_selected);

    // The short wait lets the window finish painting. A QVERIFY inside the lambda returns from the
    // lambda only: a failed save marks the test as failed, while the calling function goes on.
    auto save = [&](const QString &name) {
        QTest::qWait(300);
        const QString path = m_outDir + QLatin1Char('/') + name + suffix + QStringLiteral(".png");
        QVERIFY(window.grab().save(path));
        qInfo("saved %s", qPrintable(path));
    };
    save(QStringLiteral("job_manager"));

    // The selected job is bidirectional and never ran: the engine's answer to its first run
    // offers the resync.
    globalAlertProvider().clearAlert();
    // The alert provider is shared by the whole process, so it is cleared before this window
    // starts to show its alerts. Otherwise the offer from the English row could appear in the
    // German one.
    watchGlobalAlert(&window);
    QPushButton *run = window.findChild<QPushButton *>(QStringLiteral("runButton"));
    QVERIFY(run);
    QTest::mouseClick(run, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QPushButton *>(QStringLiteral("offerButton")), 30000);
    save(QStringLiteral("job_manager_resync_offer"));
    // The overlays belong to a window on the stack, so they are dismissed and waited for before it
    // goes out of scope.
    for (DialogOverlay *open : DialogOverlay::openOn(&window))
        open->dismiss();
    QTRY_COMPARE(DialogOverlay::openOn(&window).size(), 0);
}

QTEST_MAIN(TestJobManagerScreenshots)
#include "tst_job_manager_screenshots.moc"
