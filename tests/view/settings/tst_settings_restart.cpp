// ctest-labels: gui;engine
#include "controller/api.h"
#include "controller/connection_controller.h"
#include "controller/engine_process.h"
#include "controller/engine_services.h"
#include "controller/rclone_manager.h"
#include "controller/secret_store.h"
#include "controller/selected_connection.h"
#include "controller/settings_controller.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "support/process_command_line.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "util/engine_paths.h"
#include "view/components/dialog_overlay.h"
#include "view/settings/confirm_restart_dialog.h"
#include "view/settings/settings_dialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

// Drives restarts of the real engine, mostly through the settings dialog, and checks the alert
// shown against the command line and process id of the engine that results. initTestCase puts
// home, preferences and database into one temporary directory and opens the window that the later
// cases share, together with the single RcloneManager. The order of the slots matters: the first
// restart case starts the engine, and the cases after it restart whichever engine is running by
// then. Stored settings carry over between cases too, so a case sets those its checks depend on.
class TestSettingsRestart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void oneRuleForTheLogFile_data();
    void oneRuleForTheLogFile();
    void restartUsesTheNewLogSettingsAndRenewsTheSelection();
    void restartWithAFlagTheEngineRefusesSaysItRunsWithoutIt_data();
    void restartWithAFlagTheEngineRefusesSaysItRunsWithoutIt();
    void restartWithFlagsTheEngineRefusesComesBackWithThePreviousOnes();

private:
    QString alertText() const;
    // Restart in the settings dialog, then Proceed in its question.
    void pressRestart();

    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_window;
};

// A failed check in this helper returns only from the helper, so the calling test still runs its
// own checks afterwards. The dialog holds two buttons with the same name, and findChild takes one
// of them.
void TestSettingsRestart::pressRestart()
{
    QPointer<DialogOverlay> dialog = SettingsDialog::show(m_window.get());
    QVERIFY(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("restartRcloneButton")), Qt::LeftButton);
    QPushButton *proceed = nullptr;
    // The question opens some time after the click, so the lookup is repeated until it finds the
    // button. It searches from the window, not from the settings dialog, because the question is
    // an overlay of its own.
    QTRY_VERIFY((proceed = m_window->findChild<QPushButton *>(QStringLiteral("proceedButton"))));
    QTest::mouseClick(proceed, Qt::LeftButton);
}

QString TestSettingsRestart::alertText() const
{
    // The first open overlay that has an alert label wins. Without one the result is an empty
    // string, which lets callers poll this method until an alert appears.
    for (DialogOverlay *overlay : DialogOverlay::openOn(m_window.get()))
        if (auto *label = overlay->findChild<QLabel *>(QStringLiteral("alertMessage")))
            return label->text();
    return {};
}

void TestSettingsRestart::initTestCase()
{
    // The engine keeps its configuration and cache out of the user's home.
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    // The engine is a child process and inherits these variables, so they have to be set before
    // any case starts it.
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toUtf8());
    qputenv("RCLONE_CACHE_DIR", (home + QStringLiteral("/.cache/rclone")).toUtf8());
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
    settingsControllerProvider();
    useDatabaseFolder(m_dir.path());
    setSecretStore(std::make_shared<MemorySecretStore>());
    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 900);
    m_window->show();
    // This hands over a raw pointer while m_window keeps ownership, so cleanupTestCase resets it
    // to null before the window is destroyed.
    setScaffoldWindow(m_window.get());
}

void TestSettingsRestart::cleanupTestCase()
{
    // waitFor keeps the event loop running until the kill has finished, so the engine does not
    // outlive the temporary directory it works in.
    QCoro::waitFor(RcloneManager::instance().kill());
    setScaffoldWindow(nullptr);
}

void TestSettingsRestart::oneRuleForTheLogFile_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("defaultFolder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder and name") << "/var/log/t"
                                     << "/home/u/Documents"
                                     << "/var/log/t/rclone.log";
    QTest::newRow("empty folder: the default folder") << ""
                                                      << "/home/u/Documents"
                                                      << "/home/u/Documents/rclone.log";
    // With both folders empty there must be no leading slash, since "/rclone.log" would point at
    // the root directory.
    QTest::newRow("no folder at all: the bare name") << ""
                                                     << ""
                                                     << "rclone.log";
}

void TestSettingsRestart::oneRuleForTheLogFile()
{
    QFETCH(QString, folder);
    QFETCH(QString, defaultFolder);
    QFETCH(QString, expected);
    QCOMPARE(RcloneManager::joinLogFilePath(folder, QStringLiteral("rclone.log"), defaultFolder), expected);
    // The start-up reads the same stored settings to the same path.
    QSettings prefs(m_dir.filePath(QStringLiteral("rule.conf")), QSettings::IniFormat);
    // Only the switch and the folder are stored. The file name is left unset, so the expected
    // "rclone.log" also checks its default. Each data row overwrites the folder in the same file.
    prefs.setValue(PreferenceKeys::rcloneLogEnabled, true);
    prefs.setValue(PreferenceKeys::rcloneLogFolder, folder);
    QCOMPARE(RcloneManager::StartSettings::fromPreferences(prefs, defaultFolder).logFilePath, expected);
}

void TestSettingsRestart::restartUsesTheNewLogSettingsAndRenewsTheSelection()
{
    RcloneManager &manager = RcloneManager::instance();
    manager.options().firstPort = RealEngine::freePort();
    manager.options().applicationDir = m_dir.path(); // no engine there: the one on PATH
    QVERIFY(QCoro::waitFor(initEmbeddedRclone(preferences())));
    const qint64 firstPid = manager.processId();
    QVERIFY(firstPid > 0);
    // The connection may be selected only after the start has returned, hence the retry.
    QTRY_VERIFY(connectionControllerProvider().currentConnection());

    const QString logs = m_dir.filePath(QStringLiteral("logs"));
    QDir().mkpath(logs);
    SettingsController &settings = settingsControllerProvider();
    // The engine is already running with the earlier settings, so these values can reach its
    // command line only through the restart below.
    settings.updateRcloneLogEnabled(true);
    settings.updateRcloneLogFolder(logs);
    settings.updateRcloneLogFileName(QStringLiteral("engine.log"));
    settings.updateRcloneLogLevel(RcloneLogLevel::debug);
    settings.updateRcloneGlobalFlags(QStringLiteral("--no-check-certificate"));

    // QPointer becomes null if the dialog is deleted, and the later check that it stayed open
    // relies on that.
    QPointer<DialogOverlay> dialog = SettingsDialog::show(m_window.get());
    QVERIFY(dialog);
    // Both buttons are collected before the click, so the same two can be checked as disabled
    // during the restart and enabled after it.
    const QList<QPushButton *> restartButtons
        = dialog->findChildren<QPushButton *>(QStringLiteral("restartRcloneButton"));
    QCOMPARE(restartButtons.size(), 2);
    QTest::mouseClick(restartButtons.first(), Qt::LeftButton);
    QPushButton *proceed = nullptr;
    QTRY_VERIFY((proceed = m_window->findChild<QPushButton *>(QStringLiteral("proceedButton"))));
    QTest::mouseClick(proceed, Qt::LeftButton);

    // While the engine restarts, neither Restart button can start a second one.
    QTRY_VERIFY(manager.isRestarting());
    for (QPushButton *button : restartButtons)
        QVERIFY(!button->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(alertText(), localizationProvider().value()->rcloneRestarted(), 30000);
    QVERIFY(!manager.isRestarting());
    for (QPushButton *button : restartButtons)
        QVERIFY(button->isEnabled());
    QVERIFY(dialog); // the settings dialog stays open

    const qint64 pid = manager.processId();
    QVERIFY(pid > 0 && pid != firstPid);
    QVERIFY(!engineProcess::isRunning(firstPid));
    // The arguments come from the running process, so the checks cover what the engine was really
    // started with and not just what was stored.
    const QStringList args = processCommandLine(pid);
    QVERIFY2(args.contains(QStringLiteral("--log-file=") + QDir(logs).filePath(QStringLiteral("engine.log"))),
        qPrintable(args.join(u' ')));
    QVERIFY(args.contains(QStringLiteral("--log-level=DEBUG")));
    QVERIFY(args.contains(QStringLiteral("--no-check-certificate")));
    QTRY_VERIFY(QFile::exists(QDir(logs).filePath(QStringLiteral("engine.log"))));

    const auto selected = connectionControllerProvider().currentConnection();
    QVERIFY(selected && selected->isInternal());
    QCOMPARE(selected->os(), QStringLiteral("linux"));
    // The port is read after the restart, because the new engine need not listen on the one the
    // first engine had.
    QCOMPARE(API::serverURL(), QStringLiteral("http://127.0.0.1:%1").arg(manager.port()));
}

// Debian's engine does not know the directory markers. The application's own default flag
// is left out without a word to the user; a flag the user typed is named.
void TestSettingsRestart::restartWithAFlagTheEngineRefusesSaysItRunsWithoutIt_data()
{
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("named");
    QTest::newRow("the default flags") << PreferenceDefaults::rcloneGlobalFlags << false;
    // Semicolons separate the flags. Of these two only the second may be dropped; the first must
    // still reach the engine.
    QTest::newRow("typed by the user") << QStringLiteral("--no-check-certificate;--s3-directory-markers") << true;
}

void TestSettingsRestart::restartWithAFlagTheEngineRefusesSaysItRunsWithoutIt()
{
    QFETCH(QString, flags);
    QFETCH(bool, named);
    // An alert left from an earlier case would satisfy alertText() at once, before the new restart
    // has happened. Closing need not be immediate, so the next check waits until no overlay is
    // open.
    for (DialogOverlay *overlay : DialogOverlay::openOn(m_window.get()))
        overlay->finish(false);
    QTRY_VERIFY(DialogOverlay::openOn(m_window.get()).isEmpty());
    SettingsController &settings = settingsControllerProvider();
    settings.updateRcloneLogEnabled(false);
    settings.updateRcloneGlobalFlags(flags);

    pressRestart();
    const auto texts = localizationProvider().value();
    const QString expected = named ? texts->rcloneRestartedWithoutFlag(QStringLiteral("--s3-directory-markers"))
                                   : texts->rcloneRestarted();
    QTRY_COMPARE_WITH_TIMEOUT(alertText(), expected, 30000);
    // A dropped default flag must leave this list empty; only a typed one is recorded.
    QCOMPARE(RcloneManager::instance().droppedFlags().isEmpty(), !named);
    const QStringList args = processCommandLine(RcloneManager::instance().processId());
    // An empty argument list would pass the "does not contain" check below without proving
    // anything.
    QVERIFY(!args.isEmpty());
    QVERIFY(!args.contains(QStringLiteral("--s3-directory-markers")));
    QCOMPARE(args.contains(QStringLiteral("--no-check-certificate")), named);
}

void TestSettingsRestart::restartWithFlagsTheEngineRefusesComesBackWithThePreviousOnes()
{
    for (DialogOverlay *overlay : DialogOverlay::openOn(m_window.get()))
        overlay->finish(false);
    QTRY_VERIFY(DialogOverlay::openOn(m_window.get()).isEmpty());
    SettingsController &settings = settingsControllerProvider();
    settings.updateRcloneLogEnabled(false);
    settings.updateRcloneGlobalFlags(QStringLiteral("--no-check-certificate"));
    RcloneManager &manager = RcloneManager::instance();
    // Restarting directly, without the dialog, gives a running engine with accepted flags, which
    // is the state the refused restart must return to.
    QVERIFY(QCoro::waitFor(restartEmbeddedEngine(settingsControllerProvider().state())));
    for (DialogOverlay *overlay : DialogOverlay::openOn(m_window.get()))
        overlay->finish(false);
    const qint64 before = manager.processId();

    // A blank where the engine wants "=": it refuses to start with these flags.
    settings.updateRcloneGlobalFlags(QStringLiteral("--no-check-certificate;--bwlimit 5M"));
    pressRestart();
    const auto texts = localizationProvider().value();
    // Flags are split at semicolons and not at blanks, so "--bwlimit 5M" arrives as a single
    // argument and the engine's error quotes it whole. The longer limit leaves time for a refused
    // start followed by a second one.
    QTRY_COMPARE_WITH_TIMEOUT(alertText(),
        texts->rcloneRefusedFlag(QStringLiteral("--bwlimit 5M"), QStringLiteral("Error: unknown flag: --bwlimit 5M")),
        40000);
    // The engine runs again, with the flags it had.
    QVERIFY(manager.port() != -1);
    // A different process id shows that the old engine was really replaced and did not simply keep
    // running.
    QVERIFY(manager.processId() != before);
    const QStringList args = processCommandLine(manager.processId());
    QVERIFY(args.contains(QStringLiteral("--no-check-certificate")));
    QVERIFY(!args.contains(QStringLiteral("--bwlimit 5M")));
    // The refused flag stays readable after the fallback start has succeeded.
    QCOMPARE(manager.refusedFlag(), QStringLiteral("--bwlimit 5M"));
    // An answered request proves that the engine serves calls, which a live process alone would
    // not.
    QCOMPARE(QCoro::waitFor(API::post(QStringLiteral("core/version"))).status, 200);
}

QTEST_MAIN(TestSettingsRestart)
#include "tst_settings_restart.moc"
