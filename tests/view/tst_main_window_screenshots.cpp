// ctest-labels: engine
// Saves pictures of the main window, the settings dialog and the about box in every language
// and theme for people to look at; asserts nothing about pixels.
// Run it under `xvfb-run -a` with QT_QPA_PLATFORM=xcb for the platform's own font rendering.
#include "controller/connection_controller.h"
#include "controller/secret_store.h"
#include "controller/settings_controller.h"
#include "db/database.h"
#include "model/preferences.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "tarnwick.h"
#include "view/about/tarnwick_about_dialog.h"
#include "view/main_menu_bar.h"
#include "view/main_page.h"
#include "view/ribbon_body.h"
#include "view/settings/settings_dialog.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

// initTestCase() runs once and brings up one engine connection and an output folder that every row
// shares. mainWindow_data() then lists the pictures as rows of language, tab, screen, brightness,
// theme colour and file name. For each row mainWindow() builds a fresh window, puts it into the
// asked state, waits for it to settle and writes one PNG. The settings live in a process-wide
// controller and outlast a row, so each row sets language, colour and theme mode itself rather
// than relying on the row before.
class TestMainWindowScreenshots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void mainWindow_data();
    void mainWindow();

private:
    // Declared before m_engine, so it is destroyed after it: the folder is removed only once the
    // engine object is gone.
    QTemporaryDir m_dir;
    RealEngine m_engine;
    QString m_outDir;
};

namespace
{

// settingsEnd is the same dialog as settings, with its list scrolled to the bottom to show what
// the first picture cuts off.
enum class Screen { main, settings, settingsEnd, about };

constexpr quint32 kBlue = 0xFF2196F3;
constexpr quint32 kYellow = 0xFFFFEB3B;

} // namespace

void TestMainWindowScreenshots::initTestCase()
{
    resetProcessState(m_dir.path());
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    // Blocks, with events still being handled, until the connection is selected, so no row starts
    // before that.
    QCoro::waitFor(connectionControllerProvider().selectConnection(m_engine.connection()));
    // Beside the test binary and not in m_dir, because a QTemporaryDir deletes its contents and
    // the pictures have to outlive the run.
    m_outDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(m_outDir));
}

void TestMainWindowScreenshots::mainWindow_data()
{
    // The order of the columns is the order of the << values in every row below, and QFETCH looks
    // them up by these names and types. Screen travels as an int, hence the casts here and in
    // mainWindow().
    QTest::addColumn<UILanguage>("language");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("screen");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<quint32>("themeColor");
    QTest::addColumn<QString>("file");
    const QList<std::pair<UILanguage, QString>> languages { { UILanguage::english, QStringLiteral("en") },
        { UILanguage::korean, QStringLiteral("ko") }, { UILanguage::french, QStringLiteral("fr") },
        { UILanguage::german, QStringLiteral("de") }, { UILanguage::chineseSimplified, QStringLiteral("zh") },
        { UILanguage::chineseTraditional, QStringLiteral("zh_TW") }, { UILanguage::japanese, QStringLiteral("ja") },
        { UILanguage::spanish, QStringLiteral("es") } };
    // Four rows per language, 32 in all. For "zh_TW" they write main_window_zh_TW.png,
    // settings_zh_TW.png, settings_zh_TW_end.png and about_zh_TW.png. File names must stay unique
    // across all rows, since a later row would overwrite an earlier picture.
    for (const auto &[language, code] : languages) {
        const QByteArray name = code.toLatin1();
        QTest::newRow(name + ", main") << language << 0 << int(Screen::main) << false << kBlue
                                       << QStringLiteral("main_window_%1.png").arg(code);
        QTest::newRow(name + ", settings")
            << language << 0 << int(Screen::settings) << false << kBlue << QStringLiteral("settings_%1.png").arg(code);
        QTest::newRow(name + ", settings, scrolled") << language << 0 << int(Screen::settingsEnd) << false << kBlue
                                                     << QStringLiteral("settings_%1_end.png").arg(code);
        QTest::newRow(name + ", about") << language << 0 << int(Screen::about) << false << kBlue
                                        << QStringLiteral("about_%1.png").arg(code);
    }
    // This row and the next two are the only ones that open a tab other than 0.
    QTest::newRow("en, Help") << UILanguage::english << 3 << int(Screen::main) << false << kBlue
                              << "main_window_en_help.png";
    QTest::newRow("ja, Remote") << UILanguage::japanese << 1 << int(Screen::main) << false << kBlue
                                << "main_window_ja_remote.png";
    QTest::newRow("de, Help") << UILanguage::german << 3 << int(Screen::main) << false << kBlue
                              << "main_window_de_help.png";
    // Adds six rows, three screens in light and dark; the dark pass gives names such as
    // settings_en_yellow_dark.png.
    for (const bool dark : { false, true }) {
        const QString theme = dark ? QStringLiteral("yellow_dark") : QStringLiteral("yellow");
        const QByteArray name = theme.toLatin1();
        QTest::newRow(name + ", main") << UILanguage::english << 0 << int(Screen::main) << dark << kYellow
                                       << QStringLiteral("main_window_en_%1.png").arg(theme);
        QTest::newRow(name + ", settings") << UILanguage::english << 0 << int(Screen::settings) << dark << kYellow
                                           << QStringLiteral("settings_en_%1.png").arg(theme);
        QTest::newRow(name + ", about") << UILanguage::english << 0 << int(Screen::about) << dark << kYellow
                                        << QStringLiteral("about_en_%1.png").arg(theme);
    }
    QTest::newRow("dark, main") << UILanguage::english << 0 << int(Screen::main) << true << kBlue
                                << "main_window_en_dark.png";
    QTest::newRow("dark, settings") << UILanguage::english << 0 << int(Screen::settings) << true << kBlue
                                    << "settings_en_dark.png";
    QTest::newRow("dark, settings, scrolled")
        << UILanguage::english << 0 << int(Screen::settingsEnd) << true << kBlue << "settings_en_dark_end.png";
    QTest::newRow("dark, about") << UILanguage::english << 0 << int(Screen::about) << true << kBlue
                                 << "about_en_dark.png";
}

void TestMainWindowScreenshots::mainWindow()
{
    QFETCH(UILanguage, language);
    QFETCH(int, tab);
    QFETCH(int, screen);
    QFETCH(bool, dark);
    QFETCH(quint32, themeColor);
    QFETCH(QString, file);
    settingsControllerProvider().updateUILanguage(language);
    settingsControllerProvider().updateThemeColor(themeColor);
    TarnwickWindow window;
    MainPageHooks hooks;
    // A coroutine that finishes at once: the page starts no services of its own, as initTestCase()
    // has already started the engine.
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
    // Polls while events run, so the picture doesn't catch the ribbon halfway through its
    // animation.
    QTRY_VERIFY(!page->menuBar()->body()->isAnimating());
    if (screen == int(Screen::settings) || screen == int(Screen::settingsEnd)) {
        QVERIFY(SettingsDialog::show(page));
        if (screen == int(Screen::settingsEnd)) {
            auto *list = window.findChild<QScrollArea *>(QStringLiteral("SettingsCategories"));
            QVERIFY(list);
            // The scroll bar's maximum is known only after the list has been laid out; read too
            // early it could be 0, and setValue() would leave the list at the top.
            QTest::qWait(50);
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        }
    } else if (screen == int(Screen::about)) {
        QVERIFY(TarnwickAboutDialog::showAboutDialog(page));
    }
    QTest::qWait(400); // the engine's version answer reaches the status bar; the theme has blended
    const QString path = m_outDir + QLatin1Char('/') + file;
    // grab() renders the window with its child widgets, and save() returns false when the file
    // can't be written, which fails the row.
    QVERIFY(window.grab().save(path));
    qInfo("saved %s", qPrintable(path));
}

QTEST_MAIN(TestMainWindowScreenshots)
#include "tst_main_window_screenshots.moc"
