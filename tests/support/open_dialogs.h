#pragma once

#include <QStringList>

class DialogOverlay;
class QString;
class QWidget;

// What a screen test finds in the dialogs open over a window.

// The innermost dialog open over `window`; null when none is.
DialogOverlay *innermostDialog(QWidget *window);

// Whether a dialog open over `window` says `text` anywhere in its labels.
bool dialogSays(QWidget *window, const QString &text);

// The drop confirmation of the explorer's commands: its title, then the names it lists;
// empty for no dialog.
QStringList dropConfirmationOf(DialogOverlay *overlay);
