// ctest-labels: gui
#include "controller/settings_controller.h"
#include "global.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "tarnwick.h"
#include "util/startup.h"
#include "view/app_theme.h"
#include "view/window_placement.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

// Runs the main window, the theme and the start-up size rules against a settings file in a
// temporary directory. Settings, theme and Global::windowId are shared by the whole process, so
// what one test leaves behind is the starting point of the next; each test that depends on such a
// value sets it first. Theme changes go in through the settings controller, show up at once in the
// theme provider and reach the application's palette only after a short blend. That is why the
// provider is compared directly, while palettes are waited for.
class TestTarnwickWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void resizingStoresCappedSize_data();
    void resizingStoresCappedSize();
    void themeFollowsSettings();
    void themeChangeBlendsThePalette();
    void everyTextAndOutlineReadsInEveryTheme_data();
    void everyTextAndOutlineReadsInEveryTheme();
    void themeChangeReachesStyledWidgets();
    void windowSizeRules_data();
    void windowSizeRules();

private:
    // Lives as long as the test object, so the settings file in it outlasts every test and is
    // removed with the directory.
    QTemporaryDir m_dir;
};

void TestTarnwickWindow::initTestCase()
{
    // Must come before the first window or settings access, so that the sizes and themes set here
    // land in the temporary file.
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
}

void TestTarnwickWindow::resizingStoresCappedSize_data()
{
    QTest::addColumn<int>("windowId");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("stored"); // invalid: nothing stored
    // 2560x1440 is over the cap and is stored as 1920x1080, while 900x700 in the next row is
    // stored unchanged.
    QTest::newRow("main window, large") << 0 << QSize(2560, 1440) << QSize(1920, 1080);
    QTest::newRow("main window, small") << 0 << QSize(900, 700) << QSize(900, 700);
    // A default QSize is -1x-1, so isValid() is false and the test takes the branch that expects
    // no stored width.
    QTest::newRow("client window stores nothing") << 3 << QSize(1000, 900) << QSize();
}

void TestTarnwickWindow::resizingStoresCappedSize()
{
    QFETCH(int, windowId);
    QFETCH(QSize, size);
    QFETCH(QSize, stored);
    // Rows share one settings file: without this, the 900 stored by the second row would still be
    // there when the third row expects no width.
    preferences().remove(PreferenceKeys::windowWidth);
    preferences().remove(PreferenceKeys::windowHeight);
    // Set before the window is constructed, so that the window has this id from its first event
    // on.
    Global::windowId = windowId;
    TarnwickWindow window;
    window.resize(size);
    window.show();
    QTRY_COMPARE(window.size(), size);
    if (stored.isValid()) {
        // Only the width is waited for; the height is compared at once, so both have to be stored
        // in the same step.
        QTRY_COMPARE(preferences().value(PreferenceKeys::windowWidth).toDouble(), double(stored.width()));
        QCOMPARE(preferences().value(PreferenceKeys::windowHeight).toDouble(), double(stored.height()));
        QCOMPARE(loadWindowSize(preferences()), stored);
    } else {
        // An absent key gives no change to wait for, so the event loop gets 20 ms in which an
        // unwanted write could still happen.
        QTest::qWait(20);
        QVERIFY(!preferences().contains(PreferenceKeys::windowWidth));
    }
    // Back to the main window's id, since the client row would otherwise leave 3 for the tests
    // that follow.
    Global::windowId = 0;
}

void TestTarnwickWindow::themeFollowsSettings()
{
    TarnwickWindow window;
    QVERIFY(window.windowTitle().startsWith(QLatin1String("Tarnwick ")));
    settingsControllerProvider().updateThemeColor(0xFF4CAF50);
    // The light scheme uses the chosen colour itself; the dark one has its own shade, here 388E3C
    // for 4CAF50.
    QCOMPARE(appThemeProvider().value().light.primary, QColor(0xFF4CAF50));
    QCOMPARE(appThemeProvider().value().dark.primary, QColor(0xFF388E3C));
    settingsControllerProvider().updateThemeColor(0xFF123456); // no such theme colour
    // An unknown colour does not keep the previous 4CAF50: the scheme falls back to 42A5F5.
    QCOMPARE(appThemeProvider().value().light.primary, QColor(0xFF42A5F5));
}

void TestTarnwickWindow::themeChangeBlendsThePalette()
{
    TarnwickWindow window;
    settingsControllerProvider().updateThemeColor(0xFF2196F3);
    // Waits for the blend to end, so that the colour saved next is a settled one and not a step on
    // the way from an earlier theme.
    QTRY_COMPARE(QApplication::palette().color(QPalette::Highlight), appThemeProvider().value().colors().primary);

    const QColor before = QApplication::palette().color(QPalette::Highlight);
    settingsControllerProvider().updateThemeColor(0xFFF44336);
    const QColor target = appThemeProvider().value().colors().primary;
    // With equal colours the check for a jump below could not tell a blend from an immediate
    // change.
    QVERIFY(before != target);
    // The change does not jump: it starts from the old colours and ends on the new ones.
    QVERIFY(QApplication::palette().color(QPalette::Highlight) != target);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::palette().color(QPalette::Highlight), target, 1000);

    // This QPalette constructor takes the button colour and derives the rest from it, so Button
    // holds exactly the given value. Red goes from 0 to 200, hence 100 at 0.5; a progress of 7.0
    // is clamped to the end colour.
    const QPalette from(QColor(0, 0, 0));
    const QPalette to(QColor(200, 100, 50));
    QCOMPARE(interpolatePalette(from, to, 0.0).color(QPalette::Button), from.color(QPalette::Button));
    QCOMPARE(interpolatePalette(from, to, 1.0).color(QPalette::Button), to.color(QPalette::Button));
    QCOMPARE(interpolatePalette(from, to, 0.5).color(QPalette::Button).red(), 100);
    QCOMPARE(interpolatePalette(from, to, 7.0).color(QPalette::Button), to.color(QPalette::Button));
}

void TestTarnwickWindow::everyTextAndOutlineReadsInEveryTheme_data()
{
    QTest::addColumn<quint32>("themeColor");
    QTest::addColumn<bool>("dark");
    for (const auto &[color, scheme] : ThemeColorScheme::themeColorSchemes()) {
        // The colour is cast to quint32 because the type streamed into a row must be the one
        // declared for its column.
        for (const bool dark : { false, true })
            QTest::addRow("%08X %s", color, dark ? "dark" : "light") << quint32(color) << dark;
    }
}

void TestTarnwickWindow::everyTextAndOutlineReadsInEveryTheme()
{
    QFETCH(quint32, themeColor);
    QFETCH(bool, dark);
    // Built directly from the row's colour and brightness, so no blend or stored setting takes
    // part and nothing has to be waited for.
    const AppColorScheme c = AppColorScheme::create(themeColor, dark ? Brightness::dark : Brightness::light);
    // A failing QVERIFY2 returns from the lambda only, so the remaining pairs are still checked
    // and one run can report several unreadable ones.
    const auto reads = [](const QColor &text, const QColor &ground, const char *what) {
        const double ratio = contrastRatio(text, ground);
        QVERIFY2(ratio >= kMinimumContrast,
            qPrintable(QStringLiteral("%1: %2 on %3 is %4:1").arg(what, text.name(), ground.name()).arg(ratio)));
    };
    // Texts over the theme's fills: the title bar, the tab headers, selections.
    reads(c.textOnPrimary, c.primary, "text on primary");
    reads(c.textOnSecondary, c.secondary, "text on secondary");
    reads(c.textOnSurface, c.surface, "text on surface");
    for (const QColor &ground : { c.background, c.surface }) {
        reads(c.outline, ground, "control outline");
        reads(c.mutedText, ground, "muted text");
        // legibleOn() gets the ground as well as the colour, so it is called anew for background
        // and surface; the raw primary is not held to the minimum as a text colour here.
        reads(legibleOn(ground, c.primary), ground, "primary-coloured text");
    }
    // Qt's standard controls, in every colour group.
    const QPalette p = paletteFor(c);
    // Disabled is held to the same minimum contrast as the other groups: greyed-out text must stay
    // readable.
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        reads(p.color(group, QPalette::WindowText), p.color(group, QPalette::Window), "window text");
        reads(p.color(group, QPalette::Text), p.color(group, QPalette::Base), "text");
        reads(p.color(group, QPalette::ButtonText), p.color(group, QPalette::Button), "button text");
        reads(p.color(group, QPalette::Mid), p.color(group, QPalette::Base), "outline");
        reads(p.color(group, QPalette::Mid), p.color(group, QPalette::Button), "outline on a button");
    }
    // Without a group, color() reads the palette's current one, so these pairs are checked once
    // and not per group.
    reads(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight), "selected text");
    reads(p.color(QPalette::PlaceholderText), p.color(QPalette::Base), "placeholder");
    reads(p.color(QPalette::Link), p.color(QPalette::Base), "link");
    reads(p.color(QPalette::ToolTipText), p.color(QPalette::ToolTipBase), "tooltip");
    // A panel filled with the on-primary colour (the dialogs' bodies) brings its own.
    const QPalette panel = paletteOn(c.onPrimary, themeColor);
    // Measured against onPrimary itself, the fill of the body; fields have their own Base and are
    // measured against that.
    reads(panel.color(QPalette::WindowText), c.onPrimary, "text on a dialog body");
    reads(panel.color(QPalette::Mid), c.onPrimary, "outline on a dialog body");
    reads(panel.color(QPalette::Text), panel.color(QPalette::Base), "field text on a dialog body");
}

void TestTarnwickWindow::themeChangeReachesStyledWidgets()
{
    // A style sheet takes its colours when it is applied (the explorer's path row has one); a
    // change of theme must still reach the texts under it.
    TarnwickWindow window;
    auto *row = new QFrame(&window);
    row->setObjectName(QStringLiteral("row"));
    // The rule selects the frame by its object name, so the label below it has no rule of its own
    // and its text colour has to come from the palette.
    row->setStyleSheet(QStringLiteral("#row { border: 1px solid palette(mid); }"));
    auto *text = new QLabel(QStringLiteral("/"), row);
    window.show();
    settingsControllerProvider().updateThemeMode(ThemeMode::dark);
    QTRY_COMPARE_WITH_TIMEOUT(
        text->palette().color(QPalette::WindowText), appThemeProvider().value().dark.onBackground, 1000);
    // The way back shows that the first change did not freeze the colours, and it leaves the light
    // theme for later tests.
    settingsControllerProvider().updateThemeMode(ThemeMode::light);
    QTRY_COMPARE_WITH_TIMEOUT(
        text->palette().color(QPalette::WindowText), appThemeProvider().value().light.onBackground, 1000);
    // The frame that carries the style sheet has to follow as well, not only its child.
    QTRY_COMPARE_WITH_TIMEOUT(
        row->palette().color(QPalette::Window), appThemeProvider().value().light.background, 1000);
}

void TestTarnwickWindow::windowSizeRules_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("remembered");
    QTest::addColumn<QSize>("opened");
    // The floor is 1280x1000: the remembered width of 1280 stays, the height of 800 is raised to
    // 1000.
    QTest::newRow("first start on 1920x1080") << QSize(1920, 1080) << QSize(1280, 800) << QSize(1280, 1000);
    QTest::newRow("remembered larger than the screen") << QSize(1920, 1080) << QSize(2500, 1400) << QSize(1920, 1080);
    QTest::newRow("remembered small") << QSize(1920, 1080) << QSize(900, 700) << QSize(1280, 1000);
    // The floor wins over the screen: 1000 is kept although only 768 fit.
    QTest::newRow("small screen keeps the minimum") << QSize(1366, 768) << QSize(1280, 800) << QSize(1280, 1000);
}

void TestTarnwickWindow::windowSizeRules()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, remembered);
    QFETCH(QSize, opened);
    // Both sizes are arguments, so other screens can be tried without having them.
    QCOMPARE(startup::mainWindowSize(screen, remembered), opened);
}

QTEST_MAIN(TestTarnwickWindow)
#include "tst_tarnwick_window.moc"
