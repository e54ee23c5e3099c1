// ctest-labels: gui
// Saves pictures of the "Filtering Settings" page with two rules under an expanded "Others",
// in English and in German, light and dark, for people to look at; asserts nothing about
// pixels. Run it under `xvfb-run -a` with QT_QPA_PLATFORM=xcb for the platform's own font
// rendering.
#include "l10n/localization_notifier.h"
#include "model/filter_settings.h"
#include "model/settings_state.h"
#include "model/sync_options.h"
#include "view/app_theme.h"
#include "view/jobs/filter_settings_page.h"
#include "view/jobs/filter_tree_view.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// Renders the filter page once for each row of page_data() and saves a PNG of it in a screenshots
// folder beside the test program. The fonts are loaded and the folder is made once, at the start.
// For each picture the language, font and theme are set process-wide before any widget is built;
// then the page gets sample limits and rules, is operated like a user would, and is grabbed
// together with its window.
class TestFilterSettingsScreenshots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void page_data();
    void page();

private:
    QString m_outDir;
};

void TestFilterSettingsScreenshots::initTestCase()
{
    loadApplicationFonts();
    m_outDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    // mkpath() also succeeds when the folder exists, so a repeated run writes over the earlier
    // pictures.
    QVERIFY(QDir().mkpath(m_outDir));
}

void TestFilterSettingsScreenshots::page_data()
{
    QTest::addColumn<UILanguage>("language");
    QTest::addColumn<bool>("dark");
    // Becomes part of the file name, so it must differ in each row or one picture replaces
    // another.
    QTest::addColumn<QString>("name");
    QTest::newRow("English, light") << UILanguage::english << false << "en";
    QTest::newRow("German, light") << UILanguage::german << false << "de";
    QTest::newRow("English, dark") << UILanguage::english << true << "en_dark";
}

void TestFilterSettingsScreenshots::page()
{
    QFETCH(UILanguage, language);
    QFETCH(bool, dark);
    QFETCH(QString, name);
    localizationProvider().setLocale(localeOf(language));
    QFont font = QApplication::font();
    font.setFamilies(applicationFontFamilies(QStringLiteral("en")));
    QApplication::setFont(font);
    appThemeProvider().setTheme(ThemeColorScheme::kBlue, dark ? ThemeMode::dark : ThemeMode::light);
    QApplication::setPalette(paletteFor(appThemeProvider().value().colors()));

    // Declared before the window, so that the page, a child of the window, is destroyed before the
    // objects it points at.
    FilterSettings settings;
    SyncOptions options;
    options.maxSize = { QStringLiteral("500"), true };
    options.maxAge.text = QStringLiteral("2y30d");
    settings.restoreRules({ QStringLiteral("*.mp3") }, { QStringLiteral("*.mp3"), QStringLiteral(".gdoc") });

    QWidget window;
    window.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 16, 16, 16);
    auto *page = new FilterSettingsPage(&settings, &options, &window);
    column->addWidget(page);
    window.resize(600, 568);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::keyClicks(page->ruleField(), QStringLiteral("~$*.tmp"));
    // Add also expands Others, where the new rule joins the restored *.mp3.
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    page->treeView()->expand(page->treeView()->model()->index(0, 0));
    page->treeView()->scrollToBottom();
    // Keeps the event loop running for a moment, so that pending layout, scrolling and painting
    // are done before the grab.
    QTest::qWait(300);
    const QString path = m_outDir + QStringLiteral("/filter_settings_") + name + QStringLiteral(".png");
    QVERIFY(window.grab().save(path));
    qInfo("saved %s", qPrintable(path));
}

QTEST_MAIN(TestFilterSettingsScreenshots)
#include "tst_filter_settings_screenshots.moc"
