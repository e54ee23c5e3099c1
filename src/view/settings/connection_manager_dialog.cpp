/*
 * Shows the stored connections as cards and runs what their buttons start: probing and selecting,
 * editing, deleting, and updating the embedded engine. The drawing is thrown away and rebuilt from
 * the connection store, so the cards hold copies of connections and no state of their own. Signals
 * from the store, the engine manager and the localization lead to a queued redraw. The longer
 * operations are coroutines that can outlive the dialog, so they hold it through a QPointer and
 * test that after a wait before touching its widgets.
 */
#include "view/settings/connection_manager_dialog.h"

#include "controller/api.h"
#include "controller/connection_controller.h"
#include "controller/engine_services.h"
#include "controller/provider/job_state_log_notifier.h"
#include "controller/rclone_manager.h"
#include "controller/saved_jobs.h"
#include "db/database.h"
#include "l10n/localization_notifier.h"
#include "util/app_log.h"
#include "util/fire_and_forget.h"
#include "view/app_theme.h"
#include "view/components/card_scroll.h"
#include "view/components/custom_buttons.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialog_title_row.h"
#include "view/components/dialogs.h"
#include "view/components/snack_bar.h"
#include "view/components/text_label.h"
#include "view/settings/connecting_dialog.h"
#include "view/settings/new_connection_dialog.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

constexpr int kConnectionsWidth = 500;
constexpr int kConnectionsHeight = 650;

QFrame *sunkenDivider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A card in white, the selected one at 38 % opacity and the others at 70 %, so that the
// selected one stands out.
class ConnectionCard : public QFrame
{
public:
    explicit ConnectionCard(bool selected)
        : m_selected(selected)
    {
        setObjectName(selected ? QStringLiteral("selectedCard") : QStringLiteral("card"));
        setProperty("selectedCard", selected);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Alpha runs from 0 to 255: 97 / 255 is about 0.38 and 179 / 255 about 0.70.
        painter.setBrush(QColor(255, 255, 255, m_selected ? 97 : 179));
        painter.drawRoundedRect(rect(), 8, 8);
    }

private:
    bool m_selected;
};

QPushButton *cardButton(const QString &text, const char *name, std::function<void()> onPressed)
{
    auto *button = new CustomFilledButton(std::move(onPressed), std::nullopt, text);
    button->setObjectName(QLatin1String(name));
    return button;
}

// A dialog of the manager with the dismissing button first; true only for `proceed`.
QCoro::Task<bool> askTwoButtons(
    QWidget *context, QString title, QList<QWidget *> content, QString proceed, bool proceedIsWarning)
{
    // The strings and the list are taken by value because the coroutine frame must own them across
    // the wait below. The raw context pointer is used only before that wait, while the caller's
    // widget is still there.
    const auto texts = localizationProvider().value();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    for (QWidget *part : content)
        column->addWidget(part);
    auto *cancel = dialogTextButton(texts->cancel(), "cancelButton");
    auto *go = dialogTextButton(proceed, "proceedButton");
    // The red is passed through legibleOn with the theme's surface colour. The rule is appended,
    // not set alone, so that the button keeps the rest of its style.
    if (proceedIsWarning)
        go->setStyleSheet(go->styleSheet()
            + QStringLiteral("QPushButton { color: %1; }")
                  .arg(legibleOn(appThemeProvider().value().colors().surface, QColor(0xD3, 0x2F, 0x2F)).name()));
    auto *titleLabel = textLabel(title, { .name = "confirmTitle", .wrap = true });
    auto *dialog = new StandardDialog(titleLabel, body, { cancel, go });
    dialog->setMaximumWidth(520);
    // Closing the question without a button gives the dismiss result false, the same answer as
    // Cancel.
    QPointer<DialogOverlay> overlay = DialogOverlay::open(context, dialog, { .dismissResult = false });
    // No overlay means nobody could be asked, which counts as a refusal, so callers need no
    // separate error path.
    if (!overlay)
        co_return false;
    // The overlay is also the context object of both connections, so they end with it and the
    // handlers never run on a null pointer.
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    QObject::connect(go, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
    const QVariant result = co_await DialogOverlay::result(overlay);
    co_return result.toBool();
}

} // namespace

ConnectionManagerDialog::ConnectionManagerDialog(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ConnectionManagerDialog"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Several changes in one round of events draw once.
    const auto queueRedraw = [this] {
        if (m_redrawQueued)
            return;
        m_redrawQueued = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before drawing, so that a change signalled during redraw() queues another
            // round. With three signals in one round, the first arms the timer, the other two
            // return at the flag, and one redraw follows.
            m_redrawQueued = false;
            redraw();
        });
    };
    connect(&connectionControllerProvider(), &ConnectionController::changed, this, queueRedraw);
    connect(&RcloneManager::instance(), &RcloneManager::activityChanged, this, queueRedraw);
    connect(&localizationProvider(), &LocalizationNotifier::changed, this, queueRedraw);
    // Draws at once from what the store already holds, so the dialog has content before show() has
    // finished its reload.
    redraw();
}

// Comparing the embedded flag as well keeps an external connection that shares the embedded one's
// display name from being marked too. Without a selection the result is false.
bool ConnectionManagerDialog::isSelected(const ConnectionInfo &connection)
{
    const std::optional<ConnectionInfo> selected = connectionControllerProvider().currentConnection();
    return selected && selected->isInternal() == connection.isInternal()
        && selected->displayName() == connection.displayName();
}

// Asks about a self-update alone; selfUpdate() tests the separate RcloneManager::isBusy() before
// it starts one.
bool ConnectionManagerDialog::isBusy()
{
    return RcloneManager::instance().isSelfUpdating();
}

QWidget *ConnectionManagerDialog::card(bool selected)
{
    return new ConnectionCard(selected);
}

QWidget *ConnectionManagerDialog::embeddedCard(const ConnectionInfo &embedded)
{
    const auto texts = localizationProvider().value();
    QWidget *box = card(isSelected(embedded));
    // Replaces the name the card's constructor chose, so on this card the selected state is read
    // from the selectedCard property instead.
    box->setObjectName(QStringLiteral("embeddedCard"));
    auto *column = new QVBoxLayout(box);
    column->addWidget(textLabel(texts->embeddedRclone(), { .name = "embeddedTitle", .wrap = true, .bold = true }));
    column->addWidget(textLabel(texts->address() + QStringLiteral(": ") + embedded.remoteAddress(),
        { .name = "embeddedAddress", .wrap = true }));
    // Returning here leaves out the version line and both buttons, so neither Connect nor a second
    // update can be started from this card during an update. The redraw on activityChanged brings
    // them back.
    if (isBusy()) {
        auto *progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("selfUpdateProgress"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumWidth(160);
        column->addWidget(progress, 0, Qt::AlignHCenter);
        return box;
    }
    column->addWidget(
        textLabel(QStringLiteral("Rclone ") + texts->version() + QStringLiteral(": ") + embedded.rcloneVersion(),
            { .name = "embeddedVersion", .wrap = true }));
    auto *row = new QHBoxLayout;
    // The handler needs its own copy: the reference points to a local of redraw(), which is gone
    // by the time the button is clicked.
    const ConnectionInfo connection = embedded;
    // The selected card keeps a working button under the other label; a click probes and selects
    // the connection again.
    row->addWidget(cardButton(isSelected(embedded) ? texts->connected() : texts->connect(), "connectButton",
        [this, connection] { fireAndForget(connectTo(connection), QStringLiteral("connect")); }));
    row->addWidget(cardButton(texts->selfUpdate(), "selfUpdateButton",
        [this] { fireAndForget(selfUpdate(), QStringLiteral("selfUpdate")); }));
    column->addLayout(row);
    return box;
}

QWidget *ConnectionManagerDialog::externalCard(const ConnectionInfo &connection)
{
    const auto texts = localizationProvider().value();
    QWidget *box = card(isSelected(connection));
    auto *column = new QVBoxLayout(box);
    QLabel *name = textLabel(connection.displayName(), { .name = "cardName", .wrap = true, .bold = true });
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);
    column->addWidget(textLabel(texts->address() + QStringLiteral(" : ") + connection.remoteAddress(),
        { .name = "cardAddress", .wrap = true }));
    column->addWidget(textLabel(
        texts->userNameLabel() + QStringLiteral(": ") + connection.userName(), { .name = "cardUser", .wrap = true }));
    column->addWidget(
        textLabel(QStringLiteral("Rclone ") + texts->version() + QStringLiteral(": ") + connection.rcloneVersion(),
            { .name = "cardVersion", .wrap = true }));
    auto *row = new QHBoxLayout;
    // Each handler captures the connection by value as it was drawn, so a later change in the
    // store does not alter what a click acts on until the next redraw.
    row->addWidget(cardButton(isSelected(connection) ? texts->connected() : texts->connect(), "connectButton",
        [this, connection] { fireAndForget(connectTo(connection), QStringLiteral("connect")); }));
    // Editing only opens a dialog and returns, so it is called directly, whereas the two
    // coroutines beside it go through fireAndForget.
    row->addWidget(cardButton(texts->edit(), "editButton", [this, connection] { editConnection(connection); }));
    row->addWidget(cardButton(texts->deleteLabel(), "deleteButton",
        [this, connection] { fireAndForget(deleteConnection(connection), QStringLiteral("deleteConnection")); }));
    column->addLayout(row);
    return box;
}

void ConnectionManagerDialog::redraw()
{
    // Replaced whole: a button of the old drawing may be the sender that is running now.
    if (m_content)
        m_content->deleteLater();
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("managerContent"));
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    const auto texts = localizationProvider().value();
    ConnectionController &store = connectionControllerProvider();

    // With nothing selected, both the line and its divider are left out.
    if (const std::optional<ConnectionInfo> selected = store.currentConnection()) {
        column->addWidget(textLabel(texts->connectedTo() + QStringLiteral(": ") + selected->displayName(),
            { .name = "connectedToLine", .wrap = true, .bold = true }));
        column->addWidget(sunkenDivider());
    }
    if (const std::optional<ConnectionInfo> embedded = store.internalConnection())
        column->addWidget(embeddedCard(*embedded));
    column->addWidget(sunkenDivider());
    column->addWidget(
        textLabel(texts->externalRcloneList(), { .name = "externalListTitle", .wrap = true, .bold = true }));

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("externalList"));
    auto *cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    for (const ConnectionInfo &connection : store.connections())
        cards->addWidget(externalCard(connection));
    // The stretch takes the spare height, so that a few cards stay together at the top.
    cards->addStretch(1);
    column->addWidget(cardScroll(list), 1);

    auto *add = cardButton(texts->newConnection(), "newConnectionButton", [this] { newConnection(); });
    column->addWidget(add);
    // The old content is still in the layout at this point; it drops out when its deferred
    // deletion runs.
    m_layout->addWidget(m_content);
}

// Returns null when no overlay could be opened, so a caller must test the result. The reload is
// started only after the overlay exists, and the cards show the earlier store content until it
// ends.
DialogOverlay *ConnectionManagerDialog::show(QWidget *context)
{
    const auto texts = localizationProvider().value();
    auto *manager = new ConnectionManagerDialog;

    const auto [titleRow, title, close]
        = makeDialogTitleRow(texts->connectionManager(), "managerTitle", "managerCloseIcon");
    // The title sits outside the part that redraw() replaces, so it needs its own connection to
    // follow a language change.
    QObject::connect(&localizationProvider(), &LocalizationNotifier::changed, title,
        [title] { title->setText(localizationProvider().value()->connectionManager()); });

    auto *body = new CustomContainerInDlg(kConnectionsWidth, kConnectionsHeight, QMargins(12, 12, 12, 12), manager);
    // The handler is empty because the overlay it has to finish does not exist yet; the click is
    // connected once the overlay is open.
    auto *closeButton = new CustomFilledButton([] {}, std::nullopt, texts->close());
    closeButton->setObjectName(QStringLiteral("managerCloseButton"));
    auto *dialog = new CustomDialog(titleRow, body, { closeButton });
    QPointer<DialogOverlay> overlay = DialogOverlay::open(context, dialog);
    if (!overlay)
        return nullptr;
    QObject::connect(closeButton, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    QObject::connect(close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(false); });

    // The cards show what the preference store holds now, probed afresh.
    QPointer<ConnectionManagerDialog> alive(manager);
    // The pointer is a parameter and not a capture: parameters are copied into the coroutine
    // frame, while captures live in the lambda object, a temporary that is gone when the coroutine
    // resumes.
    fireAndForget(
        [](QPointer<ConnectionManagerDialog> alive) -> QCoro::Task<> {
            co_await connectionControllerProvider().init();
            if (alive)
                alive->redraw();
        }(alive),
        QStringLiteral("ConnectionManagerDialog init"));
    return overlay;
}

// The connection is taken by value because a redraw during the probe can destroy the button whose
// handler holds the original.
QCoro::Task<> ConnectionManagerDialog::connectTo(ConnectionInfo connection)
{
    QPointer<ConnectionManagerDialog> self(this);
    QPointer<DialogOverlay> progress = showConnectingDialog(this);
    ProbeOptions options;
    // Only the embedded card's test goes into the job-state log.
    options.log = connection.isInternal() ? &jobStateLogProvider() : nullptr;
    options.proveAccess = true;
    const std::pair<ConnectionProbe, ConnectionInfo> tested
        = co_await ConnectionController::probeCopy(connection, options);
    // Finished before the outcome is looked at, so the notice goes away on success and on failure
    // alike.
    if (progress)
        progress->finish(false);
    // Read after the wait, so the messages use the language that is current when the probe
    // returns.
    const auto texts = localizationProvider().value();
    if (tested.first.ok()) {
        showSnackBar(texts->connectionTest(), texts->successfullyConnected(), self);
        // The copy returned by the probe is selected, not the value drawn on the card.
        const ConnectionInfo next = ConnectionInfo::copy(tested.second);
        // Runs even when the manager was closed during the probe; only the redraw needs the
        // dialog.
        co_await connectionControllerProvider().selectConnection(next);
        if (self)
            self->redraw();
        co_return;
    }
    showSnackBar(texts->connectionTest(), texts->failedToConnect(), self);
    // For a refused credential or a silent address the text gets a second line with the reason;
    // for other failures it is the general message alone.
    showAlertDialog(texts->close(), withProbeReason(texts->unableToConnectPleaseCheck(), tested.first), self,
        texts->connectionFailed());
}

// Counts the saved jobs, asks if there are any, removes the connection and then reports database
// trouble. The order matters: the question needs the count, and the alert covers both the count
// and the removal.
QCoro::Task<> ConnectionManagerDialog::deleteConnection(ConnectionInfo connection)
{
    QPointer<ConnectionManagerDialog> self(this);
    const QString name = connection.displayName();
    // Stays 0 when the database cannot be read, which skips the question. With 3 jobs the user is
    // asked first; with 0 the removal follows directly.
    qint64 jobs = 0;
    // A job database that cannot be read must not keep the connection: it goes, and its
    // saved jobs stay in the file.
    bool databaseRead = true;
    try {
        jobs = (co_await savedJobs().jobsOfConnection(name)).size();
    } catch (const DatabaseError &e) {
        databaseRead = false;
        appLogError(QStringLiteral("The job database could not be read: ") + e.text());
    }
    if (jobs > 0) {
        // Without the dialog there is nothing to ask on, so a connection with saved jobs is kept
        // if the manager was closed during the count.
        if (!self)
            co_return;
        const auto texts = localizationProvider().value();
        QList<QWidget *> content;
        content.append(
            textLabel(texts->deleteConnectionWithJobs(name, jobs), { .name = "confirmMessage", .wrap = true }));
        // Named arguments: GCC 12 cannot keep a braced list alive across a co_await.
        const QString title = texts->confirmDelete();
        const QString proceed = texts->deleteLabel();
        const bool confirmed = co_await askTwoButtons(self, title, content, proceed, true);
        if (!confirmed)
            co_return;
    }
    const bool jobsDeleted = co_await connectionControllerProvider().removeConnection(connection);
    // The removal is done by now; a closed manager only means no redraw and no alert.
    if (!self)
        co_return;
    self->redraw();
    if (!databaseRead || !jobsDeleted) {
        const auto texts = localizationProvider().value();
        showAlertDialog(texts->ok(), texts->jobDatabaseUnreadable(QDir::toNativeSeparators(savedJobs().filePath())),
            self, texts->error());
    }
}

// Asks, updates and reports. Nothing after the question uses the dialog, so the update and its
// result carry on when the manager is closed.
QCoro::Task<> ConnectionManagerDialog::selfUpdate()
{
    QPointer<ConnectionManagerDialog> self(this);
    RcloneManager &manager = RcloneManager::instance();
    const QString executable = manager.getRcloneExecutablePath();
    const auto texts = localizationProvider().value();
    auto *path = textLabel(executable, { .name = "executablePath", .wrap = true });
    // Selectable, so that the user can copy the path of the executable about to be replaced.
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QList<QWidget *> content;
    content.append(textLabel(texts->areYouSureYouWantToUpdateRclone(), { .wrap = true }));
    content.append(path);
    content.append(textLabel(texts->thisWillStopAllActiveTransfers(), { .wrap = true }));
    const QString title = texts->confirmSelfUpdate();
    const QString proceed = texts->proceed();
    const bool confirmed = co_await askTwoButtons(self, title, content, proceed, true);
    // Tested after the answer and not before the question, because the engine can become busy
    // while the question is open.
    if (!confirmed || manager.isBusy())
        co_return;
    // The manager's busy state follows the engine manager, so that a manager opened again
    // meanwhile shows the update running too.
    const int code = co_await manager.selfUpdate();
    // Fetched again because the language can change while the update runs.
    const auto after = localizationProvider().value();
    // Exit code 0 is success; another value, such as 1, is put into the failure text.
    const QString message = code == 0 ? after->rcloneSelfUpdateSucceeded() : after->rcloneSelfUpdateFailed(code);
    // On the main window, which is there also when the manager has been closed meanwhile.
    auto *text = textLabel(message, { .name = "selfUpdateResult", .wrap = true });
    auto *ok = dialogTextButton(after->ok(), "okButton");
    auto *dialog = new StandardDialog(nullptr, text, { ok });
    dialog->setMaximumWidth(400);
    QPointer<DialogOverlay> overlay = DialogOverlay::open(nullptr, dialog);
    if (overlay)
        QObject::connect(ok, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
}

void ConnectionManagerDialog::editConnection(const ConnectionInfo &connection)
{
    openEditor(connection);
}

void ConnectionManagerDialog::newConnection()
{
    openEditor(std::nullopt);
}

// Serves both Edit and New: a connection is handed to the editor for editing, and nullopt stands
// for a new one.
void ConnectionManagerDialog::openEditor(std::optional<ConnectionInfo> edited)
{
    QPointer<DialogOverlay> editor = NewConnectionDialog::open(this, std::move(edited));
    if (!editor)
        return;
    // Only a true result redraws; a cancelled editor leaves the cards as they are. With this
    // dialog as the context, the handler is dropped if the manager goes first.
    connect(editor, &DialogOverlay::finished, this, [this](const QVariant &result) {
        if (result.toBool())
            redraw();
    });
}
