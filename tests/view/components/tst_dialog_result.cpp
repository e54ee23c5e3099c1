// ctest-labels: gui
#include "view/components/dialog_overlay.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <QCoroTask>

// An awaited dialog result arrives however the events around it are processed.
class TestDialogResult : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void resultSurvivesAFlushOfDeferredDeletes();
};

void TestDialogResult::resultSurvivesAFlushOfDeferredDeletes()
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    QPointer<DialogOverlay> overlay = DialogOverlay::open(&window, new QLabel(QStringLiteral("body")));
    QVERIFY(overlay);
    std::optional<QVariant> answer;
    auto waiter = [](QPointer<DialogOverlay> overlay, std::optional<QVariant> *answer) -> QCoro::Task<> {
        *answer = co_await DialogOverlay::result(overlay);
    }(overlay, &answer);
    overlay->finish(QStringLiteral("chosen"));
    // What QTest::qWait(0) does: one pass over the posted events, then every deferred delete.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(answer->toString(), QStringLiteral("chosen"));
}

QTEST_MAIN(TestDialogResult)
#include "tst_dialog_result.moc"
