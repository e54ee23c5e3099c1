#include "model/settings_state.h"

#include "model/preference_keys.h"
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
    return {};
}

AppLocale localeOf(UILanguage language)
{
    switch (language) {
    case UILanguage::english: return { QStringLiteral("en"), {}, QStringLiteral("US") };
    case UILanguage::korean: return { QStringLiteral("ko"), {}, QStringLiteral("KR") };
    case UILanguage::french: return { QStringLiteral("fr"), {}, QStringLiteral("FR") };
    case UILanguage::german: return { QStringLiteral("de"), {}, QStringLiteral("DE") };
    case UILanguage::chineseSimplified: return { QStringLiteral("zh"), {}, QStringLiteral("CN") };
    case UILanguage::chineseTraditional: return { QStringLiteral("zh"), {}, QStringLiteral("TW") };
    case UILanguage::japanese: return { QStringLiteral("ja"), {}, QStringLiteral("JP") };
    case UILanguage::spanish: return { QStringLiteral("es"), {}, QStringLiteral("ES") };
    }
    return {};
}

QList<UILanguage> allUILanguages()
{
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

QList<ThemeMode> allThemeModes()
{
    return { ThemeMode::system, ThemeMode::light, ThemeMode::dark };
}

SettingsState::SettingsState()
    : rcloneGlobalFlags(PreferenceDefaults::rcloneGlobalFlags)
{
}

namespace
{

// A stored value of another kind than the key's counts as absent: a hand-edited file
// must not turn a setting into nonsense.
std::optional<bool> readBool(QSettings &p, const QString &key)
{
    const QVariant v = p.value(key);
    if (!v.isValid())
        return std::nullopt;
    const QString text = v.toString().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<qint64> readInt(QSettings &p, const QString &key)
{
    const QVariant v = p.value(key);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<QString> readText(QSettings &p, const QString &key)
{
    const QVariant v = p.value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

} // namespace

SettingsState SettingsState::fromPreferences(QSettings &p)
{
    namespace K = PreferenceKeys;
    SettingsState s;
    if (auto index = readInt(p, K::uiLanguage); index && *index >= 0 && *index < 8) {
        s.uiLanguage = UILanguage(*index);
        s.locale = localeOf(s.uiLanguage);
    }
    s.checkForUpdatesAutomatically = readBool(p, K::checkForUpdatesAutomatically).value_or(true);
    s.startRcloneAutomatically = readBool(p, K::startRcloneAutomatically).value_or(false);
    if (auto port = readInt(p, K::localRclonePort); port && *port > 0 && *port < 65536)
        s.localRclonePort = int(*port);
    s.brightness = readBool(p, K::brightness).value_or(false) ? Brightness::dark : Brightness::light;
    s.confirmDragAndDrop = readBool(p, K::confirmDragAndDrop).value_or(true);
    if (auto color = readInt(p, K::themeColor); color && *color >= 0 && *color <= 0xFFFFFFFFLL)
        s.themeColor = quint32(*color);
    s.themeMode = enumByName(allThemeModes(), readText(p, K::themeMode), [](ThemeMode m) {
        return themeModeName(m);
    }).value_or(ThemeMode::system);
    if (auto layout = readInt(p, K::explorerViewLayout); layout && (*layout == 0 || *layout == 1))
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
    s.rcloneLogFolder = readText(p, K::rcloneLogFolder).value_or(enginePaths::getDefaultLogFolderPath());
    s.rcloneLogFileName = readText(p, K::rcloneLogFileName).value_or(QStringLiteral("rclone.log"));
    s.rcloneLogLevel = enumByName(allRcloneLogLevels(), readText(p, K::rcloneLogLevel), [](RcloneLogLevel l) {
        return displayName(l);
    }).value_or(RcloneLogLevel::notice);
    s.rcloneLogEnabled = readBool(p, K::rcloneLogEnabled).value_or(false);
    s.killRcloneWithApp = readBool(p, K::killRcloneWithApp).value_or(true);
    return s;
}
