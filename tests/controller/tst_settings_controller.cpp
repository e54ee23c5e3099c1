/*
 * Tests how settings are loaded from an INI file, changed one at a time and put back to their
 * defaults. Each test and each table row gets its own temporary folder, and fresh() opens one file
 * in it. The loading rows put raw values in and read a SettingsState out; the setter and restore
 * tables carry functions that act on a SettingsController, whose state, signal and stored keys are
 * then compared. The last test breaks the disk or the file under a working store and follows the
 * failure to the signal, the alert and the log.
 */
#include "controller/provider/alert_notifier.h"
#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "model/preference_keys.h"
#include "support/database_faults.h"
#include "support/log_capture.h"
#include "util/engine_paths.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using Setter = std::function<void(SettingsController &)>;
// Qt Test keeps table cells by meta type, so a function type has to be declared to it before it
// can be a column.
Q_DECLARE_METATYPE(Setter)
using IsDefault = std::function<bool(const SettingsState &)>;
Q_DECLARE_METATYPE(IsDefault)

class TestSettingsController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void emptyStoreGivesDefaults();
    void loading_data();
    void loading();
    void eachSetterWritesItsKeyAtOnce_data();
    void eachSetterWritesItsKeyAtOnce();
    void sameValueWritesNothing();
    void languageSwitchesLocaleAtOnce();
    void restoreAllWritesNothingOverDefaults();
    void restoreAll_data();
    void restoreAll();
    void themeColorIsPositiveInTheFile();
    void changeThatCannotBeWrittenIsTold_data();
    void changeThatCannotBeWrittenIsTold();

private:
    std::unique_ptr<QSettings> fresh();
    QString fileText();

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and each data row, so no row sees a key left by
// another. Replacing the pointer also deletes the previous folder.
void TestSettingsController::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

// Opens the same path anew on each call. QSettings objects on one file within a process share
// their contents, so a value set through one is visible in the next without a reload; fileText()
// is the way to see what is really on disk.
std::unique_ptr<QSettings> TestSettingsController::fresh()
{
    return std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("Tarnwick.conf")), QSettings::IniFormat);
}

// Reads the bytes on disk, past anything QSettings holds in memory, so it shows the exact written
// form of a value.
QString TestSettingsController::fileText()
{
    QFile f(m_dir->filePath(QStringLiteral("Tarnwick.conf")));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

void TestSettingsController::emptyStoreGivesDefaults()
{
    auto store = fresh();
    const SettingsState s = SettingsState::fromPreferences(*store);
    // A record built without any store, to tell the record's own defaults from those that loading
    // fills in.
    const SettingsState d;
    QCOMPARE(s.uiLanguage, UILanguage::english);
    QCOMPARE(s.locale.toString(), QStringLiteral("en_US"));
    QCOMPARE(s.themeColor, 0xFF2196F3u);
    QCOMPARE(s.themeMode, ThemeMode::system);
    QCOMPARE(s.rcloneLogLevel, RcloneLogLevel::notice);
    QCOMPARE(s.rcloneGlobalFlags, QStringLiteral("--s3-directory-markers"));
    QCOMPARE(s.rcloneLogFileName, QStringLiteral("rclone.log"));
    QCOMPARE(s.killRcloneWithApp, true);
    QCOMPARE(s.confirmDragAndDrop, d.confirmDragAndDrop);
    // The log folder is the one default that loading works out: the bare record leaves it empty,
    // and a store without the key gets the folder from the engine paths.
    QCOMPARE(s.rcloneLogFolder, enginePaths::getDefaultLogFolderPath());
    QVERIFY(d.rcloneLogFolder.isEmpty());
}

// Each row stores one raw value under a key, names the state field to look at and gives the text
// that field should turn into. A value that is merely written differently is accepted silently;
// one that cannot be used falls back to the default and is logged.
void TestSettingsController::loading_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("logged"); // a line names the key whose value is not valid
    // Names are matched without regard to case: "DARK" loads as dark and, further down, "debug" as
    // DEBUG, both without a log line.
    QTest::newRow("theme mode in capitals") << PreferenceKeys::themeMode << QVariant("DARK") << "themeMode"
                                            << "dark" << false;
    QTest::newRow("unknown theme mode") << PreferenceKeys::themeMode << QVariant("sepia") << "themeMode"
                                        << "system" << true;
    QTest::newRow("log level in small letters") << PreferenceKeys::rcloneLogLevel << QVariant("debug") << "level"
                                                << "DEBUG" << false;
    QTest::newRow("unknown log level") << PreferenceKeys::rcloneLogLevel << QVariant("TRACE") << "level"
                                       << "NOTICE" << true;
    // Brightness is kept as a boolean, with true standing for dark.
    QTest::newRow("brightness true is dark") << PreferenceKeys::brightness << QVariant(true) << "brightness"
                                             << "dark" << false;
    // 5 is the number that the setter table below stores for traditional Chinese, so the locale
    // that follows from it is zh_TW.
    QTest::newRow("language 5") << PreferenceKeys::uiLanguage << QVariant(5) << "locale"
                                << "zh_TW" << false;
    QTest::newRow("language out of range") << PreferenceKeys::uiLanguage << QVariant(9) << "locale"
                                           << "en_US" << true;
    // Text that is not a number is treated like a number out of range: English, and a log line.
    QTest::newRow("language of another kind") << PreferenceKeys::uiLanguage << QVariant("x") << "locale"
                                              << "en_US" << true;
    QTest::newRow("layout 1") << PreferenceKeys::explorerViewLayout << QVariant(1) << "layout"
                              << "1" << false;
    // 1 is a known layout and is kept; 7 is not, so the field goes back to 0.
    QTest::newRow("layout 7") << PreferenceKeys::explorerViewLayout << QVariant(7) << "layout"
                              << "0" << true;
    // An empty folder that was stored is a valid choice and is kept, unlike a missing key, which
    // gives the default folder. An empty file name, in the next row, is not valid and becomes
    // "rclone.log".
    QTest::newRow("empty log folder stays empty") << PreferenceKeys::rcloneLogFolder << QVariant("") << "logFolder"
                                                  << "" << false;
    QTest::newRow("empty log file name") << PreferenceKeys::rcloneLogFileName << QVariant("") << "logFileName"
                                         << "rclone.log" << true;
    // The flags are one piece of text, so a list is refused as a whole: neither "--a" nor "--b"
    // survives, and the default flags are used.
    QTest::newRow("flags as a list") << PreferenceKeys::rcloneGlobalFlags << QVariant(QStringList { "--a", "--b" })
                                     << "flags" << PreferenceDefaults::rcloneGlobalFlags << true;
    // 70000 is above 65535, the highest port number, so the default 5572 is used.
    QTest::newRow("port out of range") << PreferenceKeys::localRclonePort << QVariant(70000) << "port"
                                       << "5572" << true;
    QTest::newRow("boolean of another kind") << PreferenceKeys::killRcloneWithApp << QVariant("maybe") << "kill"
                                             << "true" << true;
}

void TestSettingsController::loading()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QFETCH(bool, logged);
    auto store = fresh();
    store->setValue(key, stored);
    // The capture has to exist before loading starts, since the complaint is logged while the
    // value is being read.
    LogCapture log;
    const SettingsState s = SettingsState::fromPreferences(*store);
    // Compared with the flag in both directions: a valid value must leave no such line, just as an
    // invalid one must leave it.
    QCOMPARE(log.mentions(QStringLiteral("The stored setting %1 holds").arg(key)), logged);
    QString actual;
    // Turns the chosen field into text so that one table can cover fields of different types. A
    // field name without a branch would leave the text empty, which fails each row except the one
    // that expects an empty log folder.
    if (field == QLatin1String("themeMode"))
        actual = themeModeName(s.themeMode);
    else if (field == QLatin1String("level"))
        actual = displayName(s.rcloneLogLevel);
    else if (field == QLatin1String("brightness"))
        actual = s.brightness == Brightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
    else if (field == QLatin1String("locale"))
        actual = s.locale.toString();
    else if (field == QLatin1String("layout"))
        actual = QString::number(int(s.explorerViewLayout));
    else if (field == QLatin1String("logFolder"))
        actual = s.rcloneLogFolder;
    else if (field == QLatin1String("logFileName"))
        actual = s.rcloneLogFileName;
    else if (field == QLatin1String("flags"))
        actual = s.rcloneGlobalFlags;
    else if (field == QLatin1String("port"))
        actual = QString::number(s.localRclonePort);
    else if (field == QLatin1String("kill"))
        actual = s.killRcloneWithApp ? QStringLiteral("true") : QStringLiteral("false");
    QCOMPARE(actual, expected);
}

// One row per setter: the call, the key it should write and the stored text. Each value has to
// differ from the default, because setting a value that already holds writes nothing and sends no
// signal, and the row would fail.
void TestSettingsController::eachSetterWritesItsKeyAtOnce_data()
{
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    // Taking the setter as a Setter turns each lambda into the column's type; streamed directly, a
    // lambda would have a type of its own that does not match the column.
    auto row = [](const char *name, Setter setter, const QString &key, const char *stored) {
        QTest::newRow(name) << setter << key << QString::fromLatin1(stored);
    };
    namespace K = PreferenceKeys;
    row(
        "language", [](SettingsController &c) { c.updateUILanguage(UILanguage::chineseTraditional); }, K::uiLanguage,
        "5");
    // The stored text is that of a boolean, so dark is written as "true", the same form that the
    // loading table reads back.
    row(
        "brightness", [](SettingsController &c) { c.updateBrightness(Brightness::dark); }, K::brightness, "true");
    row(
        "updates", [](SettingsController &c) { c.updateCheckForUpdatesAutomatically(false); },
        K::checkForUpdatesAutomatically, "false");
    row(
        "start engine", [](SettingsController &c) { c.updateStartRcloneAutomatically(true); },
        K::startRcloneAutomatically, "true");
    row(
        "port", [](SettingsController &c) { c.updateLocalRclonePort(5600); }, K::localRclonePort, "5600");
    row(
        "layout", [](SettingsController &c) { c.updateExplorerViewLayout(ExplorerViewLayout::vertical); },
        K::explorerViewLayout, "1");
    row(
        "engine location", [](SettingsController &c) { c.updateRcloneLocation("/opt/rclone"); }, K::rcloneLocation,
        "/opt/rclone");
    row(
        "config location", [](SettingsController &c) { c.updateRcloneConfigLocation("/c.conf"); },
        K::rcloneConfigLocation, "/c.conf");
    row(
        "download folder", [](SettingsController &c) { c.updateDefaultDownloadFolder("/d"); }, K::defaultDownloadFolder,
        "/d");
    row(
        "upload folder", [](SettingsController &c) { c.updateDefaultUploadFolder("/u"); }, K::defaultUploadFolder,
        "/u");
    // 0xFF9C27B0 is 4288423856 in decimal. It does not fit a signed 32-bit integer, which would
    // show it as -6543440.
    row(
        "theme colour purple", [](SettingsController &c) { c.updateThemeColor(0xFF9C27B0); }, K::themeColor,
        "4288423856");
    // The theme mode is stored by its name in small letters, while the log level further down is
    // stored in capitals.
    row(
        "theme mode", [](SettingsController &c) { c.updateThemeMode(ThemeMode::dark); }, K::themeMode, "dark");
    row(
        "download jobs", [](SettingsController &c) { c.updateShowDownloadJobs(false); }, K::showDownloadJobs, "false");
    row(
        "upload jobs", [](SettingsController &c) { c.updateShowUploadJobs(false); }, K::showUploadJobs, "false");
    row(
        "sync jobs", [](SettingsController &c) { c.updateShowSyncJobs(false); }, K::showSyncJobs, "false");
    row(
        "log tab", [](SettingsController &c) { c.updateShowJobStateLog(false); }, K::showJobStateLog, "false");
    row(
        "flags", [](SettingsController &c) { c.updateRcloneGlobalFlags("--fast-list"); }, K::rcloneGlobalFlags,
        "--fast-list");
    row(
        "log folder", [](SettingsController &c) { c.updateRcloneLogFolder("/logs"); }, K::rcloneLogFolder, "/logs");
    row(
        "log file", [](SettingsController &c) { c.updateRcloneLogFileName("e.log"); }, K::rcloneLogFileName, "e.log");
    row(
        "log level", [](SettingsController &c) { c.updateRcloneLogLevel(RcloneLogLevel::debug); }, K::rcloneLogLevel,
        "DEBUG");
    row(
        "log enabled", [](SettingsController &c) { c.updateRcloneLogEnabled(true); }, K::rcloneLogEnabled, "true");
    row(
        "kill engine", [](SettingsController &c) { c.updateKillRcloneWithApp(false); }, K::killRcloneWithApp, "false");
    row(
        "confirm drops", [](SettingsController &c) { c.updateConfirmDragAndDrop(false); }, K::confirmDragAndDrop,
        "false");
}

void TestSettingsController::eachSetterWritesItsKeyAtOnce()
{
    QFETCH(Setter, setter);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    auto store = fresh();
    SettingsController controller(*store);
    // Kept from before the change, so that it can be compared with the state the controller gives
    // out afterwards.
    const SettingsStatePtr before = controller.state();
    // Attached after construction, so only signals sent by the setter are counted.
    QSignalSpy changed(&controller, &SettingsController::changed);
    setter(controller);
    // Exactly one signal per change, also for the language, where the locale changes along with
    // it.
    QCOMPARE(changed.count(), 1);
    QVERIFY(controller.state() != before);
    // Another reader of the file sees it at once.
    QCOMPARE(fresh()->value(key).toString(), stored);
    // The file started empty, so this also shows that neither the constructor nor the setter
    // writes defaults for other settings.
    QCOMPARE(fresh()->allKeys(), QStringList { key }); // that key alone
    // The language row switches the shared provider, which outlives the controller; later rows and
    // tests should find English again.
    localizationProvider().setLocale(localeOf(UILanguage::english));
}

// The four values passed here are the defaults that an empty store already gives. The comparison
// has to be with the value in force and not with the file, since the file holds no key for any of
// them.
void TestSettingsController::sameValueWritesNothing()
{
    auto store = fresh();
    SettingsController controller(*store);
    QSignalSpy changed(&controller, &SettingsController::changed);
    controller.updateThemeMode(ThemeMode::system);
    controller.updateRcloneLogLevel(RcloneLogLevel::notice);
    controller.updateUILanguage(UILanguage::english);
    controller.updateConfirmDragAndDrop(true);
    QCOMPARE(changed.count(), 0);
    QVERIFY(fresh()->allKeys().isEmpty());
}

// The language is followed in two places: the controller's own record and the shared provider that
// the rest of the program asks for texts.
void TestSettingsController::languageSwitchesLocaleAtOnce()
{
    auto store = fresh();
    SettingsController controller(*store);
    controller.updateUILanguage(UILanguage::chineseTraditional);
    QCOMPARE(controller.state()->locale.toString(), QStringLiteral("zh_TW"));
    QCOMPARE(localizationProvider().locale().countryCode, QStringLiteral("TW"));
    // Checks the way back and also leaves the provider in English for the tests that follow.
    controller.updateUILanguage(UILanguage::english);
    QCOMPARE(localizationProvider().locale().languageCode, QStringLiteral("en"));
}

void TestSettingsController::restoreAllWritesNothingOverDefaults()
{
    auto store = fresh();
    SettingsController controller(*store);
    controller.restoreAll();
    QCOMPARE(fresh()->allKeys(), QStringList {}); // every default already holds
}

// Each row pairs a change with a test for the default of that field. The test is run three times:
// it must fail after the change, then hold for the restored state and for a state loaded from the
// store.
void TestSettingsController::restoreAll_data()
{
    QTest::addColumn<Setter>("change");
    QTest::addColumn<IsDefault>("isDefault");
    // The lambdas below capture this record by value, because they are kept in the table and run
    // after this function has returned; a reference would dangle.
    const SettingsState d;
    const auto row
        = [](const char *name, Setter change, IsDefault isDefault) { QTest::newRow(name) << change << isDefault; };
    // One row per field of the record (24; the locale goes with the language).
    row(
        "checkForUpdatesAutomatically", [](SettingsController &c) { c.updateCheckForUpdatesAutomatically(false); },
        [d](const SettingsState &s) { return s.checkForUpdatesAutomatically == d.checkForUpdatesAutomatically; });
    row(
        "startRcloneAutomatically", [](SettingsController &c) { c.updateStartRcloneAutomatically(true); },
        [d](const SettingsState &s) { return s.startRcloneAutomatically == d.startRcloneAutomatically; });
    row(
        "localRclonePort", [](SettingsController &c) { c.updateLocalRclonePort(6000); },
        [d](const SettingsState &s) { return s.localRclonePort == d.localRclonePort; });
    // Checks both fields, so restoring the language number while leaving the Japanese locale in
    // place would be noticed.
    row(
        "uiLanguage and locale", [](SettingsController &c) { c.updateUILanguage(UILanguage::japanese); },
        [d](const SettingsState &s) { return s.uiLanguage == d.uiLanguage && s.locale == d.locale; });
    row(
        "explorerViewLayout", [](SettingsController &c) { c.updateExplorerViewLayout(ExplorerViewLayout::vertical); },
        [d](const SettingsState &s) { return s.explorerViewLayout == d.explorerViewLayout; });
    row(
        "rcloneLocation", [](SettingsController &c) { c.updateRcloneLocation(QStringLiteral("/opt/rclone")); },
        [d](const SettingsState &s) { return s.rcloneLocation == d.rcloneLocation; });
    row(
        "rcloneConfigLocation", [](SettingsController &c) { c.updateRcloneConfigLocation(QStringLiteral("/c")); },
        [d](const SettingsState &s) { return s.rcloneConfigLocation == d.rcloneConfigLocation; });
    row(
        "defaultDownloadFolder", [](SettingsController &c) { c.updateDefaultDownloadFolder(QStringLiteral("/d")); },
        [d](const SettingsState &s) { return s.defaultDownloadFolder == d.defaultDownloadFolder; });
    row(
        "defaultUploadFolder", [](SettingsController &c) { c.updateDefaultUploadFolder(QStringLiteral("/u")); },
        [d](const SettingsState &s) { return s.defaultUploadFolder == d.defaultUploadFolder; });
    row(
        "brightness", [](SettingsController &c) { c.updateBrightness(Brightness::dark); },
        [d](const SettingsState &s) { return s.brightness == d.brightness; });
    row(
        "confirmDragAndDrop", [](SettingsController &c) { c.updateConfirmDragAndDrop(false); },
        [d](const SettingsState &s) { return s.confirmDragAndDrop == d.confirmDragAndDrop; });
    row(
        "themeColor", [](SettingsController &c) { c.updateThemeColor(0xFF9C27B0); },
        [d](const SettingsState &s) { return s.themeColor == d.themeColor; });
    row(
        "themeMode", [](SettingsController &c) { c.updateThemeMode(ThemeMode::dark); },
        [d](const SettingsState &s) { return s.themeMode == d.themeMode; });
    row(
        "showDownloadJobs", [](SettingsController &c) { c.updateShowDownloadJobs(false); },
        [d](const SettingsState &s) { return s.showDownloadJobs == d.showDownloadJobs; });
    row(
        "showUploadJobs", [](SettingsController &c) { c.updateShowUploadJobs(false); },
        [d](const SettingsState &s) { return s.showUploadJobs == d.showUploadJobs; });
    row(
        "showSyncJobs", [](SettingsController &c) { c.updateShowSyncJobs(false); },
        [d](const SettingsState &s) { return s.showSyncJobs == d.showSyncJobs; });
    row(
        "showJobStateLog", [](SettingsController &c) { c.updateShowJobStateLog(false); },
        [d](const SettingsState &s) { return s.showJobStateLog == d.showJobStateLog; });
    row(
        "rcloneGlobalFlags", [](SettingsController &c) { c.updateRcloneGlobalFlags(QStringLiteral("--fast-list")); },
        [d](const SettingsState &s) { return s.rcloneGlobalFlags == d.rcloneGlobalFlags; });
    // The one default that is not the record's: the default log folder of the engine paths.
    row(
        "rcloneLogFolder", [](SettingsController &c) { c.updateRcloneLogFolder(QStringLiteral("/logs")); },
        [](const SettingsState &s) { return s.rcloneLogFolder == enginePaths::getDefaultLogFolderPath(); });
    row(
        "rcloneLogFileName", [](SettingsController &c) { c.updateRcloneLogFileName(QStringLiteral("a.log")); },
        [d](const SettingsState &s) { return s.rcloneLogFileName == d.rcloneLogFileName; });
    row(
        "rcloneLogLevel", [](SettingsController &c) { c.updateRcloneLogLevel(RcloneLogLevel::error); },
        [d](const SettingsState &s) { return s.rcloneLogLevel == d.rcloneLogLevel; });
    row(
        "rcloneLogEnabled", [](SettingsController &c) { c.updateRcloneLogEnabled(true); },
        [d](const SettingsState &s) { return s.rcloneLogEnabled == d.rcloneLogEnabled; });
    row(
        "killRcloneWithApp", [](SettingsController &c) { c.updateKillRcloneWithApp(false); },
        [d](const SettingsState &s) { return s.killRcloneWithApp == d.killRcloneWithApp; });
}

// Applies one change, restores, and checks the state in memory and in the store.
void TestSettingsController::restoreAll()
{
    QFETCH(Setter, change);
    QFETCH(IsDefault, isDefault);
    auto store = fresh();
    SettingsController controller(*store);
    change(controller);
    // Without this a setter that did nothing, or a row whose value equals the default, would pass
    // the checks below for the wrong reason.
    QVERIFY(!isDefault(*controller.state()));
    controller.restoreAll();
    QVERIFY(isDefault(*controller.state()));
    // What is stored reads back as the default too.
    QVERIFY(isDefault(SettingsState::fromPreferences(*fresh())));
}

// The color uses all 32 bits, so its written form depends on whether it is treated as signed. The
// test looks at the text of the file and then loads the value back.
void TestSettingsController::themeColorIsPositiveInTheFile()
{
    auto store = fresh();
    SettingsController controller(*store);
    controller.updateThemeColor(0xFF9C27B0);
    // Nothing here asks for a sync, so the text is found only if the setter itself has brought the
    // change to disk. The file's content is printed on failure.
    QVERIFY2(fileText().contains(QLatin1String("themeColor=4288423856")), qPrintable(fileText()));
    QCOMPARE(SettingsState::fromPreferences(*fresh()).themeColor, 0xFF9C27B0u);
}

// The fault chooses how writing is made impossible. An empty reason means that the wording is not
// compared, only that there is some.
void TestSettingsController::changeThatCannotBeWrittenIsTold_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason"); // in the system's words
    QTest::newRow("full disk") << "full"
                               << "No space left on device";
    QTest::newRow("file nobody may write") << "read-only"
                                           << "";
}

// Works in three stages: make a file that is written without error, break the disk or the file,
// then change one setting. The order matters, since the failure has to come from the change and
// not from creating the file.
void TestSettingsController::changeThatCannotBeWrittenIsTold()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    // A folder of its own gives the small disk a place to be mounted without covering the rest of
    // the temporary folder.
    const QString folder = m_dir->filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(folder));
    // Declared ahead of the store and the controller, so it is destroyed after them and the disk
    // stays in place while they are in use.
    std::unique_ptr<databaseFaults::SmallDisk> disk;
    if (fault == QLatin1String("full")) {
        disk = std::make_unique<databaseFaults::SmallDisk>(folder, 64 * 1024);
        // Mounting may not be possible on the machine running the tests; the row is then skipped
        // and not counted as a failure.
        if (!disk->error().isEmpty())
            QSKIP(qPrintable(QStringLiteral("a small disk cannot be mounted here: ") + disk->error()));
    }
    const QString path = QDir(folder).filePath(QStringLiteral("Tarnwick.conf"));
    QSettings store(path, QSettings::IniFormat);
    store.setValue(PreferenceKeys::themeMode, QStringLiteral("dark"));
    // Forces the first value to disk while writing still works. The status check then shows a
    // clean start, so an error seen later belongs to the change.
    store.sync();
    QCOMPARE(store.status(), QSettings::NoError);
    std::unique_ptr<databaseFaults::ReadOnlyFile> readOnly;
    if (disk) {
        // Only now is the remaining space used up; done earlier, the write above would have failed
        // already.
        QVERIFY(disk->fill());
    } else {
        readOnly = std::make_unique<databaseFaults::ReadOnlyFile>(path);
        QVERIFY2(readOnly->error().isEmpty(), qPrintable(readOnly->error()));
    }

    AlertNotifier alert;
    SettingsController controller(store, nullptr, &alert);
    // Both the spy and the log capture are in place before the setter runs, as the failure is
    // reported during the call.
    QSignalSpy notStored(&controller, &SettingsController::notStored);
    LogCapture log;
    controller.updateShowSyncJobs(false);
    // The change holds for this run, and the user is told that it will not outlast it.
    QCOMPARE(controller.state()->showSyncJobs, false);
    QCOMPARE(notStored.size(), 1);
    // The third argument of the signal carries the reason as text; the same text is expected again
    // in the alert.
    const QString told = notStored.first().at(2).toString();
    QVERIFY(!told.isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(told, reason);
    QVERIFY(alert.value().show);
    // The expected message is built with the current localization, so the check does not depend on
    // the wording of one language.
    QCOMPARE(alert.value().message, localizationProvider().value()->settingNotStored(path, told));
    QVERIFY(log.mentions(path));
}

QTEST_GUILESS_MAIN(TestSettingsController)
#include "tst_settings_controller.moc"
