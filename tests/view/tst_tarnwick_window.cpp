// ctest-labels: gui
#include "controller/settings_controller.h"
#include "global.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "tarnwick.h"
#include "util/startup.h"
#include "view/app_theme.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

class TestTarnwickWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void resizingStoresCappedSize_data();
    void resizingStoresCappedSize();
    void themeFollowsSettings();
    void themeChangeBlendsThePalette();
    void windowSizeRules_data();
    void windowSizeRules();

private:
    QTemporaryDir m_dir;
};

void TestTarnwickWindow::initTestCase()
{
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
}

void TestTarnwickWindow::resizingStoresCappedSize_data()
{
    QTest::addColumn<int>("windowId");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("stored"); // invalid: nothing stored
    QTest::newRow("main window, large") << 0 << QSize(2560, 1440) << QSize(1920, 1080);
    QTest::newRow("main window, small") << 0 << QSize(900, 700) << QSize(900, 700);
    QTest::newRow("client window stores nothing") << 3 << QSize(1000, 900) << QSize();
}

void TestTarnwickWindow::resizingStoresCappedSize()
{
    QFETCH(int, windowId);
    QFETCH(QSize, size);
    QFETCH(QSize, stored);
    preferences().remove(PreferenceKeys::windowWidth);
    preferences().remove(PreferenceKeys::windowHeight);
    Global::windowId = windowId;
    TarnwickWindow window;
    window.resize(size);
    window.show();
    QTRY_COMPARE(window.size(), size);
    if (stored.isValid()) {
        QTRY_COMPARE(preferences().value(PreferenceKeys::windowWidth).toDouble(), double(stored.width()));
        QCOMPARE(preferences().value(PreferenceKeys::windowHeight).toDouble(), double(stored.height()));
        QCOMPARE(startup::loadWindowSize(preferences()), stored);
    } else {
        QTest::qWait(20);
        QVERIFY(!preferences().contains(PreferenceKeys::windowWidth));
    }
    Global::windowId = 0;
}

void TestTarnwickWindow::themeFollowsSettings()
{
    TarnwickWindow window;
    QVERIFY(window.windowTitle().startsWith(QLatin1String("Tarnwick ")));
    settingsControllerProvider().updateThemeColor(0xFF4CAF50);
    QCOMPARE(appThemeProvider().value().light.primary, QColor(0xFF4CAF50));
    QCOMPARE(appThemeProvider().value().dark.primary, QColor(0xFF388E3C));
    settingsControllerProvider().updateThemeColor(0xFF123456); // no such theme colour
    QCOMPARE(appThemeProvider().value().light.primary, QColor(0xFF42A5F5));
}

void TestTarnwickWindow::themeChangeBlendsThePalette()
{
    TarnwickWindow window;
    settingsControllerProvider().updateThemeColor(0xFF2196F3);
    QTRY_COMPARE(QApplication::palette().color(QPalette::Highlight), appThemeProvider().value().colors().primary);

    const QColor before = QApplication::palette().color(QPalette::Highlight);
    settingsControllerProvider().updateThemeColor(0xFFF44336);
    const QColor target = appThemeProvider().value().colors().primary;
    QVERIFY(before != target);
    // The change does not jump: it starts from the old colours and ends on the new ones.
    QVERIFY(QApplication::palette().color(QPalette::Highlight) != target);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::palette().color(QPalette::Highlight), target, 1000);

    const QPalette from(QColor(0, 0, 0));
    const QPalette to(QColor(200, 100, 50));
    QCOMPARE(interpolatePalette(from, to, 0.0).color(QPalette::Button), from.color(QPalette::Button));
    QCOMPARE(interpolatePalette(from, to, 1.0).color(QPalette::Button), to.color(QPalette::Button));
    QCOMPARE(interpolatePalette(from, to, 0.5).color(QPalette::Button).red(), 100);
    QCOMPARE(interpolatePalette(from, to, 7.0).color(QPalette::Button), to.color(QPalette::Button));
}

void TestTarnwickWindow::windowSizeRules_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("remembered");
    QTest::addColumn<QSize>("opened");
    QTest::newRow("first start on 1920x1080") << QSize(1920, 1080) << QSize(1280, 800) << QSize(1280, 1000);
    QTest::newRow("remembered larger than the screen") << QSize(1920, 1080) << QSize(2500, 1400) << QSize(1920, 1080);
    QTest::newRow("remembered small") << QSize(1920, 1080) << QSize(900, 700) << QSize(1280, 1000);
    QTest::newRow("small screen keeps the minimum") << QSize(1366, 768) << QSize(1280, 800) << QSize(1280, 1000);
}

void TestTarnwickWindow::windowSizeRules()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, remembered);
    QFETCH(QSize, opened);
    QCOMPARE(startup::mainWindowSize(screen, remembered), opened);
}

QTEST_MAIN(TestTarnwickWindow)
#include "tst_tarnwick_window.moc"
