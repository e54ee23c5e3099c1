// ctest-labels: gui
#include "model/preference_keys.h"
#include "view/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// Opens a plain widget through positionMainWindow() with its own settings file and checks the
// resulting size, flags and position.
class TestWindowPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensCentredFramelessAndShown();
};

void TestWindowPlacement::opensCentredFramelessAndShown()
{
    QTemporaryDir dir;
    QSettings prefs(dir.filePath(QStringLiteral("Tarnwick.conf")), QSettings::IniFormat);
    // 900x700 is above the window's minimum of 800x600 but below the opening floor of 1280x1000,
    // which tells the two limits apart.
    prefs.setValue(PreferenceKeys::windowWidth, 900.0);
    prefs.setValue(PreferenceKeys::windowHeight, 700.0);
    QWidget window;
    positionMainWindow(&window, prefs);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY(window.isVisible());
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The user may shrink the window further than it ever opens.
    QCOMPARE(window.minimumSize(), QSize(800, 600));
    // A remembered size below the floor opens at the floor, within the screen.
    QCOMPARE(window.size(), QSize(1280, 1000));
    QCOMPARE(window.geometry().center(), screen.center());
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
