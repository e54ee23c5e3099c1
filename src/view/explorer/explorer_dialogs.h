#pragma once

#include "controller/file_operation.h"
#include "model/file_item.h"

#include <QString>

#include <functional>

class DialogOverlay;
class QWidget;

// The dialogs of the explorer's commands. Each opens at once, modal over the window of
// `context`, and closes on a click beside it; the returned overlay (null when there is no
// window) gives the result through DialogOverlay::result.
namespace explorerDialogs
{

// The drop confirmation: the items in a table and the "Confirm drag and drop" box, which
// stores the setting the moment it changes. Result true for OK; false for Cancel or a
// click outside.
DialogOverlay *openDropConfirmation(QWidget *context, const FileItemList &items, const FileItem &folder, bool copy);

// The dialog of New Folder and Rename: a title, one field with a hint and the focus, and
// "Cancel" and the action button; Enter acts as the action. The action asks `check` about
// the typed text: a name of blanks closes the dialog with nothing to do, a name the check
// refuses keeps the dialog open under its message. Result: the name (trimmed), or an invalid
// QVariant when nothing is to be done.
struct NameDialog {
    QString title;
    int titleFontSize = 0; // 0: the dialog's usual size
    QString hint;
    QString actionText;
    std::function<NameCheck(const QString &typed)> check;
};
DialogOverlay *openNameDialog(QWidget *context, const NameDialog &dialog);

// "Delete N item(s)?": result "Delete" or "Cancel" (a click outside gives "Cancel").
DialogOverlay *openDeleteDialog(QWidget *context, qsizetype count);

} // namespace explorerDialogs
