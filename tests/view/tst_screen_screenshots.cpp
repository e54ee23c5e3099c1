// ctest-labels: gui;engine
// Saves pictures of the job, remote, mount and transfer screens and of the settings in German,
// Japanese and Chinese, light and dark, for people to look at (build-tests/tests/screenshots);
// asserts nothing about pixels. Run it under `xvfb-run -a` with QT_QPA_PLATFORM=xcb for the
// platform's own font rendering.
#include "support/screen_gallery.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

Q_DECLARE_METATYPE(UILanguage)

class TestScreenScreenshots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void pictures_data();
    void pictures();

private:
    ScreenGallery m_gallery;
    QString m_outDir;
};

void TestScreenScreenshots::initTestCase()
{
    QString error;
    QVERIFY2(m_gallery.setUp(&error), qPrintable(error));
    m_outDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(m_outDir));
}

void TestScreenScreenshots::cleanupTestCase()
{
    ScreenGallery::applyTheme(false);
    m_gallery.tearDown();
}

void TestScreenScreenshots::pictures_data()
{
    QTest::addColumn<UILanguage>("language");
    QTest::addColumn<bool>("dark");
    for (const UILanguage language : { UILanguage::german, UILanguage::japanese, UILanguage::chineseSimplified })
        for (const bool dark : { false, true })
            QTest::addRow("%s %s", qPrintable(ScreenGallery::languageTag(language)), dark ? "dark" : "light")
                << language << dark;
}

void TestScreenScreenshots::pictures()
{
    QFETCH(UILanguage, language);
    QFETCH(bool, dark);
    ScreenGallery::applyLanguage(language);
    ScreenGallery::applyTheme(dark);
    for (const QString &screen : ScreenGallery::screenNames()) {
        const std::unique_ptr<QWidget> window = ScreenGallery::makeWindow();
        QVERIFY2(m_gallery.open(screen, window.get()), qPrintable(screen));
        QTest::qWait(150);
        const QString path = m_outDir
            + QStringLiteral("/screens_%1_%2_%3.png")
                  .arg(screen, ScreenGallery::languageTag(language),
                      dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QVERIFY(window->grab().save(path));
        ScreenGallery::close(window.get());
    }
}

QTEST_MAIN(TestScreenScreenshots)
#include "tst_screen_screenshots.moc"
