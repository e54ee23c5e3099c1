// ctest-labels: gui
#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "model/theme_color_scheme.h"
#include "view/components/dialog_overlay.h"
#include "view/components/wheel_guard.h"
#include "view/settings/embedded_rclone_section.h"
#include "view/settings/interface_section.h"
#include "view/settings/location_row.h"
#include "view/settings/settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <functional>

// One user action on the open dialog.
using Action = std::function<void(QWidget *dialog)>;
// QTest::addColumn() keeps its values as meta types, so a std::function needs this declaration
// before it can be a column of the data table.
Q_DECLARE_METATYPE(Action)

namespace
{

// Looks up a widget by type and object name. A missing one aborts the run and prints the name, so
// callers can use the result without a null check, even in functions and lambdas where QVERIFY
// cannot stand.
template <typename T> T *child(QWidget *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}

// A missing row aborts in child(), but a row without a line edit gives null.
QLineEdit *rowField(QWidget *dialog, const QString &row)
{
    return child<QWidget>(dialog, row)->findChild<QLineEdit *>();
}

// Nothing happens until the returned action is run on a dialog. The name is captured by value
// because data rows are built before any dialog exists. click() toggles, so the outcome depends on
// the box's state, which init() has set back before each test.
Action clickBox(const QString &name)
{
    return [name](QWidget *dialog) { child<QCheckBox>(dialog, name)->click(); };
}

// setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the user, so
// the signal is sent by hand. The entry is looked up by its visible text, in the language shown at
// that moment; a text not in the list gives index -1 and clears the box.
Action choose(const QString &combo, const QString &entry)
{
    return [combo, entry](QWidget *dialog) {
        auto *box = child<QComboBox>(dialog, combo);
        const int index = box->findText(entry);
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    };
}

// Selecting everything first makes the first key replace the old text. The keys arrive one at a
// time, so a field that stores at once also stores the parts on the way: "/", "/d", then "/dl".
Action type(const QString &row, const QString &text)
{
    return [row, text](QWidget *dialog) {
        QLineEdit *field = rowField(dialog, row);
        field->selectAll();
        QTest::keyClicks(field, text);
    };
}

} // namespace

// Tests the settings dialog through its real widgets. The controller and the settings file live
// for the whole run, while init() restores the defaults and creates a new window for each test. A
// test opens the dialog with openDialog(), works its controls, often through the actions above,
// and then compares up to three places: the widget, the controller's state() and the file as read
// by stored().
class TestSettingsDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void eachControlStoresItsKeyAtOnce_data();
    void eachControlStoresItsKeyAtOnce();
    void flagsAreStoredOneSecondAfterTheLastKeystroke();
    void flagsTypedJustBeforeClosingAreNotStored();
    void languageChangeRetitlesTheOpenDialog();
    void pickedPathHasForwardSlashesAndOnePickerAtATime();
    void logRowsFollowTheLogSwitch();
    void unknownThemeColorShowsBlueAndKeepsTheStoredOne();
    void restoreResetsEverySection();
    void wheelOverAnUnfocusedDropDownScrollsThePage();

private:
    QWidget *openDialog();
    // Flushes pending changes, then reads the file through a QSettings object of its own instead
    // of asking the controller. An INI file holds text, so a number or a bool may come back as a
    // string; callers convert before they compare.
    QVariant stored(const QString &key) const
    {
        preferences().sync();
        QSettings file(m_dir.filePath(QStringLiteral("Tarnwick.conf")), QSettings::IniFormat);
        return file.value(key);
    }

    // One folder for the whole run, so values left in the file by one test are there for the next
    // until init() restores them.
    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_window;
    QPointer<DialogOverlay> m_overlay;
};

void TestSettingsDialog::initTestCase()
{
    // The controller keeps the store it is created with, so the test's file comes first.
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
    settingsControllerProvider();
}

void TestSettingsDialog::init()
{
    settingsControllerProvider().restoreAll();
    // Tests that click this box once expect it to end up off, so it has to start on.
    settingsControllerProvider().updateConfirmDragAndDrop(true);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 900);
    m_window->show();
    setScaffoldWindow(m_window.get());
}

void TestSettingsDialog::cleanup()
{
    // The pickers set by tests capture local variables by reference and must not outlive the test
    // function.
    LocationMixin::setPathPickerForTesting({});
    // Null when the test has closed the dialog itself. An open one is finished while the window it
    // lies on still exists.
    if (m_overlay)
        m_overlay->finish(false);
    setScaffoldWindow(nullptr);
    m_window.reset();
}

// Returns the overlay, not the settings dialog inside it. That is enough for the tests, since they
// search the whole tree below it by object name.
QWidget *TestSettingsDialog::openDialog()
{
    m_overlay = SettingsDialog::show(m_window.get());
    if (!m_overlay)
        qFatal("settings dialog did not open");
    return m_overlay;
}

// Each row starts from the defaults, so a box that is clicked once and expected to be false is on
// by default, and the engine log, expected to be true, is off by default.
void TestSettingsDialog::eachControlStoresItsKeyAtOnce_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    // The language is stored as a number and not as its name; German is 3.
    QTest::newRow("language") << choose("languageBox", "German") << PreferenceKeys::uiLanguage << QVariant(3);
    QTest::newRow("engine location") << type("rcloneLocationRow", "/opt/rclone") << PreferenceKeys::rcloneLocation
                                     << QVariant("/opt/rclone");
    QTest::newRow("engine config") << type("rcloneConfigLocationRow", "/etc/r.conf")
                                   << PreferenceKeys::rcloneConfigLocation << QVariant("/etc/r.conf");
    QTest::newRow("download folder") << type("defaultDownloadFolderRow", "/dl") << PreferenceKeys::defaultDownloadFolder
                                     << QVariant("/dl");
    QTest::newRow("upload folder") << type("defaultUploadFolderRow", "/up") << PreferenceKeys::defaultUploadFolder
                                   << QVariant("/up");
    QTest::newRow("dark mode on") << clickBox("darkModeBox") << PreferenceKeys::themeMode << QVariant("dark");
    // The colour is stored as one unsigned number with the alpha byte on top. 0xFF9C27B0 is
    // 4288423856, too large for a 32-bit int, hence the 64-bit value; its text would otherwise be
    // negative.
    QTest::newRow("theme colour") << choose("themeColorBox", "Purple") << PreferenceKeys::themeColor
                                  << QVariant(qint64(0xFF9C27B0));
    QTest::newRow("drop confirmation") << clickBox("confirmDragAndDropBox") << PreferenceKeys::confirmDragAndDrop
                                       << QVariant(false);
    QTest::newRow("download jobs") << clickBox("downloadBox") << PreferenceKeys::showDownloadJobs << QVariant(false);
    QTest::newRow("upload jobs") << clickBox("uploadBox") << PreferenceKeys::showUploadJobs << QVariant(false);
    QTest::newRow("sync jobs") << clickBox("syncBox") << PreferenceKeys::showSyncJobs << QVariant(false);
    QTest::newRow("job-state log") << clickBox("showJobStateLogBox") << PreferenceKeys::showJobStateLog
                                   << QVariant(false);
    QTest::newRow("stop engine with app")
        << clickBox("killRcloneWithAppBox") << PreferenceKeys::killRcloneWithApp << QVariant(false);
    QTest::newRow("engine log") << clickBox("logEnabledBox") << PreferenceKeys::rcloneLogEnabled << QVariant(true);
    // The log rows are disabled while logging is off, so the actions below switch it on first, on
    // the same dialog. They capture this one by value because they run after this function has
    // returned.
    const Action logOn = clickBox("logEnabledBox");
    QTest::newRow("log folder") << Action([logOn](QWidget *d) {
        logOn(d);
        type("logFolderRow", "/var/log/x")(d);
    }) << PreferenceKeys::rcloneLogFolder
                                << QVariant("/var/log/x");
    QTest::newRow("log file name") << Action([logOn](QWidget *d) {
        logOn(d);
        type("logFileNameRow", "engine.log")(d);
    }) << PreferenceKeys::rcloneLogFileName
                                   << QVariant("engine.log");
    QTest::newRow("log level") << Action([logOn](QWidget *d) {
        logOn(d);
        choose("logLevelBox", "DEBUG")(d);
    }) << PreferenceKeys::rcloneLogLevel
                               << QVariant("DEBUG");
}

void TestSettingsDialog::eachControlStoresItsKeyAtOnce()
{
    QFETCH(Action, action);
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    QWidget *dialog = openDialog();
    action(dialog);
    // No waiting: the store holds the value as soon as the control has changed.
    QCOMPARE(stored(key).toString(), expected.toString());
}

// The delay must restart with each keystroke. Both waits are shorter than one second but add up to
// 1.2, so a delay counted from the first key would have stored "--fast-list" before the check in
// the middle.
void TestSettingsDialog::flagsAreStoredOneSecondAfterTheLastKeystroke()
{
    QWidget *dialog = openDialog();
    auto *flags = child<QLineEdit>(dialog, QStringLiteral("globalFlagsField"));
    const QString before = stored(PreferenceKeys::rcloneGlobalFlags).toString();
    flags->selectAll();
    QTest::keyClicks(flags, QStringLiteral("--fast-list"));
    QTest::qWait(600);
    // Without selectAll() the keys go in at the cursor, behind the first flag, and the field ends
    // up holding both, parted by the semicolon.
    QTest::keyClicks(flags, QStringLiteral(";--checkers=4"));
    QTest::qWait(600);
    // 1.2 s after the first keystroke, 0.6 s after the last: nothing yet.
    QCOMPARE(stored(PreferenceKeys::rcloneGlobalFlags).toString(), before);
    // About 0.4 s of the delay is left here; the limit of two seconds leaves room for a slow
    // machine.
    QTRY_COMPARE_WITH_TIMEOUT(
        stored(PreferenceKeys::rcloneGlobalFlags).toString(), QStringLiteral("--fast-list;--checkers=4"), 2000);
    QCOMPARE(settingsControllerProvider().state()->rcloneGlobalFlags, QStringLiteral("--fast-list;--checkers=4"));
}

// Closing the dialog drops a change that is still waiting out its delay; it is not saved early. A
// maintainer who flushes the field on closing will break this test.
void TestSettingsDialog::flagsTypedJustBeforeClosingAreNotStored()
{
    QWidget *dialog = openDialog();
    const QString before = stored(PreferenceKeys::rcloneGlobalFlags).toString();
    auto *flags = child<QLineEdit>(dialog, QStringLiteral("globalFlagsField"));
    flags->selectAll();
    QTest::keyClicks(flags, QStringLiteral("--late"));
    QTest::qWait(500);
    QTest::mouseClick(child<QWidget>(dialog, QStringLiteral("settingsCloseButton")), Qt::LeftButton);
    QTRY_VERIFY(!m_overlay);
    // The key presses are 0.5 s old at the click, so a delay that survived the closing would run
    // out within this wait and show up in the file.
    QTest::qWait(1500);
    QCOMPARE(stored(PreferenceKeys::rcloneGlobalFlags).toString(), before);
    QCOMPARE(settingsControllerProvider().state()->rcloneGlobalFlags, before);
}

void TestSettingsDialog::languageChangeRetitlesTheOpenDialog()
{
    QWidget *dialog = openDialog();
    auto *title = child<QLabel>(dialog, QStringLiteral("settingsTitle"));
    QCOMPARE(title->text(), QStringLiteral("Settings"));
    choose(QStringLiteral("languageBox"), QStringLiteral("Korean"))(dialog);
    // Fetched after the switch, since the texts taken before it would still be the English ones.
    const auto korean = localizationProvider().value();
    QCOMPARE(title->text(), korean->settings());
    // Guards the comparison above: had the language not changed, both sides would be English and
    // equal.
    QVERIFY(title->text() != QStringLiteral("Settings"));
    QCOMPARE(
        child<QWidget>(dialog, QStringLiteral("General"))->findChild<QLabel *>(QStringLiteral("sectionTitle"))->text(),
        korean->general());
    QCOMPARE(child<QPushButton>(dialog, QStringLiteral("restoreSettingsButton"))->text(), korean->restoreSettings());

    // Restoring switches every text back to English, the dialog's own included.
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("restoreSettingsButton")), Qt::LeftButton);
    QCOMPARE(title->text(), QStringLiteral("Settings"));
    // The box itself has to follow the restore, not only the texts around it.
    QCOMPARE(child<QComboBox>(dialog, QStringLiteral("languageBox"))->currentText(), QStringLiteral("English"));
}

// The replaced picker does not answer. It keeps the callback in pending, so the picker counts as
// open until the test calls it, which allows clicks in between.
void TestSettingsDialog::pickedPathHasForwardSlashesAndOnePickerAtATime()
{
    int opened = 0;
    QStringList starts;
    std::function<void(QStringList)> pending;
    LocationMixin::setPathPickerForTesting(
        [&](QWidget *, PickerKind kind, QString start, std::function<void(QStringList)> done) {
            ++opened;
            QCOMPARE(kind, PickerKind::folder);
            starts.append(start);
            pending = done;
        });
    // Set before the dialog opens, so that the row shows it and the first start folder is known.
    settingsControllerProvider().updateDefaultDownloadFolder(QStringLiteral("/dl-start"));
    QWidget *dialog = openDialog();
    auto *download = child<QWidget>(dialog, QStringLiteral("defaultDownloadFolderRow"));
    auto *upload = child<QWidget>(dialog, QStringLiteral("defaultUploadFolderRow"));
    QTest::mouseClick(download->findChild<QPushButton *>(QStringLiteral("browseButton")), Qt::LeftButton);
    QCOMPARE(opened, 1);
    QVERIFY(LocationMixin::isPickerOpen());
    // A second Browse, in this row or another, does nothing while the picker is open.
    QTest::mouseClick(upload->findChild<QPushButton *>(QStringLiteral("browseButton")), Qt::LeftButton);
    QTest::mouseClick(download->findChild<QPushButton *>(QStringLiteral("browseButton")), Qt::LeftButton);
    // The count is still 1 after two more clicks. The lock is shared by the rows: the upload row
    // is refused although the download row opened the picker.
    QCOMPARE(opened, 1);

    // Answers with the Windows path C:\Data\Logs. Both the file and the field must then hold
    // C:/Data/Logs.
    pending({ QStringLiteral("C:\\Data\\Logs") });
    QVERIFY(!LocationMixin::isPickerOpen());
    QCOMPARE(stored(PreferenceKeys::defaultDownloadFolder).toString(), QStringLiteral("C:/Data/Logs"));
    QCOMPARE(rowField(dialog, QStringLiteral("defaultDownloadFolderRow"))->text(), QStringLiteral("C:/Data/Logs"));

    // A cancelled picker changes nothing, and Browse works again afterwards.
    QTest::mouseClick(download->findChild<QPushButton *>(QStringLiteral("browseButton")), Qt::LeftButton);
    // A second opening shows that the first answer released the lock.
    QCOMPARE(opened, 2);
    pending({});
    QVERIFY(!LocationMixin::isPickerOpen());
    QCOMPARE(stored(PreferenceKeys::defaultDownloadFolder).toString(), QStringLiteral("C:/Data/Logs"));
    // The folder picker starts in the folder the setting names.
    QCOMPARE(starts, QStringList({ QStringLiteral("/dl-start"), QStringLiteral("C:/Data/Logs") }));
}

// This picker answers with an empty list at once, as if cancelled, so it never stays open and only
// the number of openings counts.
void TestSettingsDialog::logRowsFollowTheLogSwitch()
{
    int opened = 0;
    LocationMixin::setPathPickerForTesting([&](QWidget *, PickerKind, QString, std::function<void(QStringList)> done) {
        ++opened;
        done({});
    });
    QWidget *dialog = openDialog();
    auto *section = child<EmbeddedRcloneSection>(dialog, QStringLiteral("EmbeddedRclone"));
    // The starting point for the checks that follow: init() has restored the default, which is
    // off.
    QVERIFY(!settingsControllerProvider().state()->rcloneLogEnabled);
    QVERIFY(!rowField(dialog, QStringLiteral("logFolderRow"))->isEnabled());
    QVERIFY(!rowField(dialog, QStringLiteral("logFileNameRow"))->isEnabled());
    QVERIFY(!section->logLevelBox()->isEnabled());
    // Only the log rows depend on the switch. The flags field and the restart button stay usable.
    QVERIFY(section->globalFlagsField()->isEnabled());
    QVERIFY(section->findChild<QPushButton *>(QStringLiteral("restartRcloneButton"))->isEnabled());
    // Browse of the disabled folder row does nothing, even when asked directly.
    static_cast<LocationRow *>(section->logFolderRow())->browse();
    // browse() has to check the row's state itself, because this call does not pass through the
    // disabled button.
    QCOMPARE(opened, 0);

    section->logEnabledBox()->click();
    QVERIFY(rowField(dialog, QStringLiteral("logFolderRow"))->isEnabled());
    QVERIFY(section->logLevelBox()->isEnabled());
    section->logFolderRow()->browse();
    QCOMPARE(opened, 1);
}

void TestSettingsDialog::unknownThemeColorShowsBlueAndKeepsTheStoredOne()
{
    // A colour that is not among the seven entries. Blue is only what the box falls back to on
    // screen; opening the dialog must not write it back over the stored value.
    settingsControllerProvider().updateThemeColor(0xFF123456);
    QWidget *dialog = openDialog();
    auto *colors = child<QComboBox>(dialog, QStringLiteral("themeColorBox"));
    QCOMPARE(colors->currentText(), QStringLiteral("Blue"));
    QCOMPARE(settingsControllerProvider().state()->themeColor, 0xFF123456u);
    QCOMPARE(colors->count(), 7);
    // Each label is written in its own colour, deepened until it reads on the list.
    const QColor ground = colors->palette().color(QPalette::Base);
    for (int i = 0; i < colors->count(); ++i) {
        const QColor shown = colors->itemData(i, Qt::ForegroundRole).value<QColor>();
        // An entry holds two colours: its data is the real theme colour, and the foreground role
        // is the deepened one used to draw the label.
        const QColor own = QColor::fromRgba(colors->itemData(i).value<quint32>());
        QVERIFY2(contrastRatio(shown, ground) >= kMinimumContrast, qPrintable(colors->itemText(i)));
        // Deepening may change how dark the colour is but not which colour it is. Three degrees of
        // hue allow for rounding to whole colour values.
        QVERIFY2(qAbs(shown.hsvHue() - own.hsvHue()) <= 3, qPrintable(colors->itemText(i)));
    }

    // Clearing dark mode sets the light mode, never the system mode.
    auto *dark = child<QCheckBox>(dialog, QStringLiteral("darkModeBox"));
    // The first click turns dark mode on and the second turns it off again, which must end in the
    // light mode.
    dark->click();
    dark->click();
    QCOMPARE(settingsControllerProvider().state()->themeMode, ThemeMode::light);
}

// Takes settings from different sections off their defaults and presses the button once. The
// widgets are read straight after the click, so the restore must update the open dialog before it
// returns.
void TestSettingsDialog::restoreResetsEverySection()
{
    QWidget *dialog = openDialog();
    clickBox(QStringLiteral("confirmDragAndDropBox"))(dialog);
    clickBox(QStringLiteral("syncBox"))(dialog);
    type(QStringLiteral("rcloneLocationRow"), QStringLiteral("/opt/r"))(dialog);
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("restoreSettingsButton")), Qt::LeftButton);
    QVERIFY(child<QCheckBox>(dialog, QStringLiteral("syncBox"))->isChecked());
    // The default location is empty, so the typed path must vanish from the field.
    QCOMPARE(rowField(dialog, QStringLiteral("rcloneLocationRow"))->text(), QString());
    QVERIFY(child<QCheckBox>(dialog, QStringLiteral("confirmDragAndDropBox"))->isChecked());
    QCOMPARE(stored(PreferenceKeys::confirmDragAndDrop).toBool(), true);
}

void TestSettingsDialog::wheelOverAnUnfocusedDropDownScrollsThePage()
{
    WheelGuard::install();
    m_window->activateWindow();
    // A widget gets the keyboard focus only in an active window, and both halves of this test
    // depend on who has the focus.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QWidget *dialog = openDialog();
    auto *page = child<QScrollArea>(dialog, QStringLiteral("SettingsCategories"));
    auto *language = child<QComboBox>(dialog, QStringLiteral("languageBox"));
    // Without a page taller than its view there would be nothing to scroll, and the check for a
    // moved scroll bar could not succeed.
    QTRY_VERIFY(page->verticalScrollBar()->maximum() > 0);
    // A turn of the wheel over the box can never make it the focus.
    QCOMPARE(language->focusPolicy() & Qt::WheelFocus, Qt::StrongFocus);
    // Moves the focus away from the box, for the first half of the test.
    page->setFocus();
    // One notch is 120 units, and the negative sign turns the wheel down. The event is sent to the
    // box itself, as if the pointer were over its middle, so a page that scrolls shows that the
    // box passed the turn on.
    const auto turn = [language](int notches) {
        const QPointF at(language->width() / 2.0, language->height() / 2.0);
        QWheelEvent wheel(at, language->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(language, &wheel);
    };

    turn(1);
    // The language must be unchanged in the controller as well as in the box, as a stray turn
    // would switch the whole interface.
    QCOMPARE(settingsControllerProvider().state()->uiLanguage, UILanguage::english);
    QCOMPARE(language->currentText(), QStringLiteral("English"));
    QVERIFY(page->verticalScrollBar()->value() > 0);

    // Clicked or tabbed into, the box takes the wheel.
    language->setFocus(Qt::TabFocusReason);
    // Read after the focus change, so that only the wheel turn lies between the two readings.
    const int scrolled = page->verticalScrollBar()->value();
    turn(1);
    // One notch down moves from English to the next entry, Korean, and the page stays where it
    // was.
    QCOMPARE(language->currentText(), QStringLiteral("Korean"));
    QCOMPARE(page->verticalScrollBar()->value(), scrolled);
    settingsControllerProvider().updateUILanguage(UILanguage::english);
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settings_dialog.moc"
