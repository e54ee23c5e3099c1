/*
 * Shows the embedded engine's settings and passes each change to the settings controller. Data
 * runs in two directions: a user's action calls an update method there, and rebuild() puts a given
 * state back into the widgets without reporting it as a new change. The global flags take a detour
 * through a timer, so that typing is stored once it pauses, and rebuild() leaves that field alone
 * while such a change is pending.
 */
#include "view/settings/embedded_rclone_section.h"

#include "controller/settings_controller.h"
#include "view/components/text_label.h"
#include "view/settings/confirm_restart_dialog.h"
#include "view/settings/location_row.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

namespace
{
// Semicolons separate the flags; the text is shown in the tooltip as it stands, in whichever
// language.
const QString kFlagsExample
    = QStringLiteral("--no-check-certificate;--ftp-no-check-certificate;--s3-directory-markers");
}

EmbeddedRcloneSection::EmbeddedRcloneSection(QWidget *parent)
    : SettingsSection(
        "EmbeddedRclone", [](const AppLocalizations &l) { return l.embeddedRclone(); }, true, parent)
{
    const SettingsStatePtr state = settingsControllerProvider().state();

    m_killRcloneWithApp = translated(new QCheckBox, [](const AppLocalizations &l) { return l.stopRcloneWithApp(); });
    m_killRcloneWithApp->setObjectName(QStringLiteral("killRcloneWithAppBox"));
    // The toggled signal also fires when code changes the box, which is why rebuild() blocks
    // signals while it sets it.
    connect(m_killRcloneWithApp, &QCheckBox::toggled, this,
        [](bool on) { settingsControllerProvider().updateKillRcloneWithApp(on); });
    body()->addWidget(m_killRcloneWithApp);

    m_logEnabled = translated(new QCheckBox, [](const AppLocalizations &l) { return l.embeddedRcloneLogEnabled(); });
    m_logEnabled->setObjectName(QStringLiteral("logEnabledBox"));
    connect(m_logEnabled, &QCheckBox::toggled, this,
        [](bool on) { settingsControllerProvider().updateRcloneLogEnabled(on); });
    body()->addWidget(m_logEnabled);

    // The rows start without a label; the language handler below supplies it, for the first
    // language and for later ones.
    m_logFolder = LocationMixin::locationRow(QString(), state->rcloneLogFolder, PickerKind::folder,
        state->rcloneLogEnabled, [](QString text) { settingsControllerProvider().updateRcloneLogFolder(text); });
    m_logFolder->setObjectName(QStringLiteral("logFolderRow"));
    m_logFileName = LocationMixin::locationRow(QString(), state->rcloneLogFileName, PickerKind::none,
        state->rcloneLogEnabled, [](QString text) { settingsControllerProvider().updateRcloneLogFileName(text); });
    m_logFileName->setObjectName(QStringLiteral("logFileNameRow"));
    onLanguage([this](const AppLocalizations &l) {
        m_logFolder->setLabel(l.rcloneLogFolder());
        m_logFolder->setBrowseText(l.browse());
        m_logFileName->setLabel(l.logFileName());
    });
    body()->addWidget(m_logFolder);
    body()->addWidget(m_logFileName);

    m_logLevel = new QComboBox;
    m_logLevel->setObjectName(QStringLiteral("logLevelBox"));
    // Each item carries its level as an integer, so storing and finding a level do not depend on
    // its position in the list.
    for (RcloneLogLevel level : allRcloneLogLevels())
        m_logLevel->addItem(displayName(level), int(level));
    // The activated signal comes from the user's choice only, not from an index set by code.
    connect(m_logLevel, &QComboBox::activated, this, [this](int index) {
        settingsControllerProvider().updateRcloneLogLevel(RcloneLogLevel(m_logLevel->itemData(index).toInt()));
    });
    auto *levelRow = new QHBoxLayout;
    levelRow->addWidget(translated(textLabel({}, { .wrap = true }),
                            [](const AppLocalizations &l) { return l.embeddedRcloneLogLevel(); }),
        2);
    levelRow->addWidget(m_logLevel, 4);
    body()->addLayout(levelRow);

    auto *flagsTitle = new QHBoxLayout;
    flagsTitle->addWidget(
        translated(textLabel({}, { .wrap = true }), [](const AppLocalizations &l) { return l.globalFlag(); }));
    auto *info = new QLabel;
    info->setObjectName(QStringLiteral("globalFlagInfo"));
    info->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    onLanguage([info](const AppLocalizations &l) {
        info->setToolTip(
            l.globalFlagDescription() + QLatin1Char('\n') + l.example() + QStringLiteral(": ") + kFlagsExample);
    });
    flagsTitle->addWidget(info);
    flagsTitle->addStretch(1);
    body()->addLayout(flagsTitle);

    m_globalFlags = new QLineEdit(state->rcloneGlobalFlags);
    m_globalFlags->setObjectName(QStringLiteral("globalFlagsField"));
    // Unlike textChanged, textEdited is silent for setText(), so a value written by rebuild() does
    // not start the timer.
    connect(m_globalFlags, &QLineEdit::textEdited, this, &EmbeddedRcloneSection::onChangedDebounced);
    auto *flagsRow = new QHBoxLayout;
    flagsRow->addWidget(m_globalFlags, 1);
    flagsRow->addWidget(restartRcloneButton());
    body()->addLayout(flagsRow);
    // Last, because rebuild() uses the widgets created above and they must exist before it is
    // first called.
    start();
}

bool EmbeddedRcloneSection::isFlagsChangePending() const
{
    return m_flagsTimer && m_flagsTimer->isActive();
}

// Each keystroke replaces the timer, so the wait starts over. Edits at 0, 400 and 900 ms lead to
// one store at about 1900 ms, with the text of the last edit.
void EmbeddedRcloneSection::onChangedDebounced(const QString &text)
{
    // The timer is a child of the section: discarding the section discards the change.
    delete m_flagsTimer;
    m_flagsTimer = new QTimer(this);
    m_flagsTimer->setSingleShot(true);
    m_flagsTimer->setInterval(kFlagsDebounce);
    connect(m_flagsTimer, &QTimer::timeout, this, [this, text] {
        // Deleted later because the timer is the sender of the signal being handled.
        m_flagsTimer->deleteLater();
        // Cleared before the update, so that a rebuild caused by it no longer sees a pending
        // change.
        m_flagsTimer = nullptr;
        settingsControllerProvider().updateRcloneGlobalFlags(text);
    });
    m_flagsTimer->start();
}

void EmbeddedRcloneSection::rebuild(const SettingsState &state)
{
    const auto set = [](QCheckBox *box, bool on) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    };
    set(m_killRcloneWithApp, state.killRcloneWithApp);
    set(m_logEnabled, state.rcloneLogEnabled);
    m_logFolder->rebuild(state.rcloneLogFolder, state.rcloneLogEnabled);
    m_logFileName->rebuild(state.rcloneLogFileName, state.rcloneLogEnabled);
    {
        const QSignalBlocker block(m_logLevel);
        // A level missing from the list gives index -1, which leaves the box without a selection.
        m_logLevel->setCurrentIndex(m_logLevel->findData(int(state.rcloneLogLevel)));
    }
    m_logLevel->setEnabled(state.rcloneLogEnabled);
    // Text typed less than a second ago stays in the field: it is what will be stored.
    if (!isFlagsChangePending() && m_globalFlags->text() != state.rcloneGlobalFlags)
        m_globalFlags->setText(state.rcloneGlobalFlags);
}
