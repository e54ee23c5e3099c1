/*
 * Asks whether to restart the engine, restarts it with the current settings and reports the
 * outcome in one alert. The button opens the question, a Proceed starts the coroutine without
 * waiting for it, and the coroutine shows its own result. The engine manager's busy state guards
 * both ends: it disables the button and is checked again on Proceed.
 */
#include "view/settings/confirm_restart_dialog.h"

#include "controller/rclone_manager.h"
#include "controller/settings_controller.h"
#include "l10n/localization_notifier.h"
#include "util/engine_paths.h"
#include "util/fire_and_forget.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"
#include "view/components/shown_text.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

// The settings pointer is taken by value, so the coroutine keeps its own copy and `s` can still be
// read after the wait.
QCoro::Task<bool> restartEmbeddedEngine(SettingsStatePtr settings)
{
    const SettingsState &s = *settings;
    const QString logFile = RcloneManager::joinLogFilePath(
        s.rcloneLogFolder, s.rcloneLogFileName, enginePaths::getDefaultLogFolderPath());
    const bool restarted = co_await RcloneManager::instance().restart(s.rcloneLogEnabled, logFile,
        displayName(s.rcloneLogLevel), s.rcloneGlobalFlags, s.rcloneConfigLocation, s.rcloneLocation);
    // Fetched after the wait, so the alert uses the language in force when the restart ends.
    const auto texts = localizationProvider().value();
    // On the main page: the settings dialog may be closed by now.
    const QStringList dropped = RcloneManager::instance().droppedFlags();
    const QString refusal = RcloneManager::instance().refusal();
    // Restarted, but not as configured: the engine refused the new flags and runs with the
    // ones it had, or refused one flag and runs without it.
    if (restarted && !refusal.isEmpty()) {
        const QString refused = RcloneManager::instance().refusedFlag();
        showAlertDialog(texts->ok(),
            texts->rcloneRefusedFlag(refused.isEmpty() ? s.rcloneGlobalFlags : refused, refusal), nullptr,
            texts->warning());
    } else if (restarted && !dropped.isEmpty())
        showAlertDialog(texts->ok(), texts->rcloneRestartedWithoutFlag(dropped.join(QStringLiteral(", "))), nullptr,
            texts->warning());
    else if (restarted)
        showAlertDialog(texts->ok(), texts->rcloneRestarted(), nullptr, texts->success());
    else
        showAlertDialog(texts->ok(), texts->failedToRestartRclone(), nullptr, texts->error());
    co_return restarted;
}

void confirmRestartDialog(QWidget *context)
{
    const auto texts = localizationProvider().value();
    auto *message = new QLabel(texts->confirmRestartRclone());
    message->setObjectName(QStringLiteral("confirmMessage"));
    // Plain text keeps QLabel from guessing that a translation with markup-like characters is rich
    // text.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    auto *title = new QLabel(texts->warning());
    title->setTextFormat(Qt::PlainText);
    auto *cancel = dialogTextButton(texts->cancel(), "cancelButton");
    auto *proceed = dialogTextButton(texts->proceed(), "proceedButton");
    auto *dialog = new StandardDialog(title, message, { cancel, proceed });
    dialog->setObjectName(QStringLiteral("confirmRestartDialog"));
    dialog->setMaximumWidth(520);
    // Dismissing the question gives the same result as Cancel. The pointer is guarded because the
    // overlay may be gone by the time it is used.
    QPointer<DialogOverlay> overlay = DialogOverlay::open(context, dialog, { .dismissResult = false });
    if (!overlay)
        return;
    // The overlay is the context object, so these connections end with it.
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    QObject::connect(proceed, &QPushButton::clicked, overlay, [overlay] {
        // The question is closed before the restart starts, and nothing after this touches the
        // overlay, so the restart doesn't depend on the dialog staying alive.
        overlay->finish(true);
        // A second restart or a self-update would kill the engine this one is starting.
        // The settings are read now: a change stored while the question was open counts.
        if (!RcloneManager::instance().isBusy())
            fireAndForget(restartEmbeddedEngine(settingsControllerProvider().state()),
                          QStringLiteral("restartEmbeddedEngine"));
    });
}

QPushButton *restartRcloneButton()
{
    // Made without a parent, so the caller has to place it in a layout or take ownership.
    auto *button = new QPushButton(asWritten(localizationProvider().value()->restartRclone()));
    button->setObjectName(QStringLiteral("restartRcloneButton"));
    RcloneManager &manager = RcloneManager::instance();
    // The signal reports only later changes, so a button made during a restart must read the state
    // once itself.
    button->setEnabled(!manager.isBusy());
    // The manager is shared and can outlive the button; with the button as context, the connection
    // goes when the button does.
    QObject::connect(&manager, &RcloneManager::activityChanged, button,
        [button] { button->setEnabled(!RcloneManager::instance().isBusy()); });
    QObject::connect(&localizationProvider(), &LocalizationNotifier::changed, button,
        [button] { button->setText(asWritten(localizationProvider().value()->restartRclone())); });
    QObject::connect(button, &QPushButton::clicked, button, [button] { confirmRestartDialog(button); });
    return button;
}
