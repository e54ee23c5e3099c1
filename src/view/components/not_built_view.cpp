/*
 * Looks the texts up on each call, so the alert uses the language in force when it opens.
 */
#include "view/components/not_built_view.h"

#include "l10n/localization_notifier.h"
#include "view/components/dialogs.h"

void showNotBuiltYet(QWidget *context, const QString &viewName)
{
    const auto texts = localizationProvider().value();
    showAlertDialog(texts->ok(), texts->viewNotBuiltYet(viewName), context, viewName);
}
