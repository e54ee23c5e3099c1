// ctest-labels: engine
// Saves pictures of the transfer monitor's three tabs with rows, in English and Korean, light
// and dark, for people to look at; asserts nothing about pixels. Run it under `xvfb-run -a`
// with QT_QPA_PLATFORM=xcb for the platform's own font rendering.
#include "../../controller/call_test_helpers.h"
#include "controller/api_job_calls.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/settings_controller.h"
#include "model/preferences.h"
#include "support/real_engine.h"
#include "util/json.h"
#include "view/app_theme.h"
#include "view/jobs/jobs_tab_bar_view.h"
#include "view/jobs/jobs_tab_view_content.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <QCoroTask>

using namespace testing;
using namespace std::chrono_literals;

// Engine jobs are started once in initTestCase() and shared by the four rows of tabs(). m_watcher
// polls them and feeds m_running and m_completed, which the panel then reads as its first two
// sources. The order of the setup matters: one job ends at full speed, one is cancelled under a
// bandwidth limit, and two large ones are left running under that limit while the pictures are
// taken.
class TestTransferMonitorScreenshots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void tabs_data();
    void tabs();

private:
    QString dir(const QString &name) const { return m_engine.dataDir() + QLatin1Char('/') + name; }
    qint64 follow(qint64 id, JobGroupType type, const QString &src, const QString &dst);

    QTemporaryDir m_prefs;
    RealEngine m_engine;
    QString m_outDir;
    // Members are destroyed in reverse order, so m_watcher, which is built on the two notifiers,
    // has to stay declared after them.
    std::unique_ptr<JobStatsByJobIdNotifier> m_running;
    std::unique_ptr<CoreTransferredNotifier> m_completed;
    std::unique_ptr<JobStatusNotifier> m_watcher;
};

// Hands a started job to the watcher and returns its id unchanged, so that the caller can still
// cancel it. An id of zero or less is returned without being watched.
qint64 TestTransferMonitorScreenshots::follow(qint64 id, JobGroupType type, const QString &src, const QString &dst)
{
    if (id > 0)
        QCoro::waitFor(m_watcher->addJobStatusFetch(id, {}, dst, type, src));
    return id;
}

void TestTransferMonitorScreenshots::initTestCase()
{
    // Comes before the other steps so that preferences used from here on belong to the temporary
    // directory and not to the user running the test.
    setPreferencesFile(m_prefs.filePath(QStringLiteral("Tarnwick.conf")));
    installApplicationTheme(QStringLiteral("en"));
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_engine.select();
    m_outDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(m_outDir));
    m_running = std::make_unique<JobStatsByJobIdNotifier>();
    m_completed = std::make_unique<CoreTransferredNotifier>();
    m_watcher = std::make_unique<JobStatusNotifier>(*m_running, *m_completed, JobWatchTiming { .pollInterval = 100ms });

    // Finished: a copy of three files, and a sync stopped half way.
    for (const char *name : { "report.pdf", "photo 01.jpg", "notes.txt" })
        writeFile(dir(QStringLiteral("done/") + QLatin1String(name)), QByteArray(150000, 'd'));
    // No bandwidth limit is set yet, so 450,000 bytes are copied well within the timeout below.
    follow(QCoro::waitFor(
               API::syncCopyJob(dir(QStringLiteral("done")), dir(QStringLiteral("done-copy")), JobGroupType::copy)),
        JobGroupType::copy, dir(QStringLiteral("done")), dir(QStringLiteral("done-copy")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 20000);

    // With 300 KiB a second, the 16 MiB written next would take about 55 seconds, which leaves
    // time to cancel the sync part way.
    m_engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "300k" } });
    for (const char *name : { "video.mkv", "backup.tar" })
        writeFile(dir(QStringLiteral("stop/") + QLatin1String(name)), QByteArray(8 * 1024 * 1024, 's'));
    const qint64 stopped = follow(QCoro::waitFor(API::syncCopyJob(dir(QStringLiteral("stop")),
                                      dir(QStringLiteral("stop-copy")), JobGroupType::sync)),
        JobGroupType::sync, dir(QStringLiteral("stop")), dir(QStringLiteral("stop-copy")));
    // Cancelling too early would leave a row without progress, so this waits for the first bytes.
    // The isEmpty() check must come first because first() needs an entry, and a missing byte count
    // is taken as zero.
    QTRY_VERIFY_WITH_TIMEOUT(
        !m_running->value().isEmpty() && m_running->value().first().stats.bytes.value_or(0) > 0, 20000);
    QTest::qWait(1500);
    QCoro::waitFor(API::cancelJob(stopped));
    // The polling has to end here, so that the stopped job is over before the two running ones are
    // started and counted.
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->isPolling(), 20000);

    // Running, slowed: a sync with two files in transfer and a single-file copy.
    for (const char *name : { "archive 2023.zip", "disk-image.iso" })
        writeFile(dir(QStringLiteral("big/") + QLatin1String(name)), QByteArray(40 * 1024 * 1024, 'b'));
    // At the same limit 80 MiB need over four minutes, so this job is still running when the
    // pictures are taken.
    follow(QCoro::waitFor(
               API::syncCopyJob(dir(QStringLiteral("big")), dir(QStringLiteral("big-copy")), JobGroupType::sync)),
        JobGroupType::sync, dir(QStringLiteral("big")), dir(QStringLiteral("big-copy")));
    writeFile(dir(QStringLiteral("one/movie.mp4")), QByteArray(30 * 1024 * 1024, 'm'));
    QDir().mkpath(dir(QStringLiteral("one-copy")));
    // The single-file copy uses the remote "/" with paths relative to it, so mid(1) drops the
    // leading slash: "/tmp/x/one" becomes "tmp/x/one".
    const QString oneFolder = dir(QStringLiteral("one")).mid(1);
    const qint64 copy = QCoro::waitFor(
        API::copyFileJob(QStringLiteral("/"), oneFolder + QStringLiteral("/movie.mp4"), QStringLiteral("/"),
            dir(QStringLiteral("one-copy")).mid(1) + QStringLiteral("/movie.mp4"), JobGroupType::copy));
    // Calls the watcher directly instead of follow(), because both remotes are "/" here and the
    // folders have to be passed separately.
    QCoro::waitFor(m_watcher->addJobStatusFetch(copy, {}, QStringLiteral("/"), JobGroupType::copy, QStringLiteral("/"),
        { .dstPath = dir(QStringLiteral("one-copy")).mid(1), .srcPath = oneFolder }));
    QTRY_VERIFY_WITH_TIMEOUT(m_running->value().size() == 2, 20000);
    // Fills the panel's third source by writing a failed entry straight into the log; no mount is
    // attempted.
    addJobStateLog(jobStateLogProvider(), QStringLiteral("ERROR"), QStringLiteral("Mount"), OperationStatus::failed,
        QStringLiteral("Status Code: 500 mount point /mnt/x does not exist"));
}

void TestTransferMonitorScreenshots::cleanupTestCase()
{
    m_engine.rc(QStringLiteral("core/bwlimit"), Json { { "rate", "off" } });
    m_watcher.reset();
}

// The name column becomes part of the file name: the row "ko_dark" with tab 2 gives
// transfer_monitor_ko_dark_2.png.
void TestTransferMonitorScreenshots::tabs_data()
{
    QTest::addColumn<UILanguage>("language");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("name");
    QTest::newRow("English, light") << UILanguage::english << false << "en";
    QTest::newRow("English, dark") << UILanguage::english << true << "en_dark";
    QTest::newRow("Korean, light") << UILanguage::korean << false << "ko";
    QTest::newRow("Korean, dark") << UILanguage::korean << true << "ko_dark";
}

// Builds a new window for each row, while the notifiers and their expanded flags carry over from
// the row before. That is why only closed entries are toggled: toggling them all would close in
// the second row what the first had opened.
void TestTransferMonitorScreenshots::tabs()
{
    QFETCH(UILanguage, language);
    QFETCH(bool, dark);
    QFETCH(QString, name);
    // Language, font, theme and palette are application-wide, so every row sets all of them, and
    // does so before the window exists, so that its widgets are built with them.
    settingsControllerProvider().updateUILanguage(language);
    QFont font = QApplication::font();
    font.setFamilies(
        applicationFontFamilies(language == UILanguage::korean ? QStringLiteral("ko") : QStringLiteral("en")));
    QApplication::setFont(font);
    appThemeProvider().setTheme(ThemeColorScheme::kBlue, dark ? ThemeMode::dark : ThemeMode::light);
    QApplication::setPalette(paletteFor(appThemeProvider().value().colors()));

    QWidget window;
    window.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(8, 8, 8, 8);
    JobsTabBarView::Sources sources;
    sources.lists = { m_running.get(), m_completed.get(), &jobStateLogProvider() };
    auto *panel = new JobsTabBarView(nullptr, sources, &window);
    column->addWidget(panel);
    window.resize(1500, 330);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The completed jobs opened, one of them with its transfers.
    for (const TransferredJob &entry : m_completed->value())
        if (!entry.expanded)
            m_completed->toggleExpand(entry.jobId);
    for (int tab = 0; tab < 3; ++tab) {
        panel->selectTab(tab);
        // The first tab shows live jobs and gets several 100 ms polls before the picture; the
        // other two only need time to settle.
        QTest::qWait(tab == 0 ? 900 : 200);
        const QString path = m_outDir + QStringLiteral("/transfer_monitor_%1_%2.png").arg(name).arg(tab);
        QVERIFY(window.grab().save(path));
        qInfo("saved %s", qPrintable(path));
    }
}

QTEST_MAIN(TestTransferMonitorScreenshots)
#include "tst_transfer_monitor_screenshots.moc"
