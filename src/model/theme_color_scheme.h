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

// The WCAG 2 contrast ratio of two colours (their alpha ignored): 1 for equal colours, 21 for
// black on white.
double contrastRatio(const QColor &a, const QColor &b);

// What every text and control outline reaches against what it is drawn on.
inline constexpr double kMinimumContrast = 4.5;

// Text over a filled area: `preferred` when it reaches kMinimumContrast against `background`,
// else white or black, the one on the same side of mid-grey as `preferred` first. White on the
// yellow theme colour becomes black.
QColor readableTextOn(const QColor &background, const QColor &preferred);

// A colour that must keep its hue (a link, a label written in its own colour, an outline):
// `color` itself when it reaches kMinimumContrast against `background`, else the least mix of
// it with black or white that does.
QColor legibleOn(const QColor &background, const QColor &color);

// The colour `t` (0 to 1) of the way from `from` to `to`, opaque: what a fill of `to` at that
// opacity looks like over `from`.
QColor blended(const QColor &from, const QColor &to, double t);

// The colour roles every themed widget reads.
struct AppColorScheme {
    Brightness brightness;
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface, onSecondaryFixed, background,
        onBackground;
    // Badges and dividers.
    QColor badgeBackground, badgeText, divider;
    // The fill of a dialog's body panels and of the filled buttons: on-primary (white) in the
    // light theme; in the dark theme a dark grey a step lighter than the dialog card, where
    // the theme's on-primary, a light grey, would stand as a light panel in a dark window.
    QColor panel;
    // The on-colours above as the theme gives them, made readable on the colour they go with.
    QColor textOnPrimary {}, textOnSecondary {}, textOnSurface {};
    // Outlines of controls and muted text (disabled entries, hints): readable on the
    // background and on the surface alike.
    QColor outline {}, mutedText {};

    friend bool operator==(const AppColorScheme &, const AppColorScheme &) = default;

    // A theme colour that is none of the seven keys takes the blue scheme.
    static AppColorScheme create(std::uint32_t themeColor, Brightness brightness);

private:
    // The roles as the theme colour's scheme gives them, before the readable ones are derived.
    static AppColorScheme fromThemeColors(std::uint32_t themeColor, Brightness brightness);
};
