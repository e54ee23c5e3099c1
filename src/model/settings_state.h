#pragma once

#include "l10n/app_locale.h"
#include "model/theme_color_scheme.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The eight interface languages; stored as the index.
enum class UILanguage { english, korean, french, german, chineseSimplified, chineseTraditional, japanese, spanish };
QString displayName(UILanguage language);
AppLocale localeOf(UILanguage language); // en-US, ko-KR, …, zh-TW, …
QList<UILanguage> allUILanguages();

// The engine log levels offered; the display name is shown, stored and passed to the engine.
enum class RcloneLogLevel { debug, info, notice, error };
QString displayName(RcloneLogLevel level);
QList<RcloneLogLevel> allRcloneLogLevels();
// "DEBUG", "INFO", "NOTICE", "ERROR": the names the engine takes for --log-level.
QStringList rcloneLogLevelNames();

// How each explorer tab splits tree and table; stored as the index.
enum class ExplorerViewLayout { horizontal, vertical };

QList<ThemeMode> allThemeModes();

// The value of `values` whose name equals `name` ignoring case; nothing when none does.
template <typename E, typename NameOf>
std::optional<E> enumByName(const QList<E> &values, const std::optional<QString> &name, NameOf nameOf)
{
    if (!name)
        return std::nullopt;
    for (E value : values)
        if (nameOf(value).compare(*name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

// The user settings of one process. Immutable: every change is a new record, shared by
// pointer, and two records are the same only when they are the same object.
struct SettingsState {
    bool checkForUpdatesAutomatically = true;
    bool startRcloneAutomatically = false;
    int localRclonePort = 5572;
    UILanguage uiLanguage = UILanguage::english;
    AppLocale locale = localeOf(UILanguage::english);
    ExplorerViewLayout explorerViewLayout = ExplorerViewLayout::horizontal;
    QString rcloneLocation;
    QString rcloneConfigLocation;
    QString defaultDownloadFolder;
    QString defaultUploadFolder;
    Brightness brightness = Brightness::light;
    bool confirmDragAndDrop = true;
    quint32 themeColor = 0xFF2196F3;
    ThemeMode themeMode = ThemeMode::system;
    bool showDownloadJobs = true;
    bool showUploadJobs = true;
    bool showSyncJobs = true;
    bool showJobStateLog = true;
    QString rcloneGlobalFlags;
    QString rcloneLogFolder;
    QString rcloneLogFileName = QStringLiteral("rclone.log");
    RcloneLogLevel rcloneLogLevel = RcloneLogLevel::notice;
    bool rcloneLogEnabled = false;
    bool killRcloneWithApp = true;

    SettingsState();
    // What the store describes; an absent key or a stored value of the wrong kind takes
    // the default, except an absent log folder, which is the default log folder.
    static SettingsState fromPreferences(QSettings &preferences);
};

using SettingsStatePtr = std::shared_ptr<const SettingsState>;
