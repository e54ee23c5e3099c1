// How a job the engine no longer knows is judged from its group's statistics and finished
// transfers, and how that shows in the Completed table. The answers the real engine gives
// for such jobs are in the watcher's engine test; these are the mixes it can't give quickly.
#include "controller/provider/job_group_registry.h"
#include "model/forgotten_job.h"
#include "model/transferred_job_content.h"

#include <QTest>

#include <QCoroTask>

using Kind = ForgottenJobOutcome::Kind;
// Checks the verdict and its display separately. judged() passes statistics made by settled() and
// transfers made by transfer() to judgeForgottenJob and compares the kind and the error text.
// finalStatusAndCompletedRow() starts from an outcome written by hand, turns it into a status,
// stores that in a registered group's info and reads back the row built from it. Each _data() slot
// fills the table for the slot of the same name, and the declarations here let these types be
// table columns.
Q_DECLARE_METATYPE(StatsItem)
Q_DECLARE_METATYPE(QList<TransferredItem>)
Q_DECLARE_METATYPE(ForgottenJobOutcome::Kind)

namespace
{

// The groups these cases register, as the watcher keeps them.
JobGroupRegistry &groups()
{
    // Created on first use and kept for the whole run. All rows of finalStatusAndCompletedRow()
    // use job 41 in it, so each row sets both finalStatus and outcomeUnknown again.
    static JobGroupRegistry registry;
    return registry;
}

// What 1.60 answers for a group that moved `transfers` files: every counter present.
StatsItem settled(qint64 transfers, qint64 checks = 0)
{
    StatsItem s;
    // 100 bytes a file matches the size in transfer(). Done and total counters are equal, so
    // settled(3) gives 300 of 300 bytes and 3 of 3 transfers; the cases below change one field to
    // upset that.
    s.bytes = transfers * 100;
    s.checks = checks;
    s.totalChecks = checks;
    s.deletedDirs = 0;
    s.deletes = 0;
    s.errors = 0;
    s.fatalError = false;
    s.renames = 0;
    s.retryError = false;
    s.totalBytes = transfers * 100;
    s.transfers = transfers;
    s.totalTransfers = transfers;
    return s;
}

TransferredItem transfer(const QString &error)
{
    TransferredItem item;
    item.name = QStringLiteral("a.bin");
    item.error = error;
    // Size and bytes are equal even for a transfer with an error, so only the error text sets a
    // failed one apart.
    item.size = 100;
    item.bytes = 100;
    return item;
}

} // namespace

class TestForgottenJob : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void judged_data();
    void judged();
    void finalStatusAndCompletedRow_data();
    void finalStatusAndCompletedRow();
};

void TestForgottenJob::judged_data()
{
    QTest::addColumn<StatsItem>("stats");
    QTest::addColumn<QList<TransferredItem>>("items");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("error");

    StatsItem inFlight = settled(1);
    // One of two transfers is done, so the job was still under way at the last count.
    inFlight.totalTransfers = 2;
    StatsItem stillMoving = settled(1);
    // The counters all look finished here; the single entry in the moving list is what must
    // prevent a verdict.
    stillMoving.transferring = QList<TransferringItem> { TransferringItem {} };
    StatsItem counted = settled(3);
    counted.errors = 2;
    StatsItem retrying = settled(1);
    retrying.retryError = true;
    StatsItem deleted = settled(0);
    // No transfers and no checks, but four deletes show that the group did work. Without them this
    // would equal the "nothing counted" case.
    deleted.deletes = 4;

    QTest::newRow("one clean transfer") << settled(1) << QList { transfer(QString()) } << Kind::succeeded << QString();
    QTest::newRow("transfers pruned from the list")
        << settled(500) << QList<TransferredItem> {} << Kind::succeeded << QString();
    QTest::newRow("a sync that only checked")
        << settled(0, 40) << QList<TransferredItem> {} << Kind::succeeded << QString();
    QTest::newRow("a sync that only deleted") << deleted << QList<TransferredItem> {} << Kind::succeeded << QString();
    // The error counter is 0 here, so the failure has to be found in the list, and the listed text
    // becomes the job's error.
    QTest::newRow("a failed transfer among clean ones")
        << settled(2) << QList { transfer(QString()), transfer(QStringLiteral("disk full")) } << Kind::failed
        << QStringLiteral("disk full");
    // With no listed text to show, the message is built from the counter: errors = 2 gives "2
    // errors while the job ran".
    QTest::newRow("errors counted, none listed")
        << counted << QList<TransferredItem> {} << Kind::failed << QStringLiteral("2 errors while the job ran");
    QTest::newRow("a transfer not finished") << inFlight << QList { transfer(QString()) } << Kind::unknown << QString();
    QTest::newRow("a file still moving") << stillMoving << QList { transfer(QString()) } << Kind::unknown << QString();
    QTest::newRow("a retry pending") << retrying << QList<TransferredItem> {} << Kind::unknown << QString();
    // A restarted engine, a new folder, a start that failed: nothing was ever counted.
    QTest::newRow("nothing counted") << settled(0) << QList<TransferredItem> {} << Kind::unknown << QString();
}

void TestForgottenJob::judged()
{
    QFETCH(StatsItem, stats);
    QFETCH(QList<TransferredItem>, items);
    QFETCH(Kind, kind);
    QFETCH(QString, error);
    const ForgottenJobOutcome outcome = judgeForgottenJob(stats, items);
    QCOMPARE(outcome.kind, kind);
    // The error column is left empty in the unknown rows and is not compared; the verdict must
    // bring its own explanation.
    if (kind == Kind::unknown)
        QVERIFY(outcome.error.startsWith(QStringLiteral("Outcome unknown")));
    else
        QCOMPARE(outcome.error, error);
}

void TestForgottenJob::finalStatusAndCompletedRow_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<std::optional<bool>>("success");
    QTest::addColumn<QString>("statusText");

    QTest::newRow("succeeded") << Kind::succeeded << std::optional<bool>(true) << QStringLiteral("Success");
    QTest::newRow("failed") << Kind::failed << std::optional<bool>(false) << QStringLiteral("Error");
    // The empty optional is a third state: neither true nor false may be reported when the outcome
    // is not known.
    QTest::newRow("unknown") << Kind::unknown << std::optional<bool>() << QStringLiteral("Unknown");
}

void TestForgottenJob::finalStatusAndCompletedRow()
{
    QFETCH(Kind, kind);
    QFETCH(std::optional<bool>, success);
    QFETCH(QString, statusText);

    // The last answer the engine gave while the job ran.
    JobStatus last;
    last.id = 41;
    // An answer from the middle of a run: both flags are false, and the final status must replace
    // them instead of copying them.
    last.finished = false;
    last.success = false;
    last.startTime = QStringLiteral("2026-12-16T09:17:03.507905577Z");
    last.endTime = QStringLiteral("0001-01-01T00:00:00Z");
    last.group = QStringLiteral("job/41");
    const ForgottenJobOutcome outcome { kind, kind == Kind::succeeded ? QString() : QStringLiteral("why") };
    const JobStatus status = forgottenJobStatus(41, last, outcome);
    QCOMPARE(status.id, qint64(41));
    QCOMPARE(status.finished, std::optional<bool>(true));
    QCOMPARE(status.success, success);
    QCOMPARE(status.startTime, last.startTime);
    QCOMPARE(status.group, last.group);
    // Start time and group are carried over from the last answer, but its year 0001 end time is
    // not: the field comes out empty.
    QCOMPARE(status.endTime, std::optional<QString>());

    // Waiting makes sure the group is registered before its info is asked for on the next
    // statement.
    QCoro::waitFor(
        groups().addJobGroupInfo({ .groupName = jobGroupName(41), .startTime = QDateTime::currentDateTime() }));
    const JobGroupInfoPtr info = groups().getJobGroupInfo(jobGroupName(41));
    // Set through the shared pointer, which the entry below also holds, so the row is built from
    // these values.
    info->finalStatus = status;
    info->outcomeUnknown = kind == Kind::unknown;
    QCOMPARE(info->finishedWithSuccess(), kind == Kind::succeeded);
    TransferredJob entry;
    entry.jobId = 41;
    entry.jobGroupInfo = info;
    const QList<TransferredJobContent> rows = buildCompletedRows(entry);
    // Checked before first(), which needs a list that is not empty; a failed QCOMPARE leaves the
    // test here.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().statusText(), statusText);
    // A succeeded outcome was given no text, so there is a tooltip to compare only for the other
    // two kinds.
    if (kind != Kind::succeeded)
        QCOMPARE(rows.first().statusToolTip(), QStringLiteral("why"));
}

QTEST_GUILESS_MAIN(TestForgottenJob)
#include "tst_forgotten_job.moc"
