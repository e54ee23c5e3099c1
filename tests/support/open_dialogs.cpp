/*
 * Looks into the dialogs that DialogOverlay reports as open over a window, finding their labels
 * and tables in the widget tree.
 */
#include "support/open_dialogs.h"

#include "view/components/dialog_overlay.h"

#include <QLabel>
#include <QTableWidget>

DialogOverlay *innermostDialog(QWidget *window)
{
    const QList<DialogOverlay *> open = DialogOverlay::openOn(window);
    return open.isEmpty() ? nullptr : open.last();
}

bool dialogSays(QWidget *window, const QString &text)
{
    for (DialogOverlay *overlay : DialogOverlay::openOn(window))
        for (QLabel *label : overlay->findChildren<QLabel *>())
            if (label->text().contains(text))
                return true;
    return false;
}

QStringList dropConfirmationOf(DialogOverlay *overlay)
{
    QStringList out;
    if (!overlay)
        return out;
    // Only a null overlay is handled: one passed in has to hold a label named "dialogTitle" and a
    // table named "dropItemTable", with an item in column 1 of each row.
    out << overlay->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text();
    const auto *table = overlay->findChild<QTableWidget *>(QStringLiteral("dropItemTable"));
    for (int row = 0; row < table->rowCount(); ++row)
        out << table->item(row, 1)->text();
    return out;
}
