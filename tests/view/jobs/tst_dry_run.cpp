// ctest-labels: gui;engine
// The dry run against Debian's real engine on local folders: what it reports for a job
// and its children, that nothing changes on disk, Cancel, a log with an error, a command
// that fails, and a bidirectional dry run.
#include "controller/api_status_calls.h"
#include "controller/dry_run.h"
#include "support/counting_proxy.h"
#include "support/log_capture.h"
#include "support/real_engine.h"
#include "support/sync_job_fixture.h"
#include "util/engine_paths.h"
#include "view/components/dialog_overlay.h"
#include "view/jobs/dry_run_dialogs.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>

using namespace syncFixture;

namespace
{

// Runs dry runs through dryRunSync() on local folders and checks three things: the outcome it
// returns, the commands that reached the engine, and the dialogs left open on the window. Requests
// pass through a counting proxy, so a test reads the counters before and after a run and compares
// the difference. The window, the folders and the job hook are renewed for each test, while the
// engine and the proxy serve them all. The data-driven tests at the end need no job: they feed the
// log parser, the report lines and the version check directly.
QStringList labelTexts(QWidget *root, const char *name)
{
    QStringList out;
    for (QLabel *label : root->findChildren<QLabel *>(QLatin1String(name)))
        out.append(label->text());
    return out;
}

// Turns the label's HTML into plain text, so the tests compare words and not markup. A dialog
// without such a label gives an empty string, which fails a contains() check rather than crashing.
QString richText(QWidget *root)
{
    auto *label = root->findChild<QLabel *>(QStringLiteral("richText"));
    return label ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : QString();
}

} // namespace

class TestDryRun : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void twoChildrenGiveThreeBlocksAndChangeNothing();
    void cancelDuringTheSecondSendsNoThird();
    void anErrorLineShowsThatJobsLog();
    void aFailureToldInPlainTextShowsItsReason();
    void unusableJobShowsWhy();
    void bidirectionalDryRunOnThisEngine();
    void detailsShowTheLog();
    void collectDryRunResultReadsTheLastStats_data();
    void collectDryRunResultReadsTheLastStats();
    void reportLines_data();
    void reportLines();
    void bisyncFlagByEngineVersion_data();
    void bisyncFlagByEngineVersion();

private:
    QString dir(const QString &name) const { return m_engine.dataDir() + QLatin1Char('/') + name; }
    DryRunEnvironment environment();
    // Counts since the proxy started, not since the test began, so tests subtract an earlier
    // reading. An endpoint that was never called reads as 0.
    qint64 commands() const { return m_proxy->proxy().byEndpoint().value(QStringLiteral("core/command")); }
    QList<DialogOverlay *> overlays() const { return DialogOverlay::openOn(m_window.get()); }

    RealEngine m_engine;
    // A pointer, because the proxy needs the engine's port, which is known once the engine has
    // started. Declared after the engine, it is also destroyed before it.
    std::unique_ptr<CountingProxyThread> m_proxy;
    std::unique_ptr<QWidget> m_window;
    // Lets a test step in when a job of the run starts; it gets the job's index, with 0 for the
    // parent and 1 for the first child. Empty means nothing happens.
    std::function<void(int)> m_jobStarting;
};

void TestDryRun::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_proxy = std::make_unique<CountingProxyThread>(m_engine.port());
    // From here on the application talks to the proxy and not to the engine itself; without this
    // the counters would stay at 0.
    selectThroughProxy(m_engine, m_proxy->proxy(), QStringLiteral("counted"));
}

void TestDryRun::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // An earlier test's hook holds a reference to a local variable of that test, so it must not
    // survive into the next one.
    m_jobStarting = nullptr;
    for (const QString &name : { QStringLiteral("src"), QStringLiteral("dst") }) {
        // Starts each test with empty folders: files left by an earlier test would change the
        // transfer and delete counts.
        QDir(dir(name)).removeRecursively();
        QVERIFY(QDir().mkpath(dir(name)));
    }
}

void TestDryRun::cleanup()
{
    // Takes the dialogs still open on the window with it, so none of them outlives its test.
    m_window.reset();
}

// Builds what dryRunSync() needs from outside: how to write a path for the engine, how to learn
// its version, and whom to tell when a job starts. The lambdas for the job hook use this object,
// so the environment must not outlive it.
DryRunEnvironment TestDryRun::environment()
{
    DryRunEnvironment env;
    env.fsString = [](const QString &remote, const QString &path) {
        // The platform is fixed to "linux" and "/" is named as the local remote, so paths come out
        // the same without asking the engine.
        return enginePaths::makeFsString(remote, path, QStringLiteral("linux"), { QStringLiteral("/") });
    };
    env.engineVersion = [] { return API::getEngineVersion(); };
    env.jobStarting = [this](int index) {
        // The hook is looked up at the moment of the call, so a test may set it before or after it
        // builds the environment.
        if (m_jobStarting)
            m_jobStarting(index);
    };
    return env;
}

void TestDryRun::twoChildrenGiveThreeBlocksAndChangeNothing()
{
    // The two 1024-byte files make up the 2 KB expected for an empty destination. The third file
    // matches the exclude rule and must not show in any count.
    writeFile(dir("src/a.txt"), 1024);
    writeFile(dir("src/b.txt"), 1024);
    writeFile(dir("src/skip.tmp"), 5);
    writeFile(dir("dst/one/old.txt"), 7); // a sync would delete it
    // Already matches the source's a.txt, so this child has b.txt left to copy: 1 KB and 1/1
    // files.
    writeFile(dir("dst/two/a.txt"), 1024);
    SyncOptions config;
    config.excludeRulesEnabled = { QStringLiteral("*.tmp") };
    const Job parent = localJob(QStringLiteral("preview"), dir("src"), dir("dst/one"), config);
    const QList<Job> children { localJob(QStringLiteral("preview"), dir("src"), dir("dst/two"), config),
        localJob(QStringLiteral("preview"), dir("src"), dir("dst/three"), config) };
    // Taken before the run and compared after it, to show that neither side was touched, not even
    // by creating the missing folder dst/three.
    const QStringList srcBefore = filesUnder(dir("src"), true);
    const QStringList dstBefore = filesUnder(dir("dst"), true);
    const QHash<QString, qint64> sent = m_proxy->proxy().byEndpoint();
    const qint64 before = commands();
    LogCapture log;

    const DryRunOutcome outcome = QCoro::waitFor(dryRunSync(m_window.get(), parent, children, environment()));
    QCOMPARE(int(outcome.end), int(DryRunOutcome::End::report));
    // One command for the parent and one for each of the two children.
    QCOMPARE(commands() - before, 3);
    // The engine's version is asked once; 1.60 has no "config/paths", so it is never asked
    // and no job logs its refusal.
    const QHash<QString, qint64> after = m_proxy->proxy().byEndpoint();
    QCOMPARE(after.value(QStringLiteral("core/version")) - sent.value(QStringLiteral("core/version")), 1);
    QCOMPARE(after.value(QStringLiteral("config/paths")) - sent.value(QStringLiteral("config/paths")), 0);
    QVERIFY2(log.messages(QStringLiteral("error")).isEmpty(), qPrintable(log.messages().join(QLatin1Char('\n'))));
    QCOMPARE(filesUnder(dir("src"), true), srcBefore);
    QCOMPARE(filesUnder(dir("dst"), true), dstBefore);

    // The run may finish before its report dialog shows, so the dialog is waited for. It must be
    // the sole overlay, which also proves the progress dialog has closed.
    QTRY_COMPARE(overlays().size(), 1);
    DialogOverlay *report = overlays().first();
    const QStringList lines = labelTexts(report, "dryRunLine");
    // Three blocks of five lines: target, size, deletions, files and elapsed time. Block n starts
    // at index 5n, so the second starts at 5 and the third at 10.
    QCOMPARE(lines.size(), 15);
    QCOMPARE(lines[0], QStringLiteral("On the '") + dir("dst/one"));
    QCOMPARE(lines[1], QStringLiteral("2 KB will be transferred"));
    QCOMPARE(lines[2], QStringLiteral("1 files, 0 dirs will be deleted"));
    QCOMPARE(lines[3], QStringLiteral("2/2(100.0%) files will be transferred"));
    // The time differs from run to run, so the check stops at the label.
    QVERIFY(lines[4].startsWith(QStringLiteral("Elapsed Time: ")));
    QCOMPARE(lines[5], QStringLiteral("On the '") + dir("dst/two"));
    QCOMPARE(lines[6], QStringLiteral("1 KB will be transferred"));
    QCOMPARE(lines[8], QStringLiteral("1/1(100.0%) files will be transferred"));
    QCOMPARE(lines[10], QStringLiteral("On the '") + dir("dst/three"));
    QCOMPARE(labelTexts(report, "dryRunSeeDetails").size(), 3);
    auto *title = report->findChild<QLabel *>(QStringLiteral("dryRunReportTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Dry run"));
}

void TestDryRun::cancelDuringTheSecondSendsNoThird()
{
    writeFile(dir("src/a.txt"), 10);
    const SyncOptions config;
    const Job parent = localJob(QStringLiteral("stop"), dir("src"), dir("dst/one"), config);
    const QList<Job> children { localJob(QStringLiteral("stop"), dir("src"), dir("dst/two"), config),
        localJob(QStringLiteral("stop"), dir("src"), dir("dst/three"), config) };
    QString progressTitle;
    // Presses Cancel from inside the run, as the first child starts. Index 0, the parent, passes
    // untouched.
    m_jobStarting = [this, &progressTitle](int index) {
        if (index != 1)
            return;
        const QList<DialogOverlay *> open = overlays();
        // A failure here leaves the lambda and not the test; the run then goes on without a cancel
        // and the checks below fail as well.
        QCOMPARE(open.size(), 1);
        progressTitle = open.first()->findChild<QLabel *>(QStringLiteral("dryRunTitle"))->text();
        open.first()->findChild<QPushButton *>(QStringLiteral("dryRunCancelButton"))->click();
    };
    const qint64 before = commands();
    const DryRunOutcome outcome = QCoro::waitFor(dryRunSync(m_window.get(), parent, children, environment()));
    QCOMPARE(progressTitle, QStringLiteral("Dry run - Sync Job"));
    QCOMPARE(int(outcome.end), int(DryRunOutcome::End::cancelled));
    // The parent's command and the first child's count as sent, although Cancel came as the second
    // was starting; the second child's never goes out.
    QCOMPARE(outcome.commandsSent, 2);
    // Gives a stray third command time to reach the proxy before the count is read.
    QTest::qWait(200);
    QCOMPARE(commands() - before, 2);
    // A cancelled run closes its progress dialog and opens no report, not even for the parent that
    // had finished.
    QCOMPARE(overlays().size(), 0);
}

void TestDryRun::anErrorLineShowsThatJobsLog()
{
    writeFile(dir("src/a.txt"), 10);
    const SyncOptions config;
    const Job parent = localJob(QStringLiteral("half"), dir("src"), dir("dst/one"), config);
    // The first child's source is missing: its log has an error line.
    const QList<Job> children { localJob(QStringLiteral("half"), dir("missing"), dir("dst/two"), config),
        localJob(QStringLiteral("half"), dir("src"), dir("dst/three"), config) };
    const qint64 before = commands();
    const DryRunOutcome outcome = QCoro::waitFor(dryRunSync(m_window.get(), parent, children, environment()));
    QCOMPARE(int(outcome.end), int(DryRunOutcome::End::errorLog));
    // The parent succeeds, the first child fails, and the run ends there: two commands out of a
    // possible three.
    QCOMPARE(commands() - before, 2);
    QTRY_COMPARE(overlays().size(), 1);
    const QString shown = richText(overlays().first());
    QVERIFY2(shown.contains(QStringLiteral("directory not found")), qPrintable(shown));
    // The parent's good result is not shown either; the log takes the place of the report.
    QVERIFY(labelTexts(overlays().first(), "dryRunLine").isEmpty());
}

void TestDryRun::aFailureToldInPlainTextShowsItsReason()
{
    writeFile(dir("src/a.txt"), 10);
    // A destination inside the source: the log's own lines say no more than "Fatal error
    // received", the reason comes after them as plain text.
    const Job job = localJob(QStringLiteral("overlapping"), dir("src"), dir("src/inside"), SyncOptions {});
    const DryRunOutcome outcome = QCoro::waitFor(dryRunSync(m_window.get(), job, {}, environment()));
    QCOMPARE(int(outcome.end), int(DryRunOutcome::End::errorLog));
    QTRY_COMPARE(overlays().size(), 1);
    const QString shown = richText(overlays().first());
    QVERIFY2(shown.contains(QStringLiteral("Fatal error received - not attempting retries")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("Failed to sync: can't sync or move files on overlapping remotes")),
        qPrintable(shown));
    QVERIFY(labelTexts(overlays().first(), "dryRunLine").isEmpty());
    // The destination folder inside the source was not created by the failed run.
    QCOMPARE(filesUnder(dir("src")), QStringList { "a.txt" });
}

void TestDryRun::unusableJobShowsWhy()
{
    SyncOptions config;
    // This text cannot be read as a duration or a date, so the job is refused while its options
    // are being built.
    config.maxAge = { QStringLiteral("soon"), true };
    const Job job = localJob(QStringLiteral("bad age"), dir("src"), dir("dst"), config);
    const qint64 before = commands();
    const DryRunOutcome outcome = QCoro::waitFor(dryRunSync(m_window.get(), job, {}, environment()));
    QCOMPARE(int(outcome.end), int(DryRunOutcome::End::failure));
    // The refusal comes before anything is sent, so the engine never sees the job.
    QCOMPARE(commands() - before, 0);
    QTRY_COMPARE(overlays().size(), 1);
    QCOMPARE(richText(overlays().first()),
        QStringLiteral(
            "\n\nError: The maximum age \"soon\" is not one the engine reads: use a duration such as 30d, 1.5d, 1w, "
            "1M or 12h30m45s, or a date such as 2026-01-01."));
}

void TestDryRun::bidirectionalDryRunOnThisEngine()
{
    writeFile(dir("src/a.txt"), 10);
    QVERIFY(QDir().mkpath(dir("src/empty")));
    writeFile(dir("dst/b.txt"), 20);
    SyncOptions config;
    // Bisync needs a resync on its first run for a pair of folders, as there are no earlier
    // listings to compare with.
    config.resync = true;
    config.createEmptyDir = true; // rclone bisync 1.60 has no flag for it
    config.maxAge = { QStringLiteral("1d12h"), true };
    const Job job = localJob(QStringLiteral("both"), dir("src"), dir("dst"), config, Job::kBidirectionalSync);
    const QStringList before = filesUnder(dir("dst"), true);
    QString progressTitle;
    m_jobStarting = [this, &progressTitle](int) {
        progressTitle = overlays().first()->findChild<QLabel *>(QStringLiteral("dryRunTitle"))->text();
    };
    const DryRunOutcome outcome = QCoro::waitFor(dryRunSync(m_window.get(), job, {}, environment()));
    QCOMPARE(progressTitle, QStringLiteral("Dry run - Bi-directional Sync Job"));
    // Not a QCOMPARE, so that a failure prints the reason and the engine's log. Reaching a report
    // also shows that the unsupported option did not go out as a flag, since rclone rejects flags
    // it does not know.
    QVERIFY2(outcome.end == DryRunOutcome::End::report,
        qPrintable(outcome.failureText + outcome.errorResult.logDetails.join(QLatin1Char('\n'))));
    QCOMPARE(outcome.results.size(), 1);
    QCOMPARE(filesUnder(dir("dst"), true), before);
    // A real run would have brought b.txt over from the other side.
    QCOMPARE(filesUnder(dir("src")), QStringList { "a.txt" });
}

void TestDryRun::detailsShowTheLog()
{
    writeFile(dir("src/a.txt"), 10);
    const Job job = localJob(QStringLiteral("look"), dir("src"), dir("dst"), SyncOptions {});
    const DryRunOutcome outcome = QCoro::waitFor(dryRunSync(m_window.get(), job, {}, environment()));
    QCOMPARE(int(outcome.end), int(DryRunOutcome::End::report));
    QTRY_COMPARE(overlays().size(), 1);
    auto *link = overlays().first()->findChild<QLabel *>(QStringLiteral("dryRunSeeDetails"));
    QVERIFY(link);
    QCOMPARE(link->text(), QStringLiteral("> See details"));
    // The link is a plain label, so the test clicks on the widget itself and not on an anchor in
    // its text.
    QTest::mouseClick(link, Qt::LeftButton);
    // The details open on top of the report, which stays; the last overlay is therefore the new
    // one.
    QTRY_COMPARE(overlays().size(), 2);
    auto *text = overlays().last()->findChild<QLabel *>(QStringLiteral("dryRunDetailsText"));
    QVERIFY(text);
    const QString plain = QTextDocumentFragment::fromHtml(text->text()).toPlainText();
    QVERIFY2(plain.contains(QStringLiteral("a.txt: Skipped copy as --dry-run is set")), qPrintable(plain));
    // The dialog shows the same messages that the outcome carries. Both sides are trimmed because
    // the shown text may end in a line break.
    QCOMPARE(plain.trimmed(), outcome.results.first().logDetails.join(QLatin1Char('\n')).trimmed());
}

void TestDryRun::collectDryRunResultReadsTheLastStats_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QList<qint64>>("counters"); // bytes, transfers, totalFiles, deletedDirs, deletes
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<QStringList>("details");
    // The last stats win and are not added up: bytes come out as 30, not 31. totalTransfers fills
    // totalFiles, and deletedDirs, which is absent, stays 0. The closing {} adds no message.
    QTest::newRow("later stats replace earlier")
        << R"({"level":"warning","msg":"a: Skipped copy","stats":{"bytes":1,"transfers":1,"totalTransfers":9}}
{"level":"warning","msg":"done","stats":{"bytes":30,"transfers":3,"totalTransfers":4,"deletes":2,"elapsedTime":0.5}}
{})" << false
        << QList<qint64> { 30, 3, 4, 0, 2 } << 0.5 << QStringList { "a: Skipped copy", "done" };
    // The objects follow each other without a line break, so the parser cannot split the output by
    // lines.
    QTest::newRow("no stats") << R"({"level":"warning","msg":"x"}{})" << false << QList<qint64> { 0, 0, 0, 0, 0 } << 0.0
                              << QStringList { "x" };
    // One error line marks the whole result, and reading goes on after it: the later message is
    // still collected.
    QTest::newRow("an error line") << R"({"level":"error","msg":"boom"}{"level":"warning","msg":"after"})" << true
                                   << QList<qint64> { 0, 0, 0, 0, 0 } << 0.0 << QStringList { "boom", "after" };
    // The plain text between two objects becomes a message of its own, without its leading time
    // stamp. The closing object with the exit status adds no message.
    QTest::newRow("a reason in plain text after the lines")
        << "{\"level\":\"error\",\"msg\":\"Fatal error received - not attempting retries\"}\n"
           "2024/03/05 14:07:09 Failed to sync: can't sync or move files on overlapping remotes\n"
           "{\"error\":\"exit status 7\",\"status\":500}"
        << true << QList<qint64> { 0, 0, 0, 0, 0 } << 0.0
        << QStringList { "Fatal error received - not attempting retries",
               "Failed to sync: can't sync or move files on overlapping remotes" };
    // The engine's own lines (1.60): the file a line is about comes as "object".
    QTest::newRow("lines about files name them")
        << R"log({"level":"warning","msg":"Skipped copy as --dry-run is set (size 2)","object":"sub/b.txt","objectType":"*local.Object","size":2,"skipped":"copy"}
{"level":"warning","msg":"Skipped delete as --dry-run is set (size 4)","object":"gone.txt","skipped":"delete"}
{"level":"warning","msg":"bisync is EXPERIMENTAL.","object":""}
{"level":"warning","msg":"odd","object":7})log"
        << false << QList<qint64> { 0, 0, 0, 0, 0 } << 0.0
        << QStringList { "sub/b.txt: Skipped copy as --dry-run is set (size 2)",
               "gone.txt: Skipped delete as --dry-run is set (size 4)", "bisync is EXPERIMENTAL.", "odd" };
    // The unreadable part sets the error flag and adds no message, while the object after it still
    // delivers its text and its one deleted folder.
    QTest::newRow("a part that is no JSON, the rest still read")
        << R"({oops}{"level":"warning","msg":"read on","stats":{"deletedDirs":1}})" << true
        << QList<qint64> { 0, 0, 0, 1, 0 } << 0.0 << QStringList { "read on" };
}

void TestDryRun::collectDryRunResultReadsTheLastStats()
{
    QFETCH(QString, output);
    QFETCH(bool, error);
    QFETCH(QList<qint64>, counters);
    QFETCH(double, elapsed);
    QFETCH(QStringList, details);
    const DryRunResult r = collectDryRunResult(output, false);
    QCOMPARE(r.error, error);
    // The order must match the one noted at the column, as the values are compared by position.
    QCOMPARE(QList<qint64>({ r.bytes, r.transfers, r.totalFiles, r.deletedDirs, r.deletes }), counters);
    QCOMPARE(r.elapsedTime, elapsed);
    QCOMPARE(r.logDetails, details);
    // Each message is followed by a line break span.
    QString joined;
    for (const AnsiSpan &span : r.spans)
        joined += span.text;
    // Two messages "x" and "y" must join to "x\ny\n"; no messages at all give no spans and an
    // empty text.
    QCOMPARE(joined, details.isEmpty() ? QString() : details.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TestDryRun::reportLines_data()
{
    QTest::addColumn<qint64>("transfers");
    QTest::addColumn<qint64>("totalFiles");
    QTest::addColumn<QString>("filesLine");
    QTest::newRow("3 of 4") << qint64(3) << qint64(4) << "3/4(75.0%) files will be transferred";
    // A total of zero must print 0.0% and not the result of a division by zero.
    QTest::newRow("nothing") << qint64(0) << qint64(0) << "0/0(0.0%) files will be transferred";
    // 33.333 is cut to one decimal.
    QTest::newRow("1 of 3") << qint64(1) << qint64(3) << "1/3(33.3%) files will be transferred";
}

void TestDryRun::reportLines()
{
    QFETCH(qint64, transfers);
    QFETCH(qint64, totalFiles);
    QFETCH(QString, filesLine);
    // The counters not set here stay at zero, which gives the fixed lines expected below.
    DryRunResult r;
    r.transfers = transfers;
    r.totalFiles = totalFiles;
    const QStringList lines = dryRunReportLines(r, QStringLiteral("box:x"));
    QCOMPARE(lines,
        QStringList({ "On the 'box:x", "0 B will be transferred", "0 files, 0 dirs will be deleted", filesLine,
            "Elapsed Time: 0.00" }));
}

void TestDryRun::bisyncFlagByEngineVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("knows");
    // The leading "v" and a suffix such as "-DEV" must not disturb the comparison.
    QTest::newRow("Debian") << "v1.60.1-DEV" << false;
    QTest::newRow("1.63") << "v1.63.1" << false;
    // The first version that knows the flag; together with the row above it pins the boundary.
    QTest::newRow("1.64") << "v1.64.0" << true;
    QTest::newRow("1.75") << "v1.75.0-beta.1" << true;
    // The major number counts first: minor 0 is below 64, yet 2.0 is newer. The "v" may also be
    // missing.
    QTest::newRow("2.0") << "2.0.0" << true;
    // A version that could not be learned counts as one without the flag, so the flag is not sent
    // on a guess.
    QTest::newRow("unknown") << "" << false;
}

void TestDryRun::bisyncFlagByEngineVersion()
{
    QFETCH(QString, version);
    QFETCH(bool, knows);
    QCOMPARE(bisyncKnowsCreateEmptySrcDirs(version), knows);
}

QTEST_MAIN(TestDryRun)
#include "tst_dry_run.moc"
