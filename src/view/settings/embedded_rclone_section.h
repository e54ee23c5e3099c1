#pragma once

#include "view/settings/settings_section.h"

#include <chrono>

class LocationRow;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTimer;

// "Embedded Rclone": whether the engine stops with the application, its log (folder, file
// name, level) and its global flags, which are stored one second after the last keystroke.
// A change less than a second old when the section goes (the dialog closes) is not stored.
class EmbeddedRcloneSection : public SettingsSection
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFlagsDebounce { 1000 };

    explicit EmbeddedRcloneSection(QWidget *parent = nullptr);

    QCheckBox *killRcloneWithAppBox() const { return m_killRcloneWithApp; }
    QCheckBox *logEnabledBox() const { return m_logEnabled; }
    LocationRow *logFolderRow() const { return m_logFolder; }
    LocationRow *logFileNameRow() const { return m_logFileName; }
    QComboBox *logLevelBox() const { return m_logLevel; }
    QLineEdit *globalFlagsField() const { return m_globalFlags; }
    bool isFlagsChangePending() const;

protected:
    void rebuild(const SettingsState &state) override;

private:
    void onChangedDebounced(const QString &text);

    QCheckBox *m_killRcloneWithApp;
    QCheckBox *m_logEnabled;
    LocationRow *m_logFolder;
    LocationRow *m_logFileName;
    QComboBox *m_logLevel;
    QLineEdit *m_globalFlags;
    QTimer *m_flagsTimer = nullptr;
};
