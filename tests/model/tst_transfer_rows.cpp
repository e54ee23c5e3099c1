// The transfer monitor's rows and cell texts: what each table shows for the engine's
// statistics and finished transfers, as tables of cases.
#include "controller/job_tab_target.h"
#include "controller/provider/job_group_registry.h"
#include "l10n/app_locale.h"
#include "model/job_state_log_table_model.h"
#include "model/job_stats_item_content.h"
#include "model/job_type_icon.h"
#include "model/transfer_row_texts.h"
#include "model/transferred_job_content.h"

#include <QSet>
#include <QTest>

#include <QCoroTask>

namespace
{

// The groups these cases register, as the watcher keeps them.
JobGroupRegistry &groups()
{
    // Built on first use and kept until the program ends, so groups pile up across the cases; a
    // fresh id for each job keeps them apart.
    static JobGroupRegistry registry;
    return registry;
}

// Raised before use, so the first job gets 900001. It is not reset between cases, as a reused id
// would name a group that an earlier case has already filled.
qint64 nextJobId = 900000;

// Registers a fresh group and returns its job id.
qint64 registerJob(JobGroupType type, const QString &srcRemote, const QString &srcPath, const QString &dstRemote,
    const QString &dstPath, bool visible = true)
{
    const qint64 id = ++nextJobId;
    // Adding a group is a coroutine. Waiting here means the group can be looked up as soon as the
    // id is returned, so callers need no event loop of their own. The fixed start time lets the
    // cases compare formatted dates exactly.
    QCoro::waitFor(groups().addJobGroupInfo({ .groupName = jobGroupName(id),
        .srcRemote = srcRemote,
        .srcPath = srcPath,
        .dstRemote = dstRemote,
        .dstPath = dstPath,
        .jobGroupType = type,
        .startTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)),
        .visible = visible }));
    return id;
}

// A running row as the running-jobs list makes it: with its group and the speed sampled
// from its statistics.
JobStatsItemJobId runningRow(qint64 id, StatsItem stats, bool expanded)
{
    // An id that was not registered gives a null group, which the row still carries;
    // hiddenAndUnregisteredJobs depends on that.
    const JobGroupInfoPtr group = groups().getJobGroupInfo(jobGroupName(id));
    // Must come before the return, which moves stats away. A job without a group, or with a hidden
    // one, is not sampled and gets speed 0.
    const double speed = group && group->visible ? JobGroupRegistry::calculateSpeed(*group, stats) : 0.0;
    return { id, std::move(stats), expanded, false, group, speed };
}

// An empty speed plays an engine entry that reports none, which is not the same input as a speed
// of 0.
TransferringItem inTransfer(const QString &name, qint64 size, qint64 bytes, std::optional<double> speed)
{
    TransferringItem t;
    t.name = name;
    t.size = size;
    t.bytes = bytes;
    t.speed = speed;
    return t;
}

// A complete transfer unless the caller changes it: bytes equals size, and the default times lie
// two seconds apart, so a file of 2000 bytes comes out at 1000 B/s. To play a transfer cut short,
// set bytes afterwards.
TransferredItem finished(const QString &name, qint64 size, const QString &error = {}, bool checked = false,
    const QString &start = QStringLiteral("2024-03-05T14:07:09.000000000Z"),
    const QString &end = QStringLiteral("2024-03-05T14:07:11.000000000Z"))
{
    TransferredItem t;
    t.name = name;
    t.size = size;
    t.bytes = size;
    t.error = error;
    t.checked = checked;
    t.started_at = start;
    t.completed_at = end;
    return t;
}

// Sets just the three numbers the cell texts are worked out from and leaves the rest of the row at
// its defaults, so no group or registry is needed.
JobStatsItemContent transferringRow(qint64 bytes, qint64 total, double speed)
{
    JobStatsItemContent row;
    row.bytes = bytes;
    row.totalBytes = total;
    row.speed = speed;
    return row;
}

} // namespace

// Works at two levels. The cell cases fill a row's fields by hand and check the text made from
// them; the row cases register a job, pass statistics or finished transfers through
// buildTransferringRows or buildCompletedRows, and check which rows come out and what they hold. A
// slot ending in _data feeds the slot named without that ending, one run for each row.
class TestTransferRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void displaySpeed_data();
    void displaySpeed();
    void transferringCells_data();
    void transferringCells();
    void sourceAndDestination_data();
    void sourceAndDestination();

    void transferringRowsOfAJob();
    void hiddenAndUnregisteredJobs();

    void completedCells_data();
    void completedCells();
    void completedRowsOfAJob();
    void finishedJobUsesItsRunTimeWhereTheEngineGivesNoTransferTime();
    void jobLevelFailureShowsErrorOnTheJobRowOnly_data();
    void jobLevelFailureShowsErrorOnTheJobRowOnly();

    void engineTimes_data();
    void engineTimes();
    void logCells();
    void jobTypeIcons();
    void jobTabTargets_data();
    void jobTabTargets();
};

void TestTransferRows::displaySpeed_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << 0.0 << "0.00 B/s";
    QTest::newRow("bytes") << 1023.0 << "1023.00 B/s";
    QTest::newRow("one kilobyte") << 1024.0 << "1.00 kB/s";
    // The unit is chosen before rounding: 1048575 is below 1048576, so it stays in kB, and
    // 1023.999 then rounds up to 1024.00.
    QTest::newRow("just under a megabyte") << 1048575.0 << "1024.00 kB/s";
    QTest::newRow("one megabyte") << 1048576.0 << "1.00 MB/s";
    QTest::newRow("one and a half") << 1572864.0 << "1.50 MB/s";
    // MB/s is the largest unit, so 3 * 1073741824 / 1048576 gives 3072.00 and no GB step follows.
    QTest::newRow("gigabytes stay in MB/s") << 3.0 * 1073741824.0 << "3072.00 MB/s";
    // A speed that is not a number must read as zero and not reach the screen as "nan".
    QTest::newRow("not a number") << std::nan("") << "0.00 B/s";
}

void TestTransferRows::displaySpeed()
{
    QFETCH(double, speed);
    QFETCH(QString, text);
    QCOMPARE(transferRowTexts::displaySpeed(speed), text);
}

void TestTransferRows::transferringCells_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("percentage");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("timeLeft");
    QTest::newRow("nothing to move") << 0LL << 0LL << 0.0 << "0 B/ 0 B"
                                     << "0%" << 0.0 << "00:00:00";
    // A total of 0 must not be divided by, even when bytes have been counted. The percentage is
    // then a plain "0%", without the decimal that a real total gives.
    QTest::newRow("a total of 0 with bytes done") << 500LL << 0LL << 100.0 << "500 B/ 0 B"
                                                  << "0%" << 0.0 << "00:00:00";
    // 1572864 of 10485760 is 15 percent. The 8912896 bytes left at 1024 B/s take 8704 s, which is
    // 2 h 25 min 4 s.
    QTest::newRow("under way") << 1572864LL << 10485760LL << 1024.0 << "1.5 MB/ 10.0 MB"
                               << "15.0%" << 0.15 << "02:25:04";
    QTest::newRow("one decimal") << 425LL << 1000LL << 1.0 << "425 B/ 1000 B"
                                 << "42.5%" << 0.425 << "00:09:35";
    // The share is not capped, so 1500 of 1000 reads 150.0% with progress 1.5, but the time left
    // stops at zero and does not go negative. Sizes in KB carry no decimal: 1500 / 1024 = 1.46
    // shows as "1 KB".
    QTest::newRow("more done than the total") << 1500LL << 1000LL << 10.0 << "1 KB/ 1000 B"
                                              << "150.0%" << 1.5 << "00:00:00";
    // Speed 0 gives zero time left and no division by zero, although 990 bytes are still to come.
    QTest::newRow("no speed") << 10LL << 1000LL << 0.0 << "10 B/ 1000 B"
                              << "1.0%" << 0.01 << "00:00:00";
    // 3725 s is 3600 + 2 * 60 + 5, so each field of the clock gets a different value and a swap
    // would show.
    QTest::newRow("3725 s left") << 0LL << 3725LL << 1.0 << "0 B/ 4 KB"
                                 << "0.0%" << 0.0 << "01:02:05";
    // 360000 s is exactly 100 hours. The hour field grows to three digits here, where a
    // time-of-day type would wrap at 24.
    QTest::newRow("hours are not wrapped") << 0LL << 360000LL << 1.0 << "0 B/ 352 KB"
                                           << "0.0%" << 0.0 << "100:00:00";
    // 1e12 / 1e-300 is beyond the range of a double and becomes infinity, which cannot be turned
    // into whole seconds; dashes stand in for the time.
    QTest::newRow("a stalled job") << 0LL << 1000000000000LL << 1e-300 << "0 B/ 931.3 GB"
                                   << "0.0%" << 0.0 << "--:--:--";
}

void TestTransferRows::transferringCells()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, total);
    QFETCH(double, speed);
    const JobStatsItemContent row = transferringRow(bytes, total, speed);
    // QTEST fetches the expected value from the named column itself, which is why the text columns
    // have no QFETCH here.
    QTEST(row.receivedOfTotal(), "received");
    QTEST(row.displayPercentage(), "percentage");
    QFETCH(double, progress);
    // Uses an absolute tolerance because QCOMPARE compares doubles relative to their size, which
    // is of little use where the expected progress is 0. The message prints the value found, which
    // QVERIFY alone would not.
    QVERIFY2(qAbs(row.getProgress() - progress) < 1e-9, qPrintable(QString::number(row.getProgress())));
    QTEST(row.getRemainingTime(), "timeLeft");
}

// The job row shows the two ends of the job, while a file row shows the file's name cut down to
// what is useful beside them. What a file row puts under destination depends on the job type: a
// marker such as "(New)" or "(Delete)", or a name.
void TestTransferRows::sourceAndDestination_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("isChild");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("shownSource");
    QTest::addColumn<QString>("shownDestination");
    QTest::newRow("copy, job row") << "Copy"
                                   << "gdrive:a/b"
                                   << "/tmp/x" << false << ""
                                   << "gdrive:a/b"
                                   << "/tmp/x";
    // The source folder "a" is taken off the front of "a/c/f.txt" and the subfolder stays, leaving
    // "c/f.txt".
    QTest::newRow("copy, file row: new, name in the source folder") << "Copy"
                                                                    << "gdrive:a"
                                                                    << "/tmp/x" << true << "a/c/f.txt"
                                                                    << "c/f.txt"
                                                                    << "(New)";
    QTest::newRow("move, file row") << "Move"
                                    << "box:"
                                    << "gdrive:d" << true << "f.txt"
                                    << "f.txt"
                                    << "(New)";
    // Upload keeps just the last segment. Cutting off the source folder, as copy does, would have
    // left "pics/p.png".
    QTest::newRow("upload, file row: its own name") << "Upload"
                                                    << ":/home/ann"
                                                    << "gdrive:up" << true << "home/ann/pics/p.png"
                                                    << "p.png"
                                                    << "(New)";
    // A backslash separates segments too, so the name is cut correctly although it holds no
    // forward slash.
    QTest::newRow("upload, a Windows name") << "Upload"
                                            << ""
                                            << "gdrive:up" << true << "C:\\Users\\ann\\q.png"
                                            << "q.png"
                                            << "(New)";
    QTest::newRow("delete, file row") << "Delete"
                                      << "gdrive:old"
                                      << "gdrive:old" << true << "old/f.txt"
                                      << "f.txt"
                                      << "(Delete)";
    // A download's destination names the file itself, so the job row drops the last segment and
    // shows the folder it lands in. The leading colon goes as well.
    QTest::newRow("download, job row: the parent folder") << "Download"
                                                          << "gdrive:a"
                                                          << ":/home/ann/Downloads/f.txt" << false << ""
                                                          << "gdrive:a"
                                                          << "/home/ann/Downloads";
    QTest::newRow("download, file row: the last segment") << "Download"
                                                          << "gdrive:a"
                                                          << "/home/ann/Downloads/f.txt" << true << "a/f.txt"
                                                          << "f.txt"
                                                          << "f.txt";
    // Like a download, a rename has a file as its destination, and the job row shows the folder
    // around it.
    QTest::newRow("rename, job row") << "Rename"
                                     << "gdrive:a"
                                     << "gdrive:a/new.txt" << false << ""
                                     << "gdrive:a"
                                     << "gdrive:a";
    // Both names are cut to their last segment, so the row reads as old name to new name;
    // "new.txt" can only come from the destination, since the file name holds the old one.
    QTest::newRow("rename, file row") << "Rename"
                                      << "gdrive:a"
                                      << "gdrive:a/new.txt" << true << "a/old.txt"
                                      << "old.txt"
                                      << "new.txt";
    // Each side takes off its own folder. "src" begins the name and goes from the source text;
    // "dst" does not begin it, so the destination text keeps the whole name.
    QTest::newRow("sync, file row: relative on both sides") << "Sync"
                                                            << "gdrive:src"
                                                            << "box:dst" << true << "src/x/y.txt"
                                                            << "x/y.txt"
                                                            << "src/x/y.txt";
    QTest::newRow("sync, a name outside the folder stays whole") << "Sync"
                                                                 << "gdrive:src"
                                                                 << "box:dst" << true << "other/z"
                                                                 << "other/z"
                                                                 << "other/z";
    // The name has no leading slash while the folder "/tmp/src" has one, so the slash must be
    // ignored when the two are matched; otherwise nothing would be cut off.
    QTest::newRow("a local folder: the engine names files from the root") << "Sync"
                                                                          << "/tmp/src"
                                                                          << "/tmp/dst" << true << "tmp/src/a/b.txt"
                                                                          << "a/b.txt"
                                                                          << "tmp/src/a/b.txt";
    // The drive part is not in the engine's name, so "C:/data" has to match as "data".
    QTest::newRow("a drive folder") << "Copy"
                                    << "C:/data"
                                    << "box:x" << true << "data/f.txt"
                                    << "f.txt"
                                    << "(New)";
    // "tmp/src" is a prefix of "tmp/srcx/f" by characters but not by folder. A match must end at a
    // slash, or the row would show "x/f".
    QTest::newRow("a folder that only begins the name") << "Copy"
                                                        << "/tmp/src"
                                                        << "box:x" << true << "tmp/srcx/f"
                                                        << "tmp/srcx/f"
                                                        << "(New)";
    QTest::newRow("a leading colon goes") << "Copy"
                                          << ":/tmp/a"
                                          << ":gdrive:b" << false << ""
                                          << "/tmp/a"
                                          << "gdrive:b";
    // A type without a marker of its own takes the destination folder off the name: "n/x" under
    // "gdrive:n" leaves "x". The empty source takes nothing off.
    QTest::newRow("new folder: any other type") << "New Folder"
                                                << ""
                                                << "gdrive:n" << true << "n/x"
                                                << "n/x"
                                                << "x";
}

void TestTransferRows::sourceAndDestination()
{
    QFETCH(QString, type);
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(bool, isChild);
    QFETCH(QString, fileName);
    JobStatsItemContent running;
    running.jobTypeName = type;
    running.source = source;
    running.destination = destination;
    running.isChild = isChild;
    running.fileName = fileName;
    QTEST(running.getSrcRemotePath(), "shownSource");
    QTEST(running.getDstRemotePath(), "shownDestination");
    // The Completed table follows the same rules.
    TransferredJobContent done;
    // Filled with the same inputs as the running row and held to the same columns, so a path rule
    // changed in just one of the two classes fails here.
    done.jobTypeName = type;
    done.source = source;
    done.destination = destination;
    done.isChild = isChild;
    done.fileName = fileName;
    QTEST(done.getSrcRemotePath(), "shownSource");
    QTEST(done.getDstRemotePath(), "shownDestination");
}

void TestTransferRows::transferringRowsOfAJob()
{
    // Remote and path are stored apart and joined for display: a named remote with a colon,
    // "gdrive:a", and the local root "/" without one, "/tmp/x".
    const qint64 id = registerJob(JobGroupType::copy, QStringLiteral("gdrive"), QStringLiteral("a"),
        QStringLiteral("/"), QStringLiteral("tmp/x"));
    StatsItem stats;
    stats.bytes = 300;
    stats.totalBytes = 1000;
    // The file's figures differ from the job's on purpose, 200 of 600 against 300 of 1000, to show
    // that the job row takes its totals from the statistics and does not add up its files.
    stats.transferring = QList<TransferringItem> { inTransfer(QStringLiteral("a/one.bin"), 600, 200, 50.0) };
    const QList<JobStatsItemContent> single = buildTransferringRows(runningRow(id, stats, true));
    QCOMPARE(single.size(), 2);
    const JobStatsItemContent &job = single.at(0);
    QCOMPARE(job.jobTypeName, QStringLiteral("Copy"));
    QCOMPARE(job.source, QStringLiteral("gdrive:a"));
    QCOMPARE(job.destination, QStringLiteral("/tmp/x"));
    QCOMPARE(job.bytes, 300);
    QCOMPARE(job.totalBytes, 1000);
    QVERIFY(!job.isChild);
    // One file in transfer: the job row shows the file's own speed, and so does the file.
    QCOMPARE(job.speed, 50.0);
    const JobStatsItemContent &file = single.at(1);
    QVERIFY(file.isChild);
    QCOMPARE(file.speed, 50.0);
    QCOMPARE(file.bytes, 200);
    QCOMPARE(file.totalBytes, 600);
    QCOMPARE(file.getSrcRemotePath(), QStringLiteral("one.bin"));
    QCOMPARE(file.getDstRemotePath(), QStringLiteral("(New)"));

    // Two files: each file row has the engine's speed of that file; one without counts 0.
    stats.transferring = QList<TransferringItem> { inTransfer(QStringLiteral("a/one.bin"), 600, 200, 50.0),
        inTransfer(QStringLiteral("a/two.bin"), 400, 100, std::nullopt) };
    // File rows follow the job row in the order of the transferring list, so positions 1 and 2 are
    // one.bin and two.bin.
    const QList<JobStatsItemContent> two = buildTransferringRows(runningRow(id, stats, true));
    QCOMPARE(two.size(), 3);
    QCOMPARE(two.at(1).speed, 50.0);
    QCOMPARE(two.at(2).speed, 0.0);

    // Collapsed: the job row alone, its flag kept.
    const QList<JobStatsItemContent> collapsed = buildTransferringRows(runningRow(id, stats, false));
    QCOMPARE(collapsed.size(), 1);
    QVERIFY(!collapsed.first().expanded);
    // Absent statistics count as 0; no list of files, no file rows.
    const QList<JobStatsItemContent> empty = buildTransferringRows(runningRow(id, StatsItem {}, true));
    QCOMPARE(empty.size(), 1);
    QCOMPARE(empty.first().bytes, 0);
    QCOMPARE(empty.first().receivedOfTotal(), QStringLiteral("0 B/ 0 B"));
}

void TestTransferRows::hiddenAndUnregisteredJobs()
{
    const qint64 hidden
        = registerJob(JobGroupType::sync, QStringLiteral("a:"), QString(), QStringLiteral("b:"), QString(), false);
    // A hidden job gives no rows at all, not even its own, and this holds for both tables although
    // the entries are expanded and the second has a finished file.
    QVERIFY(buildTransferringRows(runningRow(hidden, StatsItem {}, true)).isEmpty());
    QVERIFY(buildCompletedRows(
        { hidden, { finished(QStringLiteral("f"), 1) }, groups().getJobGroupInfo(jobGroupName(hidden)), true })
                .isEmpty());

    StatsItem stats;
    stats.bytes = 10;
    stats.totalBytes = 20;
    // An id no case registers, so the group is null. The job still gets a row with its statistics;
    // type, source and speed fall back to "None", empty and 0.
    const QList<JobStatsItemContent> rows = buildTransferringRows(runningRow(123456789, stats, true));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().jobTypeName, QStringLiteral("None"));
    QCOMPARE(rows.first().source, QString());
    QCOMPARE(rows.first().speed, 0.0);
    // The type "None" has no icon of its own and must still lead to a usable image.
    QCOMPARE(getImagePathForJobType(rows.first().jobTypeName), getImagePathForJobType(QStringLiteral("Copy")));
}

void TestTransferRows::completedCells_data()
{
    QTest::addColumn<bool>("isChild");
    QTest::addColumn<qint64>("fileBytes");
    QTest::addColumn<qint64>("totalBytes");
    QTest::addColumn<qint64>("files");
    QTest::addColumn<qint64>("totalFiles");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("filesText");
    QTest::addColumn<QString>("speedText");
    // Zero is shown as a bare "0" without a unit, and no expected files as "-" in place of "0/0".
    QTest::newRow("job with nothing expected") << false << 0LL << 0LL << 0LL << 0LL << 0.0 << "0"
                                               << "-"
                                               << "0.00 B/s";
    // A job row takes its size from totalBytes; its fileBytes is 0 here and would show as "0".
    QTest::newRow("job, 3 of 10") << false << 0LL << 10485760LL << 3LL << 10LL << 1048576.0 << "10.0 MB"
                                  << "3/10"
                                  << "1.00 MB/s";
    // A file row takes its size from fileBytes and ignores the 10 MB total. 1536 / 1024 = 1.5
    // rounds to "2 KB", as KB has no decimals.
    QTest::newRow("transferred file") << true << 1536LL << 10485760LL << 1LL << 1LL << 768.0 << "2 KB"
                                      << "1/1"
                                      << "768.00 B/s";
    // With fileBytes 0 the file shows "0"; the 500 in totalBytes must not leak into its size.
    QTest::newRow("compared file") << true << 0LL << 500LL << 0LL << 0LL << 0.0 << "0"
                                   << "-"
                                   << "0.00 B/s";
}

void TestTransferRows::completedCells()
{
    TransferredJobContent row;
    QFETCH(bool, isChild);
    row.isChild = isChild;
    QFETCH(qint64, fileBytes);
    QFETCH(qint64, totalBytes);
    QFETCH(qint64, files);
    QFETCH(qint64, totalFiles);
    QFETCH(double, speed);
    row.fileBytes = fileBytes;
    row.totalBytes = totalBytes;
    row.files = files;
    row.totalFiles = totalFiles;
    row.speed = speed;
    row.startTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    QTEST(row.displaySize(), "size");
    QTEST(row.getFiles(), "filesText");
    QTEST(row.displaySpeed(), "speedText");
    QCOMPARE(row.getFormattedStartTime(), QStringLiteral("2024/03/05 14:07:09"));
}

void TestTransferRows::completedRowsOfAJob()
{
    const qint64 id = registerJob(JobGroupType::copy, QStringLiteral("/"), QStringLiteral("tmp/src"),
        QStringLiteral("box"), QStringLiteral("dst"));
    // The builder reads the job's figures from this group info, so they are set here first and the
    // same pointer is then handed over in each entry.
    const JobGroupInfoPtr info = groups().getJobGroupInfo(jobGroupName(id));
    // The job planned more than arrived: the row shows what arrived.
    info->totalBytes = 4000;
    // With 2.5 s of transfer time, 3000 bytes make 1200 B/s, shown as 1.17 kB/s. The size reads "3
    // KB", where the planned 4000 would read "4 KB".
    info->bytes = 3000;
    info->transfers = 2;
    info->totalTransfers = 3;
    info->transferTime = 2.5;
    // Half of the file arrived before the error: size stays 1000 and bytes drops to 500, so a cell
    // that used size by mistake would show.
    TransferredItem cutShort = finished(QStringLiteral("tmp/src/b.bin"), 1000, QStringLiteral("permission denied"));
    cutShort.bytes = 500;
    // Three outcomes in one job: complete, failed part-way, and merely compared. The last one
    // starts and ends at the same moment, so its speed would divide by zero.
    const QList<TransferredItem> items { finished(QStringLiteral("tmp/src/a.bin"), 2000), cutShort,
        finished(QStringLiteral("tmp/src/c.bin"), 0, QString(), true, QStringLiteral("2024-03-05T14:07:09Z"),
            QStringLiteral("2024-03-05T14:07:09Z")) };

    // Collapsed leaves out the file rows, but the transfers are still read: the job's status and
    // tooltip below come from the failed one among them.
    const QList<TransferredJobContent> collapsed = buildCompletedRows({ id, items, info, false });
    QCOMPARE(collapsed.size(), 1);
    const TransferredJobContent &job = collapsed.first();
    QCOMPARE(job.getFormattedStartTime(), QStringLiteral("2024/03/05 14:07:09"));
    QCOMPARE(job.elapsedTime(), QStringLiteral("00:00:02"));
    QCOMPARE(job.displaySpeed(), QStringLiteral("1.17 kB/s"));
    QCOMPARE(job.getFiles(), QStringLiteral("2/3"));
    QCOMPARE(job.displaySize(), QStringLiteral("3 KB"));
    QCOMPARE(job.getSrcRemotePath(), QStringLiteral("/tmp/src"));
    QCOMPARE(job.getDstRemotePath(), QStringLiteral("box:dst"));
    // One finished transfer with an error makes the job row's status "Error", told in full
    // by its tooltip.
    QCOMPARE(job.statusText(), QStringLiteral("Error"));
    QCOMPARE(job.statusToolTip(), QStringLiteral("permission denied"));

    const QList<TransferredJobContent> rows = buildCompletedRows({ id, items, info, true });
    // The job row plus one row for each of the three transfers, in the order of the list.
    QCOMPARE(rows.size(), 4);
    const TransferredJobContent &a = rows.at(1);
    QVERIFY(a.isChild);
    QCOMPARE(a.elapsedTime(), QStringLiteral("00:00:02"));
    // 2000 bytes in two seconds; 1000 is still below 1024, so the unit stays B/s.
    QCOMPARE(a.displaySpeed(), QStringLiteral("1000.00 B/s"));
    QCOMPARE(a.statusText(), QStringLiteral("Success"));
    QCOMPARE(a.getFiles(), QStringLiteral("1/1"));
    QCOMPARE(a.getSrcRemotePath(), QStringLiteral("a.bin"));
    QCOMPARE(a.getDstRemotePath(), QStringLiteral("(New)"));
    // A file row also carries the job's byte count, and it is the 3000 that arrived, not the
    // planned 4000. Its own size is in fileBytes.
    QCOMPARE(a.totalBytes, 3000);
    const TransferredJobContent &b = rows.at(2);
    // A file row puts the error text itself in the status cell, where the job row has just the
    // word "Error".
    QCOMPARE(b.statusText(), QStringLiteral("permission denied"));
    QCOMPARE(b.statusToolTip(), QStringLiteral("permission denied"));
    // Half the file moved in its two seconds.
    QCOMPARE(b.displaySpeed(), QStringLiteral("250.00 B/s"));
    QCOMPARE(b.displaySize(), QStringLiteral("500 B"));
    // Compared, not transferred; equal times give no speed.
    const TransferredJobContent &c = rows.at(3);
    QCOMPARE(c.getFiles(), QStringLiteral("-"));
    QCOMPARE(c.displaySpeed(), QStringLiteral("0.00 B/s"));
    QCOMPARE(c.displaySize(), QStringLiteral("0"));
    QCOMPARE(c.elapsedTime(), QStringLiteral("00:00:00"));

    // Absent values of a finished transfer count as 0 and empty texts.
    const QList<TransferredJobContent> bare = buildCompletedRows({ id, { TransferredItem {} }, info, true });
    QCOMPARE(bare.size(), 2);
    QCOMPARE(bare.at(1).fileBytes, 0);
    QCOMPARE(bare.at(1).fileName, QString());
    QCOMPARE(bare.at(1).statusText(), QStringLiteral("Success"));
    // Without start and end times there is no duration to show, so the text is empty. The compared
    // file above had both times, and its zero length reads "00:00:00".
    QCOMPARE(bare.at(1).elapsedTime(), QString());
}

void TestTransferRows::finishedJobUsesItsRunTimeWhereTheEngineGivesNoTransferTime()
{
    const qint64 id = registerJob(JobGroupType::copy, QStringLiteral("/"), QStringLiteral("tmp/src"),
        QStringLiteral("/"), QStringLiteral("tmp/dst"));
    const JobGroupInfoPtr info = groups().getJobGroupInfo(jobGroupName(id));
    info->totalBytes = 20 * 1048576;
    info->bytes = 20 * 1048576;
    info->transferTime = 0; // what Debian's engine reports for every job
    // Made once and used for every build below. It holds the pointer to info, so later changes to
    // the final status and transfer time reach it without a new entry.
    const TransferredJob entry { id, { finished(QStringLiteral("f.bin"), 20 * 1048576) }, info, false };
    // Still running: the engine's own figure, whatever it is.
    QCOMPARE(buildCompletedRows(entry).first().elapsedTime(), QStringLiteral("00:00:00"));
    // No final status is set yet, so there is no run time to fall back on and the speed is 0, not
    // a division by the zero transfer time.
    QCOMPARE(buildCompletedRows(entry).first().speed, 0.0);

    JobStatus status;
    status.id = id;
    status.finished = true;
    status.success = true;
    status.error = QString();
    // The run time steps in for the missing transfer time: 20 MB in 10.4 s is 1.92 MB/s, and the
    // clock shows 10 whole seconds.
    status.duration = 10.4;
    info->finalStatus = status;
    const TransferredJobContent job = buildCompletedRows(entry).first();
    QCOMPARE(job.elapsedTime(), QStringLiteral("00:00:10"));
    QCOMPARE(job.displaySpeed(), QStringLiteral("1.92 MB/s"));
    QCOMPARE(job.statusText(), QStringLiteral("Success"));

    // An engine that fills the transfer time keeps it.
    info->transferTime = 20;
    // A transfer time above 0 wins over the run time: 20 MB in 20 s is 1.00 MB/s, although the
    // final status still says 10.4 s.
    QCOMPARE(buildCompletedRows(entry).first().elapsedTime(), QStringLiteral("00:00:20"));
    QCOMPARE(buildCompletedRows(entry).first().displaySpeed(), QStringLiteral("1.00 MB/s"));
}

void TestTransferRows::jobLevelFailureShowsErrorOnTheJobRowOnly_data()
{
    // Optional because success has three states here: true, false and not reported. The fourth row
    // needs the last one.
    QTest::addColumn<std::optional<bool>>("success");
    QTest::addColumn<QString>("error");
    QTest::addColumn<qint64>("groupErrors");
    QTest::addColumn<QString>("lastError");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("stopped") << std::optional<bool>(false) << "context canceled" << 0LL << ""
                             << "Error"
                             << "context canceled";
    QTest::newRow("missing source") << std::optional<bool>(false) << "directory not found" << 0LL << ""
                                    << "Error"
                                    << "directory not found";
    // A failure must not leave the tooltip blank, so the word "Error" is used when there is no
    // text.
    QTest::newRow("failed without a text") << std::optional<bool>(false) << "" << 0LL << ""
                                           << "Error"
                                           << "Error";
    // With success not reported, an error text is enough to count as a failure.
    QTest::newRow("an error text alone") << std::optional<bool>() << "boom" << 0LL << ""
                                         << "Error"
                                         << "boom";
    // The engine reports the job a success, but counted a folder it could not read.
    QTest::newRow("a counted error") << std::optional<bool>(true) << "" << 1LL
                                     << "failed to open directory \"sub\": permission denied"
                                     << "Error"
                                     << "failed to open directory \"sub\": permission denied";
    // The error count alone turns a reported success into "Error", even when no text came with it.
    QTest::newRow("counted errors without a text") << std::optional<bool>(true) << "" << 2LL << ""
                                                   << "Error"
                                                   << "Error";
    // Both texts are present; the one from the job's final status is shown and the group's last
    // error gives way.
    QTest::newRow("the job's own error first")
        << std::optional<bool>(false) << "context canceled" << 1LL << "read failed"
        << "Error"
        << "context canceled";
    QTest::newRow("success") << std::optional<bool>(true) << "" << 0LL << ""
                             << "Success"
                             << "Success";
}

void TestTransferRows::jobLevelFailureShowsErrorOnTheJobRowOnly()
{
    QFETCH(std::optional<bool>, success);
    QFETCH(QString, error);
    QFETCH(qint64, groupErrors);
    QFETCH(QString, lastError);
    // Only the statuses are compared, so the paths just have to exist. A new job for each row
    // keeps one row's final status and errors out of the next.
    const qint64 id
        = registerJob(JobGroupType::sync, QStringLiteral("/tmp/a"), QString(), QStringLiteral("/tmp/b"), QString());
    const JobGroupInfoPtr info = groups().getJobGroupInfo(jobGroupName(id));
    JobStatus status;
    status.id = id;
    status.finished = true;
    status.success = success;
    status.error = error;
    // Final status, error count and last error all live on the group info, and must be in place
    // before the rows are built from it.
    info->finalStatus = status;
    info->errors = groupErrors;
    info->lastError = lastError;
    const QList<TransferredJobContent> rows
        = buildCompletedRows({ id, { finished(QStringLiteral("ok.txt"), 3) }, info, true });
    QCOMPARE(rows.size(), 2);
    QTEST(rows.at(0).statusText(), "status");
    QTEST(rows.at(0).statusToolTip(), "toolTip");
    // The file itself went through.
    QCOMPARE(rows.at(1).statusText(), QStringLiteral("Success"));
}

void TestTransferRows::engineTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("micros"); // since 2024-03-05T14:07:09Z; -1: unreadable
    // Digits past the sixth are cut off, not rounded: 123456.789 gives 123456, where rounding
    // would give 123457.
    QTest::newRow("nine digits") << "2024-03-05T14:07:09.123456789Z" << 123456LL;
    QTest::newRow("no fraction") << "2024-03-05T14:07:09Z" << 0LL;
    // A short fraction counts by place, so ".5" is half a second, 500000 microseconds, and not 5.
    QTest::newRow("three digits") << "2024-03-05T14:07:09.5Z" << 500000LL;
    // The offset is subtracted to reach UTC: 15:07:09 at +01:00 is 14:07:09, leaving the single
    // microsecond.
    QTest::newRow("an offset") << "2024-03-05T15:07:09.000001+01:00" << 1LL;
    // The hour part is zero, so the minus sign has to reach the minutes: 13:37:09 plus 30 minutes
    // is 14:07:09.
    QTest::newRow("a negative offset") << "2024-03-05T13:37:09-00:30" << 0LL;
    QTest::newRow("a blank for the T") << "2024-03-05 14:07:09Z" << 0LL;
    QTest::newRow("an offset without colon") << "2024-03-05T16:07:09+0200" << 0LL;
    QTest::newRow("no zone counts as UTC") << "2024-03-05T14:07:09" << 0LL;
    // 30 February has to be refused and not rolled over into March.
    QTest::newRow("no date") << "2024-02-30T14:07:09Z" << -1LL;
    QTest::newRow("no time") << "2024-03-05T25:07:09Z" << -1LL;
    // A dot promises a fraction; with no digit after it the whole text is refused and not read as
    // zero.
    QTest::newRow("a dot without digits") << "2024-03-05T14:07:09.Z" << -1LL;
    QTest::newRow("text") << "yesterday" << -1LL;
}

void TestTransferRows::engineTimes()
{
    QFETCH(QString, text);
    QFETCH(qint64, micros);
    // Built in UTC so that the result does not depend on the time zone of the machine.
    // Milliseconds times 1000 give the microseconds the parser returns.
    const qint64 base = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC).toMSecsSinceEpoch() * 1000;
    const std::optional<qint64> read = timetext::parseIsoMicros(text);
    // A negative number marks text that must give no value. Zero cannot serve for that, as it
    // means a time equal to the base.
    if (micros < 0)
        QVERIFY(!read);
    else
        QCOMPARE(read, std::optional<qint64>(base + micros));
}

void TestTransferRows::logCells()
{
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
    QCOMPARE(logTimeText(at), QStringLiteral("2024-03-05 14:07:09.123"));
    // The hour is padded to two digits and the milliseconds to three even when they are zero, so
    // the texts keep one width and line up.
    QCOMPARE(logTimeText(QDateTime(QDate(2024, 3, 5), QTime(4, 7, 9))), QStringLiteral("2024-03-05 04:07:09.000"));
    // Messages are looked up by language, so English is named here and the result does not hang on
    // the system's language.
    const auto english = lookupAppLocalizations(AppLocale { QStringLiteral("en"), {}, {} });
    JobStateLogItem item { at, QStringLiteral("INFO"), QStringLiteral("Delete"), OperationStatus::success, {} };
    QCOMPARE(logMessageText(item, *english), QStringLiteral("Delete request completed successfully."));
    // Failed and exception are separate states but read the same to the user. The item is reused,
    // so only its status differs between the rounds.
    for (OperationStatus failure : { OperationStatus::failed, OperationStatus::exception }) {
        item.operationStatus = failure;
        const QString message = logMessageText(item, *english);
        QCOMPARE(message, QStringLiteral("Delete request failed."));
        QVERIFY(!message.contains(QLatin1String("success")));
    }
}

void TestTransferRows::jobTypeIcons()
{
    // A set drops repeated paths, so its size is 7 only if each of the seven types has an icon of
    // its own.
    QSet<QString> icons;
    for (const char *name : { "Copy", "Move", "Download", "Delete", "Sync", "Upload", "Rename" })
        icons.insert(getImagePathForJobType(QLatin1String(name)));
    QCOMPARE(icons.size(), 7);
    // Types without an icon, and an empty name, fall back to the one for Copy and do not give an
    // empty path.
    for (const char *name : { "New Folder", "None", "" })
        QCOMPARE(getImagePathForJobType(QLatin1String(name)), getImagePathForJobType(QStringLiteral("Copy")));
}

void TestTransferRows::jobTabTargets_data()
{
    QTest::addColumn<QString>("side");
    // Passed in as a flag and not taken from the build platform, so the drive-letter rules are
    // tested on any system.
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("folder");
    // Without a colon or a path the whole text is the remote and the folder stays empty.
    QTest::newRow("a remote name") << "gdrive" << false << "gdrive"
                                   << "";
    QTest::newRow("the local root") << "/" << false << "/"
                                    << "";
    QTest::newRow("a drive root") << "C:/" << true << "C:/"
                                  << "";
    QTest::newRow("remote and folder") << "gdrive:Photos/2023" << false << "gdrive"
                                       << "Photos/2023";
    QTest::newRow("remote root") << "box:" << false << "box"
                                 << "";
    // Slashes at both ends of the folder are taken off: "/a/b/" becomes "a/b".
    QTest::newRow("remote with a leading slash") << "box:/a/b/" << false << "box"
                                                 << "a/b";
    // A path from the root belongs to the remote "/", and the folder is what follows the first
    // slash.
    QTest::newRow("a local path") << "/home/ann/data" << false << "/"
                                  << "home/ann/data";
    QTest::newRow("a Windows local path") << "C:/Users/ann" << true << "C:/"
                                          << "Users/ann";
    // Backslashes become slashes and the drive letter a capital, so "d:\Data\x" and "D:/Data/x"
    // lead to the same target.
    QTest::newRow("backslashes") << "d:\\Data\\x" << true << "D:/"
                                 << "Data/x";
    // The same shape as a drive path, but without the Windows flag "C" is an ordinary remote name,
    // and the slash after the colon is dropped.
    QTest::newRow("a one-letter remote on Linux") << "C:/data" << false << "C"
                                                  << "data";
    // A leading colon means the text is not split at a later one; the whole stays the remote and
    // no folder is given.
    QTest::newRow("an on-the-fly backend") << ":s3:bucket" << false << ":s3:bucket"
                                           << "";
    QTest::newRow("empty") << "" << false << ""
                           << "";
}

void TestTransferRows::jobTabTargets()
{
    QFETCH(QString, side);
    QFETCH(bool, windows);
    QFETCH(QString, remote);
    QFETCH(QString, folder);
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // comma inside would split the macro's arguments.
    QCOMPARE(jobTabTarget(side, windows), (JobTabTarget { remote, folder }));
}

// No window is opened, so a core application will do; it is also there for the event loop that
// waiting on the registry's coroutine may need.
QTEST_GUILESS_MAIN(TestTransferRows)
#include "tst_transfer_rows.moc"
