/*
 * Holds the settings as an immutable shared record and writes each change to the preference store.
 * A setter names the record's field, its key and the stored form of the value, and update() does
 * the rest: compare, copy, publish, signal, save. A save that fails does not roll the record back;
 * it is logged, signalled through notStored() and shown as an alert with a reason found by probing
 * the file system. The record is read from the store once, at construction, so later edits of the
 * file by others do not reach it.
 */
#include "controller/settings_controller.h"

#include "controller/provider/alert_notifier.h"
#include "l10n/localization_notifier.h"
#include "model/preference_keys.h"
#include "model/preferences.h"
#include "util/app_log.h"
#include "util/engine_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

SettingsController::SettingsController(QSettings &preferences, QObject *parent, AlertNotifier *alert)
    : QObject(parent)
    , m_preferences(preferences)
    , m_state(std::make_shared<const SettingsState>(SettingsState::fromPreferences(preferences)))
    , m_alert(alert)
{
}

// The record is replaced, never edited: whoever holds an earlier state() pointer keeps an
// unchanged snapshot. `apply` sets fields derived from the value before the record is published,
// so listeners see both in one changed(). The save comes last, which means that the new value is
// in force even when writing fails. `stored` is separate from `value` because some settings are
// kept in the file in another form.
template <typename T, typename Apply>
void SettingsController::update(
    T SettingsState::*field, const T &value, const QString &key, const QVariant &stored, Apply apply)
{
    if ((*m_state).*field == value)
        return;
    auto next = std::make_shared<SettingsState>(*m_state);
    (*next).*field = value;
    apply(*next);
    m_state = std::move(next);
    Q_EMIT changed();
    saveSetting(key, stored);
}

void SettingsController::saveSetting(const QString &key, const QVariant &value)
{
    m_preferences.setValue(key, value);
    // Other windows and the engine start read the file itself.
    m_preferences.sync();
    // setValue() only changes the settings object's memory; the status after sync() tells whether
    // the file was reached.
    if (m_preferences.status() == QSettings::NoError)
        return;
    const QString path = m_preferences.fileName();
    const QString reason = writeFailureReason(path);
    // The log gets the plain path, while the alert below shows it with the platform's own
    // separators.
    appLogError(QStringLiteral("Failed to store the setting %1 in %2: %3").arg(key, path, reason));
    Q_EMIT notStored(key, path, reason);
    // The user changed something and must know that it will be gone at the next start.
    if (m_alert)
        m_alert->showAlert(localizationProvider().value()->settingNotStored(QDir::toNativeSeparators(path), reason));
}

// Repeats the steps of a save until one fails and returns that step's error text. It runs after
// the failure, so the cause may have gone by then; the last line covers the case where each step
// succeeds. The temporary file is removed when `probe` goes out of scope.
QString SettingsController::writeFailureReason(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable()) {
        // Opening for reading and writing does not truncate, so the settings file keeps its
        // content whatever the outcome.
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            return file.errorString();
    }
    // The store replaces the file by a new one beside it: that is what failed.
    QTemporaryFile probe(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX")));
    if (!probe.open())
        return probe.errorString();
    // The probe has to be at least as large as the real file to notice a full disk: a file of 1000
    // bytes is tried with 5096, a missing one with 4096. The flush matters because a buffered
    // write can succeed before the system refuses the data.
    const QByteArray bytes(qMax<qint64>(info.size(), 0) + 4096, ' ');
    if (probe.write(bytes) != bytes.size() || !probe.flush())
        return probe.errorString();
    return QStringLiteral("the file could not be written");
}

void SettingsController::updateUILanguage(UILanguage value)
{
    // update() makes the same comparison, but returning here also keeps setLocale() from running
    // for an unchanged language.
    if (m_state->uiLanguage == value)
        return;
    update(&SettingsState::uiLanguage, value, PreferenceKeys::uiLanguage, int(value),
        [value](SettingsState &s) { s.locale = localeOf(value); });
    localizationProvider().setLocale(localeOf(value));
}

void SettingsController::updateBrightness(Brightness value)
{
    // Kept in the file as a boolean, true for dark, and not as the enum's number.
    update(&SettingsState::brightness, value, PreferenceKeys::brightness, value == Brightness::dark);
}

void SettingsController::updateCheckForUpdatesAutomatically(bool value)
{
    update(&SettingsState::checkForUpdatesAutomatically, value, PreferenceKeys::checkForUpdatesAutomatically, value);
}

void SettingsController::updateStartRcloneAutomatically(bool value)
{
    update(&SettingsState::startRcloneAutomatically, value, PreferenceKeys::startRcloneAutomatically, value);
}

void SettingsController::updateLocalRclonePort(int value)
{
    update(&SettingsState::localRclonePort, value, PreferenceKeys::localRclonePort, value);
}

void SettingsController::updateExplorerViewLayout(ExplorerViewLayout value)
{
    // The enum's number goes to the file, so reordering the enumerators would change what stored
    // values mean.
    update(&SettingsState::explorerViewLayout, value, PreferenceKeys::explorerViewLayout, int(value));
}

void SettingsController::updateRcloneLocation(const QString &value)
{
    update(&SettingsState::rcloneLocation, value, PreferenceKeys::rcloneLocation, value);
}

void SettingsController::updateRcloneConfigLocation(const QString &value)
{
    update(&SettingsState::rcloneConfigLocation, value, PreferenceKeys::rcloneConfigLocation, value);
}

void SettingsController::updateDefaultDownloadFolder(const QString &value)
{
    update(&SettingsState::defaultDownloadFolder, value, PreferenceKeys::defaultDownloadFolder, value);
}

void SettingsController::updateDefaultUploadFolder(const QString &value)
{
    update(&SettingsState::defaultUploadFolder, value, PreferenceKeys::defaultUploadFolder, value);
}

// The default 0xFF2196F3, for example, is written as 4280391411; as a signed 32-bit number it
// would read -14575885.
void SettingsController::updateThemeColor(quint32 argb)
{
    // Stored as the positive 32-bit value, never as a negative signed int.
    update(&SettingsState::themeColor, argb, PreferenceKeys::themeColor, qint64(argb));
}

void SettingsController::updateThemeMode(ThemeMode value)
{
    // This one is stored as the text that themeModeName gives, not as a number.
    update(&SettingsState::themeMode, value, PreferenceKeys::themeMode, themeModeName(value));
}

void SettingsController::updateShowDownloadJobs(bool value)
{
    update(&SettingsState::showDownloadJobs, value, PreferenceKeys::showDownloadJobs, value);
}

void SettingsController::updateShowUploadJobs(bool value)
{
    update(&SettingsState::showUploadJobs, value, PreferenceKeys::showUploadJobs, value);
}

void SettingsController::updateShowSyncJobs(bool value)
{
    update(&SettingsState::showSyncJobs, value, PreferenceKeys::showSyncJobs, value);
}

void SettingsController::updateShowJobStateLog(bool value)
{
    update(&SettingsState::showJobStateLog, value, PreferenceKeys::showJobStateLog, value);
}

void SettingsController::updateRcloneGlobalFlags(const QString &value)
{
    update(&SettingsState::rcloneGlobalFlags, value, PreferenceKeys::rcloneGlobalFlags, value);
}

void SettingsController::updateRcloneLogFolder(const QString &value)
{
    update(&SettingsState::rcloneLogFolder, value, PreferenceKeys::rcloneLogFolder, value);
}

void SettingsController::updateRcloneLogFileName(const QString &value)
{
    update(&SettingsState::rcloneLogFileName, value, PreferenceKeys::rcloneLogFileName, value);
}

void SettingsController::updateRcloneLogLevel(RcloneLogLevel value)
{
    // The stored form is the displayName text, so changing those texts also changes what is
    // written to the file.
    update(&SettingsState::rcloneLogLevel, value, PreferenceKeys::rcloneLogLevel, displayName(value));
}

void SettingsController::updateRcloneLogEnabled(bool value)
{
    update(&SettingsState::rcloneLogEnabled, value, PreferenceKeys::rcloneLogEnabled, value);
}

void SettingsController::updateKillRcloneWithApp(bool value)
{
    update(&SettingsState::killRcloneWithApp, value, PreferenceKeys::killRcloneWithApp, value);
}

void SettingsController::updateConfirmDragAndDrop(bool value)
{
    update(&SettingsState::confirmDragAndDrop, value, PreferenceKeys::confirmDragAndDrop, value);
}

// Goes through the ordinary setters, so each setting that differs publishes its own record, emits
// its own changed() and is saved separately: three changed settings mean three signals and three
// writes. A setting added to the class needs its default here as well.
void SettingsController::restoreAll()
{
    updateUILanguage(UILanguage::english);
    updateBrightness(Brightness::light);
    updateCheckForUpdatesAutomatically(true);
    updateStartRcloneAutomatically(false);
    updateLocalRclonePort(5572);
    updateExplorerViewLayout(ExplorerViewLayout::horizontal);
    updateRcloneLocation({});
    updateRcloneConfigLocation({});
    updateDefaultDownloadFolder({});
    updateDefaultUploadFolder({});
    updateThemeColor(0xFF2196F3);
    updateThemeMode(ThemeMode::system);
    updateShowDownloadJobs(true);
    updateShowUploadJobs(true);
    updateShowSyncJobs(true);
    updateShowJobStateLog(true);
    updateRcloneGlobalFlags(PreferenceDefaults::rcloneGlobalFlags);
    // Worked out at the time of the call, unlike the fixed defaults around it.
    updateRcloneLogFolder(enginePaths::getDefaultLogFolderPath());
    updateRcloneLogFileName(QStringLiteral("rclone.log"));
    updateRcloneLogLevel(RcloneLogLevel::notice);
    updateRcloneLogEnabled(false);
    updateKillRcloneWithApp(true);
    updateConfirmDragAndDrop(true);
}

// The controller is allocated once and never deleted, so it stays usable while other static
// objects are destroyed at exit.
SettingsController &settingsControllerProvider()
{
    static auto *controller = new SettingsController(preferences(), nullptr, &globalAlertProvider());
    return *controller;
}
