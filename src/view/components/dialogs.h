#pragma once

#include "model/alert_state.h"
#include "util/ansi_parser.h"
#include "view/components/dialog_overlay.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

class QColor;
class QPushButton;
class QWidget;

// The application's small standard dialogs. Each is a modal card over the window of its
// context that a click beside it, Escape or its button closes. Their texts are shown as they
// are: a file name or engine message holding "<" or "&" is never read as markup.

// A text button of the standard dialogs, in the primary colour; `name` is its object name.
QPushButton *dialogTextButton(const QString &text, const char *name);

// One message with one button that closes it. Returns at once.
DialogOverlay *showAlertDialog(
    const QString &buttonLabel, const QString &message, QWidget *context, const QString &title);

// A notice ("notice" titled, one "ok" button) of coloured text. Returns at once. With an
// offer, a second button after "ok" closes it and runs the offer; Enter still presses "ok",
// as an offer may delete files.
DialogOverlay *showRichTextDialog(
    QWidget *context, const QList<AnsiSpan> &spans, const std::optional<AlertOffer> &offer = std::nullopt);

// The spans as HTML: every text escaped, line breaks kept; a span whose foreground is
// transparent (the terminal's "default colour") is drawn in `defaultColor`.
QString richTextHtml(const QList<AnsiSpan> &spans, const QColor &defaultColor);

struct ConfirmOptions {
    std::optional<QString> proceedButtonText; // default: the localized "proceed"
    // A text button before the proceed button that answers false; none when unset.
    std::optional<QString> cancelButtonText;
    bool showCloseButton = true;
    std::optional<QString> title; // default: the localized "warning"
};

// Opens on the scaffold window, so background code can ask. True only when the proceed button
// is pressed; the cancel button, the close icon, Escape, a click beside the dialog or no window
// at all give false.
QCoro::Task<bool> showConfirmDialog(QString message, ConfirmOptions options = {});

// Shows the global alert as a notice over `page`'s window whenever one is raised (and at once if
// one is waiting), in the colours of the current theme brightness, then clears it. Stops when
// `page` goes.
void watchGlobalAlert(QWidget *page);
