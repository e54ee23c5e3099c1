// ctest-labels: gui
#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "view/components/dialog_overlay.h"
#include "view/log_viewer.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// Checks that a log viewer shows what the application's logger holds and keeps up with it. Entries
// go in through the appLog functions, the logger keeps a bounded history, and a viewer built on
// that logger offers it as a list model whose rows the tests read. New entries reach an open
// viewer only as events are processed, so those checks wait. The logger is shared by all tests,
// and its history is cleared before each one. The last test opens the viewer inside its dialog and
// closes it again.
class TestLogViewer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { appLogger().clearHistory(); }
    void listsTheLoggersEntries();
    void followsNewEntriesAndKeepsTheNewest1000();
    void levelColours_data();
    void levelColours();
    void entriesAreNotMarkup();
    void logViewDialog();
};

void TestLogViewer::listsTheLoggersEntries()
{
    // Logged before the viewer exists, so the rows can only come from the logger's history.
    appLogInfo(QStringLiteral("engine started"));
    appLogError(QStringLiteral("Failed to list. Status Code: 500"));
    LogViewer viewer(appLogger());
    QCOMPARE(viewer.model()->rowCount(), 2);
    const QString first = viewer.model()->index(0).data().toString();
    // The time of day differs on each run, so only its shape is matched; level, separators and
    // message must match exactly.
    QVERIFY2(
        QRegularExpression(QStringLiteral(R"(^\[info\] \| \d\d:\d\d:\d\d \| engine started$)")).match(first).hasMatch(),
        qPrintable(first));
    QVERIFY(viewer.model()->index(1).data().toString().endsWith(QStringLiteral("Failed to list. Status Code: 500")));
    QCOMPARE(viewer.view()->model(), viewer.model());
}

void TestLogViewer::followsNewEntriesAndKeepsTheNewest1000()
{
    LogViewer viewer(appLogger());
    QSignalSpy inserted(viewer.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(viewer.model(), &QAbstractItemModel::rowsRemoved);
    for (int i = 0; i < AppLogger::kHistorySize - 2; ++i)
        appLogDebug(QStringLiteral("line %1").arg(i));
    QTRY_COMPARE(viewer.model()->rowCount(), AppLogger::kHistorySize - 2);
    QCOMPARE(inserted.count(), 1); // one batch, not one row at a time
    for (int i = AppLogger::kHistorySize - 2; i < AppLogger::kHistorySize + 5; ++i)
        appLogDebug(QStringLiteral("line %1").arg(i));
    QTRY_COMPARE(inserted.count(), 2);
    // The five surplus rows leave in one removal, as the new ones arrive in one insertion.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(viewer.model()->rowCount(), AppLogger::kHistorySize);
    QVERIFY(viewer.model()->index(0).data().toString().endsWith(QStringLiteral("| line 5")));
    QVERIFY(
        viewer.model()->index(AppLogger::kHistorySize - 1).data().toString().endsWith(QStringLiteral("| line 1004")));
    // More than the whole history in one round: the newest 1000 replace everything.
    for (int i = 0; i < AppLogger::kHistorySize + 1; ++i)
        appLogDebug(QStringLiteral("burst %1").arg(i));
    // The burst runs from 0 to 1000, which is 1001 entries, so "burst 0" is already dropped. The
    // row count stays at 1000 throughout, which is why the wait looks at the text.
    QTRY_VERIFY(viewer.model()->index(0).data().toString().endsWith(QStringLiteral("| burst 1")));
    QCOMPARE(viewer.model()->rowCount(), AppLogger::kHistorySize);
    // A viewer opened now starts from the same history.
    LogViewer later(appLogger());
    QCOMPARE(later.model()->rowCount(), AppLogger::kHistorySize);
    QCOMPARE(later.model()->index(0).data(), viewer.model()->index(0).data());
}

void TestLogViewer::levelColours_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<quint32>("color");
    // Colours are written as alpha, red, green, blue, the layout that QColor::rgba() returns; the
    // leading FF is full opacity.
    QTest::newRow("verbose is yellow") << "verbose" << 0xFFFFEB3Bu;
    QTest::newRow("error is red") << "error" << 0xFFF44336u;
    QTest::newRow("critical is red") << "critical" << 0xFFF44336u;
    QTest::newRow("warning is orange") << "warning" << 0xFFFF9800u;
}

void TestLogViewer::levelColours()
{
    QFETCH(QString, level);
    QFETCH(quint32, color);
    // init() also runs before each data row, so this entry is row 0 of an otherwise empty history.
    appLog(level, QStringLiteral("x"));
    LogViewer viewer(appLogger());
    QCOMPARE(viewer.model()->index(0).data(Qt::ForegroundRole).value<QColor>().rgba(), color);
    QVERIFY(viewer.model()->index(0).data().toString().startsWith("[" + level + "]"));
}

void TestLogViewer::entriesAreNotMarkup()
{
    appLogWarning(QStringLiteral("<b>folder</b> & more"));
    LogViewer viewer(appLogger());
    // The angle brackets and the ampersand must arrive as typed, neither escaped nor stripped.
    QVERIFY(viewer.model()->index(0).data().toString().endsWith(QStringLiteral("<b>folder</b> & more")));
}

void TestLogViewer::logViewDialog()
{
    appLogInfo(QStringLiteral("one"));
    appLog(QStringLiteral("verbose"), QStringLiteral("a verbose line"));
    appLogError(QStringLiteral("Failed to fetch. Status Code: 500"));
    QWidget window;
    // Larger than the 800 by 800 viewer checked below, so the window does not limit its size.
    window.resize(1200, 1000);
    window.show();
    DialogOverlay *overlay = openLogView(&window);
    QVERIFY(overlay);
    const auto texts = localizationProvider().value();
    auto *viewer = overlay->findChild<LogViewer *>();
    QVERIFY(viewer);
    QCOMPARE(viewer->size(), QSize(800, 800));
    QCOMPARE(viewer->model()->rowCount(), 3);
    // Relies on the title being the first label found in the overlay; a label placed before it
    // would break this check.
    QVERIFY(overlay->findChildren<QLabel *>().first()->text() == texts->applicationLog());
    auto *close = overlay->findChild<QPushButton *>(QStringLiteral("closeButton"));
    QCOMPARE(close->text(), texts->close());
    // A picture is saved only when the variable names a directory, so ordinary runs write no file.
    if (const QString dir = qEnvironmentVariable("TARNWICK_GRAB_DIR"); !dir.isEmpty())
        QVERIFY(window.grab().save(dir + QStringLiteral("/log_view.png")));
    // The pointer turns null once the overlay is destroyed, so the wait below proves deletion and
    // not mere hiding.
    QPointer<DialogOverlay> alive = overlay;
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(!alive);
}

QTEST_MAIN(TestLogViewer)
#include "tst_log_viewer.moc"
