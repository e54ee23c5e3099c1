#pragma once

#include "l10n/app_localizations.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <memory>
#include <stdexcept>

// A locale as the catalogue is asked for it: the codes exactly as given. QLocale is not
// enough here, because it fills in likely subtags ("zh" with the script Hant becomes
// "zh_Hant_TW"), while the catalogue must look at the country alone.
struct AppLocale {
    QString languageCode;
    QString scriptCode; // empty: none given
    QString countryCode; // empty: none given

    // "zh", "zh_TW", "zh_Hant_TW": the codes joined by "_".
    QString toString() const;
    // The same language, script and country for Qt's own formatting and translations.
    QLocale toQLocale() const;
    static AppLocale fromQLocale(const QLocale &locale);

    bool operator==(const AppLocale &) const = default;
};

// lookupAppLocalizations was asked for a language the catalogue does not have. The language
// setting never asks for one, so this marks a fault of the program.
class UnsupportedLocaleError : public std::runtime_error
{
public:
    explicit UnsupportedLocaleError(const AppLocale &locale);
};

// The locales the catalogue serves, in the order in which a requested locale is matched:
// "de", "en", "es", "fr", "ja", "ko", "zh" and "zh" with the country "TW".
QList<AppLocale> supportedAppLocales();

// Whether the locale's language (after the registry's replacement of deprecated subtags) is
// one of the seven the catalogue has.
bool isSupportedAppLocale(const AppLocale &locale);

// A new catalogue for the locale: "zh" with the country "TW" gives the traditional-Chinese
// one; otherwise the language alone decides (the script is not looked at, so "zh_Hant" and
// "zh_HK" get the simplified texts). Throws UnsupportedLocaleError for another language.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale &locale);
