// ctest-labels: gui
#include "view/app_theme.h"
#include "view/components/custom_buttons.h"
#include "view/components/custom_dialog.h"
#include "view/components/custom_tab_item.h"
#include "view/components/dialog_overlay.h"
#include "view/components/draggable_dialog.h"
#include "view/components/measurable_widget.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <QCoroTask>

// Tests the parts that dialogs are built from: overlay and dragging, tabs, buttons, menu items,
// size reports, fonts and theme. A slot ending in _data fills a table, and the slot of the same
// name runs once per row, fetching the columns by name. The widgets are local to each test and get
// their input through clickAt(), hover() or QTest, without the real cursor. The application's
// theme and font are shared: menuItemColours() reads the theme, and the last test changes both and
// then sets the theme to blue in system mode.
class TestDialogComponents : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void draggablePlacement_data();
    void draggablePlacement();
    void draggableOpensAtItsPlaceAndKeepsTheDraggedOffset();
    void dismissRules_data();
    void dismissRules();
    void tabStaysInsideAndFocusComesBack();
    void resultOfADialogClosedBeforeItIsAwaited();
    void tabShapesInAStripOfFour_data();
    void tabShapesInAStripOfFour();
    void tabWithNegativeWidthIsEmpty();
    void tabTapAndClose();
    void filledButtonWithoutActionIsDisabled();
    void iconTextButtonShowsItsLabelWhileHovered();
    void menuItemColours_data();
    void menuItemColours();
    void measurableReportsEachDistinctSizeAfterTheEvent();
    void measurableReportsUnmountOnce();
    void poppinsIsBundled();
    void themeHolderFallsBackToBlue();
    void applicationFollowsTheTheme();

private:
    static void hover(QWidget *widget, bool inside);
    static void clickAt(QWidget *window, QPoint pos);
};

// Like a real click: to the topmost widget under the point, not to the window itself.
void TestDialogComponents::clickAt(QWidget *window, QPoint pos)
{
    QWidget *target = window->childAt(pos);
    target = target ? target : window;
    // The point is given in window coordinates and has to be converted for the child. If no child
    // lies there, the window is its own target and the point stays as it is.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, pos));
}

// Sends the event to this widget alone and synchronously, so its hover state can be checked on the
// next line.
void TestDialogComponents::hover(QWidget *widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), widget->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

// The rows fit a centred body moved 70 left and 110 up, with negative results raised to 0. For
// 1600x1000 and 800x650 that is 400 - 70 = 330 and 175 - 110 = 65. For 1280x800 and 800x610 the
// height gives 95 - 110 = -15, hence 0.
void TestDialogComponents::draggablePlacement_data()
{
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<QSizeF>("body");
    QTest::addColumn<QPointF>("offset");
    QTest::newRow("settings dialog in 1600x1000") << QSizeF(1600, 1000) << QSizeF(800, 650) << QPointF(330, 65);
    QTest::newRow("job manager in 1920x1080") << QSizeF(1920, 1080) << QSizeF(1140, 400) << QPointF(320, 230);
    QTest::newRow("sync editor in 1280x800: the title row stays in the window")
        << QSizeF(1280, 800) << QSizeF(800, 610) << QPointF(170, 0);
    QTest::newRow("larger than the window starts at its top left corner")
        << QSizeF(800, 600) << QSizeF(1140, 400) << QPointF(0, 0);
}

void TestDialogComponents::draggablePlacement()
{
    QFETCH(QSizeF, window);
    QFETCH(QSizeF, body);
    QFETCH(QPointF, offset);
    QCOMPARE(DraggableDialog::initialOffset(window, body.width(), body.height()), offset);
}

void TestDialogComponents::draggableOpensAtItsPlaceAndKeepsTheDraggedOffset()
{
    QWidget window;
    window.resize(1600, 1000);
    window.show();
    auto *body = new QWidget;
    body->setFixedSize(800, 650);
    DialogOverlay *overlay = DraggableDialog::open(&window, body, 800, 650);
    QVERIFY(overlay);
    // The overlay's body is the DraggableDialog, which covers the window; the widget passed in is
    // placed inside it.
    auto *dialog = qobject_cast<DraggableDialog *>(overlay->body());
    QVERIFY(dialog);
    // The starting place may be set only once events have run, so the positions are read after
    // this.
    QTRY_VERIFY(dialog->isInitialized());
    QCOMPARE(dialog->geometry(), window.rect());
    QCOMPARE(body->pos(), QPoint(330, 65));

    QTest::mousePress(dialog, Qt::LeftButton, {}, QPoint(400, 100));
    QTest::mouseMove(dialog, QPoint(350, 50));
    QTest::mouseRelease(dialog, Qt::LeftButton, {}, QPoint(350, 50));
    // The pointer moved by (-50, -50), so (330, 65) becomes (280, 15).
    QCOMPARE(body->pos(), QPoint(280, 15));
    // A press and release with movement between them must not count as a click beside the body.
    QVERIFY(!overlay->isFinished());

    // Dragging is not clamped, and a resized window does not move the body back.
    QTest::mousePress(dialog, Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseMove(dialog, QPoint(0, -200));
    QTest::mouseRelease(dialog, Qt::LeftButton, {}, QPoint(0, -200));
    // The second drag adds (-300, -220) to (280, 15). Both coordinates may go negative, unlike
    // those of the starting place.
    QCOMPARE(body->pos(), QPoint(-20, -205));
    window.resize(1200, 900);
    QCOMPARE(dialog->geometry(), window.rect());
    QCOMPARE(body->pos(), QPoint(-20, -205));
}

namespace
{
// Stored as int in the test table and cast back in the switch.
enum class Gesture { clickInside, clickOutside, escape };
}

// barrierDismissible decides about clicks outside only: Escape closes the dialog in the rows with
// false as well.
void TestDialogComponents::dismissRules_data()
{
    QTest::addColumn<bool>("barrierDismissible");
    QTest::addColumn<bool>("draggable");
    QTest::addColumn<int>("gesture");
    QTest::addColumn<bool>("closes");
    QTest::newRow("click inside keeps it") << true << false << int(Gesture::clickInside) << false;
    QTest::newRow("click outside closes it") << true << false << int(Gesture::clickOutside) << true;
    QTest::newRow("escape closes it") << true << false << int(Gesture::escape) << true;
    QTest::newRow("not dismissible: click outside keeps it") << false << false << int(Gesture::clickOutside) << false;
    QTest::newRow("not dismissible: escape still closes it") << false << false << int(Gesture::escape) << true;
    QTest::newRow("draggable: click on the body keeps it") << true << true << int(Gesture::clickInside) << false;
    QTest::newRow("draggable: click beside the body closes it") << true << true << int(Gesture::clickOutside) << true;
    QTest::newRow("draggable: escape closes it") << true << true << int(Gesture::escape) << true;
}

void TestDialogComponents::dismissRules()
{
    QFETCH(bool, barrierDismissible);
    QFETCH(bool, draggable);
    QFETCH(int, gesture);
    QFETCH(bool, closes);

    QWidget window;
    window.resize(1000, 800);
    auto *underneath = new QPushButton(QStringLiteral("under"), &window);
    // Covers (20, 20), the point of the outside click, so a click that got through the shade would
    // be counted.
    underneath->setGeometry(0, 0, 100, 40);
    QSignalSpy underneathClicked(underneath, &QPushButton::clicked);
    window.show();

    auto *body = new QLabel(QStringLiteral("body"));
    body->setFixedSize(300, 200);
    // A DraggableDialog places its body itself and therefore gets the fill placement below; a
    // plain body is centred by the overlay.
    QWidget *content = draggable ? static_cast<QWidget *>(new DraggableDialog(body, 300, 200)) : body;
    DialogOverlay *overlay = DialogOverlay::open(&window, content,
        { .barrierDismissible = barrierDismissible,
            .dismissResult = QStringLiteral("dismissed"),
            .placement = draggable ? DialogOverlay::Placement::fill : DialogOverlay::Placement::centered });
    QPointer<DialogOverlay> alive = overlay;
    QSignalSpy finished(overlay, &DialogOverlay::finished);
    // Lets the body reach its place before its centre is read. Centred, it spans x 350 to 650 and
    // y 300 to 500, so (20, 20) lies outside.
    QApplication::processEvents();

    const QPoint inside = body->mapTo(&window, body->rect().center());
    switch (Gesture(gesture)) {
    case Gesture::clickInside: clickAt(&window, inside); break;
    case Gesture::clickOutside: clickAt(&window, QPoint(20, 20)); break;
    case Gesture::escape:
        // A label takes no keyboard focus by default, so there may be no focus widget and the
        // overlay gets the key itself.
        QTest::keyClick(overlay->focusWidget() ? overlay->focusWidget() : overlay, Qt::Key_Escape);
        break;
    }
    // No events are processed in between, so the signal has to be emitted during the click or key
    // press itself. Deletion may come later and is polled for.
    QCOMPARE(finished.count(), closes ? 1 : 0);
    if (closes) {
        QCOMPARE(finished.first().first().toString(), QStringLiteral("dismissed"));
        QTRY_VERIFY(!alive);
    }
    // The shade swallows the click: the widget under it never sees it.
    QCOMPARE(underneathClicked.count(), 0);
    // Deletes an overlay that stayed open, while its window still exists. After a close the
    // pointer is null and this does nothing.
    delete alive;
}

void TestDialogComponents::tabStaysInsideAndFocusComesBack()
{
    QWidget window;
    window.resize(800, 600);
    auto *underneath = new QPushButton(QStringLiteral("under"), &window);
    window.show();
    QApplication::setActiveWindow(&window);
    underneath->setFocus();
    // The button must really have the focus before the overlay opens, or there would be nothing to
    // give back at the end.
    QTRY_COMPARE(QApplication::focusWidget(), underneath);

    auto *body = new QWidget;
    auto *first = new QPushButton(QStringLiteral("first"), body);
    auto *second = new QPushButton(QStringLiteral("second"), body);
    second->move(0, 40);
    body->setFixedSize(200, 100);
    DialogOverlay *overlay = DialogOverlay::open(&window, body);
    QCOMPARE(QApplication::focusWidget(), first);
    // Three presses starting from the first button: on to the second, round to the first and on
    // again. A leak to the window's button would show at the wrap.
    for (QWidget *expected :
        { static_cast<QWidget *>(second), static_cast<QWidget *>(first), static_cast<QWidget *>(second) }) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
    // Keys typed in the dialog do not reach the window's widgets.
    QSignalSpy underneathClicked(underneath, &QPushButton::clicked);
    // Space would click the button underneath if it still had the focus; here it goes to the
    // second button of the dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(underneathClicked.count(), 0);
    overlay->dismiss();
    // Compared without polling: dismiss() has to return the focus before it returns.
    QCOMPARE(QApplication::focusWidget(), underneath);
}

void TestDialogComponents::resultOfADialogClosedBeforeItIsAwaited()
{
    QWidget window;
    window.show();
    QPointer<DialogOverlay> overlay = DialogOverlay::open(&window, new QLabel(QStringLiteral("x")));
    // Nobody awaits the result yet, so the overlay has to keep the value for the later call.
    overlay->finish(QStringLiteral("chosen"));
    // waitFor() runs an event loop until the task is done, so a lost result would hang here
    // instead of failing a comparison.
    QCOMPARE(QCoro::waitFor(DialogOverlay::result(overlay)).toString(), QStringLiteral("chosen"));
}

// The neighbours of the selected tab round the bottom corner that faces it: tab 0 the right one,
// tab 2 the left one. Tab 3 touches no selected tab and is the one with a separator.
void TestDialogComponents::tabShapesInAStripOfFour_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("bottomLeft");
    QTest::addColumn<bool>("bottomRight");
    QTest::addColumn<bool>("separator");
    // The second tab (index 1) is selected.
    QTest::newRow("first: rounded bottom-right, never a separator") << 0 << false << true << false;
    QTest::newRow("second (selected): square, no separator") << 1 << false << false << false;
    QTest::newRow("third: rounded bottom-left, no separator") << 2 << true << false << false;
    QTest::newRow("fourth: square, separator") << 3 << false << false << true;
}

void TestDialogComponents::tabShapesInAStripOfFour()
{
    QFETCH(int, index);
    QFETCH(bool, bottomLeft);
    QFETCH(bool, bottomRight);
    QFETCH(bool, separator);
    // The arguments after the text are the tab's own index, the selected index and whether this
    // tab is the selected one; the first two decide which corner is rounded.
    const CustomTabItem tab(QStringLiteral("tab"), index, 1, index == 1, false, {}, {}, 120);
    QCOMPARE(tab.shape(), (CustomTabItem::Shape { bottomLeft, bottomRight, separator }));
}

void TestDialogComponents::tabWithNegativeWidthIsEmpty()
{
    // A close button is requested here as well, but a negative width wins: no size and no button.
    CustomTabItem tab(QStringLiteral("gone"), 0, 0, true, true, {}, {}, -1);
    QCOMPARE(tab.sizeHint(), QSize(0, 0));
    QCOMPARE(tab.size(), QSize(0, 0));
    QVERIFY(!tab.closeButton());
    tab.show();
    // Grabbing must get through with nothing to paint. A null pixmap is accepted because the
    // widget is empty.
    QVERIFY(!tab.grab().isNull() || tab.size().isEmpty());
}

void TestDialogComponents::tabTapAndClose()
{
    int taps = 0, closes = 0;
    CustomTabItem tab(
        QStringLiteral("remote"), 2, 0, false, true, [&] { ++taps; }, [&] { ++closes; }, 150);
    tab.show();
    QTest::mouseClick(&tab, Qt::LeftButton, {}, QPoint(20, 10));
    QVERIFY(tab.closeButton());
    QTest::mouseClick(tab.closeButton(), Qt::LeftButton);
    // One tap after two clicks: pressing the close button must not also count as a tap on the tab.
    QCOMPARE(taps, 1);
    QCOMPARE(closes, 1);
    QVERIFY(!CustomTabItem(QStringLiteral("x"), 0, 0, true, false, {}, {}, 100).closeButton());
}

void TestDialogComponents::filledButtonWithoutActionIsDisabled()
{
    int pressed = 0;
    CustomFilledButton enabled([&] { ++pressed; }, std::nullopt, QStringLiteral("Save"));
    // An empty function as the action is what disables the button; the label is the same as above.
    CustomFilledButton disabled({}, std::nullopt, QStringLiteral("Save"));
    QTest::mouseClick(&enabled, Qt::LeftButton);
    QCOMPARE(pressed, 1);
    QVERIFY(!disabled.isEnabled());
    QCOMPARE(enabled.text(), QStringLiteral("Save"));
}

void TestDialogComponents::iconTextButtonShowsItsLabelWhileHovered()
{
    int pressed = 0;
    CustomIconTextButton button(QIcon(), QStringLiteral("Add destination"), [&] { ++pressed; });
    button.show();
    // Checked at rest and again while hovered: swapping icon and label must not change the height,
    // or the neighbours would jump.
    QCOMPARE(button.height(), CustomIconTextButton::kHeight);
    QVERIFY(button.iconButton()->isVisible());
    QVERIFY(!button.labelButton()->isVisible());

    hover(&button, true);
    QVERIFY(button.isHovered());
    QVERIFY(button.labelButton()->isVisible());
    QCOMPARE(button.labelButton()->text(), QStringLiteral("Add destination"));
    QCOMPARE(button.height(), CustomIconTextButton::kHeight);
    QTest::mouseClick(button.labelButton(), Qt::LeftButton);

    hover(&button, false);
    QVERIFY(!button.isHovered());
    QVERIFY(button.iconButton()->isVisible());
    QTest::mouseClick(button.iconButton(), Qt::LeftButton);
    // One press came from the label and one from the icon, so both run the same action.
    QCOMPARE(pressed, 2);
}

// The label depends on the selection alone, while hovering changes the background of unselected
// items. "tint" is no theme role: it marks the translucent surface colour, which the test checks
// separately.
void TestDialogComponents::menuItemColours_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("label");
    QTest::newRow("selected") << true << false << "surface"
                              << "primary";
    QTest::newRow("selected and hovered") << true << true << "surface"
                                          << "primary";
    QTest::newRow("resting") << false << false << "primary"
                             << "onPrimary";
    QTest::newRow("hovered") << false << true << "tint"
                             << "onPrimary";
}

void TestDialogComponents::menuItemColours()
{
    QFETCH(bool, selected);
    QFETCH(bool, hovered);
    QFETCH(QString, background);
    QFETCH(QString, label);
    const AppColorScheme &c = appThemeProvider().value().colors();
    const QMap<QString, QColor> roles { { "surface", c.surface }, { "primary", c.primary },
        { "onPrimary", c.onPrimary } };

    int taps = 0;
    CustomMenuItem item(
        QStringLiteral("Remote"), selected, [&] { ++taps; }, 120);
    item.show();
    QCOMPARE(item.width(), 120);
    // For the resting rows this sends a leave without an earlier enter, which must change nothing.
    hover(&item, hovered);
    QCOMPARE(item.isHovered(), hovered);
    if (background == QLatin1String("tint")) {
        // rgb() leaves out the alpha, so the colour is compared here and the transparency on the
        // next line.
        QCOMPARE(item.backgroundColor().rgb(), c.surface.rgb());
        QVERIFY(item.backgroundColor().alpha() < 255);
    } else {
        QCOMPARE(item.backgroundColor(), roles[background]);
    }
    // The label reads on its ground: the theme's colour made legible, never the bare role.
    const QMap<QString, QColor> labels { { "primary", legibleOn(c.surface, c.primary) },
        { "onPrimary", c.textOnPrimary } };
    QCOMPARE(item.labelColor(), labels[label]);
    // The ground is the resting one even while hovered: surface for a selected item, primary for
    // the others.
    QVERIFY(contrastRatio(item.labelColor(), selected ? c.surface : c.primary) >= kMinimumContrast);
    // Back to the resting look once the pointer leaves.
    hover(&item, false);
    QCOMPARE(item.backgroundColor(), selected ? c.surface : c.primary);
    QTest::mouseClick(&item, Qt::LeftButton);
    QCOMPARE(taps, 1);
}

void TestDialogComponents::measurableReportsEachDistinctSizeAfterTheEvent()
{
    QList<QSize> reports;
    auto *child = new QWidget;
    QWidget host;
    // Parented to the host before anything is shown, so the first report is for the size set next,
    // not for a default one.
    auto *measured = new MeasurableWidget([&](QSize size) { reports.append(size); }, {}, child, &host);
    measured->resize(100, 40);
    host.show();
    QVERIFY(reports.isEmpty()); // never from inside the layout
    QTRY_COMPARE(reports, (QList<QSize> { { 100, 40 } }));

    measured->resize(100, 40);
    measured->resize(120, 40);
    // The resize has happened but no events have run since, so the second report must still be
    // pending. Repeating 100x40 before it adds no report of its own.
    QVERIFY(reports.size() == 1);
    QTRY_COMPARE(reports, (QList<QSize> { { 100, 40 }, { 120, 40 } }));
    measured->resize(120, 40);
    // An unchanged size should report nothing, so the test waits a moment instead of polling.
    QTest::qWait(20);
    QCOMPARE(reports.size(), 2);
}

void TestDialogComponents::measurableReportsUnmountOnce()
{
    int first = 0, replaced = 0;
    QWidget host;
    auto *measured = new MeasurableWidget(
        {}, [&] { ++first; }, new QWidget, &host);
    measured->setOnUnmount([&] { ++replaced; });
    // Taking the widget out of its parent and then deleting it are two chances to report; the
    // callback may run once for both.
    measured->setParent(nullptr);
    delete measured;
    // The callback from the constructor was replaced before the unmount and must not run.
    QCOMPARE(first, 0);
    QCOMPARE(replaced, 1);
}

void TestDialogComponents::poppinsIsBundled()
{
    QVERIFY(loadApplicationFonts().contains(QStringLiteral("Poppins")));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Poppins")));
    // The language picks the second family, after Poppins: ja gives JP and zh_TW gives TC. A
    // language without an entry of its own here, such as de, gives SC.
    const QStringList families = applicationFontFamilies(QStringLiteral("ja"));
    QCOMPARE(families.first(), QStringLiteral("Poppins"));
    QCOMPARE(families.at(1), QStringLiteral("Noto Sans CJK JP"));
    QCOMPARE(applicationFontFamilies(QStringLiteral("zh_TW")).at(1), QStringLiteral("Noto Sans CJK TC"));
    QCOMPARE(applicationFontFamilies(QStringLiteral("de")).at(1), QStringLiteral("Noto Sans CJK SC"));
}

void TestDialogComponents::themeHolderFallsBackToBlue()
{
    // A notifier of its own, so the signal counts are not disturbed by the application's theme.
    AppThemeNotifier theme;
    QSignalSpy changed(&theme, &AppThemeNotifier::changed);
    theme.setTheme(0xFF4CAF50, ThemeMode::dark);
    QCOMPARE(theme.value().colors().primary.rgba(), 0xFF388E3Cu);
    // The light scheme keeps its own primary colour while the dark one is in force.
    QCOMPARE(theme.value().light.primary.rgba(), 0xFF4CAF50u);
    theme.setTheme(0xFF4CAF50, ThemeMode::dark);
    // Setting the same colour and mode again must not signal.
    QCOMPARE(changed.count(), 1);
    // No theme has this colour, so blue takes its place. The mode is system, which makes the
    // brightness set below count.
    theme.setTheme(0xFF000001, ThemeMode::system);
    QCOMPARE(theme.value().colors().primary.rgba(), 0xFF42A5F5u);
    theme.setPlatformBrightness(Brightness::dark);
    QVERIFY(theme.value().isDark());
    // One signal for the first theme, one for the fallback and one for the brightness; the
    // repeated call added none.
    QCOMPARE(changed.count(), 3);
}

void TestDialogComponents::applicationFollowsTheTheme()
{
    installApplicationTheme(QStringLiteral("ko"));
    // Compares the first two families only, so more may follow them.
    QCOMPARE(QApplication::font().families().mid(0, 2),
        (QStringList { QStringLiteral("Poppins"), QStringLiteral("Noto Sans CJK KR") }));
    appThemeProvider().setTheme(0xFF4CAF50, ThemeMode::dark);
    // Polled because the palette may follow the theme later; once the window colour is there, the
    // highlight colour of the same palette can be read directly.
    QTRY_COMPARE(QApplication::palette().color(QPalette::Window).rgba(), 0xFF121212u);
    QCOMPARE(QApplication::palette().color(QPalette::Highlight).rgba(), 0xFF388E3Cu);
    appThemeProvider().setTheme(0xFF4CAF50, ThemeMode::light);
    QTRY_COMPARE(QApplication::palette().color(QPalette::Window).rgba(), 0xFFFFFFFFu);
    QCOMPARE(QApplication::palette().color(QPalette::Highlight).rgba(), 0xFF4CAF50u);
    // The theme provider belongs to the whole application, so a known theme is put back.
    appThemeProvider().setTheme(ThemeColorScheme::kBlue, ThemeMode::system);
}

QTEST_MAIN(TestDialogComponents)
#include "tst_dialog_components.moc"
