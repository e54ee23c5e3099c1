#pragma once

#include "model/settings_state.h"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QVariant>

class AlertNotifier;

// The single owner of the user settings. Each setter publishes a new record and writes
// the changed value to the preference store at once; a setter given the value already
// set does nothing at all.
class SettingsController : public QObject
{
    Q_OBJECT
public:
    // A change that cannot be written is told through `alert` when one is given.
    explicit SettingsController(QSettings &preferences, QObject *parent = nullptr, AlertNotifier *alert = nullptr);

    SettingsStatePtr state() const { return m_state; }

    void updateUILanguage(UILanguage value);
    void updateBrightness(Brightness value);
    void updateCheckForUpdatesAutomatically(bool value);
    void updateStartRcloneAutomatically(bool value);
    void updateLocalRclonePort(int value);
    void updateExplorerViewLayout(ExplorerViewLayout value);
    void updateRcloneLocation(const QString &value);
    void updateRcloneConfigLocation(const QString &value);
    void updateDefaultDownloadFolder(const QString &value);
    void updateDefaultUploadFolder(const QString &value);
    void updateThemeColor(quint32 argb);
    void updateThemeMode(ThemeMode value);
    void updateShowDownloadJobs(bool value);
    void updateShowUploadJobs(bool value);
    void updateShowSyncJobs(bool value);
    void updateShowJobStateLog(bool value);
    void updateRcloneGlobalFlags(const QString &value);
    void updateRcloneLogFolder(const QString &value);
    void updateRcloneLogFileName(const QString &value);
    void updateRcloneLogLevel(RcloneLogLevel value);
    void updateRcloneLogEnabled(bool value);
    void updateKillRcloneWithApp(bool value);
    void updateConfirmDragAndDrop(bool value);

    // Every setting back to its default, one setter at a time; each writes only what differs.
    void restoreAll();

    // Why the preference file at `path` cannot be written now, in the system's words
    // ("No space left on device", "Permission denied"); found by trying beside it.
    static QString writeFailureReason(const QString &path);

Q_SIGNALS:
    void changed();
    // A change stays in force for this run but could not be written to the file.
    void notStored(const QString &key, const QString &path, const QString &reason);

private:
    template <typename T, typename Apply>
    void update(T SettingsState::*field, const T &value, const QString &key, const QVariant &stored, Apply apply);
    template <typename T>
    void update(T SettingsState::*field, const T &value, const QString &key, const QVariant &stored)
    {
        update(field, value, key, stored, [](SettingsState &) {});
    }
    void saveSetting(const QString &key, const QVariant &value);

    QSettings &m_preferences;
    SettingsStatePtr m_state;
    QPointer<AlertNotifier> m_alert;
};

// The process's one controller over the preference store, created on first use.
SettingsController &settingsControllerProvider();
