/*
 * Builds the question's labels and buttons, puts them on a StandardDialog and opens that in an
 * overlay over the context's window. The buttons are wired only after the overlay exists, because
 * their handlers finish it and their connections are bound to its lifetime.
 */
#include "view/components/confirm_delete_dialog.h"

#include "l10n/localization_notifier.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/dialogs.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <l10n/app_localizations.h>

DialogOverlay *openConfirmDelete(
    QWidget *context, const QString &message, std::function<void()> onDelete, ConfirmDeleteOptions options)
{
    const auto texts = localizationProvider().value();
    auto *title = new QLabel(texts->confirmDelete());
    title->setObjectName(QLatin1String(options.names.title));
    // Plain text keeps anything that looks like markup in a label from being rendered as such.
    title->setTextFormat(Qt::PlainText);
    auto *text = new QLabel(message);
    text->setObjectName(QLatin1String(options.names.message));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto *cancel = dialogTextButton(texts->cancel(), options.names.cancel);
    auto *remove = dialogTextButton(texts->deleteLabel(), options.names.remove);
    // Appended rather than set, so the button keeps the rest of its style and only the text colour
    // changes.
    if (options.redDeleteButton)
        remove->setStyleSheet(remove->styleSheet() + QStringLiteral("QPushButton { color: #d32f2f; }"));
    auto *dialog = new StandardDialog(title, text, { cancel, remove });
    if (options.maximumWidth > 0)
        dialog->setMaximumWidth(options.maximumWidth);
    QPointer<DialogOverlay> overlay = DialogOverlay::open(context, dialog);
    if (!overlay)
        return nullptr;
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
    // The deletion runs before the overlay finishes with true, so whoever waits for that result
    // finds onDelete already called.
    QObject::connect(remove, &QPushButton::clicked, overlay, [overlay, onDelete = std::move(onDelete)] {
        if (onDelete)
            onDelete();
        overlay->finish(true);
    });
    return overlay;
}
