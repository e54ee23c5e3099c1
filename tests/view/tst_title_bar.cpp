// ctest-labels: gui
#include "global.h"
#include "l10n/localization_notifier.h"
#include "model/preferences.h"
#include "tarnwick.h"
#include "view/frameless_resizer.h"
#include "view/title_bar.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Checks the title bar alone, inside the application's window and inside a plain widget, and the
// edge lookup used for resizing a frameless window. Button clicks and double clicks are sent as
// real mouse events, and their effect is read from the window that holds the bar. Closing goes
// through a handler set on the window, whereas maximising works in any top-level widget. The edge
// lookup is a pure function of position and size and needs no window.
class TestTitleBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void mainWindowMark_data();
    void mainWindowMark();
    void closeGoesToTheWindowsCloseHandler();
    void maximiseButtonAndDoubleClickToggle();
    void resizeEdges_data();
    void resizeEdges();

private:
    QTemporaryDir m_dir;
};

void TestTitleBar::initTestCase()
{
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
}

void TestTitleBar::mainWindowMark_data()
{
    QTest::addColumn<int>("windowId");
    QTest::addColumn<bool>("marked");
    QTest::newRow("main window") << 0 << true;
    QTest::newRow("client window") << 2 << false;
}

void TestTitleBar::mainWindowMark()
{
    QFETCH(int, windowId);
    QFETCH(bool, marked);
    TitleBar bar(windowId == 0);
    QCOMPARE(bar.height(), TitleBar::kHeight);
    QCOMPARE(bar.titleLabel()->text(), QStringLiteral("Tarnwick"));
    // The mark is a pointer that is null in client windows, so its tooltip may be read only when
    // the row expects a mark.
    QCOMPARE(bool(bar.mainWindowMark()), marked);
    if (marked)
        QCOMPARE(bar.mainWindowMark()->toolTip(), localizationProvider().value()->mainWindow());
}

void TestTitleBar::closeGoesToTheWindowsCloseHandler()
{
    Global::windowId = 0;
    TarnwickWindow window;
    int closes = 0;
    window.setCloseHandler([&closes] { ++closes; });
    auto *bar = new TitleBar(true);
    window.setPage(bar);
    window.show();
    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    QCOMPARE(closes, 1);
    // The handler decides; the window itself stays.
    QVERIFY(window.isVisible());
}

void TestTitleBar::maximiseButtonAndDoubleClickToggle()
{
    // A plain QWidget is enough here: the bar acts on whatever window it is placed in.
    QWidget window;
    auto *bar = new TitleBar(true, &window);
    bar->resize(800, TitleBar::kHeight);
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
    // The window system changes the state asynchronously; the next click has to wait for it, or it
    // would toggle from the old state.
    QTRY_VERIFY(window.isMaximized());
    QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
    QTRY_VERIFY(!window.isMaximized());
    // The middle of the bar, away from its buttons, so that the bar itself receives the double
    // click.
    const QPoint empty(bar->width() / 2, TitleBar::kHeight / 2);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, empty);
    QTRY_VERIFY(window.isMaximized());
    QTest::mouseDClick(bar, Qt::LeftButton, {}, empty);
    QTRY_VERIFY(!window.isMaximized());
}

void TestTitleBar::resizeEdges_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("edges");
    QTest::newRow("inside") << QPoint(400, 300) << 0;
    QTest::newRow("left") << QPoint(2, 300) << int(Qt::LeftEdge);
    // The window is 800x600, so its last pixels are 799 and 599; 797 is three pixels from the
    // right end and still counts as the edge.
    QTest::newRow("right") << QPoint(797, 300) << int(Qt::RightEdge);
    QTest::newRow("top") << QPoint(400, 0) << int(Qt::TopEdge);
    QTest::newRow("bottom") << QPoint(400, 599) << int(Qt::BottomEdge);
    QTest::newRow("top left corner") << QPoint(1, 1) << int(Qt::TopEdge | Qt::LeftEdge);
    QTest::newRow("bottom right corner") << QPoint(799, 599) << int(Qt::BottomEdge | Qt::RightEdge);
    // The border is half-open: x = 2 is the left edge, x = kBorder already belongs to the inside.
    QTest::newRow("just past the border") << QPoint(FramelessResizer::kBorder, 300) << 0;
}

void TestTitleBar::resizeEdges()
{
    QFETCH(QPoint, position);
    QFETCH(int, edges);
    QCOMPARE(int(FramelessResizer::edgesAt(position, QSize(800, 600))), edges);
}

QTEST_MAIN(TestTitleBar)
#include "tst_title_bar.moc"
