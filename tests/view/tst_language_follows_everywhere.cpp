// ctest-labels: engine
// A change of language reaches every text of the catalogue on every open screen at once:
// the main window with its panes, ribbon and status bar, the open settings dialog and the
// tray menu. The test walks the widget tree for texts still in the old language, and for
// catalogue texts whose "&" a button would take as a shortcut mark; in every language, the
// screens and dialogs whose buttons, check boxes, menu entries and tabs show catalogue texts
// are walked for an "&" a widget would take so.
#include "controller/connection_controller.h"
#include "controller/secret_store.h"
#include "controller/settings_controller.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/preferences.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "tarnwick.h"
#include "view/app_tray.h"
#include "view/components/dialog_overlay.h"
#include "view/explorer/explorer_dialogs.h"
#include "view/explorer/explorer_panel_view.h"
#include "view/jobs/sync_job_dlg.h"
#include "view/main_menu_bar.h"
#include "view/main_page.h"
#include "view/settings/settings_dialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

namespace
{

// One text on show, and where.
struct ShownText {
    QString text;
    QString where;
    bool mnemonicWidget = false; // a button, menu entry or tab: "&" marks a shortcut there
};

QString describe(const QObject *object)
{
    QString path;
    for (const QObject *o = object; o; o = o->parent()) {
        const QString name
            = o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
        path = path.isEmpty() ? name : name + QLatin1Char('/') + path;
    }
    return path;
}

void add(QList<ShownText> &out, const QString &text, const QObject *where, bool mnemonic = false)
{
    if (!text.trimmed().isEmpty())
        out.append({ text, describe(where), mnemonic });
}

QList<ShownText> shownTexts(const QList<QWidget *> &roots)
{
    QList<ShownText> texts;
    QList<QWidget *> widgets;
    for (QWidget *root : roots) {
        widgets.append(root);
        widgets.append(root->findChildren<QWidget *>());
    }
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(w->window()) && !qobject_cast<QMenu *>(w))
            continue;
        add(texts, w->accessibleName(), w);
        add(texts, w->toolTip(), w);
        if (auto *label = qobject_cast<QLabel *>(w))
            add(texts, label->text(), w);
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(texts, button->text(), w, true);
        if (auto *field = qobject_cast<QLineEdit *>(w)) {
            add(texts, field->placeholderText(), w);
            add(texts, field->text(), w);
        }
        if (auto *box = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < box->count(); ++i)
                add(texts, box->itemText(i), w);
        if (auto *group = qobject_cast<QGroupBox *>(w))
            add(texts, group->title(), w, true);
        if (auto *tabs = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(texts, tabs->tabText(i), w, true);
        for (QAction *action : w->actions())
            add(texts, action->text(), action, true);
        if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            for (int column = 0; column < model->columnCount(); ++column) {
                add(texts, model->headerData(column, Qt::Horizontal).toString(), w);
                add(texts, model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(), w);
            }
            for (int row = 0; row < std::min(model->rowCount(), 5); ++row)
                add(texts, model->index(row, 0).data().toString(), w);
        }
    }
    return texts;
}

// Texts on widgets that take a single "&" as a shortcut mark, shown or not yet (a page of a
// dialog's other steps), with where they stand.
QStringList mnemonicTexts(const QList<QWidget *> &roots)
{
    QStringList out;
    QList<QWidget *> widgets;
    for (QWidget *root : roots) {
        widgets.append(root);
        widgets.append(root->findChildren<QWidget *>());
    }
    const auto add = [&out](const QString &text, const QObject *where) {
        if (!text.isEmpty())
            out.append(describe(where) + QStringLiteral(": ") + text);
    };
    for (QWidget *w : std::as_const(widgets)) {
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(button->text(), w);
        if (auto *group = qobject_cast<QGroupBox *>(w))
            add(group->title(), w);
        if (auto *tabs = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i), w);
        for (QAction *action : w->actions())
            add(action->text(), action);
    }
    return out;
}

std::unique_ptr<AppLocalizations> catalogue(const QString &language, const QString &country = {})
{
    return lookupAppLocalizations(AppLocale { language, {}, country });
}

} // namespace

class TestLanguageFollowsEverywhere : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void openScreensFollowALanguageChange();
    void anAmpersandStandsAsWrittenInEveryLanguage();

private:
    QTemporaryDir m_dir;
    RealEngine m_engine;
};

void TestLanguageFollowsEverywhere::initTestCase()
{
    resetProcessState(m_dir.path());
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    QCoro::waitFor(connectionControllerProvider().selectConnection(m_engine.connection()));
}

void TestLanguageFollowsEverywhere::cleanupTestCase()
{
    settingsControllerProvider().updateUILanguage(UILanguage::english);
}

void TestLanguageFollowsEverywhere::openScreensFollowALanguageChange()
{
    settingsControllerProvider().updateUILanguage(UILanguage::german);
    TarnwickWindow window;
    setScaffoldWindow(&window);
    MainPageHooks hooks;
    hooks.startEngineServices = []() -> QCoro::Task<> { co_return; };
    auto *page = new MainPage(hooks, &window);
    window.setPage(page);
    window.resize(1280, 1000);
    window.show();
    AppTray tray({}, {});
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(page->pane(0));
    QTRY_VERIFY(!page->pane(0)->tabHeaders().isEmpty());
    QTRY_VERIFY(!page->findChildren<QAbstractItemView *>().isEmpty());
    page->menuBar()->selectMenu(MainMenuBar::home);
    QVERIFY(SettingsDialog::show(page));
    const QList<QWidget *> screens { &window, tray.menu() };

    // In German, a "&" of the catalogue stands as written on buttons ("Drag & Drop bestätigen").
    const QList<ShownText> german = shownTexts(screens);
    for (const ShownText &shown : german) {
        if (shown.mnemonicWidget)
            QVERIFY2(!QString(shown.text).remove(QLatin1String("&&")).contains(QLatin1Char('&')),
                qPrintable(shown.where + QStringLiteral(": ") + shown.text));
    }
    const auto de = catalogue(QStringLiteral("de"));
    const auto ko = catalogue(QStringLiteral("ko"));
    bool sawGerman = false;
    for (const ShownText &shown : german)
        sawGerman = sawGerman || shown.text == de->settings();
    QVERIFY(sawGerman);

    // The user picks Korean in the open settings dialog.
    auto *language = window.findChild<QComboBox *>(QStringLiteral("languageBox"));
    QVERIFY(language);
    const int korean = language->findData(int(UILanguage::korean));
    language->setCurrentIndex(korean);
    Q_EMIT language->activated(korean);
    QCOMPARE(localizationProvider().value()->localeName(), QStringLiteral("ko"));

    QStringList stale;
    const QList<ShownText> after = shownTexts(screens);
    for (int key = 0; key < textKeyCount; ++key) {
        const QString old = de->text(TextKey(key)).remove(QLatin1String("&&"));
        if (old == ko->text(TextKey(key)))
            continue; // the same in both: a name or a sign
        for (const ShownText &shown : after) {
            const QString text = QString(shown.text).replace(QLatin1String("&&"), QLatin1String("&"));
            // Whole texts, and the longer ones inside composed lines ("Verbunden mit rclone …").
            if (text == old || (old.size() >= 8 && text.contains(old)))
                stale << QStringLiteral("%1: %2 (%3)")
                             .arg(shown.where, shown.text, QString(AppLocalizations::keyName(TextKey(key))));
        }
    }
    QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char('\n'))));

    bool sawKorean = false;
    for (const ShownText &shown : after)
        sawKorean = sawKorean || shown.text == ko->connectedTo() || shown.text.startsWith(ko->connectedTo());
    QVERIFY(sawKorean);
    for (DialogOverlay *overlay : DialogOverlay::openOn(&window))
        overlay->dismiss();
    setScaffoldWindow(nullptr);
}

void TestLanguageFollowsEverywhere::anAmpersandStandsAsWrittenInEveryLanguage()
{
    // The catalogue's texts with an "&", in some language: the walk must meet them where
    // they reach a widget of that kind (German "Drag & Drop bestätigen" on the drop
    // confirmation's check box).
    QStringList withAmpersand;
    for (const UILanguage language : allUILanguages())
        for (int key = 0; key < textKeyCount; ++key)
            if (lookupAppLocalizations(localeOf(language))->text(TextKey(key)).contains(QLatin1Char('&')))
                withAmpersand.append(QString::fromLatin1(AppLocalizations::keyName(TextKey(key))));
    QVERIFY(withAmpersand.contains(QStringLiteral("settingsConfirmDragAndDrop")));

    const FileItemPtr folder = FileItem::create(
        QString(), true, QString(), QString(), QStringLiteral("in"), QStringLiteral("in"), -1, QStringLiteral("box"));
    const FileItemList items { FileItem::create(QString(), false, QString(), QString(), QStringLiteral("a.txt"),
                                   QStringLiteral("a.txt"), 3, QStringLiteral("box")),
        FileItem::create(QString(), true, QString(), QString(), QStringLiteral("d"), QStringLiteral("d"), -1,
            QStringLiteral("box")) };
    ConflictQuestion question { QStringLiteral("in"),
        { { QStringLiteral("a.txt"), false, false }, { QStringLiteral("d"), true, true },
            { QStringLiteral("e"), true, false } } };
    for (const UILanguage language : allUILanguages()) {
        settingsControllerProvider().updateUILanguage(language);
        const auto texts = localizationProvider().value();
        TarnwickWindow window;
        setScaffoldWindow(&window);
        MainPageHooks hooks;
        hooks.startEngineServices = []() -> QCoro::Task<> { co_return; };
        auto *page = new MainPage(hooks, &window);
        window.setPage(page);
        window.resize(1280, 1000);
        window.show();
        AppTray tray({}, {});
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(page->pane(0) && !page->pane(0)->tabHeaders().isEmpty());
        QVERIFY(SettingsDialog::show(page));
        QVERIFY(SyncJobDlg::show(page, SyncJobDlgType::add));
        QVERIFY(explorerDialogs::openDropConfirmation(page, items, *folder, true));
        QVERIFY(explorerDialogs::openConflictQuestion(page, question));

        const QStringList onButtons = mnemonicTexts({ &window, tray.menu() });
        for (const QString &text : onButtons)
            QVERIFY2(!text.mid(text.lastIndexOf(QStringLiteral(": ")) + 2)
                          .remove(QLatin1String("&&"))
                          .contains(QLatin1Char('&')),
                qPrintable(texts->localeName() + QStringLiteral(" ") + text));
        // The drop confirmation's box and the settings' own, in the words of the catalogue.
        const QList<QCheckBox *> boxes = window.findChildren<QCheckBox *>(QStringLiteral("confirmDragAndDropBox"));
        QCOMPARE(boxes.size(), 2);
        for (QCheckBox *box : boxes)
            QCOMPARE(box->text().replace(QLatin1String("&&"), QLatin1String("&")), texts->settingsConfirmDragAndDrop());
        for (DialogOverlay *overlay : DialogOverlay::openOn(&window))
            overlay->dismiss();
        setScaffoldWindow(nullptr);
    }
}

QTEST_MAIN(TestLanguageFollowsEverywhere)
#include "tst_language_follows_everywhere.moc"
