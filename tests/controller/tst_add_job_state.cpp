// ctest-labels: unit
// The sync-job editor's state: seeding from the explorer panes, the configuration text it
// writes and reads, the job name filter and number fields, and loading a stored job with
// its extra destinations from a real database file.
#include "controller/add_job_state.h"
#include "db/database.h"
#include "model/history.h"
#include "model/preferences.h"
#include "model/saved_job_group.h"
#include "model/sync_job_config.h"
#include "support/process_state.h"

#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

// Registers the enum with Qt's meta-type system, so the test table below can store it in a column
// and QFETCH can read it back. The macro has to stand at global scope, ahead of the first use of
// the type.
Q_DECLARE_METATYPE(NumberFieldError::Field)

namespace
{

using Panels = std::array<SyncInfo, 3>;

// The patterns a fresh state counts as enabled. List comparison depends on order, so this must
// keep the order in which buildConfigJson writes them; the tests also append to it to form longer
// expected lists.
const QStringList kDefaultRulesInForce = { QStringLiteral(".gdoc"), QStringLiteral(".gdraw"), QStringLiteral(".gjam"),
    QStringLiteral(".gform"), QStringLiteral(".gscript"), QStringLiteral(".gsheet"), QStringLiteral(".gslides"),
    QStringLiteral(".gtable"), QStringLiteral(".boxnote"), QStringLiteral(".webdoc") };

// Builds the state each test starts from: add mode and no stored job unless told otherwise. The
// tests for loading pass edit mode, with or without a job.
AddJobState newState(SyncJobDlgType type = SyncJobDlgType::add, std::optional<Job> job = std::nullopt)
{
    // The display name is what the saved group's parent record later carries as its connection
    // name.
    ConnectionInfo connection;
    connection.setDisplayName(QStringLiteral("Home NAS"));
    return AddJobState(type, std::move(job), connection);
}

} // namespace

// Each test builds its own AddJobState, so they can run singly or in any order. What they share is
// the preferences file and the database in the temporary folder. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class TestAddJobState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void seedsFromPanes_data();
    void seedsFromPanes();
    void newJobNameAndNumberFields();
    void defaultConfigurationText();
    void emptyTextOpensWithDefaults();
    void configurationRoundTrip();
    void numberFieldThatIsNoWholeNumber_data();
    void numberFieldThatIsNoWholeNumber();
    void jobNameFilter_data();
    void jobNameFilter();
    void steppedNumbers_data();
    void steppedNumbers();
    void restoreDefaultKeepsResyncAndForce();
    void recordsOfTheActions();
    void loadsStoredJobWithExtraDestinations();
    void loadingEndsAtMissingChild();
    void unreadableConfigurationKeepsDefaults();

private:
    // Holds the preferences file and the database. The folder is deleted when the test object is
    // destroyed, so it outlives every test.
    QTemporaryDir m_dir;
};

// Qt Test runs this once before the first test. Both locations must be redirected by then, because
// the loading tests go through Database::instance() and would otherwise not work in the temporary
// folder.
void TestAddJobState::initTestCase()
{
    setPreferencesFile(m_dir.filePath(QStringLiteral("Tarnwick.conf")));
    useDatabaseFolder(m_dir.path());
}

// Each row gives the number of visible panes, the three panes and the active index, then the
// expected seed. The source is the active pane. The destination is the same pane with one view,
// the other pane with two, and the following pane with three.
void TestAddJobState::seedsFromPanes_data()
{
    QTest::addColumn<int>("viewCount");
    QTest::addColumn<Panels>("panels");
    QTest::addColumn<int>("tabIndex");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sourcePath");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("targetPath");

    // The pane values are deliberately not in their final form: this path lacks its leading slash,
    // the next remote ends in a colon, and the third has an empty path. The expected columns show
    // them as "/home/ann/photos", "nas" and "/".
    const SyncInfo local { QStringLiteral("/"), QStringLiteral("home/ann/photos") };
    const SyncInfo nas { QStringLiteral("nas:"), QStringLiteral("/backup") };
    const SyncInfo drive { QStringLiteral("drive"), QString() };
    // A pane that was never browsed is a default-constructed SyncInfo.
    const SyncInfo unbrowsed;
    // All three panes are filled although one is in view, which shows that the other two are
    // ignored.
    QTest::newRow("one pane: source and destination are the same") << 1 << Panels { local, nas, drive } << 0 << "/"
                                                                   << "/home/ann/photos"
                                                                   << "/"
                                                                   << "/home/ann/photos";
    // Index 0 of two panes takes pane 1 as destination. The filled third pane must not be picked.
    QTest::newRow("two panes from the job manager") << 2 << Panels { local, nas, drive } << 0 << "/"
                                                    << "/home/ann/photos"
                                                    << "nas"
                                                    << "/backup";
    // From index 1 the roles swap: pane 1 is the source and pane 0 the destination.
    QTest::newRow("two panes, the second pane's Sync") << 2 << Panels { local, nas, drive } << 1 << "nas"
                                                       << "/backup"
                                                       << "/"
                                                       << "/home/ann/photos";
    // The same index as in the row before, but with three panes the destination is pane 2 instead
    // of pane 0.
    QTest::newRow("three panes take the next pane") << 3 << Panels { local, nas, drive } << 1 << "nas"
                                                    << "/backup"
                                                    << "drive"
                                                    << "/";
    // Pane 2 would be next but holds nothing, so the destination comes from pane 0 instead.
    QTest::newRow("three panes, the next never browsed") << 3 << Panels { local, nas, unbrowsed } << 1 << "nas"
                                                         << "/backup"
                                                         << "/"
                                                         << "/home/ann/photos";
    // The pane after index 2 is index 0, so drive is paired with the first pane.
    QTest::newRow("three panes wrap around") << 3 << Panels { local, nas, drive } << 2 << "drive"
                                             << "/"
                                             << "/"
                                             << "/home/ann/photos";
    // Only the remote is borrowed from the source here; the path stays the pane's own, with "docs"
    // becoming "/docs".
    QTest::newRow("other pane without remote: destination remote is the source")
        << 2 << Panels { nas, SyncInfo { QString(), QStringLiteral("docs") }, drive } << 0 << "nas"
        << "/backup"
        << "nas"
        << "/docs";
    // With two panes no third one is used in place of the empty one, although drive is filled. The
    // destination becomes the source's remote at "/", not the source's own path.
    QTest::newRow("other pane unbrowsed: its empty path becomes /")
        << 2 << Panels { nas, unbrowsed, drive } << 0 << "nas"
        << "/backup"
        << "nas"
        << "/";
}

void TestAddJobState::seedsFromPanes()
{
    QFETCH(int, viewCount);
    QFETCH(Panels, panels);
    QFETCH(int, tabIndex);
    AddJobState state = newState(SyncJobDlgType::standalone);
    state.initializeTabInfo(viewCount, panels, tabIndex);
    // An unset remote is turned into a marker that no row expects, so a seed that was never set
    // fails with a readable text.
    QTEST(state.source.value_or(QStringLiteral("<none>")), "source");
    QTEST(state.sourcePathController, "sourcePath");
    QTEST(state.target.value_or(QStringLiteral("<none>")), "target");
    QTEST(state.targetPathController, "targetPath");
}

void TestAddJobState::newJobNameAndNumberFields()
{
    AddJobState state = newState();
    // The time is passed in, which makes the generated name predictable. Single digits are padded:
    // 9:30:05 gives "09-30-05".
    state.initializeNewJob(QDateTime(QDate(2024, 5, 1), QTime(9, 30, 5)));
    QCOMPARE(state.jobNameController, QStringLiteral("Job_2024-05-01_09-30-05"));
    // The number fields are held as text, exactly as the editor shows them; they become numbers
    // when the configuration text is built.
    QCOMPARE(state.transfersController, QStringLiteral("4"));
    QCOMPARE(state.multiThreadStreamsController, QStringLiteral("4"));
    QCOMPARE(state.checkersController, QStringLiteral("8"));
    QCOMPARE(state.retriesController, QStringLiteral("3"));
    // The three limits start off and empty.
    for (const SyncOptions::Limit &limit : { state.options.maxSize, state.options.maxAge, state.options.maxDepth })
        QCOMPARE(limit, SyncOptions::Limit {});
    QCOMPARE(state.currentStep, 1);
    // The pane seeding never touched: no source remote at all, written as null.
    QVERIFY(!state.source);
}

void TestAddJobState::defaultConfigurationText()
{
    AddJobState state = newState();
    // The whole string is compared, so key order and value types are part of the check. An unset
    // remote is written as null while an untouched path is an empty string, and the number fields
    // come out as JSON numbers. excludeRules holds the user's rules alone, so it is empty although
    // excludeRulesEnabled lists the built-in ones.
    QCOMPARE(state.buildConfigJson(),
        QStringLiteral("{\"source\":null,\"sourcePath\":\"\",\"target\":null,\"targetPath\":\"\",\"syncDirection\":0,"
                       "\"createEmptyDir\":true,\"transfers\":4,\"multiThreadStreams\":4,\"numEqualityCheckers\":8,"
                       "\"resyncEnabled\":false,\"checkSumEnabled\":false,\"forceSync\":false,\"retries\":3,"
                       "\"maxSize\":\"\",\"maxSizeEnabled\":false,\"maxAge\":\"\",\"maxAgeEnabled\":false,"
                       "\"maxDepth\":\"\",\"maxDepthEnabled\":false,\"excludeRules\":[],\"excludeRulesEnabled\":["
                       "\".gdoc\",\".gdraw\",\".gjam\",\".gform\",\".gscript\",\".gsheet\",\".gslides\",\".gtable\","
                       "\".boxnote\",\".webdoc\"]}"));
    // Building the text also stores the enabled rules in options; before that call the list is
    // empty.
    QCOMPARE(state.options.excludeRulesEnabled, kDefaultRulesInForce);
}

void TestAddJobState::emptyTextOpensWithDefaults()
{
    AddJobState state = newState(SyncJobDlgType::edit);
    // These values differ from the defaults, so the checks below can tell a reset from a load that
    // left the state alone.
    state.syncDirection = 1;
    state.options.createEmptyDir = false;
    state.options.retries = 9;
    QVERIFY(state.loadConfigJson(QStringLiteral("{}")));
    // A missing source key gives a set but empty string, unlike a new state, where the optional
    // has no value.
    QCOMPARE(state.source, std::optional<QString>(QString()));
    QCOMPARE(state.syncDirection, 0);
    QVERIFY(state.options.createEmptyDir);
    QCOMPARE(state.options.transfers, 4);
    QCOMPARE(state.options.multiThreadStreams, 4);
    QCOMPARE(state.options.checkers, 8);
    QCOMPARE(state.options.retries, 3);
    QVERIFY(state.options.excludeRules.isEmpty());
    // Missing rule keys read as empty lists. The built-in patterns are not filled in here,
    // although a new state would write them.
    QVERIFY(state.options.excludeRulesEnabled.isEmpty());

    // No text at all changes nothing.
    state.options.retries = 7;
    // Having no text differs from "{}": the call returns false and retries stays 7, where "{}"
    // would have put it back to 3.
    QVERIFY(!state.loadConfigJson(std::nullopt));
    QCOMPARE(state.options.retries, 7);
}

void TestAddJobState::configurationRoundTrip()
{
    AddJobState written = newState();
    written.source = QStringLiteral("nas");
    written.sourcePathController = QStringLiteral("/photos");
    written.target = QStringLiteral("/");
    written.targetPathController = QStringLiteral("/home/ann/backup");
    written.syncDirection = 1;
    written.options.createEmptyDir = false;
    // Blanks around the number are accepted, and so is the negative value in the next line; both
    // are checked after the build.
    written.transfersController = QStringLiteral(" 16 ");
    written.retriesController = QStringLiteral("-1");
    written.options.resync = true;
    // The age gets a text but no flag and the depth gets both, so the round trip shows that text
    // and flag are stored independently.
    written.options.maxAge.text = QStringLiteral("30d");
    written.options.maxDepth = { QStringLiteral("3"), true };
    // addRule takes its pattern from the controller text, so the text must be set first. The new
    // rule is child 0 of the others node, and the toggle is what marks it as enabled.
    written.filterSettings.filterRuleController = QStringLiteral("*.iso");
    written.filterSettings.addRule();
    written.filterSettings.toggleChecked(written.filterSettings.othersIndex(), 0);
    const QString text = written.buildConfigJson();
    // The build has parsed the field texts into options: " 16 " became 16 and "-1" became -1.
    QCOMPARE(written.options.transfers, 16);
    QCOMPARE(written.options.retries, -1);

    AddJobState read = newState(SyncJobDlgType::edit);
    QVERIFY(read.loadConfigJson(text));
    QCOMPARE(read.source, written.source);
    QCOMPARE(read.targetPathController, written.targetPathController);
    QCOMPARE(read.syncDirection, 1);
    QVERIFY(!read.options.createEmptyDir);
    QCOMPARE(read.options.transfers, 16);
    QCOMPARE(read.options.retries, -1);
    QVERIFY(read.options.resync);
    // The age text stays although its flag is off.
    QCOMPARE(read.options.maxAge.text, QStringLiteral("30d"));
    QVERIFY(!read.options.maxAge.enabled);
    QVERIFY(read.options.maxDepth.enabled);
    QCOMPARE(read.options.excludeRules, QStringList { QStringLiteral("*.iso") });
    // Enabled user rules follow the built-in ones, so the expected list is the defaults with
    // "*.iso" at the end.
    QCOMPARE(read.options.excludeRulesEnabled, kDefaultRulesInForce + QStringList { QStringLiteral("*.iso") });
}

// Each row names the field the error must report. In the last row both fields are bad and
// transfers is expected, so the error names transfers ahead of retries.
void TestAddJobState::numberFieldThatIsNoWholeNumber_data()
{
    QTest::addColumn<QString>("transfers");
    QTest::addColumn<QString>("retries");
    QTest::addColumn<NumberFieldError::Field>("field");
    QTest::newRow("a fraction") << "1.5"
                                << "3" << NumberFieldError::Field::transfers;
    QTest::newRow("an empty field") << "4"
                                    << "" << NumberFieldError::Field::retries;
    QTest::newRow("letters") << "four"
                             << "x" << NumberFieldError::Field::transfers;
}

void TestAddJobState::numberFieldThatIsNoWholeNumber()
{
    QFETCH(QString, transfers);
    QFETCH(QString, retries);
    QFETCH(NumberFieldError::Field, field);
    AddJobState state = newState();
    state.transfersController = transfers;
    state.retriesController = retries;
    // A valid value that differs from the default 4. If the fields were taken over one by one,
    // this 2 could reach options before the error is thrown.
    state.multiThreadStreamsController = QStringLiteral("2");
    try {
        state.buildConfigJson();
        // Reached when the build throws nothing; without it a missing error would go unnoticed.
        QFAIL("no error");
    } catch (const NumberFieldError &error) {
        QCOMPARE(error.field(), field);
    }
    // Nothing was taken over, not even the fields before the bad one.
    QCOMPARE(state.options.multiThreadStreams, 4);
    // The rules are not taken over either, so a failed build leaves this list as empty as it was.
    QVERIFY(state.options.excludeRulesEnabled.isEmpty());
}

void TestAddJobState::jobNameFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("a period is dropped") << "a.b"
                                         << "ab";
    QTest::newRow("spaces and parentheses stay") << "Backup (2) - Fotos_alt"
                                                 << "Backup (2) - Fotos_alt";
    // The slash, the "Ü" and the asterisk are removed without a replacement, so the remaining
    // letters close up.
    QTest::newRow("umlauts and slashes go") << QStringLiteral("Bilder/Übersicht*") << "Bilderbersicht";
    // One character over the limit: the name is cut to 80 rather than rejected.
    QTest::newRow("81 characters keep 80") << QString(81, QLatin1Char('x')) << QString(80, QLatin1Char('x'));
}

void TestAddJobState::jobNameFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(AddJobState::filteredJobName(typed), kept);
}

// A text that is a whole number is changed by delta with no clamping, so "64" goes to "65" and "0"
// to "-1". Any other text in the table comes back unchanged, which leaves a half-typed entry as
// the user left it.
void TestAddJobState::steppedNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("result");
    QTest::newRow("up past the range") << "64" << 1 << "65";
    QTest::newRow("down below zero") << "0" << -1 << "-1";
    QTest::newRow("an empty field stays") << "" << 1 << "";
    QTest::newRow("no whole number stays") << "2.5" << -1 << "2.5";
}

void TestAddJobState::steppedNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, delta);
    QTEST(AddJobState::steppedNumber(text, delta), "result");
}

// Each field starts away from its default, one of them empty, and must return to 4, 4, 8 and 3.
// The checksum option is reset as well, while resync and force keep the user's choice.
void TestAddJobState::restoreDefaultKeepsResyncAndForce()
{
    AddJobState state = newState();
    state.transfersController = QStringLiteral("32");
    state.multiThreadStreamsController = QString();
    state.checkersController = QStringLiteral("1");
    state.retriesController = QStringLiteral("0");
    state.options.checkSum = true;
    state.options.resync = true;
    state.options.force = true;
    state.restoreDefault();
    QCOMPARE(QStringList({ state.transfersController, state.multiThreadStreamsController, state.checkersController,
                 state.retriesController }),
        QStringList({ "4", "4", "8", "3" }));
    QVERIFY(!state.options.checkSum);
    QVERIFY(state.options.resync);
    QVERIFY(state.options.force);
}

void TestAddJobState::recordsOfTheActions()
{
    AddJobState state = newState();
    state.jobNameController = QStringLiteral("Photos");
    state.source = QStringLiteral("/");
    state.sourcePathController = QStringLiteral("/photos");
    state.target = QStringLiteral("nas");
    state.targetPathController = QStringLiteral("/backup");
    // The first destination carries the id of an already stored child job, the second has none
    // yet.
    state.extraDestinations = { { QStringLiteral("drive"), QStringLiteral("/a"), 12 },
        { QStringLiteral("usb"), QStringLiteral("/b"), std::nullopt } };
    const QString config = state.buildConfigJson();
    // One fixed time serves all three kinds of records, so the created text and the generated
    // title can be compared exactly.
    const QDateTime now(QDate(2024, 5, 1), QTime(9, 30, 5));

    const SavedJobGroup group = state.savedJobGroup(config, now);
    // The state was made without a job, so the group has no stored id.
    QVERIFY(!group.storedId);
    QCOMPARE(group.parent.title.value(), std::optional<QString>(QStringLiteral("Photos")));
    // syncDirection was left at 0, which maps to the one-way type.
    QCOMPARE(group.parent.type.value(), std::optional<qint64>(Job::kOneWaySync));
    QCOMPARE(group.parent.created.value(), std::optional<QString>(QStringLiteral("2024-05-01 09:30:05")));
    QCOMPARE(group.parent.dstRemote.value(), std::optional<QString>(QStringLiteral("nas")));
    // The flag is a text column, so the expected value is the word "false" and not a boolean.
    QCOMPARE(group.parent.isChildJob.value(), std::optional<QString>(QStringLiteral("false")));
    QCOMPARE(group.parent.connectionName.value(), std::optional<QString>(QStringLiteral("Home NAS")));
    QVERIFY(!group.parent.lastExecution.isSet());
    QCOMPARE(group.children.size(), 2);
    // Every extra destination becomes a child record of its own. It has its own target but repeats
    // the source path and the configuration text of the parent.
    QCOMPARE(group.children[1].dstRemote.value(), std::optional<QString>(QStringLiteral("usb")));
    QCOMPARE(group.children[1].srcPath.value(), std::optional<QString>(QStringLiteral("/photos")));
    QCOMPARE(group.children[0].configJson.value(), std::optional<QString>(config));
    // This list runs parallel to the children: entry 0 belongs to drive with id 12, entry 1 to
    // usb, which has no earlier record.
    QCOMPARE(group.previousChildIds, (QList<std::optional<qint64>> { 12, std::nullopt }));

    // Records for a run differ from those for saving: the id is set to -1, and the title is
    // generated from the time instead of taken from the typed "Photos". The connection name and
    // the target list stay unset, which is not the same as set to null.
    const JobRunRecords run = state.runRecords(config, now);
    QCOMPARE(run.parent.id.value(), std::optional<qint64>(-1));
    QCOMPARE(run.parent.title.value(), std::optional<QString>(QStringLiteral("Job_2024-05-01_09-30-05")));
    QVERIFY(!run.parent.connectionName.isSet());
    QVERIFY(!run.parent.anotherAddTargetList.isSet());
    QCOMPARE(run.children.size(), 2);
    QCOMPARE(run.children[0].id.value(), std::optional<qint64>(-1));

    // A dry run keeps the typed title and leaves the id unset, where a real run has -1.
    const JobRunRecords dry = state.dryRunRecords(config, now);
    QVERIFY(!dry.parent.id.isSet());
    QCOMPARE(dry.parent.title.value(), std::optional<QString>(QStringLiteral("Photos")));
    QVERIFY(!dry.children[0].connectionName.isSet());
}

void TestAddJobState::loadsStoredJobWithExtraDestinations()
{
    // A job stored as the editor stores it, with a user rule equal to a built-in pattern.
    AddJobState writer = newState();
    writer.jobNameController = QStringLiteral("Music");
    writer.source = QStringLiteral("/");
    writer.sourcePathController = QStringLiteral("/music");
    writer.target = QStringLiteral("nas");
    writer.targetPathController = QStringLiteral("/music");
    writer.transfersController = QStringLiteral("12");
    writer.filterSettings.filterRuleController = QStringLiteral("*.mp3");
    writer.filterSettings.addRule();
    writer.filterSettings.toggleChecked(writer.filterSettings.othersIndex(), 0);
    writer.extraDestinations = { { QStringLiteral("drive"), QStringLiteral("/m1"), std::nullopt },
        { QStringLiteral("usb"), QStringLiteral("/m2"), std::nullopt } };
    // waitFor blocks until the coroutine has finished, so the ids are there for the next step.
    // They hold the parent's id and one id per extra destination.
    const SavedJobGroup::Ids ids = QCoro::waitFor(
        writer.savedJobGroup(writer.buildConfigJson(), QDateTime::currentDateTime()).store(Database::instance()));
    // The job is read back from the database, so the state below is loaded from what was really
    // stored and not from the writer's memory.
    const Job stored = QCoro::waitFor(Job::get(Database::instance(), ids.parentId));

    auto state = std::make_shared<AddJobState>(newState(SyncJobDlgType::edit, stored));
    QVERIFY(QCoro::waitFor(AddJobState::loadJobData(state)));
    QCOMPARE(state->jobNameController, QStringLiteral("Music"));
    QCOMPARE(state->transfersController, QStringLiteral("12"));
    QCOMPARE(state->sourcePathController, QStringLiteral("/music"));
    // The destinations went in without ids and come back in the same order, each with the id its
    // child record received.
    QCOMPARE(state->extraDestinations,
        (QList<DestinationEntry> { { QStringLiteral("drive"), QStringLiteral("/m1"), ids.childIds[0] },
            { QStringLiteral("usb"), QStringLiteral("/m2"), ids.childIds[1] } }));
    // Marks are restored by name: the built-in "*.mp3" of Music is checked with the user's.
    const FilterSettings &filters = state->filterSettings;
    QCOMPARE(filters.userRules(), QStringList { QStringLiteral("*.mp3") });
    QVERIFY(filters.othersNode().children.first().isChecked);
    // Only one pattern of this group is checked, so the group itself is neither on nor off.
    QVERIFY(filters.filterTreeRoots.first().isIndeterminate);
    // The pattern appears twice, once from the built-in group at the front and once from the
    // user's rules at the end, with the defaults between them.
    QCOMPARE(filters.getEnabledFilterRules(),
        QStringList { QStringLiteral("*.mp3") } + kDefaultRulesInForce + QStringList { QStringLiteral("*.mp3") });
}

void TestAddJobState::loadingEndsAtMissingChild()
{
    // The parent is never inserted; loadJobData gets it through the state and needs the database
    // just for the child ids it lists. The "{}" configuration lets that part of the load succeed.
    Job parent;
    parent.title = QStringLiteral("Partial");
    parent.configJson = QStringLiteral("{}");
    Job child = parent;
    child.dstRemote = QStringLiteral("kept");
    child.dstPath = QStringLiteral("/k");
    const qint64 childId = QCoro::waitFor(Job::insert(Database::instance(), child));
    // With a child id of 1 the list reads [1,999999,1]. Id 999999 does not exist, so one
    // destination is loaded and the valid third entry is not reached; skipping the gap would give
    // two. The load still returns true.
    parent.anotherAddTargetList = QStringLiteral("[%1,999999,%1]").arg(childId);
    auto state = std::make_shared<AddJobState>(newState(SyncJobDlgType::edit, parent));
    QVERIFY(QCoro::waitFor(AddJobState::loadJobData(state)));
    QCOMPARE(state->extraDestinations.size(), 1);
    QCOMPARE(state->extraDestinations.first().jobId, std::optional<qint64>(childId));

    // A target list that cannot be read counts as no extra destinations and does not fail the
    // load.
    parent.anotherAddTargetList = QStringLiteral("not an array");
    auto other = std::make_shared<AddJobState>(newState(SyncJobDlgType::edit, parent));
    QVERIFY(QCoro::waitFor(AddJobState::loadJobData(other)));
    QVERIFY(other->extraDestinations.isEmpty());

    // Edit mode without a job has nothing to load, so the result is false.
    auto none = std::make_shared<AddJobState>(newState(SyncJobDlgType::edit));
    QVERIFY(!QCoro::waitFor(AddJobState::loadJobData(none)));
}

void TestAddJobState::unreadableConfigurationKeepsDefaults()
{
    Job job;
    job.title = QStringLiteral("Broken");
    // The text is valid JSON, but transfers is a string where a number is expected, and that makes
    // the load return false.
    job.configJson = QStringLiteral("{\"transfers\":\"many\"}");
    auto state = std::make_shared<AddJobState>(newState(SyncJobDlgType::edit, job));
    QVERIFY(!QCoro::waitFor(AddJobState::loadJobData(state)));
    // The name comes after the configuration: it stays empty, so Save asks for one.
    QVERIFY(state->jobNameController.isEmpty());
    // The failed load leaves the number field and the checked rules as a new state has them, so
    // nothing from the broken text gets through.
    QCOMPARE(state->transfersController, QStringLiteral("4"));
    QCOMPARE(state->filterSettings.getEnabledFilterRules(), kDefaultRulesInForce);
}

// Creates a main function with a QCoreApplication, so the tests need no display. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAddJobState)
#include "tst_add_job_state.moc"
