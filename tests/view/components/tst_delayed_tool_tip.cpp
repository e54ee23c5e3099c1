// ctest-labels: gui
// The tooltip that waits a full second: on a widget (history tabs, the mount dialog's label) and
// on the rows of an item view (the pickers' folder names).
#include "view/components/delayed_tool_tip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QHoverEvent>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolTip>

namespace
{

// Checks when DelayedToolTip shows, restarts and gives up, using exposed widgets and real waits.
// This helper delivers a hover event synchronously to one widget, so the wait under test starts at
// a known moment and the real cursor plays no part. The tests then read the text and visibility of
// QToolTip: an expected tip is polled for with a timeout, while an expected absence is checked
// after a fixed wait.
void hover(QWidget *widget, QPoint at, QEvent::Type type = QEvent::HoverMove)
{
    QHoverEvent event(type, at, widget->mapToGlobal(QPointF(at)), QPointF(at));
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestDelayedToolTip : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QToolTip is shared by the whole application, so a tip left open would be seen by the next
    // test.
    void cleanup() { QToolTip::hideText(); }
    void showsAfterASecondOfRest();
    void qtsOwnTooltipIsHeldBack();
    void leavingEndsIt();
    void itemViewRowsShowTheirOwnText();
};

void TestDelayedToolTip::showsAfterASecondOfRest()
{
    // The visible text is cut short and the tooltip is whole, so the final comparison can tell
    // them apart.
    QLabel label(QStringLiteral("nas:/backup/ph…"));
    label.setToolTip(QStringLiteral("nas:/backup/photos"));
    label.resize(150, 30);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QCOMPARE(DelayedToolTip::install(&label)->delay(), std::chrono::milliseconds(1000));
    hover(&label, QPoint(5, 5), QEvent::HoverEnter);
    QTest::qWait(600);
    // A move starts the wait again.
    hover(&label, QPoint(8, 5));
    QTest::qWait(600);
    // 1200 ms have passed since the enter event but only 600 since the move, so a wait that had
    // not restarted would show the tip by now. About 400 ms remain, well inside the timeout below.
    QVERIFY(!QToolTip::isVisible() || QToolTip::text() != label.toolTip());
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), label.toolTip(), 1000);
}

void TestDelayedToolTip::qtsOwnTooltipIsHeldBack()
{
    QLabel label(QStringLiteral("Mount to lo…"));
    label.setToolTip(QStringLiteral("Mount to local path"));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    DelayedToolTip::install(&label);
    // What Qt sends after its own shorter wait shows nothing.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    // QWidget's own handling would show the tooltip for this event. No hover was sent, so a
    // visible tip could only come from here.
    QApplication::sendEvent(&label, &help);
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());
}

void TestDelayedToolTip::leavingEndsIt()
{
    QLabel label(QStringLiteral("x"));
    label.setToolTip(QStringLiteral("the whole text"));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    DelayedToolTip *tip = DelayedToolTip::install(&label);
    tip->setDelay(std::chrono::milliseconds(100));
    hover(&label, QPoint(2, 2), QEvent::HoverEnter);
    QTest::qWait(30);
    hover(&label, QPoint(-1, -1), QEvent::HoverLeave);
    // The pointer left after 30 ms of a 100 ms delay; by the check 280 ms have passed, so a timer
    // still running would have fired.
    QTest::qWait(250);
    QVERIFY(!QToolTip::isVisible());
}

void TestDelayedToolTip::itemViewRowsShowTheirOwnText()
{
    QListWidget list;
    list.addItems({ QStringLiteral("holidays in the mountains"), QStringLiteral("2023") });
    list.resize(200, 120);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Installed on the viewport because indexAt() expects viewport coordinates. An empty string
    // stands for no tip at this point.
    DelayedToolTip *tip = DelayedToolTip::install(list.viewport(), [&list](QPoint at) {
        const QModelIndex index = list.indexAt(at);
        return index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    });
    tip->setDelay(std::chrono::milliseconds(200));
    const QPoint second = list.visualItemRect(list.item(1)).center();
    hover(list.viewport(), second, QEvent::HoverEnter);
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QStringLiteral("2023"), 1000);
    // Another row: its own text, after its own wait.
    const QPoint first = list.visualItemRect(list.item(0)).center();
    hover(list.viewport(), first);
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QStringLiteral("holidays in the mountains"), 1000);
    // Below the rows: nothing.
    hover(list.viewport(), QPoint(5, 110));
    // Twice the delay: enough for a wrong tip to appear and for the previous row's tip to go.
    QTest::qWait(400);
    QVERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(TestDelayedToolTip)
#include "tst_delayed_tool_tip.moc"
