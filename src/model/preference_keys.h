#pragma once

#include <QString>

// Every key of the per-user preference store and the value a reader takes when the key is
// absent. User settings are "qelto." followed by the settings field's name; the engine
// start and the quit flow read theirs straight from the store, so all readers share these.
namespace PreferenceKeys
{

// User settings.
inline const QString uiLanguage = QStringLiteral("qelto.uiLanguage");
inline const QString checkForUpdatesAutomatically = QStringLiteral("qelto.checkForUpdatesAutomatically");
inline const QString startRcloneAutomatically = QStringLiteral("qelto.startRcloneAutomatically");
inline const QString localRclonePort = QStringLiteral("qelto.localRclonePort");
inline const QString brightness = QStringLiteral("qelto.brightness");
inline const QString confirmDragAndDrop = QStringLiteral("qelto.confirmDragAndDrop");
inline const QString themeColor = QStringLiteral("qelto.themeColor");
inline const QString themeMode = QStringLiteral("qelto.themeMode");
inline const QString explorerViewLayout = QStringLiteral("qelto.explorerViewLayout");
inline const QString rcloneLocation = QStringLiteral("qelto.rcloneLocation");
inline const QString rcloneConfigLocation = QStringLiteral("qelto.rcloneConfigLocation");
inline const QString defaultDownloadFolder = QStringLiteral("qelto.defaultDownloadFolder");
inline const QString defaultUploadFolder = QStringLiteral("qelto.defaultUploadFolder");
inline const QString showDownloadJobs = QStringLiteral("qelto.showDownloadJobs");
inline const QString showUploadJobs = QStringLiteral("qelto.showUploadJobs");
inline const QString showSyncJobs = QStringLiteral("qelto.showSyncJobs");
inline const QString showJobStateLog = QStringLiteral("qelto.showJobStateLog");
inline const QString rcloneGlobalFlags = QStringLiteral("qelto.rcloneGlobalFlags");
inline const QString rcloneLogFolder = QStringLiteral("qelto.rcloneLogFolder");
inline const QString rcloneLogFileName = QStringLiteral("qelto.rcloneLogFileName");
inline const QString rcloneLogLevel = QStringLiteral("qelto.rcloneLogLevel");
inline const QString rcloneLogEnabled = QStringLiteral("qelto.rcloneLogEnabled");
inline const QString killRcloneWithApp = QStringLiteral("qelto.killRcloneWithApp");

// Connections (JSON texts without passwords).
inline const QString connections = QStringLiteral("connections");
inline const QString internalConnection = QStringLiteral("internalConnection");
// The process, executable and port of the engine that Tarnwick started (EngineIdentity).
inline const QString internalEngine = QStringLiteral("internalEngine");
inline const QString selectedConnection = QStringLiteral("selectedConnection");
// The sync runs under way, one entry per history row (SyncRunRecord).
inline const QString syncRunsUnderWay = QStringLiteral("syncRunsUnderWay");
// The embedded engine's remote-control user name; its password lives in protected storage.
inline const QString embeddedRcUserName = QStringLiteral("embeddedRcUserName");

// Window state, read once per window start.
inline const QString viewCount = QStringLiteral("viewCount");
inline const QString isMenuVisible = QStringLiteral("isMenuVisible");
inline const QString lastUpdateCheck = QStringLiteral("lastUpdateCheck");
inline const QString windowWidth = QStringLiteral("window_width");
inline const QString windowHeight = QStringLiteral("window_height");
inline const QString trayAlreadyWarned = QStringLiteral("tray_already_warned");
inline const QString serverPort = QStringLiteral("serverPort");

} // namespace PreferenceKeys

// What a key means when the store holds nothing under it. The default log folder is not
// here: it is the platform's documents folder, asked for at run time.
namespace PreferenceDefaults
{

inline constexpr bool checkForUpdatesAutomatically = true;
inline constexpr bool startRcloneAutomatically = false;
inline constexpr int localRclonePort = 5572;
inline constexpr int uiLanguage = 0; // english
inline constexpr int explorerViewLayout = 0; // horizontal
inline constexpr bool brightness = false; // light
inline constexpr bool confirmDragAndDrop = true;
inline constexpr quint32 themeColor = 0xFF2196F3;
inline const QString themeMode = QStringLiteral("system");
inline constexpr bool showDownloadJobs = true;
inline constexpr bool showUploadJobs = true;
inline constexpr bool showSyncJobs = true;
inline constexpr bool showJobStateLog = true;
inline const QString rcloneLocation;
inline const QString rcloneConfigLocation;
inline const QString defaultDownloadFolder;
inline const QString defaultUploadFolder;
// Certificate checks stay on unless the user turns them off.
inline const QString rcloneGlobalFlags = QStringLiteral("--s3-directory-markers");
inline const QString rcloneLogFileName = QStringLiteral("rclone.log");
// The settings record's level; the engine start passes no level when the key is absent.
inline const QString rcloneLogLevel = QStringLiteral("NOTICE");
inline constexpr bool rcloneLogEnabled = false;
inline constexpr bool killRcloneWithApp = true;

} // namespace PreferenceDefaults
