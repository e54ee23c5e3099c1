/*
 * Builds a settings form whose controls write straight into the dialog's AddJobState. The
 * constructor lays out three headed groups and hands each builder a pointer to the string or bool
 * it edits, so typing or ticking updates the state without a save step. The arrows and the restore
 * button go another way: an arrow calls the dialog, the button only emits a signal, and neither
 * changes a value here. The handlers keep those pointers, so the state must outlive the controls.
 */
#include "view/jobs/advanced_settings_page.h"

#include "controller/add_job_state.h"
#include "l10n/localization_notifier.h"
#include "view/app_theme.h"
#include "view/components/shown_text.h"
#include "view/components/text_label.h"
#include "view/components/wrapped_text_label.h"
#include "view/jobs/sync_job_dlg.h"
#include "view/jobs/sync_job_pages.h"
#include "view/tinted_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include <l10n/app_localizations.h>

namespace
{

// What a setting does, under its row in grey 12 point.
WrappedTextLabel *explanationNote(const QString &explanation)
{
    // Has no parent yet; the layout the caller puts it in takes it over.
    auto *note = new WrappedTextLabel(explanation);
    QFont small = note->font();
    small.setPixelSize(12);
    note->setFont(small);
    syncJobPages::setColor(note, syncJobPages::greyOnPage());
    return note;
}

} // namespace

AdvancedSettingsPage::AdvancedSettingsPage(SyncJobDlg *dialog, QWidget *parent)
    : QWidget(parent)
    , m_dialog(dialog)
{
    const auto texts = localizationProvider().value();
    AddJobState &state = dialog->state();
    setObjectName(QStringLiteral("advancedSettings"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The slots must exist before the first builder runs, because it assigns by index and QList's
    // operator[] does not grow the list. The int value of a field must therefore lie in 0 to 3.
    m_numberFields = { nullptr, nullptr, nullptr, nullptr };

    column->addWidget(textLabel(texts->performance() + QLatin1Char(':'), { .pixelSize = 16, .bold = true }));
    column->addWidget(buildNumberSetting(texts->advancedSettings1Title(), texts->advancedSettings1Subtitle(),
        &state.transfersController, NumberFieldError::Field::transfers));
    column->addWidget(buildNumberSetting(texts->advancedSettings2Title(), texts->advancedSettings2Subtitle(),
        &state.multiThreadStreamsController, NumberFieldError::Field::multiThreadStreams));
    column->addWidget(buildNumberSetting(texts->advancedSettings3Title(), texts->advancedSettings3Subtitle(),
        &state.checkersController, NumberFieldError::Field::checkers));

    // The layout already puts its spacing of 10 between neighbours, so 35 - 10 = 25 more makes a
    // gap of 35 in all.
    column->addSpacing(35 - column->spacing());
    column->addWidget(textLabel(texts->safetyAndIntegrity() + QLatin1Char(':'), { .pixelSize = 16, .bold = true }));
    // For another direction the box is not built and m_resyncBox stays null, so callers of its
    // getter must check; the flag in the state keeps its value. The same holds for the force box
    // below.
    if (state.syncDirection == 1)
        column->addWidget(buildCheckSetting(
            texts->resyncToVerifyPathsAreValid(), texts->resyncSubTitle(), &state.options.resync, &m_resyncBox));
    column->addWidget(buildCheckSetting(texts->enableChecksumToCompareFiles(),
        texts->checkForFileChangesWithSizeAndChecksumIfAvailable(), &state.options.checkSum, &m_checkSumBox));
    if (state.syncDirection == 1)
        column->addWidget(
            buildCheckSetting(texts->forceSync(), texts->forceSyncSubTitle(), &state.options.force, &m_forceBox));

    column->addSpacing(35 - column->spacing());
    column->addWidget(textLabel(texts->errorControl() + QLatin1Char(':'), { .pixelSize = 16, .bold = true }));
    column->addWidget(buildNumberSetting(texts->advancedSettings4Title(), texts->advancedSettings4Subtitle(),
        &state.retriesController, NumberFieldError::Field::retries));

    column->addSpacing(16 - column->spacing());
    m_restoreDefault = new QPushButton(asWritten(texts->restoreDefault()));
    m_restoreDefault->setObjectName(QStringLiteral("restoreDefaultButton"));
    m_restoreDefault->setFlat(true);
    m_restoreDefault->setCursor(Qt::PointingHandCursor);
    // The theme is read once, so a later change of theme reaches this colour only when the page is
    // built again.
    m_restoreDefault->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; }")
            .arg(legibleOn(appThemeProvider().value().colors().panel, appThemeProvider().value().colors().primary)
                     .name()));
    // Signal to signal: the reset itself is up to the listener.
    connect(m_restoreDefault, &QPushButton::clicked, this, &AdvancedSettingsPage::restoreDefaultPressed);
    column->addWidget(m_restoreDefault, 0, Qt::AlignLeft);
    column->addStretch(1);
}

// Title and field share the row 3 to 1, with the note beneath. `text` gives the first content and
// stays the target of later writes, so it must live as long as the field.
QWidget *AdvancedSettingsPage::buildNumberSetting(
    const QString &title, const QString &explanation, QString *text, NumberFieldError::Field field)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("numberSetting"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *titleLabel = new WrappedTextLabel(title);
    row->addWidget(titleLabel, 3);
    row->addSpacing(16);

    auto *fieldBox = new QHBoxLayout;
    fieldBox->setSpacing(2);
    auto *edit = new QLineEdit(*text);
    edit->setObjectName(QStringLiteral("numberField%1").arg(int(field)));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // Connected after the field got its first text, so building the row writes nothing back. The
    // value is stored as typed; the digits hint above only advises input methods.
    connect(edit, &QLineEdit::textChanged, edit, [text](const QString &value) { *text = value; });
    fieldBox->addWidget(edit, 1);
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    const QColor arrowColor = syncJobPages::onPage();
    // The name serves as the glyph to load and as the start of the object name; the delta is the
    // step of one click.
    for (const auto &[name, delta] : { std::pair { "arrow_up", 1 }, std::pair { "arrow_down", -1 } }) {
        auto *arrow = new QToolButton;
        arrow->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(int(field)));
        arrow->setFixedSize(syncJobPages::kIconBox, 18);
        arrow->setAutoRaise(true);
        arrow->setCursor(Qt::PointingHandCursor);
        arrow->setIcon(tintedSvgIcon(
            syncJobPages::glyph(name), arrowColor, QSize(syncJobPages::kIconSize, syncJobPages::kIconSize)));
        arrow->setIconSize(QSize(syncJobPages::kIconSize, syncJobPages::kIconSize));
        // The dialog works out the new number from the field and the step; the line edit is not
        // touched here.
        connect(arrow, &QToolButton::clicked, this, [this, field, delta] { m_dialog->stepNumberField(field, delta); });
        arrows->addWidget(arrow);
    }
    fieldBox->addLayout(arrows);
    row->addLayout(fieldBox, 1);
    column->addLayout(row);
    column->addWidget(explanationNote(explanation));
    m_numberFields[int(field)] = edit;
    return block;
}

// Like the number row, but the box sits at the right end of its quarter. `flag` is kept by the
// handler and must outlive the box, while `box` is only written once, before the return.
QWidget *AdvancedSettingsPage::buildCheckSetting(
    const QString &title, const QString &explanation, bool *flag, QCheckBox **box)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("checkSetting"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(new WrappedTextLabel(title), 3);
    row->addSpacing(16);
    auto *quarter = new QHBoxLayout;
    quarter->addStretch(1);
    auto *check = new QCheckBox;
    // Set before connecting; otherwise a flag that is already true would emit optionToggled while
    // the page is still being built.
    check->setChecked(*flag);
    // The flag is written first, so a listener of optionToggled reads the new value from the
    // state.
    connect(check, &QCheckBox::toggled, this, [this, flag](bool on) {
        *flag = on;
        Q_EMIT optionToggled();
    });
    quarter->addWidget(check);
    row->addLayout(quarter, 1);
    row->addSpacing(16);
    column->addLayout(row);
    column->addWidget(explanationNote(explanation));
    *box = check;
    return block;
}

// value() returns null for an index outside the list, where operator[] would be out of bounds.
QLineEdit *AdvancedSettingsPage::numberField(NumberFieldError::Field field) const
{
    return m_numberFields.value(int(field));
}
