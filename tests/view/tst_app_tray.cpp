// ctest-labels: gui
#include "global.h"
#include "l10n/localization_notifier.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "view/app_tray.h"
#include "view/window_lifecycle.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// Checks the tray menu and what closing the window does with and without a tray. AppTray gets one
// callback for showing the window and one for quitting, and counters in them reveal which one a
// menu item or key reaches. The closing cases count quit requests the same way and also look at
// the window's visibility.
class TestAppTray : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void menuItemsAndTheirKeys();
    void menuFollowsTheLanguage();
    void closingWithoutTrayQuits();
    void closingWithTrayHides();
};

void TestAppTray::menuItemsAndTheirKeys()
{
    int shown = 0, quits = 0;
    AppTray tray([&shown] { ++shown; }, [&quits] { ++quits; });
    const QList<QAction *> actions = tray.menu()->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions[0]->objectName(), QStringLiteral("show_window"));
    QVERIFY(actions[1]->isSeparator());
    QCOMPARE(actions[2]->objectName(), QStringLiteral("exit_app"));
    actions[0]->trigger();
    QCOMPARE(shown, 1);
    tray.onTrayMenuItemClick(QStringLiteral("exit_app"));
    QCOMPARE(quits, 1);
    // An unknown key must reach neither callback, so the sum stays at 1 + 1 = 2.
    tray.onTrayMenuItemClick(QStringLiteral("unknown"));
    QCOMPARE(shown + quits, 2);
}

void TestAppTray::menuFollowsTheLanguage()
{
    AppTray tray({}, {});
    // The locale changes after the tray was built, so the existing menu has to update its texts.
    localizationProvider().setLocale({ QStringLiteral("de"), {}, QStringLiteral("DE") });
    QCOMPARE(tray.menu()->actions()[2]->text(), localizationProvider().value()->exit());
    const QString german = tray.menu()->actions()[0]->text();
    localizationProvider().setLocale({ QStringLiteral("en"), {}, QStringLiteral("US") });
    // Comparing with the saved German text catches a menu that ignores the second switch.
    QVERIFY(tray.menu()->actions()[0]->text() != german);
    QCOMPARE(tray.menu()->actions()[0]->text(), localizationProvider().value()->showWindow());
}

void TestAppTray::closingWithoutTrayQuits()
{
    Global::windowId = 0;
    QWidget window;
    window.show();
    int quits = 0;
    windowLifecycle::closeWindow(&window, false, [&quits] { ++quits; });
    QCOMPARE(quits, 1);
    QVERIFY(window.isVisible()); // the quit flow decides; it may be declined
}

void TestAppTray::closingWithTrayHides()
{
    QTemporaryDir dir;
    setPreferencesFile(dir.filePath(QStringLiteral("Tarnwick.conf")));
    preferences().setValue(PreferenceKeys::trayAlreadyWarned, true); // no notice in this test
    Global::windowId = 0;
    QWidget window;
    window.show();
    int quits = 0;
    windowLifecycle::closeWindow(&window, true, [&quits] { ++quits; });
    // With the tray flag true, closing only hides the window and must not ask to quit.
    QCOMPARE(quits, 0);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestAppTray)
#include "tst_app_tray.moc"
