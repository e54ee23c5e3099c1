// ctest-labels: gui
// The quit's question comes up in front, wherever the main window was: hidden in the tray,
// minimised, or behind another window that holds the user's focus.
#include "l10n/localization_notifier.h"
#include "view/components/dialog_overlay.h"
#include "view/window_lifecycle.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <QCoroTask>

// Puts the main window into each unfavourable state, asks the quit question and expects the window
// to be visible, active and showing exactly one dialog. The question runs as a coroutine: it is
// started first, answered by a click while it is pending, and only then awaited for its result.
class TestWindowLifecycle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void quitQuestionComesToTheFront_data();
    void quitQuestionComesToTheFront();
};

void TestWindowLifecycle::quitQuestionComesToTheFront_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("behind another window") << "behind";
    QTest::newRow("minimised") << "minimised";
    QTest::newRow("hidden in the tray") << "hidden";
}

void TestWindowLifecycle::quitQuestionComesToTheFront()
{
    QFETCH(QString, where);
    QWidget main;
    main.resize(800, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // confirmQuit() is given only a message, so the window to raise has to be registered
    // beforehand.
    setScaffoldWindow(&main);
    QWidget other;
    other.resize(400, 300);
    other.show();
    other.activateWindow();
    // The other window must really hold the focus first, or the main window could be active
    // without having been brought forward.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    if (where == QLatin1String("minimised"))
        main.showMinimized();
    else if (where == QLatin1String("hidden"))
        main.hide();

    const QString message = localizationProvider().value()->confirmQuitAppAndCancelAllActiveTransfers();
    // A QCoro task starts running at the call and stops at its first wait, so the dialog can open
    // before anyone awaits the result.
    QCoro::Task<bool> asked = windowLifecycle::confirmQuit(message);
    QTRY_VERIFY(main.isVisible());
    QVERIFY(!main.isMinimized());
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QCOMPARE(QApplication::activeWindow(), &main);
    const QList<DialogOverlay *> open = DialogOverlay::openOn(&main);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first()->findChild<QLabel *>(QStringLiteral("confirmMessage"))->text(), message);
    QTest::mouseClick(open.first()->findChild<QPushButton *>(QStringLiteral("proceedButton")), Qt::LeftButton);
    QVERIFY(QCoro::waitFor(std::move(asked)));
    // The registered window is a local of this test and must not stay registered after it is
    // destroyed.
    setScaffoldWindow(nullptr);
}

QTEST_MAIN(TestWindowLifecycle)
#include "tst_window_lifecycle.moc"
