// ctest-labels: gui;engine
#include "controller/api.h"
#include "controller/connection_controller.h"
#include "controller/embedded_credential.h"
#include "controller/engine_services.h"
#include "controller/rclone_manager.h"
#include "controller/secret_store.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/job.h"
#include "model/preferences.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "view/components/dialog_overlay.h"
#include "view/components/snack_bar.h"
#include "view/settings/connection_manager_dialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

// Drives the connection manager dialog with mouse clicks against a real rclone engine, then checks
// the widgets as well as the state behind them: stored connections, selection, API address and job
// table. One engine serves the whole run, while init() gives each test a fresh folder, reset
// process state and a new window. A test usually fills the connection controller first, then opens
// the dialog with openManager() and finds its cards by name. Questions and alerts lie as further
// overlays on the same window, so tests take the last open dialog as the newest. Much of the work
// is asynchronous, which is why most results are polled for rather than read once.
class TestConnectionManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void connectToADeadAddressKeepsTheSelectionAndSaysWhy();
    void connectToALiveEngineSelectsIt();
    void deleteAsksFirstOnlyWhenTheConnectionHasJobs();
    void deleteWorksWithAnUnreadableJobDatabase_data();
    void deleteWorksWithAnUnreadableJobDatabase();
    void cardsAreMatchedByEmbeddedFlagAndName();
    void selfUpdateShowsItsResultOnTheMainWindowAfterTheManagerCloses();

private:
    ConnectionManagerDialog *openManager();
    QWidget *cardNamed(ConnectionManagerDialog *manager, const QString &name) const;
    // The manager counts as one entry, so while it is open a size above 1 means that a question or
    // an alert lies over it.
    QList<DialogOverlay *> openDialogs() const { return DialogOverlay::openOn(m_window.get()); }
    // Reads the job table anew on each call and blocks until the query is done. The list has one
    // entry per job, so two jobs of one connection give its name twice, and a job without a
    // connection name gives an empty string.
    QStringList jobConnections()
    {
        QStringList out;
        for (const Job &j : QCoro::waitFor(Job::getAll(Database::instance())))
            out.append(j.connectionName.valueOr({}));
        return out;
    }

    // Shared by all tests. Connections added under different names with m_engine.connection() lead
    // to the same process.
    RealEngine m_engine;
    // Replaced in init(), which deletes the previous test's folder. Until then the folder outlives
    // cleanup() and the window.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    // Turns null by itself once the overlay is deleted, which is how the self-update test sees
    // that the manager is gone.
    QPointer<DialogOverlay> m_overlay;
};

void TestConnectionManager::initTestCase()
{
    // A failure here keeps Qt Test from running the test functions, so they can rely on a started
    // engine.
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
}

void TestConnectionManager::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The steps depend on each other: the reset needs the new folder's path, and the controller is
    // initialised after it so that it does not start from the previous test's state.
    resetProcessState(m_dir->path());
    QCoro::waitFor(connectionControllerProvider().init());
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 900);
    m_window->show();
    setScaffoldWindow(m_window.get());
}

// Runs after a failed test too, because a failing check only returns from the test function. What
// the self-update test sets for the whole process is therefore undone here and not at that test's
// end.
void TestConnectionManager::cleanup()
{
    RcloneManager::instance().options().applicationDir.clear();
    qunsetenv(qPrintable(EmbeddedCredential::kClientUserVariable));
    qunsetenv(qPrintable(EmbeddedCredential::kClientPasswordVariable));
    // Cleared before the window is deleted, so that no pointer to a dead window stays registered.
    setScaffoldWindow(nullptr);
    m_window.reset();
}

// Returns the dialog inside the overlay and keeps the overlay in m_overlay. A failing QVERIFY ends
// in a bare return, which a function with a result cannot use, so a missing overlay aborts the
// run. The short wait is no guarantee that the cards are there; callers still poll with
// cardNamed().
ConnectionManagerDialog *TestConnectionManager::openManager()
{
    m_overlay = ConnectionManagerDialog::show(m_window.get());
    if (!m_overlay)
        qFatal("manager did not open");
    auto *manager = m_overlay->findChild<ConnectionManagerDialog *>();
    QTest::qWait(50); // the reload and probe of the opening
    return manager;
}

// Finds the name label and returns its parent as the card. Labels hidden within the manager are
// passed over. Null means that there is no such card yet, which lets callers poll. The list can be
// drawn again after an action, so look the card up anew instead of keeping the pointer.
QWidget *TestConnectionManager::cardNamed(ConnectionManagerDialog *manager, const QString &name) const
{
    for (QLabel *label : manager->findChildren<QLabel *>(QStringLiteral("cardName")))
        if (label->text() == name && label->isVisibleTo(manager))
            return label->parentWidget();
    return nullptr;
}

void TestConnectionManager::connectToADeadAddressKeepsTheSelectionAndSaysWhy()
{
    ConnectionController &store = connectionControllerProvider();
    ConnectionInfo::Fields f;
    f.displayName = QStringLiteral("Gone");
    // A free port on the loopback address has no listener, so the attempt fails for exactly the
    // reason that the alert is expected to name.
    f.remoteAddress = QStringLiteral("http://127.0.0.1:%1").arg(RealEngine::freePort());
    QCoro::waitFor(store.addConnection(m_engine.connection(QStringLiteral("Office"))));
    // The first stored connection becomes the selected one without a click. Waiting for that
    // before "Gone" is added settles which selection the failed attempt has to leave alone.
    QTRY_COMPARE(store.currentConnection().value_or(ConnectionInfo()).displayName(), QStringLiteral("Office"));
    QCoro::waitFor(store.addConnection(ConnectionInfo(f)));

    ConnectionManagerDialog *manager = openManager();
    QWidget *gone = nullptr;
    QTRY_VERIFY((gone = cardNamed(manager, QStringLiteral("Gone"))));
    QTest::mouseClick(gone->findChild<QPushButton *>(QStringLiteral("connectButton")), Qt::LeftButton);

    const auto texts = localizationProvider().value();
    QLabel *why = nullptr;
    // The condition is evaluated again on each poll. The emptiness check must come first because
    // last() needs an entry, and while the manager is still the last dialog the lookup gives null
    // and polling goes on.
    QTRY_VERIFY(
        !openDialogs().isEmpty() && (why = openDialogs().last()->findChild<QLabel *>(QStringLiteral("alertMessage"))));
    // The alert has two lines: the general advice, then the reason found for this address.
    QCOMPARE(why->text(), texts->unableToConnectPleaseCheck() + QLatin1Char('\n') + texts->nothingListensAtAddress());
    QCOMPARE(
        openDialogs().last()->findChild<QLabel *>(QStringLiteral("alertTitle"))->text(), texts->connectionFailed());
    auto *bar = m_window->findChild<SnackBar *>();
    QVERIFY(bar);
    QCOMPARE(bar->message(), texts->failedToConnect());
    QCOMPARE(store.currentConnection()->displayName(), QStringLiteral("Office"));
    // The selection and the address that requests go to are separate state, so both are checked to
    // have stayed with "Office".
    QCOMPARE(API::serverURL(), m_engine.url());
    QCOMPARE(manager->findChild<QLabel *>(QStringLiteral("connectedToLine"))->text(),
        texts->connectedTo() + QStringLiteral(": Office"));
}

void TestConnectionManager::connectToALiveEngineSelectsIt()
{
    ConnectionController &store = connectionControllerProvider();
    ConnectionInfo::Fields f;
    f.displayName = QStringLiteral("Gone");
    f.remoteAddress = QStringLiteral("http://127.0.0.1:%1").arg(RealEngine::freePort());
    QCoro::waitFor(store.addConnection(ConnectionInfo(f)));
    // The dead connection is stored first and so becomes the selection. The click on "Office" then
    // has something to change; stored the other way round, the test would pass without any click.
    QTRY_VERIFY(store.currentConnection());
    QCoro::waitFor(store.addConnection(m_engine.connection(QStringLiteral("Office"))));

    ConnectionManagerDialog *manager = openManager();
    QWidget *office = nullptr;
    QTRY_VERIFY((office = cardNamed(manager, QStringLiteral("Office"))));
    auto *connect = office->findChild<QPushButton *>(QStringLiteral("connectButton"));
    // Checked before the click so that the changed label further down proves a change.
    QCOMPARE(connect->text(), localizationProvider().value()->connect());
    QTest::mouseClick(connect, Qt::LeftButton);
    QTRY_COMPARE(store.currentConnection().value_or(ConnectionInfo()).displayName(), QStringLiteral("Office"));
    QCOMPARE(store.currentConnection()->os(), QStringLiteral("linux"));
    QCOMPARE(API::serverURL(), m_engine.url());
    // Drawn again: the card now says it is the connected one.
    QTRY_VERIFY((office = cardNamed(manager, QStringLiteral("Office")))
        && office->findChild<QPushButton *>(QStringLiteral("connectButton"))->text()
            == localizationProvider().value()->connected());
    QVERIFY(office->property("selectedCard").toBool());
}

// Jobs belong to a connection by name. Both connections here share one engine and differ only in
// name, so the single job must count for "Office" and not for "Spare".
void TestConnectionManager::deleteAsksFirstOnlyWhenTheConnectionHasJobs()
{
    ConnectionController &store = connectionControllerProvider();
    QCoro::waitFor(store.addConnection(m_engine.connection(QStringLiteral("Office"))));
    QCoro::waitFor(store.addConnection(m_engine.connection(QStringLiteral("Spare"))));
    Job job;
    job.title = QStringLiteral("nightly");
    job.connectionName = QStringLiteral("Office");
    QCoro::waitFor(Job::insert(Database::instance(), job));

    ConnectionManagerDialog *manager = openManager();
    QWidget *office = nullptr;
    QTRY_VERIFY((office = cardNamed(manager, QStringLiteral("Office"))));
    QTest::mouseClick(office->findChild<QPushButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);
    QLabel *question = nullptr;
    // The manager alone makes the size 1, so the question has arrived only when there are two
    // dialogs.
    QTRY_VERIFY(openDialogs().size() > 1
        && (question = openDialogs().last()->findChild<QLabel *>(QStringLiteral("confirmMessage"))));
    QCOMPARE(question->text(), localizationProvider().value()->deleteConnectionWithJobs(QStringLiteral("Office"), 1));

    // Cancel keeps the connection and its job.
    QTest::mouseClick(openDialogs().last()->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    // That nothing happens cannot be polled for. The pause gives a wrongly started deletion time
    // to show before the counts are read.
    QTest::qWait(50);
    QCOMPARE(store.connections().size(), 2);
    QCOMPARE(jobConnections(), QStringList({ QStringLiteral("Office") }));

    QTRY_VERIFY((office = cardNamed(manager, QStringLiteral("Office"))));
    QTest::mouseClick(office->findChild<QPushButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);
    QTRY_VERIFY(
        openDialogs().size() > 1 && openDialogs().last()->findChild<QPushButton *>(QStringLiteral("proceedButton")));
    QTest::mouseClick(openDialogs().last()->findChild<QPushButton *>(QStringLiteral("proceedButton")), Qt::LeftButton);
    QTRY_COMPARE(store.connections().size(), 1);
    // Read at once, without polling: by the time the connection has left the store, its jobs must
    // already be gone.
    QVERIFY(jobConnections().isEmpty());

    // Without saved jobs there is nothing to ask.
    QWidget *spare = nullptr;
    QTRY_VERIFY((spare = cardNamed(manager, QStringLiteral("Spare"))));
    QTest::mouseClick(spare->findChild<QPushButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);
    QTRY_VERIFY(store.connections().isEmpty());
    // Only the manager is left, so deleting "Spare" raised neither a question nor an alert.
    QCOMPARE(openDialogs().size(), 1);
}

void TestConnectionManager::deleteWorksWithAnUnreadableJobDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("random bytes") << QByteArray("\x13\x37 this is no SQLite file \xff\xfe\x00\x01", 32).repeated(64);
    // A database of the right version whose job table lacks the connection's column.
    QTest::newRow("job table without its columns") << QByteArray();
}

// A job database that cannot be read must not block deleting a connection, and it must not be
// repaired or replaced on the way. The test compares the file byte for byte before and after.
void TestConnectionManager::deleteWorksWithAnUnreadableJobDatabase()
{
    QFETCH(QByteArray, content);
    const QString file = m_dir->filePath(QStringLiteral("broken/tarnwick.db"));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("broken"))));
    // Rows with content have it written to the file as it is; the row without content gets a real
    // SQLite file built here.
    if (content.isEmpty()) {
        const QString statements = QStringLiteral("CREATE TABLE job (id INTEGER PRIMARY KEY, title TEXT); "
                                                  "INSERT INTO job (title) VALUES ('kept'); PRAGMA user_version = 5;");
        // A named connection leaves the default one, which other code may use, untouched.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("arrange"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        // The SQLite driver runs one statement per exec(), so the text is cut at its semicolons
        // into three. No statement may therefore contain a semicolon of its own.
        for (const QString &statement : statements.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            QVERIFY(QSqlQuery(db).exec(statement));
        db.close();
        // Qt wants no QSqlDatabase object left that refers to a connection when it is removed, so
        // the handle is emptied first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("arrange"));
    } else {
        // The file is flushed and closed when this block ends, before it is read back below.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray before = in.readAll();
    in.close();
    // Switched only after the damaged file exists and its bytes are saved for the comparison, so
    // the dialog meets this file and not a newly created one.
    useDatabaseFolder(m_dir->filePath(QStringLiteral("broken")));

    ConnectionController &store = connectionControllerProvider();
    QCoro::waitFor(store.addConnection(m_engine.connection(QStringLiteral("Office"))));
    ConnectionManagerDialog *manager = openManager();
    QWidget *office = nullptr;
    QTRY_VERIFY((office = cardNamed(manager, QStringLiteral("Office"))));
    QTest::mouseClick(office->findChild<QPushButton *>(QStringLiteral("deleteButton")), Qt::LeftButton);

    // The connection goes, the user learns why its jobs stayed and where the file is.
    QTRY_VERIFY(store.connections().isEmpty());
    QLabel *why = nullptr;
    QTRY_VERIFY(
        openDialogs().size() > 1 && (why = openDialogs().last()->findChild<QLabel *>(QStringLiteral("alertMessage"))));
    // The path is shown with the platform's own separators, so the expected text has to convert it
    // as well.
    QCOMPARE(why->text(), localizationProvider().value()->jobDatabaseUnreadable(QDir::toNativeSeparators(file)));
    // Checks the saved settings besides the controller's list, since a connection removed only in
    // memory would return at the next start. The entries are joined so that the name is found
    // wherever it occurs in them.
    preferences().sync();
    QVERIFY(!preferences()
                 .value(QStringLiteral("connections"))
                 .toStringList()
                 .join(QString())
                 .contains(QLatin1String("Office")));
    QVERIFY(!cardNamed(manager, QStringLiteral("Office")));

    // The file itself is as it was.
    QVERIFY(in.open(QIODevice::ReadOnly));
    // Opening the file again starts at its first byte, so this is the whole content.
    QCOMPARE(in.readAll(), before);
    useDatabaseFolder(m_dir->path());
}

void TestConnectionManager::cardsAreMatchedByEmbeddedFlagAndName()
{
    ConnectionInfo::Fields embedded;
    embedded.isInternal = true;
    embedded.displayName = ConnectionInfo::kEmbeddedDisplayName;
    embedded.os = QStringLiteral("linux");
    setSelectedConnection(ConnectionInfo(embedded));
    // Same name and same system, only the embedded flag differs. A match by name alone would mark
    // both cards as selected.
    ConnectionInfo::Fields lookalike = embedded;
    lookalike.isInternal = false;
    QVERIFY(ConnectionManagerDialog::isSelected(ConnectionInfo(embedded)));
    QVERIFY(!ConnectionManagerDialog::isSelected(ConnectionInfo(lookalike)));
    // Also the starting point for the second half, which expects no header line because nothing is
    // selected.
    setSelectedConnection(std::nullopt);
    QVERIFY(!ConnectionManagerDialog::isSelected(ConnectionInfo(embedded)));

    // Nothing selected and no embedded connection stored: no header line and no embedded card.
    ConnectionManagerDialog *manager = openManager();
    QTest::qWait(50);
    QVERIFY(!manager->findChild<QLabel *>(QStringLiteral("connectedToLine")));
    QVERIFY(!manager->findChild<QWidget *>(QStringLiteral("embeddedCard")));
}

// The update goes on after the dialog that started it has closed, and its outcome must still reach
// the user. The test closes the manager halfway and waits for the result on the main window.
void TestConnectionManager::selfUpdateShowsItsResultOnTheMainWindowAfterTheManagerCloses()
{
    // The executable beside the application is a stand-in whose update takes a moment and
    // succeeds, and that runs the real engine otherwise. The test's own engine on the stored
    // address is not one the manager started, so a new one starts after the update.
    const QString app = m_dir->filePath(QStringLiteral("app"));
    QDir().mkpath(app);
    QFile script(app + QStringLiteral("/rclone"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The one-second sleep leaves time to see the busy state and to close the manager. For other
    // arguments exec replaces the shell with rclone from the search path, so the process id the
    // manager holds is the engine's own and killing it leaves no child behind.
    script.write("#!/bin/sh\nif [ \"$1\" = selfupdate ]; then sleep 1; exit 0; fi\nexec rclone \"$@\"\n");
    // Must be closed before it is run: Linux refuses to execute a file that is still open for
    // writing.
    script.close();
    // A newly created file has no execute permission.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    RcloneManager &engine = RcloneManager::instance();
    connectEngineManager(engine, connectionControllerProvider());
    engine.options().applicationDir = app;
    engine.options().selfUpdatePause = std::chrono::milliseconds(10);
    // The test's engine takes the embedded engine's place, credential included.
    qputenv(qPrintable(EmbeddedCredential::kClientUserVariable), m_engine.user().toUtf8());
    qputenv(qPrintable(EmbeddedCredential::kClientPasswordVariable), m_engine.password().toUtf8());
    ConnectionInfo embedded = m_engine.connection(ConnectionInfo::kEmbeddedDisplayName);
    embedded.setIsInternal(true);
    // Without a stored embedded connection the manager shows no embedded card, so this has to come
    // before it opens.
    connectionControllerProvider().saveRcloneVersionInternalConnection(embedded);

    ConnectionManagerDialog *manager = openManager();
    QPushButton *update = nullptr;
    QTRY_VERIFY((update = manager->findChild<QPushButton *>(QStringLiteral("selfUpdateButton"))));
    QTest::mouseClick(update, Qt::LeftButton);
    QLabel *path = nullptr;
    QTRY_VERIFY(openDialogs().size() > 1
        && (path = openDialogs().last()->findChild<QLabel *>(QStringLiteral("executablePath"))));
    // The question must name the copy in the application folder, since that is the one to be
    // updated, and not the rclone on the search path.
    QCOMPARE(path->text(), app + QStringLiteral("/rclone"));
    QTest::qWait(50);
    QTest::mouseClick(openDialogs().last()->findChild<QPushButton *>(QStringLiteral("proceedButton")), Qt::LeftButton);

    // Busy: progress in place of the buttons, so no second update can start.
    QTRY_VERIFY(engine.isSelfUpdating());
    QTRY_VERIFY(manager->findChild<QProgressBar *>(QStringLiteral("selfUpdateProgress")));
    QVERIFY(!manager->findChild<QPushButton *>(QStringLiteral("selfUpdateButton")));
    // Closes the manager while the script still sleeps. The overlay may be deleted a little later,
    // so the next line waits for the pointer to turn null.
    m_overlay->finish(false);
    QTRY_VERIFY(!m_overlay);

    QLabel *result = nullptr;
    // With the manager gone, one open dialog is enough. The long limit covers the script's sleep
    // and the start of the new engine.
    QTRY_VERIFY_WITH_TIMEOUT(!openDialogs().isEmpty()
            && (result = openDialogs().last()->findChild<QLabel *>(QStringLiteral("selfUpdateResult"))),
        15000);
    QCOMPARE(result->text(), localizationProvider().value()->rcloneSelfUpdateSucceeded());
    QVERIFY(!engine.isSelfUpdating());
    // A port other than the test engine's shows that a new process was started and the running one
    // was not simply taken over.
    QVERIFY(engine.port() != -1 && engine.port() != m_engine.port());
    QVERIFY(engine.processId() > 0);
    // The new engine is a process of its own and would otherwise outlive the test.
    QCoro::waitFor(engine.kill());
}

QTEST_MAIN(TestConnectionManager)
#include "tst_connection_manager.moc"
