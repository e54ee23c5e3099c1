#include "controller/saved_jobs.h"
#include "db/database.h"
#include "support/process_state.h"

#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <memory>

// The job views' one way to the saved jobs, on a job database file of the test's own.
class TestSavedJobs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void connectionJobsAndTheirGroup();
    void removalsNotAwaitedComeBeforeTheNextRead();
    void removedJobsTakeTheirRuns();

private:
    // A job of `connection` with one extra destination; its parent id.
    qint64 save(const QString &title, const QString &connection);
    qint64 addRun(qint64 jobId);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SavedJobs> m_jobs;
};

void TestSavedJobs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    resetProcessState(m_dir->path());
    m_jobs = std::make_unique<SavedJobs>(Database::instance());
}

void TestSavedJobs::cleanup()
{
    m_jobs.reset();
    m_dir.reset();
}

qint64 TestSavedJobs::save(const QString &title, const QString &connection)
{
    SavedJobGroup group;
    group.parent.title = title;
    group.parent.type = Job::kOneWaySync;
    group.parent.connectionName = connection;
    group.parent.isChildJob = QStringLiteral("false");
    Job child = group.parent;
    child.isChildJob = QStringLiteral("true");
    group.children = { child };
    group.previousChildIds = { std::nullopt };
    return QCoro::waitFor(m_jobs->save(group)).parentId;
}

qint64 TestSavedJobs::addRun(qint64 jobId)
{
    History run;
    run.jobId = jobId;
    run.status = QStringLiteral("completed");
    return QCoro::waitFor(History::insert(Database::instance(), run));
}

void TestSavedJobs::connectionJobsAndTheirGroup()
{
    const qint64 mine = save(QStringLiteral("mine"), QStringLiteral("Office"));
    save(QStringLiteral("theirs"), QStringLiteral("Office NAS"));
    QVERIFY(m_jobs->filePath().startsWith(m_dir->path()));

    const QList<Job> office = QCoro::waitFor(m_jobs->jobsOfConnection(QStringLiteral("Office")));
    QCOMPARE(office.size(), 2); // the parent and its child row, not the namesake's
    for (const Job &job : office) {
        QCOMPARE(job.title.valueOr({}), QStringLiteral("mine"));
        QCOMPARE(job.connectionName.valueOr({}), QStringLiteral("Office"));
    }
    QCOMPARE(QCoro::waitFor(m_jobs->allJobs()).size(), 4);
    QVERIFY(QCoro::waitFor(m_jobs->jobsOfConnection(QStringLiteral("office"))).isEmpty());

    QCOMPARE(QCoro::waitFor(m_jobs->job(mine)).title.valueOr({}), QStringLiteral("mine"));
    QVERIFY(!QCoro::waitFor(m_jobs->job(mine + 100)).id.value());
}

void TestSavedJobs::removalsNotAwaitedComeBeforeTheNextRead()
{
    // The history viewer deletes without waiting and reads at once: the read must not see
    // what it deleted.
    const qint64 job = save(QStringLiteral("job"), QStringLiteral("Office"));
    const qint64 first = addRun(job);
    addRun(job);
    addRun(job);

    QCoro::Task<> removal = m_jobs->removeRun(first);
    QList<History> runs = QCoro::waitFor(m_jobs->historyOf(job));
    QCOMPARE(runs.size(), 2);
    for (const History &run : runs)
        QVERIFY(run.id.value() != first);
    QCoro::waitFor(std::move(removal));

    QCoro::Task<> clearing = m_jobs->removeHistoryOf(job);
    QVERIFY(QCoro::waitFor(m_jobs->historyOf(job)).isEmpty());
    QCoro::waitFor(std::move(clearing));
}

void TestSavedJobs::removedJobsTakeTheirRuns()
{
    const qint64 gone = save(QStringLiteral("gone"), QStringLiteral("Office"));
    const qint64 kept = save(QStringLiteral("kept"), QStringLiteral("Office"));
    addRun(gone);
    addRun(kept);
    QList<qint64> ids { gone };
    for (const Job &job : QCoro::waitFor(m_jobs->jobsOfConnection(QStringLiteral("Office"))))
        if (job.parentId.valueOr({}) == QString::number(gone))
            ids.append(job.id.value().value());
    QCOMPARE(ids.size(), 2);

    QCoro::waitFor(m_jobs->remove(ids));
    const QList<Job> left = QCoro::waitFor(m_jobs->allJobs());
    QCOMPARE(left.size(), 2);
    for (const Job &job : left)
        QCOMPARE(job.title.valueOr({}), QStringLiteral("kept"));
    QVERIFY(QCoro::waitFor(m_jobs->historyOf(gone)).isEmpty());
    QCOMPARE(QCoro::waitFor(m_jobs->historyOf(kept)).size(), 1);
}

QTEST_GUILESS_MAIN(TestSavedJobs)
#include "tst_saved_jobs.moc"
