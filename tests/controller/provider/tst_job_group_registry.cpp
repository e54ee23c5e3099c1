// The job-group registry and the speed calculation, on a fake clock.
#include "controller/provider/job_group_registry.h"
#include "model/speed_calculator.h"
#include "support/log_capture.h"

#include <QTest>

#include <QCoroTask>

namespace
{

// Every time in these cases is an offset from this instant, so no result depends on when the test
// runs.
const QDateTime kStart = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0));

// A clock the test moves by hand.
struct FakeClock {
    // Shared, so a clock handed out earlier follows later at() calls and stays valid even if this
    // object goes first.
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(kStart);
    SpeedCalculator::Clock clock() const
    {
        // Captures a copy of the pointer, not of the time: the instant is read at each call.
        return [now = now] { return *now; };
    }
    void at(qint64 msSinceStart) { *now = kStart.addMSecs(msSinceStart); }
};

using Steps = QList<QPair<qint64, qint64>>; // (ms since start, byte count)

// Absent and empty stay distinct: {} for the list means the engine sent none, while List {} means
// it sent one without files.
StatsItem stats(std::optional<qint64> bytes, std::optional<qint64> total, std::optional<QList<TransferringItem>> list)
{
    StatsItem s;
    s.bytes = bytes;
    s.totalBytes = total;
    s.transferring = std::move(list);
    return s;
}

TransferringItem transferring(std::optional<double> speed)
{
    TransferringItem t;
    t.speed = speed;
    return t;
}

} // namespace

class TestJobGroupRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanupTestCase();

    void speedCalculator_data();
    void speedCalculator();
    void startResetsTheCalculator();

    void calculateSpeed_data();
    void calculateSpeed();

    void registrationIsInPlaceBeforeTheCallSuspends();
    void reRegistrationReplacesTheEntry();
    void lookupsOfAGroupNotRegistered();
    void remotePaths_data();
    void remotePaths();
    void transferTime_data();
    void transferTime();
    void remoteGettersWriteDebugLines();

private:
    FakeClock m_clock;
    // Lives through all cases and is not emptied between them, so each case uses its own group
    // name or registers the name again.
    JobGroupRegistry m_groups;
};

void TestJobGroupRegistry::init()
{
    m_clock.at(0);
    // Calculators created inside the registry are given no clock by these cases, so the
    // process-wide one is replaced to let m_clock drive them too.
    SpeedCalculator::processClock() = m_clock.clock();
}

// Puts real time back, since the replaced clock is global and reads the fake instant of this test
// object.
void TestJobGroupRegistry::cleanupTestCase()
{
    SpeedCalculator::processClock() = [] { return QDateTime::currentDateTime(); };
}

void TestJobGroupRegistry::speedCalculator_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QList<qint64>>("sampleTimes");
    QTest::addColumn<qint64>("currentBytes");

    // At 2999 ms the three-second warm-up is not over, so no sample is taken, yet the byte count
    // already follows the last update.
    QTest::newRow("warm-up keeps 0") << Steps { { 1000, 100 }, { 2999, 200 } } << 0.0 << QList<qint64> {}
                                     << qint64(200);
    // The warm-up ends at exactly 3000 ms. One sample spans no time, so there is no rate yet.
    QTest::newRow("first sample at 3 s") << Steps { { 3000, 500 } } << 0.0 << QList<qint64> { 3000 } << qint64(500);
    // 1000 bytes in one second is a rate of 1000; weighed 0.2 against the earlier 0 it gives 0.2 *
    // 1000 + 0.8 * 0 = 200.
    QTest::newRow("two samples a second apart")
        << Steps { { 3000, 0 }, { 4000, 1000 } } << 200.0 << QList<qint64> { 3000, 4000 } << qint64(1000);
    // 3999 is 999 ms after the last sample, one short of the second needed; only currentBytes
    // moves.
    QTest::newRow("under a second apart adds one sample")
        << Steps { { 3000, 0 }, { 3999, 500 } } << 0.0 << QList<qint64> { 3000 } << qint64(500);
    // The rate is taken over the whole window, not the last step: 3000 bytes from 3000 to 5000 ms
    // is 1500 a second, so 0.2 * 1500 + 0.8 * 200 = 460. Using the last step alone would give 2000
    // as the rate.
    QTest::newRow("each new rate weighs 0.2")
        << Steps { { 3000, 0 }, { 4000, 1000 }, { 5000, 3000 } } << 0.2 * 1500 + 0.8 * 200
        << QList<qint64> { 3000, 4000, 5000 } << qint64(3000);
    // Twelve samples, 3000 to 14000 ms. At 13000 the span is exactly 10 s and nothing goes; at
    // 14000 it is 11 s, so 3000 is dropped and the eleven from 4000 on remain, again exactly 10 s
    // apart.
    Steps window;
    QList<qint64> kept;
    for (qint64 t = 3000; t <= 14000; t += 1000)
        window.append({ t, 0 });
    for (qint64 t = 4000; t <= 14000; t += 1000)
        kept.append(t);
    QTest::newRow("a span of exactly 10 s stays") << window << 0.0 << kept << qint64(0);
    // 13001 comes 1 ms after a sample and is not taken. At 14001 the span from 3000 is 11001 ms,
    // so 3000 goes, leaving 13000 and 14001.
    QTest::newRow("span over 10 s drops the oldest") << Steps { { 3000, 0 }, { 13000, 0 }, { 13001, 0 }, { 14001, 0 } }
                                                     << 0.0 << QList<qint64> { 13000, 14001 } << qint64(0);
}

void TestJobGroupRegistry::speedCalculator()
{
    QFETCH(Steps, steps);
    QFETCH(double, speed);
    QFETCH(QList<qint64>, sampleTimes);
    QFETCH(qint64, currentBytes);

    // Built while the clock still stands at kStart, so the step times count from the calculator's
    // own start.
    SpeedCalculator calculator(m_clock.clock());
    for (const auto &[ms, bytes] : steps) {
        // The clock moves before update(), which takes no time argument and reads the clock
        // itself.
        m_clock.at(ms);
        calculator.update(bytes);
    }
    // QCOMPARE compares doubles with a relative tolerance, so rounding in the 0.2 and 0.8 weights
    // does not matter.
    QCOMPARE(calculator.smoothedSpeed, speed);
    QCOMPARE(calculator.sampleTimes, sampleTimes);
    // Times and byte counts are parallel lists; dropping from one alone would pair a count with
    // the wrong instant.
    QCOMPARE(calculator.sampleBytes.size(), sampleTimes.size());
    QCOMPARE(calculator.currentBytes, currentBytes);
}

void TestJobGroupRegistry::startResetsTheCalculator()
{
    SpeedCalculator calculator(m_clock.clock());
    // Construction alone starts the calculator at the clock's current time.
    QCOMPARE(calculator.startedTime, std::optional<QDateTime>(kStart));
    m_clock.at(3000);
    calculator.update(10);
    m_clock.at(4000);
    calculator.update(1010);
    // 1000 bytes over one second give a speed of 200, so the reset below has something to clear.
    QVERIFY(calculator.smoothedSpeed > 0);
    calculator.start(kStart.addSecs(4));
    QCOMPARE(calculator.smoothedSpeed, 0.0);
    QCOMPARE(calculator.currentBytes, qint64(0));
    QVERIFY(calculator.sampleTimes.isEmpty());
    // The warm-up counts from the new start.
    m_clock.at(6000);
    // 6000 ms is past the warm-up of the old start but only 2 s after the new one; a sample here
    // would mean the old start was still in use.
    calculator.update(5);
    QVERIFY(calculator.sampleTimes.isEmpty());
}

void TestJobGroupRegistry::calculateSpeed_data()
{
    // Each row makes two calls one second apart. The first gives the baseline sample, the second
    // decides which speed is shown.
    QTest::addColumn<bool>("registered");
    QTest::addColumn<StatsItem>("first"); // at 3 s
    QTest::addColumn<StatsItem>("second"); // at 4 s
    QTest::addColumn<double>("speed"); // of the second call
    QTest::addColumn<int>("samples");

    using List = QList<TransferringItem>;
    // Without an entry there is no calculator, so the answer is 0 whatever the counts; the sample
    // column is not checked for this row.
    QTest::newRow("not registered") << false << stats(0, 10, {}) << stats(1000, 2000, {}) << 0.0 << 0;
    QTest::newRow("no list: the smoothed rate") << true << stats(0, 5000, {}) << stats(1000, 5000, {}) << 200.0 << 2;
    QTest::newRow("empty list: the smoothed rate")
        << true << stats(0, 5000, List {}) << stats(1000, 5000, List {}) << 200.0 << 2;
    // The file's own speed replaces the smoothed 200, but the counts are still fed to the
    // calculator, hence two samples.
    QTest::newRow("one file: its own speed")
        << true << stats(0, 5000, {}) << stats(1000, 5000, List { transferring(123.5) }) << 123.5 << 2;
    // A missing speed counts as 0 and does not fall back to the smoothed 200.
    QTest::newRow("one file without a speed")
        << true << stats(0, 5000, {}) << stats(1000, 5000, List { transferring({}) }) << 0.0 << 2;
    QTest::newRow("two files: the smoothed rate")
        << true << stats(0, 5000, {}) << stats(1000, 5000, List { transferring(9), transferring(9) }) << 200.0 << 2;
    // 6000 of 5000 bytes is rejected before the list is looked at: the file's speed of 9 is not
    // used either, and the first call's sample stays the only one.
    QTest::newRow("more bytes than total: 0, not fed")
        << true << stats(0, 5000, {}) << stats(6000, 5000, List { transferring(9) }) << 0.0 << 1;
    QTest::newRow("negative bytes: 0, not fed") << true << stats(0, 5000, {}) << stats(-1, 5000, {}) << 0.0 << 1;
    // 0 bytes of 0 is not more than the total, so both calls are fed and two samples exist.
    QTest::newRow("absent counts are 0") << true << stats({}, {}, {}) << stats({}, {}, {}) << 0.0 << 2;
}

void TestJobGroupRegistry::calculateSpeed()
{
    QFETCH(bool, registered);
    QFETCH(StatsItem, first);
    QFETCH(StatsItem, second);
    QFETCH(double, speed);
    QFETCH(int, samples);

    // The row name makes the group unique; a shared name would let the "not registered" row find
    // an entry left by another row.
    const QString group = QStringLiteral("job/%1").arg(QTest::currentDataTag());
    if (registered)
        QCoro::waitFor(m_groups.addJobGroupInfo({ .groupName = group, .startTime = kStart }));
    // The calculator's clock starts at registration: calls in the first 3 s leave 0.
    m_clock.at(2000);
    QCOMPARE(m_groups.calculateSpeed(group, first), 0.0);
    m_clock.at(3000);
    m_groups.calculateSpeed(group, first);
    m_clock.at(4000);
    QCOMPARE(m_groups.calculateSpeed(group, second), speed);
    if (registered)
        QCOMPARE(m_groups.getJobGroupInfo(group)->speedCalculator.sampleTimes.size(), samples);
}

void TestJobGroupRegistry::registrationIsInPlaceBeforeTheCallSuspends()
{
    const QString group = QStringLiteral("job/eager");
    // A QCoro task starts running when it is called, up to its first suspension, so the entry must
    // be stored within that stretch.
    auto task = m_groups.addJobGroupInfo({ .groupName = group,
        .srcRemote = QStringLiteral("gdrive"),
        .dstRemote = QStringLiteral("/"),
        .jobGroupType = JobGroupType::sync,
        .startTime = kStart,
        .visible = false });
    // Not awaited: the job runner looks the entry up and stamps it right away.
    const JobGroupInfoPtr info = m_groups.getJobGroupInfo(group);
    QVERIFY(info);
    m_groups.setJobGroupJobManagerJobId(group, 42);
    // The pointer taken before the stamp sees it, because lookups hand out the stored entry and
    // not a copy.
    QCOMPARE(info->jobManagerJobId, std::optional<qint64>(42));
    QCOMPARE(info->visible, false);
    QCOMPARE(m_groups.getJobGroupTypeName(group), QStringLiteral("Sync"));
    QCoro::waitFor(task);
}

void TestJobGroupRegistry::reRegistrationReplacesTheEntry()
{
    const QString group = QStringLiteral("job/twice");
    QCoro::waitFor(
        m_groups.addJobGroupInfo({ .groupName = group, .jobGroupType = JobGroupType::copy, .startTime = kStart }));
    const JobGroupInfoPtr first = m_groups.getJobGroupInfo(group);
    // Dirties the counters, the id and the calculator, so that a value carried over to the new
    // entry would show.
    first->totalBytes = 99;
    first->errors = 3;
    first->jobManagerJobId = 7;
    m_clock.at(3000);
    first->speedCalculator.update(1);
    QCoro::waitFor(m_groups.addJobGroupInfo(
        { .groupName = group, .jobGroupType = JobGroupType::move, .startTime = kStart.addSecs(3) }));
    const JobGroupInfoPtr second = m_groups.getJobGroupInfo(group);
    // Holding the first pointer keeps the old entry alive, so the new one cannot reuse its address
    // and compare equal by chance.
    QVERIFY(second != first);
    QCOMPARE(second->totalBytes, qint64(0));
    QCOMPARE(second->errors, qint64(0));
    QCOMPARE(second->jobManagerJobId, std::nullopt);
    QCOMPARE(second->startTime, kStart.addSecs(3));
    // The calculator starts at the registered start time, and the sample taken by the old entry is
    // gone.
    QCOMPARE(second->speedCalculator.startedTime, std::optional<QDateTime>(kStart.addSecs(3)));
    QVERIFY(second->speedCalculator.sampleTimes.isEmpty());
    QCOMPARE(m_groups.getJobGroupTypeName(group), QStringLiteral("Move"));
}

void TestJobGroupRegistry::lookupsOfAGroupNotRegistered()
{
    const QString group = QStringLiteral("job/none");
    QVERIFY(!m_groups.getJobGroupInfo(group));
    QCOMPARE(m_groups.getJobGroupTypeName(group), QStringLiteral("None"));
    QCOMPARE(m_groups.getJobGroupSrcRemotePath(group), QString());
    QCOMPARE(m_groups.getJobGroupDstRemotePath(group), QString());
    // No value means the group is unknown; a registered group with an empty remote returns an
    // empty string instead.
    QCOMPARE(m_groups.getJobGroupSrcRemote(group), std::nullopt);
    QCOMPARE(m_groups.getJobGroupDstRemote(group), std::nullopt);
    QCOMPARE(m_groups.getJobGroupTransferTime(group), QStringLiteral("00:00:00"));
    // Stamping an unknown group must not create an entry for it, which the next lookup confirms.
    m_groups.setJobGroupJobManagerJobId(group, 1);
    QVERIFY(!m_groups.getJobGroupInfo(group));
}

void TestJobGroupRegistry::remotePaths_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");
    // Local roots already end in a slash and are joined without a colon, as in "/" with "tmp"; a
    // named remote gets a colon before the path.
    QTest::newRow("local root") << "/"
                                << "tmp"
                                << "/tmp";
    QTest::newRow("drive root") << "C:/"
                                << "data"
                                << "C:/data";
    QTest::newRow("remote and path") << "gdrive"
                                     << "a/b"
                                     << "gdrive:a/b";
    // With no path the colon is left out as well.
    QTest::newRow("remote alone") << "gdrive"
                                  << ""
                                  << "gdrive";
    QTest::newRow("local side of a transfer") << ""
                                              << ""
                                              << "";
}

void TestJobGroupRegistry::remotePaths()
{
    QFETCH(QString, remote);
    QFETCH(QString, path);
    QFETCH(QString, shown);
    const QString group = QStringLiteral("job/paths");
    // Source and destination get the same values, so both getters are held to one formatting rule.
    QCoro::waitFor(m_groups.addJobGroupInfo({ .groupName = group,
        .srcRemote = remote,
        .srcPath = path,
        .dstRemote = remote,
        .dstPath = path,
        .startTime = kStart }));
    QCOMPARE(m_groups.getJobGroupSrcRemotePath(group), shown);
    QCOMPARE(m_groups.getJobGroupDstRemotePath(group), shown);
}

void TestJobGroupRegistry::transferTime_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    // 3725.9 is 3600 + 2 * 60 + 5.9; the fraction is cut, not rounded, which also keeps 59.99 from
    // showing as a full minute.
    QTest::newRow("hours, minutes, seconds") << 3725.9 << "01:02:05";
    QTest::newRow("zero") << 0.0 << "00:00:00";
    QTest::newRow("just under a minute") << 59.99 << "00:00:59";
    // 360000 / 3600 = 100: the hours run past 24 and take a third digit when needed.
    QTest::newRow("hours are not wrapped") << 360000.0 << "100:00:00";
}

void TestJobGroupRegistry::transferTime()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    const QString group = QStringLiteral("job/time");
    QCoro::waitFor(m_groups.addJobGroupInfo({ .groupName = group, .startTime = kStart }));
    m_groups.getJobGroupInfo(group)->transferTime = seconds;
    QCOMPARE(m_groups.getJobGroupTransferTime(group), text);
}

void TestJobGroupRegistry::remoteGettersWriteDebugLines()
{
    const QString group = QStringLiteral("job/remotes");
    QCoro::waitFor(m_groups.addJobGroupInfo({ .groupName = group,
        .srcRemote = QString(),
        .dstRemote = QStringLiteral("gdrive"),
        .jobGroupType = JobGroupType::upload,
        .startTime = kStart }));
    // The capture begins after the registration, so the count of two below covers the getters
    // alone.
    LogCapture log;
    // An empty remote that was registered comes back as a present, empty string, not as no value.
    QCOMPARE(m_groups.getJobGroupSrcRemote(group), std::optional<QString>(QString()));
    QCOMPARE(m_groups.getJobGroupDstRemote(group), std::optional<QString>(QStringLiteral("gdrive")));
    const QStringList lines = log.messages(QStringLiteral("debug"));
    QCOMPARE(lines.size(), 2);
    // The source getter logs the whole entry, the destination getter only its value. Matching a
    // prefix leaves the later fields of the entry unchecked, apart from the job type below.
    QVERIFY(lines.at(0).startsWith(QStringLiteral("getJobGroupSrcRemote : jobGroupInfo = JobGroupInfo(groupName: "
                                                  "job/remotes, srcRemote: , srcPath: , dstRemote: gdrive")));
    QVERIFY(lines.at(0).contains(QStringLiteral("jobGroupType: JobGroupType.upload")));
    QCOMPARE(lines.at(1), QStringLiteral("getJobGroupDstRemote = gdrive"));
}

QTEST_GUILESS_MAIN(TestJobGroupRegistry)
#include "tst_job_group_registry.moc"
