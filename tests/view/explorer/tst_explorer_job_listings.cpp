// ctest-labels: gui;engine
// What a tab shows once the jobs in its folder have ended, on a real engine whose transfers
// are slowed, so that jobs end in another order than they started; into a local folder and
// into a real SFTP server's.
#include "controller/provider/cut_copy_paste.h"
#include "controller/provider/job_status_notifier.h"
#include "controller/settings_controller.h"
#include "model/file_table_model.h"
#include "model/preferences.h"
#include "support/explorer_tabs.h"
#include "support/sftp_server.h"
#include "util/fire_and_forget.h"
#include "view/explorer/explorer_actions.h"
#include "view/explorer/explorer_list_view.h"
#include "view/explorer/explorer_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace explorerTesting;

namespace
{

constexpr int kJobTimeout = 60000;

// The rows of the table by name, with the size each shows.
QMap<QString, qint64> shownSizes(ExplorerListView *table)
{
    QMap<QString, qint64> out;
    for (const FileItemPtr &item : table->model()->entriesWithoutSyntheticRow())
        out.insert(item->Name, item->Size);
    return out;
}

} // namespace

class TestExplorerJobListings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void aPasteOf200FilesShowsThemAllWhenTheLastJobEnds_data();
    void aPasteOf200FilesShowsThemAllWhenTheLastJobEnds();
    void aFinishedJobLeavesTheFolderTheUserEntered();

private:
    QTemporaryDir m_prefsDir;
    ExplorerTabs m_tabs;
    // Why no SFTP server runs here; empty when "sftp" is one.
    QString m_sftpUnavailable;
    SftpServer m_sftp;
};

void TestExplorerJobListings::initTestCase()
{
    setPreferencesFile(m_prefsDir.filePath(QStringLiteral("Tarnwick.conf")));
    // 2 MB/s for all transfers together: a big file's job runs for seconds while small
    // files' jobs end at once.
    RealEngine::Options options;
    options.extraArgs = QStringList { QStringLiteral("--bwlimit"), QStringLiteral("2M") };
    QVERIFY2(m_tabs.start(options), qPrintable(m_tabs.error()));
    settingsControllerProvider().updateConfirmDragAndDrop(false);
    m_sftpUnavailable = SftpServer::unavailableReason();
    if (m_sftpUnavailable.isEmpty()) {
        QVERIFY2(m_sftp.start(), qPrintable(m_sftp.error()));
        QVERIFY2(
            m_tabs.addRemote(QStringLiteral("sftp"), QStringLiteral("sftp"), m_sftp.remoteParameters(), m_sftp.home()),
            qPrintable(m_tabs.error()));
    }
}

void TestExplorerJobListings::cleanup()
{
    m_tabs.closeAll();
    CutCopyPaste::instance().clearItems();
}

void TestExplorerJobListings::aPasteOf200FilesShowsThemAllWhenTheLastJobEnds_data()
{
    QTest::addColumn<QString>("remote");
    QTest::newRow("local folder") << QStringLiteral("cloud");
    QTest::newRow("SFTP") << QStringLiteral("sftp");
}

void TestExplorerJobListings::aPasteOf200FilesShowsThemAllWhenTheLastJobEnds()
{
    QFETCH(QString, remote);
    if (remote == QLatin1String("sftp") && !m_sftpUnavailable.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no SFTP server can run here: ") + m_sftpUnavailable));
    // The first file's job runs for seconds; the 199 after it end within the first second.
    QMap<QString, qint64> expected;
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("f%1.bin").arg(i, 3, 10, QLatin1Char('0'));
        const QByteArray content(i == 0 ? 5 * 1024 * 1024 : 100 + i, 'x');
        writeFile(m_tabs.diskPath(QStringLiteral("box"), QStringLiteral("two-hundred/") + name), content);
        expected.insert(name, content.size());
    }
    ExplorerView *source = m_tabs.open(QStringLiteral("box"), QStringLiteral("two-hundred"), 0);
    ExplorerView *target = m_tabs.open(remote, QStringLiteral("pasted"), 1);
    ExplorerListView *into = target->listView();
    QCOMPARE(source->listView()->model()->entriesWithoutSyntheticRow().size(), 200);
    QVERIFY(shownSizes(into).isEmpty());

    ExplorerActions &actions = ExplorerActions::instance();
    actions.copy(source->listView()->model()->entriesWithoutSyntheticRow());
    fireAndForget(actions.paste(into, into->currentFolder()), QStringLiteral("paste"));
    QTRY_VERIFY_WITH_TIMEOUT(!jobStatusProvider().followedJobIds().isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(jobStatusProvider().followedJobIds().isEmpty(), kJobTimeout);
    // No Reload: the listing that follows the last job is the folder as it is then.
    QTRY_COMPARE_WITH_TIMEOUT(shownSizes(into), expected, 5000);
    QTest::qWait(1500);
    QCOMPARE(shownSizes(into), expected);
    QMap<QString, qint64> onDisk;
    for (auto [name, content] : filesBelow(m_tabs.diskPath(remote, QStringLiteral("pasted"))).asKeyValueRange())
        onDisk.insert(name, content.size());
    QCOMPARE(onDisk, expected);
}

void TestExplorerJobListings::aFinishedJobLeavesTheFolderTheUserEntered()
{
    // Well past the limiter's first burst, so the copy runs for seconds and its end is not
    // seen before the test has seen it start.
    writeFile(
        m_tabs.diskPath(QStringLiteral("box"), QStringLiteral("slow/big.bin")), QByteArray(16 * 1024 * 1024, 'b'));
    writeFile(m_tabs.diskPath(QStringLiteral("cloud"), QStringLiteral("parent/sub/inside.txt")), "inside");
    ExplorerView *source = m_tabs.open(QStringLiteral("box"), QStringLiteral("slow"), 0);
    ExplorerView *target = m_tabs.open(QStringLiteral("cloud"), QStringLiteral("parent"), 1);
    ExplorerListView *into = target->listView();
    ExplorerActions &actions = ExplorerActions::instance();
    actions.copy({ rowNamed(source->listView(), QStringLiteral("big.bin")) });
    fireAndForget(actions.paste(into, into->currentFolder()), QStringLiteral("paste"));
    QTRY_VERIFY_WITH_TIMEOUT(!jobStatusProvider().followedJobIds().isEmpty(), 10000);

    // While the copy into "parent" runs, the user opens "sub".
    into->onDataRowDoubleTap(into->model()->rowOf(rowNamed(into, QStringLiteral("sub")).get()));
    QTRY_VERIFY(!into->isLoading());
    QCOMPARE(into->currentFolder()->Path, QStringLiteral("parent/sub"));
    QTRY_VERIFY_WITH_TIMEOUT(jobStatusProvider().followedJobIds().isEmpty(), kJobTimeout);
    QTest::qWait(1500);
    QCOMPARE(into->currentFolder()->Path, QStringLiteral("parent/sub"));
    QCOMPARE(target->state()->selectedFolder()->Path, QStringLiteral("parent/sub"));
    QCOMPARE(shownSizes(into).keys(), QStringList { "inside.txt" });
}

QTEST_MAIN(TestExplorerJobListings)
#include "tst_explorer_job_listings.moc"
