/*
 * Puts the settings list into a movable dialog of fixed starting size. show() works from the
 * inside out: the title row with its close button, the container around a new SettingsDialog, the
 * dialog, and last the overlay that opens it. Nothing is read back from the settings list when the
 * dialog closes.
 */
#include "view/settings/settings_dialog.h"

#include "l10n/localization_notifier.h"
#include "view/components/custom_dialog.h"
#include "view/components/dialog_overlay.h"
#include "view/components/draggable_dialog.h"
#include "view/settings/settings_categories.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

SettingsDialog::SettingsDialog(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SettingsDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsCategories);
}

DialogOverlay *SettingsDialog::show(QWidget *context)
{
    auto *titleRow = new QWidget;
    auto *row = new QHBoxLayout(titleRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(localizationProvider().value()->settings());
    title->setObjectName(QStringLiteral("settingsTitle"));
    title->setTextFormat(Qt::PlainText);
    // The label is the context object, so the connection ends with it and the lambda cannot run on
    // a deleted title.
    QObject::connect(&localizationProvider(), &LocalizationNotifier::changed, title,
        [title] { title->setText(localizationProvider().value()->settings()); });
    row->addWidget(title, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("settingsCloseButton"));
    close->setAutoRaise(true);
    close->setIcon(titleRow->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    row->addWidget(close, 0, Qt::AlignTop);

    auto *body = new CustomContainerInDlg(kWidth, kHeight, QMargins(8, 8, 8, 8), new SettingsDialog);
    auto *dialog = new CustomDialog(titleRow, body, {});
    // The close button is connected only after opening, because the overlay it finishes does not
    // exist earlier. A null result is passed on to the caller.
    QPointer<DialogOverlay> overlay = DraggableDialog::open(context, dialog, kWidth, kHeight);
    if (overlay)
        QObject::connect(close, &QToolButton::clicked, overlay, [overlay] { overlay->finish(false); });
    return overlay;
}
