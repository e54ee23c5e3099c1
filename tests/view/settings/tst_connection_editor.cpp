// ctest-labels: gui;engine;keyring
#include "controller/api.h"
#include "controller/connection_controller.h"
#include "controller/secret_store.h"
#include "controller/selected_connection.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "model/preferences.h"
#include "support/fake_engine.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "view/components/dialog_overlay.h"
#include "view/settings/new_connection_dialog.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <functional>

using Arrange = std::function<void(NewConnectionDialog *editor)>;
// Lets the function type travel in a QVariant, which the test data table needs for its "arrange"
// column and QFETCH.
Q_DECLARE_METATYPE(Arrange)

class TestConnectionEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void newConnectionShowsRequiredNotesAtOnce();
    void testThenSaveKeepsThePasswordInTheKeyringOnly();
    void saveRefusesInOrder_data();
    void saveRefusesInOrder();
    void editingNeverShowsTheStoredPasswordAndKeepsIt();
    void typedPasswordReplacesTheStoredOne();
    void failedTestSaysWhy_data();
    void failedTestSaysWhy();

private:
    NewConnectionDialog *openEditor(std::optional<ConnectionInfo> edited = std::nullopt);
    void fill(NewConnectionDialog *editor, const QString &name, const QString &password);
    // The message of the innermost alert, or empty when none is open.
    QString openAlertText() const;
    QString prefsText() const
    {
        // Writes pending changes out first, because the file is then read raw from disk and not
        // through the settings object.
        preferences().sync();
        QFile f(preferences().fileName());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    RealEngine m_engine;
    // Replaced in init(), so each test function starts with its own empty settings folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    // Becomes null once the dialog is deleted; tests wait for that as the sign that a save went
    // through.
    QPointer<DialogOverlay> m_overlay;
    // Random for each run, so keyring entries of this run do not collide with those of another.
    QString m_service;
    // Set by the one test that uses the real keyring; cleanup() takes a non-null value as the sign
    // that there is an entry to remove.
    std::shared_ptr<KeychainSecretStore> m_keyring;
};

void TestConnectionEditor::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    m_service = QStringLiteral("TarnwickTest-") + RealEngine::randomToken(12);
}

void TestConnectionEditor::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Comes before the controller's init(), so that the controller loads from the fresh folder and
    // not from the state of the previous test.
    resetProcessState(m_dir->path());
    QCoro::waitFor(connectionControllerProvider().init());
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 800);
    m_window->show();
    setScaffoldWindow(m_window.get());
}

void TestConnectionEditor::cleanup()
{
    // Qt Test calls cleanup() after a failed test too, so the entry does not stay in the user's
    // keyring. The key must match the name the keyring test saves under, "Office".
    if (m_keyring)
        QCoro::waitFor(m_keyring->remove(SecretStore::connectionPasswordKey(QStringLiteral("Office"))));
    m_keyring.reset();
    // Cleared before the window is destroyed, so no pointer to a dead widget is left registered.
    setScaffoldWindow(nullptr);
    m_window.reset();
}

NewConnectionDialog *TestConnectionEditor::openEditor(std::optional<ConnectionInfo> edited)
{
    // Without a connection the dialog opens for a new one; with one it opens for editing.
    m_overlay = NewConnectionDialog::open(m_window.get(), std::move(edited));
    // QVERIFY expands to a bare return, which does not compile in a function that returns a value.
    // Aborting also spares callers a null check on the overlay.
    if (!m_overlay)
        qFatal("editor did not open");
    return m_overlay->findChild<NewConnectionDialog *>();
}

void TestConnectionEditor::fill(NewConnectionDialog *editor, const QString &name, const QString &password)
{
    // Emptied first because the key clicks add to what is there. The name goes in as real key
    // events, the other fields through setText(), which emits textChanged but not textEdited.
    editor->displayNameField()->clear();
    QTest::keyClicks(editor->displayNameField(), name);
    editor->remoteAddressField()->setText(m_engine.url());
    editor->userNameField()->setText(m_engine.user());
    editor->passwordField()->setText(password);
}

QString TestConnectionEditor::openAlertText() const
{
    const QList<DialogOverlay *> open = DialogOverlay::openOn(m_window.get());
    // Walks from the last opened overlay back. The editor's own overlay has no alertMessage label,
    // so with no alert open the result is empty.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (auto *label = (*it)->findChild<QLabel *>(QStringLiteral("alertMessage")))
            return label->text();
    return {};
}

void TestConnectionEditor::newConnectionShowsRequiredNotesAtOnce()
{
    NewConnectionDialog *editor = openEditor();
    // The address comes prefilled, which is why its required note is hidden below while the other
    // three show.
    QCOMPARE(editor->remoteAddressField()->text(), QStringLiteral("http://127.0.0.1:5572"));
    // isVisibleTo() asks about visibility relative to the editor, so the answer does not depend on
    // whether the window itself is on screen yet.
    const auto noteShown
        = [editor](const char *name) { return editor->findChild<QLabel *>(QLatin1String(name))->isVisibleTo(editor); };
    QVERIFY(noteShown("displayNameFieldRequired"));
    QVERIFY(!noteShown("remoteAddressFieldRequired"));
    QVERIFY(noteShown("userNameFieldRequired"));
    QVERIFY(noteShown("passwordFieldRequired"));
    QTest::keyClicks(editor->displayNameField(), QStringLiteral("x"));
    QVERIFY(!noteShown("displayNameFieldRequired"));
    QCOMPARE(editor->passwordField()->echoMode(), QLineEdit::Password);
}

void TestConnectionEditor::testThenSaveKeepsThePasswordInTheKeyringOnly()
{
    // The keyring is reached over the session bus. Without one the test is skipped on a
    // developer's machine but fails in CI, so it cannot drop out there unnoticed.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        if (!qEnvironmentVariableIsEmpty("CI"))
            QFAIL("no session bus in CI");
        QSKIP("no session bus: run through scripts/test.sh");
    }
    m_keyring = std::make_shared<KeychainSecretStore>(m_service);
    // Installed before the editor opens, so both the save and the later reload go through this
    // store.
    setSecretStore(m_keyring);
    NewConnectionDialog *editor = openEditor();
    fill(editor, QStringLiteral("Office"), m_engine.password());
    QCoro::waitFor(editor->testConnection());
    QVERIFY(editor->isTested());
    // The test did not enter this value; it is filled in by the connection test, and the
    // expectation ties this test to an engine running on Linux.
    QCOMPARE(editor->connectionInfo().os(), QStringLiteral("linux"));
    QCoro::waitFor(editor->save());
    QTRY_VERIFY(!m_overlay);

    ConnectionController &store = connectionControllerProvider();
    QTRY_COMPARE(store.connections().size(), 1);
    const ConnectionInfo saved = store.connections().first();
    QCOMPARE(saved.displayName(), QStringLiteral("Office"));
    QCOMPARE(saved.remoteAddress(), m_engine.url());
    QCOMPARE(saved.rcloneVersion().isEmpty(), false);
    // Read back through the keyring itself, and polled because the entry may arrive after the
    // dialog has closed.
    QTRY_COMPARE(QCoro::waitFor(m_keyring->read(SecretStore::connectionPasswordKey(QStringLiteral("Office")))),
        std::optional<QString>(m_engine.password()));
    // Finding the name shows that the connection has reached the file, which gives the next check
    // its meaning: the password is missing from a file that was really written.
    QVERIFY(prefsText().contains(QStringLiteral("Office")));
    QVERIFY(!prefsText().contains(m_engine.password()));
    // Nothing was selected, so the new connection is.
    QTRY_COMPARE(store.currentConnection().value_or(ConnectionInfo()).displayName(), QStringLiteral("Office"));

    // A fresh load finds the password in the keyring.
    QCoro::waitFor(store.init());
    QCOMPARE(store.connections().first().password(), m_engine.password());
}

void TestConnectionEditor::saveRefusesInOrder_data()
{
    // The step runs after the editor has been filled with valid values, so each row changes just
    // the thing it is about.
    QTest::addColumn<Arrange>("arrange");
    QTest::addColumn<QString>("refusal"); // empty: saved
    const auto texts = localizationProvider().value();
    // Captured by copy in the rows below, because they run after this function has returned.
    const auto tested = [](NewConnectionDialog *e) { QCoro::waitFor(e->testConnection()); };
    QTest::newRow("untested") << Arrange([](NewConnectionDialog *) {}) << texts->testConnectionMustBeSuccessful();
    // Both conditions are violated here and the test message wins, which pins the order: the
    // connection test is checked before the name.
    QTest::newRow("untested and nameless") << Arrange([](NewConnectionDialog *e) { e->displayNameField()->clear(); })
                                           << texts->testConnectionMustBeSuccessful();
    // An edit after a passed test voids its result, even though the test itself succeeded.
    QTest::newRow("typed after the test") << Arrange([tested](NewConnectionDialog *e) {
        tested(e);
        QTest::keyClicks(e->userNameField(), QStringLiteral("x"));
    }) << texts->testConnectionMustBeSuccessful();
    QTest::newRow("account switched off after the test") << Arrange([tested](NewConnectionDialog *e) {
        tested(e);
        e->useAccountBox()->click();
    }) << texts->testConnectionMustBeSuccessful();
    QTest::newRow("failed test") << Arrange([tested](NewConnectionDialog *e) {
        e->passwordField()->setText(QStringLiteral("wrong"));
        tested(e);
    }) << texts->testConnectionMustBeSuccessful();
    // The name is changed before the test this time, so the result still stands at save and the
    // name check is reached.
    QTest::newRow("tested, nameless") << Arrange([tested](NewConnectionDialog *e) {
        e->displayNameField()->clear();
        tested(e);
    }) << texts->displayNameRequired();
    QTest::newRow("tested, name of a stored one") << Arrange([tested](NewConnectionDialog *e) {
        e->displayNameField()->setText(QStringLiteral("Office"));
        tested(e);
    }) << texts->displayNameExists();
    // The store holds just "Office" at this point, so this name is refused without being in the
    // stored list.
    QTest::newRow("tested, the embedded engine's name") << Arrange([tested](NewConnectionDialog *e) {
        e->displayNameField()->setText(QStringLiteral("Embedded Rclone"));
        tested(e);
    }) << texts->displayNameExists();
    // Names are compared with case: "office" is accepted next to "Office", and the store goes from
    // one connection to two.
    QTest::newRow("tested, differs only in case") << Arrange([tested](NewConnectionDialog *e) {
        e->displayNameField()->setText(QStringLiteral("office"));
        tested(e);
    }) << QString();
}

void TestConnectionEditor::saveRefusesInOrder()
{
    QFETCH(Arrange, arrange);
    QFETCH(QString, refusal);
    ConnectionController &store = connectionControllerProvider();
    ConnectionInfo office = m_engine.connection(QStringLiteral("Office"));
    QCoro::waitFor(store.addConnection(office));
    // The first connection added becomes the current one, possibly a little after addConnection()
    // finishes, hence the polling.
    QTRY_VERIFY(store.currentConnection());

    NewConnectionDialog *editor = openEditor();
    fill(editor, QStringLiteral("Home"), m_engine.password());
    arrange(editor);
    QCoro::waitFor(editor->save());
    if (refusal.isEmpty()) {
        QTRY_VERIFY(!m_overlay);
        QTRY_COMPARE(store.connections().size(), 2);
        return;
    }
    // A refusal has three signs: the expected alert, an editor that is still open, and a store
    // that still holds one connection.
    QCOMPARE(openAlertText(), refusal);
    QVERIFY(m_overlay);
    QCOMPARE(store.connections().size(), 1);
    m_overlay->finish(QVariant());
}

void TestConnectionEditor::editingNeverShowsTheStoredPasswordAndKeepsIt()
{
    ConnectionController &store = connectionControllerProvider();
    QCoro::waitFor(store.addConnection(m_engine.connection(QStringLiteral("Office"))));
    QTRY_VERIFY(store.currentConnection());
    // A copy, so the editor gets the values as they were stored, whatever happens to the list
    // later.
    const ConnectionInfo stored = store.connections().first();

    NewConnectionDialog *editor = openEditor(stored);
    QVERIFY(editor->isEditing());
    QVERIFY(editor->passwordField()->text().isEmpty());
    // The placeholder and the hidden required note tell the user that a password is stored,
    // without putting it into the field.
    QVERIFY(!editor->passwordField()->placeholderText().isEmpty());
    QVERIFY(!editor->findChild<QLabel *>(QStringLiteral("passwordFieldRequired"))->isVisibleTo(editor));
    // Goes through every line edit in the dialog, so the password cannot turn up in some other
    // field either.
    for (QLineEdit *field : editor->findChildren<QLineEdit *>())
        QVERIFY(!field->text().contains(m_engine.password()));

    // Saving under its own name right after opening is refused until a test passes.
    QCoro::waitFor(editor->save());
    QCOMPARE(openAlertText(), localizationProvider().value()->testConnectionMustBeSuccessful());
    // The alert is the last overlay opened; closing it leaves the editor beneath it open for the
    // next steps.
    DialogOverlay::openOn(m_window.get()).last()->finish(true);

    // The untouched field: the stored password is what the test probes with.
    QCoro::waitFor(editor->testConnection());
    QVERIFY(editor->isTested());
    // Two changes that end at the original address. The connection test is repeated afterwards, so
    // the save rests on a fresh result.
    editor->remoteAddressField()->setText(m_engine.url() + QStringLiteral("/"));
    editor->remoteAddressField()->setText(m_engine.url());
    QCoro::waitFor(editor->testConnection());
    QCoro::waitFor(editor->save());
    QTRY_VERIFY(!m_overlay);
    // Still one entry: the edit replaced the stored connection, and keeping its own name "Office"
    // was not refused as a duplicate.
    QCOMPARE(store.connections().size(), 1);
    QCOMPARE(store.connections().first().password(), m_engine.password());
    // Checked apart from the list, so that a save which updates the list but loses the password of
    // the current connection is caught.
    QCOMPARE(store.currentConnection()->password(), m_engine.password());
}

void TestConnectionEditor::typedPasswordReplacesTheStoredOne()
{
    ConnectionController &store = connectionControllerProvider();
    QCoro::waitFor(store.addConnection(m_engine.connection(QStringLiteral("Office"))));
    NewConnectionDialog *editor = openEditor(store.connections().first());
    QTest::keyClicks(editor->passwordField(), QStringLiteral("not-it"));
    QCoro::waitFor(editor->testConnection());
    QVERIFY(!editor->isTested());
    // The alert has two lines, the general failure and then the reason, joined by a newline.
    QCOMPARE(openAlertText(),
        localizationProvider().value()->failedToConnect() + QLatin1Char('\n')
            + localizationProvider().value()->credentialsRefused());
    DialogOverlay::openOn(m_window.get()).last()->finish(true);
    // Emptied again, the field is required: the stored password is no longer what counts.
    editor->passwordField()->clear();
    QVERIFY(editor->findChild<QLabel *>(QStringLiteral("passwordFieldRequired"))->isVisibleTo(editor));
    // Closes the editor without saving; the check after it confirms that the typed and cleared
    // password did not reach the store.
    m_overlay->finish(QVariant());
    QCOMPARE(store.connections().first().password(), m_engine.password());
}

void TestConnectionEditor::failedTestSaysWhy_data()
{
    // The kind selects the setup in failedTestSaysWhy(). An empty reason means that the alert
    // shows the general failure line alone.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const auto texts = localizationProvider().value();
    QTest::newRow("wrong password") << "password" << texts->credentialsRefused();
    QTest::newRow("nothing listens") << "closed" << texts->nothingListensAtAddress();
    // Newer engines answer core/version to anyone and refuse the rest with 403.
    QTest::newRow("version answered, access refused") << "403" << texts->credentialsRefused();
    QTest::newRow("not an engine") << "404" << QString();
}

void TestConnectionEditor::failedTestSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    FakeEngine fake;
    QVERIFY(fake.listen());
    NewConnectionDialog *editor = openEditor();
    fill(editor, QStringLiteral("Office"), m_engine.password());
    if (kind == QLatin1String("password")) {
        editor->passwordField()->setText(QStringLiteral("wrong"));
    } else if (kind == QLatin1String("closed")) {
        // Port 0 lets the system pick a free port. The server closes at the end of this branch, so
        // the address is valid but nothing listens there when the test connects.
        QTcpServer port;
        QVERIFY(port.listen(QHostAddress::LocalHost, 0));
        editor->remoteAddressField()->setText(QStringLiteral("http://127.0.0.1:%1").arg(port.serverPort()));
    } else {
        // The version call succeeds for both remaining kinds, yet the connection test must still
        // fail: a good core/version reply is not enough to pass.
        fake.script(QStringLiteral("core/version"), 200, R"({"os":"linux","version":"v1.75.0"})");
        if (kind == QLatin1String("403"))
            fake.script(QStringLiteral("config/listremotes"), 403, R"({"error":"forbidden","status":403})");
        editor->remoteAddressField()->setText(fake.url());
    }
    // Counted beforehand, because the comparison below needs to show that this very attempt added
    // a row to the log.
    const int rowsBefore = int(jobStateLogProvider().value().size());
    QCoro::waitFor(editor->testConnection());
    QVERIFY(!editor->isTested());
    const QString failed = localizationProvider().value()->failedToConnect();
    QCOMPARE(openAlertText(), reason.isEmpty() ? failed : failed + QLatin1Char('\n') + reason);
    QVERIFY(jobStateLogProvider().value().size() > rowsBefore);
    // The new row is expected at the front of the log, so the first entry is the one to look at.
    QCOMPARE(jobStateLogProvider().value().first().eventType, QStringLiteral("ERROR"));
    DialogOverlay::openOn(m_window.get()).last()->finish(true);
}

QTEST_MAIN(TestConnectionEditor)
#include "tst_connection_editor.moc"
