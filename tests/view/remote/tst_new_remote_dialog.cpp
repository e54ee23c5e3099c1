// ctest-labels: gui;engine
#include "controller/api.h"
#include "controller/fetch_remote_list.h"
#include "controller/new_remote_controller.h"
#include "controller/selected_connection.h"
#include "l10n/localization_notifier.h"
#include "support/auth_port_lock.h"
#include "support/open_dialogs.h"
#include "support/process_state.h"
#include "support/real_engine.h"
#include "util/app_log.h"
#include "util/json.h"
#include "view/components/dialog_overlay.h"
#include "view/remote/new_remote_dialog.h"
#include "view/remote/new_remote_step_bar.h"
#include "view/remote/option_row.h"
#include "view/remote/provider_list_view.h"
#include "view/remote/save_overlay.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include <QCoroTask>

#include <memory>

#include <l10n/app_localizations.h>

// Before main, while the process has one thread: the engine's sign-in port is then this
// test's alone.
[[maybe_unused]] const bool ownNetwork = AuthPortLock::takeOwnNetwork();

namespace
{

QString logText()
{
    QStringList out;
    for (const AppLogEntry &e : appLogger().history())
        out << e.message;
    return out.join(QLatin1Char('\n'));
}

// What `rclone reveal` makes of an obscured password.
QString revealed(const QString &obscured)
{
    QProcess reveal;
    reveal.setProcessChannelMode(QProcess::SeparateChannels);
    // An obscured value is base64url and may begin with "-": it must not be read as a flag.
    reveal.start(QStringLiteral("rclone"), { QStringLiteral("reveal"), QStringLiteral("--"), obscured });
    if (!reveal.waitForFinished(60000) || reveal.exitCode() != 0)
        qWarning("rclone reveal: %s %s", qPrintable(reveal.errorString()), reveal.readAllStandardError().constData());
    return QString::fromUtf8(reveal.readAllStandardOutput()).trimmed();
}

QStringList backendNames(const NewRemoteDialog &wizard)
{
    QStringList out;
    for (int row = 0; row < wizard.state().shownList().size(); ++row)
        out << wizard.state().shownBackend(row).Name;
    return out;
}

} // namespace

class TestNewRemoteDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void createsRemotesOfTheCatalogue_data();
    void createsRemotesOfTheCatalogue();
    void refusedCreateKeepsTheWizardAndItsValues();
    void searchFindsNameAndDescription();
    void selectionStartsFromTheDefaults();
    void nextAndSaveWithNothingChosen();
    void pickingAnExampleSwitchesTheProviderOptions();
    void sheetsOfBooleanOptions();
    void stepBarFollowsThePages();
    void editModeKeepsTheStoredPassword();
    void aNamesakeIsRefusedAndTheStoredRemoteStays();
    void aNameTheEngineCannotKeepApartIsRefused_data();
    void aNameTheEngineCannotKeepApartIsRefused();
    void editModeNeverShowsSecretsNamedSo_data();
    void editModeNeverShowsSecretsNamedSo();
    void editModeShowsPathsAndAddresses_data();
    void editModeShowsPathsAndAddresses();
    void aRemoteMadeWithTheDefaultsStoresOnlyWhatWasSet();
    void anEmptySecretLeavesNoKey();
    void cancelledSignInEndsTheSaveAndLeavesNoRemote();
    void externalEngineNoticeOnTheSavePage();

private:
    NewRemoteDialog *open(const QString &editRemoteName = QString(), NewRemoteDialog::SavedCallback saved = {});
    void pick(NewRemoteDialog *wizard, const QString &backend);
    void setOption(NewRemoteDialog *wizard, const QString &name, const QString &value);
    bool saveAndWait(NewRemoteDialog *wizard);
    Json stored(const QString &name) const
    {
        return m_engine.rc(QStringLiteral("config/get"), Json { { "name", name.toStdString() } });
    }
    // The engine's configuration file as "rclone config show" prints it.
    QString configShow() const;
    // Every text the wizard's window shows or holds: labels, fields, placeholders, tooltips.
    QStringList windowTexts() const;

    RealEngine m_engine;
    std::unique_ptr<QWidget> m_window;
    QPointer<DialogOverlay> m_overlay;
};

void TestNewRemoteDialog::initTestCase()
{
    QVERIFY2(m_engine.start(), qPrintable(m_engine.error()));
    ConnectionInfo connection = m_engine.connection();
    connection.setIsInternal(true);
    setSelectedConnection(connection);
    API::updateConnectionInfo();
    QCoro::waitFor(NewRemoteController::instance().init());
    QVERIFY(NewRemoteController::instance().providers().size() > 40);
}

void TestNewRemoteDialog::init()
{
    appLogger().clearHistory();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 900);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestNewRemoteDialog::cleanup()
{
    m_window.reset();
}

NewRemoteDialog *TestNewRemoteDialog::open(const QString &editRemoteName, NewRemoteDialog::SavedCallback saved)
{
    const auto texts = localizationProvider().value();
    m_overlay = NewRemoteDialog::show(m_window.get(), std::move(saved),
        editRemoteName.isEmpty() ? texts->newRemote() : texts->editRemote(), editRemoteName);
    return m_overlay ? m_overlay->findChild<NewRemoteDialog *>() : nullptr;
}

void TestNewRemoteDialog::pick(NewRemoteDialog *wizard, const QString &backend)
{
    const int row = int(backendNames(*wizard).indexOf(backend));
    QVERIFY2(row >= 0, qPrintable(backend));
    ProviderListView *list = wizard->providerList();
    list->scrollToRow(row);
    const QRect rect = list->visualRect(list->rows()->index(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(rect.width() / 4, 0));
    QCOMPARE(wizard->state().selectedBackend().Name, backend);
}

void TestNewRemoteDialog::setOption(NewRemoteDialog *wizard, const QString &name, const QString &value)
{
    OptionRow *row = wizard->optionRow(name);
    QVERIFY2(row, qPrintable(name));
    row->field()->setText(value);
}

bool TestNewRemoteDialog::saveAndWait(NewRemoteDialog *wizard)
{
    QSignalSpy finished(wizard, &NewRemoteDialog::saveFinished);
    wizard->goToPage(4);
    wizard->saveButton()->click();
    if (!finished.wait(20000))
        return false;
    return finished.first().first().toBool();
}

void TestNewRemoteDialog::createsRemotesOfTheCatalogue_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options"); // "<option>=<value>"
    QTest::addColumn<QString>("password"); // the option holding a password, or ""
    const QString folder = QDir::tempPath();
    QTest::newRow("local") << "local"
                           << "disk" << QStringList {} << "";
    QTest::newRow("alias") << "alias"
                           << "shortcut" << QStringList { "remote=" + folder } << "";
    QTest::newRow("sftp") << "sftp"
                          << "server"
                          << QStringList { "host=sftp.example", "user=ann", "port=2222", "pass=s3cret pass" } << "pass";
    QTest::newRow("webdav") << "webdav"
                            << "dav"
                            << QStringList { "url=https://dav.example/remote.php", "vendor=nextcloud", "user=bob",
                                   "pass=dav secret" }
                            << "pass";
}

void TestNewRemoteDialog::createsRemotesOfTheCatalogue()
{
    QFETCH(QString, backend);
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QString, password);
    int savedCalls = 0;
    NewRemoteDialog *wizard = open(QString(), [&savedCalls] { ++savedCalls; });
    QVERIFY(wizard);
    QTest::keyClicks(wizard->searchField(), backend);
    pick(wizard, backend);
    wizard->nextButton()->click();
    QCOMPARE(wizard->pages()->currentIndex(), 1);
    for (const QString &entry : options)
        setOption(wizard, entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    if (!password.isEmpty())
        QCOMPARE(wizard->optionRow(password)->field()->echoMode(), QLineEdit::Password);
    wizard->nextButton()->click();
    QTest::keyClicks(wizard->nameField(), name);
    wizard->nextButton()->click();
    QVERIFY(wizard->isReady());
    QVERIFY(saveAndWait(wizard));
    QCOMPARE(savedCalls, 1);
    QTRY_VERIFY(!m_overlay);

    const Json config = stored(name);
    QVERIFY(config["type"] == Json(backend.toStdString()));
    for (const QString &entry : options) {
        const std::string key = entry.section(QLatin1Char('='), 0, 0).toStdString();
        const QString typed = entry.section(QLatin1Char('='), 1);
        QVERIFY2(config.contains(key), key.c_str());
        const QString value = QString::fromStdString(config[key].get<std::string>());
        if (key == password.toStdString()) {
            QVERIFY(value != typed);
            QCOMPARE(revealed(value), typed);
        } else {
            QCOMPARE(value, typed);
        }
    }
    // Neither the typed password nor its obscured form went to the log.
    if (!password.isEmpty()) {
        const QString typed = options.filter(password + QLatin1Char('=')).first().section(QLatin1Char('='), 1);
        QVERIFY(!logText().contains(typed));
        QVERIFY(!logText().contains(QString::fromStdString(config[password.toStdString()].get<std::string>())));
    }
    QVERIFY(fetchRemoteListProvider().getRemoteItem(name).remoteName == name);
}

void TestNewRemoteDialog::refusedCreateKeepsTheWizardAndItsValues()
{
    NewRemoteDialog *wizard = open();
    pick(wizard, QStringLiteral("alias"));
    setOption(wizard, QStringLiteral("remote"), QStringLiteral("/srv/data"));
    // Engine 1.60 refuses an "@" in a name, which newer engines (and the field) take.
    wizard->nameField()->setText(QStringLiteral("bad@name"));
    QVERIFY(!saveAndWait(wizard));
    QVERIFY(m_overlay && !m_overlay->isFinished());
    DialogOverlay *alert = innermostDialog(m_window.get());
    QVERIFY(alert && alert != m_overlay);
    const QStringList texts = [alert] {
        QStringList out;
        for (QLabel *label : alert->findChildren<QLabel *>())
            out << label->text();
        return out;
    }();
    QVERIFY(texts.contains(QStringLiteral("Error")));
    // With the engine's own reason below.
    const QStringList messages = texts.filter(QStringLiteral("Failed to save remote configuration\n\n"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QStringLiteral("bad@name")) || messages.first().contains(QStringLiteral("name")),
        qPrintable(messages.first()));
    alert->dismiss();
    QCOMPARE(wizard->nameField()->text(), QStringLiteral("bad@name"));
    QCOMPARE(wizard->optionRow(QStringLiteral("remote"))->field()->text(), QStringLiteral("/srv/data"));
    QCOMPARE(wizard->state().selectedBackend().Name, QStringLiteral("alias"));
    QVERIFY(!wizard->saveOverlay());
    // Corrected, it saves.
    wizard->nameField()->setText(QStringLiteral("good_name"));
    QVERIFY(saveAndWait(wizard));
    QVERIFY(stored(QStringLiteral("good_name"))["remote"] == Json("/srv/data"));
}

void TestNewRemoteDialog::searchFindsNameAndDescription()
{
    NewRemoteDialog *wizard = open();
    QTest::keyClicks(wizard->searchField(), QStringLiteral("DRIVE"));
    QStringList expected;
    for (const ProviderItem &backend : NewRemoteController::instance().providers())
        if (backend.Name.toLower().contains(QLatin1String("drive"))
            || backend.Description.toLower().contains(QLatin1String("drive")))
            expected << backend.Name;
    QVERIFY(expected.contains(QStringLiteral("drive")));
    QVERIFY(expected.size() > 2);
    QCOMPARE(backendNames(*wizard), expected);
    QCOMPARE(wizard->providerList()->rows()->rowCount(), expected.size());
    // The delete button empties the field and shows every backend again.
    wizard->clearSearchAction()->trigger();
    QVERIFY(wizard->searchField()->text().isEmpty());
    QCOMPARE(backendNames(*wizard).size(), NewRemoteController::instance().providers().size());
}

void TestNewRemoteDialog::selectionStartsFromTheDefaults()
{
    NewRemoteDialog *wizard = open();
    QTest::keyClicks(wizard->searchField(), QStringLiteral("webdav"));
    pick(wizard, QStringLiteral("webdav"));
    setOption(wizard, QStringLiteral("url"), QStringLiteral("https://typed"));
    QCOMPARE(wizard->state().selectedBackend().Options.first().controller, QStringLiteral("https://typed"));
    // A second click on the chosen row starts it afresh.
    pick(wizard, QStringLiteral("webdav"));
    QCOMPARE(wizard->optionRow(QStringLiteral("url"))->field()->text(), QString());
    setOption(wizard, QStringLiteral("url"), QStringLiteral("https://typed"));
    // One more letter in the search clears the selection and what was typed for it.
    QTest::keyClick(wizard->searchField(), Qt::Key_Backspace);
    QVERIFY(!wizard->state().hasSelectedBackend());
    QVERIFY(!wizard->providerList()->rows()->selectedRow());
    QVERIFY(wizard->optionRows().isEmpty());
    pick(wizard, QStringLiteral("webdav"));
    QCOMPARE(wizard->optionRow(QStringLiteral("url"))->field()->text(), QString());
    // The catalogue itself never holds what was typed.
    for (const ProviderItem &backend : NewRemoteController::instance().providers())
        for (const Option &option : backend.Options)
            QCOMPARE(option.controller, option.DefaultStr);
}

void TestNewRemoteDialog::nextAndSaveWithNothingChosen()
{
    NewRemoteDialog *wizard = open();
    wizard->nextButton()->click();
    QCOMPARE(wizard->pages()->currentIndex(), 1);
    QVERIFY(wizard->optionRows().isEmpty());
    wizard->nextButton()->click();
    wizard->nextButton()->click();
    QCOMPARE(wizard->pages()->currentIndex(), 3);
    QVERIFY(wizard->saveButton()->isVisible() && !wizard->nextButton()->isVisible());
    QCOMPARE(wizard->savePageLines(),
        (QStringList { "Select provider: Choose a provider", "Remote name: This field is required" }));
    wizard->saveButton()->click();
    QVERIFY(!wizard->saveOverlay());
    QVERIFY(logText().contains(QStringLiteral("save not okay")));

    // A required option left empty keeps Save from doing anything too.
    wizard->goToPage(1);
    pick(wizard, QStringLiteral("alias"));
    wizard->nameField()->setText(QStringLiteral("never"));
    wizard->goToPage(4);
    QCOMPARE(wizard->savePageLines(), QStringList { "remote: This field is required" });
    appLogger().clearHistory();
    wizard->saveButton()->click();
    QVERIFY(!wizard->saveOverlay());
    QTest::qWait(100);
    QVERIFY(logText().contains(QStringLiteral("save not okay")));
    QVERIFY(!stored(QStringLiteral("never")).contains("type"));
    // The field shows why, in English until the form was validated, then in the language.
    OptionRow *remote = wizard->optionRow(QStringLiteral("remote"));
    QCOMPARE(remote->errorLine()->text(), QStringLiteral("This field is required"));
    QVERIFY(!remote->errorLine()->isHidden());
    setOption(wizard, QStringLiteral("remote"), QStringLiteral("/x"));
    QVERIFY(remote->errorLine()->isHidden());
    QVERIFY(wizard->savePageLines().isEmpty());
}

void TestNewRemoteDialog::pickingAnExampleSwitchesTheProviderOptions()
{
    NewRemoteDialog *wizard = open();
    QTest::keyClicks(wizard->searchField(), QStringLiteral("s3"));
    pick(wizard, QStringLiteral("s3"));
    const QList<Option> &options = wizard->state().selectedBackend().Options;
    const auto shownWithField = [&](const auto &test) {
        QStringList shown, hidden;
        for (OptionRow *row : wizard->optionRows()) {
            const Option &option = options.at(row->index());
            if (!test(option.Provider.value_or(QString())))
                continue;
            (row->isHidden() ? hidden : shown) << option.Name + QLatin1Char('@') + option.Provider.value_or(QString());
        }
        return std::pair { shown, hidden };
    };
    wizard->setShowAdvanced(true);
    const auto isAws = [](const QString &field) { return field == QLatin1String("AWS"); };
    const auto listsMinio = [](const QString &field) {
        return !field.startsWith(QLatin1Char('!')) && field.split(QLatin1Char(',')).contains(QStringLiteral("Minio"));
    };
    // No provider yet: every option for named providers is hidden.
    QVERIFY(shownWithField(isAws).first.isEmpty());
    QVERIFY(shownWithField(listsMinio).first.isEmpty());

    OptionRow *provider = wizard->optionRow(QStringLiteral("provider"));
    QVERIFY(provider->suffixButton());
    QCOMPARE(provider->field()->echoMode(), QLineEdit::Normal);
    provider->suffixButton()->click();
    DialogOverlay *sheet = innermostDialog(m_window.get());
    QVERIFY(sheet && sheet != m_overlay);
    QWidget *minio = nullptr;
    for (QWidget *entry : sheet->findChildren<QWidget *>(QStringLiteral("sheetEntry")))
        if (entry->property("value").toString() == QLatin1String("Minio"))
            minio = entry;
    QVERIFY(minio);
    sheet->findChild<QScrollArea *>()->ensureWidgetVisible(minio);
    QTest::mouseClick(minio, Qt::LeftButton, {}, QPoint(10, 5));
    QTRY_VERIFY(sheet->isFinished());
    QCOMPARE(provider->field()->text(), QStringLiteral("Minio"));
    QCOMPARE(wizard->state().providerValue(), QStringLiteral("Minio"));
    const auto [awsShown, awsHidden] = shownWithField(isAws);
    QVERIFY(awsShown.isEmpty());
    QVERIFY(!awsHidden.isEmpty());
    const auto [minioShown, minioHidden] = shownWithField(listsMinio);
    QVERIFY(!minioShown.isEmpty());
    QVERIFY2(minioHidden.isEmpty(), qPrintable(minioHidden.join(QLatin1Char(' '))));
    // Typing another provider switches the list at once too.
    provider->field()->setText(QStringLiteral("AWS"));
    QVERIFY(!shownWithField(isAws).first.isEmpty());
}

void TestNewRemoteDialog::sheetsOfBooleanOptions()
{
    NewRemoteDialog *wizard = open();
    QTest::keyClicks(wizard->searchField(), QStringLiteral("local"));
    pick(wizard, QStringLiteral("local"));
    wizard->goToPage(2);
    // Every option of the local backend is advanced.
    QVERIFY(wizard->optionRow(QStringLiteral("copy_links"))->isHidden());
    QCOMPARE(wizard->advancedToggle()->text(), QStringLiteral("Show advanced options"));
    wizard->advancedToggle()->click();
    QCOMPARE(wizard->advancedToggle()->text(), QStringLiteral("Hide advanced options"));
    OptionRow *copyLinks = wizard->optionRow(QStringLiteral("copy_links"));
    QVERIFY(!copyLinks->isHidden());
    QVERIFY(copyLinks->suffixButton());
    // A bool without examples: the true/false sheet.
    copyLinks->suffixButton()->click();
    DialogOverlay *sheet = innermostDialog(m_window.get());
    QVERIFY(sheet && sheet != m_overlay);
    QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("copy_links"));
    QStringList values;
    for (QWidget *entry : sheet->findChildren<QWidget *>(QStringLiteral("sheetEntry")))
        values << entry->property("value").toString();
    QCOMPARE(values, (QStringList { "true", "false" }));
    QTest::mouseClick(
        sheet->findChildren<QWidget *>(QStringLiteral("sheetEntry")).first(), Qt::LeftButton, {}, QPoint(10, 5));
    QTRY_VERIFY(sheet->isFinished());
    QCOMPARE(copyLinks->field()->text(), QStringLiteral("true"));
    // A bool with examples offers its examples.
    OptionRow *nounc = wizard->optionRow(QStringLiteral("nounc"));
    QVERIFY(nounc && nounc->suffixButton());
    nounc->suffixButton()->click();
    sheet = innermostDialog(m_window.get());
    QVERIFY(!sheet->findChild<QLabel *>(QStringLiteral("sheetTitle")));
    QVERIFY(!sheet->findChildren<QWidget *>(QStringLiteral("sheetEntry")).isEmpty());
    // Escape closes the sheet and leaves the value.
    QTest::keyClick(sheet, Qt::Key_Escape);
    QTRY_VERIFY(sheet->isFinished());
    QVERIFY(m_overlay && !m_overlay->isFinished());
    // A plain text option has no drop-down.
    wizard->goToPage(1);
    pick(wizard, QStringLiteral("local"));
    QVERIFY(!wizard->optionRows().isEmpty());
}

void TestNewRemoteDialog::stepBarFollowsThePages()
{
    using StepState = NewRemoteStepBar::StepState;
    NewRemoteDialog *wizard = open();
    NewRemoteStepBar *bar = wizard->stepBar();
    QCOMPARE(bar->state(1), StepState::current);
    QCOMPARE(bar->state(2), StepState::neither);
    QCOMPARE(bar->state(4), StepState::neither);
    pick(wizard, QStringLiteral("alias"));
    // A click on a title goes there with no check.
    QTest::mouseClick(bar->title(3), Qt::LeftButton);
    QCOMPARE(wizard->pages()->currentIndex(), 2);
    QCOMPARE(bar->state(1), StepState::complete);
    QCOMPARE(bar->state(2), StepState::neither); // "remote" is required and empty
    QCOMPARE(bar->state(3), StepState::current);
    wizard->nameField()->setText(QStringLiteral("a"));
    setOption(wizard, QStringLiteral("remote"), QStringLiteral("/x"));
    QCOMPARE(bar->state(2), StepState::complete);
    wizard->previousButton()->click();
    QCOMPARE(bar->state(2), StepState::current);
    QCOMPARE(bar->state(3), StepState::complete);
    QVERIFY(!wizard->previousButton()->isHidden());
    wizard->previousButton()->click();
    QVERIFY(wizard->previousButton()->isHidden());
    // The pages are kept: the name typed on page 3 is still there.
    QCOMPARE(wizard->nameField()->text(), QStringLiteral("a"));
    QCOMPARE(wizard->nameLabel()->text(), QStringLiteral("Remote name*"));
    QVERIFY(!wizard->nameField()->isReadOnly());
}

void TestNewRemoteDialog::editModeKeepsTheStoredPassword()
{
    int status = 0;
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "nas" }, { "type", "webdav" },
            { "parameters",
                { { "url", "https://nas.example/dav" }, { "vendor", "other" }, { "user", "ann" },
                    { "pass", "first secret" } } } },
        &status);
    QCOMPARE(status, 200);
    const std::string obscured = stored(QStringLiteral("nas"))["pass"].get<std::string>();
    QCOMPARE(revealed(QString::fromStdString(obscured)), QStringLiteral("first secret"));

    int savedCalls = 0;
    NewRemoteDialog *wizard = open(QStringLiteral("nas"), [&savedCalls] { ++savedCalls; });
    QVERIFY(logText().contains(QStringLiteral("NewRemoteDialog show : editRemoteName = nas")));
    QSignalSpy applied(wizard, &NewRemoteDialog::storedConfigurationApplied);
    QVERIFY(applied.wait(10000));
    QCOMPARE(wizard->nameField()->text(), QStringLiteral("nas"));
    QVERIFY(wizard->nameField()->isReadOnly());
    QCOMPARE(wizard->nameLabel()->text(), QStringLiteral("Remote name* (Read only)"));
    QCOMPARE(wizard->state().selectedBackend().Name, QStringLiteral("webdav"));
    // The stored backend's row is scrolled to the middle of the list, as far as the list goes.
    const int row = int(backendNames(*wizard).indexOf(QStringLiteral("webdav")));
    QCOMPARE(wizard->providerList()->rows()->selectedRow(), std::optional<int>(row));
    ProviderListView *list = wizard->providerList();
    const auto centred = [list, row] {
        const QRect rect = list->visualRect(list->rows()->index(row));
        const bool middle = std::abs(rect.center().y() - list->viewport()->height() / 2) <= rect.height() / 2 + 1;
        const QScrollBar *bar = list->verticalScrollBar();
        return list->viewport()->rect().contains(rect) && (middle || bar->value() == bar->maximum());
    };
    QTRY_VERIFY(centred());
    QVERIFY(list->verticalScrollBar()->value() > 0);
    QCOMPARE(wizard->optionRow(QStringLiteral("url"))->field()->text(), QStringLiteral("https://nas.example/dav"));
    QCOMPARE(wizard->optionRow(QStringLiteral("user"))->field()->text(), QStringLiteral("ann"));
    // The stored password is kept, never shown: not in the field, the log or a tooltip.
    QLineEdit *pass = wizard->optionRow(QStringLiteral("pass"))->field();
    QVERIFY(pass->text().isEmpty());
    QCOMPARE(wizard->optionRow(QStringLiteral("pass"))->storedNote()->text(),
        localizationProvider().value()->storedPasswordKept());
    QVERIFY(!wizard->optionRow(QStringLiteral("user"))->storedNote());
    QVERIFY(!logText().contains(QString::fromStdString(obscured)));
    for (QWidget *w : wizard->findChildren<QWidget *>())
        QVERIFY(!w->toolTip().contains(QString::fromStdString(obscured)));

    setOption(wizard, QStringLiteral("url"), QStringLiteral("https://nas.example/dav2"));
    QVERIFY(saveAndWait(wizard));
    QCOMPARE(savedCalls, 1);
    Json after = stored(QStringLiteral("nas"));
    QVERIFY(after["url"] == Json("https://nas.example/dav2"));
    QCOMPARE(after["pass"].get<std::string>(), obscured);
    QVERIFY(!logText().contains(QString::fromStdString(obscured)));

    // Typed anew, the password changes.
    wizard = open(QStringLiteral("nas"));
    QSignalSpy again(wizard, &NewRemoteDialog::storedConfigurationApplied);
    QVERIFY(again.wait(10000));
    QTest::keyClicks(wizard->optionRow(QStringLiteral("pass"))->field(), QStringLiteral("second secret"));
    QVERIFY(saveAndWait(wizard));
    after = stored(QStringLiteral("nas"));
    QVERIFY(after["pass"].get<std::string>() != obscured);
    QCOMPARE(revealed(QString::fromStdString(after["pass"].get<std::string>())), QStringLiteral("second secret"));
    QVERIFY(!logText().contains(QStringLiteral("second secret")));
}

void TestNewRemoteDialog::cancelledSignInEndsTheSaveAndLeavesNoRemote()
{
    AuthPortLock lock;
    QVERIFY2(lock.isLocked(), "another test run holds the authorisation port for too long");
    NewRemoteDialog *wizard = open();
    QTest::keyClicks(wizard->searchField(), QStringLiteral("drive"));
    pick(wizard, QStringLiteral("drive"));
    wizard->nameField()->setText(QStringLiteral("gdrive"));
    QSignalSpy finished(wizard, &NewRemoteDialog::saveFinished);
    wizard->goToPage(4);
    QVERIFY(wizard->isReady());
    // The embedded engine's computer is this one: no notice about authorising elsewhere.
    QVERIFY(!wizard->savePage()->findChild<QLabel *>(QStringLiteral("externalOAuthNotice")));
    wizard->saveButton()->click();
    QVERIFY(wizard->saveOverlay());
    QCOMPARE(wizard->saveOverlay()->geometry(), m_window->rect());
    // The engine waits for the browser, with the remote written already.
    QTRY_VERIFY_WITH_TIMEOUT(AuthPortLock::portListens(), 15000);
    QVERIFY(finished.isEmpty());

    SaveOverlay *overlay = wizard->saveOverlay();
    QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->cancelRect().center());
    QVERIFY(!wizard->saveOverlay());
    QVERIFY(!wizard->isLoading());
    QVERIFY(finished.wait(15000));
    QCOMPARE(finished.first().first().toBool(), false);
    DialogOverlay *alert = innermostDialog(m_window.get());
    QVERIFY(alert && alert != m_overlay);
    QStringList texts;
    for (QLabel *label : alert->findChildren<QLabel *>())
        texts << label->text();
    // The engine's reason for the failed sign-in follows.
    QCOMPARE(texts.filter(QStringLiteral("Failed to save remote configuration\n\n")).size(), 1);
    QVERIFY(!stored(QStringLiteral("gdrive")).contains("type"));
    QVERIFY(m_engine.rc(QStringLiteral("config/listremotes"))["remotes"].dump().find("gdrive") == std::string::npos);
    QVERIFY(fetchRemoteListProvider().getRemoteItem(QStringLiteral("gdrive")).remoteName.isEmpty());
    QTRY_VERIFY(!AuthPortLock::portListens());
    QCOMPARE(wizard->nameField()->text(), QStringLiteral("gdrive"));
}

void TestNewRemoteDialog::externalEngineNoticeOnTheSavePage()
{
    const std::optional<ConnectionInfo> embedded = SelectedConnection::instance().value();
    ConnectionInfo external = m_engine.connection();
    external.setIsInternal(false);
    setSelectedConnection(external);
    NewRemoteDialog *wizard = open();
    pick(wizard, QStringLiteral("local"));
    wizard->nameField()->setText(QStringLiteral("x"));
    wizard->goToPage(4);
    QLabel *notice = wizard->savePage()->findChild<QLabel *>(QStringLiteral("externalOAuthNotice"));
    QVERIFY(notice);
    QCOMPARE(notice->text(), localizationProvider().value()->addRemoteExtOAuthDescription());
    QVERIFY(wizard->savePage()->findChild<QLabel *>(QStringLiteral("readyToSave")));
    setSelectedConnection(embedded);
}

QString TestNewRemoteDialog::configShow() const
{
    QProcess show;
    show.start(QStringLiteral("rclone"),
        { QStringLiteral("config"), QStringLiteral("show"), QStringLiteral("--config"), m_engine.configPath() });
    if (!show.waitForFinished(60000) || show.exitCode() != 0)
        qWarning("rclone config show: %s", show.readAllStandardError().constData());
    return QString::fromUtf8(show.readAllStandardOutput());
}

QStringList TestNewRemoteDialog::windowTexts() const
{
    QStringList out;
    for (QWidget *w : m_window->findChildren<QWidget *>()) {
        out << w->toolTip() << w->statusTip() << w->whatsThis();
        if (auto *label = qobject_cast<QLabel *>(w))
            out << label->text();
        if (auto *field = qobject_cast<QLineEdit *>(w))
            out << field->text() << field->placeholderText();
    }
    return out;
}

// A new remote named like a stored one would replace it (config/create overwrites): the
// name is refused under the field, and the stored remote stays as it was.
void TestNewRemoteDialog::aNamesakeIsRefusedAndTheStoredRemoteStays()
{
    int status = 0;
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "my sftp" }, { "type", "sftp" },
            { "parameters", { { "host", "sftp.example" }, { "user", "ann" }, { "pass", "server secret" } } } },
        &status);
    QCOMPARE(status, 200);
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    const QString before = configShow();
    QVERIFY(before.contains(QStringLiteral("[my sftp]")));

    const auto texts = localizationProvider().value();
    NewRemoteDialog *wizard = open();
    pick(wizard, QStringLiteral("alias"));
    setOption(wizard, QStringLiteral("remote"), QDir::tempPath());
    QTest::keyClicks(wizard->nameField(), QStringLiteral("my sftp"));
    const QLabel *error = wizard->findChild<QLabel *>(QStringLiteral("nameError"));
    QVERIFY(error && !error->isHidden());
    QCOMPARE(error->text(), texts->remoteNameExists());
    wizard->goToPage(4);
    QVERIFY(!wizard->isReady());
    QCOMPARE(wizard->savePageLines(),
        QStringList { texts->remoteName() + QStringLiteral(": ") + texts->remoteNameExists() });
    wizard->saveButton()->click();
    QTest::qWait(300);
    QCOMPARE(configShow(), before);
    QVERIFY(m_overlay && !m_overlay->isFinished());

    // A remote stored after the wizard opened (another window): the save is refused too.
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "late" }, { "type", "alias" }, { "parameters", { { "remote", "/srv/late" } } } }, &status);
    QCOMPARE(status, 200);
    const QString withLate = configShow();
    wizard->nameField()->setText(QStringLiteral("late"));
    QVERIFY(wizard->isReady());
    QVERIFY(!saveAndWait(wizard));
    QCOMPARE(configShow(), withLate);
    QVERIFY(
        windowTexts().contains(texts->failedToSaveRemoteConfig() + QStringLiteral("\n\n") + texts->remoteNameExists()));
    QVERIFY(!error->isHidden());
    QCOMPARE(error->text(), texts->remoteNameExists());
    m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "my sftp" } });
    m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "late" } });
}

void TestNewRemoteDialog::editModeNeverShowsSecretsNamedSo_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("parameters"); // "<option>=<value>"; the first is the secret
    QTest::addColumn<QString>("edited"); // "<option>=<value>" changed in edit mode
    QTest::newRow("s3 secret_access_key") << "s3"
                                          << QStringList { "secret_access_key=wJalrXUtnFEMI-K7MDENG-bPxRfiCYEXAMPLEKEY",
                                                 "provider=AWS", "access_key_id=AKIAIOSFODNN7EXAMPLE" }
                                          << "region=eu-west-1";
    QTest::newRow("webdav bearer_token") << "webdav"
                                         << QStringList { "bearer_token=eyJhbGciOiJIUzI1NiJ9.secret-bearer.sig",
                                                "url=https://dav.example/dav", "vendor=other" }
                                         << "user=bob";
    // Secrets of 1.60's catalogue whose names don't say so.
    QTest::newRow("azureblob sas_url")
        << "azureblob"
        << QStringList { "sas_url=https://acct.blob.core.windows.net/box?sv=2021-06-08&sr=c&sig=SeCrEtSiG%2Bnature%3D" }
        << "endpoint=https://blob.example";
    QTest::newRow("webdav headers") << "webdav"
                                    << QStringList { "headers=Authorization,Bearer eyJheader-secret.sig",
                                           "url=https://dav.example/dav", "vendor=other" }
                                    << "user=bob";
}

// Engines before 1.64 mark few secrets at all; their names say so. In edit mode such a
// value is in no field, tooltip or log line, and an edit of another field keeps it.
void TestNewRemoteDialog::editModeNeverShowsSecretsNamedSo()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, parameters);
    QFETCH(QString, edited);
    Json values = Json::object();
    for (const QString &entry : parameters)
        values[entry.section(QLatin1Char('='), 0, 0).toStdString()] = entry.section(QLatin1Char('='), 1).toStdString();
    int status = 0;
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "vault" }, { "type", backend.toStdString() }, { "parameters", values } }, &status);
    QCOMPARE(status, 200);
    const QString secretName = parameters.first().section(QLatin1Char('='), 0, 0);
    const QString secret = parameters.first().section(QLatin1Char('='), 1);
    // Stored in clear: the engine does not know it for a secret.
    QCOMPARE(
        QString::fromStdString(stored(QStringLiteral("vault"))[secretName.toStdString()].get<std::string>()), secret);

    NewRemoteDialog *wizard = open(QStringLiteral("vault"));
    QSignalSpy applied(wizard, &NewRemoteDialog::storedConfigurationApplied);
    QVERIFY(applied.wait(10000));
    QCOMPARE(wizard->state().selectedBackend().Name, backend);
    wizard->setShowAdvanced(true);
    QLineEdit *field = wizard->optionRow(secretName)->field();
    QVERIFY(field->text().isEmpty());
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QCOMPARE(wizard->optionRow(secretName)->storedNote()->text(), localizationProvider().value()->storedValueKept());
    for (const QString &text : windowTexts())
        QVERIFY2(!text.contains(secret), qPrintable(text));
    QVERIFY(!logText().contains(secret));

    setOption(wizard, edited.section(QLatin1Char('='), 0, 0), edited.section(QLatin1Char('='), 1));
    QVERIFY(saveAndWait(wizard));
    const Json after = stored(QStringLiteral("vault"));
    QCOMPARE(QString::fromStdString(after[secretName.toStdString()].get<std::string>()), secret);
    QCOMPARE(QString::fromStdString(after[edited.section(QLatin1Char('='), 0, 0).toStdString()].get<std::string>()),
        edited.section(QLatin1Char('='), 1));
    QVERIFY(!logText().contains(secret));
    m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "vault" } });
}

void TestNewRemoteDialog::editModeShowsPathsAndAddresses_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("parameters"); // "<option>=<value>", each shown as it is stored
    QTest::newRow("sftp key files") << "sftp"
                                    << QStringList { "host=sftp.example", "key_file=/home/ann/.ssh/id_ed25519",
                                           "pubkey_file=/home/ann/.ssh/id_ed25519-cert.pub",
                                           "known_hosts_file=/home/ann/.ssh/known_hosts" };
    QTest::newRow("s3 credentials file") << "s3"
                                         << QStringList { "provider=AWS",
                                                "shared_credentials_file=/home/ann/.aws/credentials" };
    QTest::newRow("drive service account and addresses")
        << "drive"
        << QStringList { "service_account_file=/etc/keys/robot.json", "auth_url=https://auth.example/o/authorize",
               "token_url=https://auth.example/o/token" };
}

// A file's path or a service's address is no secret: the user checks which key file is set.
void TestNewRemoteDialog::editModeShowsPathsAndAddresses()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, parameters);
    Json values = Json::object();
    for (const QString &entry : parameters)
        values[entry.section(QLatin1Char('='), 0, 0).toStdString()] = entry.section(QLatin1Char('='), 1).toStdString();
    int status = 0;
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "paths" }, { "type", backend.toStdString() }, { "parameters", values } }, &status);
    QCOMPARE(status, 200);
    NewRemoteDialog *wizard = open(QStringLiteral("paths"));
    QSignalSpy applied(wizard, &NewRemoteDialog::storedConfigurationApplied);
    QVERIFY(applied.wait(10000));
    wizard->setShowAdvanced(true);
    for (const QString &entry : parameters) {
        OptionRow *row = wizard->optionRow(entry.section(QLatin1Char('='), 0, 0));
        QVERIFY2(row, qPrintable(entry));
        QCOMPARE(row->field()->text(), entry.section(QLatin1Char('='), 1));
        QCOMPARE(row->field()->echoMode(), QLineEdit::Normal);
        QVERIFY(!row->storedNote());
    }
    m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "paths" } });
}

// The engine's file would hold the default shown ("4.656Gi" for 4999610368, which reads
// back smaller): a remote made with the defaults holds only what the user typed.
void TestNewRemoteDialog::aRemoteMadeWithTheDefaultsStoresOnlyWhatWasSet()
{
    NewRemoteDialog *wizard = open();
    pick(wizard, QStringLiteral("s3"));
    wizard->setShowAdvanced(true);
    setOption(wizard, QStringLiteral("provider"), QStringLiteral("AWS"));
    setOption(wizard, QStringLiteral("access_key_id"), QStringLiteral("AKIAIOSFODNN7EXAMPLE"));
    setOption(wizard, QStringLiteral("secret_access_key"), QStringLiteral("wJalrXUtnFEMI"));
    // Typed as the user wants it, not as the engine would print it.
    setOption(wizard, QStringLiteral("chunk_size"), QStringLiteral("64Mi"));
    QVERIFY(wizard->optionRow(QStringLiteral("copy_cutoff")));
    QVERIFY(!wizard->optionRow(QStringLiteral("copy_cutoff"))->field()->text().isEmpty());
    QTest::keyClicks(wizard->nameField(), QStringLiteral("bucket"));
    QVERIFY(saveAndWait(wizard));

    const Json config = stored(QStringLiteral("bucket"));
    QStringList keys;
    for (auto it = config.begin(); it != config.end(); ++it)
        keys << QString::fromStdString(it.key());
    keys.sort();
    QCOMPARE(keys, QStringList({ "access_key_id", "chunk_size", "provider", "secret_access_key", "type" }));
    QVERIFY(config["chunk_size"] == Json("64Mi"));
    const QString shown = configShow();
    const QString section = shown.mid(shown.indexOf(QStringLiteral("[bucket]")));
    QVERIFY2(!section.contains(QStringLiteral("copy_cutoff")), qPrintable(section));

    // An edit that changes one field writes that field alone.
    wizard = open(QStringLiteral("bucket"));
    QSignalSpy applied(wizard, &NewRemoteDialog::storedConfigurationApplied);
    QVERIFY(applied.wait(10000));
    wizard->setShowAdvanced(true);
    setOption(wizard, QStringLiteral("region"), QStringLiteral("eu-west-1"));
    QVERIFY(saveAndWait(wizard));
    const Json edited = stored(QStringLiteral("bucket"));
    QCOMPARE(edited.size(), config.size() + 1);
    QVERIFY(edited["region"] == Json("eu-west-1"));
    QVERIFY(edited["chunk_size"] == Json("64Mi"));
    m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "bucket" } });
}

void TestNewRemoteDialog::aNameTheEngineCannotKeepApartIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("trailing blank beside its namesake") << "sftp1 ";
    QTest::newRow("leading blank") << " sftp1";
    QTest::newRow("leading dash") << "-sftp1";
    QTest::newRow("colon") << "sftp1:x";
}

// The engine 1.60 stores "sftp1 " beside "sftp1"; the next reader of its file merges the
// two, and the SFTP remote is gone. Refused under the field, nothing is sent.
void TestNewRemoteDialog::aNameTheEngineCannotKeepApartIsRefused()
{
    QFETCH(QString, name);
    int status = 0;
    m_engine.rc(QStringLiteral("config/create"),
        Json { { "name", "sftp1" }, { "type", "sftp" }, { "parameters", { { "host", "sftp.example" } } } }, &status);
    QCOMPARE(status, 200);
    QCoro::waitFor(fetchRemoteListProvider().fetchAllRemoteDetails());
    const QString before = configShow();

    const auto texts = localizationProvider().value();
    NewRemoteDialog *wizard = open();
    pick(wizard, QStringLiteral("alias"));
    setOption(wizard, QStringLiteral("remote"), QDir::tempPath());
    QTest::keyClicks(wizard->nameField(), name);
    const QLabel *error = wizard->findChild<QLabel *>(QStringLiteral("nameError"));
    QVERIFY(error && !error->isHidden());
    QCOMPARE(error->text(), texts->remoteNameInvalid());
    wizard->goToPage(4);
    QVERIFY(!wizard->isReady());
    QCOMPARE(wizard->savePageLines(),
        QStringList { texts->remoteName() + QStringLiteral(": ") + texts->remoteNameInvalid() });
    wizard->saveButton()->click();
    QTest::qWait(300);
    QCOMPARE(configShow(), before);

    // Mended, the name is taken.
    wizard->nameField()->setText(QStringLiteral("sftp1 copy"));
    QVERIFY(error->isHidden());
    QVERIFY(saveAndWait(wizard));
    QVERIFY(configShow().contains(QStringLiteral("[sftp1 copy]")));
    m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "sftp1" } });
    m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "sftp1 copy" } });
}

// A secret left empty is left out: the engine would store it obscured, and edit mode would
// then say a password is saved.
void TestNewRemoteDialog::anEmptySecretLeavesNoKey()
{
    NewRemoteDialog *wizard = open();
    pick(wizard, QStringLiteral("sftp"));
    setOption(wizard, QStringLiteral("host"), QStringLiteral("sftp.example"));
    setOption(wizard, QStringLiteral("user"), QStringLiteral("ann"));
    QTest::keyClicks(wizard->nameField(), QStringLiteral("keyless"));
    QVERIFY(saveAndWait(wizard));
    const Json config = stored(QStringLiteral("keyless"));
    QVERIFY(config["host"] == Json("sftp.example"));
    for (const char *secret : { "pass", "key_pem", "key_file_pass" })
        QVERIFY2(!config.contains(secret), secret);
    const QString shown = configShow();
    const QString section = shown.mid(shown.indexOf(QStringLiteral("[keyless]")));
    QVERIFY(section.contains(QStringLiteral("host = sftp.example")));
    QVERIFY2(!section.contains(QStringLiteral("pass =")), qPrintable(section));

    wizard = open(QStringLiteral("keyless"));
    QSignalSpy applied(wizard, &NewRemoteDialog::storedConfigurationApplied);
    QVERIFY(applied.wait(10000));
    QVERIFY(!wizard->state().selectedBackend().Options.isEmpty());
    QVERIFY(!wizard->optionRow(QStringLiteral("pass"))->storedNote());
    m_engine.rc(QStringLiteral("config/delete"), Json { { "name", "keyless" } });
}

QTEST_MAIN(TestNewRemoteDialog)
#include "tst_new_remote_dialog.moc"
