// ctest-labels: gui
#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "model/app_links.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "support/log_capture.h"
#include "support/open_dialogs.h"
#include "util/launch_url.h"
#include "view/components/custom_buttons.h"
#include "view/components/dialog_overlay.h"
#include "view/main_menu_bar.h"
#include "view/ribbon_body.h"
#include "view/ribbon_button.h"
#include "view/ribbon_row.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace
{

// One user step on the ribbon: "header:<i>", "pin", "gap" or "button:<name>".
void perform(MainMenuBar &menu, const QString &step)
{
    // The prefix is seven characters long, as is "button:", so mid(7) leaves the argument:
    // "header:1" gives "1", the index of the second header.
    if (step.startsWith(QLatin1String("header:"))) {
        CustomMenuItem *header = menu.headers().at(step.mid(7).toInt());
        QTest::mouseClick(header, Qt::LeftButton, {}, header->rect().center());
    } else if (step == QLatin1String("pin")) {
        // A failed check in this helper returns from the helper only; the test function is marked
        // as failed but carries on with its next step.
        QVERIFY(menu.menuToggleButton());
        QTest::mouseClick(menu.menuToggleButton(), Qt::LeftButton);
    } else if (step == QLatin1String("gap")) {
        // The gap belongs to a row, so this step needs one on show; with the body hidden there is
        // nothing to click.
        QVERIFY(menu.currentRow());
        RibbonGap *gap = menu.currentRow()->gap();
        QTest::mouseClick(gap, Qt::LeftButton, {}, gap->rect().center());
    } else if (step.startsWith(QLatin1String("button:"))) {
        // Looks the button up by its object name, and the failure message carries the whole step
        // so that a wrong name in a data row is easy to spot.
        RibbonButton *button = menu.button(step.mid(7));
        QVERIFY2(button, qPrintable(step));
        QTest::mouseClick(button->iconButton(), Qt::LeftButton);
    }
    // Replaced headers and rows go once the event that replaced them is over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns the object names in the order the row reports them, so a comparison also checks the
// order. The menu must have a current row.
QStringList buttonNames(const MainMenuBar &menu)
{
    QStringList names;
    for (RibbonButton *button : menu.currentRow()->buttons())
        names << button->objectName();
    return names;
}

} // namespace

// Drives the ribbon as a user would and compares the visible state with the stored preference. Two
// modes run through the tests: a pinned ribbon keeps its row on show, while an unpinned one shows
// a row only temporarily, after a header was clicked. init() removes the stored choice and returns
// to English, so a test that needs the unpinned mode must store false before it builds the menu.
class TestMainMenuBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void ribbonStates_data();
    void ribbonStates();
    void rowsHoldTheirButtons_data();
    void rowsHoldTheirButtons();
    void viewCountGlyph_data();
    void viewCountGlyph();
    void headersAreTextWidthPlus30();
    void bodyAnimatesInAndOut();
    void narrowStripScrollsSideways();
    void helpEntriesThatCannotWorkSaySo_data();
    void helpEntriesThatCannotWorkSaySo();
    void buttonLabelsWrapOntoTwoLines_data();
    void buttonLabelsWrapOntoTwoLines();

private:
    // Holds the preferences file for the whole run and deletes it with the test object.
    QTemporaryDir m_dir;
};

void TestMainMenuBar::initTestCase()
{
    // Has to come before the first access to preferences, so that the tests read and write the
    // temporary file.
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
}

void TestMainMenuBar::init()
{
    // With no stored value the ribbon starts pinned, which is the state most tests here build on.
    preferences().remove(PreferenceKeys::isMenuVisible);
    settingsControllerProvider().updateUILanguage(UILanguage::english);
}

// Each row gives a stored value, the user's steps and the full state expected afterwards. A
// selected index of -1 means that no header is marked, which goes with a hidden body.
void TestMainMenuBar::ribbonStates_data()
{
    QTest::addColumn<QVariant>("stored"); // "isMenuVisible" at the start; invalid: absent
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<QVariant>("storedAfter");
    QTest::addColumn<QString>("dialog"); // what an opened dialog says; empty: none opened

    // An invalid QVariant stands for a missing key, which is a different case from a stored false.
    const QVariant absent;
    QTest::newRow("pinned start") << absent << QStringList() << 0 << true << false << absent << QString();
    QTest::newRow("unpinned start: only the strip")
        << QVariant(false) << QStringList() << -1 << false << false << QVariant(false) << QString();
    // Showing a row temporarily must not touch the preference: it is false before and after.
    QTest::newRow("unpinned: a header shows its row")
        << QVariant(false) << QStringList { "header:1" } << 1 << true << true << QVariant(false) << QString();
    QTest::newRow("unpinned: the same header again hides it")
        << QVariant(false) << QStringList { "header:1", "header:1" } << -1 << false << false << QVariant(false)
        << QString();
    QTest::newRow("unpinned: another header switches tab") << QVariant(false) << QStringList { "header:1", "header:3" }
                                                           << 3 << true << true << QVariant(false) << QString();
    // The header comes first because jobManager is not on show while the ribbon is hidden. The
    // press must do both things: hide the row and open the dialog.
    QTest::newRow("unpinned: a button press hides the row and acts")
        << QVariant(false) << QStringList { "header:1", "button:jobManager" } << -1 << false << false << QVariant(false)
        << "Jobs"; // the job manager's title
    QTest::newRow("unpinned: a click on the empty middle hides the row")
        << QVariant(false) << QStringList { "header:0", "gap" } << -1 << false << false << QVariant(false) << QString();
    QTest::newRow("pinned: a header selects its tab")
        << absent << QStringList { "header:2" } << 2 << true << false << absent << QString();
    QTest::newRow("pinned: the same header again keeps it")
        << absent << QStringList { "header:2", "header:2" } << 2 << true << false << absent << QString();
    QTest::newRow("pinned: the empty middle does nothing")
        << absent << QStringList { "gap" } << 0 << true << false << absent << QString();
    // Qt Test calls this function before the first init(), so the title is read in the language
    // the process starts with.
    QTest::newRow("pinned: a button press keeps the row")
        << absent << QStringList { "button:connectManager" } << 0 << true << false << absent
        << localizationProvider().value()->connectionManager();
    // Unpinning acts at once: the row disappears, no header stays selected and false is written
    // where there was no value.
    QTest::newRow("unpinning hides the row and stores false")
        << absent << QStringList { "pin" } << -1 << false << false << QVariant(false) << QString();
    // Pinning keeps the selected tab 1; only the temporary flag goes and the stored value turns
    // true.
    QTest::newRow("pinning a temporary row keeps it and stores true")
        << QVariant(false) << QStringList { "header:1", "pin" } << 1 << true << false << QVariant(true) << QString();
    QTest::newRow("pinned again after unpinning: a header shows a temporary row first")
        << absent << QStringList { "pin", "header:3" } << 3 << true << true << QVariant(false) << QString();
}

void TestMainMenuBar::ribbonStates()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, steps);
    QFETCH(int, selected);
    QFETCH(bool, shown);
    QFETCH(bool, temporary);
    QFETCH(QVariant, storedAfter);
    QFETCH(QString, dialog);
    // The menu is built further down and must find the value in place, as its starting state
    // depends on it.
    if (stored.isValid())
        preferences().setValue(PreferenceKeys::isMenuVisible, stored);
    QWidget window;
    window.resize(1280, 400);
    // Created as a child of the window, which deletes it; two panes and two empty callbacks, since
    // no step here uses them.
    auto *menu = new MainMenuBar(2, {}, {}, &window);
    menu->resize(1280, 200);
    window.show();
    for (const QString &step : steps)
        perform(*menu, step);
    // The logical state is checked straight after the steps, while the body may still be moving;
    // its height has to wait until the animation ends.
    QCOMPARE(menu->selectedMenuIndex(), selected);
    QCOMPARE(menu->isBodyShown(), shown);
    QCOMPARE(menu->isTemporaryVisible(), temporary);
    QCOMPARE(menu->body()->isShown(), shown);
    // At most one header is marked. With selected at -1 the comparison is false for each index, so
    // none may be.
    for (int i = 0; i < menu->headers().size(); ++i)
        QCOMPARE(menu->headers().at(i)->isSelected(), i == selected);
    const QVariant after = preferences().value(PreferenceKeys::isMenuVisible);
    // Validity is compared first, because toBool() on a missing value is also false and would hide
    // the difference between absent and stored false.
    QCOMPARE(after.isValid(), storedAfter.isValid());
    if (storedAfter.isValid())
        QCOMPARE(after.toBool(), storedAfter.toBool());
    // An empty expected text asks for the opposite result: the search for a dialog must then fail.
    QCOMPARE(dialogSays(&window, dialog), !dialog.isEmpty());
    // Compared only while shown, because a row that is being hidden stays the current one until it
    // has faded out.
    if (shown)
        QCOMPARE(menu->currentRow(), menu->body()->content());
    QTRY_VERIFY(!menu->body()->isAnimating());
    QCOMPARE(menu->body()->height() > 0, shown);
}

void TestMainMenuBar::rowsHoldTheirButtons_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("buttons");
    // Home gathers newWindow, the four buttons of Remote and the four of Settings, in that order,
    // so a button added to one of those tabs may belong here as well.
    QTest::newRow("Home") << 0
                          << QStringList { "newWindow", "newRemote", "remoteManager", "mountManager", "jobManager",
                                 "connectManager", "generalSettings", "viewCount", "layout" };
    QTest::newRow("Remote") << 1 << QStringList { "newRemote", "remoteManager", "mountManager", "jobManager" };
    QTest::newRow("Settings") << 2 << QStringList { "connectManager", "generalSettings", "viewCount", "layout" };
    QTest::newRow("Help") << 3 << QStringList { "checkForUpdates", "homepage", "feedback", "about" };
}

void TestMainMenuBar::rowsHoldTheirButtons()
{
    QFETCH(int, tab);
    QFETCH(QStringList, buttons);
    MainMenuBar menu(2, {}, {});
    // The ribbon is pinned here, so selecting tab 0, which is already selected, keeps its row
    // instead of hiding it.
    menu.selectMenu(tab);
    QCOMPARE(buttonNames(menu), buttons);
    const auto texts = localizationProvider().value();
    // Maps object names to expected texts. A name without an entry yields an empty string, so a
    // new button that has a label fails until it is added here.
    const QHash<QString, QString> labels { { "newWindow", texts->newWindow() },
        { "newRemote", texts->newRemoteMenuBar() }, { "remoteManager", texts->remoteManagerMenuBar() },
        { "mountManager", texts->mountManagerMenuBar() }, { "jobManager", texts->jobManager() },
        { "connectManager", texts->connectManager() }, { "generalSettings", texts->generalSettings() },
        { "viewCount", texts->viewCount() }, { "layout", texts->layout() },
        { "checkForUpdates", texts->checkForUpdates() }, { "homepage", texts->homepage() },
        { "feedback", texts->feedback() }, { "about", texts->about() } };
    for (RibbonButton *button : menu.currentRow()->buttons())
        QCOMPARE(button->label(), labels.value(button->objectName()));
    // Separators stand between groups: three on Home, one each on Remote and Settings, none on
    // Help.
    QCOMPARE(menu.currentRow()->findChildren<RibbonSeparator *>().size(), tab == 0 ? 3 : tab == 3 ? 0 : 1);
}

void TestMainMenuBar::viewCountGlyph_data()
{
    QTest::addColumn<int>("panes");
    QTest::addColumn<QString>("glyph");
    QTest::newRow("one pane: a single square") << 1 << ":/assets/images/ribbon/view_count_1.svg";
    QTest::newRow("two panes: two halves") << 2 << ":/assets/images/ribbon/view_count_2.svg";
    QTest::newRow("three panes: three parts") << 3 << ":/assets/images/ribbon/view_count_3.svg";
}

void TestMainMenuBar::viewCountGlyph()
{
    QFETCH(int, panes);
    QFETCH(QString, glyph);
    QCOMPARE(MainMenuBar::viewCountGlyph(panes), glyph);
    // The path lies in the compiled-in resources, so this fails if the image was left out of them.
    QVERIFY(QFile::exists(glyph));
    // The press runs the page's cycle, which hands the new count back.
    MainMenuBar *menuPointer = nullptr;
    MainMenuBar menu(panes, [&menuPointer] { menuPointer->setViewCount(menuPointer->viewCount() == 3 ? 1 : 3); }, {});
    menuPointer = &menu;
    QCOMPARE(menu.button(QStringLiteral("viewCount"))->glyph(), glyph);
    QTest::mouseClick(menu.button(QStringLiteral("viewCount"))->iconButton(), Qt::LeftButton);
    // The glyph must follow the new count: starting from 1 or 2 the button shows the picture for
    // 3, starting from 3 the one for 1.
    QCOMPARE(menu.button(QStringLiteral("viewCount"))->glyph(), MainMenuBar::viewCountGlyph(panes == 3 ? 1 : 3));
}

void TestMainMenuBar::headersAreTextWidthPlus30()
{
    for (UILanguage language : { UILanguage::english, UILanguage::german, UILanguage::korean }) {
        settingsControllerProvider().updateUILanguage(language);
        // Built anew for each language, after the switch, so titles and widths come from the
        // current catalogue.
        MainMenuBar menu(2, {}, {});
        const QStringList titles = menu.menuTitles();
        const auto texts = localizationProvider().value();
        QCOMPARE(titles, QStringList({ texts->home(), texts->remote(), texts->settings(), texts->help() }));
        // The sum is cut to whole pixels: a text 41.6 wide gives a header of 71.
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(menu.headers().at(i)->width(), int(MainMenuBar::calculateTextWidth(titles[i]) + 30));
    }
}

void TestMainMenuBar::narrowStripScrollsSideways()
{
    MainMenuBar menu(2, {}, {});
    menu.resize(1280, 200);
    menu.show();
    auto *scroll = menu.findChild<QScrollArea *>();
    QVERIFY(scroll);
    // Height of the strip while no scroll bar is needed, kept for comparison with the narrow
    // state.
    const int wideHeight = scroll->height();
    QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    // 120 pixels are too few for the four headers, so the strip has to become scrollable.
    menu.resize(120, 200);
    QTRY_VERIFY(scroll->horizontalScrollBar()->maximum() > 0);
    // Room for the bar below the headers.
    QVERIFY(scroll->height() > wideHeight);
    // The extra height must really go to the bar; a header squeezed below its size hint would have
    // its text cut.
    QVERIFY(menu.headers().last()->height() >= menu.headers().last()->sizeHint().height());
}

void TestMainMenuBar::bodyAnimatesInAndOut()
{
    // Unpinned, so that the body starts at height 0 and the first selection has something to
    // animate.
    preferences().setValue(PreferenceKeys::isMenuVisible, false);
    QWidget window;
    auto *menu = new MainMenuBar(2, {}, {}, &window);
    window.resize(1280, 300);
    window.show();
    QCOMPARE(menu->body()->height(), 0);
    // The first selection opens the row, and the same call a few lines further down closes it
    // again, as a second click on the same header does.
    menu->selectMenu(MainMenuBar::remote);
    // The animation must already be running when selectMenu() returns, so this check does not
    // wait.
    QVERIFY(menu->body()->isAnimating());
    QTRY_VERIFY(!menu->body()->isAnimating());
    QCOMPARE(menu->body()->progress(), 1.0);
    // Once the animation is over the height must be exactly that of a row, not a value near it.
    QCOMPARE(menu->body()->height(), RibbonRow::kHeight);
    menu->selectMenu(MainMenuBar::remote);
    QVERIFY(menu->body()->isAnimating());
    // The row stays while it fades out.
    QVERIFY(menu->currentRow());
    QTRY_VERIFY(!menu->body()->isAnimating());
    QCOMPARE(menu->body()->height(), 0);
}

void TestMainMenuBar::helpEntriesThatCannotWorkSaySo_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    // Qt Test runs this before the init() of its own rows, so the texts come in the language that
    // the previous test left, which is English. A test placed just before this one must not end in
    // another language.
    const auto texts = localizationProvider().value();
    const QString site = AppLinks::makerWebSite();
    const QString mail = AppLinks::feedbackMailAddress();
    // The expected message depends on the build: without an address the dialog says so, with one
    // it names the address that could not be opened.
    QTest::newRow("homepage") << "homepage"
                              << (site.isEmpty() ? texts->noAddressInThisBuild() : texts->couldNotOpenAddress(site));
    // The address is shown in the form handed to the launcher, with "mailto:" in front.
    QTest::newRow("feedback") << "feedback"
                              << (mail.isEmpty() ? texts->noAddressInThisBuild()
                                                 : texts->couldNotOpenAddress(QStringLiteral("mailto:") + mail));
    // The row exists only in builds without a feed address; with one, the button would not lead to
    // this message.
    if (AppLinks::updateFeedUrl().isEmpty())
        QTest::newRow("check for updates") << "checkForUpdates" << texts->noUpdateFeed();
}

void TestMainMenuBar::helpEntriesThatCannotWorkSaySo()
{
    QFETCH(QString, button);
    QFETCH(QString, message);
    // Refuses every address, so no browser or mail program starts and the failure path is taken
    // each time.
    setUrlLauncherForTesting([](const QUrl &) { return false; });
    // Has to exist before the click, or the line logged by the click would be missed.
    LogCapture log;
    QWidget window;
    window.resize(1200, 800);
    auto *menu = new MainMenuBar(2, {}, {}, &window);
    window.show();
    menu->selectMenu(MainMenuBar::help);
    QTest::mouseClick(menu->button(button)->iconButton(), Qt::LeftButton);
    // Exactly one dialog may open; a second one for the same failure would break the count.
    QTRY_COMPARE(DialogOverlay::openOn(&window).size(), 1);
    auto *shown = DialogOverlay::openOn(&window).first()->findChild<QLabel *>(QStringLiteral("alertMessage"));
    QVERIFY(shown);
    QCOMPARE(shown->text(), message);
    // The log still says why.
    QVERIFY(log.mentions(button == QLatin1String("checkForUpdates") ? QStringLiteral("No update feed")
                                                                    : QStringLiteral("Could not launch")));
    // The ribbon is pinned, so the failed action must leave the Help tab selected and its row on
    // show.
    QCOMPARE(menu->selectedMenuIndex(), int(MainMenuBar::help));
    QVERIFY(menu->isBodyShown());
    DialogOverlay::openOn(&window).first()->dismiss();
    // Replaces the refusing launcher with an empty function, so that the refusal does not carry
    // over into later tests.
    setUrlLauncherForTesting({});
}

void TestMainMenuBar::buttonLabelsWrapOntoTwoLines_data()
{
    // Each row gives a label, the number of lines expected, whether the text is cut and one word
    // that must not be broken.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("word"); // must stand whole on one line
    QTest::newRow("short") << "Layout" << 1 << false << "Layout";
    QTest::newRow("two words that do not fit on one line") << "Connection Manager" << 2 << false << "Connection";
    // The button grows to the width of its longest word, so a single long word stays on one line.
    QTest::newRow("one long word widens the button")
        << "Verbindungsverwaltung" << 1 << false << "Verbindungsverwaltung";
    QTest::newRow("words are never split") << "Allgemeine Einstellungen" << 2 << false << "Einstellungen";
    QTest::newRow("three words onto two lines") << "Rechercher des mises à jour" << 2 << false << "Rechercher";
    // These texts contain no spaces, so the break has to be found by other means, and katakana
    // words have to stay whole.
    QTest::newRow("Japanese breaks between words") << "新しいウィンドウ" << 2 << false << "ウィンドウ";
    QTest::newRow("Japanese katakana word kept whole") << "アップデートを確認" << 2 << false << "アップデート";
    // Width and line count are both limited, so a text of this length must lose its end.
    QTest::newRow("too long for two lines")
        << "A label far too long to fit into two lines of a ribbon button, not even of the widest one" << 2 << true
        << "label";
}

void TestMainMenuBar::buttonLabelsWrapOntoTwoLines()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(bool, cut);
    QFETCH(QString, word);
    RibbonButtonLabel label(text);
    // The width depends on text and font together, so it must be measured with the label's own
    // font.
    const int width = RibbonButton::widthFor(text, label.font());
    // The same padding on both sides leaves width minus twice the padding for the text, which is
    // the limit each line is measured against below.
    label.setContentsMargins(RibbonButton::kLabelPadding, 0, RibbonButton::kLabelPadding, 0);
    label.resize(width, label.sizeHint().height());
    const QStringList shown = label.lines();
    QCOMPARE(shown.size(), lines);
    // U+2026 is the ellipsis; it must end the last line exactly when the text was cut.
    QCOMPARE(shown.last().endsWith(QChar(0x2026)), cut);
    for (const QString &line : shown)
        QVERIFY(QFontMetrics(label.font()).horizontalAdvance(line) <= width - 2 * RibbonButton::kLabelPadding);
    // Looking for the whole word inside a single line catches a break in its middle, since no line
    // would then contain all of it.
    QVERIFY2(std::any_of(shown.begin(), shown.end(), [&word](const QString &line) { return line.contains(word); }),
        qPrintable(shown.join(QLatin1Char('|'))));
    if (!cut) {
        // A break at a space swallows that space, so "Connection" and "Manager" are joined with
        // one again. A text without spaces must come back by joining its lines directly.
        QCOMPARE(shown.join(text.contains(QLatin1Char(' ')) ? QStringLiteral(" ") : QString()), text);
        // Every line ends where a word ends.
        const QStringList words = text.split(QLatin1Char(' '));
        for (const QString &line : shown) {
            // Only texts with spaces can be split into words this way; for the Japanese ones the
            // check for the whole word above has to do.
            if (text.contains(QLatin1Char(' ')))
                for (const QString &piece : line.split(QLatin1Char(' ')))
                    QVERIFY2(words.contains(piece), qPrintable(line));
        }
    }
}

QTEST_MAIN(TestMainMenuBar)
#include "tst_main_menu_bar.moc"
