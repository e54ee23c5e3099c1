/*
 * Edits a working copy of a connection, probes it on request and stores it only if the probe
 * succeeded for exactly the current entries. Every field writes into the working copy and calls
 * changed(), which withdraws the tested mark and raises a generation number. testConnection()
 * compares that number before and after its wait, and save() depends on the mark it sets. A new
 * connection goes out through the callback given by open(), an edited one directly to the store;
 * both then emit saved(), which closes the overlay. Both coroutines guard against the editor
 * vanishing while they are suspended.
 */
#include "view/settings/new_connection_dialog.h"

#include "controller/api.h"
#include "controller/connection_controller.h"
#include "controller/provider/job_state_log_notifier.h"
#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"
#include "util/json.h"
#include "view/components/custom_buttons.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"
#include "view/components/shown_text.h"
#include "view/components/snack_bar.h"
#include "view/components/text_label.h"
#include "view/settings/connecting_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int kEditorWidth = 400;

} // namespace

// The working copy and the password flag are initialised from m_edited, the member, since the
// parameter has been moved from by then. That relies on m_edited being declared before both of
// them in the class.
NewConnectionDialog::NewConnectionDialog(
    std::function<void(ConnectionInfo)> save, std::optional<ConnectionInfo> edited, QWidget *parent)
    : QWidget(parent)
    , m_save(std::move(save))
    , m_edited(std::move(edited))
    , m_connectionInfo(std::make_shared<ConnectionInfo>(m_edited ? ConnectionInfo::copy(*m_edited) : ConnectionInfo()))
    // A new connection has no stored password to keep: its field is the password from the start.
    , m_passwordTouched(!m_edited)
{
    setObjectName(QStringLiteral("NewConnectionDialog"));
    const auto texts = localizationProvider().value();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_displayName = addField(texts->displayName(), "displayNameField", m_connectionInfo->displayName(),
        &ConnectionInfo::displayNameController);
    m_remoteAddress = addField(texts->remoteAddress(), "remoteAddressField", m_connectionInfo->remoteAddress(),
        &ConnectionInfo::remoteAddressController);
    // addField() returns the line edit; its parent is the box that also holds the label and the
    // required note, and that box is what goes into the layout.
    layout->addWidget(m_displayName->parentWidget());
    layout->addWidget(m_remoteAddress->parentWidget());

    m_useAccount = new QCheckBox(asWritten(texts->thisConnectionUsesAnAccount()));
    m_useAccount->setObjectName(QStringLiteral("useAccountBox"));
    m_useAccount->setChecked(m_connectionInfo->useAccount());
    layout->addWidget(m_useAccount);

    m_accountFields = new QWidget;
    auto *accountLayout = new QVBoxLayout(m_accountFields);
    accountLayout->setContentsMargins(0, 0, 0, 0);
    m_userName = addField(
        texts->userName(), "userNameField", m_connectionInfo->userName(), &ConnectionInfo::userNameController);
    accountLayout->addWidget(m_userName->parentWidget());
    // The password field starts empty when editing: the stored one is kept, never shown.
    m_password = addField(texts->password(), "passwordField",
        m_passwordTouched ? m_connectionInfo->password() : QString(), &ConnectionInfo::passwordController);
    m_password->setEchoMode(QLineEdit::Password);
    // The placeholder tells the user that an empty field does not mean an empty password here.
    if (!m_passwordTouched && !m_connectionInfo->password().isEmpty())
        m_password->setPlaceholderText(texts->storedPasswordKept());
    accountLayout->addWidget(m_password->parentWidget());
    m_accountFields->setVisible(m_connectionInfo->useAccount());
    layout->addWidget(m_accountFields);

    auto *buttons = new QHBoxLayout;
    m_testButton = new CustomFilledButton([this] { fireAndForget(testConnection(), QStringLiteral("testConnection")); },
        std::nullopt, texts->testConnection());
    m_testButton->setObjectName(QStringLiteral("testConnectionButton"));
    m_saveButton = new CustomFilledButton(
        [this] { fireAndForget(this->save(), QStringLiteral("saveConnection")); }, std::nullopt, texts->save());
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    buttons->addWidget(m_testButton);
    buttons->addWidget(m_saveButton);
    layout->addSpacing(12);
    layout->addLayout(buttons);

    // Connected after the initial setChecked(), so filling in the box does not count as a change.
    // Hiding the account fields leaves their texts in the working copy.
    connect(m_useAccount, &QCheckBox::toggled, this, [this](bool on) {
        m_connectionInfo->setUseAccount(on);
        m_accountFields->setVisible(on);
        changed();
    });
    // The fields received their first texts before their signals were connected, so no change has
    // updated the notes yet. It also needs m_password to be set, because that field is judged
    // differently.
    refreshRequiredNotes();
}

// Builds label, field and required note in one box and binds the field to a text member of
// ConnectionInfo. The member pointer picks the target, so all four fields share this code, and the
// field with its note is remembered for refreshRequiredNotes().
QLineEdit *NewConnectionDialog::addField(
    const QString &label, const char *name, const QString &text, QString ConnectionInfo::*model)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    column->addWidget(textLabel(label));
    auto *field = new QLineEdit(text);
    field->setObjectName(QLatin1String(name));
    column->addWidget(field);
    auto *note = new QLabel(localizationProvider().value()->thisFieldIsRequired());
    note->setObjectName(QLatin1String(name) + QStringLiteral("Required"));
    note->setStyleSheet(QStringLiteral("color: #d32f2f;"));
    column->addWidget(note);
    m_requiredNotes.append({ field, note });
    // Only an edit of the password field may end the keeping of the stored password, so the field
    // is recognised by its model member.
    const bool isPassword = model == &ConnectionInfo::passwordController;
    // The touched flag is set before changed() runs, because the notes refreshed there already
    // depend on it. It is never reset: typing a character and deleting it again leaves a touched,
    // empty password.
    connect(field, &QLineEdit::textChanged, this, [this, model, isPassword](const QString &value) {
        if (isPassword)
            m_passwordTouched = true;
        (*m_connectionInfo).*model = value;
        changed();
    });
    return field;
}

// Every edit has to pass through here, or save() would accept entries that were not the ones
// tested.
void NewConnectionDialog::changed()
{
    m_tested = false;
    ++m_generation;
    refreshRequiredNotes();
}

// An untouched field is empty on purpose, so the password in the working copy decides. Editing an
// entry with a stored password counts as present with an empty field; once the user has typed and
// deleted something, the same empty field counts as missing.
bool NewConnectionDialog::passwordIsPresent() const
{
    return m_passwordTouched ? !m_password->text().isEmpty() : !m_connectionInfo->passwordController.isEmpty();
}

void NewConnectionDialog::refreshRequiredNotes()
{
    for (const auto &[field, note] : m_requiredNotes) {
        const bool present = field == m_password ? passwordIsPresent() : !field->text().isEmpty();
        note->setVisible(!present);
    }
}

// Assembles title row, scrolling editor and overlay, and returns null if no overlay could be
// opened. The connections to the overlay are made only after that check.
DialogOverlay *NewConnectionDialog::open(QWidget *context, std::optional<ConnectionInfo> edited)
{
    const auto texts = localizationProvider().value();
    ConnectionController &store = connectionControllerProvider();
    // This callback serves new connections only; save() hands an edited one to the store itself,
    // together with its old record. The store is captured by reference and has to outlive the
    // editor.
    auto *editor = new NewConnectionDialog(
        [&store](ConnectionInfo connection) {
            fireAndForget(store.addConnection(connection), QStringLiteral("addConnection"));
        },
        edited);

    auto *titleRow = new QWidget;
    auto *row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(edited ? texts->editConnection() : texts->newConnection());
    title->setObjectName(QStringLiteral("editorTitle"));
    row->addWidget(title, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("editorCloseButton"));
    close->setAutoRaise(true);
    close->setIcon(titleRow->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    row->addWidget(close, 0, Qt::AlignTop);

    auto *scroll = new QScrollArea;
    scroll->setWidget(editor);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(editor->sizeHint().height());
    auto *body = new CustomContainerInDlg(kEditorWidth, std::nullopt, QMargins(16, 16, 16, 16), scroll);
    auto *dialog = new CustomDialog(titleRow, body, {});
    QPointer<DialogOverlay> overlay
        = DialogOverlay::open(context, dialog, { .barrierDismissible = false, .dismissResult = QVariant() });
    if (!overlay)
        return nullptr;
    QObject::connect(close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(QVariant()); });
    // The value true lets the caller tell a completed Save from the close icon, which finishes
    // with an empty QVariant.
    QObject::connect(editor, &NewConnectionDialog::saved, overlay, [overlay] { overlay->finish(true); });
    return overlay;
}

// Probes the working copy behind a progress overlay and reports the outcome. Everything needed
// after the wait is held in locals, because the editor may have been destroyed in the meantime.
QCoro::Task<> NewConnectionDialog::testConnection()
{
    QPointer<NewConnectionDialog> self(this);
    const quint64 generation = m_generation;
    // A shared pointer, so the record outlives an editor that is closed during the probe.
    const auto record = m_connectionInfo;
    QPointer<DialogOverlay> progress = showConnectingDialog(this);
    ProbeOptions options;
    options.log = &jobStateLogProvider();
    options.proveAccess = true;
    const ConnectionProbe result = co_await ConnectionController::probe(record, options);
    const bool answered = result.ok();
    // Closed before the check of self, so that the progress overlay does not stay open when the
    // editor is gone. The overlay itself may have vanished first, hence the test.
    if (progress)
        progress->finish(false);
    if (!self)
        co_return;
    const auto texts = localizationProvider().value();
    // Only the entries that were probed count as tested.
    m_tested = answered && generation == m_generation;
    if (answered)
        showSnackBar(texts->connectionTest(), texts->successfullyConnected(), this);
    else
        showAlertDialog(texts->ok(), withProbeReason(texts->failedToConnect(), result), this, texts->connectionTest());
}

// The comparison is exact, so names that differ only in case count as different.
bool NewConnectionDialog::isDuplicateDisplayName(const QString &displayName) const
{
    // The embedded engine's name marks a stored entry as the embedded connection itself.
    if (displayName == ConnectionInfo::kEmbeddedDisplayName)
        return true;
    for (const ConnectionInfo &connection : connectionControllerProvider().connections()) {
        appLogDebug(QStringLiteral("isDuplicateDisplayName displayName = ") + displayName);
        appLogDebug(QStringLiteral("isDuplicateDisplayName connectionInfo.displayName = ") + connection.displayName());
        if (connection.displayName() == displayName)
            return true;
    }
    return false;
}

// Checks the tested mark, then the name, then duplicates, and stops at the first failure with a
// message, leaving the editor open for correction.
QCoro::Task<> NewConnectionDialog::save()
{
    const auto texts = localizationProvider().value();
    if (!m_tested) {
        showAlertDialog(texts->ok(), texts->testConnectionMustBeSuccessful(), this, texts->saveError());
        co_return;
    }
    const QString name = m_connectionInfo->displayNameController;
    if (name.isEmpty()) {
        showAlertDialog(texts->ok(), texts->displayNameRequired(), this, texts->saveError());
        co_return;
    }
    // An edited connection that keeps its name would otherwise collide with its own stored entry.
    // Keeping "Home" skips the search; changing it to "Office" searches all connections.
    const bool renamed = !m_edited || name != m_edited->displayName();
    if (renamed && isDuplicateDisplayName(name)) {
        showAlertDialog(texts->ok(), texts->displayNameExists(), this, texts->saveError());
        co_return;
    }
    // toJson() is called for its effect on the record and its result is dropped. It works on a
    // copy, so the editor's own record is left as it is.
    ConnectionInfo record = *m_connectionInfo;
    record.toJson(); // the four texts into the fields
    QPointer<NewConnectionDialog> self(this);
    if (m_edited) {
        // Copied into the coroutine, so the old record stays valid during the wait even if the
        // editor and its m_edited are destroyed.
        const ConnectionInfo old = *m_edited;
        co_await connectionControllerProvider().editConnection(old, record);
    } else {
        m_save(record);
    }
    // Emitting through a destroyed editor would be invalid, so the signal is sent only if it
    // survived the wait.
    if (self)
        Q_EMIT self->saved();
}
