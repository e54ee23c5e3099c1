#include "view/components/not_built_view.h"

#include "view/components/dialogs.h"

void showNotBuiltYet(QWidget *context, const QString &viewName)
{
    showAlertDialog(QStringLiteral("OK"), QStringLiteral("%1 is not built yet.").arg(viewName), context, viewName);
}
