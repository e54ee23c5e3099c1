/*
 * Tests the SQLite database behind jobs and their history: its creation, the upgrade of older
 * files, the handling of newer ones, and the queries. Each test points the shared Database at a
 * new temporary folder, and the file is opened by the first query after that. Tests that need an
 * existing file make it by hand through a SideConnection and close that before the first query;
 * others use one afterwards to see what is in the file. Queries are coroutine tasks, mostly
 * awaited one by one, with separate tests for their order and for writes still pending when a
 * process ends.
 */
#include "db/database.h"
#include "model/history.h"
#include "model/job.h"
#include "support/process_state.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <memory>
#include <vector>

// A connection of the test's own to look at (or hand-make) a database file.
class SideConnection
{
public:
    // Qt finds connections by name, and adding one under a name in use replaces the earlier one.
    // The counter gives "side-1", "side-2" and so on, so several can be open in one test.
    explicit SideConnection(const QString &path)
        : m_name(QStringLiteral("side-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    // removeDatabase expects that no QSqlDatabase object for the name is still alive. The one used
    // for closing is a temporary that is gone by the next statement.
    ~SideConnection()
    {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Stops the whole run on an error, because a test on a half-made file would say nothing about
    // the upgrade.
    void exec(const QString &statement)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        if (!q.exec(statement))
            qFatal("side statement failed: %s", qPrintable(statement));
    }
    // Gives each row as a list of values in column order. A statement that fails has no rows to
    // step through and gives an empty list.
    QList<QVariantList> rows(const QString &statement)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        q.exec(statement);
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row.append(q.value(i));
            out.append(row);
        }
        return out;
    }
    // user_version is a number SQLite keeps in the file itself, 0 until it is set. The value(0)
    // calls also turn an empty result into 0 instead of reading past the end.
    int version() { return rows(QStringLiteral("PRAGMA user_version")).value(0).value(0).toInt(); }
    // Columns 1 and 2 of table_info are a column's name and declared type, joined to give texts
    // such as "id INTEGER" in table order.
    QStringList columns(const QString &table)
    {
        QStringList out;
        for (const auto &row : rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            out.append(row.at(1).toString() + QLatin1Char(' ') + row.at(2).toString());
        return out;
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

// The oldest layout used here, with eleven columns; the next one adds four more and so has the
// fifteen of the current table.
static const char *kJobV1
    = "CREATE TABLE job (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, type INTEGER, lastUpdated TEXT, "
      "lastExecution TEXT, created TEXT, srcRemote TEXT, srcPath TEXT, dstRemote TEXT, dstPath TEXT, configJson TEXT)";
static const char *kJobV4
    = "CREATE TABLE job (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, type INTEGER, lastUpdated TEXT, "
      "lastExecution TEXT, created TEXT, srcRemote TEXT, srcPath TEXT, dstRemote TEXT, dstPath TEXT, configJson TEXT, "
      "anotherAddTargetList TEXT, isChildJob TEXT, parentId TEXT, connectionName TEXT)";
// Has no column for notes, which opening the file is expected to add.
static const char *kHistory
    = "CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, jobId INTEGER, startTime TEXT, elapsedTime INTEGER, "
      "status TEXT, numFiles INTEGER, numBytes INTEGER)";

// Leaves the id unset, so that inserting the job makes a new row and the database picks the
// number.
static Job job(const QString &title, const QString &connection = QStringLiteral("Embedded Rclone"))
{
    Job j;
    j.title = title;
    j.type = Job::kOneWaySync;
    j.connectionName = connection;
    j.isChildJob = QStringLiteral("false");
    return j;
}

// QCoro::waitFor does not hand a task's exception on; this catches it inside.
template <typename T> static QCoro::Task<QString> failureOf(QCoro::Task<T> task)
{
    // Gives the error text, or an empty string if the task finished normally. Only DatabaseError
    // is caught. The task is taken by value so that it lives in this coroutine for as long as it
    // is awaited.
    try {
        co_await std::move(task);
    } catch (const DatabaseError &e) {
        co_return e.text();
    }
    co_return QString();
}

static QStringList titles(const QList<Job> &jobs)
{
    QStringList out;
    for (const Job &j : jobs)
        out.append(j.title.valueOr(QStringLiteral("<none>")));
    return out;
}

class TestDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void newFileHasBothTablesAtVersion5();
    void upgradesVersion1();
    void upgradesVersion4();
    void historyWithoutTheNoteColumnGetsItAndKeepsItsRows();
    void newerFileIsSetAsideNotDeleted();
    void failedOpenReachesTheCaller();
    void insertAddsOrReplaces();
    void updateWritesOnlySetFields();
    void deleteChildJobsMatchesTextParentId();
    void connectionNamesAreBoundNotSpliced();
    void queriesRunInTheOrderIssued();
    void historyQueries();
    void rowToRecord();
    void writesIssuedAsTheProcessEndsAreKept();

private:
    QString dbPath() const { return m_dir->filePath(Database::kFileName); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The Database is shared by the whole process, so it is pointed at an empty folder before each
// test; otherwise rows from one test would show up in the next.
void TestDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    useDatabaseFolder(m_dir->path());
}

void TestDatabase::newFileHasBothTablesAtVersion5()
{
    // This first query makes the file; the side connection below needs it to exist with its
    // tables.
    QVERIFY(QCoro::waitFor(Job::getAll(Database::instance())).isEmpty());
    // SQLite keeps the foreign key setting per connection and not in the file, so it has to be
    // asked through the database's own connection; a side connection would only report its own.
    const bool foreignKeys = QCoro::waitFor(Database::instance().run<bool>([](QSqlDatabase &db) {
        return sql::select(db, QStringLiteral("PRAGMA foreign_keys"))
                   .value(0)
                   .value(QStringLiteral("foreign_keys"))
                   .toInt()
            == 1;
    }));
    QVERIFY(foreignKeys);

    SideConnection side(dbPath());
    QCOMPARE(side.version(), 5);
    QCOMPARE(side.columns(QStringLiteral("job")),
        QStringList({ "id INTEGER", "title TEXT", "type INTEGER", "lastUpdated TEXT", "lastExecution TEXT",
            "created TEXT", "srcRemote TEXT", "srcPath TEXT", "dstRemote TEXT", "dstPath TEXT", "configJson TEXT",
            "anotherAddTargetList TEXT", "isChildJob TEXT", "parentId TEXT", "connectionName TEXT" }));
    QCOMPARE(side.columns(QStringLiteral("history")),
        QStringList({ "id INTEGER", "jobId INTEGER", "startTime TEXT", "elapsedTime INTEGER", "status TEXT",
            "numFiles INTEGER", "numBytes INTEGER", "notes TEXT" }));
    // The record's list of columns has to match the fifteen columns of the table above.
    QCOMPARE(Job::columns().size(), 15);
}

void TestDatabase::upgradesVersion1()
{
    {
        // The inner block closes this connection before the database opens the same file and
        // changes its tables.
        SideConnection side(dbPath());
        side.exec(QString::fromLatin1(kJobV1));
        side.exec(QString::fromLatin1(kHistory));
        side.exec(QStringLiteral("INSERT INTO job (title, type) VALUES ('a', 7), ('b', 8)"));
        side.exec(QStringLiteral("PRAGMA user_version = 1"));
    }
    // Opening for this query runs the upgrade, so the rows already have the columns added since
    // version 1.
    const QList<Job> jobs = QCoro::waitFor(Job::getAll(Database::instance()));
    QCOMPARE(titles(jobs), QStringList({ "a", "b" }));
    for (const Job &j : jobs) {
        QCOMPARE(j.anotherAddTargetList.value(), std::optional<QString>(QStringLiteral("[]")));
        QCOMPARE(j.isChildJob.value(), std::optional<QString>(QStringLiteral("false")));
        // Set but without a value: the column was read and holds NULL, unlike a column that the
        // row did not have at all.
        QVERIFY(j.parentId.isSet());
        QVERIFY(!j.parentId.value());
        QCOMPARE(j.connectionName.value(), std::optional<QString>(QStringLiteral("Embedded Rclone")));
    }
    SideConnection side(dbPath());
    QCOMPARE(side.version(), 5);
    // The eleven old columns plus the four added ones.
    QCOMPARE(side.columns(QStringLiteral("job")).size(), 15);
}

void TestDatabase::upgradesVersion4()
{
    {
        SideConnection side(dbPath());
        side.exec(QString::fromLatin1(kJobV4));
        side.exec(QString::fromLatin1(kHistory));
        // The names cover each case of the renaming: the exact old name, the same in capitals, a
        // longer name that only begins with it, an unrelated one, and NULL. Only the first two may
        // change.
        side.exec(QStringLiteral("INSERT INTO job (title, connectionName) VALUES ('a', 'Internal Rclone'), "
                                 "('b', 'INTERNAL RCLONE'), ('c', 'internal rclone 2'), ('d', 'Work'), ('e', NULL)"));
        side.exec(QStringLiteral("PRAGMA user_version = 4"));
    }
    QStringList names;
    for (const Job &j : QCoro::waitFor(Job::getAll(Database::instance())))
        names.append(j.connectionName.valueOr(QStringLiteral("<null>")));
    QCOMPARE(names, QStringList({ "Embedded Rclone", "Embedded Rclone", "internal rclone 2", "Work", "<null>" }));
}

void TestDatabase::historyWithoutTheNoteColumnGetsItAndKeepsItsRows()
{
    // Written by a build of the same version that had no column for a two-way run's note.
    {
        SideConnection side(dbPath());
        side.exec(QString::fromLatin1(kJobV4));
        side.exec(QString::fromLatin1(kHistory));
        side.exec(QStringLiteral("INSERT INTO history (jobId, status, numFiles, numBytes) VALUES (1, 'completed', 3, "
                                 "4096), (1, 'error', 0, 0)"));
        // The version is already 5, so an upgrade that went by the number alone would leave this
        // file as it is. The missing column has to be noticed from the table itself.
        side.exec(QStringLiteral("PRAGMA user_version = 5"));
    }
    const QList<History> kept = QCoro::waitFor(History::getHistoryOfJob(Database::instance(), 1));
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept.at(0).numBytes.value(), std::optional<qint64>(4096));
    QCOMPARE(kept.at(1).status.value(), std::optional<QString>(QStringLiteral("error")));
    QVERIFY(kept.at(0).runNotes().isEmpty());

    // Names a list would split on come back as they went.
    const History::RunNotes notes { { "a, b.txt", "quote\"d/ü.txt" }, History::RunEnd::stoppedWithEngine };
    // A copy of the row read above, so it carries the id by which the update finds its row.
    History noted = kept.at(0);
    noted.setRunNotes(notes);
    QCoro::waitFor(History::update(Database::instance(), noted));
    // Opened again, the column is there once and the note stays; the version is the same,
    // so an older build still opens the file.
    Database::instance().setFolder(m_dir->path());
    // This query opens the file a second time, so adding the column is tried against a table that
    // already has it.
    const QList<History> again = QCoro::waitFor(History::getHistoryOfJob(Database::instance(), 1));
    QCOMPARE(again.size(), 2);
    QVERIFY(again.at(0).runNotes() == notes);
    QVERIFY(again.at(1).runNotes().isEmpty());
    SideConnection side(dbPath());
    QCOMPARE(side.version(), 5);
    QCOMPARE(side.columns(QStringLiteral("history")).count(QStringLiteral("notes TEXT")), 1);
}

void TestDatabase::newerFileIsSetAsideNotDeleted()
{
    {
        SideConnection side(dbPath());
        side.exec(QString::fromLatin1(kJobV4));
        side.exec(QStringLiteral("INSERT INTO job (title) VALUES ('precious')"));
        // 7 is higher than the version 5 that the database writes, which marks the file as coming
        // from a newer build.
        side.exec(QStringLiteral("PRAGMA user_version = 7"));
    }
    // The answer is empty because a new file has taken the old one's place; the row is looked for
    // in the copy below.
    QVERIFY(QCoro::waitFor(Job::getAll(Database::instance())).isEmpty());
    const QString kept = m_dir->filePath(QStringLiteral("tarnwick.db.v7.bak"));
    QVERIFY(QFile::exists(kept));
    SideConnection old(kept);
    QCOMPARE(
        old.rows(QStringLiteral("SELECT title FROM job")).value(0).value(0).toString(), QStringLiteral("precious"));
    // The copy keeps its own version and row, so a newer build could still use it.
    QCOMPARE(old.version(), 7);
    SideConnection fresh(dbPath());
    QCOMPARE(fresh.version(), 5);
}

void TestDatabase::failedOpenReachesTheCaller()
{
    // The "folder" is a file: the database cannot be made there.
    const QString blocker = m_dir->filePath(QStringLiteral("file"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    useDatabaseFolder(blocker);
    // Any text means that the DatabaseError reached the awaiting caller; an empty one would mean
    // that the query had succeeded.
    QVERIFY(!QCoro::waitFor(failureOf(Job::getAll(Database::instance()))).isEmpty());
    // A later query with a usable folder opens normally.
    useDatabaseFolder(m_dir->path());
    QVERIFY(QCoro::waitFor(Job::getAll(Database::instance())).isEmpty());
}

void TestDatabase::insertAddsOrReplaces()
{
    const qint64 first = QCoro::waitFor(Job::insert(Database::instance(), job(QStringLiteral("one"))));
    const qint64 second = QCoro::waitFor(Job::insert(Database::instance(), job(QStringLiteral("two"))));
    QVERIFY(first > 0);
    QVERIFY(second > first);

    Job replacement;
    // A set id that is already in the table makes the insert replace that row; the same id is
    // handed back, and the number of rows stays at two.
    replacement.id = first;
    replacement.title = QStringLiteral("one again");
    QCOMPARE(QCoro::waitFor(Job::insert(Database::instance(), replacement)), first);
    const Job stored = QCoro::waitFor(Job::get(Database::instance(), first));
    QCOMPARE(stored.title.value(), std::optional<QString>(QStringLiteral("one again")));
    // A replaced row is a new row: what the record does not set is NULL.
    QVERIFY(!stored.connectionName.value());
    QCOMPARE(QCoro::waitFor(Job::getAll(Database::instance())).size(), 2);

    // An unknown id is not an error: the caller gets an empty job and can tell by its unset id.
    const Job missing = QCoro::waitFor(Job::get(Database::instance(), 999));
    QCOMPARE(missing, Job());
    QVERIFY(!missing.id.isSet());
}

void TestDatabase::updateWritesOnlySetFields()
{
    Job original = job(QStringLiteral("keep"));
    original.lastExecution = QStringLiteral("2026-01-01 10:00:00");
    original.srcPath = QStringLiteral("src");
    const qint64 id = QCoro::waitFor(Job::insert(Database::instance(), original));

    Job change;
    // The id picks the row and the time is the only other field set, so title, path and type must
    // come through unchanged.
    change.id = id;
    change.lastExecution = QStringLiteral("2026-12-15 20:00:00");
    QCoro::waitFor(Job::update(Database::instance(), change));

    const Job stored = QCoro::waitFor(Job::get(Database::instance(), id));
    QCOMPARE(stored.lastExecution.value(), std::optional<QString>(QStringLiteral("2026-12-15 20:00:00")));
    QCOMPARE(stored.title.value(), std::optional<QString>(QStringLiteral("keep")));
    QCOMPARE(stored.srcPath.value(), std::optional<QString>(QStringLiteral("src")));
    QCOMPARE(stored.type.value(), std::optional<qint64>(Job::kOneWaySync));

    // A field set to nothing is written as NULL.
    Job clear;
    clear.id = id;
    // Setting a field to nullopt differs from leaving it alone: the update writes the first and
    // skips the second.
    clear.srcPath.set(std::nullopt);
    QCoro::waitFor(Job::update(Database::instance(), clear));
    QVERIFY(!QCoro::waitFor(Job::get(Database::instance(), id)).srcPath.value());

    // The parent is passed as a number but kept in a text column, so 42 is read back as "42".
    QCoro::waitFor(Job::updateParentId(Database::instance(), id, 42));
    QCOMPARE(QCoro::waitFor(Job::get(Database::instance(), id)).parentId.value(),
        std::optional<QString>(QStringLiteral("42")));
    QCoro::waitFor(Job::remove(Database::instance(), id));
    QVERIFY(QCoro::waitFor(Job::getAll(Database::instance())).isEmpty());
}

// The parent id is given as the number 12 and has to match the text "12" exactly. "120" only
// begins with it, and a row with the right parent that is not marked as a child must stay as well.
void TestDatabase::deleteChildJobsMatchesTextParentId()
{
    auto child = [](const QString &title, const QString &isChild, const QString &parent) {
        Job j = job(title);
        j.isChildJob = isChild;
        j.parentId = parent;
        return j;
    };
    QCoro::waitFor(
        Job::insert(Database::instance(), child(QStringLiteral("c1"), QStringLiteral("true"), QStringLiteral("12"))));
    QCoro::waitFor(
        Job::insert(Database::instance(), child(QStringLiteral("c2"), QStringLiteral("true"), QStringLiteral("12"))));
    QCoro::waitFor(Job::insert(
        Database::instance(), child(QStringLiteral("other parent"), QStringLiteral("true"), QStringLiteral("120"))));
    QCoro::waitFor(Job::insert(
        Database::instance(), child(QStringLiteral("not a child"), QStringLiteral("false"), QStringLiteral("12"))));
    QCoro::waitFor(Job::deleteChildJobs(Database::instance(), 12));
    QCOMPARE(titles(QCoro::waitFor(Job::getAll(Database::instance()))), QStringList({ "other parent", "not a child" }));
}

void TestDatabase::connectionNamesAreBoundNotSpliced()
{
    // Placed between quotes in a statement, this name would end the text early and add the
    // condition '1'='1', which holds for each row; the delete below would then empty the table.
    const QString tricky = QStringLiteral("x' OR '1'='1");
    QCoro::waitFor(Job::insert(Database::instance(), job(QStringLiteral("tricky"), tricky)));
    QCoro::waitFor(Job::insert(Database::instance(), job(QStringLiteral("irish"), QStringLiteral("O'Brien"))));
    QCoro::waitFor(Job::insert(Database::instance(), job(QStringLiteral("plain"), QStringLiteral("Work"))));

    // The apostrophe in the old name and the double quotes in the new one must both reach the
    // database as plain characters.
    QCoro::waitFor(
        Job::updateConnectionName(Database::instance(), QStringLiteral("O'Brien"), QStringLiteral("O'Brien \"2\"")));
    QCoro::waitFor(Job::deleteJobByConnectionName(Database::instance(), tricky));
    const QList<Job> left = QCoro::waitFor(Job::getAll(Database::instance()));
    QCOMPARE(titles(left), QStringList({ "irish", "plain" }));
    QCOMPARE(left.at(0).connectionName.value(), std::optional<QString>(QStringLiteral("O'Brien \"2\"")));
    QCOMPARE(left.at(1).connectionName.value(), std::optional<QString>(QStringLiteral("Work")));
}

void TestDatabase::queriesRunInTheOrderIssued()
{
    // Started without awaiting; the read issued last sees every write before it.
    std::vector<QCoro::Task<qint64>> inserts;
    // The tasks are kept so that their results can be checked once the read has finished.
    for (int i = 0; i < 20; ++i)
        inserts.push_back(Job::insert(Database::instance(), job(QString::number(i))));
    auto removal = Job::deleteJobByConnectionName(Database::instance(), QStringLiteral("Embedded Rclone"));
    // This job has the same connection name as the twenty before it. Run ahead of the removal it
    // would be deleted too, and run after the read it would be missing, so finding it alone proves
    // the order.
    auto late = Job::insert(Database::instance(), job(QStringLiteral("late")));
    const QList<Job> jobs = QCoro::waitFor(Job::getAll(Database::instance()));
    QCOMPARE(titles(jobs), QStringList({ "late" }));
    // Awaited only now: each insert still reports its id, although its row has since been removed.
    for (auto &task : inserts)
        QVERIFY(QCoro::waitFor(std::move(task)) > 0);
}

void TestDatabase::historyQueries()
{
    // The rows share one start time, so for job 1 the latest entry is expected to be the one
    // inserted last.
    auto run = [](qint64 jobId, const QString &status) {
        History h;
        h.jobId = jobId;
        h.startTime = QStringLiteral("2026-12-15T20:00:00.000");
        h.status = status;
        return h;
    };
    const qint64 a = QCoro::waitFor(History::insert(Database::instance(), run(1, QStringLiteral("completed"))));
    const qint64 b = QCoro::waitFor(History::insert(Database::instance(), run(1, QStringLiteral("running"))));
    QCoro::waitFor(History::insert(Database::instance(), run(2, QStringLiteral("error"))));

    QCOMPARE(
        QCoro::waitFor(History::getLatestHistoryOfJob(Database::instance(), 1)).id.value(), std::optional<qint64>(b));
    // The two lookups report a miss differently: the latest entry of an unknown job is an empty
    // record, while an unknown history id gives an empty optional.
    QCOMPARE(QCoro::waitFor(History::getLatestHistoryOfJob(Database::instance(), 99)), History());
    QVERIFY(!QCoro::waitFor(History::getHistory(Database::instance(), 999)));

    // Only the fields known when a run ends are set, so the job id and start time written at its
    // beginning have to survive the update.
    History close;
    close.id = b;
    close.status = QStringLiteral("completed");
    close.elapsedTime = 12;
    close.numFiles = 3;
    close.numBytes = 4096;
    QCoro::waitFor(History::update(Database::instance(), close));
    const auto stored = QCoro::waitFor(History::getHistory(Database::instance(), b));
    QVERIFY(stored);
    QCOMPARE(stored->status.value(), std::optional<QString>(QStringLiteral("completed")));
    QCOMPARE(stored->numBytes.value(), std::optional<qint64>(4096));
    QCOMPARE(stored->startTime.value(), std::optional<QString>(QStringLiteral("2026-12-15T20:00:00.000")));
    QCOMPARE(stored->toString(),
        QStringLiteral("History{id: %1, jobId: 1, startTime: 2026-12-15T20:00:00.000, elapsedTime: 12, status: "
                       "completed, numFiles: 3, numBytes: 4096}")
            .arg(b));

    // Moves both rows of job 1 to job 5. Removing one and then deleting the rest takes the count
    // from 2 to 1 to 0, while the row of job 2 stays.
    QCoro::waitFor(History::updateJobId(Database::instance(), 1, 5));
    QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), 5)).size(), 2);
    QCoro::waitFor(History::remove(Database::instance(), a));
    QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), 5)).size(), 1);
    QCoro::waitFor(History::deleteAll(Database::instance(), 5));
    QVERIFY(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), 5)).isEmpty());
    QCOMPARE(QCoro::waitFor(History::getHistoryOfJob(Database::instance(), 2)).size(), 1);
}

void TestDatabase::rowToRecord()
{
    // A text column that holds a number takes its text form; missing columns stay unset.
    const Job j = Job::fromRow(
        { { QStringLiteral("id"), 3 }, { QStringLiteral("parentId"), 12 }, { QStringLiteral("title"), QVariant() } });
    QCOMPARE(j.id.value(), std::optional<qint64>(3));
    QCOMPARE(j.parentId.value(), std::optional<QString>(QStringLiteral("12")));
    // The title was in the row with a null value, so it counts as set; the type was not in the row
    // and stays unset.
    QVERIFY(j.title.isSet());
    QVERIFY(!j.title.value());
    QVERIFY(!j.type.isSet());
    // Only set fields go back into a row, so the null title is there and the type is not, although
    // the text form below shows null for both.
    QCOMPARE(j.toRow().keys(), QStringList({ "id", "parentId", "title" }));
    QCOMPARE(j.toString(), QStringLiteral("Job{id: 3, title: null, type: null, lastUpdated: null, created: null}"));
    Job other;
    other.id = 3;
    // The other job has the same id but no title or parent, so equal hashes show that those fields
    // play no part.
    QCOMPARE(qHash(j), qHash(other));
}

// A job that ends as the user quits has its history row written without anyone awaiting
// it: the database thread must finish that work before the process is gone.
void TestDatabase::writesIssuedAsTheProcessEndsAreKept()
{
    const QTemporaryDir folder;
    QProcess writer;
    // The writing is done in a separate program, because only the real end of a process shows
    // whether pending writes are finished. It gets the folder and the number of rows to write.
    writer.start(QStringLiteral(TARNWICK_EXIT_AFTER_DATABASE_WRITES_PATH), { folder.path(), QStringLiteral("300") });
    QVERIFY(writer.waitForFinished(60000));
    const QByteArray errors = writer.readAllStandardError();
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);
    // A clean exit code is not enough, as trouble while the database shuts down may show up only
    // as a message on standard error.
    QVERIFY2(!errors.contains("fail") && !errors.contains("QSqlDatabase"), errors.constData());
    SideConnection side(QDir(folder.path()).filePath(Database::kFileName));
    // 300 rows with job ids from 0 to 299 show that neither the first nor the last write was lost.
    QCOMPARE(side.rows(QStringLiteral("SELECT COUNT(*), MIN(jobId), MAX(jobId) FROM history")).value(0),
        (QVariantList { 300, 0, 299 }));
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
