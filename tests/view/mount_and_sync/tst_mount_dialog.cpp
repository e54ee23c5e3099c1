// ctest-labels: gui
// The mount dialog against a scripted engine: what it sends for an engine host on Windows
// or Linux, the alerts of its driver check, and what a refused or failed mount leaves.
#include "controller/api.h"
#include "controller/mount_controller.h"
#include "controller/selected_connection.h"
#include "controller/sync_items_info.h"
#include "l10n/localization_notifier.h"
#include "support/fake_engine.h"
#include "support/process_state.h"
#include "util/json.h"
#include "view/components/dialog_overlay.h"
#include "view/mount_and_sync/mount_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <QCoroTask>

namespace
{

// Scripted reply to options/get, from which the dialog takes its defaults. Tests check what
// becomes of them: a Linux mount must send FilePerms 420 and DirPerms 511 unchanged, a Windows
// mount must send neither, and the CacheMode given here as 0 must go out as the word "writes".
const QByteArray kOptions = R"({"mount":{"AllowOther":false,"VolumeName":"","NetworkMode":false},
 "vfs":{"ReadOnly":false,"DirCacheTime":300000000000,"CacheMode":0,"CacheMaxAge":3600000000000,
 "CacheMaxSize":-1,"DirPerms":511,"FilePerms":420},"main":{}})";

// Wrapping the first piece in QByteArray makes the plus signs join text, which two plain char
// pointers could not do. The letter goes in unescaped, so pass it without quotes or backslashes:
// "C:" gives {"dir":"C:", ...}.
QByteArray diskUsage(const char *letter)
{
    return QByteArray(R"({"dir":")") + letter + R"(","info":{"Available":1,"Free":1,"Total":2}})";
}

} // namespace

// Each test gets a new engine and window from init(), picks the kind of host with selectEngine(),
// usually fills a pane through SyncItemsInfo, and then calls openDialog(). Results are read from
// three sides: the requests the engine received, the texts of the overlays on the window, and the
// dialog's own state. selectEngine() has to come before openDialog(), since it selects the
// connection and loads the mount options.
class TestMountDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void windowsEngineMountsTheHighestFreeLetter();
    void windowsEngineWithEveryLetterTakenSendsNothing();
    void linuxEngineMakesTheFolderThenMounts();
    void aFolderThatCannotBeMadeStopsTheMount();
    void aFailedMountKeepsTheDialogOpen();
    void browseHandsThePickedFolderOver();
    void noRemoteSelected_data();
    void noRemoteSelected();
    void driverCheckAlerts_data();
    void driverCheckAlerts();

private:
    void selectEngine(const QString &os, bool embedded);
    MountDialog *openDialog(int pane);
    QStringList alertTexts(const char *name) const;
    Json lastBody(const QString &endpoint) const;

    std::unique_ptr<FakeEngine> m_engine;
    std::unique_ptr<QWidget> m_window;
    // Becomes null by itself once the overlay is deleted, so the tests take "!m_overlay" to mean
    // that the dialog has closed.
    QPointer<DialogOverlay> m_overlay;
};

// Scripts the replies of an engine where everything succeeds. A test that needs a failure calls
// clearScripts() and scripts its own set. The only local root is "/", the folder under which the
// Linux tests make their mount folder.
void TestMountDialog::init()
{
    m_engine = std::make_unique<FakeEngine>();
    QVERIFY(m_engine->listen());
    m_engine->script(QStringLiteral("options/get"), 200, kOptions);
    m_engine->script(QStringLiteral("mount/types"), 200, R"({"mountTypes":["mount","cmount"]})");
    m_engine->script(QStringLiteral("operations/mkdir"), 200, "{}");
    m_engine->script(QStringLiteral("mount/mount"), 200, "{}");
    resetProcessState();
    SyncItemsInfo::instance().localRoots = { QStringLiteral("/") };
    m_window = std::make_unique<QWidget>();
    m_window->resize(1100, 900);
    m_window->show();
    setScaffoldWindow(m_window.get());
    // The picker is set on the class, not on one dialog, so it would outlast the test that
    // installed it. The one in browseHandsThePickedFolderOver() refers to that test's local
    // variables and must not be called afterwards.
    MountDialog::setFolderPickerForTesting({});
}

// The order matters: the global window pointer is cleared before the window goes, and the window
// takes its dialogs with it while the engine they talk to still exists.
void TestMountDialog::cleanup()
{
    setScaffoldWindow(nullptr);
    m_window.reset();
    m_engine.reset();
}

// Points the application at the scripted engine. The connection is selected and passed on to API
// before the options are fetched, so that the fetch goes to this test's engine. The embedded flag
// decides whether the driver check can look at this machine or only warn that it cannot tell.
void TestMountDialog::selectEngine(const QString &os, bool embedded)
{
    ConnectionInfo::Fields fields;
    fields.displayName = QStringLiteral("Scripted");
    fields.remoteAddress = m_engine->url();
    fields.useAccount = false;
    fields.isInternal = embedded;
    ConnectionInfo connection(fields);
    connection.setOs(os);
    setSelectedConnection(connection);
    API::updateConnectionInfo();
    QCoro::waitFor(MountController::instance().fetchMountOptions());
    QVERIFY(MountController::instance().mountOptions());
}

// Opens the dialog for a pane index, where -1 stands for no pane, and gives it up to five seconds
// to finish initializing. Returns null when no overlay was opened or it holds no dialog, so
// callers check the result first.
MountDialog *TestMountDialog::openDialog(int pane)
{
    m_overlay = MountDialog::show(m_window.get(), pane);
    if (!m_overlay)
        return nullptr;
    auto *dialog = m_overlay->findChild<MountDialog *>();
    if (dialog && !dialog->isInitialized())
        (void)QTest::qWaitFor([dialog] { return dialog->isInitialized(); }, 5000);
    return dialog;
}

// Collects the labels with this object name from every overlay on the window, not just from
// m_overlay. An alert has an overlay of its own and can still be read after the mount dialog has
// closed.
QStringList TestMountDialog::alertTexts(const char *name) const
{
    QStringList out;
    for (DialogOverlay *overlay : DialogOverlay::openOn(m_window.get()))
        for (QLabel *label : overlay->findChildren<QLabel *>(QLatin1String(name)))
            out.append(label->text());
    return out;
}

// The newest request counts, as a test may send several to one endpoint. Without any request the
// result is a null Json value.
Json TestMountDialog::lastBody(const QString &endpoint) const
{
    const QList<FakeEngine::Request> requests = m_engine->requestsTo(endpoint);
    return requests.isEmpty() ? Json() : json::parse(requests.last().body);
}

void TestMountDialog::windowsEngineMountsTheHighestFreeLetter()
{
    // An external engine: its drives are found by asking for each letter in turn.
    for (const char *answer : { "", "", "C:", "D:", "" }) {
        // Replies are used up in the order scripted and the last one goes on answering. A: and B:
        // fail, C: and D: exist, and the final error serves E: to Z:. A letter that gets an error
        // counts as free.
        if (*answer)
            m_engine->script(QStringLiteral("core/du"), 200, diskUsage(answer));
        else
            m_engine->script(QStringLiteral("core/du"), 500, R"({"error":"no such drive"})");
    }
    selectEngine(QStringLiteral("windows"), false);
    SyncItemsInfo::instance().setSyncInfo(0, QStringLiteral("gdrive"), QStringLiteral("Photos"));
    MountDialog *dialog = openDialog(0);
    QVERIFY(dialog);
    QTRY_COMPARE(dialog->state().drives, (QStringList { "C:/", "D:/" }));
    QCOMPARE(dialog->state().targetChoice, QStringLiteral("Auto:"));
    // One question for each letter from A to Z, although only five replies were scripted.
    QCOMPARE(m_engine->requestsTo(QStringLiteral("core/du")).size(), 26);
    // Permissions are no option of a Windows host.
    dialog->setShowAdvancedOptions(true);
    // Waiting for a field that must appear proves that the advanced options have been built. Only
    // then does the missing permissions field in the next check mean anything.
    QTRY_VERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("cacheMaxAgeField")));
    QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("dirPermsField")));

    QCoro::waitFor(dialog->mount());
    // The overlay may be deleted a little after mount() has ended, hence the retry instead of a
    // plain check.
    QTRY_VERIFY(!m_overlay);
    QVERIFY(m_engine->requestsTo(QStringLiteral("operations/mkdir")).isEmpty());
    const Json body = lastBody(QStringLiteral("mount/mount"));
    QVERIFY(body["fs"] == "gdrive:Photos");
    // "Auto:" is turned into a letter only for the request. With C: and D: taken, the highest free
    // one is Z:, which then joins the local roots as "Z:/".
    QVERIFY(body["mountPoint"] == "Z:");
    QVERIFY(body["mountType"] == "mount");
    QVERIFY(!body["mountOpt"].contains("AllowNonEmpty"));
    QVERIFY(!body["vfsOpt"].contains("FilePerms") && !body["vfsOpt"].contains("DirPerms"));
    QVERIFY(body["vfsOpt"]["CacheMode"] == "writes");
    QVERIFY(SyncItemsInfo::instance().localRoots.contains(QStringLiteral("Z:/")));
    QTRY_VERIFY(alertTexts("alertMessage").contains(localizationProvider().value()->mountSuccess()));
}

void TestMountDialog::windowsEngineWithEveryLetterTakenSendsNothing()
{
    // This single reply answers all 26 questions. That it names X: each time makes no difference:
    // a successful answer is enough to mark the letter that was asked for as taken.
    m_engine->script(QStringLiteral("core/du"), 200, diskUsage("X:"));
    selectEngine(QStringLiteral("windows"), false);
    SyncItemsInfo::instance().setSyncInfo(1, QStringLiteral("gdrive"), QString());
    MountDialog *dialog = openDialog(1);
    QVERIFY(dialog);
    // No real letter is left to offer, so "Auto:" stands alone and has nothing to turn into. The
    // dialog still closes on mount(), but no request goes out.
    QTRY_COMPARE(dialog->state().letters, QStringList { "Auto:" });
    QCoro::waitFor(dialog->mount());
    QTRY_VERIFY(!m_overlay);
    QVERIFY(m_engine->requestsTo(QStringLiteral("mount/mount")).isEmpty());
}

void TestMountDialog::linuxEngineMakesTheFolderThenMounts()
{
    selectEngine(QStringLiteral("linux"), false);
    // The pane gives the remote with its colon. The state must hold it as "gdrive", otherwise the
    // request below would carry two colons instead of "gdrive:Photos".
    SyncItemsInfo::instance().setSyncInfo(0, QStringLiteral("gdrive:"), QStringLiteral("Photos"));
    MountDialog *dialog = openDialog(0);
    QVERIFY(dialog);
    QCOMPARE(dialog->state().selectedRemote.value_or(QString()), QStringLiteral("gdrive"));
    QCOMPARE(dialog->state().remotePath, QStringLiteral("Photos"));
    auto *target = dialog->findChild<QLineEdit *>(QStringLiteral("targetPathField"));
    QVERIFY(target && target->isReadOnly());
    // The engine runs elsewhere, so this machine's home folder is not offered as the target. With
    // an empty target the folder name lands directly under "/".
    QVERIFY(target->text().isEmpty());

    // An empty name is refused on the spot: nothing is made and nothing mounted.
    QCoro::waitFor(dialog->mount());
    QVERIFY(m_overlay);
    QTRY_VERIFY(dialog->findChild<QLabel *>(QStringLiteral("mountFolderNameError"))->isVisibleTo(dialog));
    QVERIFY(m_engine->requestsTo(QStringLiteral("operations/mkdir")).isEmpty());
    QVERIFY(m_engine->requestsTo(QStringLiteral("mount/mount")).isEmpty());

    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("mountFolderNameField"));
    // Typed through the field rather than written into the state, because editing the name is what
    // has to take the error label away again.
    QTest::keyClicks(name, QStringLiteral("gdrive"));
    QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("mountFolderNameError"))->isVisibleTo(dialog));
    QCoro::waitFor(dialog->mount());
    QTRY_VERIFY(!m_overlay);
    const Json mkdir = lastBody(QStringLiteral("operations/mkdir"));
    // The new folder is sent as a root and a path below it: "/" and "gdrive" here, which the mount
    // request then names as "/gdrive".
    QVERIFY(mkdir["fs"] == "/");
    QVERIFY(mkdir["remote"] == "gdrive");
    // A synchronous call replies only when the folder has been made, so the mount that follows can
    // count on it.
    QVERIFY(mkdir["_async"] == false);
    const Json body = lastBody(QStringLiteral("mount/mount"));
    QVERIFY(body["fs"] == "gdrive:Photos");
    QVERIFY(body["mountPoint"] == "/gdrive");
    QVERIFY(body["mountOpt"]["AllowNonEmpty"] == true);
    QVERIFY(body["vfsOpt"]["FilePerms"] == 420);
    QVERIFY(body["vfsOpt"]["DirPerms"] == 511);
    QVERIFY(SyncItemsInfo::instance().localRoots.contains(QStringLiteral("/gdrive/")));
}

void TestMountDialog::aFolderThatCannotBeMadeStopsTheMount()
{
    // The successful replies from init() must go first. Replies are served in order, so an error
    // added behind them would not be the first answer.
    m_engine->clearScripts();
    m_engine->script(QStringLiteral("options/get"), 200, kOptions);
    m_engine->script(QStringLiteral("mount/types"), 200, R"({"mountTypes":[]})");
    m_engine->script(QStringLiteral("operations/mkdir"), 500,
        R"({"error":"mkdir /gdrive: permission denied","input":{},"path":"operations/mkdir","status":500})");
    selectEngine(QStringLiteral("linux"), false);
    SyncItemsInfo::instance().setSyncInfo(0, QStringLiteral("gdrive"), QString());
    MountDialog *dialog = openDialog(0);
    QVERIFY(dialog);
    // Set directly in the state, as this test is about what happens after the name has been
    // accepted.
    dialog->state().mountFolderName = QStringLiteral("gdrive");
    QCoro::waitFor(dialog->mount());
    QTRY_VERIFY(!alertTexts("alertMessage").isEmpty());
    const auto texts = localizationProvider().value();
    // Only the "error" text of the reply is shown, below the translated headline and an empty
    // line. The other fields of the reply stay out of the alert.
    QCOMPARE(alertTexts("alertMessage").last(),
        texts->failedMount() + QStringLiteral("\n\nmkdir /gdrive: permission denied"));
    QVERIFY(m_engine->requestsTo(QStringLiteral("mount/mount")).isEmpty());
    QVERIFY(m_overlay && !m_overlay->isFinished());
    QVERIFY(!SyncItemsInfo::instance().localRoots.contains(QStringLiteral("/gdrive/")));
}

void TestMountDialog::aFailedMountKeepsTheDialogOpen()
{
    m_engine->clearScripts();
    m_engine->script(QStringLiteral("options/get"), 200, kOptions);
    m_engine->script(QStringLiteral("mount/types"), 200, R"({"mountTypes":[]})");
    m_engine->script(QStringLiteral("operations/mkdir"), 200, "{}");
    m_engine->script(QStringLiteral("mount/mount"), 500, R"({"error":"fuse: device not found","status":500})");
    selectEngine(QStringLiteral("linux"), false);
    SyncItemsInfo::instance().setSyncInfo(0, QStringLiteral("gdrive"), QString());
    MountDialog *dialog = openDialog(0);
    QVERIFY(dialog);
    dialog->state().mountFolderName = QStringLiteral("m");
    // Stands for something the user has typed. It must still be there after the failure, so that
    // another try does not start from an empty form.
    dialog->state().mountOptions.mount.volumeNameController = QStringLiteral("typed");
    QCoro::waitFor(dialog->mount());
    // With the engine's own reason.
    QTRY_VERIFY(
        alertTexts("alertMessage")
            .contains(localizationProvider().value()->failedMount() + QStringLiteral("\n\nfuse: device not found")));
    QVERIFY(m_overlay && !m_overlay->isFinished());
    QCOMPARE(dialog->state().mountOptions.mount.volumeNameController, QStringLiteral("typed"));
    // One request exactly: a failed mount is not repeated without the user asking.
    QCOMPARE(m_engine->requestsTo(QStringLiteral("mount/mount")).size(), 1);
    // No mount types reported: the request names none, and the row is not offered.
    QVERIFY(lastBody(QStringLiteral("mount/mount"))["mountType"] == "");
}

void TestMountDialog::browseHandsThePickedFolderOver()
{
    QList<QStringList> asked;
    // The picker has three outcomes: a path, an empty string for the root of the remote, and no
    // value at all for Cancel. The last two must not be mixed up, since one clears the path and
    // the other keeps it.
    std::optional<QString> answer = QStringLiteral("Photos/2024");
    // Stands in for the folder picker and records what it was called with. It holds references to
    // the local variables above, so each browse is waited for before the test changes the answer.
    MountDialog::setFolderPickerForTesting(
        [&](QWidget *, QString remote, QString initial) -> QCoro::Task<std::optional<QString>> {
            asked.append({ remote, initial });
            co_return answer;
        });
    selectEngine(QStringLiteral("linux"), true);
    MountDialog *dialog = openDialog(-1);
    QVERIFY(dialog);
    // Without a remote there is nothing to browse.
    QCoro::waitFor(dialog->browseRemotePath());
    QVERIFY(asked.isEmpty());

    dialog->state().chooseRemote(QStringLiteral("gdrive"));
    QCoro::waitFor(dialog->browseRemotePath());
    QCOMPARE(asked, (QList<QStringList> { { "gdrive", "" } }));
    QCOMPARE(dialog->state().remotePath, QStringLiteral("Photos/2024"));
    QTRY_COMPARE(
        dialog->findChild<QLineEdit *>(QStringLiteral("remotePathField"))->text(), QStringLiteral("Photos/2024"));
    // Cancel in the picker keeps the path.
    answer.reset();
    QCoro::waitFor(dialog->browseRemotePath());
    QCOMPARE(asked.size(), 2);
    // The second call starts from the folder chosen in the first one, not from the root again.
    QCOMPARE(asked.last(), (QStringList { "gdrive", "Photos/2024" }));
    QCOMPARE(dialog->state().remotePath, QStringLiteral("Photos/2024"));
    // The root comes back empty, as the explorer names it.
    answer = QString();
    QCoro::waitFor(dialog->browseRemotePath());
    QCOMPARE(dialog->state().remotePath, QString());
}

void TestMountDialog::noRemoteSelected_data()
{
    QTest::addColumn<int>("pane");
    QTest::newRow("no pane") << -1;
    // Nothing in this test gives pane 2 a location, so it must behave like having no pane at all.
    QTest::newRow("a pane without location") << 2;
}

void TestMountDialog::noRemoteSelected()
{
    QFETCH(int, pane);
    // Embedded Linux is the case without a driver alert. An external engine would add its own
    // warning, and the exact comparisons below expect a single alert.
    selectEngine(QStringLiteral("linux"), true);
    MountDialog *dialog = openDialog(pane);
    QVERIFY(dialog);
    QVERIFY(!dialog->state().selectedRemote);
    QCOMPARE(dialog->state().remotePath, QString());
    QCoro::waitFor(dialog->mount());
    const auto texts = localizationProvider().value();
    QTRY_COMPARE(alertTexts("alertTitle"), QStringList { texts->remoteSelRequired() });
    QCOMPARE(alertTexts("alertMessage"), QStringList { texts->remoteSelRequiredDescription() });
    QVERIFY(m_engine->requestsTo(QStringLiteral("mount/mount")).isEmpty());
}

// An empty title stands for no alert at all; the message and button columns are then not looked
// at.
void TestMountDialog::driverCheckAlerts_data()
{
    QTest::addColumn<QString>("os");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("downloadButton");
    const auto texts = localizationProvider().value();
    QTest::newRow("embedded Linux: installed") << "linux" << true << ""
                                               << "" << false;
    // This machine has no registry and no macFUSE library.
    QTest::newRow("embedded Windows without WinFsp")
        << "windows" << true << texts->error() << texts->winFSPNotInstalled() << true;
    QTest::newRow("embedded macOS without macFUSE")
        << "macos" << true << texts->error() << texts->macFUSENotInstalled() << true;
    QTest::newRow("external engine") << "linux" << false << texts->warning()
                                     << texts->cannotCheckIfSoftwareForMountingIsInstalled() << false;
}

void TestMountDialog::driverCheckAlerts()
{
    QFETCH(QString, os);
    QFETCH(bool, embedded);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(bool, downloadButton);
    selectEngine(os, embedded);
    MountDialog *dialog = openDialog(-1);
    QVERIFY(dialog);
    // An alert may use either pair of label names. Joining both lists lets one comparison check
    // the text and also that there is no second alert of the other kind.
    QStringList titles = alertTexts("alertTitle") + alertTexts("driverAlertTitle");
    QStringList messages = alertTexts("alertMessage") + alertTexts("driverAlertMessage");
    if (title.isEmpty()) {
        QVERIFY(titles.isEmpty());
        return;
    }
    QCOMPARE(titles, QStringList { title });
    QCOMPARE(messages, QStringList { message });
    QPushButton *download = nullptr;
    for (DialogOverlay *overlay : DialogOverlay::openOn(m_window.get()))
        if (auto *button = overlay->findChild<QPushButton *>(QStringLiteral("goToDownloadPageButton")))
            download = button;
    // Checked both ways: a missing driver must offer the download, while the plain warning for an
    // external engine must not.
    QCOMPARE(download != nullptr, downloadButton);
}

// Provides main() and runs the private slots. The moc file included after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMountDialog)
#include "tst_mount_dialog.moc"
