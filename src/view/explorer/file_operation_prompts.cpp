/*
 * Supplies the user-facing side of the file commands and holds the FileOperation that
 * windowFileOperation() hands out. The pickers and the conflict question are coroutines that
 * suspend until their dialog ends, so the event loop keeps running meanwhile. A cancelled picker
 * comes back as an empty list, or as nullopt for a folder. An operation set through
 * setWindowFileOperation() takes precedence over the default one.
 */
#include "view/explorer/file_operation_prompts.h"

#include "l10n/localization_notifier.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"
#include "view/explorer/explorer_dialogs.h"

#include <QFileDialog>
#include <QPointer>

#include <QCoroSignal>

#include <optional>

#include <l10n/app_localizations.h>

namespace
{

// The picker's chosen paths; empty when it was cancelled or went with its window.
QCoro::Task<QStringList> runPicker(QFileDialog *dialog)
{
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    // The dialog is a child of the window and can be deleted during this wait, so it is reached
    // through guard afterwards. If the 24 hours run out, result is empty and counts as a cancel.
    const std::optional<int> result = co_await qCoro(dialog, &QFileDialog::finished, std::chrono::hours(24));
    if (!guard)
        co_return QStringList();
    const QStringList chosen = result && *result == QDialog::Accepted ? guard->selectedFiles() : QStringList();
    // Deferred, because the coroutine may resume inside the dialog's own finished signal.
    guard->deleteLater();
    co_return chosen;
}

std::optional<FileOperation> &replaced()
{
    static std::optional<FileOperation> operation;
    return operation;
}

} // namespace

FileOperationPrompts windowFileOperationPrompts()
{
    FileOperationPrompts prompts;
    prompts.pickFiles = [](QString title, QString initialFolder) -> QCoro::Task<QStringList> {
        auto *dialog = new QFileDialog(scaffoldWindow(), title, initialFolder);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        return runPicker(dialog);
    };
    prompts.pickFolder = []() -> QCoro::Task<std::optional<QString>> {
        auto *dialog = new QFileDialog(scaffoldWindow());
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        const QStringList chosen = co_await runPicker(dialog);
        if (chosen.isEmpty())
            co_return std::nullopt;
        co_return chosen.first();
    };
    prompts.showMessage = [](QString message) {
        const auto texts = localizationProvider().value();
        showAlertDialog(texts->ok(), message, scaffoldWindow(), texts->notice());
    };
    prompts.askAboutConflicts = [](ConflictQuestion question) -> QCoro::Task<ConflictAnswer> {
        QPointer<DialogOverlay> overlay = explorerDialogs::openConflictQuestion(scaffoldWindow(), question);
        const QString answer = (co_await DialogOverlay::result(overlay)).toString();
        // No window to ask in, or the dialog gone without an answer: nothing is replaced.
        if (answer == QLatin1String("replace"))
            co_return ConflictAnswer::replace;
        if (answer == QLatin1String("skip"))
            co_return ConflictAnswer::skip;
        co_return ConflictAnswer::cancel;
    };
    return prompts;
}

FileOperation &windowFileOperation()
{
    if (replaced())
        return *replaced();
    // Built on the first call that finds no replacement, then kept until the process ends.
    static FileOperation operation(FileOperationEnvironment::ofProcess(windowFileOperationPrompts()));
    return operation;
}

void setWindowFileOperation(FileOperation operation)
{
    // Assigns into the same optional, so a reference to an earlier replacement sees the new
    // operation, while one to the default keeps the default.
    replaced() = std::move(operation);
}
