// ctest-labels: gui;engine
// Every text and control outline of the job, remote, mount and transfer screens and of the
// settings reaches 4.5:1 against what it is drawn on, read from the screen's own pixels, in
// the light and the dark theme; and each theme is one palette: no light panel or field in the
// dark theme, no dark one in the light theme.
#include "support/screen_gallery.h"
#include "support/widget_checks.h"
#include "view/app_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>

class TestScreenContrast : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyTextAndOutlineReads_data();
    void everyTextAndOutlineReads();
    void theCheckSeesFaintTextsOutlinesAndLightPanels();

private:
    ScreenGallery m_gallery;
};

void TestScreenContrast::initTestCase()
{
    QString error;
    QVERIFY2(m_gallery.setUp(&error), qPrintable(error));
    ScreenGallery::applyLanguage(UILanguage::english);
}

void TestScreenContrast::cleanupTestCase()
{
    ScreenGallery::applyTheme(false);
    m_gallery.tearDown();
}

void TestScreenContrast::everyTextAndOutlineReads_data()
{
    QTest::addColumn<quint32>("themeColor");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("screen");
    // Blue is the default; orange has its own text colour, yellow needs dark text on its fills.
    for (const quint32 color : { 0xFF2196F3u, 0xFFFF9800u, 0xFFFFEB3Bu })
        for (const bool dark : { false, true })
            for (const QString &screen : ScreenGallery::screenNames())
                QTest::addRow("%08X %s %s", color, dark ? "dark" : "light", qPrintable(screen))
                    << color << dark << screen;
}

void TestScreenContrast::everyTextAndOutlineReads()
{
    QFETCH(quint32, themeColor);
    QFETCH(bool, dark);
    QFETCH(QString, screen);
    ScreenGallery::applyTheme(dark, themeColor);
    const std::unique_ptr<QWidget> window = ScreenGallery::makeWindow();
    QWidget *root = m_gallery.open(screen, window.get());
    QVERIFY2(root, qPrintable(screen));
    QTest::qWait(50);
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QStringList unreadable = widgetChecks::unreadableTexts(root, shot, appThemeProvider().value().colors());
    ScreenGallery::close(window.get());
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1Char('\n'))));
}

void TestScreenContrast::theCheckSeesFaintTextsOutlinesAndLightPanels()
{
    // What the screens looked like in the dark theme before: a light panel holding a faint
    // grey note, a field whose outline hardly shows and a scroll bar whose handle hardly does.
    QWidget window;
    window.resize(400, 200);
    QPalette panel = window.palette();
    panel.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    panel.setColor(QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
    panel.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    panel.setColor(QPalette::Mid, QColor(0xDD, 0xDD, 0xDD));
    window.setPalette(panel);
    window.setAutoFillBackground(true);
    auto *note = new QLabel(QStringLiteral("Allowed characters"), &window);
    note->setObjectName(QStringLiteral("note"));
    note->setGeometry(10, 10, 200, 24);
    auto *field = new QLineEdit(QStringLiteral("Photos"), &window);
    field->setObjectName(QStringLiteral("field"));
    field->setGeometry(10, 60, 200, 28);
    // Fusion's own scroll bar, its handle a shade off its track.
    auto *bar = new QScrollBar(Qt::Vertical, &window);
    bar->setObjectName(QStringLiteral("bar"));
    bar->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    bar->setRange(0, 300);
    bar->setPageStep(100);
    bar->setGeometry(370, 10, 16, 180);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString found
        = widgetChecks::unreadableTexts(&window, shot, AppColorScheme::create(0xFF2196F3, Brightness::dark))
              .join(QLatin1Char('\n'));
    QVERIFY2(found.contains(QStringLiteral("QLabel#note")) && found.contains(QStringLiteral(":1")), qPrintable(found));
    QVERIFY2(found.contains(QStringLiteral("a light ground in the dark theme")), qPrintable(found));
    QVERIFY2(found.contains(QStringLiteral("QLineEdit#field \"Photos\" outline")), qPrintable(found));
    QVERIFY2(found.contains(QStringLiteral("QScrollBar#bar \"\" handle")), qPrintable(found));
}

QTEST_MAIN(TestScreenContrast)
#include "tst_screen_contrast.moc"
