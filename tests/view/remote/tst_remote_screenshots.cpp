// ctest-labels: engine
// Saves pictures of the new-remote wizard's four pages and of the remote manager for people to
// look at; asserts nothing about pixels. Run it under `xvfb-run -a` with QT_QPA_PLATFORM=xcb
// for the platform's own font rendering.
#include "controller/connection_controller.h"
#include "controller/fetch_remote_list.h"
#include "controller/new_remote_controller.h"
#include "controller/secret_store.h"
#include "controller/settings_controller.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/preferences.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "tarnwick.h"
#include "util/json.h"
#include "view/components/dialog_overlay.h"
#include "view/main_page.h"
#include "view/remote/new_remote_dialog.h"
#include "view/remote/provider_list_view.h"
#include "view/remote/remote_card_grid.h"
#include "view/remote/remote_manager_dialog.h"
#include "view/remote/remote_panel.h"
#include "view/remote/remote_usage_view.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <l10n/app_localizations.h>

// Starts a real engine, gives it four remotes, and renders the wizard, the remote manager and the
// compact cards into PNG files. The setup runs once and leaves the engine, the selected connection
// and the output folder for the data rows to share. Each row picks a language and a theme, builds
// a fresh window, steps the dialogs through their states in a fixed order and hands the window to
// the save helper after each one. The row's suffix ends every file name, so rows do not overwrite
// each other's pictures.
class TestRemoteScreenshots : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void remoteViews_data();
    void remoteViews();

private:
    void save(QWidget *window, const QString &name);

    QTemporaryDir m_dir;
    RealEngine m_engine;
    QString m_outDir;
};

void TestRemoteScreenshots::initTestCase()
{
    resetProcessState(m_dir.path());
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    // The alias remote created below points at this folder, so it has to exist on disk.
    QVERIFY(QDir().mkpath(m_engine.dataDir() + QStringLiteral("/photos")));
    for (const auto &[name, type] : { std::pair { "disk", "local" }, std::pair { "photos", "alias" },
             std::pair { "scratch", "memory" }, std::pair { "a_remote_with_a_rather_long_name", "local" } }) {
        // Reset for each remote, so a 200 left from the previous call cannot pass for this one.
        int status = 0;
        Json parameters = Json::object();
        if (std::string(type) == "alias")
            parameters["remote"] = (m_engine.dataDir() + QStringLiteral("/photos")).toStdString();
        m_engine.rc(QStringLiteral("config/create"),
            Json { { "name", name }, { "type", type }, { "parameters", parameters } }, &status);
        // A failure returns from initTestCase, and Qt Test then skips the data rows.
        QCOMPARE(status, 200);
    }
    // Each step is awaited before the next one starts, so the remote details are fetched with the
    // connection already selected.
    QCoro::waitFor(connectionControllerProvider().selectConnection(m_engine.connection()));
    QCoro::waitFor(NewRemoteController::instance().init());
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    // Beside the test binary and not in m_dir, whose contents are deleted when the test object
    // goes away.
    m_outDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(m_outDir));
}

void TestRemoteScreenshots::save(QWidget *window, const QString &name)
{
    // Keeps the event loop running, so pending layout and paint events are handled before the
    // grab.
    QTest::qWait(250);
    const QString path = m_outDir + QLatin1Char('/') + name;
    // A failure here is recorded but returns from save alone; remoteViews carries on with the next
    // picture.
    QVERIFY(window->grab().save(path));
    qInfo("saved %s", qPrintable(path));
}

void TestRemoteScreenshots::remoteViews_data()
{
    QTest::addColumn<UILanguage>("language");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("English") << UILanguage::english << false << "en";
    QTest::newRow("English, dark") << UILanguage::english << true << "en_dark";
    QTest::newRow("Japanese") << UILanguage::japanese << false << "ja";
    QTest::newRow("Japanese, dark") << UILanguage::japanese << true << "ja_dark";
}

void TestRemoteScreenshots::remoteViews()
{
    QFETCH(UILanguage, language);
    QFETCH(bool, dark);
    QFETCH(QString, suffix);
    // Set before the window is built, so its texts are created in the row's language. Every row
    // sets both language and theme, so neither carries over from the row before.
    settingsControllerProvider().updateUILanguage(language);
    TarnwickWindow window;
    MainPageHooks hooks;
    // A coroutine that finishes at once stands in for this start-up step; the engine is already
    // running from initTestCase.
    hooks.startEngineServices = []() -> QCoro::Task<> { co_return; };
    auto *page = new MainPage(hooks, &window);
    window.setPage(page);
    window.resize(1280, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    settingsControllerProvider().updateThemeMode(dark ? ThemeMode::dark : ThemeMode::light);

    // The QPointer turns null when the overlay is deleted, which is what the waits after dismiss()
    // look for.
    QPointer<DialogOverlay> overlay = NewRemoteDialog::show(page, {}, localizationProvider().value()->newRemote());
    auto *wizard = overlay->findChild<NewRemoteDialog *>();
    QTest::keyClicks(wizard->searchField(), QStringLiteral("web"));
    wizard->onSelectedProvider(0);
    save(&window, QStringLiteral("wizard_1_provider_%1.png").arg(suffix));
    wizard->nextPage();
    save(&window, QStringLiteral("wizard_2_options_%1.png").arg(suffix));
    wizard->nextPage();
    save(&window, QStringLiteral("wizard_3_name_%1.png").arg(suffix));
    wizard->nextPage();
    save(&window, QStringLiteral("wizard_4_save_missing_%1.png").arg(suffix));
    // Pages count from 1: back to 3 for the name, to 2 for the option, then to 4 for the picture
    // with everything filled in.
    wizard->goToPage(3);
    wizard->nameField()->setText(QStringLiteral("nextcloud"));
    wizard->goToPage(2);
    // Fills the first empty plain-text option and stops; password fields and fields that already
    // hold a value are passed over.
    for (QLineEdit *field : wizard->findChildren<QLineEdit *>(QStringLiteral("optionField")))
        if (field->echoMode() == QLineEdit::Normal && field->text().isEmpty()) {
            field->setText(QStringLiteral("https://cloud.example/remote.php/dav"));
            break;
        }
    wizard->goToPage(4);
    save(&window, QStringLiteral("wizard_4_save_ready_%1.png").arg(suffix));
    overlay->dismiss();
    QTRY_VERIFY(!overlay);

    overlay = RemoteManagerDialog::show(page);
    auto *manager = overlay->findChild<RemoteManagerDialog *>();
    // The macro evaluates the lambda call again on each poll, so the cards are scanned afresh
    // until none is pending. A grid without cards counts as done.
    QTRY_VERIFY_WITH_TIMEOUT(
        [manager] {
            for (RemotePanel *card : manager->grid()->cards())
                if (card->usageView()->phase() == RemoteUsageView::Phase::pending)
                    return false;
            return true;
        }(),
        15000);
    QTest::qWait(400); // the pies come with the first paint and animate for 150 ms
    save(&window, QStringLiteral("remote_manager_%1.png").arg(suffix));
    overlay->dismiss();
    QTRY_VERIFY(!overlay);
    // The panes without tabs behind the dialogs: the compact cards.
    save(&window, QStringLiteral("compact_cards_%1.png").arg(suffix));
}

QTEST_MAIN(TestRemoteScreenshots)
#include "tst_remote_screenshots.moc"
