/*
 * Builds the busy notice shown during a connection probe, and words the probe's outcome for the
 * failure message. The caller owns the sequence: it opens the notice, awaits the probe, finishes
 * the notice and then asks for the text.
 */
#include "view/settings/connecting_dialog.h"

#include "controller/connection_controller.h"
#include "l10n/localization_notifier.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

DialogOverlay *showConnectingDialog(QWidget *context)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    auto *progress = new QProgressBar;
    progress->setRange(0, 0); // busy, no known end
    progress->setTextVisible(false);
    progress->setFixedWidth(120);
    auto *label = new QLabel(localizationProvider().value()->connecting());
    label->setObjectName(QStringLiteral("connectingText"));
    row->addWidget(progress);
    row->addSpacing(12);
    row->addWidget(label, 1);
    // No title and an empty button list: nothing inside the dialog can end it, so the caller must
    // finish the overlay on success and on failure.
    auto *dialog = new StandardDialog(nullptr, content, {});
    dialog->setObjectName(QStringLiteral("ConnectingDialog"));
    return DialogOverlay::open(context, dialog, { .barrierDismissible = false, .dismissResult = false });
}

QString withProbeReason(const QString &message, const ConnectionProbe &probe)
{
    const auto texts = localizationProvider().value();
    switch (probe.outcome) {
    case ConnectionProbe::Outcome::refused: return message + QLatin1Char('\n') + texts->credentialsRefused();
    case ConnectionProbe::Outcome::noAnswer: return message + QLatin1Char('\n') + texts->nothingListensAtAddress();
    // These outcomes have no reason to add, so the message comes back unchanged, without a
    // trailing line break.
    case ConnectionProbe::Outcome::answered:
    case ConnectionProbe::Outcome::failed: break;
    }
    return message;
}
