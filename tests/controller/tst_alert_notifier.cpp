/*
 * Checks the holder of the current alert, a text plus a flag: it starts empty, a newer alert
 * replaces the older one, and clearing restores the empty state.
 */
#include "controller/provider/alert_notifier.h"

#include <QSignalSpy>
#include <QTest>

class TestAlertNotifier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsWithNoNotice();
    void showThenClear();
    void secondNoticeReplacesTheFirst();
    void oneProcessWideHolder();
};

void TestAlertNotifier::startsWithNoNotice()
{
    QCOMPARE(AlertNotifier().value(), (AlertState { "", false }));
}

void TestAlertNotifier::showThenClear()
{
    AlertNotifier alert;
    QSignalSpy changed(&alert, &AlertNotifier::changed);
    // The terminal colour codes must come back unchanged, so the text is held raw.
    alert.showAlert(QStringLiteral("Error: \x1b[31mboom\x1b[0m"));
    QCOMPARE(alert.value(), (AlertState { "Error: \x1b[31mboom\x1b[0m", true }));
    alert.clearAlert();
    QCOMPARE(alert.value(), (AlertState { "", false }));
    // One signal for showing, one for clearing.
    QCOMPARE(changed.count(), 2);
}

void TestAlertNotifier::secondNoticeReplacesTheFirst()
{
    AlertNotifier alert;
    alert.showAlert(QStringLiteral("first"));
    alert.showAlert(QStringLiteral("second"));
    QCOMPARE(alert.value(), (AlertState { "second", true }));
}

void TestAlertNotifier::oneProcessWideHolder()
{
    // Comparing addresses proves one shared object, not two equal ones.
    QCOMPARE(&globalAlertProvider(), &globalAlertProvider());
}

QTEST_GUILESS_MAIN(TestAlertNotifier)
#include "tst_alert_notifier.moc"
