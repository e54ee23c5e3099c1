/*
 * Supplies the tables behind the settings enums (display names, locales, ordered lists) and builds
 * a settings record from the preference store. fromPreferences() starts from a default record and
 * handles each key on its own, so an unusable value costs only the setting it belongs to. Enums
 * are read in two ways: language and layout as a numeric index cast to the enum, theme mode and
 * log level as a name matched against the lists built here.
 */
#include "model/settings_state.h"

#include "model/preference_keys.h"
#include "model/stored_setting.h"
#include "util/engine_paths.h"

QString displayName(UILanguage language)
{
    switch (language) {
    case UILanguage::english: return QStringLiteral("English");
    case UILanguage::korean: return QStringLiteral("Korean");
    case UILanguage::french: return QStringLiteral("French");
    case UILanguage::german: return QStringLiteral("German");
    case UILanguage::chineseSimplified: return QStringLiteral("Chinese Simplified");
    case UILanguage::chineseTraditional: return QStringLiteral("Chinese Traditional");
    case UILanguage::japanese: return QStringLiteral("Japanese");
    case UILanguage::spanish: return QStringLiteral("Spanish");
    }
    // Reached only for a value outside the enum; without a default case the compiler can warn when
    // a new language lacks a name.
    return {};
}

AppLocale localeOf(UILanguage language)
{
    switch (language) {
    case UILanguage::english: return { QStringLiteral("en"), {}, QStringLiteral("US") };
    case UILanguage::korean: return { QStringLiteral("ko"), {}, QStringLiteral("KR") };
    case UILanguage::french: return { QStringLiteral("fr"), {}, QStringLiteral("FR") };
    case UILanguage::german: return { QStringLiteral("de"), {}, QStringLiteral("DE") };
    // Both Chinese entries share "zh", so only the last part tells them apart.
    case UILanguage::chineseSimplified: return { QStringLiteral("zh"), {}, QStringLiteral("CN") };
    case UILanguage::chineseTraditional: return { QStringLiteral("zh"), {}, QStringLiteral("TW") };
    case UILanguage::japanese: return { QStringLiteral("ja"), {}, QStringLiteral("JP") };
    case UILanguage::spanish: return { QStringLiteral("es"), {}, QStringLiteral("ES") };
    }
    return {};
}

QList<UILanguage> allUILanguages()
{
    // fromPreferences() takes the length of this list as the bound for the stored index, so a
    // language appended to the enum but not here would be rejected on load.
    return { UILanguage::english, UILanguage::korean, UILanguage::french, UILanguage::german,
        UILanguage::chineseSimplified, UILanguage::chineseTraditional, UILanguage::japanese, UILanguage::spanish };
}

QString displayName(RcloneLogLevel level)
{
    switch (level) {
    case RcloneLogLevel::debug: return QStringLiteral("DEBUG");
    case RcloneLogLevel::info: return QStringLiteral("INFO");
    case RcloneLogLevel::notice: return QStringLiteral("NOTICE");
    case RcloneLogLevel::error: return QStringLiteral("ERROR");
    }
    return {};
}

QList<RcloneLogLevel> allRcloneLogLevels()
{
    return { RcloneLogLevel::debug, RcloneLogLevel::info, RcloneLogLevel::notice, RcloneLogLevel::error };
}

QStringList rcloneLogLevelNames()
{
    // Derived from displayName(), so the names accepted from the store and those enumByName()
    // compares can't drift apart.
    QStringList names;
    for (RcloneLogLevel level : allRcloneLogLevels())
        names.append(displayName(level));
    return names;
}

QList<ThemeMode> allThemeModes()
{
    return { ThemeMode::system, ThemeMode::light, ThemeMode::dark };
}

SettingsState::SettingsState()
    : rcloneGlobalFlags(PreferenceDefaults::rcloneGlobalFlags)
{
}

SettingsState SettingsState::fromPreferences(QSettings &p)
{
    namespace K = PreferenceKeys;
    using namespace storedSetting;
    SettingsState s;
    // Stored as 0 to 7. The cast relies on this range and on the enum's order: inserting a
    // language in the middle would change the meaning of values already stored.
    if (auto index = readInteger(p, K::uiLanguage, 0, allUILanguages().size() - 1)) {
        s.uiLanguage = UILanguage(*index);
        // The locale is derived from the language and not read from a key, so the two must be set
        // together.
        s.locale = localeOf(s.uiLanguage);
    }
    s.checkForUpdatesAutomatically = readBool(p, K::checkForUpdatesAutomatically).value_or(true);
    s.startRcloneAutomatically = readBool(p, K::startRcloneAutomatically).value_or(false);
    if (auto port = readInteger(p, K::localRclonePort, 1, 65535))
        s.localRclonePort = int(*port);
    s.brightness = readBool(p, K::brightness).value_or(false) ? Brightness::dark : Brightness::light;
    s.confirmDragAndDrop = readBool(p, K::confirmDragAndDrop).value_or(true);
    // The bound is a 64-bit literal because an opaque colour exceeds a signed 32-bit integer:
    // 0xFF2196F3 is 4280391411.
    if (auto color = readInteger(p, K::themeColor, 0, 0xFFFFFFFFLL))
        s.themeColor = quint32(*color);
    QStringList modes;
    for (ThemeMode m : allThemeModes())
        modes.append(themeModeName(m));
    // enumByName() answers an absent name with nothing, so both an absent and an unmatched name
    // end at the system theme.
    s.themeMode = enumByName(allThemeModes(), readChoice(p, K::themeMode, modes), [](ThemeMode m) {
        return themeModeName(m);
    }).value_or(ThemeMode::system);
    // The bounds are written out, so a third layout would need a new upper limit here.
    if (auto layout = readInteger(p, K::explorerViewLayout, 0, 1))
        s.explorerViewLayout = ExplorerViewLayout(*layout);
    s.rcloneLocation = readText(p, K::rcloneLocation).value_or(QString());
    s.rcloneConfigLocation = readText(p, K::rcloneConfigLocation).value_or(QString());
    s.defaultDownloadFolder = readText(p, K::defaultDownloadFolder).value_or(QString());
    s.defaultUploadFolder = readText(p, K::defaultUploadFolder).value_or(QString());
    s.showDownloadJobs = readBool(p, K::showDownloadJobs).value_or(true);
    s.showUploadJobs = readBool(p, K::showUploadJobs).value_or(true);
    s.showSyncJobs = readBool(p, K::showSyncJobs).value_or(true);
    s.showJobStateLog = readBool(p, K::showJobStateLog).value_or(true);
    s.rcloneGlobalFlags = readText(p, K::rcloneGlobalFlags).value_or(PreferenceDefaults::rcloneGlobalFlags);
    // The folders above fall back to an empty text, this one to a computed path. A record that is
    // only default-constructed leaves it empty.
    s.rcloneLogFolder = readText(p, K::rcloneLogFolder).value_or(enginePaths::getDefaultLogFolderPath());
    s.rcloneLogFileName = readNonEmptyText(p, K::rcloneLogFileName).value_or(QStringLiteral("rclone.log"));
    s.rcloneLogLevel = enumByName(
        allRcloneLogLevels(), readChoice(p, K::rcloneLogLevel, rcloneLogLevelNames()), [](RcloneLogLevel l) {
            return displayName(l);
        }).value_or(RcloneLogLevel::notice);
    s.rcloneLogEnabled = readBool(p, K::rcloneLogEnabled).value_or(false);
    s.killRcloneWithApp = readBool(p, K::killRcloneWithApp).value_or(true);
    return s;
}
