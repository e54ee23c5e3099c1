// The job manager's own logic without a dialog: duplicate titles, the rows of one
// connection with expanded parents, the running check over the job-group registry's
// record and the history tab a row opens.
#include "model/job_manager_state.h"

#include <QTest>

namespace
{

// `children` is the JSON text of the child ids, and its default "[]" makes a parent without
// children. The flag isChildJob is text, so it is set to "false" here rather than to a bool.
Job job(qint64 id, const QString &title, const QString &connection, const QString &children = QStringLiteral("[]"),
    const QString &dstPath = QStringLiteral("/d"))
{
    Job j;
    j.id = id;
    j.title = title;
    j.type = Job::kOneWaySync;
    j.srcRemote = QStringLiteral("/");
    j.srcPath = QStringLiteral("/s");
    j.dstRemote = QStringLiteral("nas");
    j.dstPath = dstPath;
    j.connectionName = connection;
    j.anotherAddTargetList = children;
    j.isChildJob = QStringLiteral("false");
    return j;
}

// Starts from job() and then changes the fields that set a child apart. The parent's own list has
// to name this id as well, as in job(1, ..., "[2]") with child(2, 1, ...), because expanded rows
// follow that list.
Job child(qint64 id, qint64 parent, const QString &title, const QString &connection, const QString &dstPath)
{
    Job j = job(id, title, connection, QString(), dstPath);
    // job() has just stored an empty text here; unset() goes further and leaves the field without
    // a value.
    j.anotherAddTargetList.unset();
    j.isChildJob = QStringLiteral("true");
    j.parentId = QString::number(parent);
    return j;
}

ConnectionInfo connectionNamed(const QString &name)
{
    ConnectionInfo::Fields fields;
    fields.displayName = name;
    return ConnectionInfo(fields);
}

// A job without an id becomes -1 instead of being dropped, so it would show up in a comparison and
// not merely shorten the list.
QList<qint64> idsOf(const QList<Job> &jobs)
{
    QList<qint64> ids;
    for (const Job &j : jobs)
        ids.append(j.id.valueOr(-1));
    return ids;
}

} // namespace

class TestJobManagerState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void duplicateTitles_data();
    void duplicateTitles();
    void rowsOfTheConnectionWithExpandedChildren();
    void withoutConnectionOnlyUnnamedJobsShow();
    void duplicateComparesOnlyShownRows();
    void childRowsCannotBeSelected();
    void runningCheckCoversTheChildren();
    void historyTabOfARow();
    void childIdsOfUnusualTexts_data();
    void childIdsOfUnusualTexts();
};

void TestJobManagerState::duplicateTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("expected");
    // The suffix is added even when nothing is shown, so a copy never keeps the bare title of its
    // source.
    QTest::newRow("plain title") << "Backup" << QStringList {} << "Backup (1)";
    QTest::newRow("plain title, (1) shown") << "Backup" << QStringList { "Backup (1)" } << "Backup (2)";
    // Counting goes on to the first free number: (1) and (2) are taken, so the result is (3).
    QTest::newRow("plain title, (1) and (2) shown")
        << "Backup" << QStringList { "Backup", "Backup (1)", "Backup (2)" } << "Backup (3)";
    // A number at the end is counted up, 3 to 4, instead of getting a second suffix as in "Backup
    // (3) (1)".
    QTest::newRow("numbered") << "Backup (3)" << QStringList {} << "Backup (4)";
    QTest::newRow("numbered, next shown") << "Backup (3)" << QStringList { "Backup (4)" } << "Backup (5)";
    // The copy keeps the spelling of its source, so no blank is put before the bracket.
    QTest::newRow("no blank before the number") << "Backup(2)" << QStringList {} << "Backup(3)";
    QTest::newRow("no blank, next shown") << "Backup(2)" << QStringList { "Backup(3)" } << "Backup(4)";
    QTest::newRow("number not at the end") << "(2) Backup" << QStringList {} << "(2) Backup (1)";
    // Titles are compared as whole texts: "Backup(1)" does not occupy "Backup (1)".
    QTest::newRow("shown title differs by a blank") << "Backup" << QStringList { "Backup(1)" } << "Backup (1)";
    // Twenty nines exceed the largest 64-bit value, about 1.8e19 even unsigned, so the number
    // cannot be counted up. It stays part of the title, and a new suffix starts at 1.
    QTest::newRow("number past 64 bits") << "B (99999999999999999999)" << QStringList {}
                                         << "B (99999999999999999999) (1)";
    QTest::newRow("empty title") << "" << QStringList {} << " (1)";
}

void TestJobManagerState::duplicateTitles()
{
    QFETCH(QString, title);
    QFETCH(QStringList, shown);
    QFETCH(QString, expected);
    QCOMPARE(duplicateJobTitle(title, shown), expected);
}

void TestJobManagerState::rowsOfTheConnectionWithExpandedChildren()
{
    JobManagerState state;
    state.currentConnection = connectionNamed(QStringLiteral("home"));
    state.applyRead(
        { job(1, "A", "home", "[3,2,99]"), child(2, 1, "A", "home", "/two"), child(3, 1, "A", "home", "/three"),
            job(4, "Other", "office"), job(5, "B", "home"), job(6, "Unnamed", QString()) });
    // applyRead() also ends the loading state, which a fresh JobManagerState is not asked about
    // here.
    QVERIFY(!state.isLoading);
    // Jobs 2 and 3 belong to "home" too but stay hidden while their parent is collapsed; 4 has
    // another connection and 6 has none.
    QCOMPARE(idsOf(state.visibleJobs), QList<qint64>({ 1, 5 }));

    state.toggleExpanded(1);
    // In the parent's order; the id of no stored job is skipped.
    QCOMPARE(idsOf(state.visibleJobs), QList<qint64>({ 1, 3, 2, 5 }));
    // A later read keeps the parent expanded and clears the selection.
    QVERIFY(state.select(state.visibleJobs.first()));
    // The same jobs go in again, so whatever differs afterwards comes from the read itself and not
    // from new data.
    state.applyRead(state.allJobs);
    QCOMPARE(idsOf(state.visibleJobs), QList<qint64>({ 1, 3, 2, 5 }));
    // -1 is the id for no selection; it has to change together with selectedJob, or the two would
    // contradict each other.
    QCOMPARE(state.selectedJobId, -1);
    QVERIFY(!state.selectedJob);

    state.toggleExpanded(1);
    QCOMPARE(idsOf(state.visibleJobs), QList<qint64>({ 1, 5 }));
}

void TestJobManagerState::withoutConnectionOnlyUnnamedJobsShow()
{
    JobManagerState state;
    Job unset = job(7, "Unset", QString());
    // Job 6 has an empty connection name and job 7 has no value at all. Both must count as unnamed
    // when no connection is current.
    unset.connectionName.unset();
    state.applyRead({ job(4, "Other", "office"), job(6, "Unnamed", QString()), unset });
    QCOMPARE(idsOf(state.visibleJobs), QList<qint64>({ 6, 7 }));
}

void TestJobManagerState::duplicateComparesOnlyShownRows()
{
    JobManagerState state;
    state.currentConnection = connectionNamed(QStringLiteral("home"));
    // A job of another connection and a collapsed child carry the candidate title.
    state.applyRead(
        { job(1, "Backup", "home", "[2]"), child(2, 1, "Backup (1)", "home", "/two"), job(3, "Backup (2)", "office") });
    // duplicateTitle() works on the selected job, so a selection has to come first.
    QVERIFY(state.select(state.visibleJobs.first()));
    QCOMPARE(state.duplicateTitle(), QStringLiteral("Backup (1)"));
    // Expanding brings child 2 with its title "Backup (1)" among the visible rows, so that number
    // is now taken. "Backup (2)" belongs to "office" and stays out of the comparison, so the
    // answer is (2) and not (3).
    state.toggleExpanded(1);
    QCOMPARE(state.duplicateTitle(), QStringLiteral("Backup (2)"));
}

void TestJobManagerState::childRowsCannotBeSelected()
{
    JobManagerState state;
    state.applyRead({ job(1, "A", QString(), "[2]"), child(2, 1, "A", QString(), "/two") });
    // The child needs a visible row before it can be tried; expanding puts it at index 1, right
    // below its parent.
    state.toggleExpanded(1);
    // A refused selection returns false and must leave the state as it was, with selectedJobId
    // still -1.
    QVERIFY(!state.select(state.visibleJobs[1]));
    QCOMPARE(state.selectedJobId, -1);
    QVERIFY(state.select(state.visibleJobs[0]));
    QCOMPARE(state.selectedJobId, 1);
    QCOMPARE(state.selectedJob->title.value(), QStringLiteral("A"));
}

void TestJobManagerState::runningCheckCoversTheChildren()
{
    JobManagerState state;
    state.applyRead({ job(1, "A", QString(), "[2,3]"), child(2, 1, "A", QString(), "/two"),
        child(3, 1, "A", QString(), "/three"), job(4, "B", QString()) });
    // Engine job → the saved job it runs; 50 has no group.
    const QHash<qint64, qint64> recorded { { 10, 4 }, { 11, 3 }, { 12, 1 } };
    // Answers like the registry would: the saved job's id, or nullopt for an engine job without a
    // group. The end check comes first because an end iterator must not be dereferenced.
    auto managerJobIdOf = [&recorded](qint64 engineJobId) -> std::optional<qint64> {
        const auto it = recorded.constFind(engineJobId);
        return it == recorded.cend() ? std::nullopt : std::optional<qint64>(*it);
    };
    // All three engine jobs have a group, yet without a selection there is nothing they could
    // belong to.
    QVERIFY(state.runningEngineJobsOfSelection({ 10, 11, 12 }, managerJobIdOf).isEmpty());
    QVERIFY(state.select(state.visibleJobs[0]));
    // Selecting job 1 covers the saved jobs 1, 2 and 3. Engine job 50 has no group and 10 runs job
    // 4, so both drop out; 11 runs child 3 and 12 runs the parent. 11 is passed twice but returned
    // once, and the order of the input is kept.
    QCOMPARE(state.runningEngineJobsOfSelection({ 50, 10, 11, 11, 12 }, managerJobIdOf), QList<qint64>({ 11, 12 }));
    QVERIFY(state.runningEngineJobsOfSelection({ 10, 50 }, managerJobIdOf).isEmpty());
}

void TestJobManagerState::historyTabOfARow()
{
    const Job parent = job(1, "A", QString(), "[2,3]", "/one");
    const QList<Job> jobs { parent, child(2, 1, "A", QString(), "/two"), child(3, 1, "A", QString(), "/three") };
    QCOMPARE(JobManagerState::historyTabIndex(jobs, parent), 0);
    // The parent takes tab 0 and its children follow in list order, so child 3 gets tab 2 and
    // child 2 gets tab 1.
    QCOMPARE(JobManagerState::historyTabIndex(jobs, jobs[2]), 2);
    QCOMPARE(JobManagerState::historyTabIndex(jobs, jobs[1]), 1);
    // A row that is not in the list falls back to the first tab, so the index can be used without
    // a check for -1.
    QCOMPARE(JobManagerState::historyTabIndex({ parent }, jobs[1]), 0);
}

void TestJobManagerState::childIdsOfUnusualTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("compact") << "[12,13]" << QList<qint64> { 12, 13 };
    QTest::newRow("blanks") << "[ 12 , 13 ]" << QList<qint64> { 12, 13 };
    QTest::newRow("empty array") << "[]" << QList<qint64> {};
    QTest::newRow("empty text") << "" << QList<qint64> {};
    // Numbers without the brackets are not a JSON array, so they give no ids instead of being
    // split at the comma.
    QTest::newRow("no JSON") << "12,13" << QList<qint64> {};
    QTest::newRow("an object") << "{\"a\":1}" << QList<qint64> {};
}

void TestJobManagerState::childIdsOfUnusualTexts()
{
    QFETCH(QString, text);
    QFETCH(QList<qint64>, ids);
    Job j;
    j.anotherAddTargetList = text;
    QCOMPARE(childJobIds(j), ids);
}

// Runs the cases under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestJobManagerState)
#include "tst_job_manager_state.moc"
