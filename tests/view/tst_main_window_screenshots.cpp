// ctest-labels: engine
// Saves pictures of the main window for people to look at; asserts nothing about pixels.
// Run it under `xvfb-run -a` with QT_QPA_PLATFORM=xcb for the platform's own font rendering.
#include "controller/connection_controller.h"
#include "controller/secret_store.h"
#include "controller/settings_controller.h"
#include "db/database.h"
#include "model/preferences.h"
#include "support/real_engine.h"
#include "tarnwick.h"
#include "view/main_menu_bar.h"
#include "view/main_page.h"
#include "view/ribbon_body.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestMainWindowScreenshots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void mainWindow_data();
    void mainWindow();

private:
    QTemporaryDir m_dir;
    RealEngine m_engine;
    QString m_outDir;
};

void TestMainWindowScreenshots::initTestCase()
{
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
    Database::instance().setFolder(m_dir.path());
    setSecretStore(std::make_shared<MemorySecretStore>());
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    QCoro::waitFor(ConnectionController::instance().selectConnection(m_engine.connection()));
    m_outDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(m_outDir));
}

void TestMainWindowScreenshots::mainWindow_data()
{
    QTest::addColumn<UILanguage>("language");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dark");
    QTest::newRow("English") << UILanguage::english << 0 << "main_window_en.png" << false;
    QTest::newRow("Korean") << UILanguage::korean << 0 << "main_window_ko.png" << false;
    QTest::newRow("Japanese") << UILanguage::japanese << 0 << "main_window_ja.png" << false;
    QTest::newRow("English, Help") << UILanguage::english << 3 << "main_window_en_help.png" << false;
    QTest::newRow("Japanese, Remote") << UILanguage::japanese << 1 << "main_window_ja_remote.png" << false;
    QTest::newRow("English, dark") << UILanguage::english << 0 << "main_window_en_dark.png" << true;
}

void TestMainWindowScreenshots::mainWindow()
{
    QFETCH(UILanguage, language);
    QFETCH(int, tab);
    QFETCH(QString, file);
    QFETCH(bool, dark);
    settingsControllerProvider().updateUILanguage(language);
    TarnwickWindow window;
    MainPageHooks hooks;
    hooks.startEngineServices = []() -> QCoro::Task<> { co_return; };
    auto *page = new MainPage(hooks, &window);
    window.setPage(page);
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Switched while the window shows: everything must follow.
    settingsControllerProvider().updateThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
    QVERIFY(page->menuBar());
    page->menuBar()->selectMenu(tab);
    QTRY_VERIFY(!page->menuBar()->body()->isAnimating());
    QTest::qWait(400); // the engine's version answer reaches the status bar
    const QString path = m_outDir + QLatin1Char('/') + file;
    QVERIFY(window.grab().save(path));
    qInfo("saved %s", qPrintable(path));
}

QTEST_MAIN(TestMainWindowScreenshots)
#include "tst_main_window_screenshots.moc"
