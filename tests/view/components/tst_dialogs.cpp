// ctest-labels: gui
#include "controller/provider/alert_notifier.h"
#include "l10n/localization_notifier.h"
#include "support/open_dialogs.h"
#include "view/app_theme.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <QCoroTask>

// Tests the ready-made dialogs: alert, rich text, confirmation and the global alert. init() makes
// a window and registers it with setScaffoldWindow(), because showConfirmDialog() is given no
// window. The confirmation tests start the dialog, keep its task, act on the open overlay and only
// then wait for the task's result. The colour tests run terminal text through AnsiParser and
// richTextHtml(), or through a dialog's label, and read the HTML back from a QTextDocument with
// colorAt().
class TestDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void alertShowsItsTextsAsTheyAre();
    void richTextIsEscapedAndColoured();
    void richTextDialogTitleAndButton();
    void confirmResults_data();
    void confirmResults();
    void confirmDefaultsToLocalizedTexts();
    void enterPressesTheDefaultOrTheFocusedButton();
    void confirmWithoutAWindowIsFalse();
    void globalAlertIsShownOnceAndCleared();
    void anAlertsOfferRunsOnlyWhenPressed();
    void grabOneDialog();

private:
    static QColor colorAt(const QTextDocument &document, const QString &text);
    // A test that deletes the window itself must set this to null, because cleanup() deletes it
    // again; deleting null does nothing.
    QWidget *m_window = nullptr;
};

// The escape character that starts a terminal colour code, as in esc + "[31m" for red.
static const QString esc = QString(QChar(27));

void TestDialogs::init()
{
    m_window = new QWidget;
    m_window->resize(1000, 700);
    m_window->show();
    setScaffoldWindow(m_window);
}

void TestDialogs::cleanup()
{
    setScaffoldWindow(nullptr);
    delete m_window;
}

// Returns the text colour of the first character of the first match, or an invalid colour if the
// text does not occur.
QColor TestDialogs::colorAt(const QTextDocument &document, const QString &text)
{
    const int at = document.toPlainText().indexOf(text);
    if (at < 0)
        return {};
    // QTextCursor wants a document it could edit; this one only reads, so the cast changes
    // nothing.
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    // charFormat() describes the character before the cursor. For a match at 0 the cursor goes to
    // 1 to read the first character.
    cursor.setPosition(at + 1);
    return cursor.charFormat().foreground().color();
}

void TestDialogs::alertShowsItsTextsAsTheyAre()
{
    // Holds a tag and an entity: read as HTML, the tag would vanish and the entity would turn into
    // a bare ampersand.
    const QString message = QStringLiteral("Cannot copy <b>a&amp;b</b>.txt");
    DialogOverlay *overlay = showAlertDialog(QStringLiteral("OK"), message, m_window, QStringLiteral("<i>Title</i>"));
    QVERIFY(overlay);
    auto *label = overlay->findChild<QLabel *>(QStringLiteral("alertMessage"));
    QVERIFY(label);
    // By default a QLabel guesses whether its text is rich, so the format has to be set explicitly
    // for file names like this one.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), message);
    QCOMPARE(overlay->findChild<QLabel *>(QStringLiteral("alertTitle"))->textFormat(), Qt::PlainText);
    QCOMPARE(label->palette().color(QPalette::WindowText), appThemeProvider().value().colors().onSecondary);

    QPointer<DialogOverlay> alive = overlay;
    QTest::mouseClick(overlay->findChild<QPushButton *>(QStringLiteral("alertButton")), Qt::LeftButton);
    QTRY_VERIFY(!alive);
}

void TestDialogs::richTextIsEscapedAndColoured()
{
    AnsiParser parser(false);
    // Three stretches: red with characters that HTML treats specially, plain after the reset, and
    // the default foreground (39) on a second line.
    parser.parse(esc + "[31m<err> & \"x\"" + esc + "[0m ok\n" + esc + "[39mdefault");
    // A colour that the codes above do not ask for, so finding it shows that the argument was
    // used.
    const QColor onSecondary(Qt::darkCyan);
    QTextDocument document;
    document.setHtml(richTextHtml(parser.spans, onSecondary));
    // Compares what a reader sees: the escaped characters are back and the line break has
    // survived.
    QCOMPARE(document.toPlainText(), QStringLiteral("<err> & \"x\" ok\ndefault"));
    QCOMPARE(colorAt(document, "<err>").rgba(), AnsiParser::red);
    // The reset gives the light parser's black, not the dialog's colour; only code 39 takes that.
    QCOMPARE(colorAt(document, " ok").rgba(), AnsiParser::black);
    // The terminal's default foreground takes the dialog's text colour, not an invisible one.
    QCOMPARE(colorAt(document, "default"), onSecondary);

    AnsiParser dark(true);
    // One sequence sets both colours: 33 the foreground and 44 the background.
    dark.parse(esc + "[33;44mwarn");
    document.setHtml(richTextHtml(dark.spans, onSecondary));
    QCOMPARE(colorAt(document, "warn").rgba(), AnsiParser::yellow);
    QTextCursor cursor(&document);
    cursor.setPosition(1);
    QCOMPARE(cursor.charFormat().background().color().rgba(), AnsiParser::blue);
}

void TestDialogs::richTextDialogTitleAndButton()
{
    AnsiParser parser(false);
    parser.parse("Error: " + esc + "[31m<file>.txt" + esc + "[0m");
    DialogOverlay *overlay = showRichTextDialog(m_window, parser.spans);
    QVERIFY(overlay);
    const auto texts = localizationProvider().value();
    QCOMPARE(overlay->findChild<QLabel *>(QStringLiteral("noticeTitle"))->text(), texts->notice());
    auto *content = overlay->findChild<QLabel *>(QStringLiteral("richText"));
    QTextDocument document;
    // The label holds HTML, so it is parsed back before comparing; the raw text would show the
    // escapes.
    document.setHtml(content->text());
    QCOMPARE(document.toPlainText(), QStringLiteral("Error: <file>.txt"));
    QCOMPARE(colorAt(document, "<file>").rgba(), AnsiParser::red);
    auto *ok = overlay->findChild<QPushButton *>(QStringLiteral("okButton"));
    QCOMPARE(ok->text(), texts->ok());
    QPointer<DialogOverlay> alive = overlay;
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY(!alive);
}

namespace
{
// The ways a confirmation can end; windowGone destroys the window while the answer is still
// awaited.
enum class Answer { proceed, enter, closeIcon, escape, clickOutside, windowGone };

} // namespace

// Proceeding, by click or by Enter, is the one way to true. Every other ending is false, so a
// caller that deletes something on true does nothing when the question was merely closed.
void TestDialogs::confirmResults_data()
{
    QTest::addColumn<bool>("showCloseButton");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::newRow("proceed is true") << true << int(Answer::proceed) << true;
    QTest::newRow("enter presses proceed") << true << int(Answer::enter) << true;
    QTest::newRow("without close icon: enter presses proceed") << false << int(Answer::enter) << true;
    QTest::newRow("close icon is false") << true << int(Answer::closeIcon) << false;
    QTest::newRow("escape is false") << true << int(Answer::escape) << false;
    QTest::newRow("click outside is false") << true << int(Answer::clickOutside) << false;
    QTest::newRow("window closed under it is false") << true << int(Answer::windowGone) << false;
    QTest::newRow("without close icon: proceed is true") << false << int(Answer::proceed) << true;
    QTest::newRow("without close icon: escape is false") << false << int(Answer::escape) << false;
    QTest::newRow("without close icon: click outside is false") << false << int(Answer::clickOutside) << false;
}

void TestDialogs::confirmResults()
{
    QFETCH(bool, showCloseButton);
    QFETCH(int, answer);
    QFETCH(bool, result);

    // The task runs up to its first wait at once, so the dialog is already open when the call
    // returns and can be looked up below.
    auto task = showConfirmDialog(QStringLiteral("Delete <b>x</b>?"),
        { .proceedButtonText = QStringLiteral("Delete"),
            .showCloseButton = showCloseButton,
            .title = QStringLiteral("Confirm") });
    DialogOverlay *overlay = innermostDialog(m_window);
    QVERIFY(overlay);
    QCOMPARE(
        overlay->findChild<QLabel *>(QStringLiteral("confirmMessage"))->text(), QStringLiteral("Delete <b>x</b>?"));
    QCOMPARE(overlay->findChild<QLabel *>(QStringLiteral("confirmTitle"))->text(), QStringLiteral("Confirm"));
    auto *proceed = overlay->findChild<QPushButton *>(QStringLiteral("proceedButton"));
    QCOMPARE(proceed->text(), QStringLiteral("Delete"));
    auto *close = overlay->findChild<QToolButton *>(QStringLiteral("closeButton"));
    // findChild() returns null if the icon was not made, so its presence must match the option.
    QCOMPARE(bool(close), showCloseButton);
    // The close icon is a QToolButton and is not counted: the proceed button is the only push
    // button, with no cancel button beside it.
    QCOMPARE(overlay->findChildren<QPushButton *>().size(), 1);

    switch (Answer(answer)) {
    case Answer::proceed: QTest::mouseClick(proceed, Qt::LeftButton); break;
    case Answer::enter:
        // The close icon comes first in the dialog; the focus starts on the default button anyway.
        QCOMPARE(m_window->focusWidget(), proceed);
        // Sent to whatever has the focus in the window, as a real key would be.
        QTest::keyClick(m_window->focusWidget(), Qt::Key_Return);
        break;
    case Answer::closeIcon: QTest::mouseClick(close, Qt::LeftButton); break;
    case Answer::escape:
        QTest::keyClick(overlay->focusWidget() ? overlay->focusWidget() : overlay, Qt::Key_Escape);
        break;
    // Sent to the overlay itself near its corner, beside the body.
    case Answer::clickOutside: QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5)); break;
    case Answer::windowGone:
        delete m_window;
        // Keeps cleanup() from deleting the window a second time.
        m_window = nullptr;
        break;
    }
    // Waits until the task ends. With the window gone it has to finish with false, not wait for a
    // dialog that no longer exists.
    QCOMPARE(QCoro::waitFor(task), result);
}

void TestDialogs::enterPressesTheDefaultOrTheFocusedButton()
{
    // An alert: its one button.
    QPointer<DialogOverlay> alert = showAlertDialog(QStringLiteral("OK"), QStringLiteral("Done."), m_window, QString());
    // The keypad's Enter is a different key code from Return, which the loop below uses; both must
    // press the button.
    QTest::keyClick(m_window->focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_VERIFY(!alert);

    // Two buttons, the dismissing one first: Enter presses the last, or the one Tab reached.
    for (const bool tabToCancel : { false, true }) {
        QStringList pressed;
        auto *cancel = dialogTextButton(QStringLiteral("Cancel"), "cancel");
        auto *proceed = dialogTextButton(QStringLiteral("Proceed"), "proceed");
        // The handlers only note the press and close nothing, which is why the overlay is
        // dismissed at the end of the round.
        QObject::connect(cancel, &QPushButton::clicked, [&pressed] { pressed << QStringLiteral("cancel"); });
        QObject::connect(proceed, &QPushButton::clicked, [&pressed] { pressed << QStringLiteral("proceed"); });
        QPointer<DialogOverlay> overlay = DialogOverlay::open(
            m_window, new StandardDialog(new QLabel(QStringLiteral("Go?")), nullptr, { cancel, proceed }));
        // The last button in the list is the default one, so a dismissing button belongs in front
        // of it.
        QCOMPARE(overlay->defaultButton(), proceed);
        if (tabToCancel)
            cancel->setFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window->focusWidget(), Qt::Key_Return);
        // The whole list is compared, so a key that pressed both buttons would fail too.
        QCOMPARE(pressed, QStringList { tabToCancel ? QStringLiteral("cancel") : QStringLiteral("proceed") });
        overlay->dismiss();
    }
}

void TestDialogs::confirmDefaultsToLocalizedTexts()
{
    // Without options the title, the button text and the close icon all come from the defaults.
    auto task = showConfirmDialog(QStringLiteral("Go on?"));
    DialogOverlay *overlay = innermostDialog(m_window);
    QVERIFY(overlay);
    const auto texts = localizationProvider().value();
    QCOMPARE(overlay->findChild<QLabel *>(QStringLiteral("confirmTitle"))->text(), texts->warning());
    QCOMPARE(overlay->findChild<QPushButton *>(QStringLiteral("proceedButton"))->text(), texts->proceed());
    QVERIFY(overlay->findChild<QToolButton *>(QStringLiteral("closeButton")));
    overlay->dismiss();
    QCOMPARE(QCoro::waitFor(task), false);
}

void TestDialogs::confirmWithoutAWindowIsFalse()
{
    delete m_window;
    m_window = nullptr;
    // No window means no place to ask. The task must end with false at once, or this wait would
    // never return.
    QCOMPARE(QCoro::waitFor(showConfirmDialog(QStringLiteral("anyone?"))), false);
}

void TestDialogs::globalAlertIsShownOnceAndCleared()
{
    appThemeProvider().setTheme(ThemeColorScheme::kBlue, ThemeMode::dark);
    // Raised before anyone watches: watchGlobalAlert() has to pick up a waiting alert as well as
    // later ones.
    globalAlertProvider().showAlert("waiting before the page " + esc + "[33m<yes>");
    watchGlobalAlert(m_window);
    // Showing the alert resets the provider's state, so the same alert is not shown a second time.
    QCOMPARE(globalAlertProvider().value(), AlertState {});
    QCOMPARE(DialogOverlay::openOn(m_window).size(), 1);
    QTextDocument document;
    document.setHtml(DialogOverlay::openOn(m_window).first()->findChild<QLabel *>("richText")->text());
    QCOMPARE(document.toPlainText(), QStringLiteral("waiting before the page <yes>"));
    // The dark theme's variant of code 33.
    QCOMPARE(colorAt(document, "<yes>").rgba(), AnsiParser::yellow);

    globalAlertProvider().showAlert(QStringLiteral("Error: one\n\ntwo"));
    // The first dialog is still open, so the new alert goes on top of it and does not replace it.
    QCOMPARE(DialogOverlay::openOn(m_window).size(), 2);
    QVERIFY(!globalAlertProvider().value().show);
    globalAlertProvider().clearAlert();
    // Clearing empties the provider's state only; dialogs already open stay.
    QCOMPARE(DialogOverlay::openOn(m_window).size(), 2);
    // The theme is shared with the other tests, so the light mode is put back.
    appThemeProvider().setTheme(ThemeColorScheme::kBlue, ThemeMode::light);
}

// An offer may delete files (a run with force): Enter closes the notice, only the offer's own
// button runs it.
void TestDialogs::anAlertsOfferRunsOnlyWhenPressed()
{
    int accepted = 0;
    watchGlobalAlert(m_window);
    globalAlertProvider().showAlert(QStringLiteral("Stopped"),
        AlertOffer { QStringLiteral("Run with --force (deletes 3 files)"), [&accepted] { ++accepted; } });
    QCOMPARE(DialogOverlay::openOn(m_window).size(), 1);
    QPointer<DialogOverlay> first = DialogOverlay::openOn(m_window).first();
    auto *offer = first->findChild<QPushButton *>(QStringLiteral("offerButton"));
    QVERIFY(offer);
    QCOMPARE(offer->text(), QStringLiteral("Run with --force (deletes 3 files)"));
    // With two buttons in the notice, the harmless one has to be the default.
    QCOMPARE(first->defaultButton(), first->findChild<QPushButton *>(QStringLiteral("okButton")));
    // Sent to the overlay, not to a button, so the default button decides what Enter does.
    QTest::keyClick(first, Qt::Key_Return);
    QTRY_VERIFY(!first);
    // Checked after the notice has gone, so an offer run while closing would be caught as well.
    QCOMPARE(accepted, 0);

    globalAlertProvider().showAlert(
        QStringLiteral("Stopped again"), AlertOffer { QStringLiteral("Run"), [&accepted] { ++accepted; } });
    // The first notice is already deleted, so first() is the new one.
    QPointer<DialogOverlay> second = DialogOverlay::openOn(m_window).first();
    QTest::mouseClick(second->findChild<QPushButton *>(QStringLiteral("offerButton")), Qt::LeftButton);
    QTRY_VERIFY(!second);
    QCOMPARE(accepted, 1);
    // A notice without an offer has none.
    globalAlertProvider().showAlert(QStringLiteral("plain"));
    QVERIFY(!DialogOverlay::openOn(m_window).first()->findChild<QPushButton *>(QStringLiteral("offerButton")));
}

// Saves pictures for a person to look at and is skipped unless the variable names a folder; saving
// fails if the folder does not exist.
void TestDialogs::grabOneDialog()
{
    const QString dir = qEnvironmentVariable("TARNWICK_GRAB_DIR");
    if (dir.isEmpty())
        QSKIP("set TARNWICK_GRAB_DIR to look at a dialog");
    installApplicationTheme(QStringLiteral("en"));
    appThemeProvider().setTheme(0xFF4CAF50, ThemeMode::light);
    AnsiParser parser(false);
    // Mixes colours, a Unicode ellipsis and Japanese text, so the picture also shows how the
    // fallback fonts look.
    parser.parse("Error: " + esc + "[31mcould not copy <report>.txt" + esc + "[0m\n\n" + esc + "[34mretrying\u2026"
        + esc + "[0m 日本語のファイル");
    showRichTextDialog(m_window, parser.spans);
    // Lets the layout and pending events finish, so that the grabbed picture shows the dialog in
    // place.
    QApplication::processEvents();
    QVERIFY(m_window->grab().save(dir + QStringLiteral("/notice.png")));
    QString details;
    // Sixty paragraphs are meant to need more height than the 700 pixels of the window.
    for (int i = 0; i < 60; ++i)
        details += QStringLiteral("Error: detail %1 of a bisync run that reports many errors\n\n").arg(i);
    DialogOverlay *tall = showAlertDialog(QStringLiteral("OK"), details, m_window, QStringLiteral("Many errors"));
    QApplication::processEvents();
    // A long text must not push the dialog beyond the window, where its button could not be
    // reached.
    QVERIFY(tall->body()->height() <= m_window->height());
    QVERIFY(m_window->grab().save(dir + QStringLiteral("/tall.png")));
    // Closed before the next picture, so the tall dialog does not cover or surround the
    // confirmation.
    tall->dismiss();
    auto confirm = showConfirmDialog(QStringLiteral("Delete 3 files?"));
    QApplication::processEvents();
    QVERIFY(m_window->grab().save(dir + QStringLiteral("/confirm.png")));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
