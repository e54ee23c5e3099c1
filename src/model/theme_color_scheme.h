#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

// The light and dark colours (32-bit ARGB) of one selectable theme colour.
struct ThemeColorScheme {
    std::uint32_t lightPrimary, lightOnPrimary, lightSecondary, lightOnSecondary, lightSurface, lightOnSurface,
        lightAccent;
    std::uint32_t darkPrimary, darkOnPrimary, darkSecondary, darkOnSecondary, darkSurface, darkOnSurface, darkAccent;

    friend bool operator==(const ThemeColorScheme &, const ThemeColorScheme &) = default;

    static constexpr std::uint32_t kBlue = 0xFF2196F3;

    // The seven theme colours with their schemes, keyed by the theme colour's ARGB value, in
    // the order the colour picker lists them.
    static const QList<std::pair<std::uint32_t, ThemeColorScheme>> &themeColorSchemes();
    static std::optional<ThemeColorScheme> find(std::uint32_t themeColor);
};

enum class Brightness { light, dark };

// Stored by name: "system", "light", "dark".
enum class ThemeMode { system, light, dark };
QString themeModeName(ThemeMode mode);
std::optional<ThemeMode> themeModeFromName(const QString &name);

// `system` follows the platform's brightness.
Brightness resolveBrightness(ThemeMode mode, Brightness platform);

// The colour roles every themed widget reads.
struct AppColorScheme {
    Brightness brightness;
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface, onSecondaryFixed, background,
        onBackground;
    // Badges and dividers.
    QColor badgeBackground, badgeText, divider;

    friend bool operator==(const AppColorScheme &, const AppColorScheme &) = default;

    // A theme colour that is none of the seven keys takes the blue scheme.
    static AppColorScheme create(std::uint32_t themeColor, Brightness brightness);
};
