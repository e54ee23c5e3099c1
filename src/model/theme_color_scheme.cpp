/*
 * Supplies the app's colours from a fixed table of theme palettes, resolves theme modes, and does
 * the contrast arithmetic that keeps texts and lines readable. AppColorScheme::create drives the
 * main path: fromThemeColors looks up the palette and fills the plain colours for one brightness,
 * then readableTextOn and legibleOn derive the text, outline and muted colours from them. Both
 * measure with contrastRatio against kMinimumContrast, so a change to either reaches all the
 * derived colours.
 */
#include "model/theme_color_scheme.h"

#include <algorithm>
#include <cmath>

namespace {

// Takes the five colours that differ between themes; the rest are the same for each. All
// parameters share one type, so swapped arguments compile without complaint.
ThemeColorScheme scheme(std::uint32_t lightPrimary, std::uint32_t lightSecondary, std::uint32_t lightOnSurface,
    std::uint32_t darkPrimary, std::uint32_t darkSecondary)
{
    return {
        .lightPrimary = lightPrimary,
        .lightOnPrimary = 0xFFFFFFFF,
        .lightSecondary = lightSecondary,
        .lightOnSecondary = 0xFF000000,
        .lightSurface = 0xFFECECEC,
        .lightOnSurface = lightOnSurface,
        .lightAccent = 0xFFBDBDBD,
        .darkPrimary = darkPrimary,
        .darkOnPrimary = 0xFFECECEC,
        .darkSecondary = darkSecondary,
        .darkOnSecondary = 0xFFFFFFFF,
        .darkSurface = 0xFF1E1E1E,
        .darkOnSurface = 0xFF424242,
        .darkAccent = 0xFFBDBDBD,
    };
}

// fromRgba keeps the top byte as alpha, whereas QColor's own constructor from a QRgb ignores it.
QColor argb(std::uint32_t value)
{
    return QColor::fromRgba(value);
}

// The WCAG relative luminance, from 0 for black to 1 for white: each channel is made linear first,
// then weighted, green the most.
double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    const auto channel
        = [](float c) { return c <= 0.03928f ? double(c) / 12.92 : std::pow((double(c) + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// Mixes each channel on its own and rounds: halfway from 0 to 255 gives 128. The result is opaque
// whatever the inputs' alpha. `t` is not checked here, so callers keep it within 0 to 1.
QColor mixed(const QColor &from, const QColor &to, double t)
{
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

const QColor kLightText(0xFF, 0xFF, 0xFF);
const QColor kDarkText(0x00, 0x00, 0x00);

} // namespace

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. A key identifies a theme and need not equal its primary colour: 0xFFFF9800 has the light
// primary 0xFFFF9012.
const QList<std::pair<std::uint32_t, ThemeColorScheme>> &ThemeColorScheme::themeColorSchemes()
{
    static const QList<std::pair<std::uint32_t, ThemeColorScheme>> schemes {
        {0xFFFF9800, scheme(0xFFFF9012, 0xFFF5BE43, 0xFF545B64, 0xFFF57C00, 0xFFFFA726)}, // orange
        {0xFF2196F3, scheme(0xFF42A5F5, 0xFF90CAF9, 0xFF424242, 0xFF1976D2, 0xFF42A5F5)}, // blue
        {0xFFF44336, scheme(0xFFEF5350, 0xFFEF9A9A, 0xFF424242, 0xFFD32F2F, 0xFFEF5350)}, // red
        {0xFF9C27B0, scheme(0xFFAB47BC, 0xFFCE93D8, 0xFF424242, 0xFF7B1FA2, 0xFFAB47BC)}, // purple
        {0xFF00BCD4, scheme(0xFF26C6DA, 0xFF80DEEA, 0xFF424242, 0xFF0097A7, 0xFF26C6DA)}, // cyan
        {0xFF4CAF50, scheme(0xFF4CAF50, 0xFFA5D6A7, 0xFF424242, 0xFF388E3C, 0xFF66BB6A)}, // green
        {0xFFFFEB3B, scheme(0xFFFBC02D, 0xFFFFEB3B, 0xFF424242, 0xFFF57F17, 0xFFFBC02D)}, // yellow
    };
    return schemes;
}

// The whole value must match, alpha included: 0x002196F3 does not find the blue entry.
std::optional<ThemeColorScheme> ThemeColorScheme::find(std::uint32_t themeColor)
{
    for (const auto &[key, value] : themeColorSchemes()) {
        if (key == themeColor)
            return value;
    }
    return std::nullopt;
}

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: break;
    }
    return QStringLiteral("system");
}

// Asks themeModeName for each spelling, so the two directions cannot drift apart. Case matters:
// "Dark" gives nullopt. A new mode has to be added to this list too.
std::optional<ThemeMode> themeModeFromName(const QString &name)
{
    for (const ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        if (themeModeName(mode) == name)
            return mode;
    }
    return std::nullopt;
}

Brightness resolveBrightness(ThemeMode mode, Brightness platform)
{
    switch (mode) {
    case ThemeMode::light: return Brightness::light;
    case ThemeMode::dark: return Brightness::dark;
    case ThemeMode::system: break;
    }
    return platform;
}

// The order of the arguments does not matter, as the lighter one always goes on top. The result
// runs from 1 for equal luminance to 21 for black on white (1.05 / 0.05).
double contrastRatio(const QColor &a, const QColor &b)
{
    const double x = relativeLuminance(a);
    const double y = relativeLuminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Tries the preferred colour, then white or black on the same side as it, then whichever of the
// two contrasts more. On 0xFF42A5F5 white reaches about 2.6 and black about 7.9, so black wins
// once white misses the minimum.
QColor readableTextOn(const QColor &background, const QColor &preferred)
{
    if (contrastRatio(background, preferred) >= kMinimumContrast)
        return preferred.toRgb();
    // Black and white contrast equally with a luminance of about 0.179, where (L + 0.05)² = 1.05 ×
    // 0.05; above that a colour counts as light.
    const bool preferredIsLight = relativeLuminance(preferred) > 0.18;
    const QColor &same = preferredIsLight ? kLightText : kDarkText;
    const QColor &other = preferredIsLight ? kDarkText : kLightText;
    if (contrastRatio(background, same) >= kMinimumContrast)
        return same;
    return contrastRatio(background, other) >= contrastRatio(background, same) ? other : same;
}

QColor blended(const QColor &from, const QColor &to, double t)
{
    return mixed(from, to, std::clamp(t, 0.0, 1.0));
}

// Changes the colour no more than needed: it is mixed towards black or white just until the
// minimum contrast is reached.
QColor legibleOn(const QColor &background, const QColor &color)
{
    if (contrastRatio(background, color) >= kMinimumContrast)
        return color.toRgb();
    // Away from the background's side: darker on a light background, lighter on a dark one.
    const QColor &target
        = contrastRatio(background, kDarkText) >= contrastRatio(background, kLightText) ? kDarkText : kLightText;
    // `low` is a share that fails, at first the colour itself, and `high` one that passes or is
    // still 1, the pure target. Sixteen halvings narrow the gap to 1/65536, far finer than one
    // step of an 8-bit channel.
    double low = 0;
    double high = 1;
    for (int step = 0; step < 16; ++step) {
        const double t = (low + high) / 2;
        if (contrastRatio(background, mixed(color, target, t)) >= kMinimumContrast)
            high = t;
        else
            low = t;
    }
    // `high` and not `low`, which is on the failing side.
    return mixed(color, target, high);
}

AppColorScheme AppColorScheme::create(std::uint32_t themeColor, Brightness brightness)
{
    // fromThemeColors leaves the textOn colours, `outline` and `mutedText` unset, so a scheme for
    // display has to come through here.
    AppColorScheme scheme = fromThemeColors(themeColor, brightness);
    scheme.textOnPrimary = readableTextOn(scheme.primary, scheme.onPrimary);
    scheme.textOnSecondary = readableTextOn(scheme.secondary, scheme.onSecondary);
    scheme.textOnSurface = readableTextOn(scheme.surface, scheme.onSurface);
    // The surface is the darker of the two grounds in the light theme and the lighter in the
    // dark one: what reads on it reads on the background too.
    // Outlines and muted texts read on every ground of the theme: the background, the surface
    // and the panel (the darkest and the lightest of them are the ones that count).
    scheme.outline = legibleOn(scheme.panel, legibleOn(scheme.surface, scheme.divider));
    // The inner call fits the grey to the surface, the outer one to the panel. Within one theme
    // both push the same way, darker in light and lighter in dark, so the second cannot undo the
    // first.
    scheme.mutedText = legibleOn(scheme.panel, legibleOn(scheme.surface, QColor(0x80, 0x80, 0x80)));
    return scheme;
}

AppColorScheme AppColorScheme::fromThemeColors(std::uint32_t themeColor, Brightness brightness)
{
    // An unknown theme colour falls back to blue. value_or evaluates its argument even when the
    // lookup succeeds, so kBlue must stay a key of the table or each call dereferences an empty
    // optional.
    const ThemeColorScheme s
        = ThemeColorScheme::find(themeColor).value_or(*ThemeColorScheme::find(ThemeColorScheme::kBlue));
    const QColor materialRedAccent = argb(0xFFFF5252);
    if (brightness == Brightness::light) {
        return {
            .brightness = brightness,
            .primary = argb(s.lightPrimary),
            .onPrimary = argb(0xFFFFFFFF),
            .secondary = argb(s.lightSecondary),
            .onSecondary = argb(0xFF000000),
            .error = materialRedAccent,
            .onError = materialRedAccent,
            .surface = argb(0xFFECECEC),
            .onSurface = argb(s.lightOnSurface),
            .onSecondaryFixed = argb(s.lightAccent),
            .background = argb(0xFFFFFFFF),
            .onBackground = argb(0xFF000000),
            .badgeBackground = argb(s.lightPrimary),
            .badgeText = argb(0xFFFFFFFF),
            .divider = argb(0xFFBDBDBD),
            .panel = argb(0xFFFFFFFF),
        };
    }
    // The grounds get lighter from background (0x12) to surface (0x1E) to panel (0x2B). create
    // relies on this: a light line that reads on the panel reads on the two darker grounds as
    // well.
    return {
        .brightness = brightness,
        .primary = argb(s.darkPrimary),
        .onPrimary = argb(0xFFECECEC),
        .secondary = argb(s.darkSecondary),
        .onSecondary = argb(0xFFFFFFFF),
        .error = materialRedAccent,
        .onError = materialRedAccent,
        .surface = argb(0xFF1E1E1E),
        .onSurface = argb(s.darkOnSurface),
        .onSecondaryFixed = argb(s.darkAccent),
        .background = argb(0xFF121212),
        .onBackground = argb(0xFFFFFFFF),
        .badgeBackground = argb(s.darkPrimary),
        .badgeText = argb(0xFFECECEC),
        .divider = argb(0xFFBDBDBD),
        .panel = argb(0xFF2B2B2B),
    };
}
