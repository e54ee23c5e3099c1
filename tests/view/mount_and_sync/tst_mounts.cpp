// ctest-labels: gui;engine
// Mounting for real: a folder of an alias remote mounted through the mount dialog into a
// folder under the user's home, listed by the mount manager and unmounted again, and a
// folder of an SFTP remote on a real OpenSSH server on loopback, with the files checked on
// disk. Also saves pictures of both dialogs (under xvfb-run for people to look at; they
// assert nothing about pixels).
#include "controller/api.h"
#include "controller/api_mount_calls.h"
#include "controller/fetch_remote_list.h"
#include "controller/mount_controller.h"
#include "controller/mount_requests.h"
#include "controller/secret_store.h"
#include "controller/settings_controller.h"
#include "controller/sync_items_info.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/preferences.h"
#include "support/fake_engine.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "support/sftp_server.h"
#include "util/json.h"
#include "view/components/dialog_overlay.h"
#include "view/mount_and_sync/mount_dialog.h"
#include "view/mount_and_sync/mount_manager_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

namespace
{

// Makes the parent folders first, so "/2024/beach.jpg" can be written below a folder that does not
// exist yet. A file that cannot be opened ends the whole program, as no test makes sense without
// its data. The data is flushed when the QFile goes out of scope.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(data);
}

// Sorted by name, so tests can compare with a fixed list. A folder that does not exist gives an
// empty list too, just like one where nothing is mounted.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// One real engine and one temporary home serve all tests, while the window is new for each.
// initTestCase() creates the "photos" alias and loads the remotes and mount options that every
// later mount reads. Mounts are ended after each test, but the folders made for them stay in the
// home, so most tests use a folder name of their own.
class TestMounts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void mountFromAPaneThenUnmountInTheManager();
    void unmountAllEndsEveryMount();
    void aMountFromTheManagerClosesTheDialogAndIsListed();
    void anSftpFolderMountsAsThePaneShowsIt();
    void aRefusedMountSaysWhy();
    void aFolderThatIsAMountPointIsRefused();
    void aFailedUnmountSaysWhy();
    void screenshots_data();
    void screenshots();

private:
    MountDialog *dialogIn(DialogOverlay *overlay);
    QString mountTwo();
    QStringList alertMessages() const;

    // The order of these members counts. They are destroyed from the last to the first, so the
    // window and the engine are gone before the temporary folders are removed.
    QTemporaryDir m_dir;
    QTemporaryDir m_home;
    RealEngine m_engine;
    QString m_source;
    std::unique_ptr<QWidget> m_window;
};

// Starts the engine, writes the files and creates the alias before anything is fetched, so that
// the list of remotes already contains "photos". The alias leads to a folder with holiday.jpg at
// its top and beach.jpg in 2024, and the listings in the tests are compared with exactly these
// names.
void TestMounts::initTestCase()
{
    resetProcessState(m_dir.path());
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_source = m_engine.dataDir() + QStringLiteral("/photos");
    writeFile(m_source + QStringLiteral("/holiday.jpg"), "jpeg bytes");
    writeFile(m_source + QStringLiteral("/2024/beach.jpg"), "more bytes");
    int status = 0;
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "photos" }, { "type", "alias" }, { "parameters", { { "remote", m_source.toStdString() } } } },
        &status);
    QCOMPARE(status, 200);
    // The embedded engine of a user whose home is a fresh folder.
    qputenv("HOME", m_home.path().toLocal8Bit());
    m_engine.selectAsEmbedded();
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    QCoro::waitFor(MountController::instance().fetchMountOptions());
    QVERIFY(MountController::instance().mountOptions());
}

// Skipping here skips each test on a machine that cannot mount. The local roots are set back to
// "/" because cleanup() unmounts directly at the engine, which does not take the roots of the last
// test out of the application's list.
void TestMounts::init()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        QSKIP("no /dev/fuse on this machine: the engine cannot mount");
    // Either program will do, as FUSE 3 and the older FUSE name it differently.
    if (QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty()
        && QStandardPaths::findExecutable(QStringLiteral("fusermount")).isEmpty())
        QSKIP("no fusermount/fusermount3 (package fuse3): the engine cannot mount");
    SyncItemsInfo::instance().localRoots = { QStringLiteral("/") };
    SyncItemsInfo::instance().panels = {};
    m_window = std::make_unique<QWidget>();
    m_window->resize(1100, 900);
    m_window->show();
    setScaffoldWindow(m_window.get());
}

// Unmounts whatever the test left behind, also after a failed check. The language is put back
// because the French screenshots change it for the whole process.
void TestMounts::cleanup()
{
    m_engine.rc(QStringLiteral("mount/unmountall"));
    setScaffoldWindow(nullptr);
    m_window.reset();
    settingsControllerProvider().updateUILanguage(UILanguage::english);
}

// Runs while the engine can still answer, so that no mount is left in the temporary home when that
// folder is removed.
void TestMounts::cleanupTestCase()
{
    m_engine.rc(QStringLiteral("mount/unmountall"));
}

// Accepts a null overlay and then returns null. Otherwise it waits up to five seconds for the
// dialog to initialize; some callers want only this wait and ignore the result.
MountDialog *TestMounts::dialogIn(DialogOverlay *overlay)
{
    auto *dialog = overlay ? overlay->findChild<MountDialog *>() : nullptr;
    if (dialog)
        (void)QTest::qWaitFor([dialog] { return dialog->isInitialized(); }, 5000);
    return dialog;
}

// Looks at all overlays on the window, since the success message appears after the overlay of the
// mount dialog has gone.
QStringList TestMounts::alertMessages() const
{
    QStringList out;
    for (DialogOverlay *overlay : DialogOverlay::openOn(m_window.get()))
        for (QLabel *label : overlay->findChildren<QLabel *>(QStringLiteral("alertMessage")))
            out.append(label->text());
    return out;
}

// The whole round as a user makes it: open the dialog from a pane, type a name, mount, read a
// file, then unmount in the manager. After each half the local roots are checked as well, since
// they must follow the mounts.
void TestMounts::mountFromAPaneThenUnmountInTheManager()
{
    SyncItemsInfo::instance().setSyncInfo(0, QStringLiteral("photos"), QStringLiteral("2024"));
    QPointer<DialogOverlay> overlay = MountDialog::show(m_window.get(), 0);
    MountDialog *dialog = dialogIn(overlay);
    QVERIFY(dialog);
    // The embedded engine on Linux: no driver alert, and the folder is made in the home.
    QCOMPARE(DialogOverlay::openOn(m_window.get()).size(), 1);
    auto *target = dialog->findChild<QLineEdit *>(QStringLiteral("targetPathField"));
    QTRY_VERIFY(target && target->text() == m_home.path());
    QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("remoteCombo"))->currentText(), QStringLiteral("photos"));
    QTest::keyClicks(
        dialog->findChild<QLineEdit *>(QStringLiteral("mountFolderNameField")), QStringLiteral("Pictures"));
    // The click only starts the mount, which goes on in the event loop. The closing of the overlay
    // is the sign that it succeeded, and a real mount gets up to 20 seconds for it.
    QTest::mouseClick(overlay->findChild<QPushButton *>(QStringLiteral("mountButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!overlay, 20000);

    const QString point = m_home.path() + QStringLiteral("/Pictures");
    // The folder exists but is empty until the mount is in place, so the listing is retried until
    // the file shows up.
    QTRY_COMPARE(entries(point), QStringList { "beach.jpg" });
    QFile seen(point + QStringLiteral("/beach.jpg"));
    QVERIFY(seen.open(QIODevice::ReadOnly));
    QCOMPARE(seen.readAll(), QByteArray("more bytes"));
    // Must come before the unmount below: an open file keeps the mount busy and the unmount would
    // be refused.
    seen.close();
    QVERIFY(SyncItemsInfo::instance().localRoots.contains(point + QLatin1Char('/')));
    QTRY_VERIFY(alertMessages().contains(localizationProvider().value()->mountSuccess()));

    QPointer<DialogOverlay> managerOverlay = MountManagerDlg::show(m_window.get());
    auto *manager = managerOverlay->findChild<MountManagerDlg *>();
    QTRY_VERIFY(!manager->isLoading());
    QCOMPARE(manager->mounts().size(), 1);
    QCOMPARE(manager->mounts().first().mountPoint, point);
    QLabel *row = nullptr;
    // The assignment inside the check is intended. It looks for the row again on each retry, until
    // the manager has built it.
    QTRY_VERIFY((row = manager->findChild<QLabel *>(QStringLiteral("mountText"))));
    QCOMPARE(row->text(), manager->mounts().first().fs + QStringLiteral(" -> ") + point);
    // Debian's engine names the folder the alias leads to.
    const QString fs = manager->mounts().first().fs;
    // The end of the text is compared because the start is the engine's data folder, which differs
    // from run to run. The unresolved form "photos:2024" would not pass.
    QVERIFY2(fs.endsWith(QStringLiteral("photos/2024")), qPrintable(fs));

    QTest::mouseClick(manager->findChild<QPushButton *>(QStringLiteral("unmountButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        alertMessages().contains(fs + QStringLiteral(" ") + localizationProvider().value()->unmountSuccess()), 20000);
    // The mount folder itself stays. It was made empty, so seeing nothing in it means that the
    // remote is no longer there.
    QTRY_VERIFY(entries(point).isEmpty());
    QVERIFY(!SyncItemsInfo::instance().localRoots.contains(point + QLatin1Char('/')));
    QTRY_VERIFY(manager->mounts().isEmpty());
    QTRY_VERIFY(manager->findChild<QLabel *>(QStringLiteral("noActiveMountsLabel")));
}

// Mounts the root of "photos" as First and Second in the home without the dialog: a state is
// filled, turned into a plan and carried out. Returns an empty string on success, otherwise the
// name and reason of the first failure, and then the second is not tried.
QString TestMounts::mountTwo()
{
    for (const char *name : { "First", "Second" }) {
        MountDialogState state(MountEngineHost { QStringLiteral("linux"), true, true },
            *MountController::instance().mountOptions(), fetchRemoteListProvider().remoteItems(),
            SyncItemsInfo::instance().localRoots);
        state.setInitialValues({ QStringLiteral("photos"), QString() }, QString(), m_home.path());
        state.mountFolderName = QLatin1String(name);
        // The roots are read again for each plan, because every successful mount adds its folder
        // to them.
        const mountRequests::MountOutcome outcome
            = QCoro::waitFor(mountRequests::performMount(state.plan(SyncItemsInfo::instance().localRoots)));
        if (!outcome.mounted)
            return QStringLiteral("mounting %1 failed: %2").arg(QLatin1String(name), outcome.reason);
    }
    return QString();
}

void TestMounts::unmountAllEndsEveryMount()
{
    const QString failure = mountTwo();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QString first = m_home.path() + QStringLiteral("/First");
    const QString second = m_home.path() + QStringLiteral("/Second");
    QTRY_COMPARE(entries(first), (QStringList { "2024", "holiday.jpg" }));
    QTRY_COMPARE(entries(second), (QStringList { "2024", "holiday.jpg" }));

    QPointer<DialogOverlay> overlay = MountManagerDlg::show(m_window.get());
    auto *manager = overlay->findChild<MountManagerDlg *>();
    // Two separate waits: the list is filled from the engine's reply, and the rows on screen may
    // follow later.
    QTRY_COMPARE(manager->mounts().size(), 2);
    QTRY_COMPARE(manager->findChildren<QLabel *>(QStringLiteral("mountText")).size(), 2);
    // A third mount made after the list was read: Unmount all ends it too, and it leaves the
    // local roots like the listed ones.
    MountDialogState state(MountEngineHost { QStringLiteral("linux"), true, true },
        *MountController::instance().mountOptions(), fetchRemoteListProvider().remoteItems(),
        SyncItemsInfo::instance().localRoots);
    state.setInitialValues({ QStringLiteral("photos"), QString() }, QString(), m_home.path());
    state.mountFolderName = QStringLiteral("Third");
    QVERIFY(QCoro::waitFor(mountRequests::performMount(state.plan(SyncItemsInfo::instance().localRoots))).mounted);
    const QString third = m_home.path() + QStringLiteral("/Third");
    QVERIFY(SyncItemsInfo::instance().localRoots.contains(third + QLatin1Char('/')));
    // The manager does not notice the third mount by itself. This makes sure that the click below
    // really meets a list that is out of date.
    QCOMPARE(manager->mounts().size(), 2);
    QTest::mouseClick(manager->findChild<QPushButton *>(QStringLiteral("unmountAllButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(alertMessages().contains(localizationProvider().value()->unmountAllSuccess()), 20000);
    QTRY_VERIFY(entries(first).isEmpty() && entries(second).isEmpty() && entries(third).isEmpty());
    // Third has to leave the roots too, so removing just the two mounts in the manager's list
    // would not be enough.
    for (const QString &point : { first, second, third })
        QVERIFY2(!SyncItemsInfo::instance().localRoots.contains(point + QLatin1Char('/')), qPrintable(point));
    QTRY_VERIFY(manager->mounts().isEmpty());
    // Asks the engine itself, as an empty list in the manager shows only what the manager
    // believes.
    QVERIFY(QCoro::waitFor(API::fetchMountList()).isEmpty());
}

void TestMounts::aMountFromTheManagerClosesTheDialogAndIsListed()
{
    QPointer<DialogOverlay> overlay = MountManagerDlg::show(m_window.get());
    auto *manager = overlay->findChild<MountManagerDlg *>();
    QTRY_VERIFY(!manager->isLoading());
    QVERIFY(manager->mounts().isEmpty());

    // Cancel: nothing is listed anew.
    QSignalSpy listed(manager, &MountManagerDlg::listed);
    QTest::mouseClick(manager->findChild<QPushButton *>(QStringLiteral("newMountButton")), Qt::LeftButton);
    MountDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = m_window->findChild<MountDialog *>()));
    // Called for its wait alone: Cancel is clicked only when the dialog is ready. The last overlay
    // is the topmost, with the manager's own below it.
    dialogIn(DialogOverlay::openOn(m_window.get()).last());
    QTest::mouseClick(
        DialogOverlay::openOn(m_window.get()).last()->findChild<QPushButton *>(QStringLiteral("mountCancelButton")),
        Qt::LeftButton);
    QTRY_VERIFY(!m_window->findChild<MountDialog *>());
    // That something does not happen cannot be waited for with a retry, so a list read by mistake
    // gets a moment to arrive before the count is checked.
    QTest::qWait(100);
    QCOMPARE(listed.size(), 0);

    QTest::mouseClick(manager->findChild<QPushButton *>(QStringLiteral("newMountButton")), Qt::LeftButton);
    QTRY_VERIFY((dialog = m_window->findChild<MountDialog *>()));
    QPointer<DialogOverlay> dialogOverlay = DialogOverlay::openOn(m_window.get()).last();
    dialogIn(dialogOverlay);
    QVERIFY(!dialog->state().selectedRemote); // no pane
    // A click beside it does not close it.
    QTest::mouseClick(dialogOverlay, Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(dialogOverlay);
    auto *remotes = dialog->findChild<QComboBox *>(QStringLiteral("remoteCombo"));
    remotes->setCurrentIndex(remotes->findText(QStringLiteral("photos")));
    // Qt sends activated() only when a user picks an entry, not for setCurrentIndex(). Without
    // this line the dialog would show "photos" but not take it over into its state.
    Q_EMIT remotes->activated(remotes->currentIndex());
    QTRY_COMPARE(dialog->state().selectedRemote.value_or(QString()), QStringLiteral("photos"));
    QCOMPARE(dialog->state().remotePath, QString()); // the remote's root
    dialog->state().mountFolderName = QStringLiteral("FromManager");
    QTest::mouseClick(dialogOverlay->findChild<QPushButton *>(QStringLiteral("mountButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogOverlay, 20000);
    // No refresh is clicked: the manager has to read the list again on its own once the dialog has
    // mounted something.
    QTRY_COMPARE(manager->mounts().size(), 1);
    QCOMPARE(manager->mounts().first().mountPoint, m_home.path() + QStringLiteral("/FromManager"));
    QTRY_COMPARE(entries(m_home.path() + QStringLiteral("/FromManager")), (QStringList { "2024", "holiday.jpg" }));
}

// On SFTP a path is relative to the login home: "up200" is the folder the explorer shows,
// "/up200" one at the server's root. The mount shows the pane's folder and a file written
// through it reaches the server.
void TestMounts::anSftpFolderMountsAsThePaneShowsIt()
{
    const QString unavailable = SftpServer::unavailableReason();
    // A missing server is a property of the machine and no error of the code, so the test is
    // skipped with the reason.
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no SFTP server can run here: ") + unavailable));
    SftpServer server;
    QVERIFY2(server.start(), qPrintable(server.error()));
    writeFile(server.home() + QStringLiteral("/up200/report.txt"), "from the server");
    // Lies one folder above the one to be mounted. It would show up in the listing if the path
    // were dropped and the login home mounted instead.
    writeFile(server.home() + QStringLiteral("/elsewhere.txt"), "not in the folder");
    int status = 0;
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "my sftp" }, { "type", "sftp" }, { "parameters", server.remoteParameters() } }, &status);
    QCOMPARE(status, 200);
    // The list from initTestCase() was read before this remote existed, so it has to be fetched
    // again before the dialog opens.
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());

    SyncItemsInfo::instance().setSyncInfo(0, QStringLiteral("my sftp"), QStringLiteral("up200"));
    QPointer<DialogOverlay> overlay = MountDialog::show(m_window.get(), 0);
    MountDialog *dialog = dialogIn(overlay);
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("remotePathField"))->text(), QStringLiteral("up200"));
    // The path follows the colon without a slash, which keeps it relative to the login home.
    QCOMPARE(dialog->state().fs(SyncItemsInfo::instance().localRoots), QStringLiteral("my sftp:up200"));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("mountFolderNameField")), QStringLiteral("Server"));
    QTest::mouseClick(overlay->findChild<QPushButton *>(QStringLiteral("mountButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!overlay, 20000);

    const QString point = m_home.path() + QStringLiteral("/Server");
    QTRY_COMPARE_WITH_TIMEOUT(entries(point), QStringList { "report.txt" }, 20000);
    {
        // The block is there to close the file at its end, as the upload starts only after that.
        // The text has 25 characters, the size that is waited for on the server.
        QFile written(point + QStringLiteral("/from-the-mount.txt"));
        QVERIFY(written.open(QIODevice::WriteOnly));
        QCOMPARE(written.write("written through the mount"), qint64(25));
    }
    // The cache hands a closed file to the server a few seconds later.
    const QString arrived = server.home() + QStringLiteral("/up200/from-the-mount.txt");
    // A file that is not there yet has size 0 and one still arriving may be shorter, so waiting
    // for all 25 bytes avoids reading it too early.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(arrived).size() == 25, 30000);
    QFile onServer(arrived);
    QVERIFY(onServer.open(QIODevice::ReadOnly));
    QCOMPARE(onServer.readAll(), QByteArray("written through the mount"));
    QVERIFY2(!QFileInfo::exists(server.root() + QStringLiteral("/up200")), "the folder at the server's root was made");
    // Cannot be left to cleanup(), which runs after the server object of this test is gone. The
    // mount ends first, then the remote it uses is deleted, so later tests find only "photos".
    m_engine.rc(QStringLiteral("mount/unmountall"));
    m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "my sftp" } });
}

// The engine's own words come with "Failed to mount": here a remote it does not know.
void TestMounts::aRefusedMountSaysWhy()
{
    // Goes past the dialog first to learn the engine's exact words. The alert checked further down
    // is compared with this same reason, so the two ways must report alike.
    MountDialogState state(MountEngineHost { QStringLiteral("linux"), true, true },
        *MountController::instance().mountOptions(), fetchRemoteListProvider().remoteItems(),
        SyncItemsInfo::instance().localRoots);
    // The state accepts a remote that is not among the known ones, so the refusal comes from the
    // engine.
    state.setInitialValues({ QStringLiteral("gone"), QString() }, QString(), m_home.path());
    state.mountFolderName = QStringLiteral("Gone");
    const mountRequests::MountOutcome outcome
        = QCoro::waitFor(mountRequests::performMount(state.plan(SyncItemsInfo::instance().localRoots)));
    QVERIFY(!outcome.mounted);
    QVERIFY2(outcome.reason.contains(QStringLiteral("didn't find section in config file")), qPrintable(outcome.reason));

    // Through the dialog: the alert carries the same reason.
    SyncItemsInfo::instance().setSyncInfo(0, QStringLiteral("gone"), QString());
    QPointer<DialogOverlay> overlay = MountDialog::show(m_window.get(), 0);
    MountDialog *dialog = dialogIn(overlay);
    QVERIFY(dialog);
    dialog->state().mountFolderName = QStringLiteral("Gone");
    QTest::mouseClick(overlay->findChild<QPushButton *>(QStringLiteral("mountButton")), Qt::LeftButton);
    const QString expected = localizationProvider().value()->failedMount() + QStringLiteral("\n\n") + outcome.reason;
    QTRY_VERIFY_WITH_TIMEOUT(alertMessages().contains(expected), 20000);
    QVERIFY(overlay); // the dialog stays open for another try
}

// A mount over a mount point hides the first mount, which no unmount of the second reaches.
void TestMounts::aFolderThatIsAMountPointIsRefused()
{
    // Does the same steps for any target and name, with options, remotes and roots read at the
    // time of each call. The second call therefore already sees the root that the first mount
    // added.
    const auto mountAt = [](const QString &target, const QString &name) {
        MountDialogState state(MountEngineHost { QStringLiteral("linux"), true, true },
            *MountController::instance().mountOptions(), fetchRemoteListProvider().remoteItems(),
            SyncItemsInfo::instance().localRoots);
        state.setInitialValues({ QStringLiteral("photos"), QString() }, QString(), target);
        state.mountFolderName = name;
        return QCoro::waitFor(mountRequests::performMount(state.plan(SyncItemsInfo::instance().localRoots)));
    };
    const mountRequests::MountOutcome first = mountAt(m_home.path(), QStringLiteral("Twice"));
    QVERIFY2(first.mounted, qPrintable(first.reason));
    const QString point = m_home.path() + QStringLiteral("/Twice");
    QTRY_COMPARE(entries(point), (QStringList { "2024", "holiday.jpg" }));

    const QString refused = localizationProvider().value()->folderIsMountPoint();
    const mountRequests::MountOutcome second = mountAt(m_home.path(), QStringLiteral("Twice"));
    QVERIFY(!second.mounted);
    QCOMPARE(second.reason, refused);
    // Still one mount in the engine's list. Together with the listing below it shows that the
    // refusal came before anything was put over the first mount.
    QCOMPARE(QCoro::waitFor(API::fetchMountList()).size(), 1);
    QCOMPARE(entries(point), (QStringList { "2024", "holiday.jpg" }));

    // A mount point of this machine the engine did not make: refused before any folder is made.
    const mountRequests::MountOutcome system = mountAt(QStringLiteral("/"), QStringLiteral("proc"));
    // The target "/" and the name "proc" give /proc, a mount point on a running Linux system that
    // is not in the engine's own list.
    QVERIFY(!system.mounted);
    QCOMPARE(system.reason, refused);
    QCOMPARE(QCoro::waitFor(API::fetchMountList()).size(), 1);
}

// The engine's reason, not a bare "unmount failed": a program holding a file open there.
void TestMounts::aFailedUnmountSaysWhy()
{
    // A scripted engine replaces the real one here, so the busy mount is the same on every machine
    // and no program has to hold a file open.
    FakeEngine fake;
    QVERIFY(fake.listen());
    fake.script(QStringLiteral("mount/listmounts"), 200,
        R"({"mountPoints":[{"Fs":"photos:","MountPoint":"/home/ann/Photos","MountedOn":"2024-01-01T00:00:00Z"}]})");
    fake.script(QStringLiteral("mount/unmount"), 500,
        R"({"error":"failed to umount FUSE fs: exit status 1: fusermount3: failed to unmount /home/ann/Photos: Device or resource busy","status":500})");
    fake.select();
    QPointer<DialogOverlay> overlay = MountManagerDlg::show(m_window.get());
    auto *manager = overlay->findChild<MountManagerDlg *>();
    QTRY_COMPARE(manager->mounts().size(), 1);
    QPushButton *unmount = nullptr;
    QTRY_VERIFY((unmount = manager->findChild<QPushButton *>(QStringLiteral("unmountButton"))));
    QTest::mouseClick(unmount, Qt::LeftButton);
    // The alert starts with the Fs of the mount, "photos:", followed by a space, and then has the
    // engine's error inside the translated sentence.
    const QString expected = QStringLiteral("photos: ")
        + localizationProvider().value()->unmountFailedBecause(QStringLiteral(
            "failed to umount FUSE fs: exit status 1: fusermount3: failed to unmount /home/ann/Photos: Device or "
            "resource busy"));
    QTRY_VERIFY2(alertMessages().contains(expected), qPrintable(alertMessages().join('|')));
    // A failed unmount must leave the row in place, since the mount still exists and the user may
    // try again.
    QCOMPARE(manager->mounts().size(), 1);
    // Goes back to the real engine before the scripted one is destroyed at the end of this
    // function. The screenshots that follow make real mounts.
    m_engine.selectAsEmbedded();
}

void TestMounts::screenshots_data()
{
    QTest::addColumn<UILanguage>("language");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("English") << UILanguage::english << "en";
    QTest::newRow("French") << UILanguage::french << "fr";
}

// Takes one picture of each dialog per language, for example mount_dialog_fr.png and
// mount_manager_fr.png, in a folder next to the test program. Pictures of an earlier run are
// overwritten.
void TestMounts::screenshots()
{
    QFETCH(UILanguage, language);
    QFETCH(QString, suffix);
    // Set before the dialogs are opened, so that they are built with the texts of this language
    // from the start.
    settingsControllerProvider().updateUILanguage(language);
    const QString outDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(outDir));
    m_window->resize(1100, 860);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    SyncItemsInfo::instance().setSyncInfo(0, QStringLiteral("photos"), QStringLiteral("2024"));
    QPointer<DialogOverlay> overlay = MountDialog::show(m_window.get(), 0);
    MountDialog *dialog = dialogIn(overlay);
    QVERIFY(dialog);
    dialog->state().mountFolderName = QStringLiteral("Pictures");
    dialog->setShowAdvancedOptions(true);
    // This hint belongs to the advanced options, so once it exists they are part of the dialog.
    // The short wait after it leaves time for layout and painting before the picture is taken.
    QTRY_VERIFY(dialog->findChild<QLabel *>(QStringLiteral("cacheMaxSizeHint")));
    QTest::qWait(100);
    QVERIFY(m_window->grab().save(outDir + QStringLiteral("/mount_dialog_%1.png").arg(suffix)));
    overlay->dismiss();
    // The dialog must be gone before the next step, or it would also appear in the picture of the
    // manager.
    QTRY_VERIFY(!overlay);

    // Real mounts give the manager two rows to show. The second language can use the same folder
    // names, as cleanup() has ended the mounts of the first.
    const QString failure = mountTwo();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QPointer<DialogOverlay> managerOverlay = MountManagerDlg::show(m_window.get());
    auto *manager = managerOverlay->findChild<MountManagerDlg *>();
    QTRY_COMPARE(manager->findChildren<QLabel *>(QStringLiteral("mountText")).size(), 2);
    QTest::qWait(100);
    QVERIFY(m_window->grab().save(outDir + QStringLiteral("/mount_manager_%1.png").arg(suffix)));
}

QTEST_MAIN(TestMounts)
#include "tst_mounts.moc"
