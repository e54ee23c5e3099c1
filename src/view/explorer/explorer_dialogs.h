#pragma once

#include "controller/file_operation.h"
#include "model/file_item.h"

#include <QString>
#include <QStringList>

#include <QCoroTask>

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
// the typed text (the action waits, disabled, while the check asks the engine): a name of
// blanks closes the dialog with nothing to do, a name the check refuses keeps the dialog
// open under its message. Result: the name (trimmed), or an invalid QVariant when nothing
// is to be done.
struct NameDialog {
    QString title;
    int titleFontSize = 0; // 0: the dialog's usual size
    QString hint;
    QString actionText;
    std::function<QCoro::Task<NameCheck>(QString typed)> check;
};
DialogOverlay *openNameDialog(QWidget *context, const NameDialog &dialog);

// "Delete N item(s)?" with the names of what it deletes (the first ten, then "and N more"):
// result "Delete" or "Cancel" (a click outside gives "Cancel").
DialogOverlay *openDeleteDialog(QWidget *context, const FileItemList &items);

// The question when names collide in a target folder: the colliding names (the first ten,
// then "and N more"; a folder onto a folder says it will be merged), and Replace, Skip and
// Cancel. Result "replace", "skip" or "cancel"; Escape and a click outside give "cancel",
// Enter skips.
DialogOverlay *openConflictQuestion(QWidget *context, const ConflictQuestion &question);

// Names one a line: the first ten, then "and N more".
QString namedList(const QStringList &names);

} // namespace explorerDialogs
