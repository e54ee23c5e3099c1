#pragma once

#include <QString>

#include <functional>

class DialogOverlay;
class QWidget;

// The object names of a deletion question's parts, by which tests and styles find them.
struct ConfirmDeleteNames {
    const char *title = "confirmDeleteTitle";
    const char *message = "confirmDeleteMessage";
    const char *cancel = "confirmDeleteCancelButton";
    const char *remove = "confirmDeleteButton";
};

struct ConfirmDeleteOptions {
    ConfirmDeleteNames names;
    bool redDeleteButton = false;
    int maximumWidth = 0; // 0: as wide as the message asks
};

// The question before a deletion, over the window of `context`: "Confirm Delete", `message`,
// Cancel and Delete. Delete runs `onDelete` (when given) and finishes the overlay with true;
// Cancel, or a click beside the dialog, finishes it with false. Null when there is no window
// to open on.
DialogOverlay *openConfirmDelete(
    QWidget *context, const QString &message, std::function<void()> onDelete = {}, ConfirmDeleteOptions options = {});
