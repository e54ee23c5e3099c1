// ctest-labels: engine
// The Completed tab's state over Debian's real engine: the changes of its list that land in
// one event-loop turn reach the model together, once, and leave it with the rows the whole
// list builds; an emptied list empties the model at once.
#include "call_test_helpers.h"
#include "controller/api_job_calls.h"
#include "controller/jobs_tab_view_state.h"
#include "controller/provider/job_status_notifier.h"
#include "l10n/localization_notifier.h"
#include "model/preferences.h"
#include "support/real_engine.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <memory>

using namespace testing;
using namespace std::chrono_literals;

class TestJobsTabViewState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void changesOfOneTurnApplyOnce();
    void emptiedListAppliesAtOnce();

private:
    // Copies three files as three jobs, each handed to the watcher; waits until the completed
    // list holds all three, ends the watcher and waits until the model follows the list.
    void finishThreeCopies(const QString &name);
    // The rows a model built from the whole list holds.
    QList<TransferredJobContent> rowsOfTheList() const;

    QTemporaryDir m_prefs;
    RealEngine m_engine;
    std::unique_ptr<JobStatsByJobIdNotifier> m_running;
    std::unique_ptr<CoreTransferredNotifier> m_completed;
    std::unique_ptr<JobStatusNotifier> m_watcher;
    std::unique_ptr<JobsTabViewState> m_state;
    QList<qint64> m_ids;
};

void TestJobsTabViewState::initTestCase()
{
    setPreferencesFile(m_prefs.filePath(QStringLiteral("Tarnwick.conf")));
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
}

void TestJobsTabViewState::init()
{
    m_engine.select();
    m_running = std::make_unique<JobStatsByJobIdNotifier>();
    m_completed = std::make_unique<CoreTransferredNotifier>();
    m_watcher = std::make_unique<JobStatusNotifier>(*m_running, *m_completed, JobWatchTiming { .pollInterval = 40ms });
    m_state = std::make_unique<JobsTabViewState>(
        1, TransferMonitorLists { m_running.get(), m_completed.get(), &jobStateLogProvider() });
    m_ids.clear();
}

void TestJobsTabViewState::cleanup()
{
    m_state.reset();
    m_watcher.reset();
    m_completed.reset();
    m_running.reset();
}

void TestJobsTabViewState::finishThreeCopies(const QString &name)
{
    const QString root = m_engine.dataDir() + QLatin1Char('/') + name;
    for (int i = 0; i < 3; ++i) {
        const QString file = QStringLiteral("f%1.bin").arg(i);
        writeFile(root + QStringLiteral("/src/") + file, QByteArray(1024 * (i + 1), 'x'));
        QDir().mkpath(root + QStringLiteral("/dst"));
        const QString src = (root + QStringLiteral("/src")).mid(1);
        const QString dst = (root + QStringLiteral("/dst")).mid(1);
        const qint64 id = QCoro::waitFor(API::copyFileJob(QStringLiteral("/"), src + QLatin1Char('/') + file,
            QStringLiteral("/"), dst + QLatin1Char('/') + file, JobGroupType::copy));
        QVERIFY(id > 0);
        m_ids.append(id);
        QCoro::waitFor(m_watcher->addJobStatusFetch(id, { QStringLiteral("/:") + dst }, QStringLiteral("/"),
            JobGroupType::copy, QStringLiteral("/"), { .dstPath = dst, .srcPath = src }));
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_completed->value().size() == 3 && !m_watcher->isPolling(), 20000);
    // Nothing but the test changes the list from here on: the last refreshes have landed.
    m_watcher.reset();
    QTest::qWait(300);
    QTRY_COMPARE(m_state->completedModel()->rows(), rowsOfTheList());
    QVERIFY(m_state->showsTable());
}

QList<TransferredJobContent> TestJobsTabViewState::rowsOfTheList() const
{
    CompletedTableModel whole(localizationProvider().value());
    whole.setEntries(m_completed->value());
    return whole.rows();
}

void TestJobsTabViewState::changesOfOneTurnApplyOnce()
{
    finishThreeCopies(QStringLiteral("turn"));
    CompletedTableModel *model = m_state->completedModel();
    const QList<TransferredJobContent> before = model->rows();
    const int applied = m_state->completedApplyCount();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);

    // Within one turn: two jobs open, one of them closes again, the third goes.
    m_completed->toggleExpand(m_ids.at(0));
    m_completed->toggleExpand(m_ids.at(1));
    m_completed->toggleExpand(m_ids.at(0));
    m_completed->removeTransferredItem(m_ids.at(2));
    QCOMPARE(model->rows(), before);
    QCOMPARE(m_state->completedApplyCount(), applied);

    QTRY_COMPARE(m_state->completedApplyCount(), applied + 1);
    QCOMPARE(model->rows(), rowsOfTheList());
    QCOMPARE(model->jobIds().size(), 2);
    QCOMPARE(model->rowCount(), 3); // two job rows and the second job's file
    const int opened = model->jobRow(m_ids.at(1));
    QVERIFY(opened >= 0 && opened + 1 < 3 && model->rowAt(opened + 1).isChild);
    // The job that opened and closed again caused no row to come or go.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model->resetCount(), 0);
    QTest::qWait(50);
    QCOMPARE(m_state->completedApplyCount(), applied + 1);
}

void TestJobsTabViewState::emptiedListAppliesAtOnce()
{
    finishThreeCopies(QStringLiteral("empty"));
    m_completed->toggleExpand(m_ids.at(1));
    m_completed->clear();
    QCOMPARE(m_state->completedModel()->rowCount(), 0);
    QVERIFY(!m_state->showsTable());
    QTest::qWait(50);
    QCOMPARE(m_state->completedModel()->rowCount(), 0);
    QCOMPARE(m_state->completedModel()->resetCount(), 0);
}

QTEST_MAIN(TestJobsTabViewState)
#include "tst_jobs_tab_view_state.moc"
