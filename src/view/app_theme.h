#pragma once

#include "model/theme_color_scheme.h"

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QStringList>

#include <chrono>
#include <cstdint>

// The theme of every window: the chosen theme colour and mode, turned into the light and the
// dark colour scheme and the one that is in force.
struct AppTheme {
    std::uint32_t themeColor = ThemeColorScheme::kBlue;
    ThemeMode themeMode = ThemeMode::system;
    Brightness brightness = Brightness::light;
    AppColorScheme light = AppColorScheme::create(ThemeColorScheme::kBlue, Brightness::light);
    AppColorScheme dark = AppColorScheme::create(ThemeColorScheme::kBlue, Brightness::dark);

    const AppColorScheme &colors() const { return brightness == Brightness::dark ? dark : light; }
    bool isDark() const { return brightness == Brightness::dark; }
};

// Holder of the process's theme. Themed widgets read value().colors() and repaint on changed();
// the settings store hands in the theme colour and mode, the platform its brightness.
class AppThemeNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const AppTheme &value() const { return m_value; }
    // Does nothing when nothing changes.
    void setTheme(std::uint32_t themeColor, ThemeMode themeMode);
    void setPlatformBrightness(Brightness platform);

Q_SIGNALS:
    void changed();

private:
    void rebuild(std::uint32_t themeColor, ThemeMode themeMode, Brightness platform);

    Brightness m_platform = Brightness::light;
    AppTheme m_value;
};

// The process's one theme holder, created on first use.
AppThemeNotifier &appThemeProvider();

// The application palette of a colour scheme, for Qt's standard controls: every text role
// readable on the ground it is drawn on, control outlines (Mid) and disabled texts too.
QPalette paletteFor(const AppColorScheme &colors);

// The palette for controls placed on a panel of the colour `ground` (a dialog body filled
// with a theme colour): the light theme's roles on a light ground, the dark theme's on a dark
// one, each text and outline made readable on the ground itself.
QPalette paletteOn(const QColor &ground, std::uint32_t themeColor);

// Applies every widget's style sheet again and repaints every widget, once a change of theme
// has settled.
void refreshStyledWidgets();

// Registers the bundled "Poppins" faces from the resources; returns the families added (empty
// when none could be read).
QStringList loadApplicationFonts();

// "Poppins" first, then the installed Noto CJK faces, the one of `languageCode` ahead of the
// others, so that Chinese, Japanese and Korean texts render in the matching glyph forms.
QStringList applicationFontFamilies(const QString &languageCode);

// How long a change of theme takes to blend the old colours into the new.
inline constexpr std::chrono::milliseconds kThemeAnimationDuration { 200 };

// The colours of every group and role `t` of the way from `from` to `to` (0 to 1).
QPalette interpolatePalette(const QPalette &from, const QPalette &to, qreal t);

// Blends the application palette into `target` over kThemeAnimationDuration.
void animatePaletteTo(const QPalette &target);

// Loads the fonts, sets the application font for the language and keeps the application
// palette on the theme holder's scheme from now on.
void installApplicationTheme(const QString &languageCode);
