/*
 * Pins the colour table, the colour lookup and the theme-mode helpers to exact expected values. Qt
 * Test calls a slot whose name ends in _data first, then runs the slot named without that ending
 * once for each row it filled, and QFETCH reads the cells back by column name and type, so a
 * renamed or retyped column must change in both slots. Cases share no state and may run in any
 * order. Colours are compared as 0xAARRGGBB numbers, and enums cross the tables as int.
 */
#include "model/theme_color_scheme.h"

#include <QTest>

class TestThemeColorScheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sevenColoursInOrder();
    void schemes_data();
    void schemes();
    void themeModes_data();
    void themeModes();
    void brightnessFollowsMode_data();
    void brightnessFollowsMode();
};

void TestThemeColorScheme::sevenColoursInOrder()
{
    QList<std::uint32_t> keys;
    // Walks the table in its own iteration order and collects the keys, so the final comparison
    // catches a moved, missing, extra or repeated entry.
    for (const auto &[key, scheme] : ThemeColorScheme::themeColorSchemes()) {
        keys.append(key);
        QCOMPARE(scheme.lightOnPrimary, 0xFFFFFFFFu);
        QCOMPARE(scheme.darkSurface, 0xFF1E1E1Eu);
        // The orange key has its own on-surface colour; the other six share one.
        QCOMPARE(scheme.lightOnSurface, key == 0xFFFF9800 ? 0xFF545B64u : 0xFF424242u);
    }
    QCOMPARE(keys,
        (QList<std::uint32_t> { 0xFFFF9800, 0xFF2196F3, 0xFFF44336, 0xFF9C27B0, 0xFF00BCD4, 0xFF4CAF50, 0xFFFFEB3B }));
}

void TestThemeColorScheme::schemes_data()
{
    QTest::addColumn<quint32>("themeColor");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<quint32>("primary");
    QTest::addColumn<quint32>("secondary");
    QTest::addColumn<quint32>("onSurface");
    QTest::addColumn<quint32>("background");
    QTest::newRow("green light") << 0xFF4CAF50u << false << 0xFF4CAF50u << 0xFFA5D6A7u << 0xFF424242u << 0xFFFFFFFFu;
    QTest::newRow("green dark") << 0xFF4CAF50u << true << 0xFF388E3Cu << 0xFF66BB6Au << 0xFF424242u << 0xFF121212u;
    // Orange shows that the primary colour is looked up and not copied from the key: 0xFFFF9800
    // goes in, 0xFFFF9012 comes out. Green light alone would not tell, as there both are equal.
    QTest::newRow("orange light") << 0xFFFF9800u << false << 0xFFFF9012u << 0xFFF5BE43u << 0xFF545B64u << 0xFFFFFFFFu;
    QTest::newRow("yellow dark") << 0xFFFFEB3Bu << true << 0xFFF57F17u << 0xFFFBC02Du << 0xFF424242u << 0xFF121212u;
    // 0xFF123456 is not one of the seven keys, so these two rows pin the fallback for a theme
    // colour the table does not know.
    QTest::newRow("unknown colour is blue, light")
        << 0xFF123456u << false << 0xFF42A5F5u << 0xFF90CAF9u << 0xFF424242u << 0xFFFFFFFFu;
    QTest::newRow("unknown colour is blue, dark")
        << 0xFF123456u << true << 0xFF1976D2u << 0xFF42A5F5u << 0xFF424242u << 0xFF121212u;
}

void TestThemeColorScheme::schemes()
{
    QFETCH(quint32, themeColor);
    QFETCH(bool, dark);
    QFETCH(quint32, primary);
    QFETCH(quint32, secondary);
    QFETCH(quint32, onSurface);
    QFETCH(quint32, background);
    const AppColorScheme c = AppColorScheme::create(themeColor, dark ? Brightness::dark : Brightness::light);
    QCOMPARE(c.primary.rgba(), primary);
    QCOMPARE(c.secondary.rgba(), secondary);
    QCOMPARE(c.onSurface.rgba(), onSurface);
    QCOMPARE(c.background.rgba(), background);
    // Error and divider have no column because they are the same in each row, while onPrimary
    // depends on brightness alone.
    QCOMPARE(c.error.rgba(), 0xFFFF5252u);
    QCOMPARE(c.onPrimary.rgba(), dark ? 0xFFECECECu : 0xFFFFFFFFu);
    QCOMPARE(c.badgeBackground, c.primary);
    QCOMPARE(c.divider.rgba(), 0xFFBDBDBDu);
}

void TestThemeColorScheme::themeModes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::newRow("system") << "system" << int(ThemeMode::system);
    QTest::newRow("light") << "light" << int(ThemeMode::light);
    QTest::newRow("dark") << "dark" << int(ThemeMode::dark);
    // Names are matched with case, so "Dark" gives no mode; -1 stands for that empty result.
    QTest::newRow("unknown name") << "Dark" << -1;
}

void TestThemeColorScheme::themeModes()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    const auto parsed = themeModeFromName(name);
    QCOMPARE(parsed ? int(*parsed) : -1, mode);
    // A name that was read must be written back unchanged, or a stored mode would not survive a
    // round trip.
    if (parsed)
        QCOMPARE(themeModeName(*parsed), name);
}

void TestThemeColorScheme::brightnessFollowsMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("platform");
    QTest::addColumn<int>("brightness");
    QTest::newRow("system on a dark platform")
        << int(ThemeMode::system) << int(Brightness::dark) << int(Brightness::dark);
    QTest::newRow("system on a light platform")
        << int(ThemeMode::system) << int(Brightness::light) << int(Brightness::light);
    // An explicit mode wins over the platform; these last two rows set them against each other,
    // which the system rows cannot show.
    QTest::newRow("light on a dark platform")
        << int(ThemeMode::light) << int(Brightness::dark) << int(Brightness::light);
    QTest::newRow("dark on a light platform")
        << int(ThemeMode::dark) << int(Brightness::light) << int(Brightness::dark);
}

void TestThemeColorScheme::brightnessFollowsMode()
{
    QFETCH(int, mode);
    QFETCH(int, platform);
    QFETCH(int, brightness);
    QCOMPARE(int(resolveBrightness(ThemeMode(mode), Brightness(platform))), brightness);
}

// A core application is enough because only values are compared. The .moc include below it is
// needed since the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestThemeColorScheme)
#include "tst_theme_color_scheme.moc"
